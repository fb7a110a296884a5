// Print job and report loop of the main program.
#include "rv4100_loop.h"

#include <cstdio>
#include <cstring>

#include "children.h"
#include "novikprt.h"
#include "noviksys.h"
#include "novrdb.h"
#include "novrps.h"
#include "novrsb.h"
#include "readers.h"
#include "rv4100_state.h"
#include "statement_data.h"

// Opens the print job, walks the selected reports and brings the process to its end. prt_open must
// run before the loop, because it sets the page values that every later re-open uses and the first
// row, whose group the loop starts from. Each printer's result is handed to the next report as
// pc_prev, and the last one decides in prt_end whether a page is ejected. finish_run sets the
// closing order: reports, clean-up, start of the children, end of the own job, wait for the
// children.
int g_layout = 0;
int g_paper = 0;
int g_orient = 0;
int g_first_row = 0;

namespace {

constexpr const char* MODULE = "rv4100";

// Any form mode other than 1 gives index 1, so an unexpected value still stays inside table C.
int form_index() {
  return g_form_mode == 1 ? 0 : 1;
}

int column_of(int pgm_id) {
  return is_sou_pgm(pgm_id) ? 1 : 0;
}

void job_open(void* hinst, int row, short cont) {
  RsbPrtOpen(hinst, g_title, g_title, g_dest, g_printer, g_paper, g_orient, chohyo_grp_tbl[row].job_arg,
             g_item1130, &cont);
}

// Normal font 3 at the fixed sizes.
void define_font3() {
  PrtSetFont(3, 90, 45, 1, 1);
  PrtSetFontSpace(3, 0, 0, 12);
  PrtSetFontScale(3, 100, 100);
  PrtMakeFont(3);
}

}  // namespace

// Ids not listed share the default: 5810 gets layout 3 and so offset 300, while 5710 gets layout 1
// and offset 100.
PAGE_SETUP page_setup(int pgm_id) {
  switch (pgm_id) {
    case 5010:
      return {0, 21, 1};
    case 5110:
    case 5710:
    case 5900:
    case 6000:
      return {1, 4, 1};
    case 5210:
      return {2, 20, 2};
    default:
      return {3, 3, 2};
  }
}

// The range check matters because unused positions of the print order hold -1.
bool row_selected(int row) {
  return row >= 0 && row < CHOHYO_ROWS && g_sel_flg[row] == 1;
}

void prt_open(void* hinst, int pgm_id) {
  PAGE_SETUP ps = page_setup(pgm_id);
  g_layout = ps.layout;
  g_paper = ps.paper;
  g_orient = ps.orient;

  if (g_prt_flg == 1) PrtInit();

  g_first_row = 0;
  for (int row = 0; row < CHOHYO_ROWS; ++row) {
    // chohyo_tsk skips this row under the same condition, so it must not supply the first job's
    // argument or group.
    if (row == 5 && g_syskind == 31 && g_form_mode == 1) continue;
    if (row_selected(row)) {
      g_first_row = row;
      break;
    }
  }

  // The page values and first row are set even without own printing, as the loop reads them in
  // either case.
  if (g_prt_flg != 1) return;
  job_open(hinst, g_first_row, 0);
  if (g_form_mode == 1) {
    define_font3();
    PrtSelectFont(1);
  }
  if (g_syskind == 12 && (pgm_id == 5710 || pgm_id == 6000)) {
    define_font3();
    PrtSetFontScale(3, 200, 100);
    PrtMakeFont(4);
    PrtSelectFont(1);
  }
}

// Kinds 11 and 12 ignore the form mode; only table C depends on it.
PRT_ENTRY chohyo_entry(int row, int column) {
  if (row < 0 || row >= CHOHYO_ROWS || column < 0 || column > 1) return nullptr;
  if (g_syskind == 11 || g_syskind == 12) return chohyo_func_a[row][column];
  return chohyo_func_c[row][column][form_index()];
}

// The lists and texts are passed as borrowed pointers, so the block must not be used after
// final_shori has freed the lists.
void build_prt_param(int row, int column, const char* dbdcm, const char* ofc, PRT_PARAM* pp) {
  std::memset(pp, 0, sizeof *pp);
  const CHOHYO_TBL& ct = chohyo_tbl[row];
  pp->pp_dbdcm = const_cast<char*>(dbdcm);
  pp->pp_ofc = const_cast<char*>(ofc);
  pp->pp_sou_flg = static_cast<short>(column);
  pp->pp_jimusho = g_jimusho;
  pp->pp_ckaisha = g_ckaisha;
  pp->pp_hojin = g_hojin;
  pp->pp_ss_bs = g_ss_bs;
  pp->pp_ss_bs_cnt = g_ss_bs_cnt;
  pp->pp_hj = g_hj_list;
  pp->pp_hj_cnt = g_hj_cnt;
  // Kinds 19 and 20 are rows 9 and 8 of the start-up table; for other rows the column list stays
  // null with count 0 from the clearing above.
  if (ct.ct_shurui == 19) {
    pp->pp_uchi_retsu = g_uchi_bumon;
    pp->pp_uchi_retsu_cnt = g_uchi_bumon_cnt;
  } else if (ct.ct_shurui == 20) {
    pp->pp_uchi_retsu = g_uchi_ofc;
    pp->pp_uchi_retsu_cnt = g_uchi_ofc_cnt;
  }
  pp->pp_kaisha = g_kaisha;
  pp->pp_kskamoku = g_kskamoku_list;
  pp->pp_kskamoku_cnt = g_kskamoku_cnt;
  pp->pp_pbksout = g_pbksout;
  std::snprintf(pp->pp_type, sizeof pp->pp_type, "%d", g_type);
  std::snprintf(pp->pp_ptrcode, sizeof pp->pp_ptrcode, "%d", g_ptrno);
  pp->pp_kikan = g_kikan;
  pp->pp_chohyo_mask = ct.ct_mask;
  pp->pp_shurui = ct.ct_shurui;
  pp->pp_yosan_flg = g_yosan_flg;
  // Kind 15 is row 4; in system kind 12 this field carries item 8400 instead of the variant flag.
  pp->pp_variant_flg = (g_syskind == 12 && ct.ct_shurui == 15) ? g_item8400 : g_variant_flg;
  pp->pp_kingaku_retsu = g_kingaku_retsu;
  pp->pp_sen_level0 = g_sen_level0;
  pp->pp_sen_level1 = g_sen_level1;
  pp->pp_retsu_sitei = g_retsu_sitei;
  pp->a_code = ct.a_code[column];
  pp->b_code = ct.b_code[column];
  pp->pp_chohyo_name = ct.ct_name;
}

void build_prt_chohyo(int row, int prev, PRT_CHOHYO* pc) {
  std::memset(pc, 0, sizeof *pc);
  pc->pc_chohyo_cd = chohyo_tbl[row].ct_code;
  pc->pc_layout_ofs = (g_layout >= 0 && g_layout < 4) ? layout_ofs_tbl[g_layout] : 0;
  pc->pc_prev = prev;
  pc->pc_layout = g_layout;
  pc->pc_row = row;
  pc->pc_pgm_id = g_pgm_id;
}

int chohyo_tsk(void* hinst, const char* dbdcm, const char* ofc) {
  const int column = column_of(g_pgm_id);
  // 4 is both the previous result that the first report sees and the return value when nothing
  // prints.
  int result = 4;
  // Starting with the first row's group keeps the loop from re-opening the job that prt_open has
  // just opened.
  int group = chohyo_grp_tbl[(g_first_row >= 0 && g_first_row < CHOHYO_ROWS) ? g_first_row : 0].group;
  bool reopen_each = false;

  for (int pos = 0; pos < CHOHYO_ROWS; ++pos) {
    const int row = g_chohyo_jun[pos];
    if (!row_selected(row)) continue;

    if (g_syskind == 31 && g_form_mode == 1) {
      if (row == 5) continue;  // printed by the fixed-form balance-sheet program
      // Stays true once set: after a row from 1 to 3, every later row that is printed gets a
      // re-open, whatever its group.
      if (row >= 1 && row <= 3) reopen_each = true;
      if (reopen_each) group = -1;
    }
    // Group -1 matches no table entry, so row 6 re-opens the job even when it is the first row and
    // its group 3 is already current.
    if (g_syskind == 12 && (g_pgm_id == 5710 || g_pgm_id == 5810) && row == 6) group = -1;

    if (chohyo_grp_tbl[row].group != group) {
      PrtSelectFont(1);
      job_open(hinst, row, 1);
      group = chohyo_grp_tbl[row].group;
    }

    PRT_PARAM pp;
    PRT_CHOHYO pc;
    build_prt_param(row, column, dbdcm, ofc, &pp);
    build_prt_chohyo(row, result, &pc);

    PRT_ENTRY entry = chohyo_entry(row, column);
    // The result is left alone, so the next report still receives the code of the last one that
    // ran.
    if (entry == nullptr) continue;
    result = entry(&pp, &pc, g_from_date, g_to_date);
    // Codes 2, 3 and 4 go on to the next row; any other ends the loop. Code 1 stops it too but is
    // not logged below.
    if (result != 2 && result != 3 && result != 4) break;
  }

  if (result < 1 || result > 4) RcmPutLog(MODULE, "chohyo_tsk", "LsForkWait", result);
  return result;
}

int main_shori(void* hinst, const char* dbdcm, const char* ofc, const char* /*company_no*/) {
  return chohyo_tsk(hinst, dbdcm, ofc);
}

void prt_end(int rc) {
  if (g_prt_flg != 1) return;
  if (rc == 2 || rc == 3) PrtNewPage();
  PrtEnd();
}

void final_shori(int /*rc*/) {
  // In system kind 12 with setting 2 the summary columns are the unit list
  // itself; never free one block twice.
  if (g_ss_bs == g_ss_list) {
    g_ss_bs = nullptr;
  } else {
    free_ptr(&g_ss_bs);
  }
  g_ss_bs_cnt = 0;
  // Must follow the comparison above, which needs g_ss_list as it was before freeing.
  free_dcm_lists();
  if (g_kskamoku_list != nullptr) {
    // Each row owns its amount block, which is out of reach once the row array is freed.
    for (int i = 0; i < g_kskamoku_cnt; ++i) free_ptr(&g_kskamoku_list[i].ks_kingaku);
  }
  free_ptr(&g_kskamoku_list);
  g_kskamoku_cnt = 0;

  int r = RsbCommitWork();
  if (r != 0) RcmPutLog(MODULE, "final_shori", "RsbCommitWork", r);
  r = RdbRelease();
  if (r != 0) RcmPutLog(MODULE, "final_shori", "RdbRelease", r);
}

void finish_run(void* hinst, char** cmd, int rc) {
  // A nonzero set-up result skips only the reports; with 4, the clean-up and the children still
  // follow.
  if (rc == 0) rc = main_shori(hinst, cmd[1], cmd[3], cmd[6]);

  // A fixed-form statement that refused its lines ends the run at once.
  if (g_form_mode == 1 && rc == 1) LsExitProcess(0);

  // Releases the database connection before any child program is started.
  final_shori(rc);
  // Code 419 ends the process at once, without prt_end or the wait.
  if (start_children(cmd) == 419) LsExitProcess(419);
  prt_end(rc);
  if (wait_children() == 419) LsExitProcess(419);
  LsExitProcess(0);
}

void reset_loop() {
  g_layout = 0;
  g_paper = 0;
  g_orient = 0;
  g_first_row = 0;
}
