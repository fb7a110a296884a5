// rv4100, the main program: prints the closing statements that the print
// conditions select and hands the others to its child programs.
//
// Command line (7 strings): dbacm name, dbdcm name, a passed-on string,
// office name, a passed-on string, key of the print-condition record,
// company number.
#include <cstdio>

#include "noviksys.h"
#include "novrps.h"
#include "novrsb.h"
#include "rv4100_loop.h"
#include "rv4100_state.h"

namespace {
constexpr int ARGS = 7;

// Optional sign, then 1 to 9 digits (an int whatever they are).
bool whole_number(const char* s) {
  if (*s == '-' || *s == '+') ++s;
  int digits = 0;
  for (; *s; ++s, ++digits)
    if (*s < '0' || *s > '9') return false;
  return digits >= 1 && digits <= 9;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc - 1 < ARGS) {
    std::fprintf(stderr,
                 "rv4100: %d arguments given, %d needed: dbacm dbdcm pass2 office pass4 key company\n",
                 argc - 1, ARGS);
    RcmPutLog("rv4100", "WinMain", "LsSplitCmdLine", argc - 1);
    LsExitProcess(2);
  }

  // The company number goes through atoi: "2x" would become company 2.
  // A number that is not whole is refused like a short command line.
  if (!whole_number(argv[7])) {
    std::fprintf(stderr, "rv4100: company number '%s' is not a whole number\n", argv[7]);
    RcmPutLog("rv4100", "WinMain", "LsSplitCmdLine", argc - 1);
    LsExitProcess(2);
  }

  char** cmd = nullptr;
  LsSplitCmdLine(argc, argv, &cmd, nullptr);
  void* hinst = nullptr;

  RsbInit(cmd[5]);
  int rc = initial_shori(hinst, cmd[0], cmd[1], cmd[3], cmd[5], cmd[6]);
  finish_run(hinst, cmd, rc);
}
