// The inventory of property: its print line, the print list built from the
// statement lines with notes, their main accounts and sub-accounts and the
// note rows, and the steps that the description-column inventory of the
// child program shares with this module. Everything here works over one
// Inventory record; each module holds one inside its own record and gives
// its differences as ListHooks.
#pragma once

#include "list_records.h"
#include "novikprt.h"
#include "novrps.h"
#include "print_family.h"

// One line of the inventory print list (stays inside the process).
struct DAT_MOKUROKU {
  short mk_chohyo;                // statement part: 41, 42 or 51
  char mk_level[2];               // "0" statement line or note row, "1" main account, "2" sub-account,
                                  // "9" continuation line
  char mk_code[7];                // qk_kscode on level "0", the main-account code below it
  char mk_scode[7];               // sub-account code on level "2", else empty
  char mk_outflg[2];              // output level of the line's note; "1" on note rows
  char mk_tekiflg[2];             // description flag of the line's note; "0" on note rows
  char mk_tekiyo[161];            // first description
  char mk_tekiyo2[161];           // second description (description-column inventory only)
  char mk_name[80];               // printed name
  double mk_kingaku;              // amount of the line
  short mk_michi;                 // indent of the name (99 = centred)
  char mk_outsen[2];              // rule code under the line, "0" inside a group
  char mk_oshokei[2];             // group-total flag, "0" inside a group
  char mk_kaipage[7];             // keep-together key, empty inside a group
  char mk_gakuout[2];             // "1" prints the amount, "0" blanked
  short mk_gakukak;               // bracket code of the amount, 0 when blanked
  const DAT_KSZTEKI* mk_kszteki;  // statement line the line stands under (a zeroed record on the
                                  // closing line, never null)
};

namespace rv6440 {

struct Inventory;

// What a module's print list does differently.
struct ListHooks {
  // Lines to allocate for the number of source rows (the list grows past it
  // when more lines arise).
  int (*capacity)(int sources);
  // After a line of level "0" to "2" at index i is built (its mk_kszteki
  // set): stores the note's descriptions and may add continuation lines with
  // add_line. Returns the number of lines added. Null: mk_tekiyo = tekiyo.
  int (*store)(Inventory& inv, int i, const char* tekiyo, const char* tekiyo2);
  // Indent of an account line (level 1 main account, 2 sub-account) from
  // the indent of its statement line and the account note's description flag.
  short (*indent)(short michi, int level, const char* tekiflg);
  // Backwards-pass marks. false: the last line of a group carries the group's
  // rule code, total flag and key. true: the first line of a later group is
  // flagged for a rule above it and the last line carries the key only.
  bool group_start_marks;
};

// The print list with what its build reads and the state of one pass.
struct Inventory {
  const char* module = "rv6440";     // module id of the log lines
  const ListHooks* hooks = nullptr;  // null: this module's own

  // print conditions
  const char* ofc = "";      // office connection name
  const char* pattern = "";  // print pattern text
  int kingaku_retsu = 0;     // amount column set (1 makes the group totals count)
  int sen_level0 = 0;        // 2: a statement line with account lines under it shows no amount
  int sen_level1 = 0;        // 2: a main account with sub-accounts under it shows no amount
  short column = 0;          // 1 in the summary programs

  // the print list, its closing line after the last line
  DAT_MOKUROKU* list = nullptr;
  int count = 0;
  int capacity = 0;              // allocated lines, the closing line included
  DAT_KSZTEKI* notes = nullptr;  // the note rows' statement records
  int notes_cnt = 0;

  // account lines the build added
  int main41 = 0;      // main accounts of statement 41
  int main_other = 0;  // main accounts of the other statements
  int sub41 = 0;       // sub-accounts of statement 41
  int sub_other = 0;

  // the pass
  int pass_mask = 0;
  int pass_first = 0;  // index of the pass's first line in the list
  int pass_count = 0;

  // header: the as-of date goes to one of these items
  PRT_MOJI* head = nullptr;
  int head_count = 0;
  short date_style = 0;  // setting 1010
  char kikan_from[RSB_KIKAN_TEXT + 1] = {};
  char kikan_to[RSB_KIKAN_TEXT + 1] = {};
};

// This module's list: one line per source row plus the closing line,
// indents raised by the description flag, group-end marks.
extern const ListHooks kListHooks;

// Builds the print list for the statement type (the counters count on from
// what they hold; the print process zeroes them first).
void kszteki_tenkai(Inventory& inv, const char* type);
// Appends one zeroed line (the list grows when full, never past its
// allocation); its index, or -1 when the list could not grow (logged).
int add_line(Inventory& inv);
// Frees the print list and the note rows' records and clears them; then the
// library's statement lines with notes (free_kszteki).
void free_mokuroku(Inventory& inv);

// The pass's lines by its mask: 0x800 statement 41, 0x3000 statement 42 and
// the notes, 0x3800 the whole list, any other none. Sets pass_first and
// pass_count; returns the count.
int sel_kskamoku(Inventory& inv);

// The as-of date (the period-to half of the period text) into kikan_to;
// the period-from half stays empty.
void edit_kikan(Inventory& inv, const char* to);
// edit_kikan, then header item `item` shows the date.
void edit_midasi_text(Inventory& inv, const char* to, int item);

// The overflow question of the current pass (the decline stays each
// module's): whether it may be asked at all (split setting 1 or 2, and no
// account lines in the pass's statement with split 2, none anywhere
// otherwise), and the report name it shows.
bool over_may_ask(const Inventory& inv, int split);
const char* over_name(const Inventory& inv, int split, const char* report_name);

// The print lines as the family's line loop reads them: statements 41 and 42
// are data, 51 the notes; the group key is the print line's.
pf::LineClass classify(int part);
std::string group_key(const void* elem);
// The current pass's lines (pass_first, pass_count) as a line source.
pf::LineSource pass_source(const Inventory& inv);

// This module's own print list (empty between calls of rv6440_main).
const Inventory& module_inventory();

}  // namespace rv6440
