// The file-system and iconv call table, mkdir -p over it, and the
// allocation hook of the whole system.
#include "novik_sys.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "novik_util.h"

namespace novik::sys {

namespace {

// The system's open is variadic, so its address does not fit the table's three-argument pointer.
int real_open(const char* path, int flags, mode_t mode) {
  return ::open(path, flags, mode);
}

}  // namespace

Calls real_calls() {
  return Calls{real_open, ::close,  ::read,   ::write,  ::fsync,   ::stat,       ::lstat, ::fstat,
               ::mkdir,   ::access, ::unlink, ::rename, ::mkstemp, ::iconv_open, ::iconv, ::iconv_close};
}

namespace {

Calls g_calls = real_calls();

}  // namespace

int probe_dir(const std::string& p, bool no_links) {
  struct stat st;
  // lstat sees a link itself, which then fails with ELOOP below; stat judges its target.
  int rc = no_links ? g_calls.lstat(p.c_str(), &st) : g_calls.stat(p.c_str(), &st);
  if (rc != 0) return errno == ENOENT ? 1 : -1;
  if (S_ISDIR(st.st_mode)) return 0;
  errno = S_ISLNK(st.st_mode) ? ELOOP : ENOTDIR;
  return -1;
}

Calls& calls() {
  return g_calls;
}

void reset_calls() {
  g_calls = real_calls();
}

int make_dirs(const std::string& dir, bool no_links) {
  if (dir.empty()) {
    errno = ENOENT;
    return -1;
  }
  return each_prefix(dir, [&](const std::string& prefix) {
    int r = probe_dir(prefix, no_links);
    // 0 moves on to the next prefix and -1 stops the walk; only 1, a missing part, goes on to
    // mkdir.
    if (r <= 0) return r;
    if (g_calls.mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return -1;
    // Someone may have raced us to it: look again.
    if (probe_dir(prefix, no_links) != 0) {
      // A dangling link gets here: stat says ENOENT, mkdir says EEXIST, and the second look says
      // ENOENT again.
      if (errno == ENOENT) errno = ENOTDIR;
      return -1;
    }
    return 0;
  });
}

}  // namespace novik::sys

namespace novik {

bool (*alloc_fail)(const char* label) = nullptr;

void* alloc(size_t size, const char* label) {
  if (alloc_fail != nullptr && alloc_fail(label)) return nullptr;
  // The block is zeroed, and a size of 0 becomes 1 so that null means failure only.
  return std::calloc(size == 0 ? 1 : size, 1);
}

// Added bytes are not zeroed, unlike in alloc. On null the old block is still valid and still the
// caller's to free.
void* grow(void* block, size_t size, const char* label) {
  if (alloc_fail != nullptr && alloc_fail(label)) return nullptr;
  return std::realloc(block, size == 0 ? 1 : size);
}

}  // namespace novik
