// Program paths: a package program is found in the programs' directory
// ([paths] programs, else the running program's own directory). PATH is
// never searched and only a bare file name is accepted.
#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "novik_conf.h"
#include "novrsb.h"

namespace {

// Directory of the running program, from /proc/self/exe.
std::string self_dir() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  buf[n] = '\0';
  char* slash = strrchr(buf, '/');
  if (!slash) return ".";
  if (slash == buf) return "/";
  *slash = '\0';
  return buf;
}

bool exe_path(const char* name, std::string& out) {
  if (!name || !*name || strchr(name, '/')) return false;
  std::string base = name;
  if (base.size() >= 4) {
    std::string tail = base.substr(base.size() - 4);
    for (char& c : tail) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    if (tail == ".exe") base.resize(base.size() - 4);
  }
  if (base.empty() || base == "." || base == "..") return false;
  std::string dir = novik::conf::path("paths", "programs");
  if (dir.empty()) dir = self_dir();
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  out = dir == "/" ? "/" + base : dir + "/" + base;
  return true;
}

}  // namespace

char* RcmGetExePath(const char* name) {
  std::string p;
  if (!exe_path(name, p)) {
    RcmPutLog("novrsb", "RcmGetExePath", name ? name : "(null)", -1);
    return nullptr;
  }
  return strdup(p.c_str());
}

int RcmGetExePath(const char* name, char* out, int size) {
  std::string p;
  if (!out || size <= 0) return -1;
  out[0] = '\0';
  if (!exe_path(name, p) || p.size() + 1 > static_cast<size_t>(size)) {
    RcmPutLog("novrsb", "RcmGetExePath", name ? name : "(null)", -1);
    return -1;
  }
  memcpy(out, p.c_str(), p.size() + 1);
  return 0;
}
