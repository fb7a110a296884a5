// Summary data: the office's statement lines with one amount cell per
// summary unit, summed over the database of every company of the
// corporation, and the balances-only step of the other system kinds. Both
// move the one open connection from company to company (commit, release,
// connect) and end on the office connection with table sets 1 and 4.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "novrdb.h"
#include "novrps.h"
#include "novrsb.h"
#include "sd_lists.h"
#include "sd_uchi.h"

namespace {

constexpr const char* kFunc = "get_sou_data";
constexpr int kOtherMask = 0x355;  // sections 1, 2, 21, 22, 23 and 24

void expand(DBR_KSKAMOKU** work, int* n, const char* type, const char* pattern, int mask, int flag,
            const char* label) {
  int rc = RsbKsTenkai2(work, n, type, pattern, mask, flag);
  if (rc != 0) RcmPutLog("rv4100", kFunc, label, rc);
  if (*work == nullptr) *n = 0;
}

}  // namespace

int get_sou_data(const char* dbdcm, const char* ofc, const SD_SOU_ARGS* args) {
  if (args == nullptr || args->ss_bs == nullptr || args->ss_bs_cnt == nullptr || args->rows == nullptr ||
      args->row_cnt == nullptr)
    return 4;
  const int k = (args->units != nullptr && args->unit_cnt > 0) ? args->unit_cnt : 0;
  HJ* hj = args->hj;
  const int hj_cnt = hj != nullptr ? args->hj_cnt : 0;

  // 1. The summary columns: an empty record, the units, an empty record.
  DBC_SOKATU* ss_bs = static_cast<DBC_SOKATU*>(
      novik::alloc(sizeof(DBC_SOKATU) * static_cast<size_t>(k + 2), "malloc_g_ss_bs"));
  if (ss_bs == nullptr) {
    RcmPutLog("rv4100", kFunc, "malloc_g_ss_bs", -1);
    return 4;
  }
  for (int i = 0; i < k; ++i) ss_bs[i + 1] = args->units[i];
  *args->ss_bs = ss_bs;
  *args->ss_bs_cnt = k + 2;
  const int ncell = k + 2;
  if (ncell < 3) return 4;

  // 2. to 4. Zero, texts and masks.
  const double zero = RcmNumSet(0);
  char type_text[12];
  char pattern_text[12];
  std::snprintf(type_text, sizeof type_text, "%d", args->type);
  std::snprintf(pattern_text, sizeof pattern_text, "%d", args->pattern);
  const int mask = args->mask;
  if (mask == 0 && g_tekiyo_flg == 0) return 4;
  const int other = mask & kOtherMask;

  // 5. The office's statement program.
  if (args->callback != nullptr) args->callback(dbdcm, ofc, 1);
  set_use_table(3, dbdcm, ofc);

  // 6. The office's lines fix the rows of every summary statement.
  DBR_KSKAMOKU* work = nullptr;
  int n = 0;
  DAT_KSKAMOKU* rows = nullptr;
  int row_cnt = 0;
  *args->rows = nullptr;
  *args->row_cnt = 0;
  if (mask != 0) {
    expand(&work, &n, type_text, pattern_text, mask, 1, "RsbKsTenkai2_0");
    rows = static_cast<DAT_KSKAMOKU*>(
        novik::alloc(sizeof(DAT_KSKAMOKU) * static_cast<size_t>(n), "malloc_DAT_KSKAMOKU"));
    if (rows == nullptr) {
      RcmPutLog("rv4100", kFunc, "malloc_DAT_KSKAMOKU", -1);
      free_ptr(&work);
      return 4;
    }
    *args->rows = rows;
    for (int i = 0; i < n; ++i) {
      static_cast<DBR_KSKAMOKU&>(rows[i]) = work[i];
      rows[i].ks_kingaku = static_cast<DAT_KINGAKU*>(
          novik::alloc(sizeof(DAT_KINGAKU) * static_cast<size_t>(ncell), "malloc_DAT_KINGAKU"));
      if (rows[i].ks_kingaku == nullptr) {
        // The count covers only the rows whose cells exist.
        RcmPutLog("rv4100", kFunc, "malloc_DAT_KINGAKU", -1);
        free_ptr(&work);
        return 4;
      }
      row_cnt = i + 1;
      *args->row_cnt = row_cnt;
    }
  }

  // 7. Every company in turn.
  for (int ci = 0; ci < hj_cnt; ++ci) {
    const HJ& c = hj[ci];
    const char* conn = uchi::conn_of(c);
    uchi::to_company("rv4100", kFunc, conn);
    set_use_table(4, dbdcm, conn);

    const int u = uchi::unit_index(args->units, k, c.hj_shuyaku);
    if (g_tekiyo_flg == 1 && u >= 0) set_zandaka(conn);
    if (mask == 0) continue;

    set_use_table(2, dbdcm, conn);
    const bool is_ofc = RcmStrCmp(conn, ofc) == 0;
    if (!is_ofc && args->callback != nullptr) args->callback(dbdcm, conn, 1);
    set_use_table(3, dbdcm, conn);
    free_ptr(&work);
    n = 0;
    if (u >= 0) expand(&work, &n, type_text, pattern_text, is_ofc ? mask : other, 0, "RsbKsTenkai2_1");

    for (int li = 0; li < n; ++li) {
      const DBR_KSKAMOKU& L = work[li];
      DAT_KSKAMOKU* R = nullptr;
      if (find_dat_kskamoku(&R, rows, row_cnt, &L) != 0) continue;  // no such office line
      DAT_KINGAKU* cell = R->ks_kingaku;
      kingaku_calc(0, &cell[u + 1].kg_kingaku, &L.qk_kingaku1, &cell[u + 1].kg_kingaku);
      for (int i = 1; i <= k; ++i) cell[i].kg_flg = 1;
      DAT_KINGAKU& last = cell[k + 1];
      kingaku_calc(0, &last.kg_kingaku, &L.qk_kingaku2, &last.kg_kingaku);
      last.kg_flg = RcmNumCmp(&last.kg_kingaku, &zero) != 0 ? 1 : 0;
      kingaku_calc(0, &cell[0].kg_kingaku, &L.qk_kingaku1, &cell[0].kg_kingaku);
      kingaku_calc(1, &cell[0].kg_kingaku, &L.qk_kingaku2, &cell[0].kg_kingaku);
      cell[0].kg_flg = 1;
    }
    free_ptr(&work);
    n = 0;
  }
  free_ptr(&work);

  // 8. Back on the office connection.
  uchi::back_to_office("rv4100", kFunc, dbdcm, ofc);
  return 0;
}

void get_sou_zandaka(const char* dbdcm, const char* ofc, HJ* hj, int hj_cnt, const char* module,
                     int check_notes) {
  if (check_notes != 0 && g_tekiyo_flg == 0) return;
  const char* mod = module != nullptr ? module : "rv4100";
  for (int ci = 0; hj != nullptr && ci < hj_cnt; ++ci) {
    const char* conn = uchi::conn_of(hj[ci]);
    uchi::to_company(mod, kFunc, conn);
    set_use_table(1, dbdcm, conn);
    set_use_table(4, dbdcm, conn);
    set_zandaka(conn);  // every company counts, listed unit or not
  }
  uchi::back_to_office(mod, kFunc, dbdcm, ofc);
}
