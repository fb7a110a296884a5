// The companies of the corporation with their summary unit and database
// name, read from the corporation tables of the dbdcm connection.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "novodbc.h"
#include "novrsb.h"
#include "statement_data.h"

namespace {

// Loads the companies of one corporation into a file-scope array and hands it out through the
// getters. Hjkanri_tenkai has to run first; until then the count is 0 and the pointer null.
// Dba_hozai_tenkaiall walks the array in its stored order. A new load or free_hjkanri makes
// pointers obtained earlier stale.
const char* const MOD = "rv4100";

DAT_HJKANRI* g_hjkanri = nullptr;
int g_hjkanri_cnt = 0;
int g_hjkanri_hd = 0;
// File scope keeps the bound address valid for as long as the handle refers to it.
int32_t g_hjkanri_hoid = 0;  // bound to the query's placeholder

}  // namespace

// A null hoid selects with 0. The count is cleared before the allocation, so a failure leaves an
// empty list.
void Hjkanri_tenkai(int* hoid) {
  g_hjkanri_hoid = hoid ? *hoid : 0;
  g_hjkanri_cnt = 0;
  std::free(g_hjkanri);  // a list built before belongs to no one any more
  g_hjkanri = static_cast<DAT_HJKANRI*>(novik::alloc(1, "malloc"));
  if (g_hjkanri == nullptr) {
    RcmPutLog(MOD, "Hjkanri_tenkai", "malloc", 0);
    return;
  }
  SqlGetHandle(0, &g_hjkanri_hd);
  SqlSetOption(g_hjkanri_hd);
  SqlParamLong(g_hjkanri_hd, &g_hjkanri_hoid, 0);
  // the select's own result shows in the first fetch
  SqlSelect(
      g_hjkanri_hd,
      "select hj_kaid, hj_shuyaku, ss_out, ck_kaishacd, ck_kaishanm, ka_dbname from dbc_hjkanri, "
      "dbc_sokatu, dbc_ckaisha, dbc_kaikanri where ss_shuyaku = hj_shuyaku and ss_hoid = hj_hoid and "
      "ck_kaid = hj_kaid and ka_id = hj_kaid and hj_hoid = ?  order by ss_out, ck_kaishacd, ck_kaishanm",
      "Hjkanri_tenkai:874");
  int kaid, shuyaku;
  short out;
  // dbname takes its size from the record field, so the two stay in step.
  char code[9], name[81], dbname[sizeof(DAT_HJKANRI::ka_dbname)];
  int rc;
  for (;;) {
    kaid = shuyaku = 0;
    out = 0;
    code[0] = name[0] = dbname[0] = '\0';
    SqlBindInt(g_hjkanri_hd, &kaid);
    SqlBindInt(g_hjkanri_hd, &shuyaku);
    SqlBindShort(g_hjkanri_hd, &out);
    SqlBindChar(g_hjkanri_hd, code, sizeof code);
    SqlBindChar(g_hjkanri_hd, name, sizeof name);
    SqlBindChar(g_hjkanri_hd, dbname, sizeof dbname);
    rc = SqlFetch(g_hjkanri_hd);
    if (rc != 0) break;
    // On failure the companies read so far remain usable, since the count covers finished records
    // only.
    if (!novik::list_grow(&g_hjkanri, g_hjkanri_cnt, "realloc")) {
      RcmPutLog(MOD, "Hjkanri_tenkai", "realloc", 0);
      return;
    }
    DAT_HJKANRI& r = g_hjkanri[g_hjkanri_cnt];
    std::memset(&r, 0, sizeof r);
    r.hj_kaid = kaid;
    r.hj_shuyaku = shuyaku;
    r.ss_out = out;
    std::snprintf(r.ck_kaishacd, sizeof r.ck_kaishacd, "%s", code);
    RcmStrRTrim(r.ck_kaishacd);
    std::snprintf(r.ck_kaishanm, sizeof r.ck_kaishanm, "%s", name);
    RcmStrRTrim(r.ck_kaishanm);
    std::snprintf(r.ka_dbname, sizeof r.ka_dbname, "%s", dbname);
    RcmStrRTrim(r.ka_dbname);
    ++g_hjkanri_cnt;
  }
  // 100 is the normal end of data; another code is logged, and the rows already read are kept.
  if (rc != 100) RcmPutLog(MOD, "Hjkanri_tenkai", "SqlFetch", rc);
}

int get_hjkanri_cnt() {
  return g_hjkanri_cnt;
}

DAT_HJKANRI* get_hjkanri_ptr() {
  return g_hjkanri;
}

void free_hjkanri() {
  std::free(g_hjkanri);
  g_hjkanri = nullptr;
  g_hjkanri_cnt = 0;
}
