// The main program's set-up: print conditions, the connection sequence with
// its master records, the report selection and print order, the note lists,
// the print job, the summary or breakdown data and the statement programs.
// One database connection is open at a time.
#include <cstdlib>
#include <cstring>

#include "dispatch.h"
#include "novrdb.h"
#include "novrps.h"
#include "novrsb.h"
#include "readers.h"
#include "rv4100_state.h"

DAT_TITLE g_title_rec = {};
short g_pgm_id = 0;
DAT_JIMUSHO g_jimusho = {};
DAT_KAISHA g_kaisha = {};
DAT_PBKSOUT g_pbksout = {};
int g_type = 0;
int g_company_no = 0;
DBC_SOKATU* g_ss_bs = nullptr;
int g_ss_bs_cnt = 0;
DAT_KSKAMOKU* g_kskamoku_list = nullptr;
int g_kskamoku_cnt = 0;

namespace {

void check(int rc, const char* label) {
  if (rc != 0) RcmPutLog("rv4100", "initial_shori", label, rc);
}

// Summary step of the summary programs; false = nothing for the loop.
bool sou_step(const char* dbdcm, const char* ofc) {
  if (g_ss_cnt < 1 || g_hj_cnt < 1) return false;
  if (g_syskind == 11 || (g_syskind == 12 && g_kkijyun == 1)) {
    SD_SOU_ARGS args = {};
    args.units = g_ss_list;
    args.unit_cnt = g_ss_cnt;
    args.hj = g_hj_list;
    args.hj_cnt = g_hj_cnt;
    args.mask = sou_mask();
    args.type = g_type;
    args.pattern = g_ptrno;
    args.callback = kskm_tsk;
    args.ss_bs = &g_ss_bs;
    args.ss_bs_cnt = &g_ss_bs_cnt;
    args.rows = &g_kskamoku_list;
    args.row_cnt = &g_kskamoku_cnt;
    return get_sou_data(dbdcm, ofc, &args) == 0;
  }
  if (g_syskind == 12 && g_kkijyun == 2) {
    // The breakdown columns are the summary units themselves.
    g_ss_bs = g_ss_list;
    g_ss_bs_cnt = g_ss_cnt;
    get_uchi_data(dbdcm, ofc, g_ss_list, g_ss_cnt, g_hj_list, g_hj_cnt, g_sel_flg[8] == 1 ? 1 : 0,
                  g_sel_flg[9] == 1 ? 1 : 0, g_type, g_ptrno, kskm_tsk, &g_kskamoku_list, &g_kskamoku_cnt);
    return true;
  }
  get_sou_zandaka(dbdcm, ofc, g_hj_list, g_hj_cnt, "rv4100", 1);
  return true;
}

}  // namespace

int sou_mask() {
  int mask = 0;
  for (int i = 0; i < CHOHYO_ROWS; ++i)
    if (g_sel_flg[i] == 1 && chohyo_tbl[i].ct_code != 5110) mask |= chohyo_tbl[i].ct_mask;
  return mask;
}

int initial_shori(void* hinst, const char* dbacm, const char* dbdcm, const char* ofc, const char* key,
                  const char* company_no) {
  get_sitei(key);

  // Office: the title record with the requesting program id.
  check(RdbConnect(ofc), "RdbConnect[ofc]");
  int unused = 0;
  std::memset(&g_title_rec, 0, sizeof g_title_rec);
  check(RdbGetTitle(&g_title_rec, g_title_key, 48, &unused), "RdbGetTitle");
  sd_copy_n(g_title, sizeof g_title, g_title_rec.tt_title, sizeof g_title_rec.tt_title);
  g_pgm_id = g_title_rec.tt_pgm_id;
  const int P = g_pgm_id;
  check(RdbRelease(), "RdbRelease");

  // dbacm: the office record.
  check(RdbConnect(dbacm), "RdbConnect[dbacm]");
  check(RdbGetJimusho(&g_jimusho), "RdbGetJimusho");
  check(RdbRelease(), "RdbRelease");

  // dbdcm: table set 0; the units and companies for the summary programs.
  check(RdbConnect(dbdcm), "RdbConnect[dbdcm]");
  set_use_table(0, dbdcm, ofc);
  if (is_sou_pgm(P)) {
    get_dcm_soukatu(g_hoid);
    get_dcm_hjkanri(g_hoid, ofc);
    Hjkanri_tenkai(&g_hoid);
  }
  check(RdbRelease(), "RdbRelease");

  // Office again; it stays open from here on.
  check(RdbConnect(ofc), "RdbConnect[ofc]");
  set_use_table(2, dbdcm, ofc);
  set_use_table(4, dbdcm, ofc);
  check(RdbGetKaisha(&g_kaisha), "RdbGetKaisha");
  g_company_no = std::atoi(company_no ? company_no : "");
  get_ofc_shm(ofc, g_company_no);
  g_syskind = g_ckaisha.ck_syskind;
  get_unaiyo();

  set_sel_flg(P);
  if (g_syskind == 12 && g_kkijyun != 1 && P == 6000) jigyo_uchi_check();
  set_prt_flag();
  g_tekiyo_flg = g_sel_flg[6] == 1 ? 1 : 0;

  check(RdbGetPbksOut(&g_pbksout), "RdbGetPbksOut");
  g_type = 0;
  if (P == 5710 || P == 5810) g_item4220 = 0;

  set_chohyo_jun();
  if (g_tekiyo_flg == 1) tekiyo_tenkai(dbdcm, ofc, 0, g_ptrno, P, g_hj_list, g_hj_cnt);

  prt_open(hinst, P);

  if (is_sou_pgm(P)) {
    if (!sou_step(dbdcm, ofc)) return 4;
  } else if (g_tekiyo_flg == 1) {
    set_zandaka(ofc);
  }

  free_hjkanri();
  check(RsbCommitWork(), "RsbCommitWork(1)");
  set_use_table(2, dbdcm, ofc);

  if (g_syskind == 11 || g_syskind == 12)
    kskm_tsk(dbdcm, ofc, is_sou_pgm(P) ? 2 : 0);
  else
    kskm_tsk2(dbdcm, ofc);

  set_use_table(3, dbdcm, ofc);
  return 0;
}
