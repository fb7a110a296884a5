// The one current database connection of a process, shared by the ODBC
// layer, the database service and the statement service (runtime/ only).
//
// A database name is OWNER@SOURCE, or a [connections] name (SOURCE/OWNER),
// or a bare OWNER of the first [sources] entry. A sqlite source keeps each
// owner in DIR/OWNER.db. On a connection the owner's own tables answer
// unqualified and as owner.table; every other owner of the same source is
// attached on demand when a statement names it as owner.table.
#pragma once

#include <sqlite3.h>

#include <string>

namespace novik::conn {

// Connects (releasing any current connection first). 0 ok, nonzero when the
// name is bad, the source is unknown or the database file is missing; every
// failure is logged.
int connect(const char* name);

// Finalizes the statements of the ODBC layer on this connection and closes
// it. 0 ok (also when nothing was connected).
int release();

bool connected();

// The sqlite handle of the current connection; nullptr when none.
sqlite3* db();

// Owner and database directory of the current connection ("" when none).
const std::string& owner();
const std::string& source_dir();

// Changes on every connect and release, so that cached statements can tell
// that their connection is gone.
unsigned long generation();

// Attaches every owner that sql names as owner.table, then prepares it on the
// current connection. 0 ok; nonzero (and *st nullptr) on failure. The caller
// finalizes *st.
int prepare(const char* sql, sqlite3_stmt** st);

// Attaches the owners that sql names as owner.table (prepare does it too).
// 0 ok. Exposed for statements that are stepped again much later.
int attach_for(const char* sql);

// 1 to 11 characters of A-Z a-z 0-9 _.
bool valid_owner(const std::string& owner);

// Splits a database name into owner and source dir as connect would resolve
// it, without connecting. 0 ok.
int resolve(const char* name, std::string& owner, std::string& dir);

// The sqlite calls this layer makes, behind one table so that tests can make
// a prepare, a step or an open fail.
struct Syscalls {
  int (*open_v2)(const char*, sqlite3**, int, const char*);
  int (*close_v2)(sqlite3*);
  int (*prepare_v2)(sqlite3*, const char*, int, sqlite3_stmt**, const char**);
  int (*step)(sqlite3_stmt*);
  int (*exec)(sqlite3*, const char*, int (*)(void*, int, char**, char**), void*, char**);
};

// The table in force (tests change its entries and restore them).
Syscalls& syscalls();
// Restores the real sqlite calls.
void reset_syscalls();

}  // namespace novik::conn
