// Column sets of the summary statements (rv6740), shared with the breakdown
// tables (RV6940): a pass's rows, each with one amount cell per column, are
// fitted to the page once and printed once per set of amount columns, every
// set from a new page with its own column headings, the footnote lines with
// the first set only.
//
// The layer works over one column-set record (ColSet, derived from the
// family's pf::State) that a module's own record derives from: the pass rows
// and their count, the headings, the amount constants of the family state,
// the body lines and position state, the templates of the set in use. A
// module sets the values below per call and gives one Hooks table for what
// it does its own way; its pf::Module gives the line classes (classify), the
// decline policy (decline) and the body capacity (capacity_extra 1).
#pragma once

#include "print_family.h"
#include "stmt_records.h"

namespace rv6740 {

constexpr int SET_MAX = 10;        // amount columns a set may hold
constexpr int HEAD_LINES = 3;      // lines of a column heading
constexpr int HEAD_TEXT = 81;      // one heading line and its NUL
constexpr int HEAD_ITEMS = 7;      // page-header items
constexpr int COLHEAD_ITEMS = 17;  // column-heading templates: the name column, four per position
constexpr float COL_W = 19.0f;     // an amount column
constexpr int HEAD_COLS = 18;      // display columns of a heading line

// A text item at column x of the column-set templates; a centred item
// (place 4) takes option 3.
constexpr PRT_MOJI moji(float x, float y, int font, int attr, int place = 0, int width = 0, int num = 0) {
  return pf::moji_at(x, y, font, attr, place, place == 4 ? 3 : 0, width, num);
}

// Report headings of the column sets: 101 the name column, 102 the net total,
// 103 the second amounts, 202 and 203 around the hundredths, 104 (the
// breakdown tables) an office with departments.
enum { H_NAME, H_NET, H_SECOND, H_POINT, H_SUFFIX, H_OFFICE, H_COUNT };

// What a module does its own way; a null hook is this layer's.
struct Hooks {
  void (*page_start)(pf::State&) = nullptr;                  // a new page (layer: the family's slot advance)
  void (*retsu_midasi)(pf::State&, int c, int f) = nullptr;  // headings of a set (layer: one row of names)
  void (*koumoku_midasi)(pf::State&) = nullptr;              // the heading block (layer: one row)
  const char* (*col_name)(pf::State&, int c) = nullptr;      // heading of pass column c (one-row headings)
};

struct ColSet : pf::State {
  ColSet(const pf::Module& m, const Hooks& h) : pf::State(m), hooks(&h) {}
  const Hooks* hooks;

  // values of the call
  int per_set = 4;                        // amount columns a set holds
  bool k12 = false;                       // the kind-12 template set
  float head_back = 3.0f;                 // the page head leaves the current line at first - head_back
  int report = 0;                         // report code
  short one_page = 0;                     // one-page (1) or split (2, balance sheet) setting
  short name_width = 0, total_width = 0;  // default fitting widths: account lines, total lines
  const PRT_MOJI* head_tpl = nullptr;     // the module's page-header template (x of the page number)

  // the pass: rows + 1 (the all-zero sentinel), each row with its own cells
  DAT_KSKAMOKU* rows = nullptr;
  int nrows = 0;
  int ncols = 0;  // columns of the pass (cells 0 to ncols - 1 of every row)

  char rmid[H_COUNT][pf::MIDASI_LEN] = {};  // report headings

  // page-header settings and texts
  short head_style = 0, period_style = 0, date_style = 0, period_place = 0;
  char from_text[pf::PERIOD_LEN] = {}, to_text[pf::PERIOD_LEN] = {}, joined[pf::PERIOD_JOINED_LEN] = {};
  char unit_text[pf::MIDASI_LEN] = {};

  // position state besides the family's (cur_line, first, last, capacity, pages)
  int origin_y = 0;  // current origin y of the items
  int data_pitch = pf::PITCH_NORMAL;
  int foot_pitch = pf::PITCH_NORMAL;
  int foot_pages = 0;  // footnote pages of the pass (not numbered)
  int page_no = 0;     // page number of the header: pages - footnote pages
  pf::Fit fit{};       // counts of the pass

  // templates of the set in use; prn_retsu writes their per-set fields
  PRT_MOJI head[HEAD_ITEMS] = {};  // page header (the module fills it)
  PRT_MOJI colhead[COLHEAD_ITEMS] = {};
  PRT_MOJI names[4] = {};  // centred, ordinary and full-width names, footnote text
  PRT_MOJI amount{};
  PRT_KEISEN hrule[4] = {};  // heading block: top and bottom, frame, name column, separators
  PRT_KEISEN rrule[6] = {};  // body: frame, name column, separators, rule above, closing, total underline
  PRT_KEISEN ami[4] = {};    // shading codes 1 to 4
  PRT_KEISEN title_line{};
  float name_edge = 31.0f;  // x of the name column's right edge

  // headings of the set being printed
  PRT_MOJI work[1 + HEAD_LINES * SET_MAX] = {};
  int work_cnt = 0;
  char htext[SET_MAX][HEAD_LINES][HEAD_TEXT] = {};

  char name_buf[pf::TEXT_LEN] = {};
  char amount_buf[pf::TEXT_LEN] = {};
  char kya_buf[sizeof(DAT_KSKYAKU::ky_text)] = {};
};

// The template set of the call (k12) into the record.
void set_templates(ColSet& cs);
// A report's start: line 1, no pages yet, the default fitting widths of the run.
void start_report(ColSet& cs);
// The period texts and the page-header texts: title, page mark, corporation,
// period from, unit caption, and the period to or (joined) both periods.
void edit_head_texts(ColSet& cs, bool budget, bool joined);
// Pitch and character set-up: the font-3 calls in system kind 12, else the family's.
void set_font_pitch(ColSet& cs, int pitch);

// Line class of a statement part by the module's classifier: 0 data, 1 footnote, -1 not printed.
int chk_gyo_kind(const ColSet& cs, int part);
// Counts and fits the pass (mask and name for the overflow question); the
// answer of a declined question comes back for the module to act on.
pf::OverAnswer set_gyo_pitch(ColSet& cs, int mask, const char* name);
// The pass, column set by column set.
void prn_kskamoku(ColSet& cs);
void prn_retsu(ColSet& cs, int a, int b, int c, int d, bool e);
void set_retsu_midasi(ColSet& cs, int c, int f);
void prn_kamoku_loop(ColSet& cs, int a, int b, int c, int d, int f, bool e);

// Pass rows: a copy of src with its own k cells appended to cs.rows (its
// cells returned; null on a failed allocation, logged under get_kskamoku),
// and the all-zero row that closes them (false on failure).
DAT_KINGAKU* take_row(ColSet& cs, const DAT_KSKAMOKU& src, int k);
bool close_rows(ColSet& cs);

// Keep-together: the consecutive run from row i (force 1 for a blank-keyed
// footnote block), and the breaks before it.
int get_group_cnt(const ColSet& cs, int i, int end, int* force);
void chk_kaipage(ColSet& cs, int n, int after);
void chk_kaipage_kya(ColSet& cs, int n, int after, int force);

// Pages.
void prn_head_block(ColSet& cs);
void prn_page_head(ColSet& cs);
void prn_koumoku_midasi(ColSet& cs);
void set_page_origin(ColSet& cs);
void new_page(ColSet& cs);
void next_gyo(ColSet& cs);
float get_gyo_pos(const ColSet& cs, float line, float first);

// Lines.
void prn_gyo_sen(ColSet& cs, int j, int a);
void prn_last_sen(ColSet& cs, int after, int mode);
void set_kamoku_name(ColSet& cs, const DBR_KSKAMOKU& row, int default_width);
void prn_kingaku(ColSet& cs, const DAT_KSKAMOKU& row, int c, int f);
void prn_goukei_gyo(ColSet& cs, const DAT_KSKAMOKU& row);
void prn_kya_moji(ColSet& cs, long number);
void edit_kingaku_hasu2(const ColSet& cs, char* out, double amount, int width);

}  // namespace rv6740
