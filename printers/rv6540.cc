// Format-2 statements: the fund budget (5080), the fund statement (5070),
// the activity statement (5090) and the balance sheet (5020) of the system
// kinds that use dispatch table C, each line with up to three amounts side
// by side, in a standard or a narrow column format. The page mechanics, line
// loop and text builders are the family's (print_family); this file holds
// the module's tables and its own steps: settings and headings, the page
// header and the column-heading line, the items and rules of a line, and the
// passes (the balance sheet always in two, each numbered on its own).
#include "rv6540.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "master_records.h"
#include "novikprt.h"
#include "noviksys.h"
#include "novrdb.h"
#include "novrps.h"
#include "novrsb.h"
#include "print_family.h"
#include "prt_param.h"
#include "statement_data.h"

namespace rv6540 {

namespace {

// 貸借対照表　資産の部 / 貸借対照表　負債・純資産の部: the statements of
// this module name their net assets 純資産.
constexpr const char kBsAssets[] =
    "\x91\xdd\x8e\xd8\x91\xce\x8f\xc6\x95\x5c\x81\x40\x8e\x91\x8e\x59\x82\xcc\x95\x94";
constexpr const char kBsLiab[] =
    "\x91\xdd\x8e\xd8\x91\xce\x8f\xc6\x95\x5c\x81\x40\x95\x89\x8d\xc2\x81\x45\x8f\x83\x8e\x91\x8e\x59\x82\xcc"
    "\x95\x94";

using pf::MojiIti;
using pf::OptIti;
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

// Column headings on one line; kColHeadText maps an item to its report heading.
constexpr PRT_MOJI kColHead[10] = {
    moji(1, 1, A_TEXT, 4, 3), moji(1, 1, A_TEXT, 4, 3), moji(1, 1, A_TEXT, 4, 3), moji(1, 1, A_TEXT, 4, 3),
    moji(1, 1, A_TEXT, 4, 3), moji(1, 1, A_TEXT, 4, 3), moji(1, 1, A_TEXT, 4, 3), moji(1, 1, A_TEXT, 4, 3),
    moji(1, 1, A_TEXT, 4, 3), moji(1, 1, A_TEXT, 4, 3),
};
constexpr int kColHeadText[10] = {0, 1, 2, 1, 2, 1, 2, 3, 3, 6};

// Account line: name, then left bracket / amount / right bracket of the
// three amount groups.
constexpr PRT_MOJI kLine[10] = {
    moji(1, 1, A_NAME, 0, 0), moji(1, 1, A_TEXT, 0, 0), moji(1, 1, A_TEXT, 0, 0), moji(1, 1, A_TEXT, 0, 0),
    moji(1, 1, A_TEXT, 0, 0), moji(1, 1, A_TEXT, 0, 0), moji(1, 1, A_TEXT, 0, 0), moji(1, 1, A_TEXT, 0, 0),
    moji(1, 1, A_TEXT, 0, 0), moji(1, 1, A_TEXT, 0, 0),
};
constexpr PRT_MOJI kTotal[3] = {moji(1, 1, A_TOTAL_NAME, 0, 0), moji(1, 1, A_TEXT, 0, 0),
                                moji(1, 1, A_TEXT, 0, 0)};
constexpr PRT_MOJI kFoot = moji(1, 1, A_FOOTNOTE, 0, 0);

// The five line rules: thin across, thick across, thick outer verticals,
// thin column separators, one never shown.
constexpr PRT_KEISEN kLineRule[5] = {line_h(1.0f, 1), line_h(1.0f, 8), line_v(8), line_v(1), line_v(1)};
constexpr PRT_KEISEN kTotalLine = line_h(1.0f, 1);
constexpr PRT_KEISEN kBottom = line_h(1.0f, 8);
constexpr PRT_KEISEN kTitleLine = line_h(2.0f, 8);
constexpr PRT_KEISEN kAmi[4] = {ami(2), ami(3), ami(2), ami(3)};

// ---------------------------------------------------------------------------
// Position tables: one row per item, one entry per report index (0 budget,
// 1 fund statement, 2 activity statement, 3 flow form: no layout, 4 balance
// sheet); each entry holds the standard and the narrow column format.
// ---------------------------------------------------------------------------

using pf::M;
using pf::NO;
using pf::S;
using pf::SNO;
// Standard / narrow: pf::M2; only in the narrow format.
constexpr MojiIti MN(float x, float xn, int w, int wn) {
  return pf::M2(x, xn, w, wn);
}
constexpr MojiIti NARROW(float x, int w) {
  return MojiIti{{-1.0f, x}, {0, w}};
}
constexpr SenIti SN(float x1, float x2, float x2n, int count, int countn, float sp, float spn) {
  return SenIti{{x1, x1}, {x2, x2n}, {count, countn}, {sp, spn}};
}

// The four reports with a layout share an entry; the flow form has none.
#define R4(e) e, e, e, NO, e
#define S4(e) e, e, e, SNO, e

// clang-format off
constexpr MojiIti kHeadPos[8 * 5] = {
    R4(M(1, 107)),                                   // title
    R4(M(101, 0)),                                   // page number
    R4(M(106, 0)),                                   // page mark
    R4(M(29, 40)),                                   // corporation
    M(1, 107), M(1, 107), M(1, 107), NO, NO,         // period from: not on the balance sheet
    R4(M(29, 40)),                                   // company
    R4(M(69, 16)),                                   // unit caption
    R4(M(1, 107)),                                   // period to
};

constexpr MojiIti kColHeadPos[10 * 5] = {
    R4(M(1, 41)),
    NO, NO, NO, NO, NO,
    NO, NO, NO, NO, NO,
    MN(42, 42, 22, 19), MN(42, 42, 22, 19), NO, NO, NO,
    MN(64, 61, 22, 19), MN(64, 61, 22, 19), NO, NO, NO,
    NO, NO, MN(42, 42, 22, 19), NO, MN(42, 42, 22, 19),
    NO, NO, MN(64, 61, 22, 19), NO, MN(64, 61, 22, 19),
    MN(86, 80, 22, 19), MN(86, 80, 22, 19), NO, NO, NO,
    NO, NO, MN(86, 80, 22, 19), NO, MN(86, 80, 22, 19),
    NARROW(99, 9), NARROW(99, 9), NARROW(99, 9), NO, NO,
};

constexpr MojiIti kLinePos[10 * 5] = {
    R4(M(2, 0)),
    R4(M(42, 0)),     R4(M(42, 0)),     R4(MN(62, 59, 0, 0)),
    R4(MN(64, 61, 0, 0)), R4(MN(64, 61, 0, 0)), R4(MN(84, 78, 0, 0)),
    R4(MN(86, 80, 0, 0)), R4(MN(86, 80, 0, 0)), R4(MN(106, 97, 0, 0)),
};
constexpr MojiIti kTotalPos[3 * 5] = {R4(M(2, 0)), R4(M(42, 0)), R4(M(42, 0))};
constexpr MojiIti kFootPos[5] = {R4(M(2, 104))};

// The column-order option: amount groups 1 and 2 change places, and so do
// their headings; a negative entry leaves the item where it is.
constexpr OptIti OX(float x, float xn) {
  return OptIti{{x, xn}};
}
constexpr OptIti OK = OptIti{{-1.0f, -1.0f}};
#define O5(e) e, e, e, e, e
constexpr OptIti kLineOpt[10 * 5] = {
    O5(OK),
    O5(OX(64, 61)), O5(OX(64, 61)), O5(OX(84, 78)),
    O5(OX(42, 42)), O5(OX(42, 42)), O5(OX(62, 59)),
    O5(OK),         O5(OK),         O5(OK),
};
constexpr OptIti kColHeadOpt[10 * 5] = {
    O5(OK), O5(OK), O5(OK),
    OX(64, 61), OX(64, 61), OK, OK, OK,
    OX(42, 42), OX(42, 42), OK, OK, OK,
    OK, OK, OX(64, 61), OK, OX(64, 61),
    OK, OK, OX(42, 42), OK, OX(42, 42),
    O5(OK), O5(OK), O5(OK),
};
#undef O5

constexpr SenIti kLineRulePos[5 * 5] = {
    S4(S(1, 108)),
    S4(S(1, 108)),
    S4(S(1, 1, 2, 107)),
    S4(SN(42, 42, 42, 3, 4, 22, 19)),
    SNO, SNO, SNO, SNO, SNO,
};
constexpr SenIti kTotalLinePos[5] = {S4(SN(44, 62, 59, 1, 1, 0, 0))};
constexpr SenIti kBottomPos[5] = {S4(S(1, 108))};
constexpr SenIti kAmiPos[4 * 5] = {
    S4(S(1, 108)),
    S4(S(1, 108)),
    S4(S(42, 108)),
    S4(S(42, 108)),
};
// clang-format on

#undef R4
#undef S4

constexpr auto& kGeneral = pf::STATEMENT_GENERAL;  // general headings (set 0)
using pf::G_FROM_MARK;
using pf::G_PAGE_MARK;
using pf::G_TO_MARK;

// Report headings: 0 the name column, 1 to 3 the amount columns, 4 and 5 the
// words of a kind-72 total, 6 the narrow layout's last column.
constexpr int H_HASU_A = 4;
constexpr int H_HASU_B = 5;

// Report index: report row - 1.
constexpr int IDX_BUDGET = 0;
constexpr int IDX_FUND = 1;
constexpr int IDX_ACTIVITY = 2;
constexpr int IDX_FLOW = 3;
constexpr int IDX_BS = 4;

// ---------------------------------------------------------------------------
// The module description
// ---------------------------------------------------------------------------

struct Rec;
void prn_page_head(Rec& r);
void after_origin(Rec& r, const pf::Line& line);
void set_gyo(Rec& r, pf::LineWork& w, const pf::Line& line, const pf::Line& next, const pf::Line& prev,
             const pf::Line& prev2, int index);
void prn_gyo(Rec& r, pf::LineWork& w, const pf::Line& line, int next_pos);
void prn_sen_gyo(Rec& r, pf::LineWork& w, const pf::Line& rule, const pf::Line& before);
int position_column(const pf::State& s);

const pf::Module kModule = {
    .id = "rv6540",
    .origin_x = {{{576, 576, 576, 576}, {5328, 5328, 5328, 5328}},
                 {{576, 576, 576, 576}, {6158, 6158, 6158, 6158}}},
    .first_line = 4.0f,
    .last_line = {62.0f, 62.0f},
    .bottom_tpl = &kBottom,
    .bottom_pos = kBottomPos,
    .line_items = 10,
    .general = kGeneral,
    .general_count = pf::STATEMENT_GENERAL_COUNT,
    .decline = pf::Decline::ExitAnswer,
    .over_pad = 14,
    // the expansion with amounts, logged under the name of the plain one
    .expand = {3, 0, "RsbKsTenkai2"},
    // the column-heading line is a body line of every page with data
    .extra_heading_lines = 1,
    .position_column = position_column,
    .prn_page_head = pf::hook<prn_page_head>,
    .after_origin = pf::hook<after_origin>,
    .set_gyo = pf::hook<set_gyo>,
    .prn_gyo = pf::hook<prn_gyo>,
    .prn_sen_gyo = pf::hook<prn_sen_gyo>,
};

// ---------------------------------------------------------------------------
// The module's record
// ---------------------------------------------------------------------------

struct Rec : pf::State {
  Rec() : pf::State(kModule) {}
  int report = 0;       // report code
  bool column = false;  // the summary column (requesting programs 5710, 5810, 6000)

  // settings
  short date_style = 0, one_page = 0, sheet_pos = 0, corp_style = 0, shorten = 0;
  short opt5070 = 0, opt5090 = 0, opt5020 = 0, fmt5070 = 0, fmt5090 = 0, comp_style = 3;
  int selector = 2;  // column format: 1 narrow

  char r_mid[7][pf::MIDASI_LEN] = {};
  int r_cnt = 0;
  char from_text[pf::PERIOD_LEN] = {}, to_text[pf::PERIOD_LEN] = {}, joined[pf::PERIOD_JOINED_LEN] = {};
  char unit_text[pf::MIDASI_LEN] = {};

  PRT_MOJI head[8] = {};
  PRT_MOJI colhead[10] = {};
  PRT_KEISEN linerule[5] = {};

  // balance-sheet part headings at the top of the page, and the
  // column-heading line that waits for the line below the first of them
  int part_heads = 0;
  bool deferred = false;

  char kya_buf[sizeof(DAT_KSKYAKU::ky_text) + 1] = {};

  bool bs() const { return index == IDX_BS; }
  bool narrow() const { return selector == 1; }
  int amount_width() const { return narrow() ? 15 : 18; }
  int hasu_width() const { return narrow() ? 11 : 14; }
  int kamoku_width() const { return column ? run.pbksout.pb_sou_kamoku : run.pbksout.pb_kamoku; }
  int goukei_width() const { return column ? run.pbksout.pb_sou_goukei : run.pbksout.pb_goukei; }
  pf::NameRule name_rule() const { return pf::NameRule{narrow() ? 28 : 32, bs() ? 104 : 26, 36, 36, false}; }
  const char* rmid(int i) const { return (i >= 0 && i < r_cnt) ? r_mid[i] : ""; }
  // Amount columns 1 and 2 (and their headings) change places.
  bool swapped() const {
    switch (report) {
      case 5070:
        return opt5070 == 1 && run.variant_flg != 1;
      case 5090:
        return opt5090 == 2;
      case 5020:
        return opt5020 == 2;
      default:
        return false;
    }
  }
};

Rec& rec() {
  static Rec r;
  return r;
}

// The standard and the narrow column format are the two columns of every
// position table.
int position_column(const pf::State& s) {
  return static_cast<const Rec&>(s).narrow() ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Set-up
// ---------------------------------------------------------------------------

// The settings after the date style and the report's own two, in reading
// order: item codes of column 0 and column 1 (0: not read there).
struct Setting {
  short code[2];
  short Rec::*value;
};
constexpr Setting kSettings[] = {
    {{3660, 3780}, &Rec::corp_style}, {{3670, 3790}, &Rec::shorten}, {{4530, 4580}, &Rec::opt5070},
    {{4540, 4590}, &Rec::opt5090},    {{4560, 4610}, &Rec::fmt5070}, {{4570, 4620}, &Rec::fmt5090},
    {{4550, 4600}, &Rec::opt5020},    {{3910, 0}, &Rec::comp_style},
};

void get_unaiyou(Rec& r) {
  r.comp_style = 3;  // the summary column never shows the company name
  r.date_style = pf::get_unaiyou(r, 1010);
  r.one_page = pf::get_unaiyou(r, r.run.a_code);
  r.sheet_pos = pf::get_unaiyou(r, r.run.b_code);
  for (const Setting& s : kSettings) {
    const short code = s.code[r.column ? 1 : 0];
    if (code != 0) r.*s.value = pf::get_unaiyou(r, code);
  }
  switch (r.report) {
    case 5070:
    case 5080:
      r.selector = r.fmt5070;
      break;
    case 5090:
      r.selector = r.fmt5090;
      break;
    default:
      r.selector = 2;
      break;
  }
}

void get_midasi(Rec& r) {
  pf::get_general(r);
  pf::copy_text(r.unit_text, sizeof r.unit_text, pf::unit_caption(r));
  short codes[7];
  int n = 0;
  auto add = [&](std::initializer_list<short> l) {
    for (short c : l) codes[n++] = c;
  };
  switch (r.report) {
    case 5020:
      r.midasi_set = r.column ? 5710 : 5120;
      add({101, 102, 103, 104, 202, 203});
      break;
    case 5070:
      r.midasi_set = r.column ? 5810 : 5310;
      add({101});
      if (r.run.variant_flg == 1)
        add({102, 103, 104});
      else
        add({106, 107, 108});
      add({202, 203, 105});
      break;
    case 5080:
      r.midasi_set = r.column ? 5860 : 5340;
      add({101, 102, 103, 104, 202, 203, 105});
      break;
    default:  // 5090
      r.midasi_set = 5320;
      add({101, 102, 103, 104, 202, 203, 105});
      break;
  }
  r.r_cnt = n;
  pf::get_midasi(r, "get_midasi1", static_cast<short>(r.midasi_set), codes, n, r.r_mid);
}

void set_gyo_limit(Rec& r) {
  pf::set_gyo_limit(r);
  if (r.bs() && r.corp_style == 3) {
    // the balance sheet moves up one line, its company, unit and period with it
    r.first -= 1.0f;
    r.capacity += 1;
    for (int i = 5; i <= 7; ++i) r.head[i].y = 3.0f;
  }
}

bool colhead_used(const Rec& r, int i) {
  switch (r.index) {
    case IDX_BUDGET:
    case IDX_FUND:
      return i == 0 || i == 3 || i == 4 || i == 7 || i == 9;
    case IDX_ACTIVITY:
      return i == 0 || i == 5 || i == 6 || i == 8 || i == 9;
    case IDX_BS:
      return i == 0 || i == 5 || i == 6 || i == 8;
    default:
      return false;
  }
}

// A name item by its style: 1 at the left edge, 2 as placed, other hidden.
void name_style(PRT_MOJI& item, short style) {
  if (style == 1) {
    if (pf::shown(item)) item.x = 1.0f;
    item.place = 0;
  } else if (style != 2) {
    pf::hide(item);
  }
}

void set_koumoku_iti(Rec& r) {
  pf::set_placeable(r.head, 8);
  pf::set_placeable(r.colhead, 10);
  for (int i = 0; i < 10; ++i)
    if (!colhead_used(r, i)) pf::hide(r.colhead[i]);
  pf::set_moji_iti(r, r.head, kHeadPos, 8);
  name_style(r.head[3], r.corp_style);
  name_style(r.head[5], r.comp_style);
}

void set_keisen_iti(Rec& r) {
  pf::copy_item(r.linerule, kLineRule, sizeof(PRT_KEISEN), 5);
  pf::hide(r.linerule[4]);
}

void edit_midasi_text(Rec& r) {
  pf::period_texts(r, r.bs(), r.report == 5080, r.date_style, r.shorten, r.general[G_FROM_MARK],
                   r.general[G_TO_MARK], r.from_text, r.to_text, r.joined);
}

void set_head_texts(Rec& r) {
  r.head[0].text = r.title.qt_title;
  r.head[1].text = reinterpret_cast<char*>(&r.pages);
  r.head[2].text = r.general[G_PAGE_MARK];
  r.head[3].text = r.run.hojin.hn_name;
  r.head[4].text = r.from_text;
  r.head[5].text = r.run.ckaisha.ck_name;
  r.head[6].text = r.unit_text;
  r.head[7].text = r.to_text;
}

// ---------------------------------------------------------------------------
// Page header and the column-heading line
// ---------------------------------------------------------------------------

void prn_page_head(Rec& r) {
  pf::set_head_origin(r);
  PrtPutMoji(1.0f, 1.0f, 8, r.head);
  if (pf::shown(r.head[0])) pf::prn_title_line(r.title.qt_title, r.head[0].width, kTitleLine);
}

// The column-heading line is a body line of its own: its rules, the
// headings, then the line advances. Printed late, below a part heading, it
// has no heavy top rule.
void prn_koumoku_midasi(Rec& r, bool late) {
  PRT_KEISEN rules[5];
  pf::copy_item(rules, r.linerule, sizeof(PRT_KEISEN), 5);
  pf::set_sen_iti(r, rules, kLineRulePos, 5);
  pf::move_down(rules[0]);
  rules[2].y2 = rules[3].y2 = r.row + 1.0f;
  pf::hide(rules[4]);
  if (late) pf::hide(rules[1]);
  PrtPutKeisen(1.0f, r.row, 5, rules);
  PRT_MOJI items[10];
  pf::copy_item(items, r.colhead, sizeof(PRT_MOJI), 10);
  pf::set_moji_iti(r, items, kColHeadPos, 10);
  if (r.swapped()) pf::set_moji_iti_opt(r, items, kColHeadOpt, 10);
  for (int i = 0; i < 10; ++i) items[i].text = const_cast<char*>(r.rmid(kColHeadText[i]));
  PrtPutMoji(1.0f, r.row, 10, items);
  pf::next_gyo(r);
}

// After the body origin of a headed page: the column-heading line, unless a
// balance-sheet part heading opens the page; the first of those promises it
// for the line below.
void after_origin(Rec& r, const pf::Line& line) {
  r.part_heads = 0;
  r.deferred = false;
  if (r.bs() && line.k->qk_seisitu == KIND_51) {
    r.part_heads = 1;
    r.deferred = true;
    return;
  }
  prn_koumoku_midasi(r, false);
}

void deferred_heading(Rec& r) {
  if (r.deferred && r.cur_line == r.first + 1.0f) {
    r.deferred = false;
    prn_koumoku_midasi(r, true);
  }
}

// ---------------------------------------------------------------------------
// Lines: names, amounts, totals, footnotes
// ---------------------------------------------------------------------------

void set_kingaku(Rec& r, pf::LineWork& w, const DBR_KSKAMOKU& l) {
  rv6540::set_kingaku(r, w, l, r.report, r.amount_width());
}

void set_goukei_kingaku(Rec& r, pf::LineWork& w, const DBR_KSKAMOKU& l) {
  rv6540::set_goukei_kingaku(r, w, l, r.amount_width(), r.hasu_width(), r.rmid(H_HASU_A), r.rmid(H_HASU_B));
}

// The summary column reads its footnotes from the other table.
void set_kya_moji(Rec& r, pf::LineWork& w, int part, long number) {
  w.kya_on = 0;
  if (!pf::is_foot_part(r, part)) return;
  pf::read_footnote(r, r.column, number, r.kya_buf, sizeof r.kya_buf);
  *w.kya = kFoot;
  pf::set_moji_iti(r, w.kya, kFootPos, 1);
  w.kya->text = r.kya_buf;
  w.kya_on = 1;
}

void set_gyo_moji(Rec& r, pf::LineWork& w, const DBR_KSKAMOKU& l) {
  w.moji_cnt = 0;
  w.kya_on = 0;
  for (int i = 0; i < kModule.line_items; ++i) w.text[i][0] = 0;
  const short kind = l.qk_seisitu;
  const bool amounts = l.qk_gakuout[0] == '1';
  if (kind == KIND_RULE) return;
  if (kind == KIND_TOTAL || kind == KIND_TOTAL2) {
    pf::copy_item(w.moji, kTotal, sizeof(PRT_MOJI), 3);
    pf::set_moji_iti(r, w.moji, kTotalPos, 3);
    for (int i = 0; i < 3; ++i) w.moji[i].text = w.text[i];
    pf::set_kamoku_name(l, w.moji[0], w.text[0], r.goukei_width(), r.name_rule());
    if (amounts) {
      set_goukei_kingaku(r, w, l);
      w.moji_cnt = 3;
    } else {
      w.moji_cnt = 1;
    }
    return;
  }
  if (kind == KIND_FOOTNOTE) {
    set_kya_moji(r, w, l.qk_chohyo,
                 atol(std::string(l.qk_kscode, strnlen(l.qk_kscode, sizeof l.qk_kscode)).c_str()));
    return;
  }
  pf::copy_item(w.moji, kLine, sizeof(PRT_MOJI), 10);
  pf::set_moji_iti(r, w.moji, kLinePos, 10);
  if (r.swapped()) pf::set_moji_iti_opt(r, w.moji, kLineOpt, 10);
  for (int i = 0; i < 10; ++i) w.moji[i].text = w.text[i];
  pf::set_kamoku_name(l, w.moji[0], w.text[0], r.kamoku_width(), r.name_rule());
  if (amounts) {
    set_kingaku(r, w, l);
    w.moji_cnt = 10;
  } else {
    w.moji_cnt = 1;
  }
}

// ---------------------------------------------------------------------------
// Lines: rules
// ---------------------------------------------------------------------------

// The thick rule closes the table under the pass's last data line and under
// the page's last line.
bool closing_line(const Rec& r, int index) {
  return index + 1 == r.data_count || r.cur_line == r.last - 1.0f;
}

// The line's top rule, from its own rule code and those of the two lines
// before it; a page's first line always has one.
void set_gyo_sen_a(Rec& r, pf::LineWork& w, const DBR_KSKAMOKU& l, const DBR_KSKAMOKU& prev,
                   const DBR_KSKAMOKU& prev2) {
  PRT_KEISEN* R = w.row;
  const short kind = l.qk_seisitu;
  for (int i = 0; i < 4; ++i) {
    R[i] = kLineRule[i];
    pf::hide(R[i]);
  }
  if (kind == KIND_TOTAL) {
    R[0] = kTotalLine;
    pf::set_sen_iti(r, &R[0], kTotalLinePos, 1);
    pf::move_down(R[0]);
    return;
  }
  if (kind > 70) return;
  pf::copy_item(R, r.linerule, sizeof(PRT_KEISEN), 4);
  pf::set_sen_iti(r, R, kLineRulePos, 4);
  bool want = rv6540::wants_top_rule(r.report, {kind, l.qk_outsen[0]}, {prev.qk_seisitu, prev.qk_outsen[0]},
                                     {prev2.qk_seisitu, prev2.qk_outsen[0]});
  if (pf::at_top(r)) want = true;
  if (!want) pf::hide(R[0]);
  for (int i = 1; i < 4; ++i) pf::hide(R[i]);
}

// The line's frame: outer verticals and column separators, and the thick
// rule that closes the table.
void set_gyo_sen_b(Rec& r, pf::LineWork& w, const DBR_KSKAMOKU& l, int index) {
  PRT_KEISEN* C = w.col;
  pf::copy_item(C, r.linerule, sizeof(PRT_KEISEN), 5);
  pf::set_sen_iti(r, C, kLineRulePos, 5);
  pf::hide(C[4]);
  w.col_cnt = l.qk_seisitu > 70 ? 0 : 5;
  const bool top = pf::at_top(r);
  if (r.bs() && l.qk_seisitu == KIND_51) {
    if (top) {
      // the column headings follow on the next line: the frame holds both,
      // with no separators beside the part heading
      C[2].y2 = 3.0f;
      C[3].y1 = 2.0f;
      C[3].y2 = 3.0f;
      pf::move_down(C[0]);
      C[0].count = 2;
      C[0].spacing = 1.0f;
      pf::hide(C[1]);
      return;
    }
    pf::hide(C[3]);
    if (closing_line(r, index)) {
      pf::move_down(C[1]);
      pf::hide(C[0]);
    } else {
      C[0].count = 2;
      C[0].spacing = 1.0f;
      pf::hide(C[1]);
    }
    return;
  }
  pf::hide(C[0]);
  const bool closes = (r.bs() && top) ? index + 1 == r.data_count : closing_line(r, index);
  if (closes)
    pf::move_down(C[1]);
  else
    pf::hide(C[1]);
}

void set_gyo(Rec& r, pf::LineWork& w, const pf::Line& line, const pf::Line&, const pf::Line& prev,
             const pf::Line& prev2, int index) {
  const DBR_KSKAMOKU& l = *line.k;
  // four shading templates: any other code shades nothing
  pf::set_ami(r, *w.ami, pf::atoi_field(l.qk_ami, 2), true, kAmi, kAmiPos);
  set_gyo_sen_a(r, w, l, *prev.k, *prev2.k);
  set_gyo_sen_b(r, w, l, index);
  set_gyo_moji(r, w, l);
}

void prn_gyo(Rec& r, pf::LineWork& w, const pf::Line& line, int) {
  pf::page_top(r, line);
  deferred_heading(r);
  if (pf::shown(*w.ami)) PrtPutKeisen(1.0f, r.row, 1, w.ami);
  PrtPutKeisen(1.0f, r.row, 4, w.row);
  if (w.col_cnt > 0) PrtPutKeisen(1.0f, r.row, w.col_cnt, w.col);
  if (w.moji_cnt > 0) {
    PrtPutMoji(1.0f, r.row, w.moji_cnt, w.moji);
    r.step = w.moji[w.moji_cnt - 1].y;
  }
  if (line.k->qk_seisitu == KIND_FOOTNOTE && w.kya_on) PrtPutMoji(1.0f, r.row, 1, w.kya);
}

// A rule-only line: the frame, the top rule under a line of rule code 2 (at
// a page top always, heavy), the thick rule on the page's last line.
void prn_sen_gyo(Rec& r, pf::LineWork&, const pf::Line& rule, const pf::Line& before) {
  const bool top = pf::at_top(r);
  pf::page_top(r, rule);
  deferred_heading(r);
  PRT_KEISEN C[5];
  pf::copy_item(C, r.linerule, sizeof(PRT_KEISEN), 5);
  pf::set_sen_iti(r, C, kLineRulePos, 5);
  pf::move_down(C[1]);
  if (r.cur_line != r.last - 1.0f) pf::hide(C[1]);
  if (top)
    C[0].weight = 8;
  else if (before.k->qk_outsen[0] != '2')
    pf::hide(C[0]);
  pf::hide(C[4]);
  PrtPutKeisen(1.0f, r.row, 5, C);
}

// ---------------------------------------------------------------------------
// Passes
// ---------------------------------------------------------------------------

void prn_pass(Rec& r, const pf::PassSpec& pass) {
  pf::Pass ps;
  r.pages = 0;
  r.part_heads = 0;
  r.deferred = false;
  if (pf::get_kskamoku(r, ps, pass.mask) > 0) {
    pf::Fit fit;
    const pf::LineSource src = ps.source();
    pf::Fitting f = pf::set_gyo_pitch(r, src, fit, r.one_page == 1, pass.name, r.title.qt_title);
    if (f.over.action == pf::OverAnswer::Exit) {
      pf::free_pass(ps);
      LsExitProcess(f.over.code);
    }
    pf::show_page_number(r, r.head, kHeadPos, f.page_numbers);
    r.data_count = fit.data;
    pf::prn_kamoku_loop(r, src);
  }
  pf::free_pass(ps);
}

// The balance sheet always prints its assets and its liabilities and net
// assets apart; a pass that fails or has no lines leaves the other.
void prn_kessan(Rec& r) {
  pf::PassSpec passes[2];
  const int n = pf::split_passes(r, r.bs(), kBsAssets, kBsLiab, passes);
  for (int i = 0; i < n; ++i) prn_pass(r, passes[i]);
}

void initial_shori(Rec& r) {
  pf::copy_item(r.head, pf::STATEMENT_HEAD, sizeof(PRT_MOJI), 8);
  pf::copy_item(r.colhead, kColHead, sizeof(PRT_MOJI), 10);
  pf::read_title(r);
  // the module's numbers come from the base library (the unit is the family's
  // product of tens)
  r.zero = RcmNumSet(0);
  r.hundred = RcmNumSet(100);
  r.one = RcmNumSet(1);
  r.ten = RcmNumSet(10);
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
}

}  // namespace

}  // namespace rv6540

namespace rv6540 {

namespace {

void hide_amount_group(PRT_MOJI* items, int c) {
  for (int i = 3 * c - 2; i <= 3 * c; ++i) pf::hide(items[i]);
}

}  // namespace

void set_kingaku(const pf::State& st, pf::LineWork& w, const DBR_KSKAMOKU& l, int report, int amount_width) {
  const char sankaku = l.qk_sankaku[0] ? l.qk_sankaku[0] : '0';
  pf::set_amount(st, w, l, 2, l.qk_kingaku2, amount_width, sankaku, true);
  pf::set_amount(st, w, l, 3, l.qk_zogen, amount_width, '0', true);
  pf::set_amount(st, w, l, 1, l.qk_kingaku1, amount_width, sankaku, true);
  if (report == 5070 && l.qk_seisitu == KIND_7) {
    // a reserve line of the fund statement has a budget only
    hide_amount_group(w.moji, 2);
    hide_amount_group(w.moji, 3);
  }
}

void set_goukei_kingaku(const pf::State& st, pf::LineWork& w, const DBR_KSKAMOKU& l, int amount_width,
                        int hasu_width, const char* hasu_a, const char* hasu_b) {
  if (l.qk_seisitu == KIND_TOTAL) {
    pf::edit_kingaku2(st, w.text[1], l.qk_kingaku1, st.unit, amount_width, '0');
    pf::amount_item(w.moji[1], w.text[1], amount_width);
    pf::hide(w.moji[2]);
  } else {
    pf::edit_kingaku_hasu(st, w.text[2], l.qk_kingaku1, hasu_width, hasu_a, hasu_b);
    pf::amount_item(w.moji[2], w.text[2], hasu_width);
    pf::hide(w.moji[1]);
  }
}

bool wants_top_rule(int report, RuleLine line, RuleLine prev, RuleLine prev2) {
  if (line.rule == '1' || line.rule == '2') return true;
  if (report == 5070)
    return (prev2.kind == KIND_6 && prev.kind == KIND_7 && prev2.rule == '2') ||
           (!(line.kind == KIND_7 && prev.kind == KIND_6) && prev.rule == '2');
  return prev.rule == '2';
}

}  // namespace rv6540

int rv6540_main(PRT_PARAM* pp, PRT_CHOHYO* pc, char* from_date, char* to_date) {
  using namespace rv6540;
  // The flow-type statement has no layout here (and is never sent in system
  // kind 31): nothing is printed, no heading set is read, the sheet stays.
  if (pc->pc_row - 1 == IDX_FLOW) return pc->pc_prev;
  Rec& r = rec();
  pf::copy_run(r, pp, pc, from_date, to_date, IDX_BS);
  r.report = r.run.chohyo;
  r.column = pp->pp_sou_flg == 1;
  initial_shori(r);
  prn_kessan(r);
  return pf::result(r);
}
