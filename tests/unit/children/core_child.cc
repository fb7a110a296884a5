// A test child built on the child-driver core: the row is chosen by
// NOVIK_TEST_CHILD (n, s or t); it runs the common steps, prints one text
// item, reports the given printer result (NOVIK_TEST_RESULT, default 4)
// and writes the print conditions it read to standard output.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "child_core.h"
#include "novikprt.h"
#include "noviksys.h"
#include "novrps.h"
#include "readers.h"
#include "statement_data.h"

int main(int argc, char** argv) {
  const char* which = std::getenv("NOVIK_TEST_CHILD");
  const int r = which == nullptr ? CHILD_ROW_N
                : *which == 's'  ? CHILD_ROW_S
                : *which == 't'  ? CHILD_ROW_T
                                 : CHILD_ROW_N;
  child_reset(child_tbl[r]);
  char** cmd = child_cmdline(argc, argv);
  RsbInit(cmd[5]);
  get_sitei(cmd[5]);
  child_connect(cmd[0], cmd[1], cmd[3], cmd[6]);
  prt_open(nullptr);

  char text[] = "test";
  PRT_MOJI m = {};
  m.font = 1;
  m.attr = 0x8001;
  m.text = text;
  PrtPutMoji(0.0f, 0.0f, 1, &m);

  std::printf(
      "period=%d from=%s to=%s item1130=%d dest=%s pattern=%d sen=%d,%d uchi=%d,%d title=%d hoid=%d pgm=%d\n",
      g_kikan, g_child.from_date, g_child.to_date, g_child.item1130, g_child.dest, g_child.ptrno,
      g_child.sen_level0, g_child.sen_level1, g_child.uchi_flg[0], g_child.uchi_flg[1], g_child.title_key,
      g_hoid, g_child.pgm_id);
  std::fflush(stdout);

  const char* res = std::getenv("NOVIK_TEST_RESULT");
  const int result = res != nullptr ? std::atoi(res) : 4;
  child_log_result(result);
  child_final(result, child_tbl[r].args > 7 ? cmd[7] : nullptr);
  LsExitProcess(0);
}
