// The statement service. Divisions, in this order: module state, statement
// lines, headings, period texts, vertical headings, then the entry points
// (with text fitting and splitting, message boxes and the print-job open).
#include "novrps.h"

#include <sqlite3.h>
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "cp932.h"
#include "master_records.h"
#include "novik_conn.h"
#include "novikwin.h"
#include "novrsb.h"
#include "stmt_records.h"

namespace {

// Reads statement lines and headings from the connected SQLite database and prepares texts, dates
// and job settings for printed statements. RsbKsTenkai2 and RsbKsTenkai3 both run expand, which
// turns a bit mask into one ordered query and hands the rows back in a heap block the caller
// frees. Headings are held in a map behind a mutex and read again when the connection's generation
// changes, while the vertical headings are built once. Dates pass from text through parse_date
// into a Ymd, are shifted by add_months and add_day, and leave as CP932 text or eight digits.
// RsbInit resets the module state that RsbSetTable and RsbSetPeriod fill.
constexpr const char* kModule = "novrps";

// ---------------------------------------------------------------------------
// Module state
// ---------------------------------------------------------------------------

std::string g_key;                  // print-condition key of RsbInit
std::vector<std::string> g_tables;  // tables registered since the last commit
short g_period = 0;                 // period of RsbSetPeriod

// Closes a prepared statement when it goes out of scope.
struct Stmt {
  // Stays null until prepare fills it, so the destructor can run after a failed prepare, and every
  // early return releases the statement.
  sqlite3_stmt* st = nullptr;
  ~Stmt() {
    if (st != nullptr) sqlite3_finalize(st);
  }
};

// A UTF-8 column into a fixed CP932 field, cut at a character boundary.
void column_text(sqlite3_stmt* st, int col, char* dst, size_t size) {
  const unsigned char* u = sqlite3_column_text(st, col);
  // A NULL column gives no text pointer; s then stays empty and the field is filled from an empty
  // text.
  std::string s;
  if (u != nullptr) novik::cp932::from_utf8(reinterpret_cast<const char*>(u), s);
  novik::cp932::copy_field(dst, size, s.data(), s.size());
}

// ---------------------------------------------------------------------------
// Statement lines
// ---------------------------------------------------------------------------

// Statement part of each mask bit, in bit order (which is print order).
constexpr short kPartOfBit[16] = {21, 31, 22, 32, 23, 33, 24, 34, 1, 2, 12, 41, 42, 51, 61, 62};

// The order here is a contract with fetch_row, which reads the columns by position. A column
// added, dropped or moved here needs the same change there, or later values land in the wrong
// fields.
constexpr const char* kKamokuColumns =
    "qk_type, qk_ptrcode, qk_chohyo, qk_jun, qk_kscode, qk_rison, qk_name, qk_seisitu, "
    "qk_golevel, qk_sakujof, qk_tuikaf, qk_karikasi, qk_kasan, qk_out, qk_mout, qk_gakuout, "
    "qk_michi, qk_ryotan, qk_gakuichi, qk_outgaku, qk_sen, qk_outsen, qk_ami, qk_sankaku, "
    "qk_gakukak, qk_shokei, qk_oshokei, qk_kaipage, qk_kingaku1, qk_kingaku2, qk_zogen";

// Fills one record from the current row. The counter c advances with each read, so the statements
// must keep the order of kKamokuColumns.
void fetch_row(sqlite3_stmt* st, DBR_KSKAMOKU* r) {
  // Clearing first leaves no stale bytes behind short texts or in gaps between fields; the record
  // is later copied as raw memory.
  std::memset(r, 0, sizeof *r);
  int c = 0;
  column_text(st, c++, r->qk_type, sizeof r->qk_type);
  column_text(st, c++, r->qk_ptrcode, sizeof r->qk_ptrcode);
  r->qk_chohyo = static_cast<short>(sqlite3_column_int(st, c++));
  r->qk_jun = static_cast<short>(sqlite3_column_int(st, c++));
  column_text(st, c++, r->qk_kscode, sizeof r->qk_kscode);
  column_text(st, c++, r->qk_rison, sizeof r->qk_rison);
  column_text(st, c++, r->qk_name, sizeof r->qk_name);
  r->qk_seisitu = static_cast<short>(sqlite3_column_int(st, c++));
  r->qk_golevel = static_cast<short>(sqlite3_column_int(st, c++));
  column_text(st, c++, r->qk_sakujof, sizeof r->qk_sakujof);
  column_text(st, c++, r->qk_tuikaf, sizeof r->qk_tuikaf);
  column_text(st, c++, r->qk_karikasi, sizeof r->qk_karikasi);
  column_text(st, c++, r->qk_kasan, sizeof r->qk_kasan);
  column_text(st, c++, r->qk_out, sizeof r->qk_out);
  column_text(st, c++, r->qk_mout, sizeof r->qk_mout);
  column_text(st, c++, r->qk_gakuout, sizeof r->qk_gakuout);
  r->qk_michi = static_cast<short>(sqlite3_column_int(st, c++));
  r->qk_ryotan = static_cast<short>(sqlite3_column_int(st, c++));
  column_text(st, c++, r->qk_gakuichi, sizeof r->qk_gakuichi);
  column_text(st, c++, r->qk_outgaku, sizeof r->qk_outgaku);
  column_text(st, c++, r->qk_sen, sizeof r->qk_sen);
  column_text(st, c++, r->qk_outsen, sizeof r->qk_outsen);
  column_text(st, c++, r->qk_ami, sizeof r->qk_ami);
  column_text(st, c++, r->qk_sankaku, sizeof r->qk_sankaku);
  r->qk_gakukak = static_cast<short>(sqlite3_column_int(st, c++));
  column_text(st, c++, r->qk_shokei, sizeof r->qk_shokei);
  column_text(st, c++, r->qk_oshokei, sizeof r->qk_oshokei);
  column_text(st, c++, r->qk_kaipage, sizeof r->qk_kaipage);
  r->qk_kingaku1 = sqlite3_column_double(st, c++);
  r->qk_kingaku2 = sqlite3_column_double(st, c++);
  r->qk_zogen = sqlite3_column_double(st, c++);
}

// Selects the lines of one type and pattern whose statement part is named in mask, sorted by bit
// position and then by qk_jun. Returns 0 with a block and a count, -1 for bad arguments, a lost
// connection or no memory, or the SQLite code of a failed prepare or step. Once both output
// pointers are accepted, a failure leaves them at null and 0.
int expand(const char* function, DBR_KSKAMOKU** rows, int* count, const char* type, const char* pattern,
           int mask) {
  if (rows == nullptr || count == nullptr) {
    RcmPutLog(kModule, function, "argument", -1);
    return -1;
  }
  *rows = nullptr;
  *count = 0;
  if (type == nullptr || pattern == nullptr) {
    RcmPutLog(kModule, function, "argument", -1);
    return -1;
  }

  // Rows gather here first, so an error halfway through drops them all and the caller never
  // receives a partial list.
  std::vector<DBR_KSKAMOKU> got;
  // Both SQL pieces grow in the same loop. Mask 5 sets bits 0 and 2, giving the list "21, 22" and
  // the order "CASE qk_chohyo WHEN 21 THEN 0 WHEN 22 THEN 2 END". Sorting by part number alone
  // would differ: bit 0 is part 21 and bit 8 is part 1, yet 21 comes first.
  std::string parts;
  std::string order = "CASE qk_chohyo";
  for (int bit = 0; bit < 16; ++bit) {
    if ((mask & (1 << bit)) == 0) continue;
    std::string p = std::to_string(kPartOfBit[bit]);
    parts += (parts.empty() ? "" : ", ") + p;
    order += " WHEN " + p + " THEN " + std::to_string(bit);
  }
  order += " END";

  // With none of the 16 bits set there is nothing to ask for, so the call succeeds with count 0
  // even without a connection. The query leaves out lines whose qk_rison begins with "2"; coalesce
  // keeps lines where it is NULL, since a comparison with NULL would drop them.
  if (!parts.empty()) {
    if (!novik::conn::connected()) {
      RcmPutLog(kModule, function, "connection", -1);
      return -1;
    }
    // Parameters for the texts; the part list is built from numbers only.
    std::string sql = std::string("SELECT ") + kKamokuColumns +
                      " FROM dbr_kskamoku WHERE qk_type = ?1 AND qk_ptrcode = ?2 AND qk_chohyo IN (" + parts +
                      ") AND substr(coalesce(qk_rison, ''), 1, 1) <> '2' ORDER BY " + order + ", qk_jun";
    Stmt s;
    int rc = novik::conn::prepare(sql.c_str(), &s.st);
    // A zero code with a null statement also counts as a failure and is reported as -1, so the
    // caller cannot take it for success.
    if (rc != 0 || s.st == nullptr) {
      RcmPutLog(kModule, function, "prepare", rc != 0 ? rc : -1);
      return rc != 0 ? rc : -1;
    }
    std::string ut, up;
    novik::cp932::to_utf8(type, std::strlen(type), ut);
    novik::cp932::to_utf8(pattern, std::strlen(pattern), up);
    // SQLITE_TRANSIENT makes SQLite copy the text during the bind, so the statement does not
    // depend on ut and up staying alive.
    sqlite3_bind_text(s.st, 1, ut.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s.st, 2, up.c_str(), -1, SQLITE_TRANSIENT);
    for (;;) {
      rc = novik::conn::syscalls().step(s.st);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) {
        RcmPutLog(kModule, function, "step", rc);
        return rc;
      }
      // The element is created in place and then filled, which avoids copying a whole record per
      // row.
      got.emplace_back();
      fetch_row(s.st, &got.back());
    }
  }

  // Always a real block on success, so callers may realloc and free it.
  size_t n = got.empty() ? 1 : got.size();
  auto* out = static_cast<DBR_KSKAMOKU*>(std::calloc(n, sizeof(DBR_KSKAMOKU)));
  if (out == nullptr) {
    RcmPutLog(kModule, function, "malloc_DBR_KSKAMOKU", -1);
    return -1;
  }
  // Copying bytes is valid only while DBR_KSKAMOKU stays a plain record; a member with its own
  // constructor or ownership would break this and the memset in fetch_row.
  if (!got.empty()) std::memcpy(out, got.data(), got.size() * sizeof(DBR_KSKAMOKU));
  *rows = out;
  *count = static_cast<int>(got.size());
  return 0;
}

// ---------------------------------------------------------------------------
// Headings
// ---------------------------------------------------------------------------

std::mutex g_midasi_mu;
// Guarded by g_midasi_mu together with the two variables below; RsbGetMidasi holds the lock across
// both loading and lookup.
std::map<std::pair<int, int>, std::string> g_midasi;  // (set, code) -> CP932 text
// Generation of the connection last tried, whether or not its table could be read.
unsigned long g_midasi_gen = 0;
bool g_midasi_loaded = false;

// Reads the heading table of the current connection once per connection;
// without a connection (or a table there) the last texts read stay in use.
void load_midasi() {
  if (!novik::conn::connected()) return;
  unsigned long gen = novik::conn::generation();
  if (g_midasi_loaded && gen == g_midasi_gen) return;
  // Noted before the read. If texts from an earlier connection are already loaded, a failed read
  // is not repeated for this one; while nothing has ever been loaded, each call tries again.
  g_midasi_gen = gen;
  Stmt s;
  if (novik::conn::prepare("SELECT md_set, md_code, md_text FROM ks_midasi", &s.st) != 0 || s.st == nullptr)
    return;
  // Read into a separate map so that a failing step cannot leave g_midasi half filled.
  std::map<std::pair<int, int>, std::string> m;
  int rc;
  while ((rc = novik::conn::syscalls().step(s.st)) == SQLITE_ROW) {
    const unsigned char* u = sqlite3_column_text(s.st, 2);
    std::string t;
    if (u != nullptr) novik::cp932::from_utf8(reinterpret_cast<const char*>(u), t);
    // If a set and code pair occurs twice, the row read last wins.
    m[{sqlite3_column_int(s.st, 0), sqlite3_column_int(s.st, 1)}] = t;
  }
  // Only a complete read with at least one row replaces the current texts.
  if (rc != SQLITE_DONE || m.empty()) return;
  g_midasi = std::move(m);
  g_midasi_loaded = true;
}

// ---------------------------------------------------------------------------
// Period texts
// ---------------------------------------------------------------------------

struct Ymd {
  int y = 0, m = 0, d = 0;
};

// The month must be 1 to 12, as it indexes the table directly. By the century rule 1900 has 28
// days in February and 2000 has 29.
int days_in(int y, int m) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[m - 1];
}

// "YYYYMMDD", or three numbers with separators ("YYYY/MM/DD", "YYYY-M-D").
bool parse_date(const char* s, Ymd* out) {
  if (s == nullptr) return false;
  std::vector<std::string> groups;
  std::string cur;
  for (const char* p = s; *p != '\0'; ++p) {
    if (*p >= '0' && *p <= '9') {
      cur += *p;
    } else if (*p == ' ') {
      // A blank does not end a group, so "2024/ 4/ 1" gives 2024, 4 and 1, and "2024 0401" is read
      // as the eight-digit form.
      continue;
    } else {
      // Empty groups are not stored, so several separator bytes in a row, or one at the start, do
      // no harm.
      if (!cur.empty()) groups.push_back(cur);
      cur.clear();
    }
  }
  if (!cur.empty()) groups.push_back(cur);
  Ymd v;
  if (groups.size() == 1 && groups[0].size() == 8) {
    v.y = std::atoi(groups[0].substr(0, 4).c_str());
    v.m = std::atoi(groups[0].substr(4, 2).c_str());
    v.d = std::atoi(groups[0].substr(6, 2).c_str());
  } else if (groups.size() == 3 && groups[0].size() == 4 && groups[1].size() <= 2 && groups[2].size() <= 2) {
    v.y = std::atoi(groups[0].c_str());
    v.m = std::atoi(groups[1].c_str());
    v.d = std::atoi(groups[2].c_str());
  } else {
    return false;
  }
  // The month is tested before days_in is called, which keeps its table index in range. The lower
  // limit matches the first year in era_date's table.
  if (v.y < 1868 || v.m < 1 || v.m > 12 || v.d < 1 || v.d > days_in(v.y, v.m)) return false;
  *out = v;
  return true;
}

// Packs a date into a number that sorts like the calendar: 1 May 2019 becomes 20190501, directly
// comparable with the era starts.
int ymd_key(const Ymd& v) {
  return v.y * 10000 + v.m * 100 + v.d;
}

// The date with the era in front: "令和 6年 4月 1日" (16 bytes; year 1 is 元).
std::string era_date(const Ymd& v) {
  struct Era {
    int from;
    const char* name;
  };
  static const Era kEras[] = {
      {20190501, "令和"}, {19890108, "平成"}, {19261225, "昭和"}, {19120730, "大正"}, {18680101, "明治"}};
  // The oldest era is the fallback; the table runs from newest to oldest, so the first start not
  // after the date is the right one.
  const Era* e = &kEras[4];
  for (const Era& x : kEras) {
    if (ymd_key(v) >= x.from) {
      e = &x;
      break;
    }
  }
  // An era's first calendar year counts as 1, however late it began. 7 January 1989 still falls
  // under 19261225 and gives 1989 - 1926 + 1 = 64; the next day matches 19890108 and gives 1.
  int ey = v.y - e->from / 10000 + 1;
  char yy[8];
  if (ey == 1)
    std::snprintf(yy, sizeof yy, "元");
  else
    std::snprintf(yy, sizeof yy, "%2d", ey % 100);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s%s年%2d月%2d日", e->name, yy, v.m, v.d);
  return buf;
}

std::string western_date(const Ymd& v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d年%2d月%2d日", v.y, v.m, v.d);
  return buf;
}

// One field: the mark (自 or 至), two blanks (four for the western style), the
// date. Written in CP932, at most 20 bytes.
void edit_field(char* field, const char* date, const char* mark, short style) {
  // The whole field is cleared first, so a missing or invalid date leaves it empty, without even
  // the mark.
  std::memset(field, 0, RSB_KIKAN_FIELD);
  Ymd v;
  if (!parse_date(date, &v)) return;
  // Both styles come to the same width in CP932: 2 bytes of mark, 2 blanks and 16 bytes of date,
  // or 2, 4 and 14.
  std::string u = std::string(mark) + (style == 1 ? "  " + era_date(v) : "    " + western_date(v));
  std::string s;
  novik::cp932::from_utf8(u, s);
  novik::cp932::copy_field(field, RSB_KIKAN_TEXT + 1, s.data(), s.size());
}

// The date months later (earlier when negative); a day that the month lacks
// runs on into the next month (29 February + 12 months is 1 March).
Ymd add_months(Ymd v, int months) {
  // Counts months from year 0 with January as 0, so the year carry falls out of the division.
  // February 2024 plus 12 is 24301, which splits into year 2025 and remainder 1, February again.
  int idx = v.y * 12 + (v.m - 1) + months;
  v.y = idx / 12;
  v.m = idx % 12 + 1;
  // Runs once, as the excess is at most 3 days and always fits in the following month.
  if (v.d > days_in(v.y, v.m)) {
    v.d -= days_in(v.y, v.m);
    if (++v.m > 12) {
      v.m = 1;
      ++v.y;
    }
  }
  return v;
}

// Meant for a step of 1 or -1: it crosses at most one month boundary and then sets the first or
// last day outright, so a larger step would lose days. One day before 1 March 2024 is 29 February.
Ymd add_day(Ymd v, int step) {
  v.d += step;
  if (v.d < 1) {
    if (--v.m < 1) {
      v.m = 12;
      --v.y;
    }
    v.d = days_in(v.y, v.m);
  } else if (v.d > days_in(v.y, v.m)) {
    v.d = 1;
    if (++v.m > 12) {
      v.m = 1;
      ++v.y;
    }
  }
  return v;
}

// ---------------------------------------------------------------------------
// Vertical headings
// ---------------------------------------------------------------------------

constexpr int kTateCount = 11;

// Returns the same table on every call; its texts point into static storage, so callers must not
// free them.
TATE_MIDASI* tate_table() {
  // 0 and 1 head the income and expenditure groups; 2 to 5 the sections of
  // the fund statements, 6 to 10 those of the statement of business
  // activities, each beside the section it names.
  static const char* const kTexts[kTateCount] = {"収入",
                                                 "支出",
                                                 "事業活動収支の部",
                                                 "施設整備等収支の部",
                                                 "財務活動収支の部",
                                                 "その他の活動収支の部",
                                                 "介護保険事業活動収支の部",
                                                 "その他の事業活動収支の部",
                                                 "事業活動外収支の部",
                                                 "特別収支の部",
                                                 "繰越活動収支差額の部"};
  static std::string storage[kTateCount];
  static TATE_MIDASI table[kTateCount + 1];
  static std::once_flag once;
  // The conversion runs once even when several threads arrive together, and the others wait until
  // the table is complete.
  std::call_once(once, [] {
    for (int i = 0; i < kTateCount; ++i) {
      novik::cp932::from_utf8(kTexts[i], storage[i]);
      // Counts characters, not bytes: a lead byte also skips its trail byte, so the four bytes of
      // the first text count as 2.
      int chars = 0;
      for (size_t k = 0; k < storage[i].size(); ++k, ++chars)
        if (novik::cp932::is_lead(static_cast<unsigned char>(storage[i][k]))) ++k;
      table[i].text = storage[i].data();
      table[i].count = chars;
    }
    // The extra last entry has a null text and marks the end for callers that walk the table
    // without a count.
    table[kTateCount].text = nullptr;
    table[kTateCount].count = 0;
  });
  return table;
}

}  // namespace

// ---------------------------------------------------------------------------
// Entry points
// ---------------------------------------------------------------------------

int RsbInit(const char* key) {
  // A null key still resets all the state and is then reported as -1.
  g_key = key != nullptr ? key : "";
  g_tables.clear();
  g_period = 0;
  return key != nullptr ? 0 : -1;
}

int RsbSetTable(const char* title, const char* table) {
  (void)title;
  if (table == nullptr || table[0] == '\0') {
    RcmPutLog(kModule, "RsbSetTable", "table", -1);
    return -1;
  }
  // Holds at most 64 names; further ones are ignored and the call still returns 0. Repeated names
  // are kept.
  if (g_tables.size() < 64) g_tables.emplace_back(table);
  return 0;
}

int RsbSetPeriod(const char* title, int zero, short period) {
  (void)title;
  (void)zero;
  g_period = period;
  return 0;
}

int RsbKsTenkai2(DBR_KSKAMOKU** rows, int* count, const char* type, const char* pattern, int mask, int flag) {
  (void)flag;
  return expand("RsbKsTenkai2", rows, count, type, pattern, mask);
}

int RsbKsTenkai3(DBR_KSKAMOKU** rows, int* count, const char* type, const char* pattern, int mask, int flag) {
  (void)flag;
  return expand("RsbKsTenkai3", rows, count, type, pattern, mask);
}

int RsbCommitWork(void) {
  // The list is emptied whatever the outcome of the commit.
  g_tables.clear();
  sqlite3* db = novik::conn::db();
  // Autocommit on means no transaction is open, and COMMIT would then be an error; that case and
  // having no database both count as success.
  if (db == nullptr || sqlite3_get_autocommit(db) != 0) return 0;
  char* err = nullptr;
  int rc = novik::conn::syscalls().exec(db, "COMMIT", nullptr, nullptr, &err);
  sqlite3_free(err);
  if (rc != SQLITE_OK) {
    RcmPutLog(kModule, "RsbCommitWork", "COMMIT", rc);
    return rc;
  }
  return 0;
}

int RsbGetMidasi(short set, const short* codes, short count, char (*out)[RSB_MIDASI_LEN]) {
  if (out == nullptr || count < 0) return -1;
  // Every slot is emptied before the remaining checks, so the texts can be read even after an
  // error or for a code that is not found.
  for (int i = 0; i < count; ++i) out[i][0] = '\0';
  if (count > 0 && codes == nullptr) return -1;
  // Held to the end, since another thread's load could replace the map while its texts are being
  // copied.
  std::lock_guard<std::mutex> lock(g_midasi_mu);
  load_midasi();
  int missing = 0;
  for (int i = 0; i < count; ++i) {
    auto it = g_midasi.find({set, codes[i]});
    if (it == g_midasi.end()) {
      ++missing;
      continue;
    }
    novik::cp932::copy_field(out[i], RSB_MIDASI_LEN, it->second.data(), it->second.size());
  }
  // 100 reports that at least one code had no text; the others are still filled in. Three codes
  // with one unknown give two texts, one empty slot and 100.
  return missing == 0 ? 0 : 100;
}

TATE_MIDASI* RsbGetTateMidasi(void) {
  return tate_table();
}

// Returns two fixed-size fields side by side, the start at offset 0 and the end at
// RSB_KIKAN_FIELD. The area belongs to the calling thread and is overwritten by its next call, so
// a result needed longer must be copied.
char* RsbEditKikan(const char* from, const char* to, short style) {
  thread_local char area[2 * RSB_KIKAN_FIELD];
  edit_field(area, from, "自", style);
  edit_field(area + RSB_KIKAN_FIELD, to, "至", style);
  return area;
}

int RsbGetYosanKikan(char* from_out, char* to_out, int a, int b, int c, const void* kaisha, void* work) {
  (void)a;
  (void)b;
  (void)c;
  (void)work;
  if (from_out != nullptr) from_out[0] = '\0';
  if (to_out != nullptr) to_out[0] = '\0';
  if (from_out == nullptr || to_out == nullptr || kaisha == nullptr) return -1;
  const auto* k = static_cast<const DAT_KAISHA*>(kaisha);
  // One byte longer than the record's field and zero-filled, so parse_date finds a terminator even
  // when the field is full.
  char f[sizeof k->ka_yosan_from + 1] = {};
  char t[sizeof k->ka_yosan_to + 1] = {};
  std::memcpy(f, k->ka_yosan_from, sizeof k->ka_yosan_from);
  std::memcpy(t, k->ka_yosan_to, sizeof k->ka_yosan_to);
  // The budget covers the whole business year (periods 1 to 13): twelve
  // months from its first day, or back from its last day.
  Ymd from, to;
  // The start date has priority. 20240401 moves to 20250401 and back one day to 20250331. Only if
  // it is invalid is the start worked out from the end: 20250331 becomes 20250401, then 20240401.
  if (parse_date(f, &from)) {
    to = add_day(add_months(from, 12), -1);
  } else if (parse_date(t, &to)) {
    from = add_months(add_day(to, 1), -12);
  } else {
    return 100;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", from.y % 10000, from.m % 100, from.d % 100);
  // Nine bytes are the eight digits and the terminator, so each output needs at least that much
  // room.
  std::memcpy(from_out, buf, 9);
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", to.y % 10000, to.m % 100, to.d % 100);
  std::memcpy(to_out, buf, 9);
  return 0;
}

// Marks an item for fitting when its text has more bytes than width; the text itself is not
// changed. A text of exactly width bytes is left alone, and every path returns 0.
int RsbFitMoji(PRT_MOJI* item, int width) {
  if (item == nullptr || width <= 0 || item->text == nullptr) return 0;
  // Items with either of these settings keep their place and width however long the text is.
  if ((item->attr & 0xFFFF) == 0x4002 || item->num_flg == 0x8000) return 0;
  if (static_cast<int>(std::strlen(item->text)) <= width) return 0;
  item->place = 2;
  item->width = width;
  return 0;
}

// Limits the text to width bytes, then divides it at cols. "ABCDEFGHIJ" with width 8 and cols 5
// gives "ABCDE" and "FGH". No buffer sizes are passed, so the caller must provide room for the
// pieces and their terminators.
int RsbSplitText(const char* text, int width, int cols, char* first, char* rest) {
  if (first != nullptr) first[0] = '\0';
  if (rest != nullptr) rest[0] = '\0';
  if (text == nullptr || first == nullptr || rest == nullptr) return -1;
  size_t n = std::strlen(text);
  // A width of zero or less means no limit.
  if (width > 0 && static_cast<size_t>(width) < n) n = novik::cp932::cut_len(text, n, width);
  // With cols at zero or less, first stays empty and the whole limited text goes to rest.
  size_t cut = cols > 0 ? novik::cp932::cut_len(text, n, static_cast<size_t>(cols)) : 0;
  std::memcpy(first, text, cut);
  first[cut] = '\0';
  std::memmove(rest, text + cut, n - cut);
  rest[n - cut] = '\0';
  return 0;
}

int RsbShowMsg(const char* caption, const char* text) {
  novik::win::box("RsbShowMsg", caption, text, WIN_MB_OK | WIN_MB_ICONINFORMATION);
  return 0;
}

int RsbAskMsg(const char* caption, const char* text, int buttons) {
  (void)buttons;
  int v = novik::win::box("RsbAskMsg", caption, text, WIN_MB_OKCANCEL | WIN_MB_ICONQUESTION);
  // Any answer other than OK, including a closed or failed box, becomes 2.
  return v == WIN_IDOK ? 1 : 2;
}

int RsbPrtOpen(void* instance, const char* title, const char* title2, const char* dest, const char* printer,
               int paper, int orient, int job, int item1130, const short* cont) {
  (void)instance;
  (void)title;
  (void)title2;
  // The print conditions' text may carry blanks; an empty one prints. Any
  // other text goes on as it is (the print service shows it, never prints).
  std::string want = dest != nullptr ? dest : "";
  while (!want.empty() && (want.back() == ' ' || want.back() == '\t')) want.pop_back();
  while (!want.empty() && want.front() == ' ') want.erase(0, 1);
  // Points into want, which must therefore stay unchanged until the job is opened. Case is
  // ignored, so " printer " is passed on as "PRINTER".
  const char* d = want.c_str();
  if (want.empty() || strcasecmp(d, "PRINTER") == 0)
    d = "PRINTER";
  else if (strcasecmp(d, "DISPLAY") == 0)
    d = "DISPLAY";
  // Large enough for any 32-bit int with its sign and terminator.
  char job_text[16];
  std::snprintf(job_text, sizeof job_text, "%d", job);
  PRT_JOB_INFO info{};
  info.paper = paper;
  info.orient = orient;
  info.dest = d;
  // A null pointer and a zero value both mean 0; any other value is reduced to 1.
  info.cont = cont != nullptr && *cont != 0 ? 1 : 0;
  info.job = job_text;
  info.printer = printer != nullptr ? printer : "";
  info.item1130 = item1130;
  // The destination and job texts may lie in local variables, so the pointers in info hold good
  // only until this function returns.
  int rc = PrtOpenJob(&info);
  if (rc != 0) RcmPutLog(kModule, "RsbPrtOpen", "PrtOpenJob", rc);
  return rc;
}
