// NOVODBC: the package ODBC layer. Statement handles on the current
// connection (the one the database service opened last), positional
// parameters and result columns, fetch codes 0 (a row) and 100 (no more
// rows); every failure is another nonzero code.
//
// Texts are CP932 in the caller's buffers; a value longer than its buffer is
// cut at a character boundary and always NUL-terminated. A NULL column gives
// "" or 0.
//
// A handle belongs to the connection it was obtained on: once that
// connection is released, every call on it fails, except SqlFreeHandle,
// which succeeds.
#pragma once

#include <cstdint>

// Fetch result when the rows are exhausted.
constexpr int SQL_NO_DATA_FOUND = 100;

// A new statement handle on the current connection (conn is always 0).
// 0 ok; nonzero and *handle 0 when there is no connection.
int SqlGetHandle(int conn, int* handle);
// Accepted for the calls that set it; changes nothing. 0 ok.
int SqlSetOption(int handle);
// Finalizes and forgets the handle. 0 (also for a stale or unknown handle).
int SqlFreeHandle(int handle);

// Prepares sql on the handle (tag names the call site in failure logs).
int SqlAllocSt(int handle, const char* sql, const char* tag);
// Runs the prepared statement with the parameters given since the last
// execute (positional, in call order); resets an open cursor.
int SqlExecute(int handle, const char* tag);
// Prepares and runs sql with the parameters given beforehand.
int SqlSelect(int handle, const char* sql, const char* tag);

// Parameters; the value is taken at the call. size bounds the text read
// (the text ends at its NUL or after size bytes).
int SqlParamChar(int handle, const char* text, int size, int flag);
int SqlParamShort(int handle, const short* value, int flag);
int SqlParamLong(int handle, const int32_t* value, int flag);
int SqlParamLong(int handle, const long* value, int flag);

// Result columns in select-list order; the bindings made before a fetch
// replace those of the previous fetch (none made: the previous ones stay).
// size is the buffer size including the NUL.
int SqlBindChar(int handle, char* buffer, int size);
int SqlBindShort(int handle, short* value);
int SqlBindInt(int handle, int* value);
int SqlBindLong(int handle, int32_t* value);
int SqlBindLong(int handle, long* value);
int SqlBindDouble(int handle, double* value);

// Fetches the next row into the bound buffers: 0 a row, 100 no more rows,
// anything else a failure (also for a statement that failed to prepare or
// run). The Once forms fetch one row and close the cursor.
int SqlFetchPrep(int handle);      // after SqlExecute
int SqlFetchPrepOnce(int handle);  // after SqlExecute, one row
int SqlFetch(int handle);          // after SqlSelect
int SqlFetchOnce(int handle);      // after SqlSelect, one row
