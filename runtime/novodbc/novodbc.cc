// NOVODBC over SQLite: statement handles on the current connection.
//
// A handle is a small int naming a prepared statement, its pending
// parameters and its column bindings. Handles are never reused, so a stale
// number can never reach a newer statement; release of the connection
// forgets every handle of it.
//
// Divisions: handle table; text conversion; prepare and execute; fetch.
#include "novodbc.h"

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cp932.h"
#include "novik_conn.h"
#include "novrsb.h"

namespace {

constexpr const char* kModule = "novodbc";

// Results besides the SQLite codes (which come back negated).
constexpr int kBadHandle = -1001;  // unknown, freed or of a released connection
constexpr int kSequence = -1002;   // nothing prepared or executed
constexpr int kNoConn = -1003;     // no current connection

enum class State {
  kNone,      // nothing prepared
  kPrepared,  // prepared, not executed
  kOpen,      // executed, rows may follow
  kDone,      // rows exhausted (or cursor closed by a Once fetch)
  kFailed,    // prepare or execute failed; fetch returns the failure
};

enum class Kind { kChar, kShort, kInt32, kLong, kDouble };

struct Param {
  Kind kind;
  std::string text;  // UTF-8
  long long num;
};

struct Bind {
  Kind kind;
  void* ptr;
  int size;
};

struct Handle {
  unsigned long gen = 0;       // connection generation it belongs to
  sqlite3_stmt* st = nullptr;  // prepared statement
  std::string sql;             // its text (owners are attached again on execute)
  State state = State::kNone;
  int error = 0;                 // the failure that kFailed reports
  int first = 0;                 // step result prefetched by execute (0 none)
  std::vector<Param> params;     // given since the last execute
  std::vector<Bind> binds;       // in force
  std::vector<Bind> next_binds;  // given since the last fetch
};

std::map<int, Handle> g_handles;
int g_next = 1;

Handle* find(int h) {
  auto it = g_handles.find(h);
  if (it == g_handles.end()) return nullptr;
  if (it->second.gen != novik::conn::generation() || !novik::conn::connected()) return nullptr;
  return &it->second;
}

void finalize(Handle& hd) {
  if (hd.st) sqlite3_finalize(hd.st);
  hd.st = nullptr;
}

const char* safe(const char* s) {
  return s ? s : "";
}

void log_sqlite(const char* tag, int rc) {
  sqlite3* db = novik::conn::db();
  RcmPutLog(kModule, safe(tag), db ? sqlite3_errmsg(db) : "no connection", rc);
}

int fail(Handle& hd, int code) {
  hd.state = State::kFailed;
  hd.error = code;
  return code;
}

// ---------------------------------------------------------------------------
// Text conversion
// ---------------------------------------------------------------------------

std::string to_utf8(const char* text, size_t n) {
  std::string u;
  // What converted; the rest is dropped, and said so.
  if (!novik::cp932::to_utf8(text, n, u)) RcmPutLog(kModule, "SqlParamChar", "invalid CP932 text", -1);
  return u;
}

// A column text (UTF-8) into a CP932 buffer of size bytes, cut at a
// character boundary.
void put_text(char* buf, int size, const unsigned char* utf8, int len) {
  if (buf == nullptr || size <= 0) return;
  std::string cp;
  if (utf8 != nullptr && len > 0 &&
      !novik::cp932::from_utf8(std::string(reinterpret_cast<const char*>(utf8), len), cp))
    RcmPutLog(kModule, "SqlFetch", "text not convertible to CP932", -1);
  size_t n = novik::cp932::cut_len(cp.data(), cp.size(), static_cast<size_t>(size - 1));
  std::memcpy(buf, cp.data(), n);
  buf[n] = '\0';
}

void clear_bind(const Bind& b) {
  switch (b.kind) {
    case Kind::kChar:
      if (b.ptr && b.size > 0) static_cast<char*>(b.ptr)[0] = '\0';
      break;
    case Kind::kShort:
      *static_cast<short*>(b.ptr) = 0;
      break;
    case Kind::kInt32:
      *static_cast<int32_t*>(b.ptr) = 0;
      break;
    case Kind::kLong:
      *static_cast<long*>(b.ptr) = 0;
      break;
    case Kind::kDouble:
      *static_cast<double*>(b.ptr) = 0.0;
      break;
  }
}

void copy_column(sqlite3_stmt* st, int col, const Bind& b) {
  if (b.ptr == nullptr) return;
  if (col >= sqlite3_column_count(st) || sqlite3_column_type(st, col) == SQLITE_NULL) {
    clear_bind(b);
    return;
  }
  switch (b.kind) {
    case Kind::kChar: {
      const unsigned char* t = sqlite3_column_text(st, col);
      put_text(static_cast<char*>(b.ptr), b.size, t, sqlite3_column_bytes(st, col));
      break;
    }
    case Kind::kShort:
      *static_cast<short*>(b.ptr) = static_cast<short>(sqlite3_column_int64(st, col));
      break;
    case Kind::kInt32:
      *static_cast<int32_t*>(b.ptr) = static_cast<int32_t>(sqlite3_column_int64(st, col));
      break;
    case Kind::kLong:
      *static_cast<long*>(b.ptr) = static_cast<long>(sqlite3_column_int64(st, col));
      break;
    case Kind::kDouble:
      *static_cast<double*>(b.ptr) = sqlite3_column_double(st, col);
      break;
  }
}

// ---------------------------------------------------------------------------
// Prepare and execute
// ---------------------------------------------------------------------------

int do_prepare(Handle& hd, const char* sql, const char* tag) {
  finalize(hd);
  hd.binds.clear();
  hd.next_binds.clear();
  hd.first = 0;
  hd.sql = safe(sql);
  if (sql == nullptr || *sql == '\0') {
    RcmPutLog(kModule, safe(tag), "empty statement", kSequence);
    return fail(hd, kSequence);
  }
  int rc = novik::conn::prepare(sql, &hd.st);
  if (rc != 0 || hd.st == nullptr) {
    log_sqlite(tag, rc != 0 ? rc : -1);
    return fail(hd, rc != 0 ? rc : -1);
  }
  hd.state = State::kPrepared;
  hd.error = 0;
  return 0;
}

int do_execute(Handle& hd, const char* tag) {
  std::vector<Param> params = std::move(hd.params);
  hd.params.clear();
  if (hd.st == nullptr || hd.state == State::kNone || (hd.state == State::kFailed && hd.st == nullptr)) {
    return fail(hd, hd.state == State::kFailed && hd.error != 0 ? hd.error : kSequence);
  }
  // An owner detached meanwhile (attach limit) comes back before the step.
  novik::conn::attach_for(hd.sql.c_str());
  sqlite3_reset(hd.st);
  sqlite3_clear_bindings(hd.st);
  hd.first = 0;
  for (size_t i = 0; i < params.size(); ++i) {
    const Param& p = params[i];
    int idx = static_cast<int>(i) + 1;
    int rc = p.kind == Kind::kChar ? sqlite3_bind_text(hd.st, idx, p.text.data(),
                                                       static_cast<int>(p.text.size()), SQLITE_TRANSIENT)
                                   : sqlite3_bind_int64(hd.st, idx, p.num);
    if (rc != SQLITE_OK) {
      log_sqlite(tag, -rc);
      return fail(hd, -rc);
    }
  }
  // The first step runs here so that a failure of the statement shows on
  // the execute, as the callers expect.
  int rc = novik::conn::syscalls().step(hd.st);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    log_sqlite(tag, -rc);
    sqlite3_reset(hd.st);
    return fail(hd, -rc);
  }
  hd.first = rc;
  hd.state = State::kOpen;
  hd.error = 0;
  return 0;
}

// ---------------------------------------------------------------------------
// Fetch
// ---------------------------------------------------------------------------

int do_fetch(int h, bool once) {
  Handle* hd = find(h);
  if (!hd) return kBadHandle;
  if (!hd->next_binds.empty()) {
    hd->binds = std::move(hd->next_binds);
    hd->next_binds.clear();
  }
  switch (hd->state) {
    case State::kFailed:
      return hd->error != 0 ? hd->error : kSequence;
    case State::kNone:
    case State::kPrepared:
      return kSequence;
    case State::kDone:
      return SQL_NO_DATA_FOUND;
    case State::kOpen:
      break;
  }
  int rc = hd->first;
  hd->first = 0;
  if (rc == 0) rc = novik::conn::syscalls().step(hd->st);
  if (rc == SQLITE_DONE) {
    hd->state = State::kDone;
    sqlite3_reset(hd->st);
    return SQL_NO_DATA_FOUND;
  }
  if (rc != SQLITE_ROW) {
    sqlite3_reset(hd->st);
    return fail(*hd, -rc);
  }
  for (size_t i = 0; i < hd->binds.size(); ++i) copy_column(hd->st, static_cast<int>(i), hd->binds[i]);
  if (once) {
    hd->state = State::kDone;
    sqlite3_reset(hd->st);
  }
  return 0;
}

int add_param(int h, Param p) {
  Handle* hd = find(h);
  if (!hd) return kBadHandle;
  hd->params.push_back(std::move(p));
  return 0;
}

int add_bind(int h, Kind kind, void* ptr, int size) {
  Handle* hd = find(h);
  if (!hd) return kBadHandle;
  if (ptr == nullptr) return kSequence;
  hd->next_binds.push_back(Bind{kind, ptr, size});
  return 0;
}

}  // namespace

namespace novik::odbc_internal {

void finalize_all() {
  for (auto& [id, hd] : g_handles) finalize(hd);
  g_handles.clear();
}

}  // namespace novik::odbc_internal

// ---------------------------------------------------------------------------
// The calls
// ---------------------------------------------------------------------------

int SqlGetHandle(int conn, int* handle) {
  (void)conn;
  if (handle == nullptr) return kSequence;
  *handle = 0;
  if (!novik::conn::connected()) return kNoConn;
  int id = g_next++;
  Handle& hd = g_handles[id];
  hd.gen = novik::conn::generation();
  *handle = id;
  return 0;
}

int SqlSetOption(int handle) {
  return find(handle) ? 0 : kBadHandle;
}

int SqlFreeHandle(int handle) {
  auto it = g_handles.find(handle);
  if (it == g_handles.end()) return 0;
  finalize(it->second);
  g_handles.erase(it);
  return 0;
}

int SqlAllocSt(int handle, const char* sql, const char* tag) {
  Handle* hd = find(handle);
  if (!hd) return kBadHandle;
  hd->params.clear();
  return do_prepare(*hd, sql, tag);
}

int SqlExecute(int handle, const char* tag) {
  Handle* hd = find(handle);
  if (!hd) return kBadHandle;
  return do_execute(*hd, tag);
}

int SqlSelect(int handle, const char* sql, const char* tag) {
  Handle* hd = find(handle);
  if (!hd) return kBadHandle;
  int rc = do_prepare(*hd, sql, tag);
  if (rc != 0) {
    hd->params.clear();
    return rc;
  }
  return do_execute(*hd, tag);
}

int SqlParamChar(int handle, const char* text, int size, int flag) {
  (void)flag;
  const char* t = safe(text);
  size_t n = size > 0 ? strnlen(t, static_cast<size_t>(size)) : std::strlen(t);
  return add_param(handle, Param{Kind::kChar, to_utf8(t, n), 0});
}

int SqlParamShort(int handle, const short* value, int flag) {
  (void)flag;
  if (value == nullptr) return kSequence;
  return add_param(handle, Param{Kind::kShort, {}, *value});
}

int SqlParamLong(int handle, const int32_t* value, int flag) {
  (void)flag;
  if (value == nullptr) return kSequence;
  return add_param(handle, Param{Kind::kInt32, {}, *value});
}

int SqlParamLong(int handle, const long* value, int flag) {
  (void)flag;
  if (value == nullptr) return kSequence;
  return add_param(handle, Param{Kind::kLong, {}, *value});
}

int SqlBindChar(int handle, char* buffer, int size) {
  return add_bind(handle, Kind::kChar, buffer, size);
}
int SqlBindShort(int handle, short* value) {
  return add_bind(handle, Kind::kShort, value, 0);
}
int SqlBindInt(int handle, int* value) {
  return add_bind(handle, Kind::kInt32, value, 0);
}
int SqlBindLong(int handle, int32_t* value) {
  return add_bind(handle, Kind::kInt32, value, 0);
}
int SqlBindLong(int handle, long* value) {
  return add_bind(handle, Kind::kLong, value, 0);
}
int SqlBindDouble(int handle, double* value) {
  return add_bind(handle, Kind::kDouble, value, 0);
}

int SqlFetchPrep(int handle) {
  return do_fetch(handle, false);
}
int SqlFetchPrepOnce(int handle) {
  return do_fetch(handle, true);
}
int SqlFetch(int handle) {
  return do_fetch(handle, false);
}
int SqlFetchOnce(int handle) {
  return do_fetch(handle, true);
}
