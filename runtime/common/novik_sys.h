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

// mkdir -p: creates the missing directories of dir, each with mode 0700
// (private to the user; the umask may narrow it). Every existing part must
// be a directory; with no_links a symbolic link anywhere on the path is
// refused too. 0, or -1 with errno set.
int make_dirs(const std::string& dir, bool no_links = false);

}  // namespace novik::sys
