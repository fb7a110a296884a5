// The outside calls of the runtime libraries into the file system and
// iconv, behind one table so that tests can make any of them fail (the
// sqlite calls have their table in the connection core, the cairo calls in
// the print service). Runtime code calls calls().NAME, never the function
// itself; a test changes an entry and restores the table with reset_calls().
#pragma once

#include <iconv.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace novik::sys {

struct Calls {
  // file system
  int (*open)(const char* path, int flags, mode_t mode);
  int (*close)(int fd);
  ssize_t (*read)(int fd, void* buf, size_t n);
  ssize_t (*write)(int fd, const void* buf, size_t n);
  int (*fsync)(int fd);
  int (*stat)(const char* path, struct stat* st);
  int (*lstat)(const char* path, struct stat* st);
  int (*fstat)(int fd, struct stat* st);
  int (*mkdir)(const char* path, mode_t mode);
  int (*access)(const char* path, int how);
  int (*unlink)(const char* path);
  int (*rename)(const char* from, const char* to);
  int (*mkstemp)(char* tmpl);
  // text conversion
  iconv_t (*iconv_open)(const char* to, const char* from);
  size_t (*iconv)(iconv_t cd, char** in, size_t* inleft, char** out, size_t* outleft);
  int (*iconv_close)(iconv_t cd);
};

// The table in force.
Calls& calls();
// Restores the real calls.
void reset_calls();
// The real calls (for restoring one entry).
Calls real_calls();

// 0 when path is a directory (with no_links, a link to one is refused), 1
// when it does not exist, -1 otherwise (errno set).
int probe_dir(const std::string& path, bool no_links);

// Calls f(prefix) for each prefix of p that ends at a component ("/a",
// "/a/b", ... or "a", "a/b"; "." components skipped) until f returns nonzero;
// returns that value, or 0.
template <typename F>
int each_prefix(const std::string& p, F&& f) {
  size_t i = 0;
  while (i < p.size()) {
    while (i < p.size() && p[i] == '/') ++i;
    if (i >= p.size()) break;
    size_t j = p.find('/', i);
    if (j == std::string::npos) j = p.size();
    bool dot = p.compare(i, j - i, ".") == 0;
    i = j;
    if (dot) continue;
    if (int rc = f(p.substr(0, j))) return rc;
  }
  return 0;
}

// mkdir -p: creates the missing directories of dir, each with mode 0700
// (private to the user; the umask may narrow it). Every existing part must
// be a directory; with no_links a symbolic link anywhere on the path is
// refused too. 0, or -1 with errno set.
int make_dirs(const std::string& dir, bool no_links = false);

}  // namespace novik::sys
