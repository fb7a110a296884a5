// Directory checks and creation for the files the printers export. A
// symbolic link anywhere on the path is refused, so the files cannot be
// redirected; directories made here are private to the user (0700).
#include "novric.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

// The path in POSIX form; "\" alone names the root.
std::string posix_path(const char* path) {
  std::string p(path);
  if (p == "\\") return "/";
  return p;
}

// Prefixes of p, one per component: "/a", "/a/b", ... (or "a", "a/b").
template <typename F>
int each_prefix(const std::string& p, F&& f) {
  size_t i = 0;
  while (i < p.size()) {
    while (i < p.size() && p[i] == '/') ++i;
    if (i >= p.size()) break;
    size_t j = p.find('/', i);
    if (j == std::string::npos) j = p.size();
    std::string comp = p.substr(i, j - i);
    if (comp != ".") {
      int rc = f(p.substr(0, j));
      if (rc != 0) return rc;
    }
    i = j;
  }
  return 0;
}

// 0 when prefix is an existing directory (not a link), 1 when it does not
// exist, -1 otherwise.
int probe(const std::string& prefix) {
  struct stat st;
  if (lstat(prefix.c_str(), &st) != 0) return errno == ENOENT ? 1 : -1;
  if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode)) return -1;
  return 0;
}

}  // namespace

int RicChkPath(const char* path) {
  if (path == nullptr || path[0] == '\0') return -1;
  std::string p = posix_path(path);
  bool missing = false;
  return each_prefix(p, [&](const std::string& prefix) {
    if (missing) return 0;
    int rc = probe(prefix);
    if (rc < 0) return -1;
    if (rc > 0) missing = true;
    return 0;
  });
}

int RicMakePath(const char* path) {
  if (path == nullptr || path[0] == '\0') return -1;
  std::string p = posix_path(path);
  int rc = each_prefix(p, [](const std::string& prefix) {
    int r = probe(prefix);
    if (r < 0) return -1;
    if (r > 0) {
      if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return -1;
      // Someone may have raced us to it: look again.
      if (probe(prefix) != 0) return -1;
    }
    return 0;
  });
  if (rc != 0) return -1;
  return access(p.c_str(), W_OK | X_OK) == 0 ? 0 : -1;
}
