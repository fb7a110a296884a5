// Stands in for a program and records the program's peak resident memory.
// The benchmark installs it under the program's name in the programs'
// directory of a generated corporation, beside a file NAME.peak of two
// lines: the real program, and the file that each run's peak (KiB) is
// appended to. The memory measured is then the program's own and not its
// caller's, and no shell stands between them.
//
// Exits as the program did; the program's full exit code still reaches its
// caller through the status pipe it inherits. The program watches for the
// loss of its starter, which is now this stand-in: it is told so.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "noviksys.h"

int main(int argc, char** argv) {
  (void)argc;
  std::string real, out;
  std::ifstream conf(std::string(argv[0]) + ".peak");
  if (!std::getline(conf, real) || !std::getline(conf, out)) {
    std::fprintf(stderr, "bench_peak: %s.peak names no program\n", argv[0]);
    return 127;
  }
  if (getenv(LS_PARENT_PID_ENV)) setenv(LS_PARENT_PID_ENV, std::to_string(getpid()).c_str(), 1);
  pid_t pid = fork();
  if (pid < 0) return 127;
  if (pid == 0) {
    argv[0] = real.data();
    execv(real.c_str(), argv);
    _exit(127);
  }
  int status = 0;
  struct rusage ru {};
  if (wait4(pid, &status, 0, &ru) < 0) return 127;
  if (FILE* f = std::fopen(out.c_str(), "a")) {
    std::fprintf(f, "%ld\n", ru.ru_maxrss);
    std::fclose(f);
  }
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}
