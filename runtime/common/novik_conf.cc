/*
 * Keeps one parsed INI configuration for the whole process and answers lookups from it. Every
 * lookup takes g_mu, lets ensure_locked search for a file if no load has been tried, then reads
 * g_conf. load_locked reads the file and passes its text to parse_locked, which replaces the whole
 * state; load_text enters there directly. A failed attempt also counts as tried, so lookups give
 * defaults until load, load_text or reset is called. The helpers that touch g_conf expect the
 * caller to hold g_mu.
 */
#include "novik_conf.h"

#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <sstream>

#include "file_read.h"
#include "novik_sys.h"

namespace novik::conf {
namespace {

struct Conf {
  // Set by failed attempts too, which keeps ensure_locked from searching again at each lookup.
  bool tried = false;
  bool ok = false;
  std::string file;
  std::string dir;
  std::string error;
  // section -> ordered (key, value)
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> sections;
};

std::recursive_mutex g_mu;
Conf g_conf;

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// A value may be quoted; an unquoted value ends at a ';' or '#' comment.
std::string parse_value(const std::string& raw) {
  std::string v = trim(raw);
  if (!v.empty() && v[0] == '"') {
    // Inside quotes ; and # are ordinary text and blanks are kept; there are no escapes. Text
    // after the closing quote is dropped, and without one the rest of the line is the value.
    size_t q = v.find('"', 1);
    if (q != std::string::npos) return v.substr(1, q - 1);
    return v.substr(1);
  }
  for (size_t i = 0; i < v.size(); ++i) {
    // A comment mark counts only at the start or after a blank: a;b stays whole, while a ;b gives
    // a.
    if ((v[i] == ';' || v[i] == '#') && (i == 0 || v[i - 1] == ' ' || v[i - 1] == '\t')) {
      return trim(v.substr(0, i));
    }
  }
  return v;
}

// The root needs its own case: for /package.conf the slash is at 0, and cutting there would leave
// an empty string.
std::string dir_of(const std::string& p) {
  size_t s = p.rfind('/');
  if (s == std::string::npos) return ".";
  if (s == 0) return "/";
  return p.substr(0, s);
}

// realpath also follows symbolic links, so for a linked file dir() is the directory of the target.
// If it fails, as for a path that does not exist, the name is kept as given.
std::string absolute(const std::string& p) {
  char buf[PATH_MAX];
  if (realpath(p.c_str(), buf)) return buf;
  return p;
}

constexpr size_t kMaxConf = 1u << 20;  // no configuration comes near this

bool parse_locked(const std::string& path, const std::string& text) {
  g_conf = Conf{};
  g_conf.tried = true;
  std::istringstream in(text);
  // Set before the lines are read, so file and dir stay known after a syntax error although the
  // sections are cleared.
  g_conf.file = absolute(path);
  g_conf.dir = dir_of(g_conf.file);
  std::string line, cur;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    std::string t = trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '#') continue;
    if (t[0] == '[') {
      size_t e = t.find(']');
      if (e == std::string::npos) {
        g_conf.error = path + ":" + std::to_string(n) + ": section header without ]";
        g_conf.sections.clear();
        return false;
      }
      cur = trim(t.substr(1, e - 1));
      g_conf.sections[cur];
      continue;
    }
    size_t eq = t.find('=');
    if (eq == std::string::npos) {
      g_conf.error = path + ":" + std::to_string(n) + ": expected key = value";
      g_conf.sections.clear();
      return false;
    }
    std::string key = trim(t.substr(0, eq));
    std::string val = parse_value(t.substr(eq + 1));
    // A section named twice is continued, and keys ahead of the first header go under the empty
    // name.
    auto& sec = g_conf.sections[cur];
    bool replaced = false;
    for (auto& kv : sec) {
      if (kv.first == key) {
        // For a repeated key the last value wins but the first position stays.
        kv.second = val;
        replaced = true;
      }
    }
    if (!replaced) sec.emplace_back(key, val);
  }
  g_conf.ok = true;
  return true;
}

bool load_locked(const std::string& path) {
  std::string text, why;
  file::ReadOptions opt;
  opt.max = kMaxConf;
  if (!file::read_regular(path, text, why, opt)) {
    g_conf = Conf{};
    g_conf.tried = true;
    g_conf.error = "cannot read configuration file " + path + ": " + why;
    return false;
  }
  return parse_locked(path, text);
}

std::string exe_dir() {
  char buf[PATH_MAX];
  // readlink adds no terminator, so one byte is held back for it.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  buf[n] = '\0';
  return dir_of(buf);
}

void ensure_locked() {
  if (g_conf.tried) return;
  const char* env = std::getenv("NOVIK_CONF");
  // The first candidate that applies is final: if NOVIK_CONF names an unreadable or malformed
  // file, the load fails and package.conf is not tried.
  if (env && *env) {
    load_locked(env);
    return;
  }
  if (novik::sys::calls().access("package.conf", R_OK) == 0) {
    load_locked("package.conf");
    return;
  }
  std::string beside = exe_dir() + "/package.conf";
  if (novik::sys::calls().access(beside.c_str(), R_OK) == 0) {
    load_locked(beside);
    return;
  }
  g_conf = Conf{};
  g_conf.tried = true;
  g_conf.error = "no configuration file (set NOVIK_CONF or put package.conf in the working directory)";
}

// The result points into g_conf and is valid only until the next load or reset, so callers copy
// the value before they release the lock.
const std::pair<std::string, std::string>* find(const std::string& section, const std::string& key) {
  auto it = g_conf.sections.find(section);
  if (it == g_conf.sections.end()) return nullptr;
  for (auto& kv : it->second)
    if (kv.first == key) return &kv;
  return nullptr;
}

// With dir /etc/app, out/a becomes /etc/app/out/a; absolute and empty values pass unchanged.
std::string resolve(const std::string& v) {
  if (v.empty() || v[0] == '/' || g_conf.dir.empty()) return v;
  return g_conf.dir + "/" + v;
}

}  // namespace

bool load(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lk(g_mu);
  return load_locked(path);
}

bool load_text(const std::string& path, const std::string& text) {
  std::lock_guard<std::recursive_mutex> lk(g_mu);
  return parse_locked(path, text);
}

const std::string& error() {
  std::lock_guard<std::recursive_mutex> lk(g_mu);
  ensure_locked();
  return g_conf.error;
}

bool loaded() {
  std::lock_guard<std::recursive_mutex> lk(g_mu);
  ensure_locked();
  return g_conf.ok;
}

std::string get(const std::string& section, const std::string& key, const std::string& dflt) {
  std::lock_guard<std::recursive_mutex> lk(g_mu);
  ensure_locked();
  auto kv = find(section, key);
  return kv ? kv->second : dflt;
}

bool has(const std::string& section, const std::string& key) {
  std::lock_guard<std::recursive_mutex> lk(g_mu);
  ensure_locked();
  return find(section, key) != nullptr;
}

std::string path(const std::string& section, const std::string& key, const std::string& dflt) {
  std::lock_guard<std::recursive_mutex> lk(g_mu);
  ensure_locked();
  auto kv = find(section, key);
  std::string v = kv ? kv->second : dflt;
  return resolve(v);
}

std::vector<std::pair<std::string, std::string>> section(const std::string& name) {
  std::lock_guard<std::recursive_mutex> lk(g_mu);
  ensure_locked();
  auto it = g_conf.sections.find(name);
  if (it == g_conf.sections.end()) return {};
  return it->second;
}

std::string dir() {
  std::lock_guard<std::recursive_mutex> lk(g_mu);
  ensure_locked();
  return g_conf.dir;
}

std::string file() {
  std::lock_guard<std::recursive_mutex> lk(g_mu);
  ensure_locked();
  return g_conf.file;
}

void reset() {
  std::lock_guard<std::recursive_mutex> lk(g_mu);
  // Clears tried as well, which is what makes the next lookup search again.
  g_conf = Conf{};
}

}  // namespace novik::conf
