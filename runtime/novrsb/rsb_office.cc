// The office shared memory and the business-breakdown check, over the one
// current connection of the connection core.
//
// The package kept the office's system and corporation records in shared
// memory; here the "shared memory" is a process-local context that stands
// for the office database being the current connection while it is open.
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "novik_conf.h"
#include "novik_conn.h"
#include "novrsb.h"

namespace {

constexpr const char* MODULE = "novrsb";

std::mutex g_mu;
void* g_handle = nullptr;  // the open context, nullptr when none
std::string g_name;        // office connection name of the open context
unsigned long g_gen = 0;   // connection generation the context belongs to
bool g_own_conn = false;   // the context made the connection itself
uintptr_t g_serial = 0;    // makes every handle distinct

}  // namespace

void* RshmGetOffice(const char* ofc) {
  std::lock_guard<std::mutex> lock(g_mu);
  g_handle = nullptr;
  g_name.clear();
  g_own_conn = false;
  std::string owner, dir;
  if (!ofc || !*ofc || novik::conn::resolve(ofc, owner, dir) != 0) {
    RcmPutLog(MODULE, "RshmGetOffice", ofc ? ofc : "(null)", -1);
    return nullptr;
  }
  if (!novik::conn::connected()) {
    if (novik::conn::connect(ofc) != 0) {
      RcmPutLog(MODULE, "RshmGetOffice", "connect", -1);
      return nullptr;
    }
    g_own_conn = true;
  } else if (novik::conn::owner() != owner || novik::conn::source_dir() != dir) {
    // The records would come from the wrong database.
    RcmPutLog(MODULE, "RshmGetOffice", "another database is current", -1);
    return nullptr;
  }
  g_gen = novik::conn::generation();
  g_name = ofc;
  g_handle = reinterpret_cast<void*>(++g_serial);
  return g_handle;
}

int RshmRelease() {
  std::lock_guard<std::mutex> lock(g_mu);
  if (g_handle && g_own_conn && novik::conn::generation() == g_gen) novik::conn::release();
  g_handle = nullptr;
  g_name.clear();
  g_own_conn = false;
  return 0;
}

bool RshmValid(const void* handle) {
  std::lock_guard<std::mutex> lock(g_mu);
  return handle && handle == g_handle && novik::conn::generation() == g_gen;
}

const char* RshmOfficeName() {
  std::lock_guard<std::mutex> lock(g_mu);
  static thread_local std::string copy;
  copy = g_name;
  return copy.c_str();
}

namespace {

// Runs a one-column integer query with the corporation id bound; false when
// it cannot be prepared or stepped.
bool int_column(const std::string& sql, int hoid, std::vector<long long>& out) {
  sqlite3_stmt* st = nullptr;
  if (novik::conn::prepare(sql.c_str(), &st) != 0 || !st) return false;
  sqlite3_bind_int(st, 1, hoid);
  int rc;
  while ((rc = novik::conn::syscalls().step(st)) == SQLITE_ROW) out.push_back(sqlite3_column_int64(st, 0));
  sqlite3_finalize(st);
  return rc == SQLITE_DONE;
}

// Table prefixes to look for the corporation's tables in: the current
// database first, then the owners of the configured connections of the
// same source (the dbdcm database is one of them).
std::vector<std::string> prefixes() {
  std::vector<std::string> out = {""};
  for (auto& [name, value] : novik::conf::section("connections")) {
    std::string owner, dir;
    if (novik::conn::resolve(name.c_str(), owner, dir) != 0) continue;
    if (dir != novik::conn::source_dir() || owner == novik::conn::owner()) continue;
    std::string p = owner + ".";
    bool dup = false;
    for (auto& q : out) dup = dup || q == p;
    if (!dup) out.push_back(p);
  }
  return out;
}

}  // namespace

int RcmChkJigyoUchi(int hoid) {
  if (!novik::conn::connected()) {
    RcmPutLog(MODULE, "RcmChkJigyoUchi", "no connection", -1);
    return 0;
  }
  for (const std::string& p : prefixes()) {
    std::vector<long long> companies;
    if (!int_column("select hj_shuyaku from " + p + "dbc_hjkanri where hj_hoid = ?", hoid, companies))
      continue;
    if (companies.empty()) continue;
    std::vector<long long> units;
    if (!int_column("select ss_shuyaku from " + p + "dbc_sokatu where ss_hoid = ? and ss_shuyaku <> 0", hoid,
                    units)) {
      RcmPutLog(MODULE, "RcmChkJigyoUchi", "dbc_sokatu", -1);
      return 0;
    }
    std::set<long long> known(units.begin(), units.end());
    bool outside = false;
    for (long long u : companies) {
      if (u != 0 && !known.count(u)) return 1;  // names a unit the corporation does not have
      if (u == 0) outside = true;
    }
    return outside ? 2 : 0;
  }
  return 0;  // the corporation has no companies: nothing to check
}
