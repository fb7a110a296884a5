// Cover page (report 5010): title, term number, period, corporation, company
// and office text, inside an optional double frame. One page, no statement
// lines; it takes the free half of an open two-up sheet and sets no pitch or
// font (the print job's open leaves the normal ones).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "master_records.h"
#include "novikprt.h"
#include "novrdb.h"
#include "novrps.h"
#include "novrsb.h"
#include "print_family.h"
#include "prt_param.h"
#include "statement_data.h"

namespace rv6140 {

namespace {

using pf::MojiIti;

// ---------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------

constexpr int N_MOJI = 8;
constexpr int N_KEISEN = 3;

// Centred (4) or flush right (8); y by page size and x by frame style below.
constexpr PRT_MOJI moji(int font, int place) {
  return pf::moji(0.0f, font, pf::A_TEXT, place, 3);
}
// 0 title, 1 term number, 2 period from, 3 period to, 4 corporation,
// 5 and 6 company name, 7 office text.
constexpr PRT_MOJI kMoji[N_MOJI] = {moji(2, 4), moji(1, 4), moji(1, 4), moji(1, 4),
                                    moji(1, 4), moji(1, 4), moji(1, 4), moji(1, 8)};
// y by page size (normal, large).
constexpr float kMojiY[N_MOJI][2] = {{10, 10}, {20, 20}, {22, 22}, {24, 24},
                                     {39, 48}, {41, 50}, {42, 51}, {53, 62}};
// x and width by frame style (entry 0: style 1 and any style without a
// frame, entry 1: style 2) and page size.
constexpr MojiIti kMojiPos[N_MOJI * 2] = {
    pf::M2(0, 0, 87, 103),  pf::M2(0, 0, 87, 103),   // title
    pf::M2(0, 0, 87, 103),  pf::M2(0, 0, 87, 103),   // term number
    pf::M2(0, 0, 87, 103),  pf::M2(0, 0, 87, 103),   // period from
    pf::M2(0, 0, 87, 103),  pf::M2(0, 0, 87, 103),   // period to
    pf::M2(0, 0, 87, 103),  pf::M2(0, 0, 87, 103),   // corporation
    pf::M2(0, 0, 87, 103),  pf::M2(0, 0, 87, 103),   // company name, line 1
    pf::M2(0, 0, 87, 103),  pf::M2(0, 0, 87, 103),   // company name, line 2
    pf::M2(44, 60, 40, 40), pf::M2(42, 56, 40, 40),  // office text
};

// The double frame: rule 0 the frame, rules 1 and 2 the inner horizontal and
// vertical pairs just inside it.
constexpr PRT_KEISEN kKeisen[N_KEISEN] = {
    {PRT_KEISEN_FRAME, 0, 0, 0, 0, 0, 1, 1, 0, 0},
    {PRT_KEISEN_LINE, 0, 0, 0, 0, 0, 1, 2, 0, 0},
    {PRT_KEISEN_LINE, 0, 0, 0, 0, 0, 1, 2, 0, 0},
};
struct Waku {
  float x1, y1, x2, y2, spacing;
};
// [frame style 1 or 2][page size][rule]
constexpr Waku kWaku[2][2][N_KEISEN] = {
    {{{2.5f, 2.5f, 86.5f, 52.5f, 0}, {2.5f, 2.6f, 86.5f, 2.6f, 49.8f}, {2.8f, 2.5f, 2.8f, 52.5f, 83.4f}},
     {{2.5f, 2.5f, 101.5f, 61.5f, 0}, {2.5f, 2.6f, 101.5f, 2.6f, 58.8f}, {2.8f, 2.5f, 2.8f, 61.5f, 98.4f}}},
    {{{2.5f, 7.5f, 86.5f, 13.5f, 0}, {2.5f, 7.6f, 86.5f, 7.6f, 5.8f}, {2.8f, 7.5f, 2.8f, 13.5f, 83.4f}},
     {{2.5f, 7.5f, 101.5f, 13.5f, 0}, {2.5f, 7.6f, 101.5f, 7.6f, 5.8f}, {2.8f, 7.5f, 2.8f, 13.5f, 98.4f}}},
};

// Origin x of slot 1 by layout (slot 0 is at 576 on every layout).
constexpr int kSlot1X[4] = {576, 576, 5375, 6158};
constexpr int kOriginY = 576;

// Term-number text: heading 2, the number centred in this many columns,
// heading 3.
constexpr int KI_COLS = 10;
// Company names up to this many bytes print on one line; longer ones on two
// lines of at most NAME_COLS columns.
constexpr int NAME_ONE_LINE = 34;
constexpr int NAME_COLS = 33;

// Period texts: the mark, the converted date (two bytes a character) and
// heading 8 or 9.
constexpr int KIKAN_LEN = 4 + 2 * 16 + pf::MIDASI_LEN;

// ---------------------------------------------------------------------------
// The module description and record
// ---------------------------------------------------------------------------

// The cover positions its page itself (origin x 576 / 5375 / 6158 by slot
// and layout); the family's origin table serves nothing here.
const pf::Module kModule = {
    .id = "rv6140",
    .n_index = 2,  // the position table's entries: by frame style
    .unaiyo_code_in_label = true,
};

struct Rec : pf::State {
  Rec() : pf::State(kModule) {}
  DAT_JIMUSHO jimusho{};
  int form_code = 0;  // heading set of headings 2 and 3
  int form_flag = 0;
  int start_slot = 0;                                                  // slot of the cover on a new sheet
  short frame_style = 0, start_half = 0, shorten = 0, date_style = 0;  // settings
  char g_mid[2][pf::MIDASI_LEN] = {};                                  // general 8, 9: period suffixes
  char r_mid[2][pf::MIDASI_LEN] = {};  // form set 2, 3: before and after the term number
  char from_text[KIKAN_LEN] = {}, to_text[KIKAN_LEN] = {};
  char ki_text[2 * pf::MIDASI_LEN + 2 * KI_COLS + 16] = {};
  char name1[sizeof(DAT_KAISHA::ka_name)] = {}, name2[sizeof(DAT_KAISHA::ka_name)] = {};
  PRT_MOJI items[N_MOJI] = {};
  PRT_KEISEN rules[N_KEISEN] = {};
};

Rec& rec() {
  static Rec r;
  return r;
}

// ---------------------------------------------------------------------------
// Set-up
// ---------------------------------------------------------------------------

// Form code and flag by system kind and requesting program, in this order.
void set_form(Rec& r) {
  if (r.run.syskind == 31) {
    r.form_code = 5850, r.form_flag = 1;
  } else if (r.run.pgm_id == 5110) {
    r.form_code = 5110, r.form_flag = 0;
  } else if (r.run.pgm_id == 5310) {
    r.form_code = 5310, r.form_flag = 0;
  } else if (r.run.pgm_id == 6000) {
    r.form_code = 6010, r.form_flag = 1;
  } else {
    r.form_code = 0, r.form_flag = 0;
  }
}

// Frame style, start half, date style, period shortening.
void get_unaiyou(Rec& r) {
  short codes[4] = {4270, 3550, 1010, 3790};
  if (r.form_flag == 0) {
    codes[0] = 3530, codes[1] = r.run.b_code, codes[3] = 3670;
  } else if (r.form_code == 6010) {
    codes[0] = 7000, codes[1] = r.run.b_code;
  }
  r.frame_style = pf::get_unaiyou(r, codes[0]);
  r.start_half = pf::get_unaiyou(r, codes[1]);
  r.date_style = pf::get_unaiyou(r, codes[2]);
  r.shorten = pf::get_unaiyou(r, codes[3]);
}

void get_midasi(Rec& r) {
  static const short general[2] = {8, 9};
  static const short report[2] = {2, 3};
  pf::get_midasi(r, "get_midasi0", 0, general, 2, r.g_mid);
  pf::get_midasi(r, "get_midasi1", static_cast<short>(r.form_code), report, 2, r.r_mid);
}

// The start half of a new sheet is the setting as read: 1 the first half,
// any other value the second.
void set_prt_men(Rec& r) {
  r.layout = r.run.layout;
  r.twoup = r.layout == 2 || r.layout == 3;
  r.large = r.layout == 1 || r.layout == 3;
  if (r.twoup) {
    r.slot = r.run.prev - 2;
    r.start_slot = r.start_half == 1 ? 0 : 1;
  } else {
    r.slot = 0;
    r.start_slot = 0;
  }
  if (r.run.prev == 4) r.slot = pf::SLOT_NONE;
}

// An open sheet's free half is taken whatever the start setting; the setting
// decides only the half of a new sheet.
void new_page(Rec& r) {
  if (r.slot == pf::SLOT_NONE) {
    r.slot = r.start_slot;
  } else {
    r.slot += 1;
    if (r.slot > (r.twoup ? 1 : 0)) {
      PrtNewPage();
      r.slot = r.start_slot;
    }
  }
  PrtSetOrigin(r.slot == 1 ? kSlot1X[r.layout & 3] : 576, kOriginY);
}

// x and width by frame style, y by page size.
void set_hyoshi_iti(Rec& r) {
  r.index = r.frame_style == 2 ? 1 : 0;
  pf::set_moji_iti(r, r.items, kMojiPos, N_MOJI);
  for (int i = 0; i < N_MOJI; ++i) r.items[i].y = kMojiY[i][r.large ? 1 : 0];
}

// The frame by style and page size; the title frame fits the title while
// it stays on the page.
void set_hyoshi_waku(Rec& r) {
  pf::copy_item(r.rules, kKeisen, sizeof(PRT_KEISEN), N_KEISEN);
  if (r.frame_style != 1 && r.frame_style != 2) {
    for (auto& k : r.rules) pf::hide(k);
    return;
  }
  for (int i = 0; i < N_KEISEN; ++i) {
    const Waku& w = kWaku[r.frame_style - 1][r.large ? 1 : 0][i];
    r.rules[i].x1 = w.x1;
    r.rules[i].y1 = w.y1;
    r.rules[i].x2 = w.x2;
    r.rules[i].y2 = w.y2;
    r.rules[i].spacing = w.spacing;
  }
  if (r.frame_style != 2) return;
  char t[sizeof r.title.qt_title];
  pf::copy_text(t, sizeof t, r.title.qt_title);
  str_rtrim(t);
  const float w = 2.0f * static_cast<float>(sjis_len(t));
  const float x1 = static_cast<float>(r.items[0].width) / 2.0f - w / 2.0f - 6.0f;
  const float x2 = x1 + w + 14.0f;
  // left of column 0 the print service would leave the rules out
  const bool fit = r.large ? x1 >= 0.0f : w / 2.0f < 35.0f;
  if (!fit) return;
  for (int i = 0; i < 2; ++i) {
    r.rules[i].x1 = x1;
    r.rules[i].x2 = x2;
  }
  r.rules[2].x1 = r.rules[2].x2 = x1 + 0.3f;
  r.rules[2].spacing = x2 - x1 - 0.6f;
}

// Term number between headings 2 and 3, the company name on one or two lines.
void edit_ki_hojin(Rec& r) {
  const short t = r.run.kaisha.ka_kisu;
  if (t != 0) {
    char num[16];
    snprintf(num, sizeof num, "%d", t);
    std::string z = pf::cnv_zenkaku(num, static_cast<int>(strlen(num)));
    int pad = (KI_COLS - static_cast<int>(z.size())) / 2;
    if (pad < 0) pad = 0;
    snprintf(r.ki_text, sizeof r.ki_text, "%s%*s%s%*s%s", r.r_mid[0], pad, "", z.c_str(), pad, "",
             r.r_mid[1]);
  } else {
    r.ki_text[0] = 0;
    pf::hide(r.items[1]);
  }

  char name[sizeof r.run.kaisha.ka_name];
  pf::copy_text(name, sizeof name, r.run.kaisha.ka_name);
  const int n = str_rtrim(name);
  r.name1[0] = r.name2[0] = 0;
  if (n < NAME_ONE_LINE) {
    pf::copy_text(r.name1, sizeof r.name1, name);
    return;
  }
  // the whole name in lines of NAME_COLS columns; what a second line cannot
  // hold is left out, and said so
  char p1[NAME_COLS + 1], p2[NAME_COLS + 1];
  char rest[sizeof name], rest2[sizeof name];
  RsbSplitText(name, n, NAME_COLS, p1, rest);
  RsbSplitText(rest, static_cast<int>(strlen(rest)), NAME_COLS, p2, rest2);
  if (rest2[0]) RcmPutLog(kModule.id, "edit_ki_hojin", "RsbSplitText", static_cast<int>(strlen(rest2)));
  // both lines as long as the first, so that the centred lines start in one column
  const int len = static_cast<int>(strlen(p1));
  snprintf(r.name1, sizeof r.name1, "%-*s", len, p1);
  snprintf(r.name2, sizeof r.name2, "%-*s", len, p2);
}

void set_hyoshi(Rec& r) {
  pf::copy_item(r.items, kMoji, sizeof(PRT_MOJI), N_MOJI);
  set_hyoshi_iti(r);
  set_hyoshi_waku(r);
  edit_ki_hojin(r);
  r.items[0].text = r.title.qt_title;
  r.items[1].text = r.ki_text;
  r.items[2].text = r.from_text;
  r.items[3].text = r.to_text;
  r.items[4].text = r.run.hojin.hn_name;
  r.items[5].text = r.name1;
  r.items[6].text = r.name2;
  r.items[7].text = r.jimusho.jm_text;
}

// One period text: the mark stays, the rest in full-width digits; shortened,
// the date alone and the heading after it.
void edit_kikan_text(const Rec& r, char* out, const char* field, const char* suffix) {
  char raw[RSB_KIKAN_FIELD + 1];
  memcpy(raw, field, RSB_KIKAN_FIELD);
  raw[RSB_KIKAN_FIELD] = 0;
  char f[RSB_KIKAN_TEXT + 1];  // the first 20 bytes, whole characters
  pf::copy_text(f, sizeof f, raw);
  std::string t = f;
  if (t.size() > 4) t = t.substr(0, 4) + pf::cnv_zenkaku(f + 4, static_cast<int>(t.size()) - 4);
  if (r.shorten == 1) {
    // the cut starts at the date of the converted text
    const size_t skip = r.date_style == 1 ? 4 : 8;
    const int keep = r.date_style == 1 ? 22 : 24;
    char d[32];
    pf::copy_text(d, keep + 1, t.size() > skip ? t.c_str() + skip : "");
    t = std::string(d) + suffix;
  }
  pf::copy_text(out, KIKAN_LEN, t.c_str());
}

void edit_kikan_hyoshi(Rec& r) {
  // the from date goes in even when empty: its text then stays empty
  const char* p = RsbEditKikan(r.run.from.c_str(), r.run.to.c_str(), r.date_style);
  r.from_text[0] = r.to_text[0] = 0;
  if (!p) return;
  edit_kikan_text(r, r.from_text, p, r.g_mid[0]);
  edit_kikan_text(r, r.to_text, p + RSB_KIKAN_FIELD, r.g_mid[1]);
}

void initial_shori(Rec& r) {
  pf::read_ks_title(r, r.run.ptrcode);
  get_unaiyou(r);
  get_midasi(r);
  set_prt_men(r);
  set_hyoshi(r);
  edit_kikan_hyoshi(r);
}

void prn_hyoshi(Rec& r) {
  new_page(r);
  PrtPutKeisen(1.0f, 1.0f, N_KEISEN, r.rules);
  PrtPutMoji(1.0f, 1.0f, N_MOJI, r.items);
}

}  // namespace

}  // namespace rv6140

int rv6140_main(PRT_PARAM* pp, PRT_CHOHYO* pc, char* from_date, char* to_date) {
  using namespace rv6140;
  Rec& r = rec();
  pf::copy_run(r, pp, pc, from_date, to_date, -1);
  r.jimusho = pp->pp_jimusho;
  set_form(r);
  initial_shori(r);
  prn_hyoshi(r);
  return pf::result(r);
}
