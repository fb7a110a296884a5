// The inventory of property with description columns (report 5110 in the
// child program rv4100s): the inventory's print list with both notes'
// descriptions, each column 41 wide with continuation lines for the rest,
// one amount column, on a 169-column page with no sheet slots and no
// position tables. The list, the pass selection, the keep-together breaks,
// the fitting and the overflow question's conditions are the inventory's
// (rv6440.h); the line loop and page mechanics the family's.
#include "rv6840.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "master_records.h"
#include "novikprt.h"
#include "noviksys.h"
#include "novrdb.h"
#include "novrps.h"
#include "novrsb.h"
#include "print_family.h"
#include "rv6440.h"
#include "statement_data.h"

namespace rv6840 {

namespace {

// Declared ahead because the two depend on each other: kModule names hook functions that take a
// Rec, and Rec's constructor hands kModule to its base.
struct Rec;

// 財産目録　資産の部 / 財産目録　負債の部 come from the inventory's captions.
constexpr int COLS = 169;
constexpr int DESC_COLS = 41;

// ---------------------------------------------------------------------------
// Templates: every item stands at its own column
// ---------------------------------------------------------------------------

constexpr PRT_MOJI moji(float x, float y, int font, int attr, int place = 0, int width = 0, int num = 0) {
  return pf::moji_at(x, y, font, attr, place, 0, width, num);
}
constexpr PRT_KEISEN rule_h(float x1, float x2, int weight) {
  return pf::rule(x1, 1.0f, x2, 1.0f, weight);
}
constexpr PRT_KEISEN rule_v(float x, int weight, int count = 1, float spacing = 0.0f) {
  return pf::rule(x, 1.0f, x, 2.0f, weight, count, spacing);
}
using pf::shade;

using pf::A_FOOTNOTE;
using pf::A_NAME;
using pf::A_NUMBER;
using pf::A_TEXT;
using pf::A_TOTAL_NAME;

// Page header: title, page number, page mark, corporation, system, unit
// caption, as-of date.
constexpr PRT_MOJI kHead[7] = {
    moji(1, 1, 2, A_TEXT, 4, 168), moji(161, 1, 1, A_NUMBER, 0, 0, 0x8000), moji(166, 1, 1, A_TEXT),
    moji(1, 2, 1, A_TEXT, 4, 168), moji(1, 3, 1, A_TEXT, 4, 168),           moji(152, 4, 1, A_TEXT, 8, 16),
    moji(1, 4, 1, A_TEXT, 8, 152),
};
// Column headings: report headings 101, 105, 106, 103, 104.
constexpr PRT_MOJI kColHead[5] = {
    moji(1, 1, 1, A_TEXT, 4, 64), moji(65, 1, 1, A_TEXT, 4, 41), moji(106, 1, 1, A_TEXT, 4, 41),
    moji(153, 1, 1, A_TEXT),      moji(161, 1, 1, A_TEXT),
};
// Positions in r_mid, which is filled in the order of kReportCodes: 0, 1, 6, 2, 3 pick codes 101,
// 105, 106, 103, 104. Reordering that table means changing these numbers and the enum below too.
constexpr int kColHeadText[5] = {0, 1, 6, 2, 3};

// Account line: statement-line name, account name, the two descriptions,
// left bracket, amount, right bracket.
constexpr PRT_MOJI kLine[7] = {
    moji(1, 1, 1, 0x1c8001), moji(29, 1, 1, A_NAME),  moji(65, 1, 1, 0x298001), moji(106, 1, 1, 0x298001),
    moji(147, 1, 1, A_TEXT), moji(147, 1, 1, A_TEXT), moji(167, 1, 1, A_TEXT),
};
// Items 1 and 2 share column 42: the kind of total decides which of them gets the amount, and
// set_gyo_moji hides the other.
constexpr PRT_MOJI kTotal[3] = {moji(1, 1, 1, A_TOTAL_NAME), moji(42, 1, 1, A_TEXT), moji(42, 1, 1, A_TEXT)};
constexpr PRT_MOJI kFoot = moji(1, 1, 1, A_FOOTNOTE);

// Column rules: top, heavy bottom, the frame, the four column separators.
constexpr PRT_KEISEN kColRule[7] = {
    rule_h(1, COLS, 1), rule_h(1, COLS, 8), rule_v(1, 8, 2, COLS - 1), rule_v(29, 1), rule_v(65, 1),
    rule_v(106, 1),     rule_v(147, 1),
};
constexpr PRT_KEISEN kUnderline = pf::rule(44, 2.0f, 62, 2.0f, 1);
constexpr PRT_KEISEN kTitleLine = pf::line_h(2.0f, 8);
constexpr PRT_KEISEN kAmi[4] = {shade(2, 1, COLS), shade(3, 1, COLS), shade(2, 147, COLS),
                                shade(3, 147, COLS)};
using pf::S;
constexpr pf::SenIti kAmiPos[4] = {S(1, COLS, 0), S(1, COLS, 0), S(147, COLS, 0), S(147, COLS, 0)};

// Name widths by name kind (0 statement line, 1 account, 2 subtotal, 4 total).
constexpr int kNameWidth[5] = {28, 36, 36, 0, 24};
constexpr int AMOUNT_WIDTH = 18;
constexpr int HASU_WIDTH = 14;

constexpr auto& kGeneral = pf::STATEMENT_GENERAL;  // general headings (set 0)
constexpr short kReportCodes[7] = {101, 105, 103, 104, 205, 206, 106};
enum { R_101, R_105, R_103, R_104, R_205, R_206, R_106 };

// ---------------------------------------------------------------------------
// The module's description and record
// ---------------------------------------------------------------------------

void prn_page_head(Rec& r);
void set_gyo(Rec& r, pf::LineWork& w, const pf::Line& line, const pf::Line& next, const pf::Line& prev,
             const pf::Line& prev2, int index);
void prn_gyo(Rec& r, pf::LineWork& w, const pf::Line& line, int next_pos);
void prn_sen_gyo(Rec& r, pf::LineWork& w, const pf::Line& rule, const pf::Line& before);

constexpr PRT_KEISEN kBottom = rule_h(1, COLS, 8);

// The family code works this module through these entries. The page and line functions are wrapped
// by pf::hook because they take a Rec; line_items and col_rules must match the sizes of kLine and
// kColRule, seven each.
const pf::Module kModule = {
    .id = "rv6840",
    .origin_x = {{{576, 576, 576, 576}, {576, 576, 576, 576}}, {{576, 576, 576, 576}, {576, 576, 576, 576}}},
    .first_line = 5.0f,
    .last_line = {42.0f, 42.0f},
    .n_index = 1,
    .bottom_tpl = &kBottom,
    .line_items = 7,
    .row_rules = 1,
    .col_rules = 7,
    .general = kGeneral,
    .general_count = pf::STATEMENT_GENERAL_COUNT,
    .decline = pf::Decline::Exit420,
    .classify = rv6440::classify,
    .prn_page_head = pf::hook<prn_page_head>,
    .set_gyo = pf::hook<set_gyo>,
    .prn_gyo = pf::hook<prn_gyo>,
    .prn_sen_gyo = pf::hook<prn_sen_gyo>,
};

// The store, indent and backwards-pass rules of this module's print list.
int store(rv6440::Inventory& inv, int i, const char* tekiyo, const char* tekiyo2);
// 99 is a mark and not a distance; set_kamoku_name tests for it later, so it passes unchanged. An
// indent of 3 becomes 5 at level 1 and 7 at other levels.
short indent(short michi, int level, const char*) {
  if (michi == 99) return michi;
  return static_cast<short>(michi + (level == 1 ? 2 : 4));
}
int capacity(int sources) {
  return 2 * (sources + 1);
}
const rv6440::ListHooks kListHooks = {capacity, store, indent, true};

// Templates are held as copies because the settings move and hide items. The items point at texts
// and the page counter in this same record, so it must stay in place while pages are printed.
struct Rec : pf::State {
  Rec() : pf::State(kModule) {}
  rv6440::Inventory inv;
  int column = 0;
  short split = 0, date_style = 0, head_style = 0, sys_style = 0, date_place = 0;
  short name_width = 0, total_width = 0;
  char r_mid[7][pf::MIDASI_LEN] = {};
  PRT_MOJI head[7] = {};
  PRT_MOJI colhead[5] = {};
  char unit_text[pf::MIDASI_LEN] = {};
  char kya_buf[sizeof(DAT_KSKYAKU::ky_text) + 1] = {};
  char lbuf[pf::TEXT_LEN] = {}, rbuf[pf::TEXT_LEN] = {};
};

Rec& rec() {
  static Rec r;
  return r;
}

const DAT_MOKUROKU& ml(const pf::Line& l) {
  return l.as<DAT_MOKUROKU>();
}
bool is(const char* field, const char* v) {
  return RcmStrCmp(field, v) == 0;
}

// ---------------------------------------------------------------------------
// The print list: descriptions of 41 columns, the rests on continuation lines
// ---------------------------------------------------------------------------

// A description cut to 41 columns into out; the rest (may be empty) into rest.
void split_desc(const char* text, char* out, size_t out_size, std::string& rest) {
  // A text of exactly 41 columns goes out whole and leaves an empty rest, which tells store that
  // it needs no continuation line.
  const int w = sjis_len(text);
  if (w <= DESC_COLS) {
    pf::copy_text(out, static_cast<int>(out_size), text);
    rest.clear();
    return;
  }
  std::string first(DESC_COLS + 2, '\0');
  std::string r(strlen(text) + 1, '\0');
  RsbSplitText(text, w, DESC_COLS, first.data(), r.data());
  pf::copy_text(out, static_cast<int>(out_size), first.c_str());
  rest = r.c_str();
}

// set_tekiyo_gyo: the descriptions of line i, each at most 41 columns on the
// line that carries it; what is left goes on continuation lines (level "9")
// below it, as many as the longer text needs. Returns the lines added.
int store(rv6440::Inventory& inv, int i, const char* tekiyo, const char* tekiyo2) {
  // The rests are owned strings, so they outlast a move of the list. A text of 100 half-width
  // columns leaves 59 here, then 18, then nothing: two continuation lines.
  std::string r1, r2;
  split_desc(tekiyo ? tekiyo : "", inv.list[i].mk_tekiyo, sizeof inv.list[i].mk_tekiyo, r1);
  split_desc(tekiyo2 ? tekiyo2 : "", inv.list[i].mk_tekiyo2, sizeof inv.list[i].mk_tekiyo2, r2);
  int added = 0;
  // What the continuation lines inherit is copied out before the loop, because a reference to
  // entry i would dangle once add_line has moved the list.
  const short part = inv.list[i].mk_chohyo;
  const std::string code = inv.list[i].mk_code;
  const DAT_KSZTEKI* owner = inv.list[i].mk_kszteki;
  while (!r1.empty() || !r2.empty()) {
    int k = rv6440::add_line(inv);  // may move the list
    // Without a new entry the pieces stored so far stay, and the count covers just the lines that
    // exist.
    if (k < 0) break;
    DAT_MOKUROKU& m = inv.list[k];
    m.mk_chohyo = part;
    // Level 9 is what the other functions go by: set_gyo_moji hides the names of such a line, and
    // group_key runs over it to the end of the block.
    pf::copy_text(m.mk_level, sizeof m.mk_level, "9");
    pf::copy_text(m.mk_code, sizeof m.mk_code, code.c_str());
    pf::copy_text(m.mk_outsen, sizeof m.mk_outsen, "0");
    pf::copy_text(m.mk_oshokei, sizeof m.mk_oshokei, "0");
    m.mk_kszteki = owner;
    std::string n1, n2;
    // The shorter text gives empty pieces once it is used up.
    split_desc(r1.c_str(), m.mk_tekiyo, sizeof m.mk_tekiyo, n1);
    split_desc(r2.c_str(), m.mk_tekiyo2, sizeof m.mk_tekiyo2, n2);
    r1.swap(n1);
    r2.swap(n2);
    ++added;
  }
  return added;
}

// ---------------------------------------------------------------------------
// Set-up
// ---------------------------------------------------------------------------

void get_unaiyou(Rec& r) {
  const bool c1 = r.column == 1;
  r.split = pf::get_unaiyou(r, r.run.a_code);
  r.date_style = pf::get_unaiyou(r, 1010);
  r.head_style = pf::get_unaiyou(r, c1 ? 3780 : 3660);
  // Column 1 has no setting of its own for the system name; the fixed 3 is neither 1 nor 2, so
  // set_koumoku_iti hides the item.
  r.sys_style = c1 ? 3 : pf::get_unaiyou(r, 3910);
  r.date_place = pf::get_unaiyou(r, c1 ? 4530 : 4520);
}

void get_midasi(Rec& r) {
  pf::get_general(r);
  r.midasi_set = r.column == 1 ? 6030 : 5930;
  pf::get_midasi(r, "get_midasi1", static_cast<short>(r.midasi_set), kReportCodes, 7, r.r_mid);
  pf::copy_text(r.unit_text, sizeof r.unit_text, pf::unit_caption(r));
}

void set_gyo_limit(Rec& r) {
  pf::set_gyo_limit(r);
  // Style 3 drops the corporation line, which set_koumoku_iti hides, so the items below it move up
  // one and the body starts at 4 instead of 5, with one more line. This corrects the family's
  // limits and has to follow them.
  if (r.head_style == 3) {
    r.first = 4.0f;
    r.capacity += 1;
    for (int i = 4; i <= 6; ++i) r.head[i].y -= 1.0f;
  }
}

// For the corporation and the system name, 1 means the left edge, 2 the centre and any other value
// hidden. Centred needs no code, because the templates already have place 4.
void set_koumoku_iti(Rec& r) {
  if (r.head_style == 1) {
    r.head[3].x = 1.0f;
    r.head[3].place = 0;
  } else if (r.head_style != 2) {
    pf::hide(r.head[3]);
  }
  if (r.column == 1) r.head[3].y = 3.0f;
  if (r.sys_style == 1) {
    r.head[4].x = 1.0f;
    r.head[4].place = 0;
  } else if (r.sys_style != 2) {
    pf::hide(r.head[4]);
  }
  if (r.date_place == 1) {
    r.head[6].place = 8;
  } else {
    r.head[6].place = 4;
    r.head[6].width = 168;
  }
}

// The items hold pointers, so a page count raised later shows without another call. Item 6, the
// date, gets no text here; initial_shori leaves it to edit_midasi_text.
void set_head_texts(Rec& r) {
  r.head[0].text = r.title.qt_title;
  r.head[1].text = reinterpret_cast<char*>(&r.pages);
  r.head[2].text = r.general[0];
  r.head[3].text = r.run.hojin.hn_name;
  r.head[4].text = r.run.ckaisha.ck_name;
  r.head[5].text = r.unit_text;
  for (int i = 0; i < 5; ++i) r.colhead[i].text = r.r_mid[kColHeadText[i]];
}

void initial_shori(Rec& r) {
  pf::make_fonts_88();
  // the title always by the accounting standard
  memset(&r.title, 0, sizeof r.title);
  int rc = RdbGetKsTitle2(&r.title, r.run.type, r.run.ptrcode, r.run.shurui, g_kkijyun);
  if (rc != 0) RcmPutLog(kModule.id, "initial_shori", "RdbGetKsTitle2", rc);
  r.title.qt_title[sizeof r.title.qt_title - 1] = 0;
  rc = RdbGetKsShuPrt(&r.shuptr, r.run.type, r.run.ptrcode);
  if (rc != 0) RcmPutLog(kModule.id, "initial_shori", "RdbGetKsShuPrt", rc);
  pf::set_amount_consts(r, r.shuptr.qp_keta);

  // Copied again on each call because the record is static: the one-line shift in set_gyo_limit
  // would otherwise add up, and hidden items would stay hidden.
  pf::copy_item(r.head, kHead, sizeof(PRT_MOJI), 7);
  pf::copy_item(r.colhead, kColHead, sizeof(PRT_MOJI), 5);
  get_unaiyou(r);
  get_midasi(r);
  // one sheet after another: no slots, no second half
  r.layout = 1;
  r.twoup = false;
  r.large = true;
  r.slot = pf::SLOT_NONE;
  r.start2 = false;
  set_gyo_limit(r);
  set_koumoku_iti(r);
  set_head_texts(r);
  r.inv.head = r.head;
  r.inv.head_count = 7;
  r.inv.date_style = r.date_style;
  rv6440::edit_midasi_text(r.inv, r.run.to.c_str(), 6);
  pf::reset_position(r);
  r.pitch = pf::PITCH_NORMAL;
  r.data_count = 0;
  r.name_width = r.column == 1 ? r.run.pbksout.pb_sou_kamoku : r.run.pbksout.pb_kamoku;
  r.total_width = r.column == 1 ? r.run.pbksout.pb_sou_goukei : r.run.pbksout.pb_goukei;
}

// ---------------------------------------------------------------------------
// Page header and column headings
// ---------------------------------------------------------------------------

void prn_koumoku_midasi(Rec& r) {
  // Reworks the body's rules for the heading block. The light top rule moves down and turns heavy
  // to close the block, the heavy one stays where it is as the top, and the separator at 29 goes,
  // because the first heading spans both name columns.
  PRT_KEISEN rules[7];
  pf::copy_item(rules, kColRule, sizeof(PRT_KEISEN), 7);
  pf::move_down(rules[0]);
  rules[0].weight = 8;
  pf::hide(rules[3]);
  PrtPutKeisen(1.0f, r.first, 7, rules);
  PrtPutMoji(1.0f, r.first, 5, r.colhead);
}

void prn_page_head(Rec& r) {
  pf::set_head_origin(r);
  PrtPutMoji(1.0f, 1.0f, 7, r.head);
  if (pf::shown(r.head[0])) pf::prn_title_line(r.title.qt_title, 168, kTitleLine);
  prn_koumoku_midasi(r);
}

// ---------------------------------------------------------------------------
// Lines
// ---------------------------------------------------------------------------

int name_kind(const DAT_MOKUROKU& m, const DBR_KSKAMOKU& k) {
  if (is(m.mk_level, "1") || is(m.mk_level, "2")) return 1;
  switch (k.qk_seisitu) {
    case 21:
    case 31:
    case 41:
    case 51:
      return 0;
    case 61:
      return 2;
    case KIND_TOTAL:
    case KIND_TOTAL2:
      return 4;
    default:
      return 1;
  }
}

// Cuts the name to the room its indent leaves, fits it to a width and indents it last, since the
// indent needs the columns taken up after trimming and fitting.
void set_kamoku_name(Rec&, const DAT_MOKUROKU& m, const DBR_KSKAMOKU& k, PRT_MOJI* items, char* buf,
                     int default_width) {
  const int b = name_kind(m, k);
  PRT_MOJI& item = b == 1 ? items[1] : items[0];
  if (b == 1) pf::hide(items[0]);
  // Totals are not tested here: in their template item 1 is the amount, and hiding it would lose
  // the figure.
  if (b == 0 || b == 2) pf::hide(items[1]);
  const int michi = m.mk_michi;
  const int c = michi == 99 ? 0 : michi;
  pf::copy_text(buf, pf::TEXT_LEN, m.mk_name);
  // With an indent of 4 an account name keeps 32 columns and any other name 24. An indent wider
  // than the column gives 0, not a negative length.
  int limit = (b == 1 ? 36 : 28) - c;
  if (limit < 0) limit = 0;
  if (sjis_len(buf) > limit) RcmStrCut(buf, limit);
  item.text = buf;
  const int ryotan = k.qk_ryotan;
  item.width = ryotan == 99 ? 28 : michi == 99 ? 26 : kNameWidth[b];
  // 0 takes the default width, 99 works the width out from the indent, and any other value is the
  // width itself. With 99, an indent of 3 gives 28 - 6 = 22.
  const int fit = ryotan == 0 ? default_width : ryotan == 99 ? (michi == 99 ? 28 : 28 - 2 * michi) : ryotan;
  str_rtrim(buf);
  RsbFitMoji(&item, fit);
  int shown_cols = item.place == 2 ? item.width : sjis_len(buf);
  if (item.place != 2 && shown_cols > kNameWidth[b]) shown_cols = kNameWidth[b];
  pf::indent_name(item, michi, shown_cols, 26);
}

// The item points at buf and not at the list's field, so buf, a text slot of the line's work area,
// must last until prn_gyo has put the line.
void set_tekiyo_moji(PRT_MOJI& item, const char* text, char* buf) {
  pf::copy_text(buf, pf::TEXT_LEN, text);
  str_rtrim(buf);
  item.attr = 0x298001;
  item.place = 0;
  item.text = buf;
}

// Footnotes are read for part 51 alone; for other parts kya_on stays 0 and nothing is put. The
// text sits in the record's one buffer, so the next footnote overwrites it.
void set_kya_moji(Rec& r, pf::LineWork& w, int part, long number) {
  w.kya_on = 0;
  if (part != 51) return;
  r.kya_buf[0] = 0;
  pf::read_footnote(r, r.column == 1, number, r.kya_buf, sizeof r.kya_buf);
  *w.kya = kFoot;
  w.kya->text = r.kya_buf;
  w.kya_on = 1;
}

// Leaves in moji_cnt how many items prn_gyo puts: 0 for rule and footnote lines, 1 or 3 for
// totals, 4 or 7 for the rest, the larger number when the print line shows its amount.
void set_gyo_moji(Rec& r, pf::LineWork& w, const DAT_MOKUROKU& m, const DBR_KSKAMOKU& k) {
  w.moji_cnt = 0;
  w.kya_on = 0;
  for (int i = 0; i < kModule.line_items; ++i) w.text[i][0] = 0;
  const short kind = k.qk_seisitu;
  const bool amounts = is(m.mk_gakuout, "1");
  if (kind == KIND_RULE) return;
  if (kind == KIND_TOTAL || kind == KIND_TOTAL2) {
    pf::copy_item(w.moji, kTotal, sizeof(PRT_MOJI), 3);
    for (int i = 0; i < 3; ++i) w.moji[i].text = w.text[i];
    set_kamoku_name(r, m, k, w.moji, w.text[0], r.total_width);
    w.moji_cnt = 1;
    if (!amounts) return;
    if (kind == KIND_TOTAL) {
      pf::edit_kingaku2(r, w.text[1], m.mk_kingaku, r.unit, AMOUNT_WIDTH, '0');
      pf::hide(w.moji[2]);
    } else {
      pf::edit_kingaku_hasu(r, w.text[2], m.mk_kingaku, HASU_WIDTH, r.r_mid[R_205], r.r_mid[R_206]);
      pf::hide(w.moji[1]);
    }
    w.moji_cnt = 3;
    return;
  }
  if (kind == KIND_FOOTNOTE) {
    set_kya_moji(r, w, m.mk_chohyo, atol(std::string(k.qk_kscode, strnlen(k.qk_kscode, 7)).c_str()));
    return;
  }
  pf::copy_item(w.moji, kLine, sizeof(PRT_MOJI), 7);
  for (int i = 0; i < 7; ++i) w.moji[i].text = w.text[i];
  if (is(m.mk_level, "9")) {
    // a continuation line carries only the rests of its descriptions
    pf::hide(w.moji[0]);
    pf::hide(w.moji[1]);
  } else {
    set_kamoku_name(r, m, k, w.moji, w.text[0], r.name_width);
  }
  set_tekiyo_moji(w.moji[2], m.mk_tekiyo, w.text[2]);
  set_tekiyo_moji(w.moji[3], m.mk_tekiyo2, w.text[3]);
  w.moji_cnt = 4;
  if (!amounts) return;
  // brackets from the print line's code, blanked with its amount
  DBR_KSKAMOKU b = k;
  b.qk_gakukak = m.mk_gakukak;
  pf::set_amount(r, w, b, 2, m.mk_kingaku, AMOUNT_WIDTH, k.qk_sankaku[0], true);
  w.moji_cnt = 7;
}

void set_gyo_sen_a(pf::LineWork& w, const DBR_KSKAMOKU& k) {
  w.row[0] = kUnderline;
  if (k.qk_seisitu != KIND_TOTAL) pf::hide(w.row[0]);
}

void set_gyo_sen_b(Rec& r, pf::LineWork& w, const DAT_MOKUROKU& m, const DBR_KSKAMOKU& k, int index) {
  pf::copy_item(w.col, kColRule, sizeof(PRT_KEISEN), 7);
  w.col_cnt = k.qk_seisitu >= KIND_TOTAL ? 0 : 7;
  pf::move_down(w.col[1]);
  if (!(index + 1 == r.data_count || r.cur_line == r.last - 1.0f)) pf::hide(w.col[1]);
  // Such a line loses the separators at 29 and 106, and with a level above 21 the one at 65 as
  // well.
  if (k.qk_sen[0] == '2') {
    pf::hide(w.col[3]);
    pf::hide(w.col[5]);
    if (k.qk_golevel > 21) pf::hide(w.col[4]);
  }
  if (is(m.mk_outsen, "0")) pf::hide(w.col[0]);
}

// Prepares shading, rules and texts in w and prints nothing; prn_gyo puts them. The bottom rule
// depends on r.cur_line, so the position must already be this line's.
void set_gyo(Rec& r, pf::LineWork& w, const pf::Line& line, const pf::Line&, const pf::Line&, const pf::Line&,
             int index) {
  const DBR_KSKAMOKU& k = *line.k;
  const DAT_MOKUROKU& m = ml(line);
  pf::set_ami(r, *w.ami, pf::atoi_field(k.qk_ami, 2), true, kAmi, kAmiPos);
  set_gyo_sen_a(w, k);
  set_gyo_sen_b(r, w, m, k, index);
  set_gyo_moji(r, w, m, k);
}

void prn_gyo(Rec& r, pf::LineWork& w, const pf::Line& line, int) {
  // Comes first because everything below is put at r.row. Shading is then put before the rules and
  // the rules before the text, so that the text lies on top.
  pf::page_top(r, line);
  if (pf::shown(*w.ami)) PrtPutKeisen(1.0f, r.row, 1, w.ami);
  PrtPutKeisen(1.0f, r.row, 1, w.row);
  if (w.col_cnt > 0) PrtPutKeisen(1.0f, r.row, w.col_cnt, w.col);
  if (w.moji_cnt > 0) PrtPutMoji(1.0f, r.row, w.moji_cnt, w.moji);
  if (line.k->qk_seisitu == KIND_FOOTNOTE && w.kya_on) PrtPutMoji(1.0f, r.row, 1, w.kya);
}

// Prints a line of rules without text. It does not call pf::page_top as prn_gyo does, so at the
// top of a page it prints the header and sets the origin itself.
void prn_sen_gyo(Rec& r, pf::LineWork&, const pf::Line& rule, const pf::Line& before) {
  const bool top = pf::at_top(r);
  if (top) {
    prn_page_head(r);
    pf::set_page_origin(r);
  }
  PRT_KEISEN c[7];
  pf::copy_item(c, kColRule, sizeof(PRT_KEISEN), 7);
  pf::move_down(c[1]);
  if (r.cur_line != r.last - 1.0f) pf::hide(c[1]);
  // the rule line itself names the rule over it; the pass's last line the
  // line before it
  const DAT_MOKUROKU* last = &r.inv.list[r.inv.pass_first + r.inv.pass_count - 1];
  const DAT_MOKUROKU& named = &ml(rule) == last && before.rec ? ml(before) : ml(rule);
  // Right below the column headings the rule is drawn heavy, whatever the line asks for.
  if (top) {
    c[0].weight = 8;
  } else if (is(named.mk_outsen, "0")) {
    pf::hide(c[0]);
  }
  PrtPutKeisen(1.0f, r.row, 7, c);
}

// ---------------------------------------------------------------------------
// The passes
// ---------------------------------------------------------------------------

// The keep-together key of a line: a line followed by its continuation
// lines takes the key that the last of them carries, so that no page
// starts between a line and the rest of its descriptions.
std::string group_key(const void* elem) {
  // With two continuation lines, the line itself and both of them end at the same last entry, so
  // all three get one key.
  const DAT_MOKUROKU* m = static_cast<const DAT_MOKUROKU*>(elem);
  while (is(m[1].mk_level, "9")) ++m;
  return rv6440::group_key(m);
}

// Both items are taken from the templates again, or a hide from the pass before would last. The
// templates carry no texts, so these are set again as well.
void show_page_number(Rec& r, bool on) {
  r.head[1] = kHead[1];
  r.head[2] = kHead[2];
  r.head[1].text = reinterpret_cast<char*>(&r.pages);
  r.head[2].text = r.general[0];
  if (!on) {
    pf::hide(r.head[1]);
    pf::hide(r.head[2]);
  }
}

// Builds the list once, then selects, fits and prints it by mask in one or two passes, each
// numbered from its own first page. An empty pass prints nothing and asks no question.
void prn_kessan(Rec& r) {
  rv6440::Inventory& inv = r.inv;
  inv.main41 = inv.main_other = inv.sub41 = inv.sub_other = 0;
  rv6440::kszteki_tenkai(inv, r.run.type);
  const int masks[2] = {0x800, 0x3000};
  const int n = r.split == 2 ? 2 : 1;
  for (int p = 0; p < n; ++p) {
    inv.pass_mask = r.split == 2 ? masks[p] : r.run.mask;
    r.pages = 0;
    if (rv6440::sel_kskamoku(inv) <= 0) continue;
    pf::LineSource src = rv6440::pass_source(inv);
    // Takes the place of the source's own key, so that continuation lines are kept with their
    // line.
    src.group_key = group_key;
    pf::Fit fit;
    pf::Fitting f = pf::set_gyo_pitch(r, src, fit, rv6440::over_may_ask(inv, r.split),
                                      rv6440::over_name(inv, r.split, r.run.name), r.title.qt_title);
    if (f.over.action == pf::OverAnswer::Exit) {
      // Freed here because LsExitProcess ends the process before the release below is reached.
      rv6440::free_mokuroku(inv);
      LsExitProcess(f.over.code);
    }
    show_page_number(r, f.page_numbers);
    // set_gyo_sen_b finds the last data line by this count, so it must be set before the loop.
    r.data_count = fit.data;
    pf::prn_kamoku_loop(r, src);
  }
  // this module ends its own pages: the last one goes out now
  if (r.slot != pf::SLOT_NONE) PrtNewPage();
  rv6440::free_mokuroku(inv);
}

}  // namespace

}  // namespace rv6840

// Fills the record from the call and prints. initial_shori comes after all the assignments because
// it reads the run, the column and the inventory's fields.
int rv6840_main(PRT_PARAM* pp, PRT_CHOHYO* pc, char* from_date, char* to_date) {
  using namespace rv6840;
  Rec& r = rec();
  // the child names its report by code only: one statement index
  PRT_CHOHYO c = *pc;
  // Changed in a copy, so the caller's record keeps its own value.
  c.pc_row = 1;
  pf::copy_run(r, pp, &c, from_date, to_date, 0);
  r.column = pp->pp_sou_flg == 1 ? 1 : 0;
  r.inv.module = kModule.id;
  r.inv.hooks = &kListHooks;
  r.inv.ofc = pp->pp_ofc ? pp->pp_ofc : "";
  r.inv.pattern = r.run.ptrcode;
  r.inv.sen_level0 = pp->pp_sen_level0;
  r.inv.sen_level1 = pp->pp_sen_level1;
  r.inv.column = static_cast<short>(r.column);
  initial_shori(r);
  prn_kessan(r);
  return 0;
}
