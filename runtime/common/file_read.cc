/*
 * Reads a regular file, or a range of it, into a string. The range comes from the size of the
 * opened file, the offset and the maximum, and is then filled with pread. Each failure returns
 * false with the reason in why and out empty; success leaves why untouched.
 */
#include "file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "novik_sys.h"

namespace novik::file {

bool read_regular(const std::string& path, std::string& out, std::string& why, const ReadOptions& opt) {
  out.clear();
  // O_NONBLOCK so that opening a FIFO returns at once; fstat then refuses it.
  int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (opt.follow ? 0 : O_NOFOLLOW);
  int fd = novik::sys::calls().open(path.c_str(), flags, 0);
  if (fd < 0) {
    why = errno == ELOOP && !opt.follow ? "a symbolic link"
          : errno == ENXIO              ? "not a regular file"
                                        : strerror(errno);
    return false;
  }
  struct stat st;
  if (novik::sys::calls().fstat(fd, &st) != 0) {
    why = strerror(errno);
    novik::sys::calls().close(fd);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    why = S_ISDIR(st.st_mode) ? "a directory, not a file" : "not a regular file";
    novik::sys::calls().close(fd);
    return false;
  }
  // An offset past the end starts over at 0: with 100 bytes, offset 150 reads the whole file and
  // offset 100 reads nothing.
  off_t from = opt.offset > 0 && opt.offset <= st.st_size ? opt.offset : 0;
  size_t left = static_cast<size_t>(st.st_size - from);
  if (left > opt.max) {
    if (!opt.cut) {
      why = "larger than " + std::to_string(opt.max) + " bytes";
      novik::sys::calls().close(fd);
      return false;
    }
    // Cutting keeps the first opt.max bytes of the range and drops the later ones.
    left = opt.max;
  }
  out.resize(left);
  size_t got = 0;
  while (got < left) {
    // A short read continues at from + got.
    ssize_t n = pread(fd, out.data() + got, left - got, from + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = strerror(errno);
      novik::sys::calls().close(fd);
      out.clear();
      return false;
    }
    if (n == 0) break;  // it shrank meanwhile
    got += static_cast<size_t>(n);
  }
  out.resize(got);
  novik::sys::calls().close(fd);
  return true;
}

}  // namespace novik::file
