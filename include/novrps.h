// NOVRPS, the statement service: statement-line expansion with amounts,
// heading texts by code, period texts, text fitting and splitting, message
// boxes and the print-job open.
//
// Storage: the statement lines are the dbr_kskamoku rows of the current
// database connection (the one RdbConnect made), read with the amounts
// stored there. The heading texts live in the table ks_midasi of every
// package database (db/schema_headings.sql); RsbGetMidasi reads them on the
// current connection, and when none is open (or the table is empty there)
// from the database of the last connection that had them. Texts are CP932
// in and out. Results are 0 for success unless said otherwise.
#pragma once

#include "novikprt.h"

struct DBR_KSKAMOKU;

// Size of one heading text: at most 40 bytes and a NUL.
constexpr int RSB_MIDASI_LEN = 41;
// One field of the period text: at most 20 bytes and a NUL, in 22 bytes.
constexpr int RSB_KIKAN_FIELD = 22;
constexpr int RSB_KIKAN_TEXT = 20;

// One vertical heading: the CP932 text and its number of characters.
struct TATE_MIDASI {
  char* text;
  int count;
};

// First call of every program, with the print-condition key.
int RsbInit(const char* key);

// Table set registration before an expansion; the period as item 230 gives it.
int RsbSetTable(const char* title, const char* table);
int RsbSetPeriod(const char* title, int zero, short period);

// Statement lines of the parts that the section mask selects (bit n = one
// part, as the statement-line records map them), of the type and pattern
// given, read on the current connection in print order (sections in bit order,
// then qk_jun), with rows of line variant "2" left out. *rows is set to a new
// malloc'd block that the caller owns (realloc/free), also when no row is
// found (mask 0 gives 0 rows); an earlier pointer in *rows is not freed. On
// failure: nonzero, *rows null and *count 0. The flag (1 for the first
// expansion of a multi-company run) changes nothing here.
int RsbKsTenkai2(DBR_KSKAMOKU** rows, int* count, const char* type, const char* pattern, int mask, int flag);
// The same for the other system kinds.
int RsbKsTenkai3(DBR_KSKAMOKU** rows, int* count, const char* type, const char* pattern, int mask, int flag);

// Commits the service's work on the current connection (before its release).
int RsbCommitWork(void);

// Heading texts of a set (0 = the general set) by code, one 41-byte text
// per code in code order. A code the set does not hold leaves its text empty
// and makes the result nonzero; the known ones are filled all the same.
int RsbGetMidasi(short set, const short* codes, short count, char (*out)[RSB_MIDASI_LEN]);
inline int RsbGetMidasi(short set, const short* codes, short count, char* out) {
  return RsbGetMidasi(set, codes, count, reinterpret_cast<char(*)[RSB_MIDASI_LEN]>(out));
}

// Vertical headings of the fixed-form statements, indexed 0 to 10; owned by
// the service.
TATE_MIDASI* RsbGetTateMidasi(void);

// Period texts: a pointer to 44 bytes, the from text at byte 0 and the to
// text at byte 22, each at most 20 bytes and a NUL. Dates are "YYYYMMDD"
// (also "YYYY/MM/DD", "YYYY-MM-DD"); a null or blank from date leaves the
// from field empty. Style (setting 1010): 1 gives "自  " / "至  " (the mark
// and two blanks) then the era date "平成18年 4月 1日"; other styles give
// the mark, four blanks and the western date "2006年 4月 1日". The area is
// the service's and is rewritten by the next call.
char* RsbEditKikan(const char* from, const char* to, short style);

// Budget period dates ("YYYYMMDD") of the company record (DAT_KAISHA).
// from_out and to_out must hold 9 bytes.
int RsbGetYosanKikan(char* from_out, char* to_out, int a, int b, int c, const void* kaisha, void* work);

// Fits the item's text into width columns: a text that fits is left as it
// is; a wider one gets placement 2 and the width, so the print service
// condenses it into the box. A width of 0 or less leaves the item as is.
int RsbFitMoji(PRT_MOJI* item, int width);

// First line of at most cols display columns of text (width = its display
// width or byte length as the caller knows it), never splitting a
// double-byte character and stopping at the NUL; the rest goes to rest
// (empty when nothing is left). first needs cols + 1 bytes, rest the length
// of text + 1.
int RsbSplitText(const char* text, int width, int cols, char* first, char* rest);

// Message boxes (logged and answered as WinMsgBox is). RsbAskMsg returns 1
// (go on) or 2 (stop), never anything else.
int RsbShowMsg(const char* caption, const char* text);
int RsbAskMsg(const char* caption, const char* text, int buttons);

// Opens the print job on the print service: first (*cont 0) or continued
// (*cont 1). Paper 3 A3, 4 A4, 20 B4, 21 B5; orientation 1 portrait,
// 2 landscape; destination "DISPLAY" or "PRINTER" (empty = "PRINTER").
int RsbPrtOpen(void* instance, const char* title, const char* title2, const char* dest, const char* printer,
               int paper, int orient, int job, int item1130, const short* cont);
