// Breakdown tables (RV6940): the balance sheet by office (5020) and the
// statement of changes in net assets by department (5100), one amount
// column per breakdown column, on the summary statements' column sets: 4
// columns a set on layout 1, 10 on the others, every page a whole sheet.
// 5100 heads each office's department columns with the office's name in a
// top row. Every pass is also written to the breakdown text file.
#include <cstdlib>
#include <cstring>
#include <string>

#include "RV6940_export.h"
#include "novikprt.h"
#include "noviksys.h"
#include "novrsb.h"
#include "print_family.h"
#include "prt_param.h"
#include "rv6740.h"
#include "statement_data.h"

namespace RV6940 {

namespace {

using rv6740::ColSet;

using pf::A_NUMBER;
using pf::A_TEXT;
using pf::rule;
using rv6740::COL_W;
using rv6740::HEAD_COLS;
using rv6740::moji;
constexpr float NAME_EDGE = 38.0f;

constexpr auto& kGeneral = pf::STATEMENT_GENERAL;  // general headings (set 0)
using pf::G_FROM_MARK;
using pf::G_PAGE_MARK;
using pf::G_TO_MARK;
constexpr short kReportHeads[6] = {101, 102, 103, 202, 203, 104};

// Page header of layout 1 (113 columns) and of the other layouts (228).
constexpr PRT_MOJI kHead1[rv6740::HEAD_ITEMS] = {
    moji(1, 1, 4, A_TEXT, 4, 113), moji(107, 1, 3, A_NUMBER, 0, 0, 0x8000),
    moji(112, 1, 3, A_TEXT),       moji(1, 3, 3, A_TEXT, 4, 114),
    moji(94, 3, 3, A_TEXT),        moji(76, 4, 3, A_TEXT, 8, 16),
    moji(94, 4, 3, A_TEXT),
};
constexpr PRT_MOJI kHeadW[rv6740::HEAD_ITEMS] = {
    moji(1, 1, 2, A_TEXT, 4, 228), moji(222, 1, 3, A_NUMBER, 0, 0, 0x8000),
    moji(227, 1, 3, A_TEXT),       moji(1, 3, 3, A_TEXT, 4, 228),
    moji(208, 3, 3, A_TEXT),       moji(190, 4, 3, A_TEXT, 8, 16),
    moji(208, 4, 3, A_TEXT),
};

pf::LineClass classify(int part) {
  if (part == 1 || part == 2 || part == 24) return pf::LineClass::Data;
  if (part == 61 || part == 62) return pf::LineClass::Foot;
  return pf::LineClass::None;
}

struct Rec;
void page_start(Rec& r);
void retsu_midasi(Rec& r, int c, int f);
void koumoku_midasi(Rec& r);
const char* col_name(Rec& r, int c);

const pf::Module kModule = {
    .id = "RV6940",
    .origin_x = {{{576, 576, 576, 576}, {576, 576, 576, 576}}, {{576, 576, 576, 576}, {576, 576, 576, 576}}},
    .first_line = 9.0f,
    .last_line = {62.0f, 62.0f},
    .general = kGeneral,
    .general_count = pf::STATEMENT_GENERAL_COUNT,
    .decline = pf::Decline::Exit420,
    .classify = classify,
    .capacity_extra = 1,
    .title2_in_kind12 = true,
    .set_font_pitch = pf::hook<rv6740::set_font_pitch>,
};

const rv6740::Hooks kHooks = {
    .page_start = pf::hook<page_start>,
    .retsu_midasi = pf::hook<retsu_midasi>,
    .koumoku_midasi = pf::hook<koumoku_midasi>,
    .col_name = pf::hook<col_name>,
};

struct Rec : ColSet {
  Rec() : ColSet(kModule, kHooks) {}
  // breakdown data of the run
  const DAT_UCHI_RETSU* cols = nullptr;
  int col_cnt = 0;
  const DAT_KSKAMOKU* sum_rows = nullptr;
  int sum_cnt = 0;
  const char* ofc = "";
  int width = 113;  // page width in columns

  // the set being printed and its top row (5100)
  int set_c = 0, set_f = 0;
  PRT_MOJI top[rv6740::SET_MAX] = {};
  char top_text[rv6740::SET_MAX][rv6740::HEAD_TEXT] = {};
  PRT_KEISEN top_rules[3 * rv6740::SET_MAX + 3] = {};
  int top_rule_cnt = 0;
};

Rec& rec() {
  static Rec r;
  return r;
}

const DAT_UCHI_RETSU* col(const Rec& r, int c) {
  return (r.cols && c >= 0 && c < r.col_cnt) ? &r.cols[c] : nullptr;
}

const char* office_name(const DAT_UCHI_RETSU* u) {
  return (u && u->ur_sokatu) ? u->ur_sokatu->ss_name : "";
}

// The bottom heading of column c by its kind.
const char* col_name(Rec& r, int c) {
  const DAT_UCHI_RETSU* u = col(r, c);
  if (!u) return "";
  switch (u->ur_kind) {
    case URETSU_BUMON:
      return u->ur_bumon ? u->ur_bumon->bm_name : "";
    case URETSU_OFC_BUMON:
      return r.rmid[rv6740::H_OFFICE];
    case URETSU_OFC:
      return office_name(u);
    case URETSU_TOTAL1:
      return r.rmid[rv6740::H_SECOND];
    case URETSU_TOTAL2:
      return r.rmid[rv6740::H_NET];
    default:
      return "";
  }
}

// ---- pages -------------------------------------------------------------------------

// Every page is a whole sheet: a sheet in use is ejected first.
void page_start(Rec& r) {
  if (r.slot != pf::SLOT_NONE) PrtNewPage();
  r.slot = 0;
  r.pages += 1;
}

bool same_office(const DAT_UCHI_RETSU* a, const DAT_UCHI_RETSU* b) {
  if (!a || !b) return false;
  if (a->ur_kind >= URETSU_TOTAL1 || b->ur_kind >= URETSU_TOTAL1) return false;
  return a->ur_shuyaku == b->ur_shuyaku;
}

// The top row of a set (5100): the office's name over its department
// columns and its own column, one item per group of one office.
void set_top_row(Rec& r, int c, int f) {
  r.top_rule_cnt = 0;
  const float right = NAME_EDGE + COL_W * static_cast<float>(f);
  r.top_rules[r.top_rule_cnt++] = rule(1, 1, 1, 2, 8);
  r.top_rules[r.top_rule_cnt++] = rule(right, 1, right, 2, 8);
  r.top_rules[r.top_rule_cnt++] = rule(NAME_EDGE, 1, NAME_EDGE, 2, 1);
  int start = 0;  // first position of the open group
  for (int j = 0; j < f && j < rv6740::SET_MAX; ++j) {
    const DAT_UCHI_RETSU* u = col(r, c + j);
    PRT_MOJI& m = r.top[j];
    m = moji(NAME_EDGE + 0.5f + COL_W * static_cast<float>(j), 1, 3, A_TEXT, 4, HEAD_COLS);
    r.top_text[j][0] = 0;
    m.text = r.top_text[j];
    const bool opens = j == 0 || !same_office(col(r, c + j - 1), u);
    if (opens) {
      start = j;
      if (u && (u->ur_kind == URETSU_BUMON || (u->ur_kind == URETSU_OFC_BUMON && j == 0)))
        pf::copy_text(r.top_text[j], rv6740::HEAD_TEXT, office_name(u));
    }
    if (!opens || !r.top_text[j][0]) pf::hide(m);
    if (u && (u->ur_kind == URETSU_BUMON || u->ur_kind == URETSU_OFC_BUMON)) {
      const float x = NAME_EDGE + COL_W * static_cast<float>(j);
      r.top_rules[r.top_rule_cnt++] = rule(x, 2, x + COL_W, 2, 1);
    }
    const bool closes = j + 1 >= f || !same_office(u, col(r, c + j + 1)) || j + 1 >= r.per_set;
    if (!closes) continue;  // no rule inside a group
    const int n = j - start + 1;
    PRT_MOJI& first = r.top[start];
    first.width = static_cast<int>(COL_W) * n - 1;
    const int limit = n == 1 ? HEAD_COLS : n == 2 ? 37 : 0;
    if (limit > 0 && sjis_len(r.top_text[start]) > limit) RcmStrCut(r.top_text[start], limit);
    if (j + 1 < f) {
      const float x = NAME_EDGE + COL_W * static_cast<float>(j + 1);
      r.top_rules[r.top_rule_cnt++] = rule(x, 1, x, 2, 1);
    }
  }
}

void retsu_midasi(Rec& r, int c, int f) {
  r.set_c = c;
  r.set_f = f;
  rv6740::set_retsu_midasi(r, c, f);
  if (r.report == 5100) set_top_row(r, c, f);
}

void koumoku_midasi(Rec& r) {
  if (r.report == 5100) {
    const float right = NAME_EDGE + COL_W * static_cast<float>(r.set_f);
    PRT_KEISEN top = rule(1, 1, right, 1, 8);
    PrtPutKeisen(1.0f, r.cur_line, 1, &top);
    PrtPutKeisen(1.0f, r.cur_line, r.top_rule_cnt, r.top_rules);
    PrtPutMoji(1.0f, r.cur_line, r.set_f, r.top);
    r.cur_line += 1.0f;
  }
  rv6740::prn_koumoku_midasi(r);
}

// ---- set-up ----------------------------------------------------------------------

void get_unaiyou(Rec& r) {
  auto read = [&](short code) -> short { return code == 0 ? 0 : pf::get_unaiyou(r, code); };
  r.head_style = read(3780);
  r.period_style = read(3790);
  r.one_page = read(r.run.a_code);
  r.date_style = read(1010);
  r.period_place = read(4530);
}

void set_gyo_limit(Rec& r) {
  const bool l1 = r.run.layout == 1;
  r.width = l1 ? 113 : 228;
  r.per_set = l1 ? 4 : 10;
  r.head_tpl = l1 ? kHead1 : kHeadW;
  pf::copy_item(r.head, r.head_tpl, sizeof(PRT_MOJI), rv6740::HEAD_ITEMS);
  pf::set_gyo_limit(r);
  if (r.report == 5020) {
    r.first = 8.0f;
    if (r.head_style == 3) {
      r.first = 7.0f;
      r.head[5].y -= 1.0f;
      r.head[6].y -= 1.0f;
    }
  }
  r.capacity = static_cast<int>(r.last - r.first) + 1;
  if (r.head_style == 1) {
    r.head[3].x = 1.0f;
    r.head[3].place = 0;
  } else if (r.head_style == 2) {
    r.head[3].place = 4;
    r.head[3].width = r.width;
  } else {
    pf::hide(r.head[3]);
  }
  pf::hide(r.head[4]);
  r.head[5].x = 1.0f;
  r.head[5].place = 8;
  r.head[5].width = r.width;
  r.head[6].x = 1.0f;
  if (r.period_place == 1) {
    r.head[6].place = 8;
    r.head[6].width = r.width - 16;
  } else {
    r.head[6].place = 4;
    r.head[6].width = r.width;
  }
}

void edit_midasi_text(Rec& r) {
  rv6740::edit_head_texts(r, false, true);
}

void initial_shori(Rec& r) {
  pf::make_fonts_90(4);
  // every page a whole sheet: the slot as the report before left it
  r.layout = r.run.layout;
  r.twoup = false;
  r.large = true;
  r.slot = r.run.prev - 2;
  r.k12 = true;  // the name column is 38 wide here in every system kind
  rv6740::set_templates(r);
  pf::read_title(r);
  get_unaiyou(r);
  pf::get_general(r);
  memset(r.rmid, 0, sizeof r.rmid);
  pf::get_midasi(r, "get_midasi1", static_cast<short>(r.midasi_set), kReportHeads, 6, r.rmid);
  set_gyo_limit(r);
  edit_midasi_text(r);
  r.head_back = r.report == 5020 ? 3.0f : 4.0f;
  rv6740::start_report(r);
}

// ---- the rows of a pass ----------------------------------------------------------

int get_kskamoku_type(int bit) {
  switch (bit) {
    case 6:
      return 24;
    case 8:
      return 1;
    case 9:
      return 2;
    case 14:
      return 61;
    case 15:
      return 62;
    default:
      return 0;
  }
}

void free_pass(Rec& r) {
  if (r.rows)
    for (int i = 0; i < r.nrows; ++i) free_ptr(&r.rows[i].ks_kingaku);
  free_ptr(&r.rows);
  r.nrows = 0;
}

// The rows of the mask that show an amount in an office or department
// column (copies with their own cells, the first total's cell negated on
// data lines); -1 on a failed allocation (logged).
int get_kskamoku(Rec& r, const char* type, const char* ptr, int mask) {
  const int K = r.col_cnt;
  r.ncols = K;
  if (K >= 3 && r.sum_rows) {
    for (int bit = 0; bit < 16; ++bit) {
      if (!(mask & (1 << bit))) continue;
      const int part = get_kskamoku_type(bit);
      if (part == 0) continue;
      for (int s = 0; s < r.sum_cnt; ++s) {
        const DAT_KSKAMOKU& src = r.sum_rows[s];
        if (src.qk_chohyo != part || src.qk_type[0] != type[0] || src.qk_ptrcode[0] != ptr[0] ||
            !src.ks_kingaku)
          continue;
        bool flagged = false;
        for (int c = 0; c < K; ++c)
          if (r.cols[c].ur_kind <= URETSU_OFC && src.ks_kingaku[c].kg_flg) flagged = true;
        if (!flagged) continue;
        DAT_KINGAKU* cells = rv6740::take_row(r, src, K);
        if (!cells) return -1;
        if (part != 61 && part != 62)
          for (int c = 0; c < K; ++c)
            if (r.cols[c].ur_kind == URETSU_TOTAL1)
              kingaku_calc(1, &r.zero, &src.ks_kingaku[c].kg_kingaku, &cells[c].kg_kingaku);
      }
    }
  }
  if (!rv6740::close_rows(r)) return -1;
  return K >= 3 ? r.nrows : 0;
}

// ---- the passes --------------------------------------------------------------------

ExportPass export_pass(const Rec& r) {
  ExportPass p;
  p.rows = r.rows;
  p.count = r.nrows;
  p.cols = r.cols;
  p.col_count = r.col_cnt;
  p.report = r.report;
  p.title = r.title.qt_title;
  p.hojin = &r.run.hojin;
  p.unit_caption = r.unit_text;
  p.from_text = r.from_text;
  p.to_text = r.to_text;
  p.unit = r.unit;
  p.mid102 = r.rmid[rv6740::H_NET];
  p.mid103 = r.rmid[rv6740::H_SECOND];
  p.mid104 = r.rmid[rv6740::H_OFFICE];
  p.ofc = r.ofc;
  return p;
}

void print_shori(Rec& r, const char* type, const char* ptr, int mask) {
  pf::PassSpec passes[2];
  const int n = pf::split_passes(r, r.report == 5020 && r.one_page == 2, pf::BS_ASSETS, pf::BS_LIAB, passes);
  if (n == 1) passes[0].mask = mask;
  RIC_FILE* file = nullptr;
  for (int p = 0; p < n; ++p) {
    if (passes[p].mask == 0) continue;
    free_pass(r);
    r.rows = static_cast<DAT_KSKAMOKU*>(malloc(1));
    if (!r.rows) {
      RcmPutLog(r.mod->id, "print_shori", "malloc_DAT_KSKAMOKU", -1);
      continue;
    }
    const int rows = get_kskamoku(r, type, ptr, passes[p].mask);
    if (rows < 0) {
      free_pass(r);  // no print and no export for a pass without its rows
      continue;
    }
    if (rows > 0) {
      const pf::OverAnswer a = rv6740::set_gyo_pitch(r, passes[p].mask, passes[p].name);
      if (a.action == pf::OverAnswer::Exit) {
        free_pass(r);
        txt_fclose(file);
        LsExitProcess(a.code);
      }
      rv6740::prn_kskamoku(r);
    }
    const ExportPass ep = export_pass(r);
    if (p == 0)
      file = edittxt_open(ep, ptr);
    else if (file)
      edittxt_write(file, ep, ptr);
    free_pass(r);
  }
  txt_fclose(file);
}

}  // namespace

}  // namespace RV6940

int RV6940_main(PRT_PARAM* pp, PRT_CHOHYO* pc, char* from_date, char* to_date) {
  using namespace RV6940;
  Rec& r = rec();
  // the report rows of the main program and the child name no statement index
  PRT_CHOHYO c = *pc;
  c.pc_row = 1;
  pf::copy_run(r, pp, &c, from_date, to_date, 0);
  r.report = r.run.chohyo;
  r.midasi_set = r.report == 5020 ? 6080 : 6090;
  r.cols = pp->pp_uchi_retsu;
  r.col_cnt = pp->pp_uchi_retsu_cnt;
  r.sum_rows = pp->pp_kskamoku;
  r.sum_cnt = pp->pp_kskamoku_cnt;
  r.ofc = pp->pp_ofc ? pp->pp_ofc : "";
  initial_shori(r);
  print_shori(r, r.run.type, r.run.ptrcode, r.run.mask);
  return pf::result(r);
}
