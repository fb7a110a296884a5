// The failure log: one line per RcmPutLog, appended with a single write() on
// an O_APPEND descriptor so that lines of several threads and processes never
// interleave.
//
// Line: time with milliseconds, pid, module, function, label, code; one tab
// between fields, UTF-8. The callers' texts are CP932; a text that is not
// valid CP932 but valid UTF-8 is taken as it is. Paths and other texts of
// the runtime itself go through RcmPutLogUtf8 and are written as they are.
//
// The log is opened only as a regular file and never through a final link.
// When it cannot be opened or written, stderr says so once and takes the
// lines instead.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "cp932.h"
#include "novik_conf.h"
#include "novik_sys.h"
#include "novrsb.h"

namespace {

std::mutex g_mu;
int g_fd = -1;       // log descriptor, -1 when closed
bool g_opened;       // an open was tried since the last close
bool g_told;         // stderr has said that the log cannot be written
std::string g_path;  // path of the open log ("" = stderr)
std::string g_conf;  // configuration file the log path came from

std::string format_line(const char* module, const char* function, const char* label, int code,
                        bool utf8 = false);
int write_line(int fd, const std::string& line);

// Says once per process on stderr that the log is lost, and why.
// The notice is a log line of its own ("novik", "log"), so that it reads
// like the lines that follow it there.
void tell_lost(const std::string& what, int err, const char* cause = nullptr) {
  if (g_told) return;
  g_told = true;
  std::string label =
      what + " " + g_path + ": " + (cause ? cause : strerror(err)) + "; the log goes to stderr";
  write_line(2, format_line("novik", "log", label.c_str(), err, true));
}

// Opens the log file: appended to, created 0644 when missing, never through
// a final link, and only a regular file (a FIFO would block the run). -1 with
// errno set.
int open_log(const std::string& path) {
  int fd = novik::sys::calls().open(
      path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    novik::sys::calls().close(fd);
    errno = EINVAL;  // our own mark for "not a regular file"
    return -1;
  }
  fcntl(fd, F_SETFL, O_WRONLY | O_APPEND);
  return fd;
}

// Creates the missing directories above path (mkdir -p on its parent).
void make_parents(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0) novik::sys::make_dirs(path.substr(0, slash));
}

// Opens the log on first use; falls back to stderr when no log path is
// configured or the file cannot be opened. Called with g_mu held.
int log_fd() {
  // A configuration loaded since the log was opened may name another file.
  if (g_opened && novik::conf::file() != g_conf) {
    if (g_fd >= 0) novik::sys::calls().close(g_fd);
    g_fd = -1;
    g_opened = false;
  }
  if (g_opened) return g_fd >= 0 ? g_fd : 2;
  g_opened = true;
  g_path = novik::conf::path("paths", "log");
  g_conf = novik::conf::file();
  if (g_path.empty()) {
    // Without a configuration every later failure (no source, no store)
    // would be a riddle; say why once, first.
    std::string why = novik::conf::error();
    if (!why.empty()) write_line(2, format_line("novik", "configuration", why.c_str(), -1));
    return 2;
  }
  g_fd = open_log(g_path);
  if (g_fd < 0 && errno == ENOENT) {
    make_parents(g_path);
    g_fd = open_log(g_path);
  }
  if (g_fd < 0) {
    int err = errno;
    // EINVAL is our own mark; ENXIO a FIFO that nobody reads.
    tell_lost("cannot open", err, err == EINVAL || err == ENXIO ? "not a regular file" : nullptr);
    return 2;
  }
  return g_fd;
}

bool valid_utf8(const std::string& s) {
  return novik::cp932::valid_utf8(s);
}

// Valid UTF-8 of s: every byte of a broken sequence becomes '?'.
std::string clean_utf8(const std::string& s) {
  if (valid_utf8(s)) return s;
  std::string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len > 0 && i + len <= s.size() && valid_utf8(s.substr(i, len))) {
      out.append(s, i, len);
      i += len;
    } else {
      out += '?';
      ++i;
    }
  }
  return out;
}

// One field of the line: UTF-8, with no tab or line break inside. A CP932
// text is converted; with utf8 the text is taken as it is.
void append_field(std::string& line, const char* text, bool utf8 = false) {
  if (!text) text = "";
  size_t n = strlen(text);
  std::string u;
  if (utf8) {
    u = clean_utf8(std::string(text, n));
  } else if (!novik::cp932::to_utf8(text, n, u)) {
    std::string raw(text, n);
    if (valid_utf8(raw)) {
      u = raw;
    } else {
      // Keep what converted and mark the rest, so the line stays UTF-8.
      u += "?";
    }
  }
  for (char c : u) line += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
}

}  // namespace

namespace {

std::string format_line(const char* module, const char* function, const char* label, int code, bool utf8) {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm tm;
  localtime_r(&ts.tv_sec, &tm);
  char stamp[64];
  snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d.%03ld\t%ld\t", tm.tm_year + 1900,
           tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ts.tv_nsec / 1000000,
           static_cast<long>(getpid()));
  std::string line = stamp;
  append_field(line, module);
  line += '\t';
  append_field(line, function);
  line += '\t';
  append_field(line, label, utf8);
  char tail[24];
  snprintf(tail, sizeof tail, "\t%d\n", code);
  line += tail;
  return line;
}

// One write() per line; a short write (disk full, signal) finishes the
// remainder rather than losing it. 0 or -1.
int write_line(int fd, const std::string& line) {
  size_t off = 0;
  int rc = 0;
  while (off < line.size()) {
    ssize_t w = novik::sys::calls().write(fd, line.data() + off, line.size() - off);
    if (w < 0) {
      if (errno == EINTR) continue;
      rc = -1;
      break;
    }
    off += static_cast<size_t>(w);
  }
  return rc;
}

}  // namespace

namespace {

int put_line(const std::string& line) {
  int saved = errno;  // callers log errno-based codes after us
  std::lock_guard<std::mutex> lock(g_mu);
  int fd = log_fd();
  int rc = write_line(fd, line);
  if (rc != 0 && fd != 2) {
    // Disk full or the like: the line must not be lost unsaid.
    tell_lost("cannot write", errno);
    write_line(2, line);
  }
  errno = saved;
  return rc;
}

}  // namespace

int RcmPutLog(const char* module, const char* function, const char* label, int code) {
  return put_line(format_line(module, function, label, code));
}

int RcmPutLogUtf8(const char* module, const char* function, const char* label, int code) {
  return put_line(format_line(module, function, label, code, true));
}

void RcmCloseLog() {
  std::lock_guard<std::mutex> lock(g_mu);
  if (g_fd >= 0) novik::sys::calls().close(g_fd);
  g_fd = -1;
  g_opened = false;
  g_path.clear();
}
