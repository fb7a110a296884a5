/*
 * Turns a text of KEY = VALUE lines into a Conditions object, checks its database names against
 * the configuration and packs the print settings into a binary TMP_SITEI record. parse_file reads
 * the file and hands its text to parse, which converts and range-checks the values and notes the
 * line each name stood on. check_names uses those line numbers in its messages, and build_record
 * relies on the ranges without testing them again, so both need a Conditions that parse has
 * accepted. Failures come back as false with a one-line message in err.
 */
#include "conditions.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "cp932.h"
#include "file_read.h"
#include "novik_conf.h"
#include "novik_conn.h"
#include "novik_sys.h"
#include "sitei.h"

namespace caller {

namespace {

// Also keeps the count within the short that build_record stores it in.
constexpr size_t MAX_ITEMS = 1000;
constexpr size_t MAX_FILE = 1u << 20;  // far above MAX_ITEMS lines

bool valid_utf8(const std::string& s) {
  return novik::cp932::valid_utf8(s);
}

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// One value token: a quoted text or a bare word.
struct Token {
  // Tells the text "5" from the number 5, and lets an empty quoted text count as a value, unlike a
  // missing one.
  bool quoted;
  std::string text;
};

// Splits the value part into tokens, dropping a trailing comment. A quoted
// text may hold \" and \\; a '#' inside it is text.
bool tokens(const std::string& v, std::vector<Token>& out, std::string& why) {
  size_t i = 0, n = v.size();
  while (i < n) {
    char c = v[i];
    if (c == ' ' || c == '\t') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      std::string t;
      ++i;
      bool closed = false;
      while (i < n) {
        // A backslash before any other character is kept as it stands, so "a\b" stays three
        // characters long.
        if (v[i] == '\\' && i + 1 < n && (v[i + 1] == '"' || v[i + 1] == '\\')) {
          t += v[i + 1];
          i += 2;
        } else if (v[i] == '"') {
          closed = true;
          ++i;
          break;
        } else {
          t += v[i++];
        }
      }
      if (!closed) {
        why = "unterminated quoted text";
        return false;
      }
      // "abc"def is refused, while "abc" def gives two tokens and "abc"#x one token and a comment.
      if (i < n && v[i] != ' ' && v[i] != '\t' && v[i] != '#') {
        why = "unexpected text after a quoted text";
        return false;
      }
      out.push_back({true, t});
    } else {
      // A bare word also ends at a quote, so 5"abc" gives the same two tokens as 5 "abc".
      size_t b = i;
      while (i < n && v[i] != ' ' && v[i] != '\t' && v[i] != '#' && v[i] != '"') ++i;
      out.push_back({false, v.substr(b, i - b)});
    }
  }
  return true;
}

bool to_int(const std::string& s, long lo, long hi, long& out) {
  if (s.empty()) return false;
  // strtol reports overflow through errno alone, so it is cleared first. Leftover characters such
  // as the x in 12x fail the test on *end, and out is written on success only.
  errno = 0;
  char* end = nullptr;
  long v = strtol(s.c_str(), &end, 10);
  if (errno || *end || v < lo || v > hi) return false;
  out = v;
  return true;
}

// Item lines start with their code; header keys are words.
bool is_number_key(const std::string& k) {
  // One leading digit is enough: 12x is taken for an item and refused as a bad code, while -5 ends
  // up as an unknown header key.
  return !k.empty() && k[0] >= '0' && k[0] <= '9';
}

}  // namespace

// out is reset first and filled as lines are read, so after a failure it may hold part of the file
// and should not be used.
bool parse(const std::string& file, const std::string& text, Conditions& out, std::string& err) {
  out = Conditions();
  std::istringstream in(text);
  std::string line;
  int no = 0;
  std::vector<std::string> seen;
  auto fail = [&](const std::string& msg) {
    err = file + ":" + std::to_string(no) + ": " + msg;
    return false;
  };
  while (std::getline(in, line)) {
    ++no;
    if (no == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!valid_utf8(line)) return fail("not UTF-8 text");
    // A NUL would cut a stored text short without a word.
    if (line.find('\0') != std::string::npos) return fail("a NUL byte in the line");
    std::string t = trim(line);
    if (t.empty() || t[0] == '#') continue;
    // Splits at the first '=', so a value may contain others.
    size_t eq = t.find('=');
    if (eq == std::string::npos) return fail("expected KEY = VALUE");
    std::string key = trim(t.substr(0, eq));
    if (key.empty()) return fail("missing key before '='");
    std::vector<Token> tok;
    std::string why;
    if (!tokens(t.substr(eq + 1), tok, why)) return fail(why);

    if (is_number_key(key)) {
      Item it;
      it.line = no;
      long v = 0;
      // 120/3 gives code 120 and index 3; without a slash the whole key is the code.
      size_t slash = key.find('/');
      std::string code = key.substr(0, slash);
      if (!to_int(code, 0, SHRT_MAX, v))
        return fail("item code '" + code + "' is not a number from 0 to 32767");
      it.code = static_cast<int>(v);
      if (slash != std::string::npos) {
        std::string idx = key.substr(slash + 1);
        if (idx.find('/') != std::string::npos || !to_int(idx, 0, SHRT_MAX, v))
          return fail("item index '" + idx + "' is not a number from 0 to 32767");
        it.index = static_cast<int>(v);
      }
      if (tok.empty()) return fail("item " + key + " has no value");
      // Subscript of the token that may be the text. An item takes a number, a quoted text, or a
      // number followed by a text; anything after that is refused.
      size_t k = 0;
      if (!tok[0].quoted) {
        if (!to_int(tok[0].text, INT_MIN, INT_MAX, v))
          return fail("item value '" + tok[0].text + "' is not a number");
        it.value = static_cast<int>(v);
        k = 1;
      }
      if (k < tok.size()) {
        if (!tok[k].quoted) return fail("item text must be quoted");
        if (!novik::cp932::from_utf8(tok[k].text, it.text))
          return fail("text has a character that CP932 cannot hold");
        // Measured after conversion, because the field holds CP932 bytes and one of them is kept
        // for the NUL: five double-byte characters take 10 bytes and fit, six take 12 and do not.
        if (it.text.size() > sizeof(TMP_ITEM::ti_text) - 1)
          return fail("item text longer than 11 bytes in CP932");
        ++k;
      }
      if (k < tok.size()) return fail("unexpected text after the item value");
      if (out.items.size() >= MAX_ITEMS) return fail("too many items");
      out.items.push_back(it);
      continue;
    }

    // Header keys may appear once; item lines do not pass here, so a code may be repeated.
    for (auto& s : seen)
      if (s == key) return fail("'" + key + "' given twice");
    seen.push_back(key);
    if (tok.size() > 1) return fail("one value expected for '" + key + "'");
    // A key without a value gives an empty text, which printer accepts but the database names and
    // the numeric keys refuse.
    std::string val = tok.empty() ? "" : tok[0].text;
    bool quoted = !tok.empty() && tok[0].quoted;
    long v = 0;
    if (key == "acm" || key == "dcm" || key == "office") {
      if (val.empty()) return fail("'" + key + "' needs a database name");
      for (unsigned char c : val)
        if (c <= ' ' || c == 0x7f) return fail("database name with a blank or control character");
      (key == "acm" ? out.acm : key == "dcm" ? out.dcm : out.office) = val;
      (key == "acm" ? out.acm_line : key == "dcm" ? out.dcm_line : out.office_line) = no;
    } else if (key == "company") {
      if (!to_int(val, INT_MIN, INT_MAX, v)) return fail("company must be a number");
      // Checked as a number but kept as written, so leading zeros survive.
      out.company = val;
    } else if (key == "pass2" || key == "pass4") {
      (key == "pass2" ? out.pass2 : out.pass4) = val;
    } else if (key == "printer") {
      if (!novik::cp932::from_utf8(val, out.printer))
        return fail("printer text has a character that CP932 cannot hold");
      if (out.printer.size() > sizeof(TMP_SITEI::ts_printer) - 1)
        return fail("printer text longer than 127 bytes in CP932");
    } else if (key == "word_a" || key == "word_b") {
      if (quoted || !to_int(val, SHRT_MIN, SHRT_MAX, v))
        return fail(key + " must be a number from -32768 to 32767");
      (key == "word_a" ? out.word_a : out.word_b) = static_cast<int>(v);
    } else if (key == "title" || key == "corporation") {
      if (quoted || !to_int(val, INT_MIN, INT_MAX, v)) return fail(key + " must be a number");
      (key == "title" ? out.title : out.corporation) = static_cast<int>(v);
    } else {
      return fail("unknown key '" + key + "'");
    }
  }
  // The pattern number (item 4170, or item 4250 plus 3; the last one wins,
  // as rv4100 applies them) goes on as a one-character text.
  for (size_t i = out.items.size(); i-- > 0;) {
    const Item& it = out.items[i];
    if (it.code != 4170 && it.code != 4250) continue;
    // For item 4250 a value of 2 means pattern 5, so values from -3 to 6 are accepted there.
    long pattern = it.code == 4250 ? static_cast<long>(it.value) + 3 : it.value;
    if (pattern < 0 || pattern > 9) {
      // Set back to the item's own line, because fail reports the line held in no.
      no = it.line;
      return fail("pattern number " + std::to_string(pattern) + " (item " + std::to_string(it.code) +
                  ") is not a single digit from 0 to 9");
    }
    break;
  }
  // Names the first missing key in the order acm, dcm, office; the message has no line number, as
  // there is no line to point to.
  const char* missing = out.acm.empty()      ? "acm"
                        : out.dcm.empty()    ? "dcm"
                        : out.office.empty() ? "office"
                                             : nullptr;
  if (missing) {
    err = file + ": no '" + missing + "' line (the database names are required)";
    return false;
  }
  return true;
}

bool parse_file(const std::string& file, Conditions& out, std::string& err) {
  // A regular file of bounded size: a FIFO or /dev/zero never ends.
  std::string text, why;
  novik::file::ReadOptions opt;
  opt.max = MAX_FILE;
  if (!novik::file::read_regular(file, text, why, opt)) {
    err = file + ": cannot read the print-condition file: " + why;
    return false;
  }
  return parse(file, text, out, err);
}

namespace {

// Where the database of a name lives, as the connection core resolves it;
// with need_files the name must also reach an existing database file.
bool check_database(const std::string& where, const std::string& what, const std::string& name,
                    bool need_files, std::string& err) {
  // Owner and directory come from the connection core and form the path: directory /data and owner
  // abc give /data/abc.db.
  std::string owner, dir;
  if (novik::conn::resolve(name.c_str(), owner, dir) != 0) {
    err = where + what + " '" + name + "': the configuration cannot resolve it";
    return false;
  }
  std::string db = dir + "/" + owner + ".db";
  struct stat st;
  if (need_files && novik::sys::calls().stat(db.c_str(), &st) != 0) {
    err = where + what + " '" + name + "': database " + db + " does not exist (build the databases first)";
    return false;
  }
  return true;
}

// Accepts three forms: owner@source with both halves checked, a name listed in [connections], and,
// for the office alone, a bare owner. Each still has to resolve in check_database.
bool check_one(const std::string& file, int line, const std::string& what, const std::string& name,
               bool office, bool need_files, std::string& err) {
  std::string where = file + ":" + std::to_string(line) + ": ";
  size_t at = name.find('@');
  if (at != std::string::npos) {
    std::string owner = name.substr(0, at), source = name.substr(at + 1);
    if (!novik::conn::valid_owner(owner)) {
      err = where + what + " '" + name + "': owner must be 1 to 11 of A-Z a-z 0-9 _";
      return false;
    }
    if (!novik::conf::has("sources", source)) {
      err = where + what + " '" + name + "': unknown source '" + source + "' (not in [sources] of " +
            novik::conf::file() + ")";
      return false;
    }
    return check_database(where, what, name, need_files, err);
  }
  // The dbacm and dbdcm names are connection names; the office may also be a
  // bare owner of the first source.
  if (novik::conf::has("connections", name) || (office && novik::conn::valid_owner(name)))
    return check_database(where, what, name, need_files, err);
  err = where + "unknown connection name '" + name + "' for " + what + " (not in [connections] of " +
        novik::conf::file() + ")";
  return false;
}

}  // namespace

bool check_names(const std::string& file, const Conditions& c, std::string& err, bool need_files) {
  // Stops at the first name that fails, so err describes that one.
  return check_one(file, c.acm_line, "acm", c.acm, false, need_files, err) &&
         check_one(file, c.dcm_line, "dcm", c.dcm, false, need_files, err) &&
         check_one(file, c.office_line, "office", c.office, true, need_files, err);
}

// Lays out the header and then one fixed entry per item in a zero-filled buffer sized by the item
// count. The database names, company and pass values are not part of the record. Each struct is
// zeroed and filled locally before it is copied in.
std::vector<char> build_record(const Conditions& c) {
  std::vector<char> rec(static_cast<size_t>(tmp_sitei_size(static_cast<int>(c.items.size()))), '\0');
  TMP_SITEI h;
  memset(&h, 0, sizeof h);
  h.ts_cnt = static_cast<short>(c.items.size());
  h.ts_word_a = static_cast<short>(c.word_a);
  novik::cp932::copy_field(h.ts_printer, sizeof h.ts_printer, c.printer.data(), c.printer.size());
  h.ts_word_b = static_cast<short>(c.word_b);
  h.ts_title_key = c.title;
  h.ts_hoid = c.corporation;
  memcpy(rec.data(), &h, sizeof h);
  for (size_t i = 0; i < c.items.size(); ++i) {
    TMP_ITEM it;
    memset(&it, 0, sizeof it);
    // The narrowing loses nothing, since parse limits code and index to 32767.
    it.ti_code = static_cast<short>(c.items[i].code);
    it.ti_index = static_cast<short>(c.items[i].index);
    novik::cp932::copy_field(it.ti_text, sizeof it.ti_text, c.items[i].text.data(), c.items[i].text.size());
    it.ti_value = c.items[i].value;
    tmp_item_put(rec.data(), static_cast<int>(i), it);
  }
  return rec;
}

}  // namespace caller
