// NOVRSB, the package base library: the failure log, the number routines on
// 8-byte amounts, the CP932 text routines, program paths, the office context
// and the business-breakdown check.
#pragma once

#include <cstddef>

// ---------------------------------------------------------------------------
// Failure log
// ---------------------------------------------------------------------------

// Appends one line (time with ms, pid, module, function, label, code; tab
// separated, UTF-8) to the log file named by [paths] log, else to stderr.
// The texts may be CP932. Safe from several threads and processes at once.
// Returns 0, or -1 when the line could not be written.
int RcmPutLog(const char* module, const char* function, const char* label, int code);

// The same line with a UTF-8 label written as it is (paths and other texts
// of the runtime itself); bytes that are not UTF-8 are shown as '?'.
int RcmPutLogUtf8(const char* module, const char* function, const char* label, int code);

// Closes the log file (the exit call does it; the next RcmPutLog reopens).
void RcmCloseLog();

// ---------------------------------------------------------------------------
// Numbers (8-byte amounts). Results: 0 ok, nonzero on failure (r then 0.0).
// r may be the same variable as a or b.
// ---------------------------------------------------------------------------

int RcmNumAdd(const double* a, const double* b, double* r);
int RcmNumSub(const double* a, const double* b, double* r);
int RcmNumMul(const double* a, const double* b, double* r);
// Nonzero (RCM_NUM_ZERODIV) when b is zero; r is then 0.0.
int RcmNumDiv(const double* a, const double* b, double* r);

constexpr int RCM_NUM_ZERODIV = -1202;
constexpr int RCM_NUM_RANGE = -1203;  // result not finite

// The amount with the given value.
double RcmNumSet(double value);

// <0, 0 or >0 as a is below, equal to or above b.
int RcmNumCmp(const double* a, const double* b);
int RcmNumCmp(double a, double b);

// The whole part (cut toward zero), clamped to the range of long.
long RcmNumToLong(const double* v);
long RcmNumToLong(double v);

// Cuts *v toward zero to `digits` decimals (digits 0: the whole part, as the
// printers rely on; a negative count cuts to tens, hundreds, ...). Never
// rounds. -0.4 gives -0.0. Returns 0.
int RcmNumRound(double* v, int digits);
// Value form of the same cut.
[[nodiscard]] double RcmNumRound(double v, int digits);

// ---------------------------------------------------------------------------
// CP932 texts (NUL-terminated; a double-byte character counts two columns)
// ---------------------------------------------------------------------------

// 1 when the text is null, empty or only blanks (half-width 0x20 or the
// full-width blank 0x81 0x40), else 0.
int RcmStrIsBlank(const char* text);

// strcmp order on the bytes: <0, 0 (equal) or >0. A null text counts as "".
int RcmStrCmp(const char* a, const char* b);

// Cuts the text in place to at most `columns` display columns (bytes), never
// splitting a double-byte character. Returns the new length in bytes.
int RcmStrCut(char* text, int columns);

// Cuts trailing half-width blanks in place. Returns text.
char* RcmStrRTrim(char* text);

// Conversion of a text in place. Mode 1 (text export): carriage returns, line
// feeds and tabs become blanks, and a half-width comma becomes the full-width
// comma (0x81 0x43) while the text fits `size` bytes with its terminator
// (size 0: the text may not grow; a comma then becomes a blank), so the text
// cannot break a comma-separated record. Returns 0, or -1 for an unknown mode
// (text unchanged). Call it on a copy.
int RcmStrConv(int mode, char* text, int size = 0);

// ---------------------------------------------------------------------------
// Program paths
// ---------------------------------------------------------------------------

// Full path of a package program: the directory of [paths] programs, else the
// running program's directory, joined with the name less a trailing ".exe".
// PATH is never searched; a name with a '/' or an empty name is refused.
// Returns a heap text that the caller frees with free(), or nullptr (logged).
char* RcmGetExePath(const char* name);
// The same into a caller's buffer: 0 ok, -1 refused or too long.
int RcmGetExePath(const char* name, char* out, int size);

// ---------------------------------------------------------------------------
// Office shared memory: a process-local context of the office database
// ---------------------------------------------------------------------------

// Handle of the office context (non-null), or nullptr when the office database
// named by `ofc` (owner@source or owner) cannot be reached. When no
// connection is current it connects to the office itself (and RshmRelease
// releases that connection again); when the office is the current
// connection it uses it as it is.
void* RshmGetOffice(const char* ofc);
// Ends the context of the last RshmGetOffice. Returns 0.
int RshmRelease();
// True while `handle` is the open context (the record reads test it).
bool RshmValid(const void* handle);
// Office connection name of the open context ("" when none).
const char* RshmOfficeName();

// ---------------------------------------------------------------------------
// Business-breakdown check
// ---------------------------------------------------------------------------

// Checks the breakdown settings of the corporation's businesses (the summary
// units and the companies of the corporation): 1 when they are inconsistent
// (a company names a summary unit that the corporation does not have), 2 when
// some business (a company of the corporation) has no summary unit and so is
// not in the breakdown, else 0. Reads dbc_sokatu and dbc_hjkanri through the
// current connection: its own tables, else those of the owners of the
// [connections] names of the same source (the dbdcm database).
int RcmChkJigyoUchi(int hoid);
