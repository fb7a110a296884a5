// Core of the statement data library: the run values that each program's
// driver fills, the shared helpers (database names, table-set registration,
// amounts, texts, freeing) and the three lookup queries of the printers.
#pragma once

#include <cstddef>
#include <cstdlib>

#include "list_records.h"
#include "master_records.h"
#include "novik_util.h"
#include "stmt_records.h"

// ---------------------------------------------------------------------------
// Run values (statement_data/sd_runvals.cc). The driver of every program
// fills them at start-up; the library and the printers only read them.
// ---------------------------------------------------------------------------

constexpr int SD_TITLE_LEN = 128;

extern char g_title[SD_TITLE_LEN];  // title text of the title record (print-job and table owner)
extern int g_kikan;                 // period, print-condition item 230
extern int g_syskind;               // system kind 11, 12 or 31
extern short g_kkijyun;             // accounting-standard setting 4740 (1 or 2; read in kind 12)
extern int g_hoid;                  // corporation id of the print conditions
extern int g_tekiyo_flg;            // 1 when the inventory of property is selected

// Second-note mode: system kind 12 with setting 4740 equal to 2.
inline bool sd_second_note() {
  return g_syskind == 12 && g_kkijyun == 2;
}

// The statement-program callback of the summary and breakdown builders
// (the driver's kskm_tsk): (dbdcm name, connection name, mode).
typedef void (*KSKM_FUNC)(const char* db1, const char* db2, int mode);

// ---------------------------------------------------------------------------
// Database names: owner@source
// ---------------------------------------------------------------------------

// An owner part holds at most 11 characters.
constexpr int SD_OWNER_MAX = 11;
constexpr int SD_OWNER_LEN = SD_OWNER_MAX + 1;

// Splits name at its first at-sign: the text before it into owner, the text
// after it into source; without an at-sign all of name is the owner and the
// source is empty. Both outputs are bounded by their sizes (a cut never
// splits a double-byte character).
void split_dbname(const char* name, char* source, size_t source_size, char* owner, size_t owner_size);

// The owner part followed by "." when name holds an at-sign, else "". The
// result lives in a buffer that the next call overwrites.
const char* get_schema_prefix(const char* name);

// True for an owner that may go into SQL text: 1 to 11 of A-Z a-z 0-9 _.
bool sd_owner_valid(const char* owner);

// The owner part of name into owner (SD_OWNER_LEN bytes) when it is a plain
// identifier: returns 0. Otherwise owner is "", the failure is logged
// ("rv4100", function, "owner", -1) and the result is -1: the caller fails
// its query and splices nothing.
int sd_owner_of(const char* name, char* owner, const char* function);

// Registers table set 0 to 4 with the statement service under the title
// text (sets outside 0 to 4 register nothing); set 4 also passes the period.
void set_use_table(int set, const char* dba, const char* dbb);

// ---------------------------------------------------------------------------
// Small helpers
// ---------------------------------------------------------------------------

// Frees the block *p points to (malloc heap), if any, and sets *p to null.
void free_ptr(void** p);
template <class T>
inline void free_ptr(T** p) {
  std::free(const_cast<void*>(static_cast<const void*>(*p)));
  *p = nullptr;
}

// Cuts trailing blanks (0x20 only) in place; returns the new length.
int str_rtrim(char* text);

// r = a + b (op 0), a - b (1), a * b (2), a / b (3); op -1 leaves r as it
// is; a failure or any other op sets r to 0.0. r may alias a or b.
void kingaku_calc(short op, const double* a, const double* b, double* r);

// Display width of a CP932 text in half-width columns.
int sjis_len(const char* text);

// True for the first byte of a CP932 double-byte character (the system's
// one test, novik::cp932::is_lead).
inline bool sd_is_lead(unsigned char c) {
  return novik::cp932::is_lead(c);
}

// Copies src into dst of size bytes (size >= 1), NUL-terminated; a text that
// does not fit is cut before the last whole character. Returns the bytes
// copied. (The system's one bounded copy, novik::cp932::copy_field.)
inline size_t sd_copy(char* dst, size_t size, const char* src) {
  return novik::cp932::copy_field(dst, size, src, static_cast<size_t>(-1));
}
// The same for at most n bytes of src (src need not be terminated); a
// double-byte character cut by the n-byte bound is left out whole.
inline size_t sd_copy_n(char* dst, size_t size, const char* src, size_t n) {
  return novik::cp932::copy_field(dst, size, src, n);
}

// Copy into a fixed field of a record: sd_fcopy(rec.field, text).
template <size_t N>
inline size_t sd_fcopy(char (&dst)[N], const char* src) {
  return sd_copy(dst, N, src);
}

// One failure line under the library's module id "rv4100".
void sd_log(const char* function, const char* label, int code);

// ---------------------------------------------------------------------------
// Printer lookup queries (current connection, tables without owner prefix)
// ---------------------------------------------------------------------------

// Number of lines of type, pattern and part with qk_mout and qk_out "1";
// 0 when the query fails.
int CountKsKamokuF(const char* type, const char* pattern, int part);

// Name of the print pattern, in a 49-byte buffer that keeps its previous
// text when no row comes ("" before the first found name).
char* GetPtrName(const char* type, const char* pattern);

// Title rows of type and standard whose pattern is the given one or "0", in
// qt_jun order. *rows receives a malloc array (null when there is none);
// returns the count. Logs under "Sqlru808k".
int get_title(char type, char pattern, DAT_KSTITLE** rows, char standard);
