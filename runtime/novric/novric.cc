// Directory checks and creation for the files the printers export. A
// symbolic link anywhere on the path is refused, so the files cannot be
// redirected; directories made here are private to the user (0700).
#include "novric.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "cp932.h"
#include "novik_sys.h"

namespace {

// The path in POSIX form; "\" alone names the root.
std::string posix_path(const char* path) {
  std::string p(path);
  if (p == "\\") return "/";
  return p;
}

}  // namespace

int RicChkPath(const char* path) {
  if (path == nullptr || path[0] == '\0') return -1;
  std::string p = posix_path(path);
  bool missing = false;
  return novik::sys::each_prefix(p, [&](const std::string& prefix) {
    if (missing) return 0;
    int rc = novik::sys::probe_dir(prefix, true);
    if (rc < 0) return -1;
    if (rc > 0) missing = true;
    return 0;
  });
}

int RicMakePath(const char* path) {
  if (path == nullptr || path[0] == '\0') return -1;
  std::string p = posix_path(path);
  if (novik::sys::make_dirs(p, true) != 0) return -1;
  return novik::sys::calls().access(p.c_str(), W_OK | X_OK) == 0 ? 0 : -1;
}

struct RIC_FILE {
  int fd;
  std::string path;  // UTF-8, for the removal
};

RIC_FILE* RicOpenText(const char* path) {
  std::string p;
  if (!path || !path[0] || !novik::cp932::to_utf8(path, strlen(path), p)) {
    errno = EINVAL;
    return nullptr;
  }
  if (p.size() >= PATH_MAX) {
    errno = ENAMETOOLONG;
    return nullptr;
  }
  // Not blocked by a FIFO in the file's place: only a regular file is used.
  int fd =
      novik::sys::calls().open(p.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    novik::sys::calls().close(fd);
    errno = EINVAL;
    return nullptr;
  }
  if (ftruncate(fd, 0) != 0 || fcntl(fd, F_SETFL, 0) != 0) {
    int e = errno;
    novik::sys::calls().close(fd);
    errno = e;
    return nullptr;
  }
  return new RIC_FILE{fd, p};
}

int RicWriteText(RIC_FILE* f, const char* bytes, size_t n) {
  if (!f || f->fd < 0) {
    errno = EBADF;
    return -1;
  }
  while (n > 0) {
    ssize_t w = novik::sys::calls().write(f->fd, bytes, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    bytes += w;
    n -= static_cast<size_t>(w);
  }
  return 0;
}

int RicCloseText(RIC_FILE* f, int keep) {
  if (!f) return 0;
  int rc = novik::sys::calls().close(f->fd);
  int e = errno;
  if (rc != 0 || !keep) novik::sys::calls().unlink(f->path.c_str());
  delete f;
  errno = e;
  return rc == 0 ? 0 : -1;
}
