// The failure log: one line per RcmPutLog, appended with a single write() on
// an O_APPEND descriptor so that lines of several threads and processes never
// interleave.
//
// Line: time with milliseconds, pid, module, function, label, code; one tab
// between fields, UTF-8. The callers' texts are CP932; a text that is not
// valid CP932 but valid UTF-8 is taken as it is (runtime code logs UTF-8).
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
#include "novrsb.h"

namespace {

std::mutex g_mu;
int g_fd = -1;       // log descriptor, -1 when closed
bool g_opened;       // an open was tried since the last close
std::string g_path;  // path of the open log ("" = stderr)
std::string g_conf;  // configuration file the log path came from

std::string format_line(const char* module, const char* function, const char* label, int code);
int write_line(int fd, const std::string& line);

// Creates the missing directories above path (like mkdir -p on its parent).
void make_parents(const std::string& path) {
  for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
    std::string dir = path.substr(0, pos);
    if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return;
  }
}

// Opens the log on first use; falls back to stderr when no log path is
// configured or the file cannot be opened. Called with g_mu held.
int log_fd() {
  // A configuration loaded since the log was opened may name another file.
  if (g_opened && novik::conf::file() != g_conf) {
    if (g_fd >= 0) close(g_fd);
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
  g_fd = open(g_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (g_fd < 0 && errno == ENOENT) {
    make_parents(g_path);
    g_fd = open(g_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  }
  if (g_fd < 0) {
    int err = errno;
    write_line(2, format_line("novik", "log", ("cannot open " + g_path).c_str(), err));
    return 2;
  }
  return g_fd;
}

bool valid_utf8(const std::string& s) {
  return novik::cp932::valid_utf8(s);
}

// One field of the line: UTF-8, with no tab or line break inside.
void append_field(std::string& line, const char* text) {
  if (!text) text = "";
  size_t n = strlen(text);
  std::string u;
  if (!novik::cp932::to_utf8(text, n, u)) {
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

std::string format_line(const char* module, const char* function, const char* label, int code) {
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
  append_field(line, label);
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
    ssize_t w = write(fd, line.data() + off, line.size() - off);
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

int RcmPutLog(const char* module, const char* function, const char* label, int code) {
  std::string line = format_line(module, function, label, code);
  int saved = errno;  // callers log errno-based codes after us
  std::lock_guard<std::mutex> lock(g_mu);
  int rc = write_line(log_fd(), line);
  errno = saved;
  return rc;
}

void RcmCloseLog() {
  std::lock_guard<std::mutex> lock(g_mu);
  if (g_fd >= 0) close(g_fd);
  g_fd = -1;
  g_opened = false;
  g_path.clear();
}
