// Master-record readers shared by the main program and its children: the
// summary units and companies of the corporation (on the dbdcm connection)
// and the system and corporation records of the office shared memory.
#include "readers.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "novrdb.h"
#include "novrsb.h"
#include "statement_data.h"

// Loads the units and companies of one corporation into global lists, and two single records
// through the office shared memory. Each list reader drops its old list, fetches records through a
// cursor until code 100, skips those with a zero key and grows the list by one before each store.
// Failures are logged under the caller's module name and nothing is returned, so a list may be
// partial and callers go by its count. The matching database connection must be open before the
// list readers run.
DBC_SOKATU* g_ss_list = nullptr;
int g_ss_cnt = 0;
HJ* g_hj_list = nullptr;
int g_hj_cnt = 0;
DAT_CKAISHA g_ckaisha = {};
DAT_HOJIN g_hojin = {};

namespace {

void free_hj() {
  // The connection names are reachable only through the entries, so they must be freed before the
  // array.
  if (g_hj_list != nullptr)
    for (int i = 0; i < g_hj_cnt; ++i) free_ptr(&g_hj_list[i].hj_conn);
  free_ptr(&g_hj_list);
  g_hj_cnt = 0;
}

}  // namespace

void free_dcm_lists() {
  free_ptr(&g_ss_list);
  g_ss_cnt = 0;
  free_hj();
}

void get_dcm_soukatu(int hoid, const char* module) {
  free_ptr(&g_ss_list);
  g_ss_cnt = 0;
  // Only a starting block; room for a record comes from list_grow. When no unit qualifies, the
  // pointer is not null but the count is 0, so test the count for emptiness.
  g_ss_list = static_cast<DBC_SOKATU*>(novik::alloc(1, "malloc"));
  if (g_ss_list == nullptr) {
    RcmPutLog(module, "get_dcm_soukatu", "malloc", -1);
    return;
  }
  short cursor = 0;
  for (;;) {
    DBC_SOKATU rec;
    std::memset(&rec, 0, sizeof rec);
    int rc = RdbGetSokatu(&rec, &cursor, &hoid);
    if (rc == 100) break;
    if (rc != 0) {
      RcmPutLog(module, "get_dcm_soukatu", "RdbGetSokatu", rc);
      break;
    }
    if (rec.ss_shuyaku == 0) continue;
    // Ends the text before trimming, because a name that fills the whole field may have no
    // terminator.
    rec.ss_name[sizeof rec.ss_name - 1] = '\0';
    str_rtrim(rec.ss_name);
    if (!novik::list_grow(&g_ss_list, g_ss_cnt, "realloc")) {
      RcmPutLog(module, "get_dcm_soukatu", "realloc", -1);
      break;
    }
    g_ss_list[g_ss_cnt++] = rec;
  }
}

void get_dcm_hjkanri(int hoid, const char* ofc, const char* module) {
  free_hj();
  g_hj_list = static_cast<HJ*>(novik::alloc(1, "malloc_HJ"));
  if (g_hj_list == nullptr) {
    RcmPutLog(module, "get_dcm_hjkanri", "malloc_HJ", -1);
    return;
  }
  // "@source" of the office name, or "" without an at-sign.
  const char* at = ofc ? std::strchr(ofc, '@') : nullptr;
  // With office "OFC@SRC" and database name "K01" the connection name becomes "K01@SRC"; a null
  // office name gives no suffix.
  std::string suffix = at ? at : "";

  short cursor = 0;
  for (;;) {
    DBC_HJKANRI rec;
    std::memset(&rec, 0, sizeof rec);
    int rc = RdbGetHjkanri(&rec, &cursor, &hoid);
    if (rc == 100) break;
    if (rc != 0) {
      RcmPutLog(module, "get_dcm_hjkanri", "RdbGetHjkanri", rc);
      break;
    }
    if (rec.hj_shuyaku == 0) continue;

    DBC_KAIKANRI kk;
    std::memset(&kk, 0, sizeof kk);
    rc = RdbGetKaiKanri(&kk, rec.hj_kaid);
    if (rc != 0) {
      RcmPutLog(module, "get_dcm_hjkanri", "RdbGetKaiKanri", rc);
      // A failed lookup does not drop the company: its database name becomes empty and the
      // connection name is the suffix alone.
      std::memset(&kk, 0, sizeof kk);
    }
    kk.ka_dbname[sizeof kk.ka_dbname - 1] = '\0';
    str_rtrim(kk.ka_dbname);

    std::string name = std::string(kk.ka_dbname) + suffix;
    char* conn = static_cast<char*>(novik::alloc(name.size() + 1, "malloc"));
    if (conn == nullptr) {
      RcmPutLog(module, "get_dcm_hjkanri", "malloc", -1);
      continue;
    }
    std::memcpy(conn, name.c_str(), name.size() + 1);

    if (!novik::list_grow(&g_hj_list, g_hj_cnt, "realloc_HJ")) {
      RcmPutLog(module, "get_dcm_hjkanri", "realloc_HJ", -1);
      // No list entry owns the name yet, so free_hj could not free it later.
      std::free(conn);
      break;
    }
    g_hj_list[g_hj_cnt++] = HJ{rec.hj_hoid, rec.hj_kaid, rec.hj_shuyaku, conn};
  }
}

void get_ofc_shm(const char* ofc, int company_no, const char* module) {
  OFC_SHM shm;
  std::memset(&shm, 0, sizeof shm);
  shm.os_name = const_cast<char*>(ofc);
  auto handle = RshmGetOffice(ofc);
  shm.os_handle = (decltype(shm.os_handle))(handle);
  if (!handle) RcmPutLog(module, "get_ofc_shm", "RshmGetOffice", 1);
  int rc = RdmGetCKaisha(&shm, company_no, &g_ckaisha);
  if (rc != 0) RcmPutLog(module, "get_ofc_shm", "RdmGetCKaisha", rc);
  rc = RdmGetHojin(&shm, &g_hojin, g_hoid);
  if (rc != 0) RcmPutLog(module, "get_ofc_shm", "RdmGetHojin", rc);
  // Comes after both record reads, since they work through the office handle.
  RshmRelease();
  std::memset(&shm, 0, sizeof shm);
}
