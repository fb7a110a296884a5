// Runs a program and appends its peak resident memory (KiB) to a file:
//
//   bench_peak OUTFILE PROGRAM [ARG ...]
//
// The benchmark puts it in front of rv4100, so that the memory measured is
// the program's own and not its caller's. Exits as the program did; the
// program's full exit code still reaches its caller through the status
// pipe it inherits.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_peak OUTFILE PROGRAM [ARG ...]\n");
    return 2;
  }
  pid_t pid = fork();
  if (pid < 0) return 127;
  if (pid == 0) {
    execv(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  struct rusage ru {};
  if (wait4(pid, &status, 0, &ru) < 0) return 127;
  if (FILE* f = std::fopen(argv[1], "a")) {
    std::fprintf(f, "%ld\n", ru.ru_maxrss);
    std::fclose(f);
  }
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}
