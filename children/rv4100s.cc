// rv4100s: the child program that prints the inventory of property with
// its two description columns (module rv6840) when the main program hands
// it over in system kind 12 with accounting standard 2. The main program's
// driver cut down to this one report, on the child-driver core.
#include <cstdio>
#include <cstring>

#include "child_core.h"
#include "noviksys.h"
#include "novrps.h"
#include "readers.h"
#include "rv6840.h"
#include "statement_data.h"

namespace {

// 財産目録
char kName[] = "\x8d\xe0\x8e\x59\x96\xda\x98\x5e";
const CHILD_CHOHYO kReport = {5110, 0x3800, 18, {4500, 4510}, {0, 0}, kName};

bool p6000() {
  return g_child.pgm_id == 6000;
}

// One run of the statement program for the inventory.
void kskm_tsk(const char* dbdcm, const char* ofc) {
  char s[19][CHILD_ARG_LEN] = {};
  auto put = [&](int i, int v) { std::snprintf(s[i], CHILD_ARG_LEN, "%d", v); };
  put(0, p6000() ? 2 : 0);
  put(1, g_child.type);
  put(2, g_child.ptrno);
  put(3, g_kikan);
  put(4, 1);
  put(5, 10);
  put(6, 1);
  put(7, 1);
  for (int i = 8; i <= 12; ++i) put(i, 0);
  put(13, 1);  // the inventory
  put(14, 0);
  put(15, g_syskind);
  for (int i = 16; i <= 18; ++i) put(i, 0);
  child_run_program("rw3150", dbdcm, ofc, s, 19);
}

int initial_shori(void*, const char* dbacm, const char* dbdcm, const char* ofc, const char* key,
                  const char* company_no) {
  get_sitei(key);
  child_connect(dbacm, dbdcm, ofc, company_no);
  // the library's note lists read these for the second description
  g_syskind = g_ckaisha.ck_syskind;
  g_kkijyun = 2;
  g_tekiyo_flg = 1;
  // Only the summary programs read companies, and only 6000 reaches here
  // with them: any other program's notes are the office's alone.
  tekiyo_tenkai(dbdcm, ofc, g_child.type, g_child.ptrno, p6000() ? 6000 : 0, g_hj_list, g_hj_cnt);
  kskm_tsk(dbdcm, ofc);
  set_use_table(3, dbdcm, ofc);
  prt_open(nullptr);
  if (!p6000()) {
    set_zandaka(ofc);
  } else {
    if (g_ss_cnt <= 0 || g_hj_cnt <= 0) {
      free_hjkanri();
      return 4;
    }
    get_sou_zandaka(dbdcm, ofc, g_hj_list, g_hj_cnt, "rv4100s", 0);
  }
  free_hjkanri();
  return 0;
}

int chohyo_tsk(void*, const char* dbdcm, const char* ofc) {
  PRT_PARAM pp;
  child_prt_param(kReport, p6000() ? 1 : 0, dbdcm, ofc, &pp);
  pp.pp_sen_level0 = g_child.sen_level0;
  pp.pp_sen_level1 = g_child.sen_level1;
  PRT_CHOHYO pc{};
  pc.pc_chohyo_cd = kReport.ct_code;
  pc.pc_pgm_id = g_child.pgm_id;
  rv6840_main(&pp, &pc, g_child.from_date, g_child.to_date);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  child_reset(child_tbl[CHILD_ROW_S]);
  char** cmd = child_cmdline(argc, argv);
  RsbInit(cmd[5]);
  int rc = initial_shori(nullptr, cmd[0], cmd[1], cmd[3], cmd[5], cmd[6]);
  if (rc == 0) chohyo_tsk(nullptr, cmd[1], cmd[3]);
  child_final(rc, cmd[7]);
  LsExitProcess(0);
}
