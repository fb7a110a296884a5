// Breakdown amounts: the office's balance-sheet and net-asset lines with one
// cell per breakdown column, summed over the database of every company of
// the corporation. The one open connection moves from company to company
// (commit, release, connect) and ends on the office connection again.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "novodbc.h"
#include "novrdb.h"
#include "novrps.h"
#include "novrsb.h"
#include "sd_lists.h"
#include "sd_uchi.h"

namespace {

constexpr const char* kModule = "rv4100";
constexpr const char* kFunc = "get_uchi_data";

constexpr int kMaskOfc = 0x4300;    // sections 1, 2 and 61
constexpr int kMaskBumon = 0x8040;  // sections 24 and 62
constexpr int kMaskLines = 0x340;   // sections 1, 2 and 24: no footnote sections

KSKM_FUNC g_callback = nullptr;
DBR_KSKAMOKU* g_exp = nullptr;  // current expansion (the service's malloc block)
int g_exp_cnt = 0;
DAT_KSKAMOKU* g_rows = nullptr;  // rows being built
int g_row_cnt = 0;
int g_jigyo_handle = 0;  // statement of jigyo_shukei, kept until its next call

// Together with bumon_part this decides which column list a row belongs to. The number of cells
// allocated, the column indexes and the totals all follow from that choice, so a new part must be
// added to one of the two.
bool ofc_part(int part) {
  return part == 1 || part == 2 || part == 61;
}

bool bumon_part(int part) {
  return part == 24 || part == 62;
}

// Cells of a row of this part: one per column of the part's list.
int cell_cnt(int part) {
  if (ofc_part(part)) return g_uchi_ofc_cnt;
  if (bumon_part(part)) return g_uchi_bumon_cnt;
  return 0;
}

// Returns the first index of the kind, or -1 for an absent kind or a null list. Callers test for
// -1 before using the index on cells.
int find_kind(const DAT_UCHI_RETSU* list, int cnt, int kind) {
  for (int i = 0; list != nullptr && i < cnt; ++i)
    if (list[i].ur_kind == kind) return i;
  return -1;
}

// The cells go first because their pointers live inside the rows. g_row_cnt covers only rows whose
// cells were allocated, which lets this run halfway through the build.
void drop_rows() {
  for (int i = 0; g_rows != nullptr && i < g_row_cnt; ++i) free_ptr(&g_rows[i].ks_kingaku);
  free_ptr(&g_rows);
  g_row_cnt = 0;
}

// Expansion rows are trusted only with a block behind them.
void expand(const char* type, const char* pattern, int mask, int flag, const char* label) {
  // The service replaces g_exp, so callers free the earlier block beforehand. A nonzero code is
  // only logged, and lines that came with a block are still used.
  int rc = RsbKsTenkai2(&g_exp, &g_exp_cnt, type, pattern, mask, flag);
  if (rc != 0) RcmPutLog(kModule, kFunc, label, rc);
  if (g_exp == nullptr) g_exp_cnt = 0;
}

void add(double* cell, const double* amount) {
  kingaku_calc(0, cell, amount, cell);
}

}  // namespace

// Lines of a company are matched to the office's rows by these keys and not by position, since a
// company may be expanded with a smaller mask and then yields fewer lines.
int find_dat_kskamoku(DAT_KSKAMOKU** found, DAT_KSKAMOKU* rows, int count, const DBR_KSKAMOKU* line) {
  if (rows == nullptr || line == nullptr) return 1;
  for (int i = 0; i < count; ++i) {
    DAT_KSKAMOKU& r = rows[i];
    if (r.qk_chohyo == line->qk_chohyo && r.qk_jun == line->qk_jun &&
        RcmStrCmp(r.qk_kscode, line->qk_kscode) == 0 && r.qk_rison[0] == line->qk_rison[0]) {
      if (found != nullptr) *found = &r;
      return 0;
    }
  }
  return 1;
}

void jigyo_shukei(int kaid, int shuyaku, short chohyo, const char* kscode, DAT_UCHI_RETSU* cols, int col_cnt,
                  DAT_KSKAMOKU* row) {
  static const char* const kSql =
      "select ql_bmcode, ql_kingaku from dbr_kskamoji where ql_chohyo = ? and ql_kscode = ? order by "
      "ql_bmcode ";
  // A normal run leaves its statement open, so the next call frees it here, and get_uchi_data
  // frees the last one at its end.
  if (g_jigyo_handle != 0) {
    SqlFreeHandle(g_jigyo_handle);
    g_jigyo_handle = 0;
  }
  // h refers to g_jigyo_handle itself. Setting it to 0 after a fetch error therefore also keeps
  // the next call from freeing the same handle twice.
  int& h = g_jigyo_handle;
  SqlGetHandle(0, &h);
  SqlSetOption(h);
  int rc = SqlAllocSt(h, kSql, "rv4100:2290");
  if (rc != 0) RcmPutLog(kModule, "jigyo_shukei", "SqlAllocSt", rc);
  short part = chohyo;
  SqlParamShort(h, &part, 0);
  SqlParamChar(h, kscode != nullptr ? kscode : "", 7, 0);
  rc = SqlExecute(h, "rv4100:2295");
  if (rc != 0) RcmPutLog(kModule, "jigyo_shukei", "SqlExecute", rc);

  for (;;) {
    char bmcode[7] = "";
    double amount = 0.0;
    SqlBindChar(h, bmcode, sizeof bmcode);
    SqlBindDouble(h, &amount);
    rc = SqlFetchPrep(h);
    if (rc == SQL_NO_DATA_FOUND) break;
    if (rc != 0) {
      RcmPutLog(kModule, "jigyo_shukei", "SqlFetchPrep", rc);
      SqlFreeHandle(h);
      h = 0;
      break;
    }
    const DAT_BUMON_MAP* entry = nullptr;
    for (int m = 0; uchi::map != nullptr && m < uchi::map_cnt; ++m) {
      const DAT_BUMON_MAP& e = uchi::map[m];
      // All three keys are needed, because the map covers the whole corporation and the same
      // department code may occur in more than one company.
      if (e.bp_shuyaku == shuyaku && e.bp_kaid == kaid && RcmStrCmp(e.bp_bmcode, bmcode) == 0) {
        entry = &e;
        break;
      }
    }
    // Unmapped departments and zero amounts are skipped before the flags are set, so a line with
    // nothing but these leaves kg_flg as it was.
    if (entry == nullptr || amount == 0.0) continue;
    if (row == nullptr || row->ks_kingaku == nullptr || cols == nullptr) continue;
    // There is no break, because one amount can belong in several columns. An amount of 500 whose
    // map entry has bp_code 7 goes into the unit's department column with bm_code 7 and also into
    // its URETSU_OFC_BUMON column. Every column gets its flag, whether it received an amount or
    // not.
    for (int i = 0; i < col_cnt; ++i) {
      DAT_KINGAKU& cell = row->ks_kingaku[i];
      const DAT_UCHI_RETSU& col = cols[i];
      if (col.ur_shuyaku == shuyaku && col.ur_kind == URETSU_BUMON && col.ur_bumon != nullptr &&
          col.ur_bumon->bm_code == entry->bp_code) {
        cell.kg_kingaku += amount;
      } else if (col.ur_shuyaku == shuyaku && col.ur_kind == URETSU_OFC_BUMON) {
        cell.kg_kingaku += amount;
      }
      cell.kg_flg = 1;
    }
  }
}

int get_uchi_data(const char* dbdcm, const char* ofc, DBC_SOKATU* units, int unit_cnt, HJ* hj, int hj_cnt,
                  int ofc_flg, int bumon_flg, int type, int pattern, KSKM_FUNC callback, DAT_KSKAMOKU** rows,
                  int* count) {
  // 1. The lists of this call, for the column builders.
  g_callback = callback;
  // The column builders take no parameters and read these variables, so they must be set before
  // either builder is called.
  uchi::units = units;
  uchi::unit_cnt = units != nullptr ? unit_cnt : 0;
  uchi::hj = hj;
  uchi::hj_cnt = hj != nullptr ? hj_cnt : 0;

  // 2. The columns; a list that is not wanted keeps count 0.
  if (bumon_flg == 1) {
    // Clearing the old values first means that a call which delivers nothing leaves null pointers,
    // and the checks below then set the counts to 0.
    uchi::map_cnt = 0;
    uchi::map = nullptr;
    uchi::bumon_cnt = 0;
    uchi::bumon = nullptr;
    RdbGetBumonMap(-1, g_hoid, &uchi::map_cnt, &uchi::map, &uchi::bumon_cnt, &uchi::bumon);
    if (uchi::map == nullptr) uchi::map_cnt = 0;
    if (uchi::bumon == nullptr) uchi::bumon_cnt = 0;
    uchi_bumon_tenkai();
  } else {
    // Columns of an earlier call are dropped, and count 0 makes cell_cnt and find_kind treat the
    // list as absent.
    free_ptr(&g_uchi_bumon);
    g_uchi_bumon_cnt = 0;
  }
  if (ofc_flg == 1) {
    uchi_ofc_tenkai();
  } else {
    free_ptr(&g_uchi_ofc);
    g_uchi_ofc_cnt = 0;
  }

  // 3. Nothing to build.
  if (g_tekiyo_flg == 0 && ((ofc_flg != 1 && bumon_flg != 1) || (g_uchi_ofc_cnt < 3 && g_uchi_bumon_cnt < 3)))
    return 4;

  // 4. Masks and the texts of the expansions.
  const double zero = RcmNumSet(0);
  // Twelve bytes hold the longest int, "-2147483648", with its terminator.
  char type_text[12];
  char pattern_text[12];
  std::snprintf(type_text, sizeof type_text, "%d", type);
  std::snprintf(pattern_text, sizeof pattern_text, "%d", pattern);
  int mask = 0;
  if (ofc_flg == 1) mask |= kMaskOfc;
  if (bumon_flg == 1) mask |= kMaskBumon;
  // With both flags mask is 0xC340 and reduced is 0x340; with departments alone 0x8040 becomes
  // 0x40. Companies other than the office are thus expanded without sections 61 and 62.
  const int reduced = mask & kMaskLines;

  // A wanted list that could not be built: its lines add nothing.
  if (ofc_flg == 1 && g_uchi_ofc_cnt == 0) RcmPutLog(kModule, kFunc, "no columns(1)", 0);
  if (bumon_flg == 1 && g_uchi_bumon_cnt == 0) RcmPutLog(kModule, kFunc, "no columns(2)", 0);

  // 5. The office's own expansion fixes the rows.
  if (g_callback != nullptr) g_callback(dbdcm, ofc, 3);
  // The callback has already run for the office at this point, which is why the company loop skips
  // it when the connection is the office's own.
  set_use_table(3, dbdcm, ofc);
  free_ptr(&g_exp);
  g_exp_cnt = 0;
  expand(type_text, pattern_text, mask, 1, "RsbKsTenkai2_0");

  // 6. One row per line, each with the cells of its part's list.
  g_rows = static_cast<DAT_KSKAMOKU*>(
      novik::alloc(sizeof(DAT_KSKAMOKU) * static_cast<size_t>(g_exp_cnt), "malloc_DAT_KSKAMOKU"));
  g_row_cnt = 0;
  if (g_rows == nullptr) {
    RcmPutLog(kModule, kFunc, "malloc_DAT_KSKAMOKU", -1);
    free_ptr(&g_exp);
    g_exp_cnt = 0;
    return 4;
  }
  for (int i = 0; i < g_exp_cnt; ++i) {
    DAT_KSKAMOKU& r = g_rows[i];
    // Only the base part is assigned, which copies the line's fields. The cell pointer belongs to
    // the derived type and is set separately.
    static_cast<DBR_KSKAMOKU&>(r) = g_exp[i];
    r.ks_kingaku = nullptr;
    const bool ofc_line = ofc_part(r.qk_chohyo);
    const char* label = ofc_line ? "malloc(1)" : "malloc(2)";
    r.ks_kingaku = static_cast<DAT_KINGAKU*>(
        novik::alloc(sizeof(DAT_KINGAKU) * static_cast<size_t>(cell_cnt(r.qk_chohyo)), label));
    if (r.ks_kingaku == nullptr) {
      RcmPutLog(kModule, kFunc, label, -1);
      drop_rows();
      free_ptr(&g_exp);
      g_exp_cnt = 0;
      return 4;
    }
    // The count rises only once the cells exist. If the allocation fails for the row with index 3,
    // drop_rows frees the cells of rows 0 to 2 and then the row array.
    g_row_cnt = i + 1;
  }

  // 7. The total columns of each list (none in a list that was not built).
  const int ofc_t4 = find_kind(g_uchi_ofc, g_uchi_ofc_cnt, URETSU_TOTAL1);
  const int ofc_t5 = find_kind(g_uchi_ofc, g_uchi_ofc_cnt, URETSU_TOTAL2);
  const int bm_t4 = find_kind(g_uchi_bumon, g_uchi_bumon_cnt, URETSU_TOTAL1);
  const int bm_t5 = find_kind(g_uchi_bumon, g_uchi_bumon_cnt, URETSU_TOTAL2);

  // 8. Every company in turn.
  for (int ci = 0; ci < uchi::hj_cnt; ++ci) {
    const HJ& c = uchi::hj[ci];
    const char* conn = uchi::conn_of(c);
    // The connection has to move first, because the table sets, the balances and the expansion
    // below are meant for this company's database.
    uchi::to_company(kModule, kFunc, conn);
    set_use_table(4, dbdcm, conn);

    const int u = uchi::unit_index(uchi::units, uchi::unit_cnt, c.hj_shuyaku);
    if (g_tekiyo_flg == 1 && u >= 0) set_zandaka(conn);
    // Mask 0 gets this far only when g_tekiyo_flg is nonzero and neither column list is wanted.
    // The note balances above are then the whole work for the company.
    if (mask == 0) continue;

    set_use_table(2, dbdcm, conn);
    const bool is_ofc = RcmStrCmp(conn, ofc) == 0;
    if (!is_ofc && g_callback != nullptr) g_callback(dbdcm, conn, 3);
    set_use_table(3, dbdcm, conn);
    free_ptr(&g_exp);
    g_exp_cnt = 0;
    // A company whose office is not a listed unit contributes nothing.
    if (u >= 0) expand(type_text, pattern_text, is_ofc ? mask : reduced, 0, "RsbKsTenkai2_1");

    // The company's columns in both lists.
    const int ofc_col = [&] {
      for (int i = 0; i < g_uchi_ofc_cnt; ++i)
        if (g_uchi_ofc[i].ur_shuyaku == c.hj_shuyaku && g_uchi_ofc[i].ur_kind == URETSU_OFC) return i;
      return -1;
    }();
    int bm_col = -1;
    bool has_bumon = false;
    // The first department or office column of the company's unit decides how its lines are added:
    // either split by department through jigyo_shukei or put whole into bm_col. The two never
    // apply together.
    for (int i = 0; i < g_uchi_bumon_cnt; ++i) {
      if (g_uchi_bumon[i].ur_shuyaku != c.hj_shuyaku) continue;
      if (g_uchi_bumon[i].ur_kind == URETSU_BUMON) {
        has_bumon = true;
        break;
      }
      if (g_uchi_bumon[i].ur_kind == URETSU_OFC) {
        bm_col = i;
        break;
      }
    }

    for (int li = 0; li < g_exp_cnt; ++li) {
      const DBR_KSKAMOKU& L = g_exp[li];
      const bool ofc_line = ofc_part(L.qk_chohyo);
      const int col = ofc_line ? ofc_col : bm_col;
      const bool dept = ofc_line ? false : has_bumon;
      const int t4 = ofc_line ? ofc_t4 : bm_t4;
      const int t5 = ofc_line ? ofc_t5 : bm_t5;

      DAT_KSKAMOKU* R = nullptr;
      // The office's expansion fixed the set of rows, so a line that only this company has is left
      // out, also from the totals.
      if (find_dat_kskamoku(&R, g_rows, g_row_cnt, &L) != 0) continue;
      const int ncell = cell_cnt(R->qk_chohyo);
      if (ncell <= 0 || R->ks_kingaku == nullptr) continue;  // its list was not built
      DAT_KINGAKU* cells = R->ks_kingaku;

      // Such a line only marks the first cell. The continue keeps its amounts out of the unit
      // columns and the totals.
      if ((L.qk_chohyo == 61 || L.qk_chohyo == 62) && L.qk_out[0] == '1') {
        cells[0].kg_flg = 1;  // footnote rule
        continue;
      }
      // The department amounts are read from the current connection, so this must happen while the
      // company's database is still open.
      if (dept) {
        jigyo_shukei(c.hj_kaid, c.hj_shuyaku, R->qk_chohyo, R->qk_kscode, g_uchi_bumon, g_uchi_bumon_cnt, R);
      } else if (L.qk_out[0] != '0' && L.qk_mout[0] != '0') {
        // col is -1 when the unit has no column of its own in this list. The amount is then not
        // added here, but the cells are still flagged.
        if (col >= 0 && col < ncell) add(&cells[col].kg_kingaku, &L.qk_kingaku1);
        for (int k = 0; k < ncell; ++k) cells[k].kg_flg = 1;
      }
      // Both totals run for department lines and for lines that the output flags held back. The
      // first total sums qk_kingaku2, the second qk_kingaku1 minus qk_kingaku2. Two companies with
      // 1000 and 200, then 500 and 0, give 200 and 1300.
      if (t4 >= 0 && t4 < ncell) {
        add(&cells[t4].kg_kingaku, &L.qk_kingaku2);
        // The flag is worked out again after each addition, so it reflects the running sum:
        // amounts of 200 and -200 end with flag 0.
        cells[t4].kg_flg = RcmNumCmp(&cells[t4].kg_kingaku, &zero) != 0 ? 1 : 0;
      }
      if (t5 >= 0 && t5 < ncell) {
        add(&cells[t5].kg_kingaku, &L.qk_kingaku1);
        kingaku_calc(1, &cells[t5].kg_kingaku, &L.qk_kingaku2, &cells[t5].kg_kingaku);
        cells[t5].kg_flg = 1;
      }
    }
    free_ptr(&g_exp);
    g_exp_cnt = 0;
  }
  free_ptr(&g_exp);
  g_exp_cnt = 0;

  // 9. Back on the office connection.
  uchi::back_to_office(kModule, kFunc, dbdcm, ofc);
  if (g_jigyo_handle != 0) {
    SqlFreeHandle(g_jigyo_handle);
    g_jigyo_handle = 0;
  }

  // From here the caller owns the rows and their cells. Without a rows pointer nobody could free
  // them, so they are dropped, though *count has by then received the number built.
  if (rows != nullptr) *rows = g_rows;
  if (count != nullptr) *count = g_row_cnt;
  if (rows == nullptr) drop_rows();
  // Clearing the pointer leaves this module with no hold on rows that now belong to the caller.
  g_rows = nullptr;
  g_row_cnt = 0;
  return 0;
}
