// Fixed-form statements: matching a statement against the form's landmark
// lines, the print lines built from a statement that fits (statement line
// plus layout record), and, while they are printed, the vertical headings and
// the rules that close the two heading columns at the table's left edge.
#pragma once

#include "novikprt.h"
#include "novrps.h"
#include "stmt_records.h"

namespace rv6540m {

// One landmark line of the form template.
struct KOTEI_FORM {
  int kind;        // line kind of the landmark; negative ends the block
  int sub;         // line level
  int occurrence;  // which occurrence of a landmark of this level
  int flag;        // 1 closes an inner group, 2 an outer group, 3 a line outside the columns
  int parent;      // entry whose rows grow with this entry's, -1 none
  int heading;     // vertical heading index, -1 none
  int target;      // entry before whose line this entry's filler lines go
  int rows;        // computed: printed lines of the group the entry closes
  int top;         // computed: blank lines above the first heading character
  int gap;         // computed: blank lines between two heading characters
};
constexpr int FORM_ENTRIES = 17;
constexpr int FORM_BLOCKS = 2;

// The form template as built in: block 0 for 5080 and 5070, block 1 for
// 5090 and 5100.
extern const KOTEI_FORM kKoteiFormTbl[FORM_BLOCKS][FORM_ENTRIES];

// Layout record of one line.
struct KOTEI_GYO {
  int entry;           // matched template entry, -1 none
  int filler;          // blank lines to insert before the line
  double rule_x;       // where the top rule and the shading start: 8.0, 4.5 or 1.0
  int fixed;           // 1: the section rule leaves the print flag alone
  char print_flag[2];  // "0" not printed
  int indentation;     // indent used instead of qk_michi
  char rule_flag[2];   // the line's qk_outsen, or "2" / "1"
};

// One print line; a pass's print lines end with a zeroed sentinel.
struct KOTEI_LINE {
  DBR_KSKAMOKU line;
  KOTEI_GYO gyo;
};

// Results of chk_kotei_form.
enum : int {
  KOTEI_BUILT = 0,    // the print lines are built
  KOTEI_REFUSED = 1,  // the statement does not fit the form
  KOTEI_FAILED = 2,   // an allocation failed (logged); the report is not printed
};

// The form's state for one report.
struct Form {
  KOTEI_FORM tbl[FORM_BLOCKS][FORM_ENTRIES];  // the run's template (see set_form)
  bool tbl_ready;
  int report;                  // 5080, 5070, 5090 or 5100
  int block;                   // 0 or 1
  int start;                   // start entry: 0 when setting 1040 is 2, else 3
  int setting;                 // setting 1040 as read
  int shido;                   // 1 for a 指導指針 pattern
  int expected;                // printing: the entry whose group the printed line belongs to
  int col_state;               // printing: flag of the expected entry
  float outer_row, inner_row;  // start rows of the two heading columns
  int a, b, c, d;              // heading counters (outer lines, outer chars, inner lines, inner chars)
  const TATE_MIDASI* tate;     // vertical heading table of the statement service
  PRT_KEISEN outer_rule;       // rule closing the outer column (x 4.5), placed for the report
  PRT_KEISEN inner_rule;       // rule closing the inner column (x 8)
  // the pass
  const DBR_KSKAMOKU* lines;  // statement lines (not owned)
  int count;
  KOTEI_LINE* prn;  // print lines with their sentinel (owned: free_print_lines)
  int prn_count;    // without the sentinel
};

// The form's part of a report's set-up: block, start entry, pattern test
// result, heading table, column state and start rows; for a 指導指針
// pattern block-1 entry 14 stands outside the columns for the rest of the run.
void set_form(Form& f, int report, int setting1040, int shido, const TATE_MIDASI* tate);
// Matches f.lines against the template and builds f.prn.
int chk_kotei_form(Form& f);
// Print lines from the statement lines and their layout records.
int edit_kotei_gyo(Form& f, const KOTEI_GYO* recs);
void free_print_lines(Form& f);

// Where the printed line stands: its row from the body origin, its line on
// the page and the page's last body line.
struct LinePos {
  float row;
  float cur_line;
  float last;
};
// For a printed line of kind up to 70 and for a rule-only line: its heading
// characters, then the rules of the columns it closes.
void prn_kotei_sen(Form& f, const KOTEI_LINE& p, const LinePos& pos);
// Closes the outer (1) or inner (2) heading column down to the line's bottom.
void prn_kugiri_sen(Form& f, int which, float row);
void prt_tate_midasi(Form& f, const KOTEI_LINE& p, float row);
// A new page: both columns start again at row 2.0.
void new_page_rows(Form& f);

// The n-th character (from 1) of a CP932 text; "" past its end. The buffer
// is the function's and is overwritten by the next call.
const char* get_moji_n(const char* text, int n);
// 1 when the print pattern's name contains 指導指針.
int chk_shido_shishin(const char* type, const char* pattern);

}  // namespace rv6540m
