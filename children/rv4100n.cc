// rv4100n: prints the balance sheet as a two-column fixed form for the main
// program (system kind 31, form mode 1). The main program's driver cut down
// to this one report.
#include "rv4100n.h"

#include <cstdio>

#include "readers.h"
#include "statement_data.h"

const CHILD_CHOHYO rv4100n_chohyo = {5020, 0x700, 16, {3720, 3840}, {3560, 3900}, nullptr};
PRT_ENTRY rv4100n_func[2] = {rv6540n_main, rv6540n_main};

namespace {

bool is_bunsho(int pgm_id) {
  return pgm_id == 5710 || pgm_id == 5810;
}

void num(char* out, int value) {
  std::snprintf(out, CHILD_ARG_LEN, "%d", value);
}

}  // namespace

int rv4100n_column(int pgm_id) {
  return is_bunsho(pgm_id) ? 1 : 0;
}

void kskm2_args(char s[RV4100N_RW3250_ARGS][CHILD_ARG_LEN]) {
  // Fixed texts: the balance sheet alone (s12), none of the main program's
  // print-condition switches.
  const int fixed[RV4100N_RW3250_ARGS] = {0, 0, 0, 0, 1, 10, 1, 1, 0, 0, 0, 0, 1, 0, 0};
  for (int i = 0; i < RV4100N_RW3250_ARGS; ++i) num(s[i], fixed[i]);
  num(s[0], is_bunsho(g_child.pgm_id) ? 1 : 0);
  num(s[1], g_child.type);
  num(s[2], g_child.ptrno);
  num(s[3], g_kikan);
}

void kskm_tsk2(const char* dbdcm, const char* ofc) {
  char args[RV4100N_RW3250_ARGS][CHILD_ARG_LEN];
  kskm2_args(args);
  child_run_program("rw3250", dbdcm, ofc, args, RV4100N_RW3250_ARGS);
}

int initial_shori(void* hinst, const char* dbacm, const char* dbdcm, const char* ofc, const char* key,
                  const char* company_no) {
  get_sitei(key);
  child_connect(dbacm, dbdcm, ofc, company_no);
  kskm_tsk2(dbdcm, ofc);
  set_use_table(3, dbdcm, ofc);
  prt_open(hinst);
  if (is_bunsho(g_child.pgm_id) && (g_ss_cnt < 1 || g_hj_cnt < 1)) return 4;
  free_hjkanri();
  return 0;
}

int chohyo_tsk(void* /*hinst*/, const char* dbdcm, const char* ofc, const char* /*company_no*/) {
  const int column = rv4100n_column(g_child.pgm_id);
  PRT_PARAM pp;
  child_prt_param(rv4100n_chohyo, column, dbdcm, ofc, &pp);
  PRT_CHOHYO pc = {};
  pc.pc_chohyo_cd = rv4100n_chohyo.ct_code;
  pc.pc_layout = g_child.row->layout;
  pc.pc_layout_ofs = child_layout_ofs[pc.pc_layout];
  pc.pc_prev = 4;
  pc.pc_row = 0;
  pc.pc_pgm_id = 0;

  const int result = rv4100n_func[column](&pp, &pc, g_child.from_date, g_child.to_date);
  child_log_result(result);
  return 0;
}

void final_shori(int rc) {
  child_final(rc, nullptr);
}
