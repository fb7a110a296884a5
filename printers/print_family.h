// The print-helper family shared by every statement printer module: sheet
// slots, page starts and line advance, pitch, body origin, the item templates
// and position tables, the line loop with keep-together breaks and page
// fitting, and the amount, bracket and period text builders.
//
// A module gives one constant pf::Module (its id, geometry, line work sizes,
// policies and hooks) and owns one record derived from pf::State that points
// to it. Every hook receives that record (pf::hook<fn> lets a hook take the
// module's own record type), so a module keeps no other file-scope state.
// Family functions decide nothing a module may decide otherwise, and exit no
// process: a declined overflow question comes back as an answer to act on.
#pragma once

#include <string>

#include "novikprt.h"
#include "prt_param.h"
#include "stmt_records.h"

namespace pf {

constexpr int MIDASI_LEN = 41;  // one heading text and its NUL
constexpr int TEXT_LEN = 256;   // one edited amount or item text
constexpr int SLOT_NONE = 2;    // no sheet open
constexpr int PITCH_NORMAL = 120;
constexpr int HEAD_Y = 576;      // y of the page-head origin
constexpr int MAX_GENERAL = 40;  // general headings a module may read
// A shortened period text: 16 bytes of its date, the mark (a heading), a NUL.
constexpr int PERIOD_LEN = 16 + MIDASI_LEN;
// The joined period text of system kind 12: from, a full-width blank, to.
constexpr int PERIOD_JOINED_LEN = 2 * PERIOD_LEN + 2;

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
// ---- template builders -------------------------------------------------------------
// Attributes of text items.
constexpr int A_TEXT = 0x8001;          // plain text
constexpr int A_NUMBER = 0x44002;       // a number: the text points to an int
constexpr int A_NAME = 0x248001;        // account name
constexpr int A_TOTAL_NAME = 0x188001;  // name of a total line
constexpr int A_FOOTNOTE = 0x688001;    // footnote text
// A text item standing at column x, for templates whose items hold their own
// place.
constexpr PRT_MOJI moji_at(float x, float y, int font, int attr, int place = 0, int option = 0, int width = 0,
                           int num = 0) {
  return PRT_MOJI{x, y, font, attr, 0, num, nullptr, place, option, 0, 0, width};
}
// A text item of a template; its x and width come from a position table.
constexpr PRT_MOJI moji(float y, int font, int attr, int place, int option, int width = 0, int num = 0) {
  return moji_at(1.0f, y, font, attr, place, option, width, num);
}
// A rule from (x1, y1) to (x2, y2), repeated count times spacing apart, and a
// shading box from x1 to x2 over its line.
constexpr PRT_KEISEN rule(float x1, float y1, float x2, float y2, int weight, int count = 1,
                          float spacing = 0.0f) {
  return PRT_KEISEN{PRT_KEISEN_LINE, 0, x1, y1, x2, y2, weight, count, spacing, 0};
}
constexpr PRT_KEISEN shade(int sub, float x1, float x2) {
  return PRT_KEISEN{PRT_KEISEN_AMI, sub, x1, 1.0f, x2, 2.0f, 0, 0, 0.0f, 0};
}
// A horizontal rule at line y, a vertical rule over its line, a shading box
// over its line; their columns come from a position table.
constexpr PRT_KEISEN line_h(float y, int weight) {
  return rule(1.0f, y, 1.0f, y, weight);
}
constexpr PRT_KEISEN line_v(int weight) {
  return rule(1.0f, 1.0f, 1.0f, 2.0f, weight);
}
constexpr PRT_KEISEN ami(int sub) {
  return shade(sub, 1.0f, 1.0f);
}
// Position entries: the same in both columns, one per column, hidden.
constexpr MojiIti M(float x, int w) {
  return MojiIti{{x, x}, {w, w}};
}
constexpr MojiIti M2(float x0, float x1, int w0, int w1) {
  return MojiIti{{x0, x1}, {w0, w1}};
}
constexpr MojiIti NO = MojiIti{{-1.0f, -1.0f}, {0, 0}};
constexpr SenIti S(float x1, float x2, int count = 1, float sp = 0.0f) {
  return SenIti{{x1, x1}, {x2, x2}, {count, count}, {sp, sp}};
}
constexpr SenIti SNO = SenIti{{-1.0f, -1.0f}, {-1.0f, -1.0f}, {0, 0}, {0.0f, 0.0f}};
// Body origin x of the second half of a two-up sheet, by page size and
// statement type (the first half is at 576).
constexpr int slot1_x(int large, int type) {
  return large ? (type == 2 ? 6144 : 6158) : 5328;
}

// The statements' page header: title, page number, page mark, corporation,
// period from, company or system name, unit caption, period to; its x and
// widths come from the module's position table.
inline constexpr PRT_MOJI STATEMENT_HEAD[8] = {
    moji(1, 2, A_TEXT, 4, 3),     moji(1, 1, A_NUMBER, 0, 0, 0, 0x8000),
    moji(1, 1, A_TEXT, 0, 0),     moji(3, 1, A_TEXT, 4, 3),
    moji(3, 1, A_TEXT, 8, 3),     moji(4, 1, A_TEXT, 4, 3),
    moji(4, 1, A_TEXT, 8, 3, 16), moji(4, 1, A_TEXT, 8, 3),
};

// General headings (set 0) the statements read: page mark, unit captions by
// digits dropped, period marks, minus mark.
constexpr int STATEMENT_GENERAL_COUNT = 21;
inline constexpr short STATEMENT_GENERAL[STATEMENT_GENERAL_COUNT] = {
    2, 207, 212, 213, 208, 214, 215, 209, 216, 217, 218, 219, 220, 221, 222, 1301, 1302, 1303, 8, 9, 401};
constexpr int G_PAGE_MARK = 0;  // its page mark, period-from and period-to marks
constexpr int G_FROM_MARK = 18;
constexpr int G_TO_MARK = 19;

// A moved position of a text item (the column-order option of the three
// amount columns), one x per position column; a negative x leaves the item.
struct OptIti {
  float x[2];
};

struct State;

// ---- line source ---------------------------------------------------------------
// One element of a module's print list: its statement line and the element
// itself (the module's per-line record; the statement line alone for a
// plain list).
struct Line {
  const DBR_KSKAMOKU* k;
  const void* rec;
  template <class T>
  const T& as() const {
    return *static_cast<const T*>(rec);
  }
};

// An all-zero statement line.
extern const DBR_KSKAMOKU ZERO_LINE;

// A print list: count + 1 elements of stride bytes, the last all zero (the
// sentinel); each element holds its statement line at line_at. The group key
// and the amount position are read through the source, so that a print line
// can carry its own (null: the statement line's qk_kaipage and qk_gakuichi).
struct LineSource {
  const void* base = nullptr;
  int count = 0;
  size_t stride = sizeof(DBR_KSKAMOKU);
  size_t line_at = 0;
  // Set when each element points to its statement line instead of holding
  // it (a null pointer reads as an all-zero line).
  const DBR_KSKAMOKU* (*line_of)(const void* elem) = nullptr;
  std::string (*group_key)(const void* elem) = nullptr;
  int (*amount_pos)(const void* elem) = nullptr;
  // Set when some elements of a data part are no data lines for the
  // fitting (a print line that stands for a line left out).
  bool (*is_data)(const void* elem) = nullptr;

  const void* elem(int i) const { return static_cast<const char*>(base) + stride * static_cast<size_t>(i); }
  // Element i; count gives the sentinel.
  Line at(int i) const {
    if (line_of) {
      const DBR_KSKAMOKU* k = line_of(elem(i));
      return Line{k ? k : &ZERO_LINE, elem(i)};
    }
    return Line{reinterpret_cast<const DBR_KSKAMOKU*>(static_cast<const char*>(elem(i)) + line_at), elem(i)};
  }
  const DBR_KSKAMOKU& line(int i) const { return *at(i).k; }
  std::string key(int i) const;
  int kbn(int i) const;
};
// A plain list of statement lines (count + 1 records with the sentinel).
LineSource line_source(const DBR_KSKAMOKU* lines, int count);
// A module's print list of T, each holding its statement line in member m.
template <class T>
LineSource line_source(const T* elems, int count, DBR_KSKAMOKU T::*m) {
  LineSource s;
  s.base = elems;
  s.count = count;
  s.stride = sizeof(T);
  s.line_at = static_cast<size_t>(reinterpret_cast<const char*>(&(static_cast<const T*>(nullptr)->*m)) -
                                  static_cast<const char*>(nullptr));
  return s;
}
// A module's print list of T, each pointing to its statement line in member M
// (a record derived from DBR_KSKAMOKU).
template <auto M>
struct LineRef;
template <class T, class L, const L* T::*M>
struct LineRef<M> {
  using Elem = T;
  static const DBR_KSKAMOKU* line(const void* e) { return static_cast<const T*>(e)->*M; }
};
template <auto M>
LineSource line_source(const typename LineRef<M>::Elem* elems, int count) {
  LineSource s;
  s.base = elems;
  s.count = count;
  s.stride = sizeof(typename LineRef<M>::Elem);
  s.line_of = LineRef<M>::line;
  return s;
}

// Items a body line needs while it is printed; the family loop owns them for
// one pass (allocated at its start from the module's sizes, freed at its end).
struct LineWork {
  PRT_MOJI* moji = nullptr;          // the line's text items (Module::line_items)
  int moji_cnt = 0;                  // items to print for the prepared line
  PRT_MOJI* kya = nullptr;           // footnote item
  int kya_on = 0;                    // 1 when the prepared line has a footnote item
  PRT_KEISEN* row = nullptr;         // row rules (Module::row_rules)
  PRT_KEISEN* col = nullptr;         // column rules (Module::col_rules)
  int col_cnt = 0;                   // column rules to print
  PRT_KEISEN* ami = nullptr;         // shading box
  char (*text)[TEXT_LEN] = nullptr;  // one text per item, the items point here
};

// ---- policies --------------------------------------------------------------------
// Line class of a statement part, for the fitting and the page tops.
enum class LineClass { None, Data, Foot };
using Classifier = LineClass (*)(int part);
// The account statements' classes: sections 1, 2, 21 to 24 data; 12, 31 to 34 footnote.
LineClass classify_statement(int part);

// What a declined overflow question means.
enum class Decline {
  ExitAnswer,  // the process ends with exit code answer - 1
  Exit420,     // the process ends with exit code 420
  EndReport,   // the module returns 1, so the report loop ends
};
// The answer of chk_gyo_over / set_gyo_pitch, for the module to act on.
struct OverAnswer {
  enum Action { GoOn, Exit, EndReport } action = GoOn;
  int code = 0;  // exit code with Exit
};

// The statement-line expansion of get_kskamoku.
struct Expansion {
  int call = 2;                        // 2 RsbKsTenkai2, 3 RsbKsTenkai3
  int flag = 0;                        // last argument of the call
  const char* label = "RsbKsTenkai2";  // call name of its failure log line
};

// ---- the module description --------------------------------------------------------
struct Module {
  const char* id = "";                     // module id of the log lines
  int origin_x[2][2][4] = {};              // body origin x: [large][slot][statement type]
  float first_line = 5.0f;                 // first body line
  float last_line[2] = {53.0f, 62.0f};     // last body line: normal, large page
  int head_y = HEAD_Y;                     // y of the page-head origin
  int body_y0 = HEAD_Y;                    // body origin y = body_y0 + first * 120
  int n_index = 5;                         // entries per position-table row
  const PRT_KEISEN* bottom_tpl = nullptr;  // page-bottom rule template (null: none)
  const SenIti* bottom_pos = nullptr;      // its position row
  int line_items = 10;                     // text items (and texts) of a body line
  int row_rules = 4;                       // row rules of a body line
  int col_rules = 5;                       // column rules of a body line
  const short* general = nullptr;          // general heading codes (set 0) read by get_general
  int general_count = 0;                   //   their count (at most MAX_GENERAL)
  // policies
  Decline decline = Decline::ExitAnswer;     // a declined overflow question
  int over_pad = 8;                          // blanks before the counts caption: name bytes + over_pad
  Expansion expand{};                        // statement-line expansion call, flag, log label
  Classifier classify = classify_statement;  // statement part -> data, footnote or neither
  int extra_heading_lines = 0;               // lines a page's headings add to a pass with data
  int capacity_extra = 0;             // lines a body with data holds beyond last - first (1: both ends count)
  bool unaiyo_code_in_label = false;  // a failed setting logs "RdbGetUNaiyo(<code>)"
  // column of every position-table entry (null: the large-page flag; the
  // format-2 statements take their column format)
  int (*position_column)(const State&) = nullptr;
  bool title2_in_kind12 = true;  // kind 12 reads the title with RdbGetKsTitle2 (false: never)
  bool rules_at_top = false;     // rule-only lines print at the top of a later page too (false: dropped)
  const char* unaiyo_function = "get_unaiyou";  // function name of a failed setting's log line
  // hooks (each receives the module's record)
  void (*prn_page_head)(State&) = nullptr;  // page header and column headings (sets its origin)
  void (*after_origin)(State&, const Line& line) = nullptr;  // after the body origin at a headed page top
  void (*set_font_pitch)(State&, int pitch) = nullptr;  // pitch and font calls (null: the family's order)
  // the module's page start, taken by the line advance, the keep-together
  // breaks and the line loop (null: the family's slots, new_page)
  void (*new_page)(State&, int bottom_rule) = nullptr;
  // line hooks of the loop: prev and prev2 are the sentinel when there is
  // no such line; prn_sen_gyo gets the rule-only line and the line before
  // it (the sentinel when the rule opens the pass)
  void (*set_gyo)(State&, LineWork&, const Line& line, const Line& next, const Line& prev, const Line& prev2,
                  int index) = nullptr;
  void (*prn_gyo)(State&, LineWork&, const Line& line, int next_pos) = nullptr;
  void (*prn_sen_gyo)(State&, LineWork&, const Line& rule, const Line& before) = nullptr;
};

// A hook over the module's own record R (derived from State): pf::hook<fn>
// where fn takes R& first.
template <auto F>
struct HookOf;
template <class R, class Ret, class... A, Ret (*F)(R&, A...)>
struct HookOf<F> {
  static Ret call(State& s, A... a) { return F(static_cast<R&>(s), a...); }
};
template <auto F>
constexpr auto hook = &HookOf<F>::call;

// ---- the run context, copied once per entry call from PRT_PARAM and PRT_CHOHYO ----
struct Run {
  DAT_CKAISHA ckaisha{};  // system record
  DAT_HOJIN hojin{};      // corporation record
  DAT_KAISHA kaisha{};    // company record
  DAT_PBKSOUT pbksout{};  // name widths
  int syskind = 0;
  int chohyo = 0;      // report code of the row
  int layout_ofs = 0;  // layout offset
  int pgm_id = 0;      // requesting program id
  int prev = 4;        // previous printer result
  int layout = 0;
  int row = 0;  // report row
  int mask = 0;
  short shurui = 0;
  int yosan_flg = 0, variant_flg = 0, retsu_sitei = 0, kingaku_retsu = 0;
  short a_code = 0, b_code = 0;
  const char* name = "";  // report name
  char type[PRT_NUMTEXT_LEN] = "0";
  char ptrcode[PRT_NUMTEXT_LEN] = "0";
  std::string from, to;  // period dates
};

struct State {
  explicit State(const Module& m) : mod(&m) {}
  const Module* mod;  // the module's constant description
  Run run;

  int midasi_set = 0;  // heading-set number (the module's rule)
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

  DAT_KSTITLE title{};    // title record (read_title)
  DAT_KSSHUPTR shuptr{};  // print settings; kept across calls (one pattern, one value per run)
  char general[MAX_GENERAL][MIDASI_LEN] = {};  // general headings (get_general)

  // amounts
  int digits = 0;  // low digits dropped
  double zero = 0, hundred = 100, one = 1, ten = 10, unit = 1;
  char minus[MIDASI_LEN] = {};  // minus mark (general heading 401)
};

// ---- entry steps -----------------------------------------------------------------
// Copies the print conditions and the report context into st.run; layout,
// statement-type number, and the statement index = row - 1 (0 to max_index,
// else logged and 0; a max_index below 0: the module has no statement index,
// it stays 0).
void copy_run(State& st, const PRT_PARAM* pp, const PRT_CHOHYO* pc, const char* from, const char* to,
              int max_index);
// Title by system kind (RdbGetKsTitle2 in kind 12, else RdbGetKsTitle) and
// print settings (RdbGetKsShuPrt), each failure logged under initial_shori;
// a failed title read leaves no title. Sets the amount constants.
void read_title(State& st);
// The title alone, of the pattern given.
void read_ks_title(State& st, const char* pattern);
// The print settings alone, of the run's pattern.
void read_shuprt(State& st);
// Settings item by item (0 when the read fails; logged).
short get_unaiyou(const State& st, short code);
// The module's general headings (Module::general) into st.general, the
// minus mark (code 401) into st.minus; a failure is logged as get_midasi0.
void get_general(State& st);
// Heading texts of a set; failed calls are logged under the function name
// given and leave the texts empty.
int get_midasi(const State& st, const char* function, short set, const short* codes, int count,
               char (*out)[MIDASI_LEN]);
// Unit caption of the page header: general entry digits + 1, none from 20 on.
const char* unit_caption(const State& st);

// ---- sheet slots and page mechanics ------------------------------------------
// Layout attributes, slot from the previous result, start-in-second-half flag
// by the sheet-position setting s.
void set_prt_men(State& st, int layout, int prev, int s);
// Body line range from the module data.
void set_gyo_limit(State& st);
// Starts the next page; bottom_rule 1 closes the current one with the bottom rule.
void new_page(State& st, int bottom_rule);
// Names the page started in the trace (module, report code, heading set);
// new_page does it, a module's own page start calls it too.
void trace_page(const State& st);
// The next page by the module's new_page hook, else new_page.
void page_break(State& st, int bottom_rule);
void next_gyo(State& st);
// The module's set_font_pitch hook, else the family's order.
void set_font_pitch(State& st, int pitch);
// PrtSetPitch, PrtSetFontSpace(3, 0, 0, (pitch - 120) / 2 + 12), PrtSetFontScale, PrtMakeFont(1).
void font_pitch_calls(int pitch);
// The same for font 3, selected around the calls: PrtSelectFont(3), PrtSetPitch,
// PrtSetFontSpace, PrtSetFontScale, PrtMakeFont(3), PrtSelectFont(1).
void font3_pitch_calls(int pitch);
// Font 1 (88 x 44) and font 2, its double width; font 1 selected.
void make_fonts_88();
// Font 3 (90 x 45) and font wide, its double width; font 1 selected.
void make_fonts_90(int wide);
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
void* get_area(const State& st, int size, int count);
template <class T>
T* get_area(const State& st, int count) {
  return static_cast<T*>(get_area(st, static_cast<int>(sizeof(T)), count));
}

// ---- items and position tables ----------------------------------------------
void copy_item(void* dst, const void* src, int size, int count);
// Items with x >= 0 take x and width of their row's entry (row i at
// table[i * n_index + index]).
void set_moji_iti(const State& st, PRT_MOJI* items, const MojiIti* table, int count);
void set_sen_iti(const State& st, PRT_KEISEN* rules, const SenIti* table, int count);
// Shown items move to the x of their row's entry; negative entries and
// hidden items stay as they are.
void set_moji_iti_opt(const State& st, PRT_MOJI* items, const OptIti* table, int count);
// The column that the position tables are read at: the module's
// position_column, else 1 on the large page.
int position_column(const State& st);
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
// The three items (bracket, amount, bracket) of amount column c hidden.
void hide_column(PRT_MOJI* items, int c);
// The page number and its mark (header items 1 and 2) shown, placed from
// their rows of the header's position table, or hidden.
void show_page_number(const State& st, PRT_MOJI* head, const MojiIti* head_pos, bool on);
// Shading box of a line: code 1 to 4 (when the report shades) is a copy of
// template code - 1 placed from row code - 1; any other code hides it.
void set_ami(const State& st, PRT_KEISEN& box, int code, bool shades, const PRT_KEISEN* tpl,
             const SenIti* pos);

// Account-name rules of set_kamoku_name (module values).
struct NameRule {
  int full_width;   // qk_ryotan 99: item width and fitting width
  int michi_width;  // qk_michi 99: item width (and centring width)
  int other_width;  // any other line: item width
  int max_b;        // widest text counted for centring
  bool hide_kind7;  // a kind-7 line prints no name
};
// Indent of a name item: michi 1 to 98 moves it michi columns right; 99
// centres a text b columns wide in the centring width (whole columns).
void indent_name(PRT_MOJI& item, int michi, int b, int centre);
// Account-name item of a line: text, width, fitting, indent.
void set_kamoku_name(const DBR_KSKAMOKU& line, PRT_MOJI& item, char* buf, int default_width,
                     const NameRule& rule);
// Page-title underline from the title text (double-width font) over the
// title width, printed with the template's y and weight.
void prn_title_line(const char* title, int title_width, const PRT_KEISEN& tpl);
// Columns a header text item covers once placed: [left, right).
void text_extent(const PRT_MOJI& m, float* left, float* right);
// The unit caption and the period text share a header line and both end on
// the right: when the period would run into the caption, the caption moves
// to the nearest header line above with room at the period's right end.
void fit_unit_caption(PRT_MOJI* head, int count, int unit, int period);

// ---- line classification -----------------------------------------------------
inline bool is_data_part(const State& st, int part) {
  return st.mod->classify(part) == LineClass::Data;
}
inline bool is_foot_part(const State& st, int part) {
  return st.mod->classify(part) == LineClass::Foot;
}
bool blank(const char* s);
int atoi_field(const char* s, int n);

// ---- the pass -----------------------------------------------------------------
// A pass's statement lines from the expansion, with the sentinel.
struct Pass {
  DBR_KSKAMOKU* lines = nullptr;  // count + 1 records, the last all zero
  int count = 0;
  int mask = 0;
  LineSource source() const { return line_source(lines, count); }
};
// Counts of a pass's fitting.
struct Fit {
  int data = 0;      // lines of data parts
  int foot = 0;      // footnote-part lines with a group key, other than kind 81
  int k81 = 0;       // footnote-part lines of kind 81 with a group key
  int trail = 0;     // trailing blank-key lines of a footnote part
  int total = 0;     // data + foot + k81 (+ extra heading lines with data)
  int capacity = 0;  // lines the body holds
};
// The passes of a report: the split balance sheet prints the assets (0x100)
// and the liabilities and net assets (0x600) apart, each with its name in
// the overflow question; otherwise one pass with the report's mask and name.
struct PassSpec {
  int mask;
  const char* name;
};
int split_passes(const State& st, bool split, const char* assets, const char* liabilities, PassSpec out[2]);
extern const char BS_ASSETS[];  // 貸借対照表　資産の部
extern const char BS_LIAB[];    // 貸借対照表　負債・正味財産の部

// Lines of the mask by the module's expansion, with the sentinel; 0 when
// none (or on failure, logged).
int get_kskamoku(const State& st, Pass& ps, int mask);
void free_pass(Pass& ps);
void cnt_gyo_kind(const State& st, const LineSource& src, Fit& fit);
// Capacity of a pass: last - first (+ Module::capacity_extra) with data
// lines, else last.
int pass_capacity(const State& st, const Fit& fit);
// Counts, overflow question (when must_fit), capacity and stretched pitch.
struct Fitting {
  bool page_numbers;  // the page-number items are to be shown
  OverAnswer over;    // the overflow question's answer
};
Fitting set_gyo_pitch(State& st, const LineSource& src, Fit& fit, bool must_fit, const char* name,
                      const char* caption);
// The overflow question's text (blanks before the counts caption: name
// bytes + pad).
std::string over_text(const char* name, int total, int capacity, int pad);
// Asks when the pass does not fit; the answer by the module's decline policy.
OverAnswer chk_gyo_over(const State& st, const Fit& fit, bool must_fit, const char* name,
                        const char* caption);
// Keep-together check before element i is prepared.
void chk_kaipage(State& st, const LineSource& src, int i);
// Top-of-page start of a body line: footnote parts start at line 0 without
// header, other lines print the header (hook) first, then the body origin and
// the after-origin hook.
void page_top(State& st, const Line& line);
inline bool at_top(const State& st) {
  return !(st.cur_line > st.first);
}
// The line loop with one line of look-ahead, over the module's line hooks.
void prn_kamoku_loop(State& st, const LineSource& src);

// ---- amounts, brackets, periods ----------------------------------------------------
// Amount constants with n digits dropped (unit = 10^n).
void set_amount_consts(State& st, int n);
void edit_kingaku(const State& st, char* out, double amount, double unit, int width, char flag);
void edit_kingaku2(const State& st, char* out, double amount, double unit, int width, char flag);
// edit_kingaku2 with the sign taken from another amount (the mark shows when
// flag is '1' or sign is below zero).
void edit_kingaku2_fugo(const State& st, char* out, double amount, double sign, double unit, int width,
                        char flag);
// An amount kept in hundredths: whole part, cap_a, hundredths, cap_b. Beyond
// 14 digits it prints as the widest 14-digit value of its sign; a value that
// is no number prints nothing; both are logged ("amount out of range").
void edit_kingaku_hasu(const State& st, char* out, double amount, int width, const char* cap_a,
                       const char* cap_b);
// edit_kingaku_hasu with the minus flag always '0': only the mark, taken
// from the sign of the amount in hundredths, shows a negative amount.
void edit_kingaku_hasu2(const State& st, char* out, double amount, int width, const char* cap_a,
                        const char* cap_b);
int get_kbn(const DBR_KSKAMOKU& line);
// Bracket items left = items[3c-2], right = items[3c]; their texts go to
// lbuf and rbuf.
void set_kakko(const State& st, const DBR_KSKAMOKU& line, PRT_MOJI* items, int column, char* lbuf,
               char* rbuf);
// Amount column c of an account line: the amount (edit_kingaku) in item
// 3c-1 between its brackets (set_kakko), or without them.
void set_amount(const State& st, LineWork& w, const DBR_KSKAMOKU& line, int c, double amount, int width,
                char flag, bool brackets);
// An amount item's text, and its edit width for the trace.
void amount_item(PRT_MOJI& item, char* text, int width);
void edit_kikan(const char* from, const char* to, char* from_out, char* to_out, short style);
// A period text cut to its date: the 16 bytes of the date (from byte 4 of
// the text with date style 1, byte 6 with the others; never inside a
// double-byte character), then the mark. text holds PERIOD_LEN bytes; an
// empty text becomes the mark alone.
void shorten_text(char* text, const char* mark, short date_style);
// The page header's period texts (each holds PERIOD_LEN bytes, joined
// PERIOD_JOINED_LEN): to_only, the balance sheet's, has only the to-text; a
// budget report takes the budget period (RsbGetYosanKikan when the switch is
// 1, else the company record's texts); shorten 1 cuts both texts to their
// dates with the marks; joined is from, a full-width blank when shorten is 2
// and from is not empty, then to.
void period_texts(const State& st, bool to_only, bool budget, short date_style, short shorten,
                  const char* from_mark, const char* to_mark, char* from_out, char* to_out, char* joined);
// Digits to full-width digits, blanks to two blanks; dst holds 2 * len + 1.
void cnv_zenkaku(const char* src, char* dst, int len);
std::string cnv_zenkaku(const char* src, int len);
// Footnote text of a footnote number: RdbGetKsSokya for the heading sets
// 6020, 6050, 6060, 6070, else RdbGetKsKyaku; a failure is logged under
// set_kya_moji and leaves the text empty.
void read_footnote(const State& st, long number, char* out, int size);
// The same from the table the module names (sokya: RdbGetKsSokya).
void read_footnote(const State& st, bool sokya, long number, char* out, int size);

// Bounded copy that never cuts a double-byte character.
void copy_text(char* dst, int size, const char* src);

}  // namespace pf
