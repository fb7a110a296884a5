// Fixed-form balance sheet (5020) in two columns on one landscape sheet:
// assets left, liabilities and net assets right, the shorter column padded
// with blank rule-only rows so that both closing totals stand on one line,
// and the notes across both columns below. Its rows come one by one from
// the statement-line table with their stored amounts, not through the
// statement service's expansion.
//
// The family's page mechanics serve with one difference: a "page" here is
// one column, so new_page moves left column -> right column -> new sheet.
// This file holds the module's tables, its page head and column headings,
// the row list with its padding, the band loop and the items of a line.
#include "rv6540n.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "master_records.h"
#include "novikprt.h"
#include "noviksys.h"
#include "novrdb.h"
#include "novrps.h"
#include "novrsb.h"
#include "prt_param.h"
#include "statement_data.h"

namespace rv6540n {

namespace {

constexpr const char kModule_id[] = "rv6540n";
constexpr const char kBs[] = "\x91\xdd\x8e\xd8\x91\xce\x8f\xc6\x95\x5c";  // 貸借対照表

constexpr int ORIGIN = 576;
constexpr int N_REPORT = 6;
constexpr int AMOUNT_WIDTH = 14;
constexpr float COL_OFFSET[2] = {0.0f, 84.0f};

// ---------------------------------------------------------------------------
// Templates (pristine; every use starts from a copy). Positions are added to
// the template x, so visible items hold x 0 here.
// ---------------------------------------------------------------------------

using pf::A_NUMBER;
using pf::A_TEXT;
constexpr int A_NAME = (31 << 16) | A_TEXT;
constexpr int A_FOOTNOTE = (100 << 16) | A_TEXT;

constexpr PRT_MOJI moji(float y, int font, int attr, int place, int option, int num = 0) {
  return pf::moji_at(0.0f, y, font, attr, place, option, 0, num);
}
constexpr PRT_MOJI MOJI_NO = pf::moji_at(-1.0f, 1.0f, 1, A_TEXT);
constexpr PRT_KEISEN line(float y1, float y2, int weight) {
  return pf::rule(0.0f, y1, 0.0f, y2, weight);
}
constexpr PRT_KEISEN KEISEN_NO = pf::rule(-1.0f, 1.0f, -1.0f, 1.0f, 1);
constexpr PRT_KEISEN ami(int sub) {
  return pf::shade(sub, 0.0f, 0.0f);
}

// Page header: title, page number, page mark, corporation, period from
// (always empty), company, unit caption, balance-sheet date.
constexpr PRT_MOJI kHead[8] = {
    moji(1, 2, A_TEXT, 4, 3), moji(1, 1, A_NUMBER, 0, 0, 0x8000), moji(1, 1, A_TEXT, 0, 0),
    moji(3, 1, A_TEXT, 4, 3), moji(3, 1, A_TEXT, 8, 3),           moji(4, 1, A_TEXT, 4, 3),
    moji(4, 1, A_TEXT, 8, 3), moji(4, 1, A_TEXT, 8, 3),
};
// Account line: name, then bracket / amount / bracket for amount 1, amount 2
// and the difference.
constexpr PRT_MOJI kLine[10] = {
    moji(1, 1, A_NAME, 0, 0), moji(1, 1, A_TEXT, 0, 0), moji(1, 1, A_TEXT, 0, 0), moji(1, 1, A_TEXT, 0, 0),
    moji(1, 1, A_TEXT, 0, 0), moji(1, 1, A_TEXT, 0, 0), moji(1, 1, A_TEXT, 0, 0), moji(1, 1, A_TEXT, 0, 0),
    moji(1, 1, A_TEXT, 0, 0), moji(1, 1, A_TEXT, 0, 0),
};
// Heading line: its name, then the four column headings under it.
constexpr PRT_MOJI kMidasi[5] = {
    moji(1, 1, A_NAME, 4, 0), moji(2, 1, A_TEXT, 4, 0), moji(2, 1, A_TEXT, 4, 0),
    moji(2, 1, A_TEXT, 4, 0), moji(2, 1, A_TEXT, 4, 0),
};
// Total line: name, (hidden), kind-71 amount, hidden, kind-72 amount, an
// empty text, (hidden).
constexpr PRT_MOJI kTotal[7] = {
    moji(1, 1, A_NAME, 0, 0), moji(1, 1, A_TEXT, 0, 0), moji(1, 1, A_TEXT, 0, 0), MOJI_NO,
    moji(1, 1, A_TEXT, 0, 0), moji(1, 1, A_TEXT, 8, 0), moji(1, 1, A_TEXT, 0, 0),
};
constexpr PRT_MOJI kFoot = moji(1, 1, A_FOOTNOTE, 0, 0);

// Column rules: thin and heavy rule across the column, the column's two
// edges, the three amount separators, and a rule at x 0 with count 0.
constexpr PRT_KEISEN kColRule[5] = {line(1, 1, 1), line(1, 1, 8), line(1, 2, 8), line(1, 2, 1),
                                    line(1, 2, 1)};
constexpr PRT_KEISEN kTotalRule[4] = {line(1, 1, 1), KEISEN_NO, KEISEN_NO, KEISEN_NO};
constexpr PRT_KEISEN kTitleLine = line(2, 2, 8);
constexpr PRT_KEISEN kAmi[4] = {ami(2), ami(3), ami(2), ami(3)};

// ---------------------------------------------------------------------------
// Position tables: one entry per item, small and large page.
// ---------------------------------------------------------------------------

using pf::MojiIti;
using pf::SenIti;

using pf::M;
using pf::M2;
using pf::S;
constexpr SenIti S2(float x1s, float x1l, float x2s, float x2l) {
  return SenIti{{x1s, x1l}, {x2s, x2l}, {1, 1}, {0.0f, 0.0f}};
}

constexpr MojiIti kHeadPos[8] = {
    M2(1, 1, 163, 170), M(162, 0), M(167, 0), M(66, 40), M2(0, 0, 89, 84), M(66, 40), M(131, 16), M(2, 168),
};
constexpr MojiIti kLinePos[10] = {
    M(3, 0),    M(34.5, 0), M(34.5, 0), M(50.5, 0), M(51.5, 0),
    M(51.5, 0), M(67.5, 0), M(68.5, 0), M(68.5, 0), M(84.5, 0),
};
// Column option 2: amount 2 and its brackets left of amount 1 (-1: as placed).
constexpr float kLineOpt[10] = {-1, 51.5, 51.5, 67.5, 34.5, 34.5, 50.5, -1, -1, -1};
constexpr MojiIti kMidasiPos[5] = {
    M2(2, 1, 0, 0), M2(2, 1, 30, 34), M(36, 16), M(53, 16), M(70, 16),
};
constexpr float kMidasiOpt[5] = {-1, -1, 53, 36, -1};
constexpr MojiIti kTotalPos[7] = {
    M(3, 0), M(0, 0), M2(27, 34.5, 0, 0), M(0, 0), M2(27, 32.5, 0, 0), M2(0, 0, 19, 21), M(0, 0),
};
constexpr MojiIti kFootPos = M(3, 105);
constexpr SenIti kColRulePos[5] = {S(2, 86), S(2, 86), S(2, 2, 2, 84), S(35, 35, 3, 17), S(0, 0, 0)};
constexpr SenIti kTotalRulePos[4] = {S2(31, 36.5, 44, 51), S(0, 0), S(0, 0), S(0, 0)};
constexpr SenIti kAmiPos[4] = {S(2, 86), S(2, 86), S(35, 86), S(35, 86)};

// Headings: general set 0, and the report's set (5120, or 5710 for the
// summary column).
constexpr auto& kGeneral = pf::STATEMENT_GENERAL;
constexpr short kReport[N_REPORT] = {101, 102, 103, 104, 202, 203};

// Column weights by column index: the outer edge rule (A) and the rule at
// x 0 (B).
constexpr int kWeightA[2] = {8, 8};
constexpr int kWeightB[2] = {1, 8};

// ---------------------------------------------------------------------------
// The module record: the one instance of this module's state.
// ---------------------------------------------------------------------------

struct Counts {
  int left = 0;       // L: rows of section 1
  int right = 0;      // R: rows of section 2
  int left_band = 0;  // L + 1 (the column-heading line)
  int right_band = 0;
  int notes81 = 0;  // notes rows of kind 81
  int notes = 0;    // other notes rows
  int keyed81 = 0;  // notes rows with a group key
  int keyed = 0;
  int total = 0;
};

// The module description: its page is one column (new_page), its body runs
// from line 4 to 42 on both page sizes at origin x 576, and a declined
// overflow question ends the process with 420.
struct Bs;
void prn_page_head(Bs& r);
void after_origin(Bs& r, const pf::Line& line);
void new_page(Bs& r, int bottom_rule);

// Columns, notes and nothing else.
pf::LineClass classify(int part) {
  if (part == 1 || part == 2) return pf::LineClass::Data;
  if (part == 12) return pf::LineClass::Foot;
  return pf::LineClass::None;
}

const pf::Module kModule = {
    .id = kModule_id,
    .origin_x = {{{ORIGIN, ORIGIN, ORIGIN, ORIGIN}, {ORIGIN, ORIGIN, ORIGIN, ORIGIN}},
                 {{ORIGIN, ORIGIN, ORIGIN, ORIGIN}, {ORIGIN, ORIGIN, ORIGIN, ORIGIN}}},
    .first_line = 4.0f,
    .last_line = {42.0f, 42.0f},
    .n_index = 1,
    .line_items = 13,
    .general = kGeneral,
    .general_count = pf::STATEMENT_GENERAL_COUNT,
    .decline = pf::Decline::Exit420,
    .over_pad = 14,  // 24 blanks before the caption: the name's 10 bytes + 14
    .classify = classify,
    .title2_in_kind12 = false,
    .prn_page_head = pf::hook<prn_page_head>,
    .after_origin = pf::hook<after_origin>,
    .new_page = pf::hook<new_page>,
};

// ---------------------------------------------------------------------------
// The module's record: the one instance of this module's state
// ---------------------------------------------------------------------------

struct Bs : pf::State {
  Bs() : pf::State(kModule) {}

  // copies of the print conditions
  int sou = 0;         // 1: the summary column
  short kamoku_w = 0;  // account-line name width
  short goukei_w = 0;  // total-line name width

  // settings
  short date_style = 0;   // 1010
  short one_page = 0;     // a_code: 1 = ask when it does not fit
  short head_style = 0;   // 3660 / 3780
  short col_option = 0;   // 4550 / 4600
  short kaisha_item = 3;  // 3910 (column 0 only)

  // texts
  char report[N_REPORT][pf::MIDASI_LEN] = {};
  char from_text[pf::TEXT_LEN] = {};  // always empty
  char date_text[pf::TEXT_LEN] = {};

  // placed templates of this call
  PRT_MOJI head[8] = {};
  PRT_MOJI total[7] = {};
  PRT_KEISEN total_rule[4] = {};

  // sheet and columns
  int col = 1;       // 0 left, 1 right
  int last_col = 1;  // two columns a sheet
  float x_off = 1.0f;
  int page_no = 0;  // sheets started (header item 1 points here)
  int head_done = 0;
  bool notes_mode = false;  // every page start is a new sheet

  // band state
  int final_band = 0;
  float saved_row = 1.0f;
  float saved_line = 0.0f;
  int k51[2] = {};
  int k51_cur = 0;

  // the pass
  DBR_KSKAMOKU* rows = nullptr;
  int row_cnt = 0;
  Counts cnt;

  // work areas of the pass and the prepared line
  pf::LineWork w;
  short kind = 0;  // kind of the prepared line
};

Bs& rec() {
  static Bs r;
  return r;
}

// ---------------------------------------------------------------------------
// Set-up
// ---------------------------------------------------------------------------

void get_unaiyou(Bs& r) {
  r.date_style = pf::get_unaiyou(r, 1010);
  r.one_page = pf::get_unaiyou(r, r.run.a_code);
  pf::get_unaiyou(r, 1040);
  r.head_style = pf::get_unaiyou(r, r.sou ? 3780 : 3660);
  pf::get_unaiyou(r, r.sou ? 3790 : 3670);
  r.col_option = pf::get_unaiyou(r, r.sou ? 4600 : 4550);
  r.kaisha_item = r.sou ? 3 : pf::get_unaiyou(r, 3910);
}

void get_midasi(Bs& r) {
  pf::get_general(r);
  pf::get_midasi(r, "get_midasi1", r.sou ? 5710 : 5120, kReport, N_REPORT, r.report);
}

void set_gyo_limit(Bs& r) {
  pf::set_gyo_limit(r);
  if (r.head_style == 3) {
    r.first -= 1.0f;
    r.capacity = static_cast<int>(r.last - r.first);
  }
}

void set_koumoku_iti(Bs& r) {
  pf::copy_item(r.total, kTotal, sizeof(PRT_MOJI), 7);
  pf::hide(r.total[1]);
  pf::copy_item(r.head, kHead, sizeof(PRT_MOJI), 8);
  pf::set_moji_iti(r, r.head, kHeadPos, 8);
  if (r.head_style == 3)
    for (int i = 5; i <= 7; ++i) r.head[i].y -= 1.0f;
}

void set_keisen_iti(Bs& r) {
  pf::copy_item(r.total_rule, kTotalRule, sizeof(PRT_KEISEN), 4);
}

void set_koumoku_hyoji(Bs& r) {
  PRT_MOJI* h = r.head;
  h[0].text = r.title.qt_title;
  h[1].text = reinterpret_cast<char*>(&r.page_no);
  h[2].text = r.general[0];
  h[3].text = r.run.hojin.hn_name;
  h[4].text = r.from_text;
  h[5].text = r.run.ckaisha.ck_name;
  h[6].text = const_cast<char*>(pf::unit_caption(r));
  h[7].text = r.date_text;
  if (r.head_style == 1) {
    h[3].x = 2.0f;
    h[3].place = 0;
  } else if (r.head_style != 2) {
    pf::hide(h[3]);
  }
  if (r.kaisha_item == 1) {
    h[5].x = 2.0f;
    h[5].place = 0;
  } else if (r.kaisha_item != 2) {
    pf::hide(h[5]);
  }
  pf::hide(r.total[6]);
}

void initial_shori(Bs& r) {
  pf::make_fonts_88();

  r.large = r.layout == 1 || r.layout == 3;
  r.twoup = false;
  r.index = 0;
  r.type = 0;
  pf::read_title(r);
  get_unaiyou(r);
  get_midasi(r);

  r.slot = r.run.prev - 2;
  r.last_col = 1;
  r.col = 1;

  set_gyo_limit(r);
  set_koumoku_iti(r);
  set_keisen_iti(r);
  set_koumoku_hyoji(r);
  pf::edit_kikan(nullptr, r.run.to.c_str(), r.from_text, r.date_text, r.date_style);
  r.from_text[0] = '\0';

  pf::reset_position(r);
  r.final_band = 0;
  r.page_no = 0;
  r.head_done = 0;
  r.notes_mode = false;
  r.x_off = COL_OFFSET[r.col] + 1.0f;

  const DAT_PBKSOUT& w = r.run.pbksout;
  r.kamoku_w = r.sou ? w.pb_sou_kamoku : w.pb_kamoku;
  r.goukei_w = r.sou ? w.pb_sou_goukei : w.pb_goukei;
}

// ---------------------------------------------------------------------------
// Page mechanics: a page is a column
// ---------------------------------------------------------------------------

void new_page(Bs& r, int /*bottom_rule*/) {
  pf::State& s = r;
  if (s.slot == pf::SLOT_NONE) {
    s.slot = 0;
    r.col = 0;
    r.page_no += 1;
    r.head_done = 0;
  } else {
    r.col = r.notes_mode ? r.last_col + 1 : r.col + 1;
    if (r.col > r.last_col) {
      r.col = 0;
      r.head_done = 0;
      PrtNewPage();
      s.slot = 0;
      r.page_no += 1;
    } else {
      // The notes after an empty right column go on below the left one.
      r.saved_row = s.row;
      r.saved_line = s.cur_line;
    }
  }
  pf::reset_position(s);
  r.x_off = COL_OFFSET[r.col] + 1.0f;
  pf::trace_page(s);
}

void col_rules(Bs& r, PRT_KEISEN* c) {
  pf::copy_item(c, kColRule, sizeof(PRT_KEISEN), 5);
  pf::set_sen_iti(r, c, kColRulePos, 5);
  c[2].weight = kWeightA[r.col];
  c[4].weight = kWeightB[r.col];
}

void midasi_items(Bs& r, PRT_MOJI* m) {
  pf::copy_item(m, kMidasi, sizeof(PRT_MOJI), 5);
  pf::set_moji_iti(r, m, kMidasiPos, 5);
  if (r.col_option == 2)
    for (int i = 0; i < 5; ++i)
      if (kMidasiOpt[i] >= 0 && pf::shown(m[i])) m[i].x = kMidasiOpt[i];
  for (int i = 1; i <= 4; ++i) m[i].text = r.report[i - 1];
}

// The column-heading block at the top of a column (row 1.0).
void prn_koumoku_midasi(Bs& r) {
  PRT_KEISEN c[5];
  col_rules(r, c);
  c[2].y2 = r.row + 1.0f;
  c[3].y2 = r.row + 1.0f;
  pf::move_down(c[0]);
  PrtPutKeisen(r.x_off, r.row, 5, c);
  PRT_MOJI m[5];
  midasi_items(r, m);
  PrtPutMoji(r.x_off, r.row - 1.0f, 4, &m[1]);
  pf::next_gyo(r);
}

// ---------------------------------------------------------------------------
// Rows of the pass
// ---------------------------------------------------------------------------

// Appends one row through a temporary pointer, so that the rows read so far
// survive a failed growth; false (logged) when the list could not grow.
bool append(Bs& r, const DBR_KSKAMOKU& row, const char* label) {
  if (!novik::list_grow(&r.rows, r.row_cnt, label)) {
    RcmPutLog(kModule_id, "ks_tenkai", label, -1);
    return false;
  }
  r.rows[r.row_cnt++] = row;
  return true;
}

bool ins_kara_gyo(Bs& r, short part, int a, int b) {
  DBR_KSKAMOKU blank;
  std::memset(&blank, 0, sizeof blank);
  blank.qk_type[0] = '0';
  blank.qk_ptrcode[0] = r.run.ptrcode[0];
  blank.qk_chohyo = part;
  blank.qk_seisitu = KIND_RULE;
  blank.qk_out[0] = '1';
  blank.qk_mout[0] = '1';
  for (int i = 0; i < std::abs(b - a); ++i)
    if (!append(r, blank, "realloc_2")) return false;
  return true;
}

void ks_tenkai(Bs& r, short part, int a, int b) {
  bool pad = (part == 1 && a < b) || (part == 2 && a > b);
  if ((a == 0) != (b == 0)) pad = false;
  short cursor = 0;
  int k = 0;
  for (;;) {
    DBR_KSKAMOKU row;
    std::memset(&row, 0, sizeof row);
    const int rc = RdbGetKsKamoku2(&row, &cursor, "0", r.run.ptrcode, part, 0, "", "");
    if (rc == 100) break;
    if (rc != 0) {
      RcmPutLog(kModule_id, "ks_tenkai", "RdbGetKsKamoku2", rc);
      break;
    }
    if (row.qk_mout[0] == '0' || row.qk_out[0] == '0') continue;
    if (pad && row.qk_seisitu == KIND_61) {
      const bool here = part == 1 ? k == a - 1 : ((b >= 2 && k == b - 2) || k == b - 1);
      if (here) {
        pad = false;
        if (!ins_kara_gyo(r, part, a, b)) return;
      }
    }
    // Column rows are never kept together.
    if (part == 1 || part == 2) std::memset(row.qk_kaipage, 0, sizeof row.qk_kaipage);
    if (!append(r, row, "realloc")) return;
    ++k;
  }
  if (pad) ins_kara_gyo(r, part, a, b);
}

int get_kskamoku(Bs& r) {
  const int a = CountKsKamokuF("0", r.run.ptrcode, 1);
  const int b = CountKsKamokuF("0", r.run.ptrcode, 2);
  r.rows = static_cast<DBR_KSKAMOKU*>(std::malloc(1));
  r.row_cnt = 0;
  if (r.rows == nullptr) {
    RcmPutLog(kModule_id, "get_kskamoku", "malloc", -1);
    return 0;
  }
  ks_tenkai(r, 1, a, b);
  ks_tenkai(r, 2, a, b);
  ks_tenkai(r, 12, a, b);
  return r.row_cnt;
}

void cnt_gyo_kind(Bs& r) {
  Counts& c = r.cnt;
  c = Counts{};
  for (int i = 0; i < r.row_cnt; ++i) {
    const DBR_KSKAMOKU& row = r.rows[i];
    if (row.qk_chohyo == 1) {
      c.left += 1;
    } else if (row.qk_chohyo == 2) {
      c.right += 1;
    } else if (row.qk_chohyo == 12) {
      const bool k81 = row.qk_seisitu == KIND_FOOTNOTE;
      (k81 ? c.notes81 : c.notes) += 1;
      if (RcmStrIsBlank(
              std::string(row.qk_kaipage, strnlen(row.qk_kaipage, sizeof row.qk_kaipage)).c_str()) != 1)
        (k81 ? c.keyed81 : c.keyed) += 1;
    }
  }
  c.left_band = c.left + 1;
  c.right_band = c.right + 1;
}

void sum_gyo_count(Bs& r) {
  Counts& c = r.cnt;
  c.total = std::max(c.left_band, c.right_band) + c.keyed81 + c.keyed;
}

// The overflow question; the family answers by this module's policy (a
// declined question ends the process with 420).
void chk_gyo_over(Bs& r) {
  pf::Fit fit;
  fit.data = std::max(r.cnt.left_band, r.cnt.right_band);
  fit.total = r.cnt.total;
  const pf::OverAnswer a = pf::chk_gyo_over(r, fit, r.one_page == 1, kBs, r.title.qt_title);
  if (a.action == pf::OverAnswer::Exit) {
    free_ptr(&r.rows);
    LsExitProcess(a.code);
  }
}

void set_gyo_pitch(Bs& r) {
  r.pitch = pf::PITCH_NORMAL;
  cnt_gyo_kind(r);
  sum_gyo_count(r);
  chk_gyo_over(r);
  if (std::max(r.cnt.left_band, r.cnt.right_band) <= r.capacity) {
    pf::hide(r.head[1]);
    pf::hide(r.head[2]);
  }
  if (r.cnt.total <= r.capacity && r.cnt.total > 0) r.pitch = r.capacity * pf::PITCH_NORMAL / r.cnt.total;
}

// ---------------------------------------------------------------------------
// One line: texts, amounts, rules, shading
// ---------------------------------------------------------------------------

void set_ami(Bs& r, int code) {
  pf::set_ami(r, *r.w.ami, code, true, kAmi, kAmiPos);
}

void set_kamoku_name(Bs& r, const DBR_KSKAMOKU& l, PRT_MOJI& item, int width) {
  static constexpr pf::NameRule kRule = {28, 82, 31, 31, false};
  pf::set_kamoku_name(l, item, r.w.text[0], width, kRule);
  item.attr = (31 << 16) | (item.attr & 0xffff);
}

// Amount 2, the difference, then amount 1, each between its brackets; the
// difference never takes the negative flag.
void set_kingaku(Bs& r, const DBR_KSKAMOKU& l) {
  const char sankaku = l.qk_sankaku[0];
  pf::set_amount(r, r.w, l, 2, l.qk_kingaku2, AMOUNT_WIDTH, sankaku, true);
  pf::set_amount(r, r.w, l, 3, l.qk_zogen, AMOUNT_WIDTH, '0', true);
  pf::set_amount(r, r.w, l, 1, l.qk_kingaku1, AMOUNT_WIDTH, sankaku, true);
}

void set_goukei_kingaku(Bs& r, const DBR_KSKAMOKU& l, PRT_MOJI* m) {
  if (l.qk_seisitu == KIND_TOTAL) {
    pf::edit_kingaku2(r, r.w.text[2], l.qk_kingaku1, r.unit, AMOUNT_WIDTH, '0');
    m[2].text = r.w.text[2];
    pf::hide(m[4]);
  } else {
    pf::edit_kingaku_hasu(r, r.w.text[4], l.qk_kingaku1, 12, r.report[4], r.report[5]);
    m[4].text = r.w.text[4];
    pf::hide(m[2]);
  }
}

// The footnote text from the footnote table, or in the summary column from
// the second footnote table.
void set_kya_moji(Bs& r, long number) {
  *r.w.kya = kFoot;
  pf::set_moji_iti(r, r.w.kya, &kFootPos, 1);
  pf::read_footnote(r, r.sou == 1, number, r.w.text[10], pf::TEXT_LEN);
  r.w.kya->text = r.w.text[10];
  r.w.kya_on = 1;
}

void set_gyo_moji(Bs& r, const DBR_KSKAMOKU& l) {
  PRT_MOJI* m = r.w.moji;
  r.w.moji_cnt = 0;
  r.w.kya_on = 0;
  const bool amounts = l.qk_gakuout[0] == '1';
  switch (l.qk_seisitu) {
    case KIND_RULE:
      return;
    case KIND_51:
      r.k51_cur += 1;
      midasi_items(r, m);
      {
        // The heading's name is centred by its placement over the width
        // the name rules give it; shifting it as well would push it to
        // the column's right edge.
        const float x = m[0].x;
        set_kamoku_name(r, l, m[0], 0);
        if (l.qk_michi == 99 && m[0].place == 4) m[0].x = x;
      }
      r.w.moji_cnt = r.k51_cur == 1 ? 5 : 1;
      return;
    case KIND_TOTAL:
    case KIND_TOTAL2:
      pf::copy_item(m, r.total, sizeof(PRT_MOJI), 7);
      pf::set_moji_iti(r, m, kTotalPos, 7);
      m[5].text = r.w.text[11];
      r.w.text[11][0] = '\0';
      set_kamoku_name(r, l, m[0], r.goukei_w);
      if (amounts) {
        set_goukei_kingaku(r, l, m);
        r.w.moji_cnt = l.qk_seisitu == KIND_TOTAL ? 7 : 6;
      } else {
        r.w.moji_cnt = 1;
      }
      return;
    case KIND_FOOTNOTE:
      set_kya_moji(r, std::atol(std::string(l.qk_kscode, strnlen(l.qk_kscode, sizeof l.qk_kscode)).c_str()));
      return;
    default:
      pf::copy_item(m, kLine, sizeof(PRT_MOJI), 10);
      pf::set_moji_iti(r, m, kLinePos, 10);
      if (r.col_option == 2)
        for (int i = 0; i < 10; ++i)
          if (kLineOpt[i] >= 0 && pf::shown(m[i])) m[i].x = kLineOpt[i];
      set_kamoku_name(r, l, m[0], r.kamoku_w);
      if (amounts) {
        set_kingaku(r, l);
        r.w.moji_cnt = 10;
      } else {
        r.w.moji_cnt = 1;
      }
      return;
  }
}

void set_gyo_sen_a(Bs& r, const DBR_KSKAMOKU& l, const DBR_KSKAMOKU& prev) {
  PRT_KEISEN* k = r.w.row;
  if (l.qk_seisitu == KIND_TOTAL) {
    pf::copy_item(k, r.total_rule, sizeof(PRT_KEISEN), 4);
    pf::set_sen_iti(r, k, kTotalRulePos, 4);
    pf::move_down(k[0]);
    for (int i = 1; i < 4; ++i) pf::hide(k[i]);
  } else if (l.qk_seisitu < KIND_TOTAL) {
    pf::copy_item(k, kColRule, sizeof(PRT_KEISEN), 4);
    pf::set_sen_iti(r, k, kColRulePos, 4);
    const char o = l.qk_outsen[0];
    if (!(o == '1' || o == '2' || prev.qk_outsen[0] == '2')) pf::hide(k[0]);
    for (int i = 1; i < 4; ++i) pf::hide(k[i]);
  } else {
    for (int i = 0; i < 4; ++i) {
      k[i] = kColRule[0];
      pf::hide(k[i]);
    }
  }
}

void set_gyo_sen_b(Bs& r, const DBR_KSKAMOKU& l, int index) {
  PRT_KEISEN* c = r.w.col;
  col_rules(r, c);
  r.w.col_cnt = 5;
  const bool top = r.cur_line == r.first;
  const bool last = index + 1 == r.final_band;
  const bool bottom = r.cur_line == r.last - 1.0f;
  const bool k51 = l.qk_seisitu == KIND_51;
  if (k51 && top) {
    // the amount separators only beside the column headings
    c[2].y2 = r.row + 2.0f;
    c[4].y2 = r.row + 2.0f;
    c[3].y1 = r.row + 1.0f;
    c[3].y2 = r.row + 2.0f;
  } else if (k51) {
    pf::hide(c[3]);
  }
  if (l.qk_seisitu >= KIND_TOTAL) {
    r.w.col_cnt = 0;
    return;
  }
  if (top) {
    if (k51) {
      // thin rules under the name and under the column headings
      pf::move_down(c[0]);
      c[0].count = 2;
      c[0].spacing = 1.0f;
    } else {
      pf::hide(c[0]);
      if (last)
        pf::move_down(c[1]);
      else
        pf::hide(c[1]);
    }
  } else if (last || bottom) {
    // the heavy rule that closes the column
    pf::move_down(c[1]);
    pf::hide(c[0]);
  } else if (k51) {
    c[0].count = 2;
    c[0].spacing = 1.0f;
    pf::hide(c[1]);
  } else {
    pf::hide(c[0]);
    pf::hide(c[1]);
  }
}

void set_gyo(Bs& r, const DBR_KSKAMOKU& l, const DBR_KSKAMOKU& prev, int index) {
  r.kind = l.qk_seisitu;
  if (!r.w.moji || !r.w.kya || !r.w.row || !r.w.col || !r.w.ami) return;
  set_ami(r, pf::atoi_field(l.qk_ami, sizeof l.qk_ami));
  set_gyo_sen_a(r, l, prev);
  set_gyo_sen_b(r, l, index);
  set_gyo_moji(r, l);
}

// A rule-only row continues the column's vertical rules.
void prn_sen_gyo(Bs& r, int index) {
  PRT_KEISEN c[5];
  col_rules(r, c);
  PRT_KEISEN* k = &c[1];  // rules 1 to 4
  pf::move_down(k[0]);
  if (!(r.cur_line == r.last - 1.0f || index + 1 == r.final_band)) pf::hide(k[0]);
  PrtPutKeisen(r.x_off, r.row, 4, k);
}

// The page head once a sheet (the family's page top calls it).
void prn_page_head(Bs& r) {
  if (r.head_done) return;
  PrtSetOrigin(ORIGIN, ORIGIN);
  pf::set_font_pitch(r, pf::PITCH_NORMAL);
  PrtPutMoji(1.0f, 1.0f, 8, r.head);
  if (pf::shown(r.head[0])) pf::prn_title_line(r.title.qt_title, r.head[0].width, kTitleLine);
  r.head_done = 1;
}

// The column-heading block after the body origin, unless the column opens
// with a heading line, which carries the headings itself.
void after_origin(Bs& r, const pf::Line& line) {
  if (line.k->qk_seisitu != KIND_51) prn_koumoku_midasi(r);
}

void prn_gyo(Bs& r, const pf::Line& line) {
  const DBR_KSKAMOKU& l = *line.k;
  if (pf::at_top(r) && pf::is_foot_part(r, l.qk_chohyo)) {
    // notes across both columns, from the left margin
    r.x_off = COL_OFFSET[0] + 1.0f;
    r.capacity = static_cast<int>(r.last - r.first);
  }
  pf::page_top(r, line);
  if (!r.w.moji || !r.w.kya || !r.w.row || !r.w.col || !r.w.ami) return;
  PrtPutKeisen(r.x_off, r.row, 1, r.w.ami);
  PrtPutKeisen(r.x_off, r.row, 4, r.w.row);
  if (r.w.col_cnt > 0) PrtPutKeisen(r.x_off, r.row, r.w.col_cnt, r.w.col);
  if (r.w.moji_cnt > 0) {
    PrtPutMoji(r.x_off, r.row, r.w.moji_cnt, r.w.moji);
    r.step = r.w.moji[r.w.moji_cnt - 1].y;
  }
  if (r.kind == KIND_FOOTNOTE && r.w.kya_on) PrtPutMoji(r.x_off, r.row, 1, r.w.kya);
}

// ---------------------------------------------------------------------------
// The band loop
// ---------------------------------------------------------------------------

// Prints n rows from list index start; 1 when there is none. A band's first
// row is kept with the row before it in the list, if any: the source starts
// one row early so that the family's keep-together test sees it.
int prn_gyo_loop(Bs& r, int start, int n, int new_page_first) {
  if (n < 1) return 1;
  if (new_page_first) new_page(r, 0);
  const int before = start > 0 ? 1 : 0;
  const pf::LineSource src = pf::line_source(r.rows + start - before, n + before);
  auto row = [&](int i) { return src.at(i + before); };
  if (before) pf::chk_kaipage(r, src, before);
  set_gyo(r, *row(0).k, *row(0).k, 0);
  for (int i = 1; i < n; ++i) {
    const pf::Line p = row(i - 1);
    if (p.k->qk_seisitu == KIND_RULE) {
      pf::page_top(r, p);
      prn_sen_gyo(r, i - 1);
    } else {
      prn_gyo(r, p);
    }
    pf::next_gyo(r);
    pf::chk_kaipage(r, src, i + before);
    set_gyo(r, *row(i).k, *row(i - 1).k, i);
  }
  const pf::Line l = row(n - 1);
  if (l.k->qk_seisitu == KIND_RULE) {
    // a rule-only row that would open a column is dropped
    if (!pf::at_top(r)) prn_sen_gyo(r, n - 1);
  } else {
    prn_gyo(r, l);
  }
  return 0;
}

// One band of one column: a full page of it, or the rest of the column.
int prn_kamoku_side(Bs& r, int count, int done, int index) {
  int n;
  if (r.capacity < count - done) {
    n = r.capacity - 1;  // the column-heading line takes one line
  } else {
    n = count - 1 - done;
    r.final_band = n;
  }
  if (prn_gyo_loop(r, index, n, 1) != 0) new_page(r, 0);
  return n;
}

// The notes under both columns; every page they start is a new sheet.
void prn_kya_kamoku(Bs& r, float left_line) {
  const Counts& c = r.cnt;
  const int notes = c.notes + c.notes81;
  r.step = 1.0f;
  r.notes_mode = true;
  if (notes > 0 && left_line + 2.0f > r.last) {
    new_page(r, 0);
    r.first = 0.0f;
    r.capacity = static_cast<int>(r.last);
  }
  for (int j = 0; j < notes; ++j) {
    r.first = 0.0f;
    pf::next_gyo(r);
    r.x_off = COL_OFFSET[0] + 1.0f;
    if (prn_gyo_loop(r, c.left + c.right + j, 1, 0) != 0) new_page(r, 0);
    r.x_off = COL_OFFSET[0] + 1.0f;
  }
}

void prn_kamoku_loop(Bs& r) {
  const Counts& c = r.cnt;
  const int limit = std::max(c.left_band, c.right_band) - 1;
  int ldone = 0, rdone = 0, progress = 0;
  float left_line = r.cur_line;
  r.k51[0] = r.k51[1] = 0;
  while (progress < limit) {
    r.k51_cur = r.k51[0];
    const int nl = prn_kamoku_side(r, c.left + 1, ldone, ldone);
    r.k51[0] = r.k51_cur;
    left_line = r.cur_line;
    ldone += nl;

    r.k51_cur = r.k51[1];
    const int nr = prn_kamoku_side(r, c.right + 1, rdone, c.left + rdone);
    r.k51[1] = r.k51_cur;
    rdone += nr;

    progress = c.left > c.right ? ldone : rdone;
  }
  if (c.right == 0 && c.left > 0) {
    // Under the left column, not at the top of the empty right one.
    r.row = r.saved_row;
    r.cur_line = r.saved_line;
  }
  if (c.left == 0 && c.right == 0) {
    // Notes alone: their own sheet, from the body origin.
    new_page(r, 0);
    pf::set_page_origin(r);
    left_line = r.cur_line;
  }
  prn_kya_kamoku(r, left_line);
}

void prn_kskamoku(Bs& r) {
  r.w = pf::LineWork{};
  r.w.moji = pf::get_area<PRT_MOJI>(r, kModule.line_items);
  r.w.kya = pf::get_area<PRT_MOJI>(r, 1);
  r.w.row = pf::get_area<PRT_KEISEN>(r, kModule.row_rules);
  r.w.col = pf::get_area<PRT_KEISEN>(r, kModule.col_rules);
  r.w.ami = pf::get_area<PRT_KEISEN>(r, 1);
  r.w.text = static_cast<char(*)[pf::TEXT_LEN]>(pf::get_area(r, pf::TEXT_LEN, kModule.line_items));
  if (r.w.text == nullptr) {
    // nothing may point into a missing text area
    free_ptr(&r.w.moji);
  }
  prn_kamoku_loop(r);
  free_ptr(&r.w.moji);
  free_ptr(&r.w.kya);
  free_ptr(&r.w.row);
  free_ptr(&r.w.col);
  free_ptr(&r.w.ami);
  free_ptr(&r.w.text);
}

void prn_kessan(Bs& r) {
  if (get_kskamoku(r) > 0) {
    set_gyo_pitch(r);
    prn_kskamoku(r);
  }
  free_ptr(&r.rows);
  r.row_cnt = 0;
}

}  // namespace

}  // namespace rv6540n

int rv6540n_main(PRT_PARAM* param, PRT_CHOHYO* chohyo, char* from_date, char* to_date) {
  rv6540n::Bs& r = rv6540n::rec();
  // The copies this module prints from; it has one statement (index 0).
  pf::Run& run = r.run;
  run.ckaisha = param->pp_ckaisha;
  run.pbksout = param->pp_pbksout;
  run.hojin = param->pp_hojin;
  run.a_code = param->a_code;
  run.shurui = param->pp_shurui;
  run.prev = chohyo->pc_prev;
  run.chohyo = chohyo->pc_chohyo_cd;
  r.layout = run.layout = chohyo->pc_layout;
  pf::copy_text(run.type, sizeof run.type, param->pp_type);
  pf::copy_text(run.ptrcode, sizeof run.ptrcode, param->pp_ptrcode);
  run.to = to_date != nullptr ? to_date : "";
  (void)from_date;  // the balance sheet shows only its closing date
  r.sou = param->pp_sou_flg == 1 ? 1 : 0;
  r.midasi_set = r.sou ? 5710 : 5120;

  rv6540n::initial_shori(r);
  rv6540n::prn_kessan(r);
  // The module ends its own sheet.
  if (r.slot == 0) PrtNewPage();
  return pf::result(r);
}
