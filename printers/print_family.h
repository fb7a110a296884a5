// The print-helper family shared by every statement printer module: sheet
// slots, page starts and line advance, pitch, body origin, the item templates
// and position tables, the line loop with keep-together breaks and page
// fitting, and the amount, bracket and period text builders.
//
// Each module owns one pf::State and fills its "module data" part once (origin
// table, body lines, bottom rule, hooks); the family functions then work on
// that record only. A module's own look (headers, column headings, the items
// of a line) stays in its source and reaches the family through the hooks.
#pragma once

#include <string>

#include "novikprt.h"
#include "stmt_records.h"

namespace pf {

constexpr int MIDASI_LEN = 41;  // one heading text and its NUL
constexpr int TEXT_LEN = 256;   // one edited amount or item text
constexpr int SLOT_NONE = 2;    // no sheet open
constexpr int PITCH_NORMAL = 120;
constexpr int HEAD_Y = 576;  // y of the page-head origin

// Position-table entries, one per statement index (or column set) in each row.
struct MojiIti {
  float x[2];    // normal page, large page; -1 hides the item for this index
  int width[2];  // columns
};
struct SenIti {
  float x1[2];
  float x2[2];
  int count[2];
  float spacing[2];
};
static_assert(sizeof(MojiIti) == 16 && sizeof(SenIti) == 32, "position entries");

struct State;
using Hook = void (*)(State&);

// Items a body line needs while it is printed; the family loop owns them for
// one pass (allocated at its start, freed at its end).
struct LineWork {
  PRT_MOJI* moji = nullptr;   // the line's text items
  int moji_cap = 0;           // allocated text items
  int moji_cnt = 0;           // items to print for the prepared line
  PRT_MOJI* kya = nullptr;    // footnote item
  int kya_on = 0;             // 1 when the prepared line has a footnote item
  PRT_KEISEN* row = nullptr;  // row rules
  int row_cap = 0;
  PRT_KEISEN* col = nullptr;  // column rules
  int col_cap = 0;
  int col_cnt = 0;               // column rules to print
  PRT_KEISEN* ami = nullptr;     // shading box
  char text[16][TEXT_LEN] = {};  // texts the prepared line's items point to
};

// One pass: the lines of a section mask and the counts of its fitting.
struct Pass {
  DBR_KSKAMOKU* lines = nullptr;  // count + 1 records, the last all zero
  int count = 0;
  int mask = 0;
  int data = 0;      // lines of data parts
  int foot = 0;      // footnote-part lines with a group key, other than kind 81
  int k81 = 0;       // footnote-part lines of kind 81 with a group key
  int trail = 0;     // trailing blank-key lines of a footnote part
  int total = 0;     // data + foot + k81
  int capacity = 0;  // lines the body holds
};

// Line hooks of the loop (the module's versions of set_gyo, prn_gyo and
// prn_sen_gyo). prev and prev2 are the sentinel when there is no such line;
// prn_sen_gyo gets the line before the rule-only line (the sentinel when the
// rule opens the pass).
struct LoopHooks {
  void (*set_gyo)(State&, LineWork&, const DBR_KSKAMOKU* line, const DBR_KSKAMOKU* next,
                  const DBR_KSKAMOKU* prev, const DBR_KSKAMOKU* prev2, int index);
  void (*prn_gyo)(State&, LineWork&, const DBR_KSKAMOKU* line, int next_pos);
  void (*prn_sen_gyo)(State&, LineWork&, const DBR_KSKAMOKU* before);
};

// Account-name rules of set_kamoku_name (module values).
struct NameRule {
  int full_width;   // qk_ryotan 99: item width and fitting width
  int michi_width;  // qk_michi 99: item width (and centring width)
  int other_width;  // any other line: item width
  int max_b;        // widest text counted for centring
};

struct State {
  // ---- module data, set once by the module -------------------------------
  const char* module = "";                 // module id of the log lines
  int origin_x[2][2][4] = {};              // [large][slot][statement type]
  float first_line = 5.0f;                 // first body line
  float last_line[2] = {53.0f, 62.0f};     // last body line: normal, large page
  int head_y = HEAD_Y;                     // y of the page-head origin
  int body_y0 = HEAD_Y;                    // body origin y = body_y0 + first * 120
  int n_index = 5;                         // entries per position-table row
  const PRT_KEISEN* bottom_tpl = nullptr;  // page-bottom rule template
  const SenIti* bottom_pos = nullptr;      // its position row
  bool bottom_rule_keep = true;            // keep-together breaks close with a bottom rule
  bool select_font_pitch = false;          // bracket the pitch calls with PrtSelectFont(1)
  Hook prn_page_head = nullptr;            // page header, column headings (origin set by the hook)
  Hook on_new_page = nullptr;              // module extra after a page start (may be null)

  // ---- per call -----------------------------------------------------------
  int layout = 0;
  bool twoup = false;
  bool large = false;
  int slot = SLOT_NONE;
  bool start2 = false;  // start in the second half; survives calls for other settings
  int pages = 0;        // pages started in the current pass
  int index = 0;        // statement index / column set of the position tables
  int type = 0;         // statement-type number (origin table)
  float first = 5.0f;   // body lines
  float last = 53.0f;
  int capacity = 48;
  int pitch = PITCH_NORMAL;  // body pitch
  float cur_line = 5.0f;     // line number on the page
  float row = 1.0f;          // line relative to the body origin
  float step = 1.0f;
  int data_count = 0;  // data lines of the pass being printed

  // amounts
  int digits = 0;  // low digits dropped
  double zero = 0, hundred = 100, one = 1, ten = 10, unit = 1;
  char minus[MIDASI_LEN] = {};  // minus mark (general heading 401)
};

// ---- sheet slots and page mechanics ------------------------------------------
// Layout attributes, slot from the previous result, start-in-second-half flag
// by the sheet-position setting s.
void set_prt_men(State& st, int layout, int prev, int s);
// Body line range from the module data.
void set_gyo_limit(State& st);
// Starts the next page; bottom_rule 1 closes the current one with the bottom rule.
void new_page(State& st, int bottom_rule);
void next_gyo(State& st);
void set_font_pitch(State& st, int pitch);
int origin_x(const State& st);
void set_page_origin(State& st);
// Origin and normal pitch for the page header.
void set_head_origin(State& st);
// Result of an entry call: last used slot + 2.
inline int result(const State& st) {
  return st.slot + 2;
}
// Position state of a new call or pass.
void reset_position(State& st);

// Zeroed work area of size * count bytes; logs and leaves null on failure.
void* get_area(State& st, int size, int count);
template <class T>
T* get_area(State& st, int count) {
  return static_cast<T*>(get_area(st, static_cast<int>(sizeof(T)), count));
}

// ---- items and position tables ----------------------------------------------
void copy_item(void* dst, const void* src, int size, int count);
// Items with x >= 0 take x and width of their row's entry (row i at
// table[i * n_index + index]).
void set_moji_iti(const State& st, PRT_MOJI* items, const MojiIti* table, int count);
void set_sen_iti(const State& st, PRT_KEISEN* rules, const SenIti* table, int count);
void set_placeable(PRT_MOJI* items, int count);
void set_placeable(PRT_KEISEN* rules, int count);
inline void hide(PRT_MOJI& m) {
  m.x = -1.0f;
}
inline void hide(PRT_KEISEN& k) {
  k.x1 = -1.0f;
}
inline bool shown(const PRT_MOJI& m) {
  return m.x >= 0.0f;
}
inline bool shown(const PRT_KEISEN& k) {
  return k.x1 >= 0.0f;
}
// A rule moved to the line's bottom (y + 1.0).
inline void move_down(PRT_KEISEN& k, float d = 1.0f) {
  k.y1 += d;
  k.y2 += d;
}

// Account-name item of a line: text, width, fitting, indent, kind 7 hidden.
void set_kamoku_name(const DBR_KSKAMOKU& line, PRT_MOJI& item, char* buf, int default_width,
                     const NameRule& rule);
// Page-title underline from the title text (double-width font) over the
// title width, printed with the template's y and weight.
void prn_title_line(const char* title, int title_width, const PRT_KEISEN& tpl);

// ---- line classification -----------------------------------------------------
inline bool is_data_part(int part) {
  return part == 1 || part == 2 || (part >= 21 && part <= 24);
}
inline bool is_foot_part(int part) {
  return part == 12 || (part >= 31 && part <= 34);
}
bool blank(const char* s);
int atoi_field(const char* s, int n);

// ---- the pass -----------------------------------------------------------------
// Lines of the mask, with the sentinel; 0 when none (or on failure, logged).
int get_kskamoku(State& st, Pass& ps, const char* type, const char* pattern, int mask, bool kind3 = false);
void free_pass(Pass& ps);
void cnt_gyo_kind(Pass& ps);
// Capacity of a pass: last - first with data lines, else last.
int pass_capacity(const State& st, const Pass& ps);
// Counts, overflow question (when must_fit), capacity and stretched pitch.
// Returns whether the page-number items are to be shown.
bool set_gyo_pitch(State& st, Pass& ps, bool must_fit, const char* name, const char* caption);
// The overflow question's text.
std::string over_text(const char* name, int total, int capacity);
// Asks when the pass does not fit; a declined answer ends the process with
// answer - 1.
void chk_gyo_over(State& st, const Pass& ps, bool must_fit, const char* name, const char* caption);
// Keep-together check before line i is prepared.
void chk_kaipage(State& st, const DBR_KSKAMOKU* lines, int i, int count);
// Top-of-page start of a body line: footnote parts start at line 0 without
// header, other lines print the header (hook) first.
void page_top(State& st, const DBR_KSKAMOKU& line);
inline bool at_top(const State& st) {
  return !(st.cur_line > st.first);
}
// The line loop with one line of look-ahead.
void prn_kamoku_loop(State& st, Pass& ps, const LoopHooks& hk, int moji_cap, int row_cap, int col_cap);

// ---- amounts, brackets, periods ----------------------------------------------------
// Amount constants with n digits dropped (unit = 10^n).
void set_amount_consts(State& st, int n);
void edit_kingaku(const State& st, char* out, double amount, double unit, int width, char flag);
void edit_kingaku2(const State& st, char* out, double amount, double unit, int width, char flag);
void edit_kingaku_hasu(const State& st, char* out, double amount, int width, const char* cap_a,
                       const char* cap_b);
int get_kbn(const DBR_KSKAMOKU& line);
// Bracket items left = items[3c-2], right = items[3c]; their texts go to
// lbuf and rbuf.
void set_kakko(State& st, const DBR_KSKAMOKU& line, PRT_MOJI* items, int column, char* lbuf, char* rbuf);
void edit_kikan(const char* from, const char* to, char* from_out, char* to_out, short style);
// Digits to full-width digits, blanks to two blanks; dst holds 2 * len + 1.
void cnv_zenkaku(const char* src, char* dst, int len);
std::string cnv_zenkaku(const char* src, int len);
// Unit caption of the page header: entry n + 1 of a general list, none from 20 on.
const char* unit_caption(const char (*general)[MIDASI_LEN], int general_count, int n);

// ---- settings and headings -----------------------------------------------------------
// One setting by item code (0 when the read fails; logged).
short get_unaiyou(const State& st, short code);
// Heading texts of a set; failed calls are logged under the function name
// given and leave the texts empty.
int get_midasi(const State& st, const char* function, short set, const short* codes, int count,
               char (*out)[MIDASI_LEN]);
// Bounded copy that never cuts a double-byte character.
void copy_text(char* dst, int size, const char* src);

}  // namespace pf
