// The temporary parameter store: one directory (mode 0700), one file (mode
// 0600) per stored record, named by mkstemp; the file's path is the key.
// Only keys that resolve inside the store are read, so a key taken from a
// command line cannot make a program read any other file.
//
// The store is made 0700 when missing. One that exists is used only when it
// is a real directory (no link), ours, and writable by nobody else; it is
// never chmod-ed, since this run did not make it.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "novik_conf.h"
#include "novik_sys.h"
#include "noviksys.h"
#include "novrsb.h"

namespace {

constexpr const char* MODULE = "noviksys";
constexpr size_t MAX_RECORD = 4u << 20;  // no record of ours comes near this
constexpr size_t PAD = 8;                // zero bytes after every record read

std::mutex g_mu;
std::string g_dir;                                 // resolved store directory, "" until made
std::string g_dir_for;                             // configuration file that g_dir belongs to
std::map<std::string, std::vector<char>> g_cache;  // resolved key -> bytes (+PAD)
std::string g_problem;                             // why the store cannot be used, "" when it can

// Makes the store (mkdir -p, 0700) or checks the one that is there. False
// with g_problem naming the path and the cause.
bool make_dir(const std::string& dir) {
  auto refuse = [&](const std::string& why, int err) {
    g_problem = "store " + dir + ": " + why;
    errno = err;
    return false;
  };
  struct stat st;
  if (novik::sys::calls().lstat(dir.c_str(), &st) != 0) {
    if (errno != ENOENT) return refuse(strerror(errno), errno);
    if (novik::sys::make_dirs(dir) != 0)
      return refuse("cannot create it: " + std::string(strerror(errno)), errno);
    if (novik::sys::calls().lstat(dir.c_str(), &st) != 0) return refuse(strerror(errno), errno);
  }
  if (S_ISLNK(st.st_mode)) return refuse("is a symbolic link, not a directory", ELOOP);
  if (S_ISREG(st.st_mode)) return refuse("is a regular file, not a directory", ENOTDIR);
  if (!S_ISDIR(st.st_mode)) return refuse("is not a directory", ENOTDIR);
  // Someone else's directory, or one that others may write, is not our store.
  if (st.st_uid != geteuid())
    return refuse("belongs to another user (uid " + std::to_string(st.st_uid) + ")", EPERM);
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return refuse("is writable by other users", EPERM);
  return true;
}

// The store directory, made on first use. Called with g_mu held.
const std::string& store_dir() {
  std::string conf = novik::conf::file();
  if (!g_dir.empty() && g_dir_for == conf) return g_dir;
  g_dir.clear();
  g_dir_for = conf;
  std::string dir = novik::conf::path("paths", "store");
  if (dir.empty()) {
    const char* tmp = getenv("TMPDIR");
    dir = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/novik-store-" + std::to_string(geteuid());
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  g_problem.clear();
  if (!make_dir(dir)) {
    int err = errno;
    RcmPutLogUtf8(MODULE, "LsTempDir", g_problem.c_str(), err);
    errno = err;
    return g_dir;
  }
  char real[PATH_MAX];
  if (!realpath(dir.c_str(), real)) {
    int err = errno;
    g_problem = "store " + dir + ": " + strerror(err);
    RcmPutLogUtf8(MODULE, "LsTempDir", g_problem.c_str(), err);
    errno = err;
    return g_dir;
  }
  g_dir = real;
  return g_dir;
}

// Resolves key to a regular file inside the store. Called with g_mu held.
bool resolve_key(const char* key, std::string& out) {
  if (!key || !*key) return false;
  const std::string& dir = store_dir();
  if (dir.empty()) return false;
  char real[PATH_MAX];
  if (!realpath(key, real)) return false;
  std::string r = real;
  if (r.size() <= dir.size() + 1 || r.compare(0, dir.size(), dir) != 0 || r[dir.size()] != '/') return false;
  struct stat st;
  if (novik::sys::calls().stat(real, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  out = r;
  return true;
}

// The cached bytes of a key, read on first use. Called with g_mu held.
const std::vector<char>* load(const char* key, const char* function) {
  std::string path;
  if (!resolve_key(key, path)) {
    int err = errno;
    RcmPutLog(MODULE, function, "key outside the store", err);
    return nullptr;
  }
  auto it = g_cache.find(path);
  if (it != g_cache.end()) return &it->second;
  int fd = novik::sys::calls().open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW, 0);
  if (fd < 0) {
    RcmPutLog(MODULE, function, "open", errno);
    return nullptr;
  }
  std::vector<char> buf;
  char chunk[4096];
  for (;;) {
    ssize_t n = novik::sys::calls().read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      RcmPutLog(MODULE, function, "read", errno);
      novik::sys::calls().close(fd);
      return nullptr;
    }
    if (n == 0) break;
    if (buf.size() + static_cast<size_t>(n) > MAX_RECORD) {
      RcmPutLog(MODULE, function, "record too large", -1);
      novik::sys::calls().close(fd);
      return nullptr;
    }
    buf.insert(buf.end(), chunk, chunk + n);
  }
  novik::sys::calls().close(fd);
  size_t size = buf.size();
  buf.resize(size + PAD, '\0');
  auto& slot = g_cache[path];
  slot = std::move(buf);
  return &slot;
}

}  // namespace

const char* LsTempDir() {
  std::lock_guard<std::mutex> lock(g_mu);
  return store_dir().c_str();
}

const char* LsTempDirProblem() {
  std::lock_guard<std::mutex> lock(g_mu);
  store_dir();
  return g_problem.c_str();
}

char* LsPutTemp(const void* data, int size) {
  if (size < 0 || (size > 0 && !data)) {
    errno = EINVAL;
    RcmPutLog(MODULE, "LsPutTemp", "size", size);
    return nullptr;
  }
  std::string tmpl;
  {
    std::lock_guard<std::mutex> lock(g_mu);
    const std::string& dir = store_dir();
    if (dir.empty()) {
      if (!errno) errno = ENOENT;
      return nullptr;
    }
    tmpl = dir + "/tmpXXXXXX";
  }
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    int err = errno;
    RcmPutLog(MODULE, "LsPutTemp", "mkstemp", err);
    errno = err;
    return nullptr;
  }
  fchmod(fd, 0600);
  const char* p = static_cast<const char*>(data);
  size_t left = static_cast<size_t>(size);
  while (left > 0) {
    ssize_t w = novik::sys::calls().write(fd, p, left);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      int err = w < 0 ? errno : EIO;
      RcmPutLog(MODULE, "LsPutTemp", "write", err);
      novik::sys::calls().close(fd);
      novik::sys::calls().unlink(name.data());
      errno = err;
      return nullptr;
    }
    p += w;
    left -= static_cast<size_t>(w);
  }
  if (novik::sys::calls().close(fd) != 0) {
    int err = errno;
    RcmPutLog(MODULE, "LsPutTemp", "close", err);
    novik::sys::calls().unlink(name.data());
    errno = err;
    return nullptr;
  }
  char* key = strdup(name.data());
  if (!key) errno = ENOMEM;
  return key;
}

const void* LsGetTemp(const char* key) {
  std::lock_guard<std::mutex> lock(g_mu);
  const std::vector<char>* rec = load(key, "LsGetTemp");
  return rec ? rec->data() : nullptr;
}

int LsGetTemp(const char* key, void* buf, int size) {
  std::lock_guard<std::mutex> lock(g_mu);
  const std::vector<char>* rec = load(key, "LsGetTemp");
  if (!rec || size < 0 || (size > 0 && !buf)) return -1;
  size_t stored = rec->size() - PAD;
  size_t n = stored < static_cast<size_t>(size) ? stored : static_cast<size_t>(size);
  if (n > 0) memcpy(buf, rec->data(), n);
  return static_cast<int>(n);
}

int LsGetTempSize(const char* key, int* size) {
  std::lock_guard<std::mutex> lock(g_mu);
  const std::vector<char>* rec = load(key, "LsGetTempSize");
  if (size) *size = rec ? static_cast<int>(rec->size() - PAD) : 0;
  return rec ? 0 : -1;
}

bool LsIsTempKey(const char* path) {
  std::lock_guard<std::mutex> lock(g_mu);
  std::string r;
  return resolve_key(path, r);
}
