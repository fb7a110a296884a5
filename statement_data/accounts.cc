// Main accounts and sub-accounts of the inventory lines, with their notes,
// and the balances through the period added to them.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "novodbc.h"
#include "novrdb.h"
#include "novrsb.h"
#include "statement_data.h"

namespace {

// Builds lists of main accounts, sub-accounts and sub-account notes, then adds balances to them.
// The lists live in file-scope pointers with their counts, and the getters hand out those same
// pointers. Dba_shuzai_tenkai fills the main list; the two Dba_hozai functions count rows first
// and pass the capacities to build_hozai, which reads one database after another. set_zandaka
// comes after both, because a sub-account takes its side from the main list. A build replaces the
// stored pointers, so free_shuzai and free_hozai belong before a rebuild.
const char* const MOD = "rv4100";

DAT_SHUZAI* g_shuzai = nullptr;
int g_shuzai_cnt = 0;
// Outlives the call that opened it; 0 means no statement is held, the value free_handle tests and
// restores.
int g_shuzai_hd = 0;

// Sub-account rows and notes: allocated for a counted capacity, grown when
// a database yields more rows than were counted.
DAT_HOJO* g_hojo = nullptr;
// Rows in use, at most g_hojo_alloc, which is the number of elements there is room for.
int g_hojo_cnt = 0;
int g_hojo_alloc = 0;
int g_hojo_hd = 0;
// Notes are kept apart from the rows; set_hojo_tekiyo joins the two later by both codes and the
// owner.
DAT_ZAI_H* g_zai_h = nullptr;
int g_zai_h_cnt = 0;
int g_zai_h_alloc = 0;
int g_zai_h_hd = 0;

// Fallback for get_shuzai_karikasi, whose char* result needs a non-const array to point at.
char g_empty[1] = "";

// Cuts the text to size - 1 bytes, then trims it in place. Codes are compared with strcmp later,
// so trailing padding would make equal codes differ.
void copy_trim(char* dst, size_t size, const char* src) {
  std::snprintf(dst, size, "%s", src);
  RcmStrRTrim(dst);
}

// Makes room for one more element past the counted capacity; false
// (logged) when the list cannot grow.
template <typename T>
bool reserve_one(T*& list, int count, int& alloc, const char* function) {
  // With a capacity of 3, rows 0 to 2 return here; row 3 finds count equal to alloc and grows the
  // list to 4.
  if (count < alloc) return true;
  if (!novik::list_grow(&list, count, "realloc")) {
    RcmPutLog(MOD, function, "realloc", 0);
    return false;
  }
  // Changed only after the list has grown, so a failure leaves the capacity matching the old list.
  alloc = count + 1;
  return true;
}

// Allocates a list for a counted capacity; a capacity of 0 or less starts
// an empty list that grows.
template <typename T>
T* alloc_list(int capacity, int& alloc, const char* label) {
  // A negative count cast straight to size_t would become a huge size, so it is clamped to 0
  // first.
  size_t n = capacity > 0 ? static_cast<size_t>(capacity) : 0;
  void* p = novik::alloc(sizeof(T) * n, label);
  alloc = p ? static_cast<int>(n) : 0;
  return static_cast<T*>(p);
}

// Clears the caller's variable too, so a second call on it does nothing.
void free_handle(int& hd) {
  if (hd != 0) SqlFreeHandle(hd);
  hd = 0;
}

}  // namespace

// Reads the main accounts on parts 41 and 42, running a second statement per account for its note.
// Returns the count and sets *list; a failed first allocation gives null and 0, while a fetch
// error still hands back the rows read before it.
int Dba_shuzai_tenkai(const char* /*dbname*/, const char* type, const char* pattern, DAT_SHUZAI** list) {
  g_shuzai_cnt = 0;
  // One byte is enough to start with: list_grow gets a pointer to enlarge, and null is left to
  // mean a failed allocation.
  g_shuzai = static_cast<DAT_SHUZAI*>(novik::alloc(1, "malloc"));
  if (g_shuzai == nullptr) {
    RcmPutLog(MOD, "Dba_shuzai_tenkai", "malloc", 0);
    *list = nullptr;
    return 0;
  }
  // Asked once per call, because the select text and the bindings below must agree on whether
  // qz_tekiyo2 is present.
  bool second = sd_second_note();
  free_handle(g_shuzai_hd);
  SqlGetHandle(0, &g_shuzai_hd);
  SqlSetOption(g_shuzai_hd);
  // The NULL test on km_scode keeps sub-accounts out; hojo_tenkai reads those. An account on both
  // parts gives two records.
  int rc =
      SqlAllocSt(g_shuzai_hd,
                 "select a.qs_chohyo, a.qs_kscode, b.km_mcode, b.km_name, b.km_siyo, b.km_karikasi from "
                 "dbr_ksshuyak a, dbr_kamoku b, dbr_jnshohyo c where a.qs_kamoku = c.js_kamoku and "
                 "a.qs_mcode  = c.js_mcode and a.qs_kamoku = b.km_kamoku and a.qs_mcode  = b.km_mcode and "
                 "a.qs_type = ? and a.qs_ptrcode = ? and a.qs_chohyo in (41, 42) and b.km_scode is NULL "
                 "order by a.qs_chohyo, c.js_jun ",
                 "SqlRv4100A Dba_shuzai_tenkai:277");
  if (rc != 0) RcmPutLog(MOD, "Dba_shuzai_tenkai", "SqlAllocSt", rc);
  int note_hd = 0;
  SqlGetHandle(0, &note_hd);
  SqlSetOption(note_hd);
  if (second)
    rc =
        SqlAllocSt(note_hd,
                   "select qz_kamoku, qz_outflg, qz_tekiflg, qz_tekiyo, qz_tekiyo2 from  dbr_kszteki where "
                   "qz_type = ? and qz_ptrcode = ? and qz_chohyo  = ? and qz_kamoku = '1' and qz_kmcode = ? ",
                   "SqlRv4100A Dba_shuzai_tenkai:287");
  else
    rc = SqlAllocSt(note_hd,
                    "select qz_kamoku, qz_outflg, qz_tekiflg, qz_tekiyo from  dbr_kszteki where qz_type = ? "
                    "and qz_ptrcode = ? and qz_chohyo  = ? and qz_kamoku = '1' and qz_kmcode = ? ",
                    "SqlRv4100A Dba_shuzai_tenkai:297");
  if (rc != 0) RcmPutLog(MOD, "Dba_shuzai_tenkai", "SqlAllocSt(2)", rc);

  // Room for one character and the terminator, so a longer text is cut. The note statement binds
  // the same buffers for each account.
  char ty[2], pt[2];
  std::snprintf(ty, sizeof ty, "%s", type ? type : "");
  std::snprintf(pt, sizeof pt, "%s", pattern ? pattern : "");
  // The calls carry no position, so their order decides which placeholder gets which value: type
  // first, then pattern.
  SqlParamChar(g_shuzai_hd, ty, 2, 0);
  SqlParamChar(g_shuzai_hd, pt, 2, 0);
  rc = SqlExecute(g_shuzai_hd, "SqlRv4100A Dba_shuzai_tenkai:305");
  if (rc != 0) RcmPutLog(MOD, "Dba_shuzai_tenkai", "SqlExecute", rc);

  short chohyo;
  char kscode[7], mcode[7], name[49], siyo[2], karikasi[2];
  for (;;) {
    // Cleared before each fetch, so a column the fetch does not write cannot show the previous
    // account's value.
    chohyo = 0;
    kscode[0] = mcode[0] = name[0] = siyo[0] = karikasi[0] = '\0';
    SqlBindShort(g_shuzai_hd, &chohyo);
    SqlBindChar(g_shuzai_hd, kscode, sizeof kscode);
    SqlBindChar(g_shuzai_hd, mcode, sizeof mcode);
    SqlBindChar(g_shuzai_hd, name, sizeof name);
    SqlBindChar(g_shuzai_hd, siyo, sizeof siyo);
    SqlBindChar(g_shuzai_hd, karikasi, sizeof karikasi);
    rc = SqlFetchPrep(g_shuzai_hd);
    if (rc != 0) break;
    // The count rises only at the end of the pass, so a failure here leaves the earlier records as
    // the whole list.
    if (!novik::list_grow(&g_shuzai, g_shuzai_cnt, "realloc")) {
      RcmPutLog(MOD, "Dba_shuzai_tenkai", "realloc", 0);
      // 100 is the end-of-data code; setting it keeps the check after the loop from logging a
      // fetch error and freeing the handle.
      rc = 100;
      break;
    }
    // Good for this pass only, since the next list_grow may move the array.
    DAT_SHUZAI& r = g_shuzai[g_shuzai_cnt];
    std::memset(&r, 0, sizeof r);
    copy_trim(r.km_mcode, sizeof r.km_mcode, mcode);
    copy_trim(r.km_name, sizeof r.km_name, name);
    copy_trim(r.qs_kscode, sizeof r.qs_kscode, kscode);
    std::snprintf(r.km_siyo, sizeof r.km_siyo, "%s", siyo);
    std::snprintf(r.km_karikasi, sizeof r.km_karikasi, "%s", karikasi);
    r.qs_chohyo = chohyo;
    r.sz_zandaka = 0.0;

    // the account's own note (kind "1")
    SqlParamChar(note_hd, ty, 2, 0);
    SqlParamChar(note_hd, pt, 2, 0);
    // This parameter and the next point into the new record, whose address differs per account, so
    // the statement is bound again on each pass.
    SqlParamShort(note_hd, &r.qs_chohyo, 0);
    SqlParamChar(note_hd, r.km_mcode, 7, 0);
    int rc2 = SqlExecute(note_hd, "Dba_shuzai_tenkai:335");
    if (rc2 != 0) RcmPutLog(MOD, "Dba_shuzai_tenkai", "SqlExecute(2)", rc2);
    char kamoku[2] = "", outflg[2] = "", tekiflg[2] = "", tekiyo[161] = "", tekiyo2[161] = "";
    SqlBindChar(note_hd, kamoku, sizeof kamoku);
    SqlBindChar(note_hd, outflg, sizeof outflg);
    SqlBindChar(note_hd, tekiflg, sizeof tekiflg);
    SqlBindChar(note_hd, tekiyo, sizeof tekiyo);
    if (second) SqlBindChar(note_hd, tekiyo2, sizeof tekiyo2);
    rc2 = SqlFetchPrepOnce(note_hd);
    // 100 here means the account has no note, which is normal and not logged.
    if (rc2 != 0 && rc2 != 100) RcmPutLog(MOD, "Dba_shuzai_tenkai", "SqlFetchPrep(2)", rc2);
    if (rc2 == 0) {
      std::snprintf(r.qz_outflg, sizeof r.qz_outflg, "%s", outflg);
      std::snprintf(r.qz_tekiflg, sizeof r.qz_tekiflg, "%s", tekiflg);
      copy_trim(r.qz_tekiyo, sizeof r.qz_tekiyo, tekiyo);
      std::snprintf(r.qz_tekiyo2, sizeof r.qz_tekiyo2, "%s", second ? tekiyo2 : "");
    } else {
      // Used for a missing note and for a failed note fetch alike; the texts stay empty from the
      // memset.
      std::snprintf(r.qz_outflg, sizeof r.qz_outflg, "3");
      std::snprintf(r.qz_tekiflg, sizeof r.qz_tekiflg, "0");
    }
    ++g_shuzai_cnt;
  }
  SqlFreeHandle(note_hd);
  // After a normal end the handle stays open, and the next call releases it before getting a new
  // one.
  if (rc != 100) {
    RcmPutLog(MOD, "Dba_shuzai_tenkai", "SqlFetchPrep", rc);
    free_handle(g_shuzai_hd);
  }
  *list = g_shuzai;
  return g_shuzai_cnt;
}

// Counts one database's sub-accounts as a starting capacity. Type and pattern play no part, so
// hojo_tenkai may yield fewer rows, or more when an account is on both parts. A failed query gives
// 0, the same as no sub-accounts.
int Dba_cnt_kmhojyo(const char* dbname) {
  char owner[SD_OWNER_LEN];
  if (sd_owner_of(dbname, owner, "Dba_cnt_kmhojyo") != 0) return 0;
  char sql[512];
  // The owner is a table prefix, which a ? placeholder cannot stand for, so it is written into the
  // text.
  std::snprintf(sql, sizeof sql,
                "select count(*) from %s.dbr_kamoku  where km_kamoku = 'a' and km_scode is not NULL", owner);
  int hd = 0;
  SqlGetHandle(0, &hd);
  int rc = SqlSelect(hd, sql, "SqlRv4100A Dba_cnt_kmhojyo:675");
  if (rc != 0) RcmPutLog(MOD, "Dba_cnt_kmhojyo", "SqlSelect", rc);
  int count = 0;  // 32 bits: a 16-bit count would wrap negative
  SqlBindInt(hd, &count);
  rc = SqlFetchOnce(hd);
  if (rc != 0) {
    RcmPutLog(MOD, "Dba_cnt_kmhojyo", "SqlFetchOnce", rc);
    count = 0;
  }
  return count;
}

// Appends one database's sub-accounts to g_hojo without resetting the count, so several calls
// build one list. build_hozai must have allocated it, as a null list returns at once. Room is
// tracked through g_hojo_alloc, not through the capacity argument.
void hojo_tenkai(const char* dbname, const char* type, const char* pattern, int /*capacity*/) {
  char owner[SD_OWNER_LEN];
  if (sd_owner_of(dbname, owner, "hojo_tenkai") != 0 || g_hojo == nullptr) return;
  char sql[1024];
  std::snprintf(sql, sizeof sql, "%s%s%s%s%s%s%s%s%s%s%s%s%s",
                "select km_mcode, km_scode, km_name, qs_chohyo from ", owner, ".dbr_kamoku, ", owner,
                ".dbr_ksshuyak ", "where  km_kamoku = qs_kamoku ", "and  km_mcode = qs_mcode ",
                "and  qs_type = ? ", "and  qs_ptrcode = ? ", "and  qs_chohyo in (41, 42) ",
                "and  km_kamoku = 'a' ", "and  km_scode is not NULL ", "order by km_mcode, km_scode");
  free_handle(g_hojo_hd);
  SqlGetHandle(0, &g_hojo_hd);
  int rc = SqlAllocSt(g_hojo_hd, sql, "SqlRv4100A hojo_tenkai:445");
  if (rc != 0) RcmPutLog(MOD, "hojo_tenkai", "SqlAllocSt", rc);
  char ty[2], pt[2];
  std::snprintf(ty, sizeof ty, "%s", type ? type : "");
  std::snprintf(pt, sizeof pt, "%s", pattern ? pattern : "");
  SqlParamChar(g_hojo_hd, ty, 2, 0);
  SqlParamChar(g_hojo_hd, pt, 2, 0);
  rc = SqlExecute(g_hojo_hd, "SqlRv4100A hojo_tenkai:430");
  if (rc != 0) RcmPutLog(MOD, "hojo_tenkai", "SqlExecute", rc);
  char mcode[7], scode[7], name[49];
  short chohyo;
  for (;;) {
    mcode[0] = scode[0] = name[0] = '\0';
    chohyo = 0;
    SqlBindChar(g_hojo_hd, mcode, sizeof mcode);
    SqlBindChar(g_hojo_hd, scode, sizeof scode);
    SqlBindChar(g_hojo_hd, name, sizeof name);
    SqlBindShort(g_hojo_hd, &chohyo);
    rc = SqlFetchPrep(g_hojo_hd);
    if (rc != 0) break;
    // A failure leaves rc at 0: reserve_one has already logged it, so nothing more is logged
    // below, yet the handle is freed because rc is not 100.
    if (!reserve_one(g_hojo, g_hojo_cnt, g_hojo_alloc, "hojo_tenkai")) break;
    DAT_HOJO& r = g_hojo[g_hojo_cnt];
    std::memset(&r, 0, sizeof r);
    copy_trim(r.km_mcode, sizeof r.km_mcode, mcode);
    copy_trim(r.km_scode, sizeof r.km_scode, scode);
    copy_trim(r.km_name, sizeof r.km_name, name);
    r.qs_chohyo = chohyo;
    // Ties the row to its database, as the same codes can occur in several; set_zandaka and
    // set_hojo_tekiyo compare it.
    std::snprintf(r.ho_owner, sizeof r.ho_owner, "%s", owner);
    r.ho_zandaka = 0.0;
    // Both flags stand until set_hojo_tekiyo finds a matching note.
    std::snprintf(r.qz_outflg, sizeof r.qz_outflg, "0");
    std::snprintf(r.qz_tekiflg, sizeof r.qz_tekiflg, "0");
    ++g_hojo_cnt;
  }
  if (rc != 0 && rc != 100) RcmPutLog(MOD, "hojo_tenkai", "SqlFetchPrep", rc);
  if (rc != 100) free_handle(g_hojo_hd);
}

// Appends one database's notes of kind '2' to g_zai_h, with the same append, growth and handle
// rules as hojo_tenkai.
void zai_h_tenkai(const char* dbname, const char* type, const char* pattern, int /*capacity*/) {
  char owner[SD_OWNER_LEN];
  if (sd_owner_of(dbname, owner, "zai_h_tenkai") != 0 || g_zai_h == nullptr) return;
  bool second = sd_second_note();
  const char* p1 = "select qz_chohyo, qz_kamoku, qz_kmcode, qz_kscode, qz_outflg, qz_tekiflg, qz_tekiyo ";
  const char* p3 =
      ".dbr_kszteki where qz_type = ? and qz_ptrcode = ? and qz_chohyo  in (41, 42) and qz_kamoku = '2' "
      "order "
      "by qz_chohyo, qz_kmcode, qz_kscode";
  char sql[1024];
  // qz_tekiyo2 comes last in the select list, so its optional bind does not shift the other
  // columns.
  if (second)
    std::snprintf(sql, sizeof sql, "%s%s%s%s%s", p1, ", qz_tekiyo2 ", "from ", owner, p3);
  else
    std::snprintf(sql, sizeof sql, "%s%s%s%s", p1, "from ", owner, p3);
  free_handle(g_zai_h_hd);
  SqlGetHandle(0, &g_zai_h_hd);
  int rc = SqlAllocSt(g_zai_h_hd, sql, "SqlRv4100A zai_h_tenkai:445");
  if (rc != 0) RcmPutLog(MOD, "zai_h_tenkai", "SqlAllocSt", rc);
  char ty[2], pt[2];
  std::snprintf(ty, sizeof ty, "%s", type ? type : "");
  std::snprintf(pt, sizeof pt, "%s", pattern ? pattern : "");
  SqlParamChar(g_zai_h_hd, ty, 2, 0);
  SqlParamChar(g_zai_h_hd, pt, 2, 0);
  rc = SqlExecute(g_zai_h_hd, "SqlRv4100A zai_h_tenkai:430");
  if (rc != 0) RcmPutLog(MOD, "zai_h_tenkai", "SqlExecute", rc);
  short chohyo;
  char kamoku[2], kmcode[7], kscode[7], outflg[2], tekiflg[2], tekiyo[161], tekiyo2[161];
  for (;;) {
    chohyo = 0;
    kamoku[0] = kmcode[0] = kscode[0] = outflg[0] = tekiflg[0] = tekiyo[0] = tekiyo2[0] = '\0';
    SqlBindShort(g_zai_h_hd, &chohyo);
    SqlBindChar(g_zai_h_hd, kamoku, sizeof kamoku);
    SqlBindChar(g_zai_h_hd, kmcode, sizeof kmcode);
    SqlBindChar(g_zai_h_hd, kscode, sizeof kscode);
    SqlBindChar(g_zai_h_hd, outflg, sizeof outflg);
    SqlBindChar(g_zai_h_hd, tekiflg, sizeof tekiflg);
    SqlBindChar(g_zai_h_hd, tekiyo, sizeof tekiyo);
    if (second) SqlBindChar(g_zai_h_hd, tekiyo2, sizeof tekiyo2);
    rc = SqlFetchPrep(g_zai_h_hd);
    if (rc != 0) break;
    if (!reserve_one(g_zai_h, g_zai_h_cnt, g_zai_h_alloc, "zai_h_tenkai")) break;
    DAT_ZAI_H& r = g_zai_h[g_zai_h_cnt];
    std::memset(&r, 0, sizeof r);
    std::snprintf(r.qz_type, sizeof r.qz_type, "%s", ty);
    std::snprintf(r.qz_ptrcode, sizeof r.qz_ptrcode, "%s", pt);
    r.qz_chohyo = chohyo;
    std::snprintf(r.qz_kamoku, sizeof r.qz_kamoku, "%s", kamoku);
    copy_trim(r.qz_kmcode, sizeof r.qz_kmcode, kmcode);
    copy_trim(r.qz_kscode, sizeof r.qz_kscode, kscode);
    std::snprintf(r.qz_outflg, sizeof r.qz_outflg, "%s", outflg);
    std::snprintf(r.qz_tekiflg, sizeof r.qz_tekiflg, "%s", tekiflg);
    copy_trim(r.qz_tekiyo, sizeof r.qz_tekiyo, tekiyo);
    std::snprintf(r.qz_tekiyo2, sizeof r.qz_tekiyo2, "%s", second ? tekiyo2 : "");
    // Comes from sd_owner_of, as ho_owner does, so notes and rows of one database carry the same
    // text.
    std::snprintf(r.zh_owner, sizeof r.zh_owner, "%s", owner);
    ++g_zai_h_cnt;
  }
  if (rc != 0 && rc != 100) RcmPutLog(MOD, "zai_h_tenkai", "SqlFetchPrep", rc);
  if (rc != 100) free_handle(g_zai_h_hd);
}

namespace {

// Allocates both sub-account lists for their counted capacities and reads
// the databases in order. Returns the sub-account count.
int build_hozai(const char* function, const char* const* dbnames, int ndb, const char* type,
                const char* pattern, int sub_cap, int note_cap, DAT_HOJO** rows) {
  g_hojo_cnt = 0;
  g_zai_h_cnt = 0;
  g_hojo = alloc_list<DAT_HOJO>(sub_cap, g_hojo_alloc, "malloc");
  if (g_hojo == nullptr) RcmPutLog(MOD, function, "malloc", 0);
  g_zai_h = alloc_list<DAT_ZAI_H>(note_cap, g_zai_h_alloc, "malloc(2)");
  if (g_zai_h == nullptr) RcmPutLog(MOD, function, "malloc(2)", 0);
  // Rows end up in the order of dbnames. The lists are independent: if one allocation failed, the
  // other is still read.
  for (int i = 0; i < ndb; ++i) {
    if (g_hojo) hojo_tenkai(dbnames[i], type, pattern, sub_cap);
    if (g_zai_h) zai_h_tenkai(dbnames[i], type, pattern, note_cap);
  }
  *rows = g_hojo;
  // *rows is set after the loop because growing may have moved g_hojo during the reads.
  return g_hojo_cnt;
}

}  // namespace

// Builds the lists from one database. With no sub-accounts it returns 0 before touching *rows or
// the stored lists, so the caller must initialise rows.
int Dba_hozai_tenkai(const char* dbname, const char* type, const char* pattern, DAT_HOJO** rows) {
  int sub_cap = Dba_cnt_kmhojyo(dbname);
  if (sub_cap == 0) return 0;
  // Dba_cnt_kszteki takes one part at a time, hence the sum; mask 0 leaves qz_outflg unfiltered.
  int note_cap =
      Dba_cnt_kszteki(dbname, type, pattern, "2", 41, 0) + Dba_cnt_kszteki(dbname, type, pattern, "2", 42, 0);
  const char* names[1] = {dbname};
  return build_hozai("Dba_hozai_tenkai", names, 1, type, pattern, sub_cap, note_cap, rows);
}

// Builds one list over the companies loaded by Hjkanri_tenkai, which must have run before. Without
// companies or sub-accounts it returns 0 and leaves *rows alone.
int Dba_hozai_tenkaiall(const char* dbname, const char* type, const char* pattern, DAT_HOJO** rows) {
  // Only the source half is used: with source "src", a ka_dbname of "abc" becomes "abc@src".
  char source[64], owner[64];
  split_dbname(dbname, source, sizeof source, owner, sizeof owner);
  int n = get_hjkanri_cnt();
  DAT_HJKANRI* hj = get_hjkanri_ptr();
  // company database names "ka_dbname@source", in list order
  std::vector<std::string> names;
  int sub_cap = 0, note_cap = 0;
  for (int i = 0; hj != nullptr && i < n; ++i) {
    // Companies with unit 0 stay out of the summary; tekiyo_tenkai leaves them out of its counts
    // as well.
    if (hj[i].hj_shuyaku == 0) continue;
    names.push_back(std::string(hj[i].ka_dbname) + "@" + source);
    // Used within this pass only, as a later push_back may move the strings.
    const char* db = names.back().c_str();
    sub_cap += Dba_cnt_kmhojyo(db);
    note_cap +=
        Dba_cnt_kszteki(db, type, pattern, "2", 41, 0) + Dba_cnt_kszteki(db, type, pattern, "2", 42, 0);
  }
  if (sub_cap == 0) return 0;
  // Collected once names has stopped growing, because a reallocating vector could leave earlier
  // c_str pointers dangling.
  std::vector<const char*> ptrs;
  for (auto& s : names) ptrs.push_back(s.c_str());
  return build_hozai("Dba_hozai_tenkaiall", ptrs.data(), static_cast<int>(ptrs.size()), type, pattern,
                     sub_cap, note_cap, rows);
}

int get_shuzai_cnt() {
  return g_shuzai_cnt;
}
DAT_SHUZAI* get_shuzai_ptr() {
  return g_shuzai;
}
int get_hojo_cnt() {
  return g_hojo_cnt;
}
DAT_HOJO* get_hojo_ptr() {
  return g_hojo;
}

// Returns a pointer into the first record with this code, or g_empty when there is none, so the
// caller can read the first character without a null test. mcode must be trimmed like the stored
// codes.
char* get_shuzai_karikasi(const char* mcode) {
  for (int i = 0; g_shuzai != nullptr && i < g_shuzai_cnt; ++i)
    if (std::strcmp(g_shuzai[i].km_mcode, mcode) == 0) return g_shuzai[i].km_karikasi;
  return g_empty;
}

// Adds to the balance; an index outside the list is ignored.
void add_shuzai_kingaku(int i, double amount) {
  if (g_shuzai != nullptr && i >= 0 && i < g_shuzai_cnt) g_shuzai[i].sz_zandaka += amount;
}

void add_hojo_kingaku(int i, double amount) {
  if (g_hojo != nullptr && i >= 0 && i < g_hojo_cnt) g_hojo[i].ho_zandaka += amount;
}

// Copies the first note that matches row i in both codes and owner. Without a match the row keeps
// the defaults from hojo_tenkai.
void set_hojo_tekiyo(int i) {
  if (g_hojo == nullptr || g_zai_h == nullptr || i < 0 || i >= g_hojo_cnt) return;
  DAT_HOJO& r = g_hojo[i];
  for (int j = 0; j < g_zai_h_cnt; ++j) {
    const DAT_ZAI_H& z = g_zai_h[j];
    if (std::strcmp(z.qz_kmcode, r.km_mcode) == 0 && std::strcmp(z.qz_kscode, r.km_scode) == 0 &&
        std::strcmp(z.zh_owner, r.ho_owner) == 0) {
      // Lengths come from the row's fields, so the note's fields must be at least as long.
      std::memcpy(r.qz_outflg, z.qz_outflg, sizeof r.qz_outflg);
      std::memcpy(r.qz_tekiflg, z.qz_tekiflg, sizeof r.qz_tekiflg);
      std::memcpy(r.qz_tekiyo, z.qz_tekiyo, sizeof r.qz_tekiyo);
      std::memcpy(r.qz_tekiyo2, z.qz_tekiyo2, sizeof r.qz_tekiyo2);
      return;
    }
  }
}

void free_shuzai() {
  std::free(g_shuzai);
  g_shuzai = nullptr;
  g_shuzai_cnt = 0;
}

void free_hozai() {
  std::free(g_hojo);
  g_hojo = nullptr;
  g_hojo_cnt = 0;
  // The capacity must go back to 0 with the pointer, or reserve_one would report room in a null
  // list.
  g_hojo_alloc = 0;
  std::free(g_zai_h);
  g_zai_h = nullptr;
  g_zai_h_cnt = 0;
  g_zai_h_alloc = 0;
}

// Adds up the pairs through the period, signed by side: a pair of 100 and 30 adds 70 for side '1'
// and -70 otherwise.
double get_zandaka(DAT_ZANDAKA rec, char side, int period) {
  if (period < 0 || period > 14) {
    // the record holds 15 pairs only; say so once
    static bool logged = false;
    if (!logged) {
      RcmPutLog(MOD, "get_zandaka", "period", period);
      logged = true;
    }
    return 0.0;
  }
  // Period 5 takes pairs 0 to 5, period 7 takes 0 to 7 plus 14, and period 14 takes 0 to 6 plus
  // 14.
  int limit = period == 14 ? 6 : period;
  double sum = 0.0;
  auto pair = [&](int i) {
    if (side == '1')
      sum += rec.zan_pair[i][0] - rec.zan_pair[i][1];
    else
      sum += rec.zan_pair[i][1] - rec.zan_pair[i][0];
  };
  for (int i = 0; i <= limit; ++i) pair(i);
  // limit is at most 13, so pair 14 is not counted twice.
  if (period >= 7) pair(14);
  return sum;
}

// Adds to the balances and does not reset them, so calls for several databases sum up in the main
// accounts; a repeated call for one database would count it twice.
void set_zandaka(const char* dbname) {
  char source[64], owner[64];
  split_dbname(dbname, source, sizeof source, owner, sizeof owner);
  if (g_shuzai_cnt == 0 && g_hojo_cnt == 0) return;
  DAT_ZANDAKA rec;
  for (int i = 0; g_shuzai != nullptr && i < g_shuzai_cnt; ++i) {
    if (g_shuzai[i].km_siyo[0] == '1') continue;
    // Zeroed per account, so a pair the read does not fill counts as nothing.
    std::memset(&rec, 0, sizeof rec);
    if (RdbGetZandaka(&rec, "$", 1, g_shuzai[i].km_mcode, "") == 0)
      add_shuzai_kingaku(i, get_zandaka(rec, g_shuzai[i].km_karikasi[0], g_kikan));
  }
  for (int i = 0; g_hojo != nullptr && i < g_hojo_cnt; ++i) {
    // Main accounts take a balance from whichever database is passed, but a sub-account row
    // belongs to one owner.
    if (std::strcmp(g_hojo[i].ho_owner, owner) != 0) continue;
    std::memset(&rec, 0, sizeof rec);
    if (RdbGetZandaka(&rec, "$", 2, g_hojo[i].km_mcode, g_hojo[i].km_scode) == 0) {
      char side = get_shuzai_karikasi(g_hojo[i].km_mcode)[0];
      add_hojo_kingaku(i, get_zandaka(rec, side, g_kikan));
    }
  }
}
