// Breakdown columns: one column per office of the corporation (balance-sheet
// breakdown) or per department of each office (net-asset breakdown), then
// the two total columns. Only get_uchi_data builds them, once per process;
// the lists stay allocated to the end for the report loop and the printer.
#include <cstdlib>
#include <cstring>

#include "novrdb.h"
#include "novrps.h"
#include "novrsb.h"
#include "sd_uchi.h"

DAT_UCHI_RETSU* g_uchi_ofc = nullptr;
int g_uchi_ofc_cnt = 0;
DAT_UCHI_RETSU* g_uchi_bumon = nullptr;
int g_uchi_bumon_cnt = 0;

namespace uchi {

DBC_SOKATU* units = nullptr;
int unit_cnt = 0;
HJ* hj = nullptr;
int hj_cnt = 0;
int map_cnt = 0;
DAT_BUMON_MAP* map = nullptr;
int bumon_cnt = 0;
DAT_BUMON* bumon = nullptr;

// Nothing prints their names; the printer takes the total headings from the
// heading service.
DBC_SOKATU total4 = {-1, -1, -1, ""};
DBC_SOKATU total5 = {-2, -2, -2, ""};

const char* conn_of(const HJ& c) {
  return c.hj_conn != nullptr ? c.hj_conn : "";
}

int unit_index(const DBC_SOKATU* units, int cnt, int shuyaku) {
  for (int i = 0; units != nullptr && i < cnt; ++i)
    if (units[i].ss_shuyaku == shuyaku) return i;
  return -1;
}

namespace {

void move_to(const char* module, const char* function, const char* conn, const char* commit,
             const char* release, const char* connect) {
  int rc = RsbCommitWork();
  if (rc != 0) RcmPutLog(module, function, commit, rc);
  rc = RdbRelease();
  if (rc != 0) RcmPutLog(module, function, release, rc);
  rc = RdbConnect(conn);
  if (rc != 0) RcmPutLog(module, function, connect, rc);
}

}  // namespace

void to_company(const char* module, const char* function, const char* conn) {
  move_to(module, function, conn, "RsbCommitWork(1)", "RdbRelease_SO0", "RdbConnect[ofc]_SO0");
}

void back_to_office(const char* module, const char* function, const char* dbdcm, const char* ofc) {
  move_to(module, function, ofc, "RsbCommitWork(2)", "RdbRelease_SO1", "RdbConnect[ofc]_SO1");
  set_use_table(1, dbdcm, ofc);
  set_use_table(4, dbdcm, ofc);
}

}  // namespace uchi

namespace {

void log_alloc(const char* label) {
  RcmPutLog("rv4100", "get_uchi_data", label, -1);
}

// A list under construction; a failed growth drops it whole.
struct Builder {
  DAT_UCHI_RETSU* list = nullptr;
  int cnt = 0;
  bool ok = true;

  bool start() {
    list = static_cast<DAT_UCHI_RETSU*>(novik::alloc(1, "malloc"));
    if (list == nullptr) {
      log_alloc("malloc");
      ok = false;
    }
    return ok;
  }

  bool add(int n, const DAT_UCHI_RETSU* cols, const char* label) {
    if (!ok) return false;
    void* p = novik::grow(list, sizeof(DAT_UCHI_RETSU) * static_cast<size_t>(cnt + n), label);
    if (p == nullptr) {
      log_alloc(label);
      std::free(list);
      list = nullptr;
      cnt = 0;
      ok = false;
      return false;
    }
    list = static_cast<DAT_UCHI_RETSU*>(p);
    for (int i = 0; i < n; ++i) list[cnt + i] = cols[i];
    cnt += n;
    return true;
  }

  bool add_totals() {
    const DAT_UCHI_RETSU totals[2] = {{-1, URETSU_TOTAL1, nullptr, &uchi::total4},
                                      {-1, URETSU_TOTAL2, nullptr, &uchi::total5}};
    return add(2, totals, "realloc(3)");
  }
};

// True when a company with a nonzero unit key belongs to the office.
bool has_company(const DBC_SOKATU& u) {
  for (int j = 0; uchi::hj != nullptr && j < uchi::hj_cnt; ++j)
    if (uchi::hj[j].hj_shuyaku != 0 && uchi::hj[j].hj_shuyaku == u.ss_shuyaku) return true;
  return false;
}

void replace(DAT_UCHI_RETSU*& list, int& cnt, const Builder& b) {
  std::free(list);
  list = b.list;
  cnt = b.ok ? b.cnt : 0;
}

}  // namespace

void uchi_ofc_tenkai() {
  Builder b;
  if (b.start()) {
    for (int i = 0; uchi::units != nullptr && i < uchi::unit_cnt && b.ok; ++i) {
      DBC_SOKATU& u = uchi::units[i];
      if (!has_company(u)) continue;  // an office without a company gets no column
      const DAT_UCHI_RETSU col = {u.ss_shuyaku, URETSU_OFC, nullptr, &u};
      b.add(1, &col, "realloc(2)");
    }
    b.add_totals();
  }
  replace(g_uchi_ofc, g_uchi_ofc_cnt, b);
}

void uchi_bumon_tenkai() {
  Builder b;
  if (b.start()) {
    for (int i = 0; uchi::units != nullptr && i < uchi::unit_cnt && b.ok; ++i) {
      DBC_SOKATU& u = uchi::units[i];
      if (!has_company(u)) continue;
      const int key = u.ss_shuyaku;
      int depts = 0;
      for (int d = 0; uchi::bumon != nullptr && d < uchi::bumon_cnt && b.ok; ++d) {
        if (uchi::bumon[d].bm_shuyaku != key) continue;
        const DAT_UCHI_RETSU col = {key, URETSU_BUMON, &uchi::bumon[d], &u};
        if (b.add(1, &col, "realloc(1)")) ++depts;
      }
      const DAT_UCHI_RETSU own = {key, depts > 0 ? URETSU_OFC_BUMON : URETSU_OFC, nullptr, &u};
      b.add(1, &own, "realloc(2)");
    }
    b.add_totals();
  }
  replace(g_uchi_bumon, g_uchi_bumon_cnt, b);
}
