// Audit report page (report 5060): the lines of the audit record under the
// page title, one text line each, the pitch stretched so that they fill the
// body. The sheet slots, pitch and origins are the family's.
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

namespace rv6340 {

namespace {

// ---------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------

constexpr int LINE_MAX = 41;   // text lines of the list
constexpr int LINE_LEN = 181;  // bytes of one text line
constexpr int REMARK_COLS = 90;
constexpr int REMARK_LINES = 10;

// Kinds of text line and their columns (both page sizes).
enum Kind { K_TOP = 0, K_BODY = 1, K_DATE = 2, K_CORP = 3, K_NAME = 4, K_REMARK = 5 };
constexpr float kColumn[6] = {9, 7, 55, 55, 53, 7};

constexpr int kTitleWidth[2] = {90, 103};  // normal, large page
constexpr PRT_MOJI kTitle = pf::moji(1.0f, 2, pf::A_TEXT, 4, 3, 90);
constexpr PRT_MOJI kText = pf::moji(1.0f, 1, pf::A_TEXT, 0, 0);
constexpr PRT_KEISEN kTitleLine = pf::line_h(2.0f, 8);

// ---------------------------------------------------------------------------
// The module description and record
// ---------------------------------------------------------------------------

struct Rec;
void prn_page_head(Rec& r);
void set_font_pitch(Rec& r, int pitch);
void new_page(Rec& r, int bottom_rule);

const pf::Module kModule = {
    .id = "rv6340",
    .origin_x = {{{576, 576, 576, 576},
                  {pf::slot1_x(0, 0), pf::slot1_x(0, 1), pf::slot1_x(0, 2), pf::slot1_x(0, 3)}},
                 {{576, 576, 576, 576},
                  {pf::slot1_x(1, 0), pf::slot1_x(1, 1), pf::slot1_x(1, 2), pf::slot1_x(1, 3)}}},
    .first_line = 3.0f,
    .unaiyo_function = "get_unaiyo",
    .prn_page_head = pf::hook<prn_page_head>,
    .set_font_pitch = pf::hook<set_font_pitch>,
    .new_page = pf::hook<new_page>,
};

struct Gyo {
  char text[LINE_LEN];
  float column;
};

struct Rec : pf::State {
  Rec() : pf::State(kModule) {}
  DAT_KSKANSA kansa;
  short sheet_pos = 0, date_style = 0;  // settings
  Gyo gyo[LINE_MAX];
  int cnt1 = 0, cnt2 = 0;  // lines of the first group, of the date on
  int total = 0;
  PRT_MOJI title_item;
  PRT_MOJI text_item;
};

Rec& rec() {
  static Rec r;
  return r;
}

// ---------------------------------------------------------------------------
// Set-up and page mechanics
// ---------------------------------------------------------------------------

void get_unaiyo(Rec& r) {
  r.sheet_pos = pf::get_unaiyou(r, r.run.b_code);
  r.date_style = pf::get_unaiyou(r, 1010);
}

// The family's order of calls, between two selections of font 1.
void set_font_pitch(Rec&, int pitch) {
  PrtSelectFont(1);
  pf::font_pitch_calls(pitch);
  PrtSelectFont(1);
}

// The family's slot advance without a bottom rule; later pages of type 0
// have no title, so their body starts at line 0.
void new_page(Rec& r, int) {
  pf::new_page(r, 0);
  if (r.type == 0 && r.pages >= 2) {
    r.first = 0.0f;
    r.cur_line = 0.0f;
  }
}

void set_koumoku_iti(Rec& r) {
  r.title_item = kTitle;
  r.title_item.width = kTitleWidth[r.large ? 1 : 0];
  r.title_item.text = r.title.qt_title;
  r.text_item = kText;
}

void prn_page_head(Rec& r) {
  if (r.type == 0 && r.pages >= 2) return;
  pf::set_head_origin(r);
  PrtPutMoji(1.0f, 1.0f, 1, &r.title_item);
  pf::prn_title_line(r.title.qt_title, r.title_item.width, kTitleLine);
}

// ---------------------------------------------------------------------------
// The text lines
// ---------------------------------------------------------------------------

void add_kansa_gyo(Rec& r, const char* text, int index, int kind) {
  if (index < 0 || index >= LINE_MAX) return;
  pf::copy_text(r.gyo[index].text, LINE_LEN, text);
  r.gyo[index].column = kColumn[kind];
}

// A fixed field of the record as a text (fields may be filled to the brim).
template <size_t N>
std::string field(const char (&f)[N]) {
  return std::string(f, strnlen(f, N));
}

// The audit date in full-width digits; out2 gets the second field as it is.
void edit_kansa_date(const Rec& r, const char* from, const char* to, std::string& out, std::string& out2) {
  const char* p = RsbEditKikan(from, to, r.date_style);
  out.clear();
  out2.clear();
  if (!p) return;
  char f[RSB_KIKAN_FIELD + 1];
  memcpy(f, p, RSB_KIKAN_FIELD);
  f[RSB_KIKAN_FIELD] = 0;
  char t[RSB_KIKAN_TEXT + 1];
  pf::copy_text(t, sizeof t, p + RSB_KIKAN_FIELD);
  out2 = t;
  out = pf::cnv_zenkaku(f, RSB_KIKAN_FIELD);
}

// The date line starts at the date: past the mark and the blanks after it
// (two doubled in the era style, four doubled in the others).
std::string date_line(const Rec& r, const std::string& edited) {
  if (edited.size() <= 6) return "";
  size_t i = 6;
  if (r.date_style != 1)
    while (i < edited.size() && edited[i] == ' ') ++i;
  return edited.substr(i);
}

// The text lines of the audit record: the corporation and the body lines,
// then the date, the corporation again, the names and the remark.
void cnt_kskansa(Rec& r) {
  memset(&r.kansa, 0, sizeof r.kansa);
  int rc = RdbGetKsKansa(&r.kansa);
  if (rc != 0) RcmPutLog(kModule.id, "cnt_kskansa", "RdbGetKsKansa", rc);
  const DAT_KSKANSA& k = r.kansa;
  int n = 0;
  const std::string corp = field(r.run.hojin.hn_name);

  if (!pf::blank(corp.c_str())) add_kansa_gyo(r, corp.c_str(), n++, K_TOP);
  bool sep = false;
  for (const auto& b : k.kn_body) {
    std::string line = field(b);
    if (pf::blank(line.c_str())) continue;
    if (!sep) add_kansa_gyo(r, "", n++, K_TOP), sep = true;
    add_kansa_gyo(r, line.c_str(), n++, K_BODY);
  }
  r.cnt1 = n;

  std::string date = field(k.kn_date);
  if (!pf::blank(date.c_str())) {
    add_kansa_gyo(r, "", n++, K_TOP);
    add_kansa_gyo(r, "", n++, K_TOP);
    std::string edited, second;
    edit_kansa_date(r, date.c_str(), date.c_str(), edited, second);
    add_kansa_gyo(r, date_line(r, edited).c_str(), n++, K_DATE);
  }
  // the corporation under the date stands there with or without a date
  if (!pf::blank(corp.c_str())) add_kansa_gyo(r, corp.c_str(), n++, K_CORP);
  sep = false;
  for (const auto& m : k.kn_names) {
    std::string line = field(m);
    if (pf::blank(line.c_str())) continue;
    if (!sep) add_kansa_gyo(r, "", n++, K_TOP), sep = true;
    add_kansa_gyo(r, line.c_str(), n++, K_NAME);
  }
  std::string remark = field(k.kn_remark);
  remark.resize(static_cast<size_t>(str_rtrim(remark.data())));
  if (!pf::blank(remark.c_str())) {
    add_kansa_gyo(r, "", n++, K_TOP);
    add_kansa_gyo(r, "", n++, K_TOP);
    std::string rest = remark;
    std::string line(rest.size() + 1, '\0'), next(rest.size() + 1, '\0');
    for (int i = 0; i < REMARK_LINES && !rest.empty(); ++i) {
      RsbSplitText(rest.c_str(), static_cast<int>(rest.size()), REMARK_COLS, line.data(), next.data());
      add_kansa_gyo(r, line.c_str(), n++, K_REMARK);
      rest = next.c_str();
    }
  }
  r.cnt2 = n - r.cnt1;
}

// The lines fill the body: a list shorter than the body stretches the pitch.
void set_gyo_pitch(Rec& r) {
  r.pitch = pf::PITCH_NORMAL;
  r.cnt1 = r.cnt2 = 0;
  cnt_kskansa(r);
  r.total = r.cnt1 + r.cnt2;
  if (r.total > 0 && r.total < r.capacity) r.pitch = r.capacity * pf::PITCH_NORMAL / r.total;
}

void prn_kansa_gyo(Rec& r) {
  for (int i = 0; i < r.total; ++i) {
    const Gyo& g = r.gyo[i];
    // no blank line at the top of a page
    if (pf::at_top(r) && pf::blank(g.text)) continue;
    r.text_item.text = const_cast<char*>(g.text);
    PrtPutMoji(1.0f + g.column, r.row, 1, &r.text_item);
    if (i < r.total - 1) pf::next_gyo(r);
  }
}

void initial_shori(Rec& r) {
  // the audit page takes the title of pattern "0"
  pf::read_ks_title(r, "0");
  pf::read_shuprt(r);
  get_unaiyo(r);
  pf::set_prt_men(r, r.run.layout, r.run.prev, r.sheet_pos);
  pf::set_gyo_limit(r);
  set_koumoku_iti(r);
  pf::reset_position(r);
  r.pages = 0;
}

void prn_kansa(Rec& r) {
  new_page(r, 0);
  prn_page_head(r);
  set_gyo_pitch(r);
  pf::set_page_origin(r);
  prn_kansa_gyo(r);
}

}  // namespace

}  // namespace rv6340

int rv6340_main(PRT_PARAM* pp, PRT_CHOHYO* pc, char* from_date, char* to_date) {
  using namespace rv6340;
  Rec& r = rec();
  pf::copy_run(r, pp, pc, from_date, to_date, -1);
  initial_shori(r);
  prn_kansa(r);
  return pf::result(r);
}
