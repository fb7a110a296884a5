// rv4100n's WinMain. Command line (7 strings): dbacm name, dbdcm name, a
// passed-on string, office name, a passed-on string, key of the child's
// print-condition record, company number.
#include "noviksys.h"
#include "novrps.h"
#include "rv4100n.h"

int main(int argc, char** argv) {
  child_reset(child_tbl[CHILD_ROW_N]);
  char** cmd = child_cmdline(argc, argv);
  void* hinst = nullptr;

  RsbInit(cmd[5]);
  const int rc = initial_shori(hinst, cmd[0], cmd[1], cmd[3], cmd[5], cmd[6]);
  if (rc == 0) chohyo_tsk(hinst, cmd[1], cmd[3], cmd[6]);
  final_shori(rc);
  LsExitProcess(0);
}
