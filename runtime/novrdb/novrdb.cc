// NOVRDB, the package database service.
//
// The file is divided into: the connection calls (delegated to the
// connection core), the small statement helpers (prepare on the current
// connection, bind CP932 keys as UTF-8, copy UTF-8 columns into CP932 fields
// cut at a character boundary), the cursor scans, and the record reads, one
// function per record in the order of novrdb.h.
//
// Every key is bound as a parameter; no text of a caller ever becomes part
// of an SQL text. A record is written only when the read succeeds (zeroed,
// then filled), so a failed read leaves the caller's record as it was.

#include "novrdb.h"

#include <sqlite3.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "cp932.h"
#include "novik_conn.h"
#include "novrsb.h"

namespace novrdb {

// Result codes besides 0 (done) and 100 (no row).
constexpr int RDB_NOCONN = -1;  // no current connection
constexpr int RDB_SQL = -2;     // the statement could not be prepared (missing table)
constexpr int RDB_STEP = -3;    // the database failed while reading
constexpr int RDB_ARG = -4;     // a null record or argument
constexpr int RDB_NOSHM = -5;   // no office shared-memory context
constexpr int RDB_NOTFOUND = 100;

// One prepared statement on the current connection, finalized on scope exit.
class Stmt {
 public:
  Stmt() = default;
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  ~Stmt() {
    if (st_) sqlite3_finalize(st_);
  }

  // 0, RDB_NOCONN or RDB_SQL.
  int prepare(const char* sql) {
    if (!novik::conn::connected() || !novik::conn::db()) return RDB_NOCONN;
    if (novik::conn::prepare(sql, &st_) != 0 || !st_) return RDB_SQL;
    return 0;
  }

  // Binds a CP932 text (null counts as "") as UTF-8.
  void text(int i, const char* cp) {
    std::string u;
    if (cp && !novik::cp932::to_utf8(cp, std::strlen(cp), u))
      RcmPutLog("novrdb", "key", "invalid CP932 text", -1);  // what converted is bound
    sqlite3_bind_text(st_, i, u.c_str(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
  }
  void num(int i, long long v) { sqlite3_bind_int64(st_, i, v); }

  // SQLITE_ROW -> 0, SQLITE_DONE -> 100, else RDB_STEP.
  int step() {
    int rc = novik::conn::syscalls().step(st_);
    if (rc == SQLITE_ROW) return 0;
    if (rc == SQLITE_DONE) return RDB_NOTFOUND;
    return RDB_STEP;
  }

  // Column c into a CP932 field of `size` bytes (NULL gives "").
  void field(int c, char* dst, size_t size) const {
    std::memset(dst, 0, size);
    const unsigned char* u = sqlite3_column_text(st_, c);
    if (!u) return;
    const char* t = reinterpret_cast<const char*>(u);
    size_t n = static_cast<size_t>(sqlite3_column_bytes(st_, c));
    // Codes and flags are ASCII, which is the same in both encodings.
    bool ascii = true;
    for (size_t i = 0; i < n && ascii; ++i) ascii = static_cast<unsigned char>(t[i]) < 0x80;
    if (ascii) {
      novik::cp932::copy_field(dst, size, t, n);
      return;
    }
    std::string cp;
    if (!novik::cp932::from_utf8(std::string(t, n), cp))
      RcmPutLog("novrdb", "field", "text not convertible to CP932", -1);  // cut where it stopped
    novik::cp932::copy_field(dst, size, cp.data(), cp.size());
  }
  int i32(int c) const {
    long long v = sqlite3_column_int64(st_, c);
    return static_cast<int>(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v);
  }
  short i16(int c) const {
    long long v = sqlite3_column_int64(st_, c);
    return static_cast<short>(v < SHRT_MIN ? SHRT_MIN : v > SHRT_MAX ? SHRT_MAX : v);
  }
  double dbl(int c) const { return sqlite3_column_double(st_, c); }

 private:
  sqlite3_stmt* st_ = nullptr;
};

#define FIELD(s, c, member) (s).field((c), (member), sizeof(member))

// Snapshot of one cursor scan: the rows of the query made when the cursor
// was 0, valid for the connection it was read on and the arguments it was
// read for. A scan whose connection changed reads again.
template <class Rec>
struct Scan {
  unsigned long gen = 0;
  std::string key;
  bool ready = false;
  std::vector<Rec> rows;
};

// Serves row *cursor of the snapshot, reading it first when needed.
template <class Rec, class Load>
static int scan_next(Scan<Rec>& sc, const std::string& key, short* cursor, Rec* rec, Load load) {
  if (!rec || !cursor) return RDB_ARG;
  if (*cursor < 0) return RDB_ARG;
  if (!novik::conn::connected()) {
    sc.ready = false;
    return RDB_NOCONN;
  }
  if (*cursor == 0 || !sc.ready || sc.key != key || sc.gen != novik::conn::generation()) {
    sc.ready = false;
    sc.rows.clear();
    int rc = load(sc.rows);
    if (rc != 0) return rc;
    sc.ready = true;
    sc.key = key;
    sc.gen = novik::conn::generation();
  }
  // A short cursor reaches 32767 rows; the rows past it end the scan
  // rather than repeat.
  size_t i = static_cast<size_t>(*cursor);
  if (i >= sc.rows.size() || *cursor == SHRT_MAX) return RDB_NOTFOUND;
  *rec = sc.rows[i];
  ++*cursor;
  return 0;
}

// Runs a one-row read: prepare, bind, step; on a row zeroes the record and
// lets `put` fill it.
template <class Rec, class Bind, class Put>
static int read_one(Rec* rec, const char* sql, Bind bind, Put put) {
  if (!rec) return RDB_ARG;
  Stmt s;
  int rc = s.prepare(sql);
  if (rc != 0) return rc;
  bind(s);
  rc = s.step();
  if (rc != 0) return rc;
  std::memset(static_cast<void*>(rec), 0, sizeof *rec);
  put(s, *rec);
  return 0;
}

static std::string key_text(const char* s) {
  return s ? std::string(s) : std::string();
}

// ---------------------------------------------------------------------------
// Department arrays handed out by RdbGetBumonMap. They are never freed: the
// breakdown columns point into them until the process ends.
// ---------------------------------------------------------------------------
struct BumonStore {
  std::vector<std::vector<DAT_BUMON>*> bumon;
  std::vector<std::vector<DAT_BUMON_MAP>*> maps;
};
static BumonStore* bumon_store() {
  static BumonStore* store = new BumonStore;
  return store;
}

}  // namespace novrdb

using namespace novrdb;

// ---------------------------------------------------------------------------
// Connection
// ---------------------------------------------------------------------------

int RdbConnect(const char* name) {
  if (!name) {
    novik::conn::release();
    return RDB_ARG;
  }
  int rc = novik::conn::connect(name);
  if (rc != 0 || !novik::conn::connected()) {
    // Nothing may be read from the previous or a half-made connection.
    if (novik::conn::connected()) novik::conn::release();
    return rc != 0 ? rc : RDB_NOCONN;
  }
  // the log shows the road through the databases, not only its failures
  std::string label = "connect: " + novik::conn::owner();
  RcmPutLog("novik", "RdbConnect", label.c_str(), 0);
  return 0;
}

int RdbRelease() {
  std::string label = "release: " + novik::conn::owner();
  bool was = novik::conn::connected();
  int rc = novik::conn::release();
  if (was) RcmPutLog("novik", "RdbRelease", label.c_str(), rc);
  return rc;
}

int RdbGetDbType() {
  return 2;
}

// ---------------------------------------------------------------------------
// Master records
// ---------------------------------------------------------------------------

int RdbGetTitle(DAT_TITLE* rec, int key, int /*size*/, int* out) {
  int rc = read_one(
      rec, "select tt_key, tt_code, tt_title, tt_pgm_id from dat_title where tt_key = ?",
      [&](Stmt& s) { s.num(1, key); },
      [](Stmt& s, DAT_TITLE& r) {
        r.tt_key = s.i32(0);
        FIELD(s, 1, r.tt_code);
        FIELD(s, 2, r.tt_title);
        r.tt_pgm_id = s.i16(3);
      });
  if (rc == 0 && out) *out = 0;
  return rc;
}

int RdbGetJimusho(DAT_JIMUSHO* rec) {
  return read_one(
      rec, "select jm_text from dat_jimusho order by jm_id limit 1", [](Stmt&) {},
      [](Stmt& s, DAT_JIMUSHO& r) { FIELD(s, 0, r.jm_text); });
}

int RdbGetKaisha(DAT_KAISHA* rec) {
  return read_one(
      rec,
      "select ka_kisu, ka_code, ka_name, ka_yosan_from, ka_yosan_to from dat_kaisha "
      "order by ka_id limit 1",
      [](Stmt&) {},
      [](Stmt& s, DAT_KAISHA& r) {
        r.ka_kisu = s.i16(0);
        FIELD(s, 1, r.ka_code);
        FIELD(s, 2, r.ka_name);
        FIELD(s, 3, r.ka_yosan_from);
        FIELD(s, 4, r.ka_yosan_to);
      });
}

int RdbGetPbksOut(DAT_PBKSOUT* rec) {
  return read_one(
      rec,
      "select pb_kamoku, pb_goukei, pb_sou_kamoku, pb_sou_goukei from dat_pbksout "
      "order by pb_id limit 1",
      [](Stmt&) {},
      [](Stmt& s, DAT_PBKSOUT& r) {
        r.pb_kamoku = s.i16(0);
        r.pb_goukei = s.i16(1);
        r.pb_sou_kamoku = s.i16(2);
        r.pb_sou_goukei = s.i16(3);
      });
}

int RdbGetSokatu(DBC_SOKATU* rec, short* cursor, int* hoid) {
  static Scan<DBC_SOKATU> sc;
  if (!hoid) return RDB_ARG;
  int id = *hoid;
  return scan_next(sc, std::to_string(id), cursor, rec, [id](std::vector<DBC_SOKATU>& rows) {
    Stmt s;
    int rc = s.prepare(
        "select ss_hoid, ss_shuyaku, ss_out, ss_name from dbc_sokatu where ss_hoid = ? "
        "order by ss_out, ss_shuyaku");
    if (rc != 0) return rc;
    s.num(1, id);
    while ((rc = s.step()) == 0) {
      DBC_SOKATU r{};
      r.ss_hoid = s.i32(0);
      r.ss_shuyaku = s.i32(1);
      r.ss_out = s.i16(2);
      FIELD(s, 3, r.ss_name);
      rows.push_back(r);
    }
    return rc == RDB_NOTFOUND ? 0 : rc;
  });
}

int RdbGetHjkanri(DBC_HJKANRI* rec, short* cursor, int* hoid) {
  static Scan<DBC_HJKANRI> sc;
  if (!hoid) return RDB_ARG;
  int id = *hoid;
  return scan_next(sc, std::to_string(id), cursor, rec, [id](std::vector<DBC_HJKANRI>& rows) {
    Stmt s;
    int rc =
        s.prepare("select hj_hoid, hj_kaid, hj_shuyaku from dbc_hjkanri where hj_hoid = ? order by hj_kaid");
    if (rc != 0) return rc;
    s.num(1, id);
    while ((rc = s.step()) == 0) {
      DBC_HJKANRI r{};
      r.hj_hoid = s.i32(0);
      r.hj_kaid = s.i32(1);
      r.hj_shuyaku = s.i32(2);
      rows.push_back(r);
    }
    return rc == RDB_NOTFOUND ? 0 : rc;
  });
}

int RdbGetKaiKanri(DBC_KAIKANRI* rec, int kaid) {
  return read_one(
      rec, "select ka_id, ka_dbname from dbc_kaikanri where ka_id = ?", [&](Stmt& s) { s.num(1, kaid); },
      [](Stmt& s, DBC_KAIKANRI& r) {
        r.ka_id = s.i32(0);
        FIELD(s, 1, r.ka_dbname);
      });
}

int RdbGetUNaiyo(DAT_UNAIYO* rec, short code) {
  return read_one(
      rec, "select un_value from dat_unaiyo where un_code = ?", [&](Stmt& s) { s.num(1, code); },
      [&](Stmt& s, DAT_UNAIYO& r) {
        r.un_code = code;
        r.un_value = s.i16(0);
      });
}

// The office context reads the office database, which must be the current
// connection: the context is only a handle, the records come from there.
// (Owners are unique within a source; the owner part is what tells.)
static bool office_current(const OFC_SHM* shm) {
  if (shm->os_handle == 0) return false;
  if (!shm->os_name || !*shm->os_name) return true;
  std::string owner, dir;
  if (novik::conn::resolve(shm->os_name, owner, dir) != 0) return true;
  return novik::conn::connected() && owner == novik::conn::owner();
}

int RdmGetCKaisha(OFC_SHM* shm, int company_no, DAT_CKAISHA* rec) {
  if (!shm) return RDB_ARG;
  if (!office_current(shm)) return RDB_NOSHM;
  return read_one(
      rec, "select ck_kaid, ck_code, ck_name, ck_syskind from dat_ckaisha where ck_kaid = ?",
      [&](Stmt& s) { s.num(1, company_no); },
      [](Stmt& s, DAT_CKAISHA& r) {
        r.ck_kaid = s.i32(0);
        FIELD(s, 1, r.ck_code);
        FIELD(s, 2, r.ck_name);
        r.ck_syskind = s.i16(3);
      });
}

int RdmGetHojin(OFC_SHM* shm, DAT_HOJIN* rec, int hoid) {
  if (!shm) return RDB_ARG;
  if (!office_current(shm)) return RDB_NOSHM;
  return read_one(
      rec, "select hn_hoid, hn_code, hn_name from dat_hojin where hn_hoid = ?",
      [&](Stmt& s) { s.num(1, hoid); },
      [](Stmt& s, DAT_HOJIN& r) {
        r.hn_hoid = s.i32(0);
        FIELD(s, 1, r.hn_code);
        FIELD(s, 2, r.hn_name);
      });
}

// ---------------------------------------------------------------------------
// Balances and departments
// ---------------------------------------------------------------------------

int RdbGetZandaka(DAT_ZANDAKA* rec, const char* kind, int level, const char* mcode, const char* scode) {
  if (!rec || !kind || !mcode) return RDB_ARG;
  Stmt s;
  int rc = s.prepare(
      "select zn_pair, zn_first, zn_second from dat_zandaka where zn_kind = ? and zn_level = ? "
      "and zn_mcode = ? and zn_scode = ? order by zn_pair");
  if (rc != 0) return rc;
  s.text(1, kind);
  s.num(2, level);
  s.text(3, mcode);
  s.text(4, scode ? scode : "");
  DAT_ZANDAKA r{};
  int rows = 0;
  while ((rc = s.step()) == 0) {
    int p = s.i32(0);
    if (p < 0 || p > 14) continue;
    r.zan_pair[p][0] = s.dbl(1);
    r.zan_pair[p][1] = s.dbl(2);
    ++rows;
  }
  if (rc != RDB_NOTFOUND) return rc;
  if (rows == 0) return RDB_NOTFOUND;
  novik::cp932::copy_field(r.zn_kind, sizeof r.zn_kind, kind, std::strlen(kind));
  r.zn_level = static_cast<short>(level);
  novik::cp932::copy_field(r.zn_mcode, sizeof r.zn_mcode, mcode, std::strlen(mcode));
  if (scode) novik::cp932::copy_field(r.zn_scode, sizeof r.zn_scode, scode, std::strlen(scode));
  *rec = r;
  return 0;
}

int RdbGetBumonMap(int mode, int hoid, int* map_cnt, DAT_BUMON_MAP** map, int* bumon_cnt, DAT_BUMON** bumon) {
  if (map_cnt) *map_cnt = 0;
  if (map) *map = nullptr;
  if (bumon_cnt) *bumon_cnt = 0;
  if (bumon) *bumon = nullptr;
  if (!map_cnt || !map || !bumon_cnt || !bumon) return RDB_ARG;

  // mode -1 reads every office of the corporation; a unit key reads that
  // office only.
  auto* depts = new std::vector<DAT_BUMON>;
  auto* entries = new std::vector<DAT_BUMON_MAP>;
  bumon_store()->bumon.push_back(depts);
  bumon_store()->maps.push_back(entries);

  Stmt s;
  int rc = s.prepare(
      "select bm_shuyaku, bm_code, bm_hoid, bm_name from dat_bumon where bm_hoid = ? "
      "and (? = -1 or bm_shuyaku = ?) order by bm_shuyaku, bm_jun, bm_code");
  if (rc != 0) return rc;
  s.num(1, hoid);
  s.num(2, mode);
  s.num(3, mode);
  while ((rc = s.step()) == 0) {
    DAT_BUMON r{};
    r.bm_shuyaku = s.i32(0);
    r.bm_code = s.i32(1);
    r.bm_hoid = s.i32(2);
    FIELD(s, 3, r.bm_name);
    depts->push_back(r);
  }
  if (rc != RDB_NOTFOUND) return rc;

  Stmt m;
  rc = m.prepare(
      "select bp_shuyaku, bp_code, bp_kaid, bp_bmcode, bp_hoid from dat_bumon_map where bp_hoid = ? "
      "and (? = -1 or bp_shuyaku = ?) order by bp_shuyaku, bp_kaid, bp_code, bp_bmcode");
  if (rc != 0) return rc;
  m.num(1, hoid);
  m.num(2, mode);
  m.num(3, mode);
  while ((rc = m.step()) == 0) {
    DAT_BUMON_MAP r{};
    r.bp_shuyaku = m.i32(0);
    r.bp_code = m.i32(1);
    r.bp_kaid = m.i32(2);
    FIELD(m, 3, r.bp_bmcode);
    r.bp_hoid = m.i32(4);
    entries->push_back(r);
  }
  if (rc != RDB_NOTFOUND) return rc;

  *bumon_cnt = static_cast<int>(depts->size());
  *bumon = depts->empty() ? nullptr : depts->data();
  *map_cnt = static_cast<int>(entries->size());
  *map = entries->empty() ? nullptr : entries->data();
  return 0;
}

// ---------------------------------------------------------------------------
// Statement tables
// ---------------------------------------------------------------------------

static int ks_title(DAT_KSTITLE* rec, const char* type, const char* ptrcode, short shurui,
                    const char* kkijyun) {
  if (!type || !ptrcode) return RDB_ARG;
  // The pattern's own row wins over the general row of pattern "0".
  const char* sql_any =
      "select qt_type, qt_ptrcode, qt_shurui, qt_title from dbr_kstitle "
      "where qt_type = ? and (qt_ptrcode = ? or qt_ptrcode = '0') and qt_shurui = ? "
      "order by case when qt_ptrcode = ? then 0 else 1 end, qt_kkijyun, qt_jun limit 1";
  const char* sql_std =
      "select qt_type, qt_ptrcode, qt_shurui, qt_title from dbr_kstitle "
      "where qt_type = ? and (qt_ptrcode = ? or qt_ptrcode = '0') and qt_shurui = ? "
      "and qt_kkijyun = ? order by case when qt_ptrcode = ? then 0 else 1 end, qt_jun limit 1";
  return read_one(
      rec, kkijyun ? sql_std : sql_any,
      [&](Stmt& s) {
        s.text(1, type);
        s.text(2, ptrcode);
        s.num(3, shurui);
        if (kkijyun) {
          s.text(4, kkijyun);
          s.text(5, ptrcode);
        } else {
          s.text(4, ptrcode);
        }
      },
      [](Stmt& s, DAT_KSTITLE& r) {
        FIELD(s, 0, r.qt_type);
        FIELD(s, 1, r.qt_ptrcode);
        r.qt_shurui = s.i16(2);
        FIELD(s, 3, r.qt_title);
      });
}

int RdbGetKsTitle(DAT_KSTITLE* rec, const char* type, const char* ptrcode, short shurui) {
  return ks_title(rec, type, ptrcode, shurui, nullptr);
}

int RdbGetKsTitle2(DAT_KSTITLE* rec, const char* type, const char* ptrcode, short shurui, short kkijyun) {
  std::string k = std::to_string(kkijyun);
  return ks_title(rec, type, ptrcode, shurui, k.c_str());
}

int RdbGetKsShuPrt(DAT_KSSHUPTR* rec, const char* type, const char* ptrcode) {
  if (!type || !ptrcode) return RDB_ARG;
  return read_one(
      rec,
      "select p.qp_type, p.qp_ptrcode, p.qp_name, coalesce(d.qp_keta, 0) from dbr_ksshuptr p "
      "left outer join dat_ksshuptr d on (d.qp_type = p.qp_type and d.qp_ptrcode = p.qp_ptrcode) "
      "where p.qp_type = ? and p.qp_ptrcode = ?",
      [&](Stmt& s) {
        s.text(1, type);
        s.text(2, ptrcode);
      },
      [](Stmt& s, DAT_KSSHUPTR& r) {
        FIELD(s, 0, r.qp_type);
        FIELD(s, 1, r.qp_ptrcode);
        FIELD(s, 2, r.qp_name);
        r.qp_keta = s.i16(3);
      });
}

// Columns of dbr_kskamoku in table order, as DBR_KSKAMOKU holds them.
static void put_kskamoku(const Stmt& s, DBR_KSKAMOKU& r) {
  int c = 0;
  FIELD(s, c++, r.qk_type);
  FIELD(s, c++, r.qk_ptrcode);
  r.qk_chohyo = s.i16(c++);
  r.qk_jun = s.i16(c++);
  FIELD(s, c++, r.qk_kscode);
  FIELD(s, c++, r.qk_rison);
  FIELD(s, c++, r.qk_name);
  r.qk_seisitu = s.i16(c++);
  r.qk_golevel = s.i16(c++);
  FIELD(s, c++, r.qk_sakujof);
  FIELD(s, c++, r.qk_tuikaf);
  FIELD(s, c++, r.qk_karikasi);
  FIELD(s, c++, r.qk_kasan);
  FIELD(s, c++, r.qk_out);
  FIELD(s, c++, r.qk_mout);
  FIELD(s, c++, r.qk_gakuout);
  r.qk_michi = s.i16(c++);
  r.qk_ryotan = s.i16(c++);
  FIELD(s, c++, r.qk_gakuichi);
  FIELD(s, c++, r.qk_outgaku);
  FIELD(s, c++, r.qk_sen);
  FIELD(s, c++, r.qk_outsen);
  FIELD(s, c++, r.qk_ami);
  FIELD(s, c++, r.qk_sankaku);
  r.qk_gakukak = s.i16(c++);
  FIELD(s, c++, r.qk_shokei);
  FIELD(s, c++, r.qk_oshokei);
  FIELD(s, c++, r.qk_kaipage);
  r.qk_kingaku1 = s.dbl(c++);
  r.qk_kingaku2 = s.dbl(c++);
  r.qk_zogen = s.dbl(c++);
}

int RdbGetKsKamoku2(DBR_KSKAMOKU* rec, short* cursor, const char* type, const char* ptrcode, short chohyo,
                    short jun, const char* kscode, const char* rison) {
  static Scan<DBR_KSKAMOKU> sc;
  if (!type || !ptrcode) return RDB_ARG;
  std::string t = type, p = ptrcode, k = key_text(kscode), r = key_text(rison);
  std::string key = t + '\x1f' + p + '\x1f' + std::to_string(chohyo) + '\x1f' + std::to_string(jun) + '\x1f' +
                    k + '\x1f' + r;
  return scan_next(sc, key, cursor, rec, [&](std::vector<DBR_KSKAMOKU>& rows) {
    Stmt s;
    int rc = s.prepare(
        "select qk_type, qk_ptrcode, qk_chohyo, qk_jun, qk_kscode, qk_rison, qk_name, qk_seisitu, "
        "qk_golevel, qk_sakujof, qk_tuikaf, qk_karikasi, qk_kasan, qk_out, qk_mout, qk_gakuout, "
        "qk_michi, qk_ryotan, qk_gakuichi, qk_outgaku, qk_sen, qk_outsen, qk_ami, qk_sankaku, "
        "qk_gakukak, qk_shokei, qk_oshokei, qk_kaipage, qk_kingaku1, qk_kingaku2, qk_zogen "
        "from dbr_kskamoku where qk_type = ? and qk_ptrcode = ? and qk_chohyo = ? "
        "and (?4 = 0 or qk_jun = ?4) and (?5 = '' or qk_kscode = ?5) "
        "and ((?6 = '' and qk_rison <> '2') or qk_rison = ?6) "
        "order by qk_jun, qk_rison");
    if (rc != 0) return rc;
    s.text(1, t.c_str());
    s.text(2, p.c_str());
    s.num(3, chohyo);
    s.num(4, jun);
    s.text(5, k.c_str());
    s.text(6, r.c_str());
    while ((rc = s.step()) == 0) {
      DBR_KSKAMOKU row{};
      put_kskamoku(s, row);
      rows.push_back(row);
    }
    return rc == RDB_NOTFOUND ? 0 : rc;
  });
}

static int footnote(DAT_KSKYAKU* rec, long no, const char* sql) {
  return read_one(
      rec, sql, [&](Stmt& s) { s.num(1, no); },
      [](Stmt& s, DAT_KSKYAKU& r) {
        r.ky_no = s.i32(0);
        FIELD(s, 1, r.ky_type);
        FIELD(s, 2, r.ky_ptrcode);
        FIELD(s, 3, r.ky_text);
      });
}

int RdbGetKsKyaku(DAT_KSKYAKU* rec, long no) {
  return footnote(rec, no, "select ky_no, ky_type, ky_ptrcode, ky_text from dat_kskyaku where ky_no = ?");
}

int RdbGetKsSokya(DAT_KSSOKYA* rec, long no) {
  return footnote(rec, no, "select ky_no, ky_type, ky_ptrcode, ky_text from dat_kssokya where ky_no = ?");
}

int RdbGetKsKansa(DAT_KSKANSA* rec) {
  return read_one(
      rec,
      "select kn_key, kn_body1, kn_body2, kn_body3, kn_body4, kn_body5, kn_body6, kn_body7, kn_body8, "
      "kn_name1, kn_name2, kn_name3, kn_name4, kn_remark, kn_date from dat_kskansa order by kn_key limit 1",
      [](Stmt&) {},
      [](Stmt& s, DAT_KSKANSA& r) {
        r.kn_key = s.i32(0);
        for (int i = 0; i < 8; ++i) FIELD(s, 1 + i, r.kn_body[i]);
        for (int i = 0; i < 4; ++i) FIELD(s, 9 + i, r.kn_names[i]);
        FIELD(s, 13, r.kn_remark);
        FIELD(s, 14, r.kn_date);
      });
}
