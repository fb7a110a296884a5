/*
 * Turns a trace file with one JSON object per line into records that map keys to values. read_file
 * passes each line to parse_line, which runs a recursive descent parser over it, and a line that
 * does not parse is dropped without notice. The lookups at the end check the type of a value, so
 * callers get a default instead of an error for a missing or mistyped field.
 */
#include "trace_read.h"

#include <cstdlib>
#include <fstream>

namespace novik::trace {
namespace {

// Refers to the caller's line, which must outlive the parser. After a false the position is not
// restored, so only eat can be used to try for something optional.
struct Parser {
  const std::string& s;
  size_t i = 0;

  void ws() {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
  }
  // Blanks are skipped even when c does not follow; c itself is consumed only on a match.
  bool eat(char c) {
    ws();
    if (i < s.size() && s[i] == c) {
      ++i;
      return true;
    }
    return false;
  }
  // Three bytes are enough, as four hex digits reach at most FFFF. For 3042 the last branch gives
  // E3 81 82.
  static void put_utf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  // Appends to out without clearing it; false when the closing quote is missing.
  bool string(std::string& out) {
    if (!eat('"')) return false;
    while (i < s.size()) {
      char c = s[i++];
      if (c == '"') return true;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (i >= s.size()) return false;
      char e = s[i++];
      switch (e) {
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'u': {
          if (i + 4 > s.size()) return false;
          unsigned cp = static_cast<unsigned>(std::strtoul(s.substr(i, 4).c_str(), nullptr, 16));
          i += 4;
          put_utf8(out, cp);
          break;
        }
        // Covers the quote, backslash and slash, which stand for themselves.
        default:
          out += e;
          break;
      }
    }
    return false;
  }
  bool value(Value& v) {
    ws();
    if (i >= s.size()) return false;
    char c = s[i];
    if (c == '"') {
      v.type = Value::Str;
      return string(v.str);
    }
    if (c == '[') {
      ++i;
      v.type = Value::Arr;
      // Tested before the loop, because value() fails on a ']'.
      if (eat(']')) return true;
      for (;;) {
        Value e;
        if (!value(e)) return false;
        v.arr.push_back(std::move(e));
        if (eat(',')) continue;
        return eat(']');
      }
    }
    // Near the end of the line compare() takes only the characters left, so a cut word just does
    // not match.
    if (s.compare(i, 4, "true") == 0) {
      i += 4;
      v.type = Value::Bool;
      v.b = true;
      return true;
    }
    if (s.compare(i, 5, "false") == 0) {
      i += 5;
      v.type = Value::Bool;
      return true;
    }
    if (s.compare(i, 4, "null") == 0) {
      i += 4;
      return true;
    }
    const char* start = s.c_str() + i;
    char* end = nullptr;
    v.num = std::strtod(start, &end);
    if (end == start) return false;
    // strtod stops at the first character outside the number: for "12.5," i moves on by 4, to the
    // comma.
    i += static_cast<size_t>(end - start);
    v.type = Value::Num;
    return true;
  }
};

}  // namespace

// On false, out may hold the fields read before the error. Text after the closing brace is
// ignored.
bool parse_line(const std::string& line, Record& out) {
  out.clear();
  Parser p{line};
  if (!p.eat('{')) return false;
  if (p.eat('}')) return true;
  for (;;) {
    std::string k;
    if (!p.string(k)) return false;
    if (!p.eat(':')) return false;
    Value v;
    if (!p.value(v)) return false;
    // A repeated key keeps its last value.
    out[k] = std::move(v);
    if (p.eat(',')) continue;
    return p.eat('}');
  }
}

std::vector<Record> read_file(const std::string& path) {
  std::vector<Record> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    Record r;
    if (parse_line(line, r)) out.push_back(std::move(r));
  }
  return out;
}

// A number written in quotes is a Str and yields dflt too.
double num(const Record& r, const std::string& key, double dflt) {
  auto it = r.find(key);
  if (it == r.end() || it->second.type != Value::Num) return dflt;
  return it->second.num;
}

std::string str(const Record& r, const std::string& key) {
  auto it = r.find(key);
  if (it == r.end() || it->second.type != Value::Str) return "";
  return it->second.str;
}

// True for a value of any type, null included.
bool has(const Record& r, const std::string& key) {
  return r.find(key) != r.end();
}

}  // namespace novik::trace
