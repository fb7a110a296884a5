// Test child of LsCreateProcessWait.
//   exit N            LsExitProcess(N)
//   plain N           _exit(N), without the exit call
//   signal N          raise(N)
//   hooks FILE N      registers three hooks that append 1, 2, 3 to FILE, exits N
//   record FILE       writes its arguments (one a line) and the descriptors
//                     it holds besides 0, 1, 2 and its status pipe to FILE
//   env NAME FILE     writes the value of NAME to FILE
//   wait FILE N       writes FILE.started, waits until FILE exists, exits N
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "noviksys.h"

namespace {
std::string g_file;
void hook1() {
  std::ofstream(g_file, std::ios::app) << "1";
}
void hook2() {
  std::ofstream(g_file, std::ios::app) << "2";
}
void hook3() {
  std::ofstream(g_file, std::ios::app) << "3";
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) LsExitProcess(90);
  std::string mode = argv[1];
  if (mode == "exit" && argc == 3) LsExitProcess(atoi(argv[2]));
  if (mode == "plain" && argc == 3) _exit(atoi(argv[2]));
  if (mode == "signal" && argc == 3) {
    raise(atoi(argv[2]));
    LsExitProcess(91);
  }
  if (mode == "hooks" && argc == 4) {
    g_file = argv[2];
    LsRegisterExitHook(hook1);
    LsRegisterExitHook(hook2);
    LsRegisterExitHook(hook3);
    LsExitProcess(atoi(argv[3]));
  }
  if (mode == "record" && argc >= 3) {
    std::ofstream f(argv[2]);
    for (int i = 0; i < argc; ++i) f << "arg:" << argv[i] << "\n";
    const char* st = getenv(LS_STATUS_FD_ENV);
    int status_fd = st ? atoi(st) : -1;
    DIR* d = opendir("/proc/self/fd");
    int self = dirfd(d);
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      int fd = atoi(e->d_name);
      if (fd <= 2 || fd == status_fd || fd == self) continue;
      char target[256] = "";
      std::string link = std::string("/proc/self/fd/") + e->d_name;
      ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
      if (n > 0) target[n] = '\0';
      f << "fd:" << fd << " " << target << "\n";
    }
    closedir(d);
    f.close();
    LsExitProcess(0);
  }
  if (mode == "env" && argc == 4) {
    const char* v = getenv(argv[2]);
    std::ofstream(argv[3]) << (v ? v : "(unset)");
    LsExitProcess(0);
  }
  if (mode == "wait" && argc == 4) {
    std::ofstream(std::string(argv[2]) + ".started") << "1";
    while (access(argv[2], F_OK) != 0) usleep(10000);
    LsExitProcess(atoi(argv[3]));
  }
  LsExitProcess(92);
}
