// rv4100t: the child program that prints the breakdown tables (RV6940) the
// main program hands over in system kind 12 with accounting standard 2: the
// balance sheet by office and the statement of changes in net assets by
// department, each also written as a breakdown text file. The main
// program's driver cut down to this task, on the child-driver core.
#include <cstdio>

#include "child_core.h"
#include "noviksys.h"
#include "novrps.h"
#include "readers.h"
#include "statement_data.h"

namespace {

// 貸借対照表 / 正味財産増減計算書
char kName5020[] = "\x91\xdd\x8e\xd8\x91\xce\x8f\xc6\x95\x5c";
char kName5100[] = "\x90\xb3\x96\xa1\x8d\xe0\x8e\x59\x91\x9d\x8c\xb8\x8c\x76\x8e\x5a\x8f\x91";
const CHILD_CHOHYO kReports[2] = {
    {5020, 0x4300, 20, {0, 7020}, {0, 0}, kName5020},
    {5100, (int)0x8040, 19, {0, 7010}, {0, 0}, kName5100},
};
const PRT_ENTRY kFunc[2][2] = {{nullptr, RV6940_main}, {nullptr, RV6940_main}};

bool p6000() {
  return g_child.pgm_id == 6000;
}

// The statement program for the breakdown data (a callback of
// get_uchi_data): one run in mode 3, the tables' flags in s11 and s12.
void kskm_tsk(const char* dbdcm, const char* conn, int /*mode*/) {
  if (g_child.uchi_flg[0] != 1 && g_child.uchi_flg[1] != 1) return;
  char s[19][CHILD_ARG_LEN] = {};
  auto put = [&](int i, int v) { std::snprintf(s[i], CHILD_ARG_LEN, "%d", v); };
  for (int i = 0; i < 19; ++i) put(i, 0);
  put(0, 3);
  put(1, g_child.type);
  put(2, g_child.ptrno);
  put(3, g_kikan);
  put(11, g_child.uchi_flg[1]);
  put(12, g_child.uchi_flg[0]);
  put(15, g_syskind);
  child_run_program("rw3150", dbdcm, conn, s, 19);
}

int initial_shori(void*, const char* dbacm, const char* dbdcm, const char* ofc, const char* key,
                  const char* company_no) {
  // fixed copies of the settings 4740, 7030 and 7040
  g_kkijyun = 2;
  get_sitei(key);
  child_connect(dbacm, dbdcm, ofc, company_no);
  g_syskind = g_ckaisha.ck_syskind;
  g_child.type = 0;
  prt_open(nullptr);
  if (p6000()) {
    if (g_ss_cnt <= 0 || g_hj_cnt <= 0) return 4;
    if (g_syskind == 12) {
      g_child.ss_bs = g_ss_list;
      g_child.ss_bs_cnt = g_ss_cnt;
      const int rc = get_uchi_data(dbdcm, ofc, g_ss_list, g_ss_cnt, g_hj_list, g_hj_cnt, g_child.uchi_flg[0],
                                   g_child.uchi_flg[1], g_child.type, g_child.ptrno, kskm_tsk, &g_child.rows,
                                   &g_child.row_cnt);
      if (rc != 0) return 4;
    }
  }
  free_hjkanri();
  const int rc = RsbCommitWork();
  if (rc != 0) child_log("initial_shori", "RsbCommitWork(1)", rc);
  set_use_table(3, dbdcm, ofc);
  return 0;
}

int chohyo_tsk(void*, const char* dbdcm, const char* ofc) {
  int result = 4;
  for (int c = 0; c < 2; ++c) {
    if (g_child.uchi_flg[c] != 1) continue;
    PRT_PARAM pp;
    child_prt_param(kReports[c], 1, dbdcm, ofc, &pp);
    pp.pp_uchi_retsu = c == 0 ? g_uchi_ofc : g_uchi_bumon;
    pp.pp_uchi_retsu_cnt = c == 0 ? g_uchi_ofc_cnt : g_uchi_bumon_cnt;
    PRT_CHOHYO pc{};
    pc.pc_chohyo_cd = kReports[c].ct_code;
    pc.pc_layout = g_child.row->layout;
    pc.pc_layout_ofs = child_layout_ofs[pc.pc_layout];
    pc.pc_prev = result;
    pc.pc_row = c;
    pc.pc_pgm_id = g_child.pgm_id;
    result = kFunc[c][1](&pp, &pc, g_child.from_date, g_child.to_date);
    if (result < 2 || result > 4) break;
  }
  child_log_result(result);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  child_reset(child_tbl[CHILD_ROW_T]);
  char** cmd = child_cmdline(argc, argv);
  RsbInit(cmd[5]);
  int rc = initial_shori(nullptr, cmd[0], cmd[1], cmd[3], cmd[5], cmd[6]);
  if (rc == 0) rc = chohyo_tsk(nullptr, cmd[1], cmd[3]);
  child_final(rc, cmd[7]);
  LsExitProcess(0);
}
