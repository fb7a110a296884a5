// Account statements: budget (5080), income and expenditure (5070), changes
// in net assets in stock and flow form (5090, 5100) and the balance sheet
// (5020), in system kinds 11 and 12. The page mechanics, line loop and text
// builders are the family's (print_family); this file holds the module's
// tables first (templates, positions, the report table, the module
// description), then its own steps: settings and headings, the page header,
// the column headings, the items and rules of a line, and the passes.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "master_records.h"
#include "novikprt.h"
#include "noviksys.h"
#include "novrps.h"
#include "novrsb.h"
#include "print_family.h"
#include "prt_param.h"
#include "statement_data.h"

namespace rv6240 {

namespace {

using pf::MojiIti;
using pf::SenIti;

// ---------------------------------------------------------------------------
// Templates (pristine; every use starts from a copy)
// ---------------------------------------------------------------------------

using pf::A_FOOTNOTE;
using pf::A_NAME;
using pf::A_NUMBER;
using pf::A_TEXT;
using pf::A_TOTAL_NAME;
using pf::ami;
using pf::line_h;
using pf::line_v;
using pf::moji;

// Page header: system kind 11 takes the statements' one; system kind 12
// moves the corporation and system names up a line.
constexpr PRT_MOJI kHead12[8] = {
    moji(1, 2, A_TEXT, 4, 3),     moji(1, 1, A_NUMBER, 0, 0, 0, 0x8000),
    moji(1, 1, A_TEXT, 0, 0),     moji(2, 1, A_TEXT, 4, 3),
    moji(3, 1, A_TEXT, 8, 3),     moji(3, 1, A_TEXT, 4, 3),
    moji(4, 1, A_TEXT, 8, 3, 16), moji(4, 1, A_TEXT, 8, 3),
};

// Column headings: item -> report heading index.
constexpr PRT_MOJI kColHead[13] = {
    moji(1, 1, A_TEXT, 4, 3), moji(1, 1, A_TEXT, 0, 0), moji(1, 1, A_TEXT, 0, 0), moji(1, 1, A_TEXT, 4, 3),
    moji(1, 1, A_TEXT, 4, 3), moji(1, 1, A_TEXT, 4, 3), moji(1, 1, A_TEXT, 4, 3), moji(1, 1, A_TEXT, 4, 3),
    moji(1, 1, A_TEXT, 4, 3), moji(1, 1, A_TEXT, 4, 3), moji(1, 1, A_TEXT, 4, 3), moji(1, 1, A_TEXT, 4, 3),
    moji(1, 1, A_TEXT, 4, 3),
};
// Example, report 5070 without its variant (items 0, 5, 6, 7, 9): column 42 shows item 6, heading
// index 7 (code 106); column 61 item 5, index 2 (103); column 80 item 7, index 5 (107); column 99
// item 9, index 6 (105). Reordering a report's heading codes therefore moves texts between
// columns.
constexpr int kColHeadText[13] = {0, 1, 2, 1, 2, 2, 7, 5, 5, 6, 1, 2, 5};

// Account line: name, then bracket / amount / bracket for columns 1 to 3.
constexpr PRT_MOJI kLine[10] = {
    moji(1, 1, A_NAME, 0, 0), moji(1, 1, A_TEXT, 0, 0), moji(1, 1, A_TEXT, 0, 0), moji(1, 1, A_TEXT, 0, 0),
    moji(1, 1, A_TEXT, 0, 0), moji(1, 1, A_TEXT, 0, 0), moji(1, 1, A_TEXT, 0, 0), moji(1, 1, A_TEXT, 0, 0),
    moji(1, 1, A_TEXT, 0, 0), moji(1, 1, A_TEXT, 0, 0),
};
// Items 1 and 2 are alternatives at the same column: set_goukei_kingaku fills one and hides the
// other, according to the kind of total.
constexpr PRT_MOJI kTotal[3] = {moji(1, 1, A_TOTAL_NAME, 0, 0), moji(1, 1, A_TEXT, 0, 0),
                                moji(1, 1, A_TEXT, 0, 0)};
constexpr PRT_MOJI kFoot = moji(1, 1, A_FOOTNOTE, 0, 0);

// Rules 0 and 1 are the horizontals at a row's top and the heavy closing rule, rule 2 is the outer
// vertical pair, rules 3 and 4 are the verticals between columns.
constexpr PRT_KEISEN kColRule[5] = {line_h(1.0f, 1), line_h(1.0f, 8), line_v(8), line_v(1), line_v(1)};
// Rules 0 to 2 underline amount columns 1 to 3. Rule 3 has no column of its own; it is the second
// stroke of a double underline.
constexpr PRT_KEISEN kRowRule[4] = {line_h(1.0f, 1), line_h(1.0f, 1), line_h(1.0f, 1), line_h(1.0f, 1)};
constexpr PRT_KEISEN kBottom = line_h(1.0f, 8);
constexpr PRT_KEISEN kTitleLine = line_h(2.0f, 8);
constexpr PRT_KEISEN kAmi[4] = {ami(2), ami(3), ami(2), ami(3)};

// ---------------------------------------------------------------------------
// Position tables: one row per item, one entry per statement index
// (0 budget, 1 income, 2 stock form, 3 flow form, 4 balance sheet).
// ---------------------------------------------------------------------------

// Normal page / large page: pf::M2.
using pf::M;
using pf::M2;
using pf::NO;
using pf::S;
using pf::SNO;

// The tables are flat, with the item as the outer order and the statement index as the inner one,
// so every item must supply exactly five entries or all later rows shift.
#define ALL5(e) e, e, e, e, e

// clang-format off
// The header's widths are the page's: 89 columns on the normal page, 107 on
// the large one (the forms are laid out on these numbers).
constexpr MojiIti kPageWide = M2(1, 1, 89, 107);
// The period-from row has no place at index 4, as the balance sheet states one date and not a
// period.
constexpr MojiIti kHeadPos11[8 * 5] = {
    ALL5(kPageWide),            // title
    ALL5(M2(83, 101, 0, 0)),    // page number
    ALL5(M2(88, 106, 0, 0)),    // page mark
    ALL5(M(29, 40)),            // corporation
    kPageWide, kPageWide, kPageWide, kPageWide, NO,  // from
    ALL5(M(29, 40)),            // system name
    ALL5(M(69, 16)),            // unit caption
    ALL5(kPageWide),            // period to
};
// Index 2, the stock form, has no place in the system kind 12 tables; kReports has no row for 5091
// either.
#define K12(e) e, e, NO, e, e
// The period-from row is empty throughout: in system kind 12 item 7 carries both dates as one
// joined text.
constexpr MojiIti kHeadPos12[8 * 5] = {
    K12(kPageWide),
    K12(M2(83, 101, 0, 0)),
    K12(M2(88, 106, 0, 0)),
    K12(kPageWide),
    NO, NO, NO, NO, NO,
    K12(kPageWide),
    K12(kPageWide),
    K12(M2(1, 1, 74, 91)),
};

constexpr MojiIti kColHeadPos[13 * 5] = {
    ALL5(M2(1, 1, 30, 41)),
    NO,        NO,        M(64, 0),  M(64, 0),  M(64, 0),
    NO,        NO,        M(84, 0),  M(84, 0),  M(84, 0),
    M(42, 19), M(42, 19), NO,        NO,        NO,
    M(61, 19), NO,        NO,        NO,        NO,
    NO,        M(61, 19), NO,        NO,        NO,
    NO,        M(42, 19), NO,        NO,        NO,
    M(80, 19), M(80, 19), NO,        NO,        NO,
    NO,        M(80, 19), NO,        NO,        NO,
    M(99, 9),  M(99, 9),  NO,        NO,        NO,
    NO,        NO,        NO,        M(42, 22), M(42, 22),
    NO,        NO,        NO,        M(64, 22), M(64, 22),
    NO,        NO,        NO,        M(86, 22), M(86, 22),
};

// The split between indexes 0-1 and 2-4 is the same one that amount_width, hasu_width and
// name_rule test with index <= 1; these must change together.
#define IDX01_234(a, b) a, a, b, b, b
// A closing bracket stands two columns past the amount's width: 42 + 15 + 2 = 59 for indexes 0 and
// 1, 42 + 18 + 2 = 62 for the others. A change to amount_width needs new positions here.
constexpr MojiIti kLinePos[10 * 5] = {
    ALL5(M(2, 0)),
    IDX01_234(M(42, 0), M(42, 0)),  IDX01_234(M(42, 0), M(42, 0)),
    IDX01_234(M(59, 0), M(62, 0)),  IDX01_234(M(61, 0), M(64, 0)),
    IDX01_234(M(61, 0), M(64, 0)),  IDX01_234(M(78, 0), M(84, 0)),
    IDX01_234(M(80, 0), M(86, 0)),  IDX01_234(M(80, 0), M(86, 0)),
    IDX01_234(M(97, 0), M(106, 0)),
};
constexpr MojiIti kTotalPos[3 * 5] = {ALL5(M(2, 0)), ALL5(M(42, 0)), ALL5(M(42, 0))};
constexpr MojiIti kFootPos[5] = {ALL5(M(2, 104))};

// An entry with four numbers repeats a vertical: start 42, count 4, spacing 19 gives rules at 42,
// 61, 80 and 99. For indexes 2 to 4 rule 3 draws 42 alone and rule 4 draws 64 and 86, so that the
// last two can be left out of the heading row.
constexpr SenIti kColRulePos11[5 * 5] = {
    ALL5(S(1, 108)),
    ALL5(S(1, 108)),
    ALL5(S(1, 1, 2, 107)),
    IDX01_234(S(42, 42, 4, 19), S(42, 42, 1, 0)),
    IDX01_234(SNO, S(64, 64, 2, 22)),
};
// Rule 3 draws the verticals of indexes 3 and 4 in one go (42, 64, 86), which leaves rule 4
// without a place on any index.
constexpr SenIti kColRulePos12[5 * 5] = {
    S(1, 108),        S(1, 108),        SNO, S(1, 108),        S(1, 108),
    S(1, 108),        S(1, 108),        SNO, S(1, 108),        S(1, 108),
    S(1, 1, 2, 107),  S(1, 1, 2, 107),  SNO, S(1, 1, 2, 107),  S(1, 1, 2, 107),
    S(42, 42, 4, 19), S(42, 42, 4, 19), SNO, S(42, 42, 3, 22), S(42, 42, 3, 22),
    ALL5(SNO),
};
// Indexes 0 and 1 have no row rules; their horizontals come from the column rules. The last row's
// place is provisional, since set_gyo_sen_a moves rule 3 under the column that gets a double
// underline.
constexpr SenIti kRowRulePos[4 * 5] = {
    IDX01_234(SNO, S(42, 64)),
    IDX01_234(SNO, S(64, 86)),
    IDX01_234(SNO, S(86, 108)),
    IDX01_234(SNO, S(86, 108)),
};
constexpr SenIti kTotalLinePos[5] = {IDX01_234(S(44, 59), S(44, 62))};
constexpr SenIti kBottomPos[5] = {ALL5(S(1, 108))};
// The first two shadings span the whole line, the last two start at column 42 and leave the name
// unshaded.
constexpr SenIti kAmiPos11[4 * 5] = {
    IDX01_234(S(1, 108), SNO),
    IDX01_234(S(1, 108), SNO),
    IDX01_234(S(42, 108), SNO),
    IDX01_234(S(42, 108), SNO),
};
constexpr SenIti kAmiPos12[4 * 5] = {
    S(1, 108),  S(1, 108),  SNO, S(1, 108),  S(1, 108),
    S(1, 108),  S(1, 108),  SNO, S(1, 108),  S(1, 108),
    S(42, 108), S(42, 108), SNO, S(42, 108), S(42, 108),
    S(42, 108), S(42, 108), SNO, S(42, 108), S(42, 108),
};
// clang-format on

#undef ALL5
#undef K12
#undef IDX01_234

constexpr auto& kGeneral = pf::STATEMENT_GENERAL;  // general headings (set 0)
using pf::G_FROM_MARK;
using pf::G_PAGE_MARK;
using pf::G_TO_MARK;

// ---------------------------------------------------------------------------
// Reports: one row per report code as the module uses it (+1 in system kind
// 12). Income-type reports print three amount columns, a rule at a line's
// top and shading; balance-type reports place amounts by each line's amount
// position.
// ---------------------------------------------------------------------------

enum class Kind { Other, Income, Balance };
// When a report's variant headings and columns apply.
enum class Variant { None, Flag, Standard2Flag };

// Builds a bit mask at compile time, bit n for item n: items({0, 1, 2}) is 1 + 2 + 4 = 7. With 16
// bits the highest item number is 15.
constexpr uint16_t items(std::initializer_list<int> l) {
  uint16_t m = 0;
  for (int i : l) m = static_cast<uint16_t>(m | (1u << i));
  return m;
}

// One row is chosen per call in rv6240_main and read through r.rep from then on, so a difference
// between reports belongs in this table and not in a test on the code.
struct Report {
  int code;
  Kind kind;
  bool bs;             // the balance sheet: split passes, no period-from text
  bool budget_period;  // the period is the budget's
  // The 0 is missing when all eight places are used, as in 5070, so a reader must stop at eight as
  // well as at 0.
  short head[8];       // report heading codes, 0 ends
  short head_v[8];     // the variant's
  Variant variant;
  uint16_t cols, cols_v;    // visible column-heading items
  bool hide_rows;           // no row rules
  bool hide_col4;           // no column rule 4
  bool hide_ami;            // no shading
  // The column also decides the amount: 2 prints qk_kingaku2, any other number qk_kingaku1.
  int only_col;             // column setting 3 prints only this amount column (0: setting unused)
  bool variant_no_setting;  // the variant takes the column setting as 0
  bool kind7_first;         // kind-7 lines print amount 1 only
  bool kind7_rule;          // the top rule follows kind 6 / kind 7 pairs
};

// Codes 202 and 203 must stay at indexes 3 and 4, because set_goukei_kingaku takes its two marks
// from there. The variant headings of 5101, which do not use this macro, keep them at the same
// places.
#define H5 101, 102, 103, 202, 203
// clang-format off
constexpr Report kReports[] = {
  //  code  kind           bs     budget  headings                      variant headings              variant               columns                    variant columns          rows   col4   ami    only v-no  k7f    k7rule
  {5080, Kind::Income,  false, true,  {H5, 104, 105},              {},                           Variant::None,          items({0, 3, 4, 7, 9}),   0,                        true,  true,  false, 0,   false, false, false},
  {5081, Kind::Income,  false, true,  {H5, 104, 105},              {},                           Variant::None,          items({0, 3, 4, 7, 9}),   0,                        true,  true,  false, 0,   false, false, false},
  {5070, Kind::Income,  false, false, {H5, 107, 105, 106},         {H5, 104, 105, 106},          Variant::Flag,          items({0, 5, 6, 7, 9}),   items({0, 3, 5, 8, 9}),   true,  true,  false, 0,   false, true,  true},
  {5071, Kind::Income,  false, false, {H5, 107, 105, 106},         {H5, 104, 105, 106},          Variant::Flag,          items({0, 5, 6, 7, 9}),   items({0, 3, 5, 8, 9}),   true,  true,  false, 2,   true,  true,  true},
  {5020, Kind::Balance, true,  false, {H5},                        {},                           Variant::None,          items({0, 1, 2}),         0,                        false, false, true,  0,   false, false, false},
  {5021, Kind::Income,  true,  false, {H5, 104},                   {},                           Variant::None,          items({0, 10, 11, 12}),   0,                        true,  false, false, 1,   false, false, false},
  {5090, Kind::Balance, false, false, {H5},                        {},                           Variant::None,          items({0, 1, 2}),         0,                        false, false, true,  0,   false, false, false},
  {5100, Kind::Balance, false, false, {H5},                        {},                           Variant::None,          items({0, 1, 2}),         0,                        false, false, true,  0,   false, false, false},
  {5101, Kind::Income,  false, false, {H5, 104},                   {101, 105, 106, 202, 203, 107}, Variant::Standard2Flag, items({0, 10, 11, 12}), items({0, 10, 11, 12}), true,  false, false, 1,   true,  true,  false},
};
// Any other code: the general headings, the name column only.
constexpr Report kOther = {0, Kind::Other, false, false, {}, {}, Variant::None, items({0}), 0,
                           false, false, false, 0, false, false, false};
// clang-format on
#undef H5

// ---------------------------------------------------------------------------
// The module description
// ---------------------------------------------------------------------------

struct Rec;
// Declared ahead because kModule needs the hooks' addresses, while Rec, whose constructor takes
// kModule, can be defined only after it.
void prn_page_head(Rec& r);
void set_gyo(Rec& r, pf::LineWork& w, const pf::Line& line, const pf::Line& next, const pf::Line& prev,
             const pf::Line& prev2, int index);
void prn_gyo(Rec& r, pf::LineWork& w, const pf::Line& line, int next_pos);
void prn_sen_gyo(Rec& r, pf::LineWork& w, const pf::Line& rule, const pf::Line& before);

// The family's line loop reaches this module through the four hooks. line_items must equal the
// number of items in kLine, as set_gyo_moji clears that many text buffers.
const pf::Module kModule = {
    .id = "rv6240",
    .origin_x = {{{576, 576, 576, 576},
                  {pf::slot1_x(0, 0), pf::slot1_x(0, 1), pf::slot1_x(0, 2), pf::slot1_x(0, 3)}},
                 {{576, 576, 576, 576},
                  {pf::slot1_x(1, 0), pf::slot1_x(1, 1), pf::slot1_x(1, 2), pf::slot1_x(1, 3)}}},
    .bottom_tpl = &kBottom,
    .bottom_pos = kBottomPos,
    .line_items = 10,
    .general = kGeneral,
    .general_count = pf::STATEMENT_GENERAL_COUNT,
    .prn_page_head = pf::hook<prn_page_head>,
    .set_gyo = pf::hook<set_gyo>,
    .prn_gyo = pf::hook<prn_gyo>,
    .prn_sen_gyo = pf::hook<prn_sen_gyo>,
};

// ---------------------------------------------------------------------------
// The module's record
// ---------------------------------------------------------------------------

struct Rec : pf::State {
  Rec() : pf::State(kModule) {}
  // Starts at kOther and is later set from find_report, so it can be read without a null test.
  const Report* rep = &kOther;
  int report = 0;  // report code as the module uses it (+1 in system kind 12)
  bool variant = false;

  // settings
  short corp_style = 0, sys_style = 0, shorten = 0, one_page = 0, sheet_pos = 0, date_style = 0,
        period_place = 0;

  // 21 rows because get_midasi falls back to the 21 general headings when a report has none of its
  // own; r_cnt tells how many are filled.
  char r_mid[21][pf::MIDASI_LEN] = {};
  int r_cnt = 0;

  // The header items point into these buffers and do not hold copies, so the texts must outlive
  // the whole print; the static record sees to that.
  char from_text[pf::PERIOD_LEN] = {}, to_text[pf::PERIOD_LEN] = {}, joined[pf::PERIOD_JOINED_LEN] = {};
  char unit_text[pf::MIDASI_LEN] = {};

  // Working copies for one call. Positions and visibility are changed in place, so initial_shori
  // renews them from the constant templates each time.
  PRT_MOJI head[8] = {};
  PRT_MOJI colhead[13] = {};
  PRT_KEISEN colrule[5] = {};
  PRT_KEISEN rowrule[4] = {};
  PRT_KEISEN amitpl[4] = {};
  const MojiIti* head_pos = kHeadPos11;
  const SenIti* colrule_pos = kColRulePos11;
  const SenIti* ami_pos = kAmiPos11;

  // One buffer serves all footnotes: each read overwrites the one before, so a footnote has to be
  // printed before the next is read.
  char kya_buf[sizeof(DAT_KSKYAKU::ky_text) + 1] = {};

  // For an unknown report code both this and balance() are false; code that tests just one of them
  // decides how such a report is treated.
  bool income() const { return rep->kind == Kind::Income; }
  bool balance() const { return rep->kind == Kind::Balance; }
  int amount_width() const { return index <= 1 ? 15 : 18; }
  int hasu_width() const { return index <= 1 ? 11 : 14; }
  pf::NameRule name_rule() const { return pf::NameRule{index <= 1 ? 28 : 32, 26, 36, 36, true}; }
  // The heading sets that get_chohyo_cd gives for program 6000 in system kind 12. Needs
  // midasi_set, so it is meaningful only after rv6240_main has stored that.
  bool sokya_set() const {
    return midasi_set == 6020 || midasi_set == 6050 || midasi_set == 6060 || midasi_set == 6070;
  }
  // An index outside the filled headings gives an empty text, so kColHeadText may name headings
  // that a short report does not have.
  const char* rmid(int i) const { return (i >= 0 && i < r_cnt) ? r_mid[i] : ""; }
};

// The one record is built on the first call and kept for the life of the process. Values from an
// earlier call remain until set-up overwrites them, and two calls must not overlap.
Rec& rec() {
  static Rec r;
  return r;
}

// ---------------------------------------------------------------------------
// Set-up
// ---------------------------------------------------------------------------

const Report& find_report(int code) {
  // Codes missing from the table are a normal case: 5090 in system kind 12 is looked up as 5091
  // and gets kOther, with the general headings and the name column alone.
  for (const Report& r : kReports)
    if (r.code == code) return r;
  return kOther;
}

// Gives the heading set, which is a different number from r.report. Report 5070 for program 6000
// in system kind 12 uses heading set 6050 while its table row is 5071.
int get_chohyo_cd(const Rec& r) {
  const int code = r.run.chohyo, pgm = r.run.pgm_id;
  if (r.run.syskind == 12 && (pgm == 5900 || pgm == 6000)) {
    bool p59 = pgm == 5900;
    switch (code) {
      case 5020:
        return p59 ? 5920 : 6020;
      case 5070:
        return p59 ? 5950 : 6050;
      case 5080:
        return p59 ? 5960 : 6060;
      // Takes the net asset reports 5090 and 5100 as well as any other code.
      default:
        return p59 ? 5970 : 6070;
    }
  }
  return code + r.run.layout_ofs;
}

// Reads the settings under one of two groups of codes. midasi_set must be known first, since
// sokya_set chooses the group.
void get_unaiyou(Rec& r) {
  // System kind 11 does not read this setting, so a value left by an earlier call has to be
  // cleared.
  r.period_place = 0;
  const bool k12 = r.run.syskind == 12;
  if (k12 && r.sokya_set()) {
    r.corp_style = pf::get_unaiyou(r, 3780);
    r.shorten = pf::get_unaiyou(r, 3790);
    r.one_page = pf::get_unaiyou(r, r.run.a_code);
    r.sheet_pos = pf::get_unaiyou(r, r.run.b_code);
    r.date_style = pf::get_unaiyou(r, 1010);
    r.period_place = pf::get_unaiyou(r, 4530);
    // Neither 1 nor 2, which makes set_koumoku_iti hide the system name; this group has no setting
    // for it.
    r.sys_style = 3;
    return;
  }
  r.corp_style = pf::get_unaiyou(r, 3660);
  r.sys_style = pf::get_unaiyou(r, 3910);
  r.shorten = pf::get_unaiyou(r, 3670);
  r.one_page = pf::get_unaiyou(r, r.run.a_code);
  r.sheet_pos = pf::get_unaiyou(r, r.run.b_code);
  r.date_style = pf::get_unaiyou(r, 1010);
  if (k12) r.period_place = pf::get_unaiyou(r, 4520);
}

// Loads the general headings, then the report's own or its variant's. The general ones come first
// because the period and page texts need them whatever the report is.
void get_midasi(Rec& r) {
  pf::get_general(r);
  const short* codes = r.variant ? r.rep->head_v : r.rep->head;
  int n = 0;
  while (n < 8 && codes[n]) ++n;
  // A report without codes takes the general list, whose 21 entries just fill r_mid.
  if (n == 0) {
    codes = kGeneral;
    n = 21;
  }
  r.r_cnt = n;
  // The record outlives the call, so headings of the previous report are wiped before the new ones
  // are read.
  memset(r.r_mid, 0, sizeof r.r_mid);
  pf::get_midasi(r, "get_midasi1", static_cast<short>(r.midasi_set), codes, n, r.r_mid);
}

void set_gyo_limit(Rec& r) {
  pf::set_gyo_limit(r);
  if (r.rep->bs && r.corp_style == 3) {
    r.first = 4.0f;
    r.capacity += 1;
    for (int i = 5; i <= 7; ++i) r.head[i].y -= 1.0f;
  }
}

// Fixes which header and heading items show and where. The position table goes first and the style
// settings then override it, so the order of these steps matters.
void set_koumoku_iti(Rec& r) {
  PRT_MOJI* head = r.head;
  pf::set_placeable(head, 8);
  pf::set_placeable(r.colhead, 13);
  const uint16_t cols = r.variant ? r.rep->cols_v : r.rep->cols;
  for (int i = 0; i < 13; ++i)
    if (!(cols & (1u << i))) pf::hide(r.colhead[i]);
  pf::set_moji_iti(r, head, r.head_pos, 8);
  // Style 1 puts the name at the left edge, 2 keeps the table's place, any other value hides it.
  // The x is set only on a shown item, so that a name without a place is not brought back.
  if (r.corp_style == 1) {
    if (pf::shown(head[3])) head[3].x = 1.0f;
    head[3].place = 0;
  } else if (r.corp_style != 2) {
    pf::hide(head[3]);
  }
  if (r.run.syskind == 12 && r.sokya_set()) head[3].y = 3.0f;
  if (r.sys_style == 1) {
    if (pf::shown(head[5])) head[5].x = 1.0f;
    head[5].place = 0;
  } else if (r.sys_style != 2) {
    pf::hide(head[5]);
  }
  // Place 8 keeps the period flush right in the table's width, place 4 centres it over 107
  // columns. Item 4 goes because the joined text already contains the from date.
  if (r.run.syskind == 12) {
    if (r.period_place == 1) {
      head[7].place = 8;
    } else {
      head[7].place = 4;
      head[7].width = 107;
    }
    pf::hide(head[4]);
  }
}

// Applies the report's hide flags to the record's templates once; the line steps copy these
// templates, so a rule hidden here is hidden for each line that starts from them.
void set_keisen_iti(Rec& r) {
  pf::copy_item(r.colrule, kColRule, sizeof(PRT_KEISEN), 5);
  pf::copy_item(r.rowrule, kRowRule, sizeof(PRT_KEISEN), 4);
  pf::copy_item(r.amitpl, kAmi, sizeof(PRT_KEISEN), 4);
  if (r.rep->hide_rows)
    for (auto& k : r.rowrule) pf::hide(k);
  if (r.rep->hide_col4) pf::hide(r.colrule[4]);
  if (r.rep->hide_ami)
    for (auto& a : r.amitpl) pf::hide(a);
  // Hidden by default; a line with a double underline gives it a place in set_gyo_sen_a.
  pf::hide(r.rowrule[3]);
}

// Needs the settings and the general headings already read. For the balance sheet the family is
// told to leave out the from text.
void edit_midasi_text(Rec& r) {
  pf::period_texts(r, r.rep->bs, r.rep->budget_period, r.date_style, r.shorten, r.general[G_FROM_MARK],
                   r.general[G_TO_MARK], r.from_text, r.to_text, r.joined);
}

void set_head_texts(Rec& r) {
  PRT_MOJI* head = r.head;
  head[0].text = r.title.qt_title;
  // The item holds the address of the counter itself, not a text, so the same header can be
  // printed again with the next page's number.
  head[1].text = reinterpret_cast<char*>(&r.pages);
  head[2].text = r.general[G_PAGE_MARK];
  head[3].text = r.run.hojin.hn_name;
  head[4].text = r.from_text;
  head[5].text = r.run.ckaisha.ck_name;
  pf::copy_text(r.unit_text, sizeof r.unit_text, pf::unit_caption(r));
  head[6].text = r.unit_text;
  head[7].text = r.run.syskind == 12 ? r.joined : r.to_text;
}

// ---------------------------------------------------------------------------
// Page header and column headings
// ---------------------------------------------------------------------------

void prn_koumoku_midasi(Rec& r) {
  // Works on a local copy: the heading row moves and hides rules that the account lines still need
  // from r.colrule.
  PRT_KEISEN rules[5];
  pf::copy_item(rules, r.colrule, sizeof(PRT_KEISEN), 5);
  pf::set_sen_iti(r, rules, r.colrule_pos, 5);
  // In income-type reports the line under the headings is the heavy top rule of the page's first
  // line, drawn by set_gyo_sen_a. Other reports have no such rule, so rule 0 moves to the bottom
  // of the heading row and is made heavy here.
  if (r.income()) {
    pf::hide(rules[0]);
  } else {
    pf::move_down(rules[0]);
    rules[0].weight = 8;
  }
  // The verticals at 64 and 86 would cut through the single heading that balance-type reports
  // print over all amount columns.
  pf::hide(rules[4]);
  PrtPutKeisen(1.0f, r.first, 5, rules);
  PRT_MOJI items[13];
  pf::copy_item(items, r.colhead, sizeof(PRT_MOJI), 13);
  pf::set_moji_iti(r, items, kColHeadPos, 13);
  for (int i = 0; i < 13; ++i) items[i].text = const_cast<char*>(r.rmid(kColHeadText[i]));
  PrtPutMoji(1.0f, r.first, 13, items);
}

// Also called directly by prn_sen_gyo. It changes the print origin to the header's, so a caller
// that goes on to print lines must set the page origin again.
void prn_page_head(Rec& r) {
  pf::set_head_origin(r);
  PrtPutMoji(1.0f, 1.0f, 8, r.head);
  if (pf::shown(r.head[0])) pf::prn_title_line(r.title.qt_title, r.head[0].width, kTitleLine);
  prn_koumoku_midasi(r);
}

// ---------------------------------------------------------------------------
// Lines: amounts, totals, rules
// ---------------------------------------------------------------------------

void put_amount(Rec& r, pf::LineWork& w, const DBR_KSKAMOKU& l, int c, double amount, char flag,
                bool brackets) {
  pf::set_amount(r, w, l, c, amount, r.amount_width(), flag, brackets);
}

// Places a line's amounts in one of several ways: balance-type by the line's amount position, one
// column under column setting 3, amount 1 alone for certain kind-7 lines, otherwise all three.
// Column c is items 3c - 2 to 3c.
void set_kingaku(Rec& r, pf::LineWork& w, const DBR_KSKAMOKU& l) {
  PRT_MOJI* items = w.moji;
  const int k = pf::get_kbn(l);
  const char sankaku = l.qk_sankaku[0];
  if (r.balance()) {
    // With position 2, column 1 is hidden, qk_kingaku1 goes in column 2 and column 3 is left open,
    // because set_bs_kingaku may still put a subtotal there. Any other position hides all nine
    // amount items.
    if (k >= 1 && k <= 3) {
      for (int c = 1; c < k; ++c) pf::hide_column(items, c);
      put_amount(r, w, l, k, l.qk_kingaku1, sankaku, true);
    } else {
      for (int i = 1; i <= 9; ++i) pf::hide(items[i]);
    }
    return;
  }
  if (!r.income()) {
    for (int i = 1; i <= 9; ++i) pf::hide(items[i]);
    return;
  }
  if (r.rep->only_col) {
    // This tests the run's variant flag and not r.variant. For 5101 the two can differ: with flag
    // 1 but g_kkijyun other than 2, the standard headings apply and the column setting is still
    // ignored.
    const int retsu = (r.rep->variant_no_setting && r.run.variant_flg == 1) ? 0 : r.run.retsu_sitei;
    if (retsu == 3) {
      const int c = r.rep->only_col;
      for (int o = 1; o <= 3; ++o)
        if (o != c) pf::hide_column(items, o);
      put_amount(r, w, l, c, c == 2 ? l.qk_kingaku2 : l.qk_kingaku1, sankaku, true);
      return;
    }
  }
  if (r.rep->kind7_first && l.qk_seisitu == KIND_7) {
    pf::hide_column(items, 2);
    pf::hide_column(items, 3);
    put_amount(r, w, l, 1, l.qk_kingaku1, sankaku, true);
    return;
  }
  put_amount(r, w, l, 1, l.qk_kingaku1, sankaku, true);
  put_amount(r, w, l, 2, l.qk_kingaku2, sankaku, true);
  // The third column passes '0' and not the line's qk_sankaku, which applies to the first two
  // amounts.
  put_amount(r, w, l, 3, l.qk_zogen, '0', true);
}

// Runs after set_kingaku and adds the second amount when qk_oshokei is '1', one column right of
// the first: position 1 puts it in column 2, position 2 in column 3. Columns further right lose
// both their items and their underline. Position 3 has no column left and changes nothing.
void set_bs_kingaku(Rec& r, pf::LineWork& w, const DBR_KSKAMOKU& l) {
  PRT_MOJI* items = w.moji;
  int k = pf::get_kbn(l);
  if (l.qk_oshokei[0] == '1') {
    if (k == 1) {
      pf::hide_column(items, 3);
      pf::hide(w.row[2]);
      put_amount(r, w, l, 2, l.qk_kingaku2, '0', false);
    } else if (k == 2) {
      put_amount(r, w, l, 3, l.qk_kingaku2, '0', false);
    }
  } else {
    if (k == 1) {
      pf::hide_column(items, 2);
      pf::hide_column(items, 3);
      pf::hide(w.row[1]);
      pf::hide(w.row[2]);
    } else if (k == 2) {
      pf::hide_column(items, 3);
      pf::hide(w.row[2]);
    }
  }
}

// A plain total is printed in the run's unit; the other kind goes through edit_kingaku_hasu in a
// narrower field, with headings 3 and 4 passed along. Each uses the text buffer of its own item.
void set_goukei_kingaku(Rec& r, pf::LineWork& w, const DBR_KSKAMOKU& l) {
  if (l.qk_seisitu == KIND_TOTAL) {
    pf::edit_kingaku2(r, w.text[1], l.qk_kingaku1, r.unit, r.amount_width(), '0');
    pf::amount_item(w.moji[1], w.text[1], r.amount_width());
    pf::hide(w.moji[2]);
  } else {
    pf::edit_kingaku_hasu(r, w.text[2], l.qk_kingaku1, r.hasu_width(), r.rmid(3), r.rmid(4));
    pf::amount_item(w.moji[2], w.text[2], r.hasu_width());
    pf::hide(w.moji[1]);
  }
}

// kya_on is cleared first, so a footnote that does not belong to the printed part leaves nothing
// for prn_gyo to print.
void set_kya_moji(Rec& r, pf::LineWork& w, int part, long number) {
  w.kya_on = 0;
  if (!pf::is_foot_part(r, part)) return;
  pf::read_footnote(r, number, r.kya_buf, sizeof r.kya_buf);
  *w.kya = kFoot;
  pf::set_moji_iti(r, w.kya, kFootPos, 1);
  w.kya->text = r.kya_buf;
  w.kya_on = 1;
}

// Chooses items by the kind of line and reports the number through moji_cnt. Rule lines and
// footnotes leave it at 0.
void set_gyo_moji(Rec& r, pf::LineWork& w, const DBR_KSKAMOKU& l) {
  w.moji_cnt = 0;
  w.kya_on = 0;
  for (int i = 0; i < kModule.line_items; ++i) w.text[i][0] = 0;
  const short kind = l.qk_seisitu;
  // Without this flag the count is cut to 1, so the name prints and the amount items behind it are
  // not sent at all.
  const bool amounts = l.qk_gakuout[0] == '1';
  if (kind == KIND_RULE) return;
  if (kind == KIND_TOTAL || kind == KIND_TOTAL2) {
    pf::copy_item(w.moji, kTotal, sizeof(PRT_MOJI), 3);
    pf::set_moji_iti(r, w.moji, kTotalPos, 3);
    for (int i = 0; i < 3; ++i) w.moji[i].text = w.text[i];
    pf::set_kamoku_name(l, w.moji[0], w.text[0], r.run.pbksout.pb_goukei, r.name_rule());
    if (amounts) {
      set_goukei_kingaku(r, w, l);
      w.moji_cnt = 3;
    } else {
      w.moji_cnt = 1;
    }
    return;
  }
  if (kind == KIND_FOOTNOTE) {
    // The code field is read for at most 7 bytes and need not end in a zero byte, hence the
    // bounded copy before atol, which gives 0 when there are no digits.
    set_kya_moji(r, w, l.qk_chohyo, atol(std::string(l.qk_kscode, strnlen(l.qk_kscode, 7)).c_str()));
    return;
  }
  pf::copy_item(w.moji, kLine, sizeof(PRT_MOJI), 10);
  pf::set_moji_iti(r, w.moji, kLinePos, 10);
  for (int i = 0; i < 10; ++i) w.moji[i].text = w.text[i];
  pf::set_kamoku_name(l, w.moji[0], w.text[0], r.run.pbksout.pb_kamoku, r.name_rule());
  if (amounts) {
    set_kingaku(r, w, l);
    if (r.balance() && r.type == 0) set_bs_kingaku(r, w, l);
    w.moji_cnt = 10;
  } else {
    w.moji_cnt = 1;
  }
}

void set_gyo_sen_a(Rec& r, pf::LineWork& w, const DBR_KSKAMOKU& l, const DBR_KSKAMOKU& prev,
                   const DBR_KSKAMOKU& prev2) {
  PRT_KEISEN* R = w.row;
  const short kind = l.qk_seisitu;
  // All four start hidden, so the early returns below leave a line without rules and not with
  // those of the line before.
  for (int i = 0; i < 4; ++i) {
    R[i] = kRowRule[i];
    pf::hide(R[i]);
  }
  if (kind == KIND_TOTAL) {
    // the total underline is its own rule: it stands in the reports whose
    // row rules are hidden too (columns 44 to 59 in 5080 and 5070)
    R[0] = kRowRule[0];
    pf::set_sen_iti(r, &R[0], kTotalLinePos, 1);
    pf::move_down(R[0]);
    return;
  }
  // Relies on the order of the kind values: those above the plain total draw no horizontal rules.
  if (kind >= KIND_TOTAL) return;
  const char outsen = l.qk_outsen[0];
  // Here the rules are underlines, moved to the foot of the line. qk_outsen '1' underlines the
  // line's own column, '3' does so twice, '2' underlines from that column to the last.
  if (!r.income()) {
    pf::copy_item(R, r.rowrule, sizeof(PRT_KEISEN), 4);
    pf::set_sen_iti(r, R, kRowRulePos, 4);
    for (int i = 0; i < 4; ++i) pf::move_down(R[i]);
    int k = pf::get_kbn(l);
    bool keep[4] = {false, false, false, false};
    if (outsen == '3' || outsen == '1') {
      if (k >= 1) {
        keep[k - 1] = true;
        if (outsen == '3') {
          // double underline: a second rule 0.1 line above
          R[3].x1 = R[k - 1].x1;
          R[3].x2 = R[k - 1].x2;
          R[3].count = R[k - 1].count;
          R[3].spacing = R[k - 1].spacing;
          // Rule 3 has taken the normal height, so the column's own rule is the one that moves up.
          // Rule 3 is kept only if that rule is visible.
          R[k - 1].y1 -= 0.1f;
          R[k - 1].y2 -= 0.1f;
          keep[3] = pf::shown(R[k - 1]);
        }
      }
    } else if (outsen == '2') {
      // Position 2 starts at rule 1 and underlines columns 2 and 3; position 3 leaves column 3;
      // any other position underlines all three.
      int from = (k == 2) ? 1 : (k == 3) ? 2 : 0;
      for (int i = from; i <= 2; ++i) keep[i] = true;
    }
    for (int i = 0; i < 4; ++i)
      if (!keep[i]) pf::hide(R[i]);
    return;
  }
  // income-type: the full-width rule at the line's top
  pf::copy_item(R, r.colrule, sizeof(PRT_KEISEN), 4);
  pf::set_sen_iti(r, R, r.colrule_pos, 4);
  // Both '1' and '2' ask for a rule above the line itself. '2' also asks for one below, which is
  // drawn as the top rule of the following line.
  bool want = outsen == '1' || outsen == '2';
  // A kind-6 line and the kind-7 line after it stay together. If the kind-6 line has '2', no rule
  // is drawn between the two on its account; it appears above the line after the kind-7 one, which
  // is why two earlier lines are needed.
  if (r.rep->kind7_rule) {
    if ((prev2.qk_seisitu == KIND_6 && prev.qk_seisitu == KIND_7 && prev2.qk_outsen[0] == '2') ||
        (!(kind == KIND_7 && prev.qk_seisitu == KIND_6) && prev.qk_outsen[0] == '2'))
      want = true;
  } else if (prev.qk_outsen[0] == '2') {
    want = true;
  }
  // The first line of a page has a heavy top rule in every case; it also closes the column
  // headings, whose own rule is hidden.
  if (pf::at_top(r)) {
    want = true;
    R[0].weight = 8;
  }
  if (!want) pf::hide(R[0]);
  // The closing rule and the verticals belong to w.col, which set_gyo_sen_b fills.
  for (int i = 1; i < 4; ++i) pf::hide(R[i]);
}

void set_gyo_sen_b(Rec& r, pf::LineWork& w, const DBR_KSKAMOKU& l, int index) {
  PRT_KEISEN* C = w.col;
  pf::copy_item(C, r.colrule, sizeof(PRT_KEISEN), 5);
  pf::set_sen_iti(r, C, r.colrule_pos, 5);
  // Totals and the kinds above them stand outside the table, so they get neither verticals nor a
  // closing rule.
  w.col_cnt = l.qk_seisitu >= KIND_TOTAL ? 0 : 5;
  // The table closes at the last data line or at the last row of a page: with a data_count of 40,
  // at index 39. data_count must therefore be set before the loop starts.
  if (index + 1 == r.data_count || r.cur_line == r.last - 1.0f) {
    pf::move_down(C[1]);  // heavy closing rule
    pf::hide(C[0]);
  } else {
    pf::hide(C[0]);
    pf::hide(C[1]);
  }
}

// The rules come before the items because set_bs_kingaku hides underlines in w.row; in the other
// order set_gyo_sen_a would put them back.
void set_gyo(Rec& r, pf::LineWork& w, const pf::Line& line, const pf::Line&, const pf::Line& prev,
             const pf::Line& prev2, int index) {
  pf::set_ami(r, *w.ami, pf::atoi_field(line.k->qk_ami, 2), r.income(), r.amitpl, r.ami_pos);
  set_gyo_sen_a(r, w, *line.k, *prev.k, *prev2.k);
  set_gyo_sen_b(r, w, *line.k, index);
  set_gyo_moji(r, w, *line.k);
}

// Prints what set_gyo prepared. page_top comes first, so that a new page has its header before the
// line's shading, rules and text.
void prn_gyo(Rec& r, pf::LineWork& w, const pf::Line& line, int next_pos) {
  pf::page_top(r, line);
  if (pf::shown(*w.ami)) PrtPutKeisen(1.0f, r.row, 1, w.ami);
  int k = pf::get_kbn(*line.k);
  // A line with its amount in column 1 loses column 3 and its underline unless the next position
  // passed in is 3.
  bool cut3 = !r.income() && k == 1 && next_pos != 3;
  if (cut3) pf::hide(w.row[2]);
  PrtPutKeisen(1.0f, r.row, 4, w.row);
  if (w.col_cnt > 0) PrtPutKeisen(1.0f, r.row, w.col_cnt, w.col);
  // Column 3 is items 7 to 9, which exist only when the full set of ten was built; name-only lines
  // and totals have fewer.
  if (cut3 && w.moji_cnt >= 10) pf::hide_column(w.moji, 3);
  if (w.moji_cnt > 0) {
    PrtPutMoji(1.0f, r.row, w.moji_cnt, w.moji);
    r.step = w.moji[w.moji_cnt - 1].y;
  }
  // Footnotes have a moji_cnt of 0, so their text is printed here through its own item.
  if (line.k->qk_seisitu == KIND_FOOTNOTE && w.kya_on) PrtPutMoji(1.0f, r.row, 1, w.kya);
}

// Draws a line that consists of rules alone, building them afresh from the templates and ignoring
// the prepared line work.
void prn_sen_gyo(Rec& r, pf::LineWork&, const pf::Line&, const pf::Line& before) {
  bool top = pf::at_top(r);
  if (top) {
    prn_page_head(r);
    // The header has just changed the origin; without this the rules would be placed from the
    // header's.
    pf::set_page_origin(r);
  }
  PRT_KEISEN C[5];
  pf::copy_item(C, r.colrule, sizeof(PRT_KEISEN), 5);
  pf::set_sen_iti(r, C, r.colrule_pos, 5);
  pf::move_down(C[1]);
  if (r.cur_line != r.last - 1.0f) pf::hide(C[1]);
  if (r.income()) {
    if (before.k->qk_outsen[0] != '2') pf::hide(C[0]);
    // Comes after the hide on purpose: setting x1 gives the rule its place again, so a page that
    // begins with a rule line still has a heavy top rule.
    if (top) {
      C[0].x1 = 1.0f;
      C[0].weight = 8;
    }
  } else {
    pf::hide(C[0]);
  }
  PrtPutKeisen(1.0f, r.row, 5, C);
}

// ---------------------------------------------------------------------------
// Passes
// ---------------------------------------------------------------------------

void prn_pass(Rec& r, const pf::PassSpec& pass, bool must_fit) {
  pf::Pass ps;
  // Page numbers start again with each pass, so split assets and liabilities are numbered
  // separately.
  r.pages = 0;
  // A pass without lines prints nothing, not even a header, but its storage is still released
  // below.
  if (pf::get_kskamoku(r, ps, pass.mask) > 0) {
    pf::Fit fit;
    const pf::LineSource src = ps.source();
    pf::Fitting f = pf::set_gyo_pitch(r, src, fit, must_fit, pass.name, r.title.qt_title);
    // LsExitProcess ends the program here, so the pass is released before it and not at the
    // function's end.
    if (f.over.action == pf::OverAnswer::Exit) {
      pf::free_pass(ps);
      LsExitProcess(f.over.code);
    }
    // The page number's visibility and the line count both have to be settled before the loop,
    // which prints the headers and closing rules.
    pf::show_page_number(r, r.head, r.head_pos, f.page_numbers);
    r.data_count = fit.data;
    pf::prn_kamoku_loop(r, src);
  }
  pf::free_pass(ps);
}

// A balance sheet with setting 2 is printed as separate asset and liability passes. must_fit is
// passed for setting 1 and for these split passes; otherwise it is off.
void prn_kessan(Rec& r) {
  const bool split = r.rep->bs && r.one_page == 2;
  pf::PassSpec passes[2];
  const int n = pf::split_passes(r, split, pf::BS_ASSETS, pf::BS_LIAB, passes);
  for (int i = 0; i < n; ++i) prn_pass(r, passes[i], r.one_page == 1 || split);
}

// The order counts. Templates are copied first because later steps alter them in place, settings
// are read before the sheet and line limits that use them, and the header texts are attached last,
// since fit_unit_caption compares the finished texts.
void initial_shori(Rec& r) {
  const bool k12 = r.run.syskind == 12;
  // pristine tables for this call; system kind 12 has its own three
  pf::copy_item(r.head, k12 ? kHead12 : pf::STATEMENT_HEAD, sizeof(PRT_MOJI), 8);
  pf::copy_item(r.colhead, kColHead, sizeof(PRT_MOJI), 13);
  r.head_pos = k12 ? kHeadPos12 : kHeadPos11;
  r.colrule_pos = k12 ? kColRulePos12 : kColRulePos11;
  r.ami_pos = k12 ? kAmiPos12 : kAmiPos11;

  pf::read_title(r);
  get_unaiyou(r);
  get_midasi(r);
  pf::set_prt_men(r, r.run.layout, r.run.prev, r.sheet_pos);
  set_gyo_limit(r);
  set_koumoku_iti(r);
  set_keisen_iti(r);
  edit_midasi_text(r);
  pf::reset_position(r);
  r.data_count = 0;
  r.pitch = pf::PITCH_NORMAL;
  set_head_texts(r);
  // Unit-caption overlap rule: the unit caption (item 6) and the period-to
  // text (item 7) share header line 4 and both end on the right; when the
  // period text would run into the caption, the caption moves up to the
  // nearest header line with room at the period's right end.
  pf::fit_unit_caption(r.head, 8, 6, 7);
}

}  // namespace

}  // namespace rv6240

// Takes over the run data first, then derives the heading set, the table row and the variant, in
// that order, since set-up reads all three. The result comes from the shared state after the last
// pass.
int rv6240_main(PRT_PARAM* pp, PRT_CHOHYO* pc, char* from_date, char* to_date) {
  using namespace rv6240;
  Rec& r = rec();
  pf::copy_run(r, pp, pc, from_date, to_date, 4);
  r.midasi_set = get_chohyo_cd(r);
  r.report = r.run.chohyo + (r.run.syskind == 12 ? 1 : 0);
  // The record keeps a pointer, which stays valid because the table and kOther are constants with
  // static lifetime.
  r.rep = &find_report(r.report);
  switch (r.rep->variant) {
    case Variant::None:
      r.variant = false;
      break;
    case Variant::Flag:
      r.variant = r.run.variant_flg == 1;
      break;
    case Variant::Standard2Flag:
      // The flag alone is not enough here: this variant also needs system kind 12 and g_kkijyun 2.
      r.variant = r.run.syskind == 12 && g_kkijyun == 2 && r.run.variant_flg == 1;
      break;
  }
  initial_shori(r);
  prn_kessan(r);
  return pf::result(r);
}
