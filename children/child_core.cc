// The child-driver core: command line, print conditions, connection
// sequence, print job, statement-program runs, the print-condition block,
// the marker file and the common end, for the row of each child.
#include "child_core.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "novikprt.h"
#include "noviksys.h"
#include "novrdb.h"
#include "novrps.h"
#include "novrsb.h"
#include "readers.h"
#include "sitei.h"
#include "statement_data.h"

// clang-format off
const CHILD_ROW child_tbl[3] = {
//  program    module     args items kept                                     paper orient layout
//  marker result_log jimusho list programs  tenkai eject
  {"rv4100n", "rv4100n", 7, {230, 530, 1130, 3200, 4170, 4250},             4, 2, 1,
   false, true,  true,  {5710, 5810}, false, false},
  {"rv4100s", "rv4100s", 8, {230, 530, 1130, 2020, 2030, 3200, 4170, 4250}, 4, 2, 1,
   true,  false, false, {6000, 6000}, true,  false},
  {"rv4100t", "rv4100T", 8, {230, 530, 1130, 3200, 4170, 4250, 8380},       3, 2, 3,
   true,  true,  true,  {6000, 6000}, false, true},
};
// clang-format on

const short child_layout_ofs[4] = {0, 100, 200, 300};

CHILD_STATE g_child = {};

namespace {

const CHILD_ROW& row() {
  return g_child.row != nullptr ? *g_child.row : child_tbl[CHILD_ROW_N];
}

bool keeps(short code) {
  for (short c : row().items)
    if (c == code) return true;
  return false;
}

void apply_item(const TMP_ITEM& it) {
  if (!keeps(it.ti_code)) return;
  switch (it.ti_code) {
    case 230:
      g_kikan = it.ti_value;
      break;
    case 530:
      // The 12-byte field need not be terminated; at most 8 characters count.
      if (it.ti_index == 0) sd_copy_n(g_child.from_date, sizeof g_child.from_date, it.ti_text, 8);
      if (it.ti_index == 1) sd_copy_n(g_child.to_date, sizeof g_child.to_date, it.ti_text, 8);
      break;
    case 1130:
      g_child.item1130 = it.ti_value;
      break;
    case 2020:
      g_child.sen_level0 = it.ti_value;
      break;
    case 2030:
      g_child.sen_level1 = it.ti_value;
      break;
    case 3200:
      sd_fcopy(g_child.dest, it.ti_value == 1 ? "DISPLAY" : "PRINTER");
      break;
    case 4170:
      g_child.ptrno = it.ti_value;
      break;
    case 4250:
      // Saturated: a value this large is refused below anyway.
      g_child.ptrno = it.ti_value > INT_MAX - 3 ? INT_MAX : it.ti_value + 3;
      break;
    case 8380:
      if (it.ti_index == 0 || it.ti_index == 1) g_child.uchi_flg[it.ti_index] = it.ti_value;
      break;
    default:
      break;
  }
}

void check(int rc, const char* label) {
  if (rc != 0) child_log("initial_shori", label, rc);
}

}  // namespace

void child_reset(const CHILD_ROW& r) {
  free_dcm_lists();
  std::memset(&g_child, 0, sizeof g_child);
  g_child.row = &r;
  g_kikan = 0;
  g_hoid = 0;
  g_title[0] = '\0';
}

void child_log(const char* function, const char* label, int code) {
  RcmPutLog(row().module, function, label, code);
}

char** child_cmdline(int argc, char** argv) {
  const CHILD_ROW& r = row();
  const int given = argc - 1;
  if (given < r.args) {
    std::fprintf(stderr, "%s: %d arguments given, %d needed: dbacm dbdcm pass2 office pass4 key company%s\n",
                 r.program, given, r.args, r.args > 7 ? " marker" : "");
    child_log("WinMain", "LsSplitCmdLine", given);
    LsExitProcess(2);
  }
  char** cmd = nullptr;
  LsSplitCmdLine(argc, argv, &cmd, nullptr);
  return cmd;
}

bool child_apply_sitei(const void* rec, int size) {
  if (rec == nullptr || size < TMP_SITEI_HEAD) return false;
  TMP_SITEI head;
  std::memcpy(&head, rec, sizeof head);
  sd_copy_n(g_child.printer, sizeof g_child.printer, head.ts_printer, sizeof head.ts_printer);
  g_child.title_key = head.ts_title_key;
  g_hoid = head.ts_hoid;

  int n = head.ts_cnt;
  const int room = (size - TMP_SITEI_HEAD) / TMP_ITEM_SIZE;
  if (n > room) {
    // Never read past the stored record.
    child_log("get_sitei", "TMP_SITEI", n);
    n = room;
  }
  for (int i = 0; i < n; ++i) apply_item(tmp_item_at(rec, i));
  return true;
}

void get_sitei(const char* key) {
  int size = 0;
  const void* rec = nullptr;
  if (LsGetTempSize(key, &size) == 0) rec = LsGetTemp(key);
  if (!child_apply_sitei(rec, size)) {
    child_log("get_sitei", "LsGetTemp", 0);
    // Without print conditions there is nothing sound to print.
    LsExitProcess(2);
  }
  // The pattern goes on as a one-character text: the statement service and
  // the programs would read different patterns from "10". A bad print
  // condition: nothing is connected or printed.
  if (g_child.ptrno < 0 || g_child.ptrno > 9) {
    child_log("get_sitei", "pattern", g_child.ptrno);
    LsExitProcess(2);
  }
}

bool child_list_pgm(int pgm_id) {
  return pgm_id == row().list_pgm[0] || pgm_id == row().list_pgm[1];
}

void child_connect(const char* dbacm, const char* dbdcm, const char* ofc, const char* company_no) {
  const CHILD_ROW& r = row();

  // Office: the title record with the requesting program id.
  check(RdbConnect(ofc), "RdbConnect[ofc]");
  int unused = 0;
  std::memset(&g_child.title_rec, 0, sizeof g_child.title_rec);
  check(RdbGetTitle(&g_child.title_rec, g_child.title_key, 48, &unused), "RdbGetTitle");
  sd_copy_n(g_title, sizeof g_title, g_child.title_rec.tt_title, sizeof g_child.title_rec.tt_title);
  g_child.pgm_id = g_child.title_rec.tt_pgm_id;
  check(RdbRelease(), "RdbRelease");

  // dbacm: the office record (or only a connect and release).
  check(RdbConnect(dbacm), "RdbConnect[dbacm]");
  if (r.jimusho) check(RdbGetJimusho(&g_child.jimusho), "RdbGetJimusho");
  check(RdbRelease(), "RdbRelease");

  // dbdcm: table set 0; the units and companies for the row's programs.
  check(RdbConnect(dbdcm), "RdbConnect[dbdcm]");
  set_use_table(0, dbdcm, ofc);
  if (child_list_pgm(g_child.pgm_id)) {
    get_dcm_soukatu(g_hoid, r.module);
    get_dcm_hjkanri(g_hoid, ofc, r.module);
    if (r.hjkanri_tenkai) Hjkanri_tenkai(&g_hoid);
  }
  check(RdbRelease(), "RdbRelease");

  // The office again; it stays open from here on.
  check(RdbConnect(ofc), "RdbConnect[ofc]");
  set_use_table(2, dbdcm, ofc);
  set_use_table(4, dbdcm, ofc);
  check(RdbGetKaisha(&g_child.kaisha), "RdbGetKaisha");
  g_child.company_no = std::atoi(company_no != nullptr ? company_no : "");
  get_ofc_shm(ofc, g_child.company_no, r.module);
  check(RdbGetPbksOut(&g_child.pbksout), "RdbGetPbksOut");
  g_child.type = 0;
}

void prt_open(void* hinst) {
  const CHILD_ROW& r = row();
  const short cont = 0;
  PrtInit();
  RsbPrtOpen(hinst, g_title, g_title, g_child.dest, g_child.printer, r.paper, r.orient, 0, g_child.item1130,
             &cont);
}

void child_run_program(const char* name, const char* dbdcm, const char* conn,
                       const char (*args)[CHILD_ARG_LEN], int nargs) {
  constexpr int MAX_ARGS = 24;
  if (nargs < 0 || nargs > MAX_ARGS) return;
  char* path = RcmGetExePath(name);
  if (path == nullptr) {
    child_log("kskm_tsk", "RcmGetExePath", -1);
    return;
  }
  char* argv[2 + MAX_ARGS + 1];
  argv[0] = const_cast<char*>(dbdcm);
  argv[1] = const_cast<char*>(conn);
  for (int i = 0; i < nargs; ++i) argv[2 + i] = const_cast<char*>(args[i]);
  argv[2 + nargs] = nullptr;
  const int rc = LsCreateProcessWait(path, argv);
  if (rc != 0) child_log("kskm_tsk", "LsCreateProcessWait", rc);
  std::free(path);
}

void child_prt_param(const CHILD_CHOHYO& rep, int column, const char* dbdcm, const char* ofc, PRT_PARAM* pp) {
  std::memset(pp, 0, sizeof *pp);
  const int c = column == 1 ? 1 : 0;
  pp->pp_dbdcm = const_cast<char*>(dbdcm);
  pp->pp_ofc = const_cast<char*>(ofc);
  pp->pp_sou_flg = static_cast<short>(c);
  pp->pp_jimusho = g_child.jimusho;
  pp->pp_ckaisha = g_ckaisha;
  pp->pp_hojin = g_hojin;
  pp->pp_ss_bs = g_child.ss_bs;
  pp->pp_ss_bs_cnt = g_child.ss_bs_cnt;
  pp->pp_hj = g_hj_list;
  pp->pp_hj_cnt = g_hj_cnt;
  pp->pp_kaisha = g_child.kaisha;
  pp->pp_kskamoku = g_child.rows;
  pp->pp_kskamoku_cnt = g_child.row_cnt;
  pp->pp_pbksout = g_child.pbksout;
  std::snprintf(pp->pp_type, sizeof pp->pp_type, "%d", g_child.type);
  std::snprintf(pp->pp_ptrcode, sizeof pp->pp_ptrcode, "%d", g_child.ptrno);
  pp->pp_kikan = g_kikan;
  pp->pp_chohyo_mask = rep.ct_mask;
  pp->pp_shurui = rep.ct_shurui;
  pp->a_code = rep.a_code[c];
  pp->b_code = rep.b_code[c];
  pp->pp_chohyo_name = const_cast<char*>(rep.ct_name);
}

void child_log_result(int result) {
  if (row().result_log && (result < 1 || result > 4)) child_log("chohyo_tsk", "LsForkWait", result);
}

bool child_delete_marker(const char* path) {
  const char* id = row().program;
  bool ours = false;
  struct stat st;
  // The path itself must be a plain file of the store (no link out of it)
  // holding exactly the program id that the main program wrote.
  if (path != nullptr && lstat(path, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == CHILD_PROGRAM_LEN &&
      LsIsTempKey(path)) {
    char buf[CHILD_PROGRAM_LEN + 1] = {};
    int size = 0;
    ours = LsGetTempSize(path, &size) == 0 && size == CHILD_PROGRAM_LEN &&
           LsGetTemp(path, buf, sizeof buf) == CHILD_PROGRAM_LEN &&
           std::memcmp(buf, id, CHILD_PROGRAM_LEN) == 0;
  }
  if (ours && unlink(path) == 0) return true;
  child_log("final_shori", "DeleteFile", 0);
  return false;
}

void child_final(int rc, const char* marker) {
  const CHILD_ROW& r = row();
  // The summary columns may be the unit list itself; never free one block twice.
  if (g_child.ss_bs == g_ss_list) {
    g_child.ss_bs = nullptr;
  } else {
    free_ptr(&g_child.ss_bs);
  }
  g_child.ss_bs_cnt = 0;
  free_dcm_lists();
  if (g_child.rows != nullptr)
    for (int i = 0; i < g_child.row_cnt; ++i) free_ptr(&g_child.rows[i].ks_kingaku);
  free_ptr(&g_child.rows);
  g_child.row_cnt = 0;

  int res = RsbCommitWork();
  if (res != 0) child_log("final_shori", "RsbCommitWork", res);
  res = RdbRelease();
  if (res != 0) child_log("final_shori", "RdbRelease", res);

  if (r.marker) child_delete_marker(marker);
  if (r.eject_at_end && (rc == 2 || rc == 3)) PrtNewPage();
  PrtEnd();
}
