// The connection core: one current SQLite connection per process.
//
// The connection's main database is an empty in-memory one; the owner's own
// file is attached first under its owner name, so that unqualified table
// names and owner.table both reach it. Other owners of the same source are
// attached when a statement names them, and the least recently used one is
// detached when SQLite's attach limit is reached (a corporation can have
// more companies than the limit).
//
// Divisions: the sqlite call table; name resolution; attaching; connect and
// release.
#include "novik_conn.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "novik_conf.h"
#include "novik_sys.h"
#include "novrsb.h"

namespace novik::odbc_internal {
// Finalizes the ODBC layer's statements of the current connection.
void finalize_all();
}  // namespace novik::odbc_internal

namespace novik::conn {

// ---------------------------------------------------------------------------
// The sqlite call table
// ---------------------------------------------------------------------------

namespace {

Syscalls real_calls() {
  return Syscalls{sqlite3_open_v2, sqlite3_close_v2, sqlite3_prepare_v2, sqlite3_step, sqlite3_exec};
}

Syscalls g_calls = real_calls();

}  // namespace

Syscalls& syscalls() {
  return g_calls;
}
void reset_syscalls() {
  g_calls = real_calls();
}

// ---------------------------------------------------------------------------
// State of the current connection
// ---------------------------------------------------------------------------

namespace {

constexpr const char* kModule = "novodbc";

struct Attached {
  std::string owner;       // schema name = owner
  unsigned long last_use;  // LRU stamp
};

sqlite3* g_db = nullptr;         // current connection, nullptr when none
std::string g_owner;             // its owner
std::string g_dir;               // its source directory
unsigned long g_gen = 0;         // bumped on connect and release
unsigned long g_clock = 0;       // LRU clock
std::vector<Attached> g_others;  // owners attached besides the own one
int g_limit = 10;                // SQLite's attach limit on this connection

const std::string kEmpty;

// Our labels hold names and paths as given (UTF-8) and SQLite's messages.
void log(const char* function, const char* label, int code) {
  RcmPutLogUtf8(kModule, function, label, code);
}

bool is_ident_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool reserved_schema(const std::string& s) {
  std::string l;
  for (char c : s) l += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return l == "main" || l == "temp";
}

bool is_file(const std::string& p) {
  struct stat sb {};
  return novik::sys::calls().stat(p.c_str(), &sb) == 0 && S_ISREG(sb.st_mode);
}

// "file:" URI of a path, so that mode=rw keeps SQLite from creating it;
// mode=ro for a database that this run cannot write, immutable for one that
// nobody can (read-only media: no -shm file can be made beside it).
enum class Access { ReadWrite, ReadOnly, Immutable };
std::string file_uri(const std::string& path, Access access) {
  static const char* hex = "0123456789ABCDEF";
  std::string u = "file:";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
      u += static_cast<char>(c);
    } else {
      u += '%';
      u += hex[c >> 4];
      u += hex[c & 15];
    }
  }
  u += access == Access::ReadWrite  ? "?mode=rw"
       : access == Access::ReadOnly ? "?mode=ro"
                                    : "?mode=ro&immutable=1";
  return u;
}

// A database that this run cannot write, or whose directory it cannot write
// (WAL needs its -wal and -shm files there), is opened read-only.
Access access_of(const std::string& file) {
  std::string dir = file.substr(0, file.find_last_of('/') + 1);
  if (novik::sys::calls().access(file.c_str(), W_OK) == 0 &&
      novik::sys::calls().access(dir.empty() ? "." : dir.c_str(), W_OK) == 0)
    return Access::ReadWrite;
  return Access::ReadOnly;
}

std::string db_file(const std::string& dir, const std::string& owner) {
  return dir + "/" + owner + ".db";
}

// Directory of a [sources] entry ("sqlite:DIR", relative to the config file).
bool source_directory(const std::string& source, std::string& dir) {
  if (!conf::has("sources", source)) return false;
  std::string v = conf::get("sources", source);
  const std::string scheme = "sqlite:";
  if (v.compare(0, scheme.size(), scheme) != 0) return false;
  v = v.substr(scheme.size());
  if (v.empty()) return false;
  if (v[0] != '/') {
    std::string base = conf::dir();
    v = (base.empty() ? std::string(".") : base) + "/" + v;
  }
  while (v.size() > 1 && v.back() == '/') v.pop_back();
  dir = v;
  return true;
}

std::string default_source() {
  auto s = conf::section("sources");
  return s.empty() ? std::string() : s.front().first;
}

int exec_sql(const std::string& sql) {
  char* err = nullptr;
  int rc = g_calls.exec(g_db, sql.c_str(), nullptr, nullptr, &err);
  sqlite3_free(err);
  return rc;
}

int detach_one(const std::string& owner) {
  return exec_sql("DETACH DATABASE \"" + owner + "\"");
}

int attach_as(const std::string& owner, Access access) {
  sqlite3_stmt* st = nullptr;
  std::string sql = "ATTACH DATABASE ?1 AS \"" + owner + "\"";
  int rc = g_calls.prepare_v2(g_db, sql.c_str(), -1, &st, nullptr);
  if (rc == SQLITE_OK) {
    std::string uri = file_uri(db_file(g_dir, owner), access);
    sqlite3_bind_text(st, 1, uri.c_str(), -1, SQLITE_TRANSIENT);
    rc = g_calls.step(st);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  sqlite3_finalize(st);
  return rc;
}

// Attaches one owner's file under its owner name. SQLite rc.
int attach_one(const std::string& owner) {
  Access access = access_of(db_file(g_dir, owner));
  int rc = attach_as(owner, access);
  if (access != Access::ReadWrite) {
    // A WAL database read-only needs its -shm file; on media where none can
    // be made it is read as immutable.
    if (rc != SQLITE_OK || exec_sql("SELECT count(*) FROM \"" + owner + "\".sqlite_master") != SQLITE_OK) {
      if (rc == SQLITE_OK) detach_one(owner);
      rc = attach_as(owner, Access::Immutable);
      if (rc != SQLITE_OK) return rc;
    }
    log("attach", ("read-only: " + db_file(g_dir, owner)).c_str(), 0);
    return SQLITE_OK;
  }
  if (rc != SQLITE_OK) return rc;
  // WAL lets the package programs read and write while we hold the
  // connection; a read-only file simply stays in its journal mode.
  exec_sql("PRAGMA \"" + owner + "\".journal_mode=WAL");
  return SQLITE_OK;
}

// Owners that sql names as owner.table (outside literals and comments).
std::vector<std::string> named_owners(const char* sql) {
  std::vector<std::string> out;
  size_t n = std::strlen(sql);
  size_t i = 0;
  while (i < n) {
    char c = sql[i];
    if (c == '\'') {  // string literal
      for (++i; i < n; ++i) {
        if (sql[i] == '\'') {
          if (i + 1 < n && sql[i + 1] == '\'') {
            ++i;
            continue;
          }
          break;
        }
      }
      ++i;
      continue;
    }
    if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      while (i < n && sql[i] != '\n') ++i;
      continue;
    }
    if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      const char* e = std::strstr(sql + i + 2, "*/");
      i = e ? static_cast<size_t>(e - sql) + 2 : n;
      continue;
    }
    if (c == '"') {  // quoted identifier: "owner".table
      size_t j = i + 1;
      while (j < n && sql[j] != '"') ++j;
      std::string id(sql + i + 1, j - i - 1);
      i = j + 1;
      if (i < n && sql[i] == '.') out.push_back(id);
      continue;
    }
    if (is_ident_char(c)) {
      size_t j = i;
      while (j < n && is_ident_char(sql[j])) ++j;
      bool number =
          std::isdigit(static_cast<unsigned char>(c)) != 0 &&
          std::all_of(sql + i, sql + j, [](char d) { return std::isdigit(static_cast<unsigned char>(d)); });
      if (!number && j + 1 < n && sql[j] == '.' && (is_ident_char(sql[j + 1]) || sql[j + 1] == '"'))
        out.emplace_back(sql + i, j - i);
      i = j;
      continue;
    }
    ++i;
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Names
// ---------------------------------------------------------------------------

bool valid_owner(const std::string& owner) {
  if (owner.empty() || owner.size() > 11) return false;
  return std::all_of(owner.begin(), owner.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

int resolve(const char* name, std::string& owner, std::string& dir) {
  owner.clear();
  dir.clear();
  if (name == nullptr) return -1;
  std::string n = name;
  std::string source;
  size_t at = n.find('@');
  if (at != std::string::npos) {
    owner = n.substr(0, at);
    source = n.substr(at + 1);
  } else if (conf::has("connections", n)) {
    std::string v = conf::get("connections", n);
    size_t slash = v.find('/');
    if (slash == std::string::npos) {
      log("connect", ("connection without SOURCE/OWNER: " + n).c_str(), -2);
      return -2;
    }
    source = v.substr(0, slash);
    owner = v.substr(slash + 1);
  } else {
    owner = n;
  }
  if (!valid_owner(owner) || reserved_schema(owner)) {
    // The name says which database could not be reached; the owner part
    // never reaches a path or an SQL text.
    log("connect", ("owner: not 1 to 11 of A-Z a-z 0-9 _: " + n).c_str(), -1);
    owner.clear();
    return -1;
  }
  if (source.empty()) source = default_source();
  if (source.empty() || !source_directory(source, dir)) {
    log("connect", ("source: not a sqlite entry of [sources]: " + n).c_str(), -2);
    owner.clear();
    return -2;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Attaching
// ---------------------------------------------------------------------------

int attach_for(const char* sql) {
  if (g_db == nullptr || sql == nullptr) return -1;
  std::vector<std::string> want;
  for (auto& o : named_owners(sql)) {
    if (!valid_owner(o) || reserved_schema(o) || o == g_owner) continue;
    auto it = std::find_if(g_others.begin(), g_others.end(), [&](const Attached& a) { return a.owner == o; });
    if (it != g_others.end()) {
      it->last_use = ++g_clock;
      continue;
    }
    // Table aliases (a.column) look the same: only real owners count.
    if (!is_file(db_file(g_dir, o))) continue;
    want.push_back(o);
  }
  for (auto& o : want) {
    while (static_cast<int>(g_others.size()) + 1 >= g_limit) {
      // Least recently used first; an owner in use by a running statement
      // refuses to go, so try the next one.
      std::vector<size_t> order(g_others.size());
      for (size_t k = 0; k < order.size(); ++k) order[k] = k;
      std::sort(order.begin(), order.end(),
                [](size_t a, size_t b) { return g_others[a].last_use < g_others[b].last_use; });
      bool freed = false;
      for (size_t k : order) {
        const std::string victim = g_others[k].owner;
        if (std::find(want.begin(), want.end(), victim) != want.end()) continue;
        if (detach_one(victim) == SQLITE_OK) {
          g_others.erase(g_others.begin() + static_cast<long>(k));
          freed = true;
          break;
        }
      }
      if (!freed) {
        log("attach", "limit", g_limit);
        return -1;
      }
    }
    int rc = attach_one(o);
    if (rc != SQLITE_OK) {
      log("attach", sqlite3_errmsg(g_db), rc);
      return -rc;
    }
    g_others.push_back(Attached{o, ++g_clock});
  }
  return 0;
}

int prepare(const char* sql, sqlite3_stmt** st) {
  if (st) *st = nullptr;
  if (g_db == nullptr || sql == nullptr || st == nullptr) return -1;
  attach_for(sql);  // a failure shows as "no such table" below
  int rc = g_calls.prepare_v2(g_db, sql, -1, st, nullptr);
  if (rc != SQLITE_OK) {
    if (*st) sqlite3_finalize(*st);
    *st = nullptr;
    return -rc;
  }
  if (*st == nullptr) return -1;  // no statement in the text
  return 0;
}

// ---------------------------------------------------------------------------
// Connect and release
// ---------------------------------------------------------------------------

int connect(const char* name) {
  release();
  std::string owner, dir;
  int rc = resolve(name, owner, dir);
  if (rc != 0) return rc;
  std::string file = db_file(dir, owner);
  if (!is_file(file)) {
    // Never create an empty database for a mistyped name.
    log("connect", ("missing database: " + file).c_str(), -3);
    return -3;
  }
  sqlite3* db = nullptr;
  rc =
      g_calls.open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, nullptr);
  if (rc != SQLITE_OK) {
    log("connect", "open", rc);
    if (db) g_calls.close_v2(db);
    return -rc;
  }
  sqlite3_busy_timeout(db, 10000);
  g_db = db;
  g_dir = dir;
  g_owner = owner;
  g_limit = sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, -1);
  if (g_limit < 2) g_limit = 2;
  rc = attach_one(owner);
  if (rc != SQLITE_OK) {
    log("connect", sqlite3_errmsg(db), rc);
    g_calls.close_v2(db);
    g_db = nullptr;
    g_dir.clear();
    g_owner.clear();
    return -rc;
  }
  ++g_gen;
  return 0;
}

int release() {
  if (g_db == nullptr) return 0;
  odbc_internal::finalize_all();
  // close_v2 waits for statements that the other services still hold.
  int rc = g_calls.close_v2(g_db);
  g_db = nullptr;
  g_owner.clear();
  g_dir.clear();
  g_others.clear();
  ++g_gen;
  return rc == SQLITE_OK ? 0 : -rc;
}

bool connected() {
  return g_db != nullptr;
}
sqlite3* db() {
  return g_db;
}
const std::string& owner() {
  return g_db ? g_owner : kEmpty;
}
const std::string& source_dir() {
  return g_db ? g_dir : kEmpty;
}
unsigned long generation() {
  return g_gen;
}

}  // namespace novik::conn
