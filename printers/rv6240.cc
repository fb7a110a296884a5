// Account statements: budget (5080), income and expenditure (5070), changes
// in net assets in stock and flow form (5090, 5100) and the balance sheet
// (5020), in system kinds 11 and 12. The page mechanics, line loop and text
// builders are the family's (print_family); this file holds the module's
// tables and its own steps: settings and headings, the page header, the
// column headings, the items and rules of a line, and the passes.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "master_records.h"
#include "novikprt.h"
#include "novrdb.h"
#include "novrps.h"
#include "novrsb.h"
#include "print_family.h"
#include "prt_param.h"
#include "statement_data.h"

namespace rv6240 {

namespace {

constexpr const char kModule[] = "rv6240";

// 貸借対照表　資産の部 / 貸借対照表　負債・正味財産の部
constexpr const char kBsAssets[] =
    "\x91\xdd\x8e\xd8\x91\xce\x8f\xc6\x95\x5c\x81\x40\x8e\x91\x8e\x59\x82\xcc\x95\x94";
constexpr const char kBsLiab[] =
    "\x91\xdd\x8e\xd8\x91\xce\x8f\xc6\x95\x5c\x81\x40\x95\x89\x8d\xc2\x81\x45\x90\xb3\x96\xa1"
    "\x8d\xe0\x8e\x59\x82\xcc\x95\x94";
constexpr const char kZenBlank[] = "\x81\x40";  // full-width blank

using pf::MojiIti;
using pf::SenIti;

// ---------------------------------------------------------------------------
// Templates (pristine; every use starts from a copy)
// ---------------------------------------------------------------------------

constexpr int A_TEXT = 0x8001;
constexpr int A_NUMBER = 0x44002;
constexpr int A_NAME = 0x248001;
constexpr int A_TOTAL_NAME = 0x188001;
constexpr int A_FOOTNOTE = 0x688001;

constexpr PRT_MOJI moji(float y, int font, int attr, int place, int option, int width = 0, int num = 0) {
  return PRT_MOJI{1.0f, y, font, attr, 0, num, nullptr, place, option, 0, 0, width};
}
constexpr PRT_KEISEN line_h(float y, int weight) {
  return PRT_KEISEN{PRT_KEISEN_LINE, 0, 1.0f, y, 1.0f, y, weight, 1, 0.0f, 0};
}
constexpr PRT_KEISEN line_v(int weight) {
  return PRT_KEISEN{PRT_KEISEN_LINE, 0, 1.0f, 1.0f, 1.0f, 2.0f, weight, 1, 0.0f, 0};
}
constexpr PRT_KEISEN ami(int sub) {
  return PRT_KEISEN{PRT_KEISEN_AMI, sub, 1.0f, 1.0f, 1.0f, 2.0f, 0, 0, 0.0f, 0};
}

// Page header, system kind 11 and system kind 12 (y values differ).
constexpr PRT_MOJI kHead11[8] = {
    moji(1, 2, A_TEXT, 4, 3),     moji(1, 1, A_NUMBER, 0, 0, 0, 0x8000),
    moji(1, 1, A_TEXT, 0, 0),     moji(3, 1, A_TEXT, 4, 3),
    moji(3, 1, A_TEXT, 8, 3),     moji(4, 1, A_TEXT, 4, 3),
    moji(4, 1, A_TEXT, 8, 3, 16), moji(4, 1, A_TEXT, 8, 3),
};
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
constexpr int kColHeadText[13] = {0, 1, 2, 1, 2, 2, 7, 5, 5, 6, 1, 2, 5};

// Account line: name, then bracket / amount / bracket for columns 1 to 3.
constexpr PRT_MOJI kLine[10] = {
    moji(1, 1, A_NAME, 0, 0), moji(1, 1, A_TEXT, 0, 0), moji(1, 1, A_TEXT, 0, 0), moji(1, 1, A_TEXT, 0, 0),
    moji(1, 1, A_TEXT, 0, 0), moji(1, 1, A_TEXT, 0, 0), moji(1, 1, A_TEXT, 0, 0), moji(1, 1, A_TEXT, 0, 0),
    moji(1, 1, A_TEXT, 0, 0), moji(1, 1, A_TEXT, 0, 0),
};
constexpr PRT_MOJI kTotal[3] = {moji(1, 1, A_TOTAL_NAME, 0, 0), moji(1, 1, A_TEXT, 0, 0),
                                moji(1, 1, A_TEXT, 0, 0)};
constexpr PRT_MOJI kFoot = moji(1, 1, A_FOOTNOTE, 0, 0);

constexpr PRT_KEISEN kColRule[5] = {line_h(1.0f, 1), line_h(1.0f, 8), line_v(8), line_v(1), line_v(1)};
constexpr PRT_KEISEN kRowRule[4] = {line_h(1.0f, 1), line_h(1.0f, 1), line_h(1.0f, 1), line_h(1.0f, 1)};
constexpr PRT_KEISEN kBottom = line_h(1.0f, 8);
constexpr PRT_KEISEN kTitleLine = line_h(2.0f, 8);
constexpr PRT_KEISEN kAmi[4] = {ami(2), ami(3), ami(2), ami(3)};

// ---------------------------------------------------------------------------
// Position tables: one row per item, one entry per statement index
// (0 budget, 1 income, 2 stock form, 3 flow form, 4 balance sheet).
// ---------------------------------------------------------------------------

constexpr MojiIti M(float x, int w) {
  return MojiIti{{x, x}, {w, w}};
}
constexpr MojiIti NO = MojiIti{{-1.0f, -1.0f}, {0, 0}};
constexpr SenIti S(float x1, float x2, int count = 1, float sp = 0.0f) {
  return SenIti{{x1, x1}, {x2, x2}, {count, count}, {sp, sp}};
}
constexpr SenIti SNO = SenIti{{-1.0f, -1.0f}, {-1.0f, -1.0f}, {0, 0}, {0.0f, 0.0f}};

#define ALL5(e) e, e, e, e, e

// clang-format off
// The body spans columns 1 to 108 on both page sizes, so the header spans
// the same 107 columns on both: title and period texts stand over the body.
constexpr MojiIti kHeadPos11[8 * 5] = {
    ALL5(M(1, 107)),            // title
    ALL5(M(101, 0)),            // page number
    ALL5(M(106, 0)),            // page mark
    ALL5(M(29, 40)),            // corporation
    M(1, 107), M(1, 107), M(1, 107), M(1, 107), NO,  // from
    ALL5(M(29, 40)),            // system name
    ALL5(M(69, 16)),            // unit caption
    ALL5(M(1, 107)),            // period to
};
#define K12(e) e, e, NO, e, e
constexpr MojiIti kHeadPos12[8 * 5] = {
    K12(M(1, 107)),
    K12(M(101, 0)),
    K12(M(106, 0)),
    K12(M(1, 107)),
    NO, NO, NO, NO, NO,
    K12(M(1, 107)),
    K12(M(1, 107)),
    K12(M(1, 91)),
};

constexpr MojiIti kColHeadPos[13 * 5] = {
    ALL5(M(1, 41)),  // over the name column (1 to 42) on both page sizes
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

#define IDX01_234(a, b) a, a, b, b, b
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

constexpr SenIti kColRulePos11[5 * 5] = {
    ALL5(S(1, 108)),
    ALL5(S(1, 108)),
    ALL5(S(1, 1, 2, 107)),
    IDX01_234(S(42, 42, 4, 19), S(42, 42, 1, 0)),
    IDX01_234(SNO, S(64, 64, 2, 22)),
};
constexpr SenIti kColRulePos12[5 * 5] = {
    S(1, 108),        S(1, 108),        SNO, S(1, 108),        S(1, 108),
    S(1, 108),        S(1, 108),        SNO, S(1, 108),        S(1, 108),
    S(1, 1, 2, 107),  S(1, 1, 2, 107),  SNO, S(1, 1, 2, 107),  S(1, 1, 2, 107),
    S(42, 42, 4, 19), S(42, 42, 4, 19), SNO, S(42, 42, 3, 22), S(42, 42, 3, 22),
    ALL5(SNO),
};
constexpr SenIti kRowRulePos[4 * 5] = {
    IDX01_234(SNO, S(42, 64)),
    IDX01_234(SNO, S(64, 86)),
    IDX01_234(SNO, S(86, 108)),
    IDX01_234(SNO, S(86, 108)),
};
constexpr SenIti kTotalLinePos[5] = {IDX01_234(S(44, 59), S(44, 62))};
constexpr SenIti kBottomPos[5] = {ALL5(S(1, 108))};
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

// General headings: page mark, unit captions, period marks, minus mark.
constexpr short kGeneral[21] = {2,   207, 212, 213, 208,  214,  215,  209, 216, 217, 218,
                                219, 220, 221, 222, 1301, 1302, 1303, 8,   9,   401};
constexpr int G_PAGE_MARK = 0;
constexpr int G_FROM_MARK = 18;
constexpr int G_TO_MARK = 19;
constexpr int G_MINUS = 20;

// ---------------------------------------------------------------------------
// Module state
// ---------------------------------------------------------------------------

pf::State st;
bool st_ready = false;

DAT_CKAISHA ckaisha;
DAT_HOJIN hojin;
DAT_KAISHA kaisha;
DAT_PBKSOUT pbksout;

int syskind = 0;
int report = 0;      // report code as the module uses it (+1 in system kind 12)
int midasi_set = 0;  // heading-set number
int mask = 0;
int yosan_flg = 0;
int variant_flg = 0;
int retsu_sitei = 0;
short a_code = 0, b_code = 0;
const char* report_name = "";
const char* type_text = "0";
const char* ptr_text = "0";

// settings
short corp_style, sys_style, shorten, one_page, sheet_pos, date_style, period_place;

char g_mid[21][pf::MIDASI_LEN];
char r_mid[21][pf::MIDASI_LEN];
int r_cnt = 0;

DAT_KSTITLE title;
DAT_KSSHUPTR shuptr;  // kept across calls: one pattern, one value per run

char from_text[96], to_text[96], joined[200];
char unit_text[pf::MIDASI_LEN];

PRT_MOJI head[8];
PRT_MOJI colhead[13];
PRT_KEISEN colrule[5];
PRT_KEISEN rowrule[4];
PRT_KEISEN amitpl[4];
const MojiIti* head_pos = kHeadPos11;
const SenIti* colrule_pos = kColRulePos11;
const SenIti* ami_pos = kAmiPos11;

char kya_buf[sizeof(DAT_KSKYAKU::ky_text) + 1];

bool income_type() {
  switch (report) {
    case 5080:
    case 5070:
    case 5081:
    case 5071:
    case 5101:
    case 5021:
      return true;
    default:
      return false;
  }
}
bool balance_type() {
  return report == 5020 || report == 5090 || report == 5100;
}
bool is_bs() {
  return report == 5020 || report == 5021;
}
bool sokya_set() {
  return midasi_set == 6020 || midasi_set == 6050 || midasi_set == 6060 || midasi_set == 6070;
}
int amount_width() {
  return st.index <= 1 ? 15 : 18;
}
int hasu_width() {
  return st.index <= 1 ? 11 : 14;
}

pf::NameRule name_rule() {
  return pf::NameRule{st.index <= 1 ? 28 : 32, 26, 36, 36};
}

// ---------------------------------------------------------------------------
// Set-up
// ---------------------------------------------------------------------------

int get_chohyo_cd(int code, int ofs, int pgm) {
  if (syskind == 12 && (pgm == 5900 || pgm == 6000)) {
    bool p59 = pgm == 5900;
    switch (code) {
      case 5020:
        return p59 ? 5920 : 6020;
      case 5070:
        return p59 ? 5950 : 6050;
      case 5080:
        return p59 ? 5960 : 6060;
      default:
        return p59 ? 5970 : 6070;
    }
  }
  return code + ofs;
}

void get_unaiyou() {
  period_place = 0;
  if (syskind == 12 && sokya_set()) {
    corp_style = pf::get_unaiyou(st, 3780);
    shorten = pf::get_unaiyou(st, 3790);
    one_page = pf::get_unaiyou(st, a_code);
    sheet_pos = pf::get_unaiyou(st, b_code);
    date_style = pf::get_unaiyou(st, 1010);
    period_place = pf::get_unaiyou(st, 4530);
    sys_style = 3;
    return;
  }
  corp_style = pf::get_unaiyou(st, 3660);
  sys_style = pf::get_unaiyou(st, 3910);
  shorten = pf::get_unaiyou(st, 3670);
  one_page = pf::get_unaiyou(st, a_code);
  sheet_pos = pf::get_unaiyou(st, b_code);
  date_style = pf::get_unaiyou(st, 1010);
  if (syskind == 12) period_place = pf::get_unaiyou(st, 4520);
}

void get_midasi() {
  pf::get_midasi(st, "get_midasi0", 0, kGeneral, 21, g_mid);
  short codes[21];
  int n = 0;
  auto add = [&](std::initializer_list<short> l) {
    for (short c : l) codes[n++] = c;
  };
  switch (report) {
    case 5080:
    case 5081:
      add({101, 102, 103, 202, 203, 104, 105});
      break;
    case 5070:
    case 5071:
      add({101, 102, 103, 202, 203, static_cast<short>(variant_flg == 1 ? 104 : 107), 105, 106});
      break;
    case 5020:
    case 5090:
    case 5100:
      add({101, 102, 103, 202, 203});
      break;
    case 5021:
      add({101, 102, 103, 202, 203, 104});
      break;
    case 5101:
      if (syskind == 12 && g_kkijyun == 2 && variant_flg == 1)
        add({101, 105, 106, 202, 203, 107});
      else
        add({101, 102, 103, 202, 203, 104});
      break;
    default:
      for (short c : kGeneral) codes[n++] = c;
      break;
  }
  r_cnt = n;
  memset(r_mid, 0, sizeof r_mid);
  pf::get_midasi(st, "get_midasi1", static_cast<short>(midasi_set), codes, n, r_mid);
  pf::copy_text(st.minus, sizeof st.minus, g_mid[G_MINUS]);
}

const char* rmid(int i) {
  return (i >= 0 && i < r_cnt) ? r_mid[i] : "";
}

void set_gyo_limit() {
  pf::set_gyo_limit(st);
  if (is_bs() && corp_style == 3) {
    st.first = 4.0f;
    st.capacity += 1;
    for (int i = 5; i <= 7; ++i) head[i].y -= 1.0f;
  }
}

bool colhead_visible(int i) {
  auto in = [i](std::initializer_list<int> l) {
    for (int v : l)
      if (v == i) return true;
    return false;
  };
  switch (report) {
    case 5080:
    case 5081:
      return in({0, 3, 4, 7, 9});
    case 5070:
    case 5071:
      return variant_flg == 1 ? in({0, 3, 5, 8, 9}) : in({0, 5, 6, 7, 9});
    case 5020:
    case 5090:
    case 5100:
      return in({0, 1, 2});
    case 5021:
    case 5101:
      return in({0, 10, 11, 12});
    default:
      return i == 0;
  }
}

void set_koumoku_iti() {
  pf::set_placeable(head, 8);
  pf::set_placeable(colhead, 13);
  for (int i = 0; i < 13; ++i)
    if (!colhead_visible(i)) pf::hide(colhead[i]);
  pf::set_moji_iti(st, head, head_pos, 8);
  if (corp_style == 1) {
    if (pf::shown(head[3])) head[3].x = 1.0f;
    head[3].place = 0;
  } else if (corp_style != 2) {
    pf::hide(head[3]);
  }
  if (syskind == 12 && sokya_set()) head[3].y = 3.0f;
  if (sys_style == 1) {
    if (pf::shown(head[5])) head[5].x = 1.0f;
    head[5].place = 0;
  } else if (sys_style != 2) {
    pf::hide(head[5]);
  }
  if (syskind == 12) {
    if (period_place == 1) {
      head[7].place = 8;
    } else {
      head[7].place = 4;
      head[7].width = 107;
    }
    pf::hide(head[4]);
  }
}

void set_keisen_iti() {
  pf::copy_item(colrule, kColRule, sizeof(PRT_KEISEN), 5);
  pf::copy_item(rowrule, kRowRule, sizeof(PRT_KEISEN), 4);
  pf::copy_item(amitpl, kAmi, sizeof(PRT_KEISEN), 4);
  switch (report) {
    case 5080:
    case 5081:
    case 5070:
    case 5071:
      for (auto& r : rowrule) pf::hide(r);
      pf::hide(colrule[4]);
      break;
    case 5020:
    case 5090:
    case 5100:
      for (auto& a : amitpl) pf::hide(a);
      break;
    case 5021:
    case 5101:
      for (auto& r : rowrule) pf::hide(r);
      break;
    default:
      break;
  }
  pf::hide(rowrule[3]);
}

// 16 bytes from the fifth byte, then the mark.
void shorten_text(char* text, const char* mark) {
  char tmp[96];
  size_t n = strlen(text);
  const char* p = n > 4 ? text + 4 : "";
  char part[17];
  pf::copy_text(part, sizeof part, p);
  snprintf(tmp, sizeof tmp, "%s%s", part, mark);
  pf::copy_text(text, 96, tmp);
}

void edit_midasi_text(const char* from, const char* to) {
  from_text[0] = to_text[0] = joined[0] = 0;
  if (is_bs()) {
    pf::edit_kikan("", to, from_text, to_text, date_style);
  } else {
    char yf[32] = {}, yt[32] = {};
    if (report == 5080 || report == 5081) {
      if (yosan_flg == 1) {
        char work[256] = {};
        RsbGetYosanKikan(yf, yt, 1, 13, 1, &kaisha, work);
      } else {
        pf::copy_text(yf, sizeof yf, kaisha.ka_yosan_from);
        pf::copy_text(yt, sizeof yt, kaisha.ka_yosan_to);
      }
      from = yf;
      to = yt;
    }
    pf::edit_kikan(from, to, from_text, to_text, date_style);
    if (shorten == 1) {
      shorten_text(from_text, g_mid[G_FROM_MARK]);
      shorten_text(to_text, g_mid[G_TO_MARK]);
    }
  }
  if (syskind == 12) {
    snprintf(joined, sizeof joined, "%s%s%s", from_text, (shorten == 2 && from_text[0]) ? kZenBlank : "",
             to_text);
  }
}

void set_head_texts() {
  head[0].text = title.qt_title;
  head[1].text = reinterpret_cast<char*>(&st.pages);
  head[2].text = g_mid[G_PAGE_MARK];
  head[3].text = hojin.hn_name;
  head[4].text = from_text;
  head[5].text = ckaisha.ck_name;
  pf::copy_text(unit_text, sizeof unit_text, pf::unit_caption(g_mid, 21, st.digits));
  head[6].text = unit_text;
  head[7].text = syskind == 12 ? joined : to_text;
}

// Columns a header text item covers once placed: [left, right).
void text_extent(const PRT_MOJI& m, float* left, float* right) {
  char buf[200];
  pf::copy_text(buf, sizeof buf, m.text ? m.text : "");
  str_rtrim(buf);
  float w = static_cast<float>(sjis_len(buf)) * (m.font == 2 ? 2.0f : 1.0f);
  float box = static_cast<float>(m.width);
  *left = m.x;
  if (box > 0 && m.place == 8) *left = m.x + box - w;
  if (box > 0 && m.place == 4) *left = m.x + (box - w) / 2.0f;
  *right = *left + w;
}

// The unit caption and the period text share a header line and both end on
// the right. When the period would run into the caption, the caption moves
// to the nearest header line above with room at the period's right end.
void fit_unit_caption() {
  PRT_MOJI& u = head[6];
  const PRT_MOJI& p = head[7];
  if (!pf::shown(u) || !pf::shown(p) || u.y != p.y || p.place != 8 || !p.text || !unit_text[0]) return;
  float pl, pr, ul, ur;
  text_extent(p, &pl, &pr);
  text_extent(u, &ul, &ur);
  if (pl >= pr || ur <= pl - 1.0f) return;
  PRT_MOJI moved = u;
  moved.x = p.x;
  moved.width = p.width;
  moved.place = 8;
  text_extent(moved, &ul, &ur);
  for (float y = u.y - 1.0f; y >= 2.0f; y -= 1.0f) {
    bool clear = true;
    for (int i = 0; i < 8 && clear; ++i) {
      if (i == 6 || !pf::shown(head[i]) || head[i].y != y || head[i].num_flg) continue;
      float l, r;
      text_extent(head[i], &l, &r);
      if (l < r && !(r <= ul - 1.0f || ur <= l)) clear = false;
    }
    if (!clear) continue;
    moved.y = y;
    u = moved;
    return;
  }
}

// ---------------------------------------------------------------------------
// Page header and column headings
// ---------------------------------------------------------------------------

void prn_koumoku_midasi() {
  PRT_KEISEN rules[5];
  pf::copy_item(rules, colrule, sizeof(PRT_KEISEN), 5);
  pf::set_sen_iti(st, rules, colrule_pos, 5);
  if (income_type()) {
    pf::hide(rules[0]);
  } else {
    pf::move_down(rules[0]);
    rules[0].weight = 8;
  }
  pf::hide(rules[4]);
  PrtPutKeisen(1.0f, st.first, 5, rules);
  PRT_MOJI items[13];
  pf::copy_item(items, colhead, sizeof(PRT_MOJI), 13);
  pf::set_moji_iti(st, items, kColHeadPos, 13);
  for (int i = 0; i < 13; ++i) items[i].text = const_cast<char*>(rmid(kColHeadText[i]));
  PrtPutMoji(1.0f, st.first, 13, items);
}

void prn_page_head(pf::State& s) {
  pf::set_head_origin(s);
  PrtPutMoji(1.0f, 1.0f, 8, head);
  if (pf::shown(head[0])) pf::prn_title_line(title.qt_title, head[0].width, kTitleLine);
  prn_koumoku_midasi();
}

// ---------------------------------------------------------------------------
// Lines: amounts, totals, rules
// ---------------------------------------------------------------------------

void hide_col(PRT_MOJI* items, int c) {
  for (int i = 3 * c - 2; i <= 3 * c; ++i) pf::hide(items[i]);
}

void put_amount(pf::LineWork& w, const DBR_KSKAMOKU& l, int c, double amount, char flag, bool brackets) {
  PRT_MOJI* items = w.moji;
  pf::edit_kingaku(st, w.text[3 * c - 1], amount, st.unit, amount_width(), flag);
  items[3 * c - 1].text = w.text[3 * c - 1];
  if (brackets) {
    pf::set_kakko(st, l, items, c, w.text[3 * c - 2], w.text[3 * c]);
  } else {
    pf::hide(items[3 * c - 2]);
    pf::hide(items[3 * c]);
  }
}

void set_kingaku(pf::LineWork& w, const DBR_KSKAMOKU& l) {
  PRT_MOJI* items = w.moji;
  int k = pf::get_kbn(l);
  char sankaku = l.qk_sankaku[0];
  if (balance_type()) {
    if (k == 1) {
      put_amount(w, l, 1, l.qk_kingaku1, sankaku, true);
    } else if (k == 2) {
      hide_col(items, 1);
      put_amount(w, l, 2, l.qk_kingaku1, sankaku, true);
    } else if (k == 3) {
      hide_col(items, 1);
      hide_col(items, 2);
      put_amount(w, l, 3, l.qk_kingaku1, sankaku, true);
    } else {
      for (int i = 1; i <= 9; ++i) pf::hide(items[i]);
    }
    return;
  }
  if (report == 5021 || report == 5071 || report == 5101) {
    int retsu = retsu_sitei;
    if ((report == 5071 || report == 5101) && variant_flg == 1) retsu = 0;
    if (retsu == 3) {
      if (report == 5071) {
        hide_col(items, 1);
        hide_col(items, 3);
        put_amount(w, l, 2, l.qk_kingaku2, sankaku, true);
      } else {
        hide_col(items, 2);
        hide_col(items, 3);
        put_amount(w, l, 1, l.qk_kingaku1, sankaku, true);
      }
      return;
    }
  }
  if (report == 5070 || report == 5080 || report == 5081 || report == 5021 || report == 5071 ||
      report == 5101) {
    if ((report == 5070 || report == 5071 || report == 5101) && l.qk_seisitu == KIND_7) {
      hide_col(items, 2);
      hide_col(items, 3);
      put_amount(w, l, 1, l.qk_kingaku1, sankaku, true);
      return;
    }
    put_amount(w, l, 1, l.qk_kingaku1, sankaku, true);
    put_amount(w, l, 2, l.qk_kingaku2, sankaku, true);
    put_amount(w, l, 3, l.qk_zogen, '0', true);
    return;
  }
  for (int i = 1; i <= 9; ++i) pf::hide(items[i]);
}

void set_bs_kingaku(pf::LineWork& w, const DBR_KSKAMOKU& l) {
  PRT_MOJI* items = w.moji;
  int k = pf::get_kbn(l);
  if (l.qk_oshokei[0] == '1') {
    if (k == 1) {
      hide_col(items, 3);
      pf::hide(w.row[2]);
      put_amount(w, l, 2, l.qk_kingaku2, '0', false);
    } else if (k == 2) {
      put_amount(w, l, 3, l.qk_kingaku2, '0', false);
    }
  } else {
    if (k == 1) {
      hide_col(items, 2);
      hide_col(items, 3);
      pf::hide(w.row[1]);
      pf::hide(w.row[2]);
    } else if (k == 2) {
      hide_col(items, 3);
      pf::hide(w.row[2]);
    }
  }
}

void set_goukei_kingaku(pf::LineWork& w, const DBR_KSKAMOKU& l) {
  if (l.qk_seisitu == KIND_TOTAL) {
    pf::edit_kingaku2(st, w.text[1], l.qk_kingaku1, st.unit, amount_width(), '0');
    w.moji[1].text = w.text[1];
    pf::hide(w.moji[2]);
  } else {
    pf::edit_kingaku_hasu(st, w.text[2], l.qk_kingaku1, hasu_width(), rmid(3), rmid(4));
    w.moji[2].text = w.text[2];
    pf::hide(w.moji[1]);
  }
}

void set_kya_moji(pf::LineWork& w, int part, long number) {
  w.kya_on = 0;
  if (!pf::is_foot_part(part)) return;
  DAT_KSKYAKU rec{};
  int rc = sokya_set() ? RdbGetKsSokya(&rec, number) : RdbGetKsKyaku(&rec, number);
  kya_buf[0] = 0;
  if (rc != 0)
    RcmPutLog(kModule, "set_kya_moji", sokya_set() ? "RdbGetKsSokya" : "RdbGetKsKyaku", rc);
  else
    pf::copy_text(kya_buf, sizeof kya_buf, rec.ky_text);
  *w.kya = kFoot;
  pf::set_moji_iti(st, w.kya, kFootPos, 1);
  w.kya->text = kya_buf;
  w.kya_on = 1;
}

void set_gyo_moji(pf::LineWork& w, const DBR_KSKAMOKU& l) {
  w.moji_cnt = 0;
  w.kya_on = 0;
  for (auto& t : w.text) t[0] = 0;
  const short kind = l.qk_seisitu;
  const bool amounts = l.qk_gakuout[0] == '1';
  if (kind == KIND_RULE) return;
  if (kind == KIND_TOTAL || kind == KIND_TOTAL2) {
    pf::copy_item(w.moji, kTotal, sizeof(PRT_MOJI), 3);
    pf::set_moji_iti(st, w.moji, kTotalPos, 3);
    for (int i = 0; i < 3; ++i) w.moji[i].text = w.text[i];
    pf::set_kamoku_name(l, w.moji[0], w.text[0], pbksout.pb_goukei, name_rule());
    if (amounts) {
      set_goukei_kingaku(w, l);
      w.moji_cnt = 3;
    } else {
      w.moji_cnt = 1;
    }
    return;
  }
  if (kind == KIND_FOOTNOTE) {
    set_kya_moji(w, l.qk_chohyo, atol(std::string(l.qk_kscode, strnlen(l.qk_kscode, 7)).c_str()));
    return;
  }
  pf::copy_item(w.moji, kLine, sizeof(PRT_MOJI), 10);
  pf::set_moji_iti(st, w.moji, kLinePos, 10);
  for (int i = 0; i < 10; ++i) w.moji[i].text = w.text[i];
  pf::set_kamoku_name(l, w.moji[0], w.text[0], pbksout.pb_kamoku, name_rule());
  if (amounts) {
    set_kingaku(w, l);
    if (balance_type() && st.type == 0) set_bs_kingaku(w, l);
    w.moji_cnt = 10;
  } else {
    w.moji_cnt = 1;
  }
}

void set_ami(pf::LineWork& w, int n) {
  if (income_type() && n >= 1 && n <= 4) {
    *w.ami = amitpl[n - 1];
    pf::set_sen_iti(st, w.ami, ami_pos + (n - 1) * st.n_index, 1);
  } else {
    *w.ami = kAmi[0];
    pf::hide(*w.ami);
  }
}

void set_gyo_sen_a(pf::LineWork& w, const DBR_KSKAMOKU& l, const DBR_KSKAMOKU& prev,
                   const DBR_KSKAMOKU& prev2) {
  PRT_KEISEN* R = w.row;
  const short kind = l.qk_seisitu;
  for (int i = 0; i < 4; ++i) {
    R[i] = kRowRule[i];
    pf::hide(R[i]);
  }
  if (kind == KIND_TOTAL) {
    R[0] = rowrule[0];
    pf::set_sen_iti(st, &R[0], kTotalLinePos, 1);
    pf::move_down(R[0]);
    return;
  }
  if (kind >= KIND_TOTAL) return;
  const char outsen = l.qk_outsen[0];
  if (!income_type()) {
    pf::copy_item(R, rowrule, sizeof(PRT_KEISEN), 4);
    pf::set_sen_iti(st, R, kRowRulePos, 4);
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
          R[k - 1].y1 -= 0.1f;
          R[k - 1].y2 -= 0.1f;
          keep[3] = pf::shown(R[k - 1]);
        }
      }
    } else if (outsen == '2') {
      int from = (k == 2) ? 1 : (k == 3) ? 2 : 0;
      for (int i = from; i <= 2; ++i) keep[i] = true;
    }
    for (int i = 0; i < 4; ++i)
      if (!keep[i]) pf::hide(R[i]);
    return;
  }
  // income-type: the full-width rule at the line's top
  pf::copy_item(R, colrule, sizeof(PRT_KEISEN), 4);
  pf::set_sen_iti(st, R, colrule_pos, 4);
  bool want = outsen == '1' || outsen == '2';
  if (report == 5070 || report == 5071) {
    if ((prev2.qk_seisitu == KIND_6 && prev.qk_seisitu == KIND_7 && prev2.qk_outsen[0] == '2') ||
        (!(kind == KIND_7 && prev.qk_seisitu == KIND_6) && prev.qk_outsen[0] == '2'))
      want = true;
  } else if (prev.qk_outsen[0] == '2') {
    want = true;
  }
  if (pf::at_top(st)) {
    want = true;
    R[0].weight = 8;
  }
  if (!want) pf::hide(R[0]);
  for (int i = 1; i < 4; ++i) pf::hide(R[i]);
}

void set_gyo_sen_b(pf::LineWork& w, const DBR_KSKAMOKU& l, int index) {
  PRT_KEISEN* C = w.col;
  pf::copy_item(C, colrule, sizeof(PRT_KEISEN), 5);
  pf::set_sen_iti(st, C, colrule_pos, 5);
  w.col_cnt = l.qk_seisitu >= KIND_TOTAL ? 0 : 5;
  if (index + 1 == st.data_count || st.cur_line == st.last - 1.0f) {
    pf::move_down(C[1]);  // heavy closing rule
    pf::hide(C[0]);
  } else {
    pf::hide(C[0]);
    pf::hide(C[1]);
  }
}

void set_gyo(pf::State&, pf::LineWork& w, const DBR_KSKAMOKU* line, const DBR_KSKAMOKU*,
             const DBR_KSKAMOKU* prev, const DBR_KSKAMOKU* prev2, int index) {
  set_ami(w, pf::atoi_field(line->qk_ami, 2));
  set_gyo_sen_a(w, *line, *prev, *prev2);
  set_gyo_sen_b(w, *line, index);
  set_gyo_moji(w, *line);
}

void prn_gyo(pf::State& s, pf::LineWork& w, const DBR_KSKAMOKU* line, int next_pos) {
  pf::page_top(s, *line);
  if (pf::shown(*w.ami)) PrtPutKeisen(1.0f, st.row, 1, w.ami);
  int k = pf::get_kbn(*line);
  bool cut3 = !income_type() && k == 1 && next_pos != 3;
  if (cut3) pf::hide(w.row[2]);
  PrtPutKeisen(1.0f, st.row, 4, w.row);
  if (w.col_cnt > 0) PrtPutKeisen(1.0f, st.row, w.col_cnt, w.col);
  if (cut3 && w.moji_cnt >= 10) hide_col(w.moji, 3);
  if (w.moji_cnt > 0) {
    PrtPutMoji(1.0f, st.row, w.moji_cnt, w.moji);
    st.step = w.moji[w.moji_cnt - 1].y;
  }
  if (line->qk_seisitu == KIND_FOOTNOTE && w.kya_on) PrtPutMoji(1.0f, st.row, 1, w.kya);
}

void prn_sen_gyo(pf::State& s, pf::LineWork&, const DBR_KSKAMOKU* before) {
  bool top = pf::at_top(s);
  if (top) {
    prn_page_head(s);
    pf::set_page_origin(s);
  }
  PRT_KEISEN C[5];
  pf::copy_item(C, colrule, sizeof(PRT_KEISEN), 5);
  pf::set_sen_iti(st, C, colrule_pos, 5);
  pf::move_down(C[1]);
  if (st.cur_line != st.last - 1.0f) pf::hide(C[1]);
  if (income_type()) {
    if (before->qk_outsen[0] != '2') pf::hide(C[0]);
    if (top) {
      C[0].x1 = 1.0f;
      C[0].weight = 8;
    }
  } else {
    pf::hide(C[0]);
  }
  PrtPutKeisen(1.0f, st.row, 5, C);
}

const pf::LoopHooks kHooks = {set_gyo, prn_gyo, prn_sen_gyo};

// ---------------------------------------------------------------------------
// Passes
// ---------------------------------------------------------------------------

void show_page_number(bool on) {
  if (on) {
    head[1].x = head[2].x = 1.0f;
    pf::set_moji_iti(st, &head[1], head_pos + 1 * st.n_index, 2);
  } else {
    pf::hide(head[1]);
    pf::hide(head[2]);
  }
}

void prn_pass(int pass_mask) {
  pf::Pass ps;
  st.pages = 0;
  int n = pf::get_kskamoku(st, ps, type_text, ptr_text, pass_mask);
  if (n > 0) {
    bool split = is_bs() && one_page == 2;
    const char* name = split ? (pass_mask == 0x100 ? kBsAssets : kBsLiab) : report_name;
    bool must_fit = one_page == 1 || split;
    show_page_number(pf::set_gyo_pitch(st, ps, must_fit, name, title.qt_title));
    st.data_count = ps.data;
    pf::prn_kamoku_loop(st, ps, kHooks, 10, 4, 5);
  }
  pf::free_pass(ps);
}

void prn_kessan() {
  if (is_bs() && one_page == 2) {
    prn_pass(0x100);
    prn_pass(0x600);
  } else {
    prn_pass(mask);
  }
}

void init_module_data() {
  if (st_ready) return;
  st.module = kModule;
  for (int large = 0; large < 2; ++large)
    for (int t = 0; t < 4; ++t) {
      st.origin_x[large][0][t] = 576;
      st.origin_x[large][1][t] = large ? (t == 2 ? 6144 : 6158) : 5328;
    }
  st.first_line = 5.0f;
  st.last_line[0] = 53.0f;
  st.last_line[1] = 62.0f;
  st.n_index = 5;
  st.bottom_tpl = &kBottom;
  st.bottom_pos = kBottomPos;
  st.prn_page_head = prn_page_head;
  st_ready = true;
}

void initial_shori(int prev, const char* type, int layout, const char* pattern, short shurui,
                   const char* from, const char* to) {
  st.layout = layout;
  st.type = atoi(type ? type : "0");
  if (st.type < 0 || st.type > 3) {
    RcmPutLog(kModule, "initial_shori", "type", st.type);
    st.type = 0;
  }
  // pristine tables for this call; system kind 12 has its own three
  const PRT_MOJI* htpl = syskind == 12 ? kHead12 : kHead11;
  pf::copy_item(head, htpl, sizeof(PRT_MOJI), 8);
  pf::copy_item(colhead, kColHead, sizeof(PRT_MOJI), 13);
  head_pos = syskind == 12 ? kHeadPos12 : kHeadPos11;
  colrule_pos = syskind == 12 ? kColRulePos12 : kColRulePos11;
  ami_pos = syskind == 12 ? kAmiPos12 : kAmiPos11;

  // a failed read prints no title rather than the previous report's
  memset(&title, 0, sizeof title);
  int rc;
  if (syskind == 12) {
    rc = RdbGetKsTitle2(&title, type, pattern, shurui, g_kkijyun);
    if (rc != 0) RcmPutLog(kModule, "initial_shori", "RdbGetKsTitle2", rc);
  } else {
    rc = RdbGetKsTitle(&title, type, pattern, shurui);
    if (rc != 0) RcmPutLog(kModule, "initial_shori", "RdbGetKsTitle", rc);
  }
  title.qt_title[sizeof title.qt_title - 1] = 0;
  rc = RdbGetKsShuPrt(&shuptr, type, pattern);
  if (rc != 0) RcmPutLog(kModule, "initial_shori", "RdbGetKsShuPrt", rc);

  get_unaiyou();
  get_midasi();
  pf::set_prt_men(st, layout, prev, sheet_pos);
  set_gyo_limit();
  set_koumoku_iti();
  set_keisen_iti();
  edit_midasi_text(from, to);
  pf::reset_position(st);
  st.data_count = 0;
  st.pitch = pf::PITCH_NORMAL;
  pf::set_amount_consts(st, shuptr.qp_keta);
  set_head_texts();
  fit_unit_caption();
}

}  // namespace

}  // namespace rv6240

int rv6240_main(PRT_PARAM* pp, PRT_CHOHYO* pc, char* from_date, char* to_date) {
  using namespace rv6240;
  init_module_data();
  ckaisha = pp->pp_ckaisha;
  hojin = pp->pp_hojin;
  pbksout = pp->pp_pbksout;
  kaisha = pp->pp_kaisha;
  syskind = ckaisha.ck_syskind;

  midasi_set = get_chohyo_cd(pc->pc_chohyo_cd, pc->pc_layout_ofs, pc->pc_pgm_id);
  report = pc->pc_chohyo_cd + (syskind == 12 ? 1 : 0);
  int index = pc->pc_row - 1;
  if (index < 0 || index > 4) {
    RcmPutLog(kModule, "rv6240_main", "index", index);
    index = 0;
  }
  st.index = index;

  mask = pp->pp_chohyo_mask;
  yosan_flg = pp->pp_yosan_flg;
  variant_flg = pp->pp_variant_flg;
  retsu_sitei = pp->pp_retsu_sitei;
  a_code = pp->a_code;
  b_code = pp->b_code;
  report_name = pp->pp_chohyo_name ? pp->pp_chohyo_name : "";
  type_text = pp->pp_type;
  ptr_text = pp->pp_ptrcode;

  initial_shori(pc->pc_prev, pp->pp_type, pc->pc_layout, pp->pp_ptrcode, pp->pp_shurui,
                from_date ? from_date : "", to_date ? to_date : "");
  prn_kessan();
  return pf::result(st);
}
