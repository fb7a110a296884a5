// Starting package programs and ending our own.
//
// POSIX exit statuses keep 8 bits, but the system's codes go up to 420. So
// LsCreateProcessWait hands each child a status pipe of its own: the write
// end is close-on-exec in this process and is duplicated to a known number
// only in that one child (named in the child's environment), so two workers
// that spawn at once never leak each other's pipe. LsExitProcess writes the
// full code there before it exits.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "novik_conf.h"
#include "noviksys.h"
#include "novrsb.h"
#include "sys_signal.h"

extern char** environ;

namespace {

constexpr const char* MODULE = "noviksys";
constexpr int STATUS_FD = 100;  // number of the status pipe in a child
constexpr int MAX_HOOKS = 32;

// Status pipe of this process, taken from the environment at start-up.
int g_status_fd = -1;

// Runs before main: adopt the status pipe our parent gave us and make it
// close-on-exec, so that programs we start do not keep our parent waiting.
__attribute__((constructor)) void adopt_status_fd() {
  const char* v = getenv(LS_STATUS_FD_ENV);
  if (!v || !*v) return;
  char* end = nullptr;
  long fd = strtol(v, &end, 10);
  if (*end || fd < 3 || fd > 1 << 20) return;
  struct stat st;
  if (fstat(static_cast<int>(fd), &st) != 0 || !S_ISFIFO(st.st_mode)) return;
  fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
  g_status_fd = static_cast<int>(fd);
}

std::mutex g_hook_mu;
void (*g_hooks[MAX_HOOKS])();
int g_hook_cnt;

std::atomic<bool> g_exiting{false};
thread_local bool t_in_exit = false;

// The child's environment: ours, less any status pipe of our own, plus the
// child's status pipe and the configuration file in force (so that a
// program started under --conf reads the same file).
std::vector<std::string> child_env(int status_fd) {
  std::vector<std::string> env;
  std::string conf = novik::conf::file();
  if (!conf.empty() && conf[0] != '/') {
    char* real = realpath(conf.c_str(), nullptr);
    if (real) {
      conf = real;
      free(real);
    }
  }
  const std::string fd_key = std::string(LS_STATUS_FD_ENV) + "=";
  const std::string parent_key = std::string(LS_PARENT_PID_ENV) + "=";
  for (char** e = environ; e && *e; ++e) {
    if (strncmp(*e, fd_key.c_str(), fd_key.size()) == 0) continue;
    if (strncmp(*e, parent_key.c_str(), parent_key.size()) == 0) continue;
    if (!conf.empty() && strncmp(*e, "NOVIK_CONF=", 11) == 0) continue;
    env.emplace_back(*e);
  }
  env.push_back(fd_key + std::to_string(status_fd));
  env.push_back(parent_key + std::to_string(getpid()));
  if (!conf.empty()) env.push_back("NOVIK_CONF=" + conf);
  return env;
}

}  // namespace

int LsCreateProcessWait(const char* path, char* const argv[]) {
  if (!path || !*path) {
    RcmPutLog(MODULE, "LsCreateProcessWait", "path", -1);
    return -1;
  }
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    RcmPutLog(MODULE, "LsCreateProcessWait", "pipe", errno);
    return -1;
  }
  // The pipe's own number must differ from the target, or dup2 would not
  // clear close-on-exec in the child.
  int target = fds[1] == STATUS_FD ? STATUS_FD + 1 : STATUS_FD;

  std::vector<char*> args;
  args.push_back(const_cast<char*>(path));
  for (int i = 0; argv && argv[i]; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  std::vector<std::string> env = child_env(target);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], target);
  // The signals our watch blocks must reach the program.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  LsSpawnSignalDefaults(&attr);
  pid_t pid = 0;
  novik::sys::lock_children();
  int rc = posix_spawn(&pid, path, &fa, &attr, args.data(), envp.data());
  if (rc == 0) novik::sys::child_started(pid);
  novik::sys::unlock_children();
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&fa);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    // E2BIG (an argument vector too long), ENOENT, EACCES: said, not coded.
    RcmPutLogUtf8(MODULE, "LsCreateProcessWait",
                  (std::string("cannot start ") + path + ": " + strerror(rc)).c_str(), rc);
    return -1;
  }
  // The caller's run is this process and the programs it starts: the line
  // ties the child's pid, whose lines follow, to ours.
  RcmPutLogUtf8(MODULE, "spawn", (std::string("started: ") + path).c_str(), pid);

  // The full code, when the child sent one; EOF when it ended without.
  unsigned char code[4];
  size_t got = 0;
  while (got < sizeof code) {
    ssize_t n = read(fds[0], code + got, sizeof code - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fds[0]);

  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      int err = errno;
      novik::sys::child_ended(pid);
      RcmPutLog(MODULE, "LsCreateProcessWait", "waitpid", err);
      return -1;
    }
  }
  novik::sys::child_ended(pid);
  if (got == sizeof code && WIFEXITED(status)) {
    int full;
    memcpy(&full, code, sizeof full);
    return full;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

extern "C" void __lsan_do_leak_check(void) __attribute__((weak));

void LsRegisterExitHook(void (*hook)()) {
  if (!hook) return;
  std::lock_guard<std::mutex> lock(g_hook_mu);
  if (g_hook_cnt < MAX_HOOKS) {
    g_hooks[g_hook_cnt++] = hook;
  } else {
    RcmPutLog(MODULE, "LsRegisterExitHook", "too many hooks", g_hook_cnt);
  }
}

void LsExitProcess(int code) {
  if (!t_in_exit) {
    if (g_exiting.exchange(true)) {
      // Another thread is already ending the process; let it finish.
      for (;;) pause();
    }
    t_in_exit = true;
    // Hooks run last registered first; a hook that exits again skips
    // the rest and ends with its own code.
    for (;;) {
      void (*hook)() = nullptr;
      {
        std::lock_guard<std::mutex> lock(g_hook_mu);
        if (g_hook_cnt > 0) hook = g_hooks[--g_hook_cnt];
      }
      if (!hook) break;
      hook();
    }
  }
  // _exit skips the leak check that a sanitizer build runs at the end of
  // main: run it here, before the status goes out, so that a leak ends the
  // program with the sanitizer's code. Absent outside such a build.
  if (__lsan_do_leak_check != nullptr) __lsan_do_leak_check();
  if (g_status_fd >= 0) {
    // A parent that is gone must not kill us with SIGPIPE.
    sigset_t set, old;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, &old);
    unsigned char buf[4];
    memcpy(buf, &code, sizeof buf);
    ssize_t w;
    do {
      w = write(g_status_fd, buf, sizeof buf);
    } while (w < 0 && errno == EINTR);
    close(g_status_fd);
    g_status_fd = -1;
  }
  RcmCloseLog();
  fflush(nullptr);
  _exit(code & 0xFF);
}
