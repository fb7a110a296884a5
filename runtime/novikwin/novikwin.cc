// Message boxes without a window system. Each box is logged and answered:
// from NOVIK_ANSWERS, else from the configuration's [answers], else from the
// terminal when stdin is one, else with the answer that goes on. Boxes with a
// single button take no answer from a sequence, so scripted answers reach the
// questions they are meant for.
#include "novikwin.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "cp932.h"
#include "novik_conf.h"
#include "novrsb.h"

namespace {

std::mutex g_mu;
size_t g_env_used = 0;   // answers of NOVIK_ANSWERS used so far
size_t g_conf_used = 0;  // answers of [answers] sequence used so far

// Buttons of a style, the one that goes on first.
std::vector<int> buttons_of(unsigned style) {
  switch (style & 0xF) {
    case 1:
      return {WIN_IDOK, WIN_IDCANCEL};
    case 2:
      return {5, 3, 4};  // ignore, abort, retry
    case 3:
      return {WIN_IDYES, WIN_IDNO, WIN_IDCANCEL};
    case 4:
      return {WIN_IDYES, WIN_IDNO};
    case 5:
      return {4, WIN_IDCANCEL};  // retry, cancel
    default:
      return {WIN_IDOK};
  }
}

std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (std::isspace(static_cast<unsigned char>(c)) || c == ',') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// An answer word to a button of the box; 0 when it names none of them.
int parse_answer(const std::string& w, const std::vector<int>& buttons) {
  std::string l;
  for (char c : w) l += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  int v = 0;
  if (l == "ok")
    v = WIN_IDOK;
  else if (l == "cancel")
    v = WIN_IDCANCEL;
  else if (l == "yes" || l == "y")
    v = WIN_IDYES;
  else if (l == "no" || l == "n")
    v = WIN_IDNO;
  else {
    char* end = nullptr;
    long n = std::strtol(l.c_str(), &end, 10);
    if (end != l.c_str() && *end == '\0' && n > 0 && n < 100) v = static_cast<int>(n);
  }
  for (int b : buttons)
    if (b == v) return v;
  return 0;
}

const char* button_name(int b) {
  switch (b) {
    case WIN_IDOK:
      return "OK";
    case WIN_IDCANCEL:
      return "Cancel";
    case 3:
      return "Abort";
    case 4:
      return "Retry";
    case 5:
      return "Ignore";
    case WIN_IDYES:
      return "Yes";
    case WIN_IDNO:
      return "No";
    default:
      return "?";
  }
}

std::string utf8(const char* s) {
  std::string out;
  if (s != nullptr) novik::cp932::to_utf8(s, std::string(s).size(), out);
  return out;
}

int ask_terminal(const char* caption, const char* text, const std::vector<int>& buttons) {
  std::fprintf(stderr, "\n[%s]\n%s\n", utf8(caption).c_str(), utf8(text).c_str());
  for (;;) {
    for (size_t i = 0; i < buttons.size(); ++i)
      std::fprintf(stderr, "%s%d=%s", i ? "  " : "", buttons[i], button_name(buttons[i]));
    std::fprintf(stderr, " [%d]> ", buttons[0]);
    std::fflush(stderr);
    char line[64];
    if (std::fgets(line, sizeof line, stdin) == nullptr) return buttons[0];
    std::vector<std::string> w = words(line);
    if (w.empty()) return buttons[0];
    int v = parse_answer(w[0], buttons);
    if (v != 0) return v;
  }
}

int answer(const char* caption, const char* text, unsigned style) {
  std::vector<int> buttons = buttons_of(style);
  if (buttons.size() == 1) return buttons[0];

  std::lock_guard<std::mutex> lock(g_mu);
  const char* env = std::getenv("NOVIK_ANSWERS");
  std::string dflt = novik::conf::get("answers", "default");
  if (env != nullptr && env[0] != '\0') {
    std::vector<std::string> seq = words(env);
    if (g_env_used < seq.size()) {
      int v = parse_answer(seq[g_env_used++], buttons);
      return v != 0 ? v : buttons[0];
    }
  } else {
    std::vector<std::string> seq = words(novik::conf::get("answers", "sequence"));
    if (g_conf_used < seq.size()) {
      int v = parse_answer(seq[g_conf_used++], buttons);
      return v != 0 ? v : buttons[0];
    }
    if (dflt.empty() && !novik::conf::has("answers", "sequence") && isatty(STDIN_FILENO))
      return ask_terminal(caption, text, buttons);
  }
  if (!dflt.empty()) {
    int v = parse_answer(dflt, buttons);
    if (v != 0) return v;
  }
  return buttons[0];
}

}  // namespace

namespace novik::win {

namespace {

// A box's text in one log field: a line break, tab or carriage return is
// written as \n, \t or \r (and a backslash as \\), so that the break can be
// told from a blank. The second byte of a double-byte character is never
// taken for a backslash.
void append_escaped(std::string& out, const char* text) {
  for (const char* p = text ? text : ""; *p;) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (novik::cp932::is_lead(c) && p[1]) {
      out.append(p, 2);
      p += 2;
      continue;
    }
    switch (c) {
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += static_cast<char>(c);
    }
    ++p;
  }
}

}  // namespace

int box(const char* function, const char* caption, const char* text, unsigned style) {
  int v = answer(caption, text, style);
  std::string label;
  append_escaped(label, caption);
  label += ": ";
  append_escaped(label, text);
  RcmPutLog("novik", function ? function : "WinMsgBox", label.c_str(), v);
  return v;
}

void reset() {
  std::lock_guard<std::mutex> lock(g_mu);
  g_env_used = 0;
  g_conf_used = 0;
}

}  // namespace novik::win

int WinMsgBox(void* owner, const char* text, const char* caption, unsigned style) {
  (void)owner;
  return novik::win::box("WinMsgBox", caption, text, style);
}
