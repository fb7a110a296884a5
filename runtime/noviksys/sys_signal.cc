// Signals that end a run: SIGTERM, SIGINT and SIGHUP, and the loss of the
// parent that started us.
//
// The signals are blocked in every thread and taken by one watch thread
// with sigtimedwait, so that ending the run happens in ordinary code: the
// signal goes on to the programs that this process started, the watch waits
// for them, logs that the run was interrupted and ends the process through
// LsExitProcess with 128 + the signal, whose exit hooks close the print job
// as a valid PDF. In forward mode (the calling program) the watch only
// passes the signal on; the caller sees its program's code and ends itself.
//
// A program started by LsCreateProcessWait also watches its parent: when
// the parent is gone (killed without a chance to pass anything on) the
// program stops as if it had been hung up.
#include "sys_signal.h"

#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "noviksys.h"
#include "novrsb.h"

namespace novik::sys {
namespace {

constexpr int kWaitChildrenSec = 20;  // then the children are killed

std::mutex g_mu;
std::condition_variable g_cv;
std::vector<pid_t> g_children;
std::once_flag g_once;
int g_mode = LS_SIGNALS_END;
pid_t g_parent = 0;  // our starter's pid when LsCreateProcessWait started us

void watched(sigset_t* set) {
  sigemptyset(set);
  sigaddset(set, SIGTERM);
  sigaddset(set, SIGINT);
  sigaddset(set, SIGHUP);
}

std::string module_name() {
  const char* n = program_invocation_short_name;
  return n && *n ? n : "novik";
}

// Passes sig on to every child and waits until they are reaped, killing the
// ones that outlast the bound. True when there were any.
bool pass_on(int sig) {
  std::unique_lock<std::mutex> lk(g_mu);
  if (g_children.empty()) return false;
  for (pid_t p : g_children) kill(p, sig);
  if (g_mode == LS_SIGNALS_FORWARD) return true;
  if (!g_cv.wait_for(lk, std::chrono::seconds(kWaitChildrenSec), [] { return g_children.empty(); })) {
    for (pid_t p : g_children) kill(p, SIGKILL);
    g_cv.wait_for(lk, std::chrono::seconds(2), [] { return g_children.empty(); });
  }
  return true;
}

[[noreturn]] void end_run(int sig, bool parent_lost) {
  std::string label = std::string(parent_lost ? "parent lost; interrupted as by SIG" : "interrupted by SIG") +
                      sigabbrev_np(sig);
  RcmPutLogUtf8(module_name().c_str(), "signal", label.c_str(), 128 + sig);
  LsExitProcess(128 + sig);
}

void watch() {
  sigset_t set;
  watched(&set);
  const timespec tick = {1, 0};
  for (;;) {
    siginfo_t info;
    int sig = sigtimedwait(&set, &info, &tick);
    if (sig < 0) {
      if (g_parent > 1 && getppid() != g_parent) {
        pass_on(SIGHUP);
        end_run(SIGHUP, true);
      }
      continue;
    }
    bool had_children = pass_on(sig);
    if (g_mode == LS_SIGNALS_FORWARD && had_children) continue;
    end_run(sig, false);
  }
}

void start(int mode) {
  g_mode = mode;
  sigset_t set;
  watched(&set);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  // A write past a file-size limit then fails like a full disk, and the
  // run says so, instead of being killed halfway through a file.
  signal(SIGXFSZ, SIG_IGN);
  const char* fd = getenv(LS_STATUS_FD_ENV);
  const char* parent = getenv(LS_PARENT_PID_ENV);
  if (fd && *fd && parent && *parent) {
    g_parent = static_cast<pid_t>(atol(parent));
    // Told at once when the starting thread goes; the tick catches the
    // parent that went before this line.
    prctl(PR_SET_PDEATHSIG, SIGHUP);
    if (g_parent > 1 && getppid() != g_parent) kill(getpid(), SIGHUP);
  }
  std::thread(watch).detach();
}

}  // namespace

void child_started(pid_t pid) {
  g_children.push_back(pid);  // under lock_children
}

void child_ended(pid_t pid) {
  std::lock_guard<std::mutex> lk(g_mu);
  g_children.erase(std::remove(g_children.begin(), g_children.end(), pid), g_children.end());
  g_cv.notify_all();
}

void lock_children() {
  g_mu.lock();
}
void unlock_children() {
  g_mu.unlock();
}

}  // namespace novik::sys

void LsSpawnSignalDefaults(void* attr_v) {
  auto* attr = static_cast<posix_spawnattr_t*>(attr_v);
  sigset_t none, dflt;
  sigemptyset(&none);
  sigemptyset(&dflt);
  sigaddset(&dflt, SIGTERM);
  sigaddset(&dflt, SIGINT);
  sigaddset(&dflt, SIGHUP);
  sigaddset(&dflt, SIGXFSZ);
  sigaddset(&dflt, SIGPIPE);
  posix_spawnattr_setsigmask(attr, &none);
  posix_spawnattr_setsigdefault(attr, &dflt);
  posix_spawnattr_setflags(attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

void LsWatchSignals(int mode) {
  std::call_once(novik::sys::g_once, novik::sys::start, mode);
}
