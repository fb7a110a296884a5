// Statement lines of the inventory (qk_chohyo 41 and 42) with their own notes,
// the note counts, and the start-up step that decides which account lists
// the inventory needs.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "novodbc.h"
#include "novrdb.h"
#include "novrsb.h"
#include "statement_data.h"

namespace {

// Reads the statement lines of parts 41 and 42 with their notes, counts notes, and loads the
// account lists when the counts call for them. Dba_kszteki_tenkai keeps its prepared statement
// between calls and folds the joined rows back into lines through a pending record.
// Dba_cnt_kszteki builds its query as text; tekiyo_tenkai uses the counts to decide what to load,
// and the account builds use them as capacities. free_kszteki belongs before a second
// Dba_kszteki_tenkai, which replaces the stored pointer.
const char* const MOD = "rv4100";

DAT_KSZTEKI* g_kszteki = nullptr;
int g_kszteki_cnt = 0;
// 0 means nothing is prepared, so the next Dba_kszteki_tenkai call prepares a statement.
int g_kszteki_hd = 0;  // prepared once per process
// Tells which select the kept handle holds. prepare sets it together with the handle, so later
// calls still bind the right columns.
bool g_kszteki_form3 = false;

// Used for database type 1. The (+) marks are Oracle's outer join, so a line without a note still
// comes back. The join does not test qz_kamoku, so a line can come back several times, once per
// note that carries its code.
const char* const SQL_FORM1 =
    "select qz_kamoku, qz_outflg, qz_tekiflg, qz_tekiyo, qk_type, qk_ptrcode, qk_chohyo, qk_jun, qk_kscode, "
    "qk_rison, qk_name, qk_seisitu, qk_golevel, qk_sakujof, qk_tuikaf, qk_karikasi, qk_kasan, qk_out, "
    "qk_mout, "
    "qk_gakuout, qk_michi, qk_ryotan, qk_gakuichi, qk_outgaku, qk_sen, qk_outsen, qk_ami, qk_sankaku, "
    "qk_gakukak, qk_shokei, qk_oshokei, qk_kaipage, qk_kingaku1, qk_kingaku2, qk_zogen from dbr_kskamoku, "
    "dbr_kszteki where qk_type    = ? and qk_ptrcode = ? and qk_chohyo in (41, 42) and qk_rison  in ('0', "
    "'1') and qz_chohyo (+)  = qk_chohyo and qz_type (+)    = qk_type and qz_ptrcode (+) = qk_ptrcode and "
    "qz_kmcode (+)  = qk_kscode order by qk_chohyo, qk_jun ";

// The standard outer join for type 2, with the columns of SQL_FORM1 in the same order so that one
// set of bindings serves both.
const char* const SQL_FORM2 =
    "select qz_kamoku, qz_outflg, qz_tekiflg, qz_tekiyo, qk_type, qk_ptrcode, qk_chohyo, qk_jun, qk_kscode, "
    "qk_rison, qk_name, qk_seisitu, qk_golevel, qk_sakujof, qk_tuikaf, qk_karikasi, qk_kasan, qk_out, "
    "qk_mout, "
    "qk_gakuout, qk_michi, qk_ryotan, qk_gakuichi, qk_outgaku, qk_sen, qk_outsen, qk_ami, qk_sankaku, "
    "qk_gakukak, qk_shokei, qk_oshokei, qk_kaipage, qk_kingaku1, qk_kingaku2, qk_zogen from dbr_kskamoku "
    "left "
    "outer join dbr_kszteki on (qz_chohyo = qk_chohyo and qz_type = qk_type and qz_ptrcode = qk_ptrcode and "
    "qz_kmcode = qk_kscode) where qk_type    = ? and qk_ptrcode = ? and qk_chohyo in (41, 42) and qk_rison  "
    "in ('0', '1') order by qk_chohyo, qk_jun ";

// qz_tekiyo2 stands right after qz_tekiyo, so it must be bound before bind_line runs.
const char* const SQL_FORM3 =
    "select qz_kamoku, qz_outflg, qz_tekiflg, qz_tekiyo, qz_tekiyo2,qk_type, qk_ptrcode, qk_chohyo, qk_jun, "
    "qk_kscode, qk_rison, qk_name, qk_seisitu, qk_golevel, qk_sakujof, qk_tuikaf, qk_karikasi, qk_kasan, "
    "qk_out, qk_mout, qk_gakuout, qk_michi, qk_ryotan, qk_gakuichi, qk_outgaku, qk_sen, qk_outsen, qk_ami, "
    "qk_sankaku, qk_gakukak, qk_shokei, qk_oshokei, qk_kaipage, qk_kingaku1, qk_kingaku2, qk_zogen from "
    "dbr_kskamoku left outer join dbr_kszteki on (qz_chohyo = qk_chohyo and qz_type = qk_type and qz_ptrcode "
    "= qk_ptrcode and qz_kmcode = qk_kscode) where qk_type    = ? and qk_ptrcode = ? and qk_chohyo in (41, "
    "42) and qk_rison  in ('0', '1') order by qk_chohyo, qk_jun ";

// The line columns in table order, bound straight into a line record.
void bind_line(int hd, DBR_KSKAMOKU* k) {
  // Columns are matched by call order alone, so a column added to the selects needs its bind call
  // at the same place here.
  SqlBindChar(hd, k->qk_type, sizeof k->qk_type);
  SqlBindChar(hd, k->qk_ptrcode, sizeof k->qk_ptrcode);
  SqlBindShort(hd, &k->qk_chohyo);
  SqlBindShort(hd, &k->qk_jun);
  SqlBindChar(hd, k->qk_kscode, sizeof k->qk_kscode);
  SqlBindChar(hd, k->qk_rison, sizeof k->qk_rison);
  SqlBindChar(hd, k->qk_name, sizeof k->qk_name);
  SqlBindShort(hd, &k->qk_seisitu);
  SqlBindShort(hd, &k->qk_golevel);
  SqlBindChar(hd, k->qk_sakujof, sizeof k->qk_sakujof);
  SqlBindChar(hd, k->qk_tuikaf, sizeof k->qk_tuikaf);
  SqlBindChar(hd, k->qk_karikasi, sizeof k->qk_karikasi);
  SqlBindChar(hd, k->qk_kasan, sizeof k->qk_kasan);
  SqlBindChar(hd, k->qk_out, sizeof k->qk_out);
  SqlBindChar(hd, k->qk_mout, sizeof k->qk_mout);
  SqlBindChar(hd, k->qk_gakuout, sizeof k->qk_gakuout);
  SqlBindShort(hd, &k->qk_michi);
  SqlBindShort(hd, &k->qk_ryotan);
  SqlBindChar(hd, k->qk_gakuichi, sizeof k->qk_gakuichi);
  SqlBindChar(hd, k->qk_outgaku, sizeof k->qk_outgaku);
  SqlBindChar(hd, k->qk_sen, sizeof k->qk_sen);
  SqlBindChar(hd, k->qk_outsen, sizeof k->qk_outsen);
  SqlBindChar(hd, k->qk_ami, sizeof k->qk_ami);
  SqlBindChar(hd, k->qk_sankaku, sizeof k->qk_sankaku);
  SqlBindShort(hd, &k->qk_gakukak);
  SqlBindChar(hd, k->qk_shokei, sizeof k->qk_shokei);
  SqlBindChar(hd, k->qk_oshokei, sizeof k->qk_oshokei);
  SqlBindChar(hd, k->qk_kaipage, sizeof k->qk_kaipage);
  SqlBindDouble(hd, &k->qk_kingaku1);
  SqlBindDouble(hd, &k->qk_kingaku2);
  SqlBindDouble(hd, &k->qk_zogen);
}

// Compares rows as fetched, before trimming, so padding is alike on both sides. Rows that differ
// only in their note count as the same line.
bool same_line(const DBR_KSKAMOKU& a, const DBR_KSKAMOKU& b) {
  return a.qk_chohyo == b.qk_chohyo && a.qk_jun == b.qk_jun && std::strcmp(a.qk_kscode, b.qk_kscode) == 0 &&
         std::strcmp(a.qk_rison, b.qk_rison) == 0;
}

// Appends one record; false (logged) when the list cannot grow.
bool push_kszteki(const DBR_KSKAMOKU& line, const char* outflg, const char* tekiflg, const char* tekiyo,
                  const char* tekiyo2) {
  if (!novik::list_grow(&g_kszteki, g_kszteki_cnt, "realloc")) {
    RcmPutLog(MOD, "Dba_kszteki_tenkai", "realloc", 0);
    return false;
  }
  DAT_KSZTEKI& r = g_kszteki[g_kszteki_cnt];
  std::memset(&r, 0, sizeof r);
  // Fills only the line part of the record; the note fields stay zero from the memset.
  static_cast<DBR_KSKAMOKU&>(r) = line;
  RcmStrRTrim(r.qk_kscode);
  RcmStrRTrim(r.qk_name);
  if (line.qk_seisitu == 1) {
    // a rule-only line prints no note, whatever its note says
    std::snprintf(r.qz_outflg, sizeof r.qz_outflg, "1");
    std::snprintf(r.qz_tekiflg, sizeof r.qz_tekiflg, "0");
  } else {
    // A line stored without a note of its own arrives with empty strings, so its flags stay empty
    // too.
    std::snprintf(r.qz_outflg, sizeof r.qz_outflg, "%s", outflg);
    std::snprintf(r.qz_tekiflg, sizeof r.qz_tekiflg, "%s", tekiflg);
    std::snprintf(r.qz_tekiyo, sizeof r.qz_tekiyo, "%s", tekiyo);
    RcmStrRTrim(r.qz_tekiyo);
    std::snprintf(r.qz_tekiyo2, sizeof r.qz_tekiyo2, "%s", tekiyo2);
  }
  ++g_kszteki_cnt;
  return true;
}

// A decimal text of an int: optional '-', digits only, within int range.
bool is_int_text(const char* s) {
  if (s == nullptr) return false;
  const char* d = *s == '-' ? s + 1 : s;
  // Ten digits is the longest an int needs, and ten digits fit a long long, so strtoll below
  // cannot overflow.
  if (*d == '\0' || std::strlen(d) > 10) return false;
  for (const char* c = d; *c; ++c)
    if (*c < '0' || *c > '9') return false;
  long long v = std::strtoll(s, nullptr, 10);
  // "2147483647" passes and "2147483648" does not; "+5" and a lone "-" were refused earlier.
  return v >= INT_MIN && v <= INT_MAX;
}

}  // namespace

// Reads the lines into g_kszteki, returns their count and sets *list. After a fetch error the
// records stored so far are still returned.
int Dba_kszteki_tenkai(const char* /*dbname*/, const char* type, const char* pattern, DAT_KSZTEKI** list) {
  g_kszteki_cnt = 0;
  g_kszteki = static_cast<DAT_KSZTEKI*>(novik::alloc(1, "malloc"));
  if (g_kszteki == nullptr) {
    RcmPutLog(MOD, "Dba_kszteki_tenkai", "malloc", 0);
    *list = nullptr;
    return 0;
  }
  // Runs on first use and again after a statement is lost. A database type other than 1 or 2
  // prepares nothing and leaves rc at 0.
  auto prepare = [] {
    SqlGetHandle(0, &g_kszteki_hd);
    int kind = RdbGetDbType();
    int rc = 0;
    g_kszteki_form3 = false;
    if (kind == 1) {
      rc = SqlAllocSt(g_kszteki_hd, SQL_FORM1, "SqlRv4100A Dba_kszteki_tenkai:146");
    } else if (kind == 2) {
      if (sd_second_note()) {
        g_kszteki_form3 = true;
        rc = SqlAllocSt(g_kszteki_hd, SQL_FORM3, "SqlRv4100A Dba_kszteki_tenkai:149");
      } else {
        rc = SqlAllocSt(g_kszteki_hd, SQL_FORM2, "SqlRv4100A Dba_kszteki_tenkai:150");
      }
    }
    if (rc != 0) RcmPutLog(MOD, "Dba_kszteki_tenkai", "SqlAllocSt", rc);
  };
  char ty[2] = {0}, pt[2] = {0};
  std::snprintf(ty, sizeof ty, "%s", type ? type : "");
  std::snprintf(pt, sizeof pt, "%s", pattern ? pattern : "");
  // Binds on each run, because ty and pt are locals and their addresses do not last from one call
  // to the next.
  auto execute = [&] {
    SqlParamChar(g_kszteki_hd, ty, 2, 0);
    SqlParamChar(g_kszteki_hd, pt, 2, 0);
    return SqlExecute(g_kszteki_hd, "SqlRv4100A Dba_kszteki_tenkai:103");
  };
  bool reused = g_kszteki_hd != 0;
  if (!reused) prepare();
  int rc = execute();
  // One retry, and only for a kept statement; when a newly prepared one fails, the error is just
  // logged.
  if (rc != 0 && reused) {
    // the statement kept from an earlier call died with its connection
    SqlFreeHandle(g_kszteki_hd);
    g_kszteki_hd = 0;
    prepare();
    rc = execute();
  }
  if (rc != 0) RcmPutLog(MOD, "Dba_kszteki_tenkai", "SqlExecute", rc);

  char kamoku[2], outflg[2], tekiflg[2], tekiyo[161], tekiyo2[161];
  DBR_KSKAMOKU row;
  // A line whose joined notes all belong to accounts still prints: it is
  // kept back until the next line shows whether it had a note of its own.
  DBR_KSKAMOKU pending;
  bool have_pending = false;
  bool pending_stored = false;
  for (;;) {
    // Keeps columns the fetch does not write from carrying over the previous line's values.
    std::memset(&row, 0, sizeof row);
    kamoku[0] = outflg[0] = tekiflg[0] = tekiyo[0] = tekiyo2[0] = '\0';
    SqlBindChar(g_kszteki_hd, kamoku, sizeof kamoku);
    SqlBindChar(g_kszteki_hd, outflg, sizeof outflg);
    SqlBindChar(g_kszteki_hd, tekiflg, sizeof tekiflg);
    SqlBindChar(g_kszteki_hd, tekiyo, sizeof tekiyo);
    if (g_kszteki_form3) SqlBindChar(g_kszteki_hd, tekiyo2, sizeof tekiyo2);
    bind_line(g_kszteki_hd, &row);
    rc = SqlFetchPrep(g_kszteki_hd);
    if (rc != 0) break;
    if (!g_kszteki_form3) tekiyo2[0] = '\0';
    // Suppose line A comes back only with notes "1" and "2", so both rows are skipped below. When
    // line B arrives, A is stored here with empty note fields, ahead of B, which keeps the list in
    // line order.
    if (have_pending && !same_line(pending, row)) {
      have_pending = false;
      if (!pending_stored && !push_kszteki(pending, "", "", "", "")) {
        rc = 100;  // the list keeps what it has
        break;
      }
    }
    // Only the first row of a line gets here, so pending_stored holds for the line's remaining
    // rows.
    if (!have_pending) {
      pending = row;
      have_pending = true;
      pending_stored = false;
    }
    // Notes of these kinds are read with the accounts and sub-accounts instead. A line that joined
    // no note has an empty kind and goes on to be stored.
    if (RcmStrCmp(kamoku, "1") == 0 || RcmStrCmp(kamoku, "2") == 0) continue;
    if (!push_kszteki(row, outflg, tekiflg, tekiyo, tekiyo2)) {
      rc = 100;  // the list keeps what it has
      // Stops the store after the loop from trying the full list again.
      have_pending = false;
      break;
    }
    pending_stored = true;
  }
  // The last line has no following row to trigger its store, so it is done here; after a fetch
  // error it is left out.
  if (rc == 100 && have_pending && !pending_stored) push_kszteki(pending, "", "", "", "");
  if (rc != 100) {
    RcmPutLog(MOD, "Dba_kszteki_tenkai", "SqlFetchPrep", rc);
    // the next call gets a new handle and prepares again
    SqlFreeHandle(g_kszteki_hd);
    g_kszteki_hd = 0;
  }
  *list = g_kszteki;
  return g_kszteki_cnt;
}

// Leaves the prepared statement open, so the next Dba_kszteki_tenkai can run it again.
void free_kszteki() {
  std::free(g_kszteki);
  g_kszteki = nullptr;
  g_kszteki_cnt = 0;
}

// Counts the notes of one part in one database. An empty or null kind and a mask of 0 each drop
// their filter. Refused arguments and failed queries also give 0, which callers read as no notes.
int Dba_cnt_kszteki(const char* dbname, const char* type, const char* pattern, const char* kind, short part,
                    int mask) {
  char owner[SD_OWNER_LEN];
  if (sd_owner_of(dbname, owner, "Dba_cnt_kszteki") != 0) return 0;
  // Every value written into the text is checked first: type and pattern
  // are decimal texts of ints, the note kind is empty or one character.
  char partbuf[16];
  std::snprintf(partbuf, sizeof partbuf, "%d", part);
  const char* k = kind ? kind : "";
  bool kind_ok = std::strlen(k) <= 1 && (k[0] == '\0' || (k[0] >= '0' && k[0] <= '9') ||
                                         (k[0] >= 'A' && k[0] <= 'Z') || (k[0] >= 'a' && k[0] <= 'z'));
  if (!is_int_text(type) || !is_int_text(pattern) || !kind_ok) {
    RcmPutLog(MOD, "Dba_cnt_kszteki", "argument", -1);
    return 0;
  }
  char sql[512];
  // n is the running length, and each addition gets the space that is left, so the finished text
  // must stay below the size of sql.
  int n = std::snprintf(sql, sizeof sql,
                        "select count(*) from %s.dbr_kszteki  where qz_type = '%s' and qz_ptrcode = '%s' and "
                        "qz_chohyo = %s",
                        owner, type, pattern, partbuf);
  if (k[0] != '\0')
    n += std::snprintf(sql + n, sizeof sql - static_cast<size_t>(n), " and qz_kamoku = '%s'", k);
  if (mask != 0) {
    n += std::snprintf(sql + n, sizeof sql - static_cast<size_t>(n), " and qz_outflg in (");
    bool first = true;
    const char* digits[] = {"1", "2", "3", "4"};
    for (int b = 0; b < 4; ++b) {
      // Bit b selects flag b + 1: mask 14, binary 1110, gives "2, 3, 4", and mask 8 gives "4".
      if (mask & (1 << b)) {
        n +=
            std::snprintf(sql + n, sizeof sql - static_cast<size_t>(n), "%s%s", first ? "" : ", ", digits[b]);
        first = false;
      }
    }
    std::snprintf(sql + n, sizeof sql - static_cast<size_t>(n), ") ");
  }
  int hd = 0;
  SqlGetHandle(0, &hd);
  int rc = SqlSelect(hd, sql, "SqlRv4100A Dba_cnt_kszteki:675");
  if (rc != 0) RcmPutLog(MOD, "Dba_cnt_kszteki", "SqlSelect", rc);
  // bound as a 32-bit value: a 16-bit count would wrap negative
  int count = 0;
  SqlBindInt(hd, &count);
  rc = SqlFetchOnce(hd);
  if (rc != 0) {
    RcmPutLog(MOD, "Dba_cnt_kszteki", "SqlFetchOnce", rc);
    count = 0;
  }
  return count;
}

// Loads the account lists only if some note asks for them. Flags 2 to 4 call for main accounts and
// flag 4 for sub-accounts, so within dbb a note that needs sub-accounts brings in the main list
// too.
void tekiyo_tenkai(const char* /*dba*/, const char* dbb, int type, int pattern, int pgm_id, HJ* hj,
                   int hj_cnt) {
  char ty[16], pt[16];
  std::snprintf(ty, sizeof ty, "%d", type);
  std::snprintf(pt, sizeof pt, "%d", pattern);
  int main41 = Dba_cnt_kszteki(dbb, ty, pt, "", 41, 14);
  int main42 = Dba_cnt_kszteki(dbb, ty, pt, "", 42, 14);
  int sub41 = Dba_cnt_kszteki(dbb, ty, pt, "", 41, 8);
  int sub42 = Dba_cnt_kszteki(dbb, ty, pt, "", 42, 8);
  // For these programs a sub-account note in another company is enough to load the sub-accounts.
  bool summary = pgm_id == 5710 || pgm_id == 5810 || pgm_id == 6000;
  if (summary && hj != nullptr) {
    for (int i = 0; i < hj_cnt; ++i) {
      // dbb was counted above, so meeting it again in hj must not add its notes twice.
      if (hj[i].hj_shuyaku == 0 || RcmStrCmp(hj[i].hj_conn, dbb) == 0) continue;
      sub41 += Dba_cnt_kszteki(hj[i].hj_conn, ty, pt, "", 41, 8);
      sub42 += Dba_cnt_kszteki(hj[i].hj_conn, ty, pt, "", 42, 8);
    }
  }
  if (main41 > 0 || main42 > 0) {
    // The local pointer is dropped; the list stays reachable through get_shuzai_ptr.
    DAT_SHUZAI* list = nullptr;
    Dba_shuzai_tenkai(dbb, ty, pt, &list);
  }
  if (sub41 > 0 || sub42 > 0) {
    DAT_HOJO* rows = nullptr;
    // The summary build takes its companies from the list of Hjkanri_tenkai, not from hj, so that
    // list must be loaded by now.
    if (summary)
      Dba_hozai_tenkaiall(dbb, ty, pt, &rows);
    else
      Dba_hozai_tenkai(dbb, ty, pt, &rows);
  }
}
