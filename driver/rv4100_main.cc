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
}

int main(int argc, char** argv) {
  if (argc - 1 < ARGS) {
    std::fprintf(stderr,
                 "rv4100: %d arguments given, %d needed: dbacm dbdcm pass2 office pass4 key company\n",
                 argc - 1, ARGS);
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
