// The print-helper family. Divided as the header is: page mechanics, items
// and position tables, the pass (fitting and the line loop), amount and
// period texts, settings and headings.
#include "print_family.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "master_records.h"
#include "novikdat.h"
#include "noviksys.h"
#include "novrdb.h"
#include "novrps.h"
#include "novrsb.h"
#include "statement_data.h"

namespace pf {

namespace {

// Texts of the overflow question (CP932).
constexpr const char kOverHead[] =  // 出力可能行数を超えています。
    "\x8f\x6f\x97\xcd\x89\xc2\x94\x5c\x8d\x73\x90\x94\x82\xf0\x92\xb4\x82\xa6\x82\xc4\x82\xa2"
    "\x82\xdc\x82\xb7\x81\x42";
constexpr const char kOverCols[] =  // 出力行数／１頁行数
    "\x8f\x6f\x97\xcd\x8d\x73\x90\x94\x81\x5e\x82\x50\x95\xc5\x8d\x73\x90\x94";
constexpr const char kOverTail
    [] =  // 決算書科目の設定、脚注の設定をし直してください。\n処理を続行した場合は、複数頁に出力します。
    "\x8c\x88\x8e\x5a\x8f\x91\x89\xc8\x96\xda\x82\xcc\x90\xdd\x92\xe8\x81\x41\x8b\x72\x92\x8d"
    "\x82\xcc\x90\xdd\x92\xe8\x82\xf0\x82\xb5\x92\xbc\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3"
    "\x82\xa2\x81\x42"
    "\n"
    "\x8f\x88\x97\x9d\x82\xf0\x91\xb1\x8d\x73\x82\xb5\x82\xbd\x8f\xea\x8d\x87\x82\xcd\x81\x41"
    "\x95\xa1\x90\x94\x95\xc5\x82\xc9\x8f\x6f\x97\xcd\x82\xb5\x82\xdc\x82\xb7\x81\x42";
constexpr const char kGyo[] = "\x8d\x73";    // 行
constexpr const char kSlash[] = "\x81\x5e";  // ／
constexpr short MINUS_CODE = 401;            // general heading of the minus mark

// A fixed field as a NUL-terminated text (fields may be filled to the brim).
template <size_t N>
std::string field(const char (&f)[N]) {
  return std::string(f, strnlen(f, N));
}

}  // namespace

const char BS_ASSETS[] =  // 貸借対照表　資産の部
    "\x91\xdd\x8e\xd8\x91\xce\x8f\xc6\x95\x5c\x81\x40\x8e\x91\x8e\x59\x82\xcc\x95\x94";
const char BS_LIAB[] =  // 貸借対照表　負債・正味財産の部
    "\x91\xdd\x8e\xd8\x91\xce\x8f\xc6\x95\x5c\x81\x40\x95\x89\x8d\xc2\x81\x45\x90\xb3\x96\xa1"
    "\x8d\xe0\x8e\x59\x82\xcc\x95\x94";

// ---------------------------------------------------------------------------
// Entry steps
// ---------------------------------------------------------------------------

void copy_run(State& st, const PRT_PARAM* pp, const PRT_CHOHYO* pc, const char* from, const char* to,
              int max_index) {
  // st.mod must be set before this step, since both range checks below log under its id. The
  // database reads come afterwards in read_title, which depends on the type and ptrcode copied
  // here.
  Run& r = st.run;
  r.ckaisha = pp->pp_ckaisha;
  r.hojin = pp->pp_hojin;
  r.kaisha = pp->pp_kaisha;
  r.pbksout = pp->pp_pbksout;
  r.syskind = r.ckaisha.ck_syskind;
  r.chohyo = pc->pc_chohyo_cd;
  r.layout_ofs = pc->pc_layout_ofs;
  r.pgm_id = pc->pc_pgm_id;
  r.prev = pc->pc_prev;
  r.layout = pc->pc_layout;
  r.row = pc->pc_row;
  r.mask = pp->pp_chohyo_mask;
  r.shurui = pp->pp_shurui;
  r.yosan_flg = pp->pp_yosan_flg;
  r.variant_flg = pp->pp_variant_flg;
  r.retsu_sitei = pp->pp_retsu_sitei;
  r.kingaku_retsu = pp->pp_kingaku_retsu;
  r.a_code = pp->a_code;
  r.b_code = pp->b_code;
  // A null name, from or to is kept as an empty text, so the texts can be used later without a
  // null test.
  r.name = pp->pp_chohyo_name ? pp->pp_chohyo_name : "";
  copy_text(r.type, sizeof r.type, pp->pp_type);
  copy_text(r.ptrcode, sizeof r.ptrcode, pp->pp_ptrcode);
  r.from = from ? from : "";
  r.to = to ? to : "";
  st.layout = r.layout;
  // atoi gives 0 for a text that is no number. The value picks one of the four origins in
  // origin_x, so anything outside 0 to 3 is logged and becomes 0; r.type keeps the original text,
  // and that is what the database calls receive.
  st.type = atoi(r.type);
  if (st.type < 0 || st.type > 3) {
    RcmPutLog(st.mod->id, "initial_shori", "type", st.type);
    st.type = 0;
  }
  // Rows count from 1 and the index from 0. With max_index 2, rows 1 to 3 give 0 to 2, while row 4
  // gives 3, is logged and falls back to 0. A negative max_index means a module without variants:
  // index 0, unchecked. The index later selects the entry in the position tables, so it must stay
  // below the module's n_index.
  int index = max_index < 0 ? 0 : r.row - 1;
  if (max_index >= 0 && (index < 0 || index > max_index)) {
    RcmPutLog(st.mod->id, (std::string(st.mod->id) + "_main").c_str(), "index", index);
    index = 0;
  }
  st.index = index;
}

// The order matters: the number of digits to drop is part of the record that read_shuprt fills, so
// the amount constants can be computed only after it.
void read_title(State& st) {
  read_ks_title(st, st.run.ptrcode);
  read_shuprt(st);
  set_amount_consts(st, st.shuptr.qp_keta);
}

void read_ks_title(State& st, const char* pattern) {
  const Run& r = st.run;
  // a failed read prints no title rather than the previous report's
  memset(&st.title, 0, sizeof st.title);
  int rc;
  if (r.syskind == 12 && st.mod->title2_in_kind12) {
    rc = RdbGetKsTitle2(&st.title, r.type, pattern, r.shurui, g_kkijyun);
    if (rc != 0) RcmPutLog(st.mod->id, "initial_shori", "RdbGetKsTitle2", rc);
  } else {
    rc = RdbGetKsTitle(&st.title, r.type, pattern, r.shurui);
    if (rc != 0) RcmPutLog(st.mod->id, "initial_shori", "RdbGetKsTitle", rc);
  }
  // Terminates the title even when the stored text fills the field to its last byte.
  st.title.qt_title[sizeof st.title.qt_title - 1] = 0;
}

void read_shuprt(State& st) {
  const Run& r = st.run;
  int rc = RdbGetKsShuPrt(&st.shuptr, r.type, r.ptrcode);
  if (rc != 0) RcmPutLog(st.mod->id, "initial_shori", "RdbGetKsShuPrt", rc);
}

void get_general(State& st) {
  // Held to MAX_GENERAL because st.general has that many entries. The texts and the minus mark are
  // emptied before the early return, so a module without general headings works with empty texts,
  // not those of an earlier report.
  const int n = st.mod->general_count < MAX_GENERAL ? st.mod->general_count : MAX_GENERAL;
  memset(st.general, 0, sizeof st.general);
  st.minus[0] = 0;
  if (n <= 0 || !st.mod->general) return;
  get_midasi(st, "get_midasi0", 0, st.mod->general, n, st.general);
  // The minus mark is copied out by its code, wherever the module lists it, because the amount
  // editors need it apart from the other headings.
  for (int i = 0; i < n; ++i)
    if (st.mod->general[i] == MINUS_CODE) copy_text(st.minus, sizeof st.minus, st.general[i]);
}

const char* unit_caption(const State& st) {
  // The captions follow entry 0 of the general headings in order of digits dropped: 0 digits takes
  // entry 1, 3 digits takes entry 4. A digit count without an entry in the module's list gives an
  // empty caption.
  const int n = st.digits;
  if (n < 0 || n >= 20 || n + 1 >= st.mod->general_count || n + 1 >= MAX_GENERAL) return "";
  return st.general[n + 1];
}

// ---------------------------------------------------------------------------
// Sheet slots and page mechanics
// ---------------------------------------------------------------------------

void set_prt_men(State& st, int layout, int prev, int s) {
  st.layout = layout;
  st.twoup = layout == 2 || layout == 3;
  st.large = layout == 1 || layout == 3;
  // Carries over where the previous report stopped: prev 2 becomes slot 0 and prev 3 becomes slot
  // 1.
  st.slot = prev - 2;
  if (!st.twoup) {
    st.start2 = false;
  } else if (s == 1) {
    st.start2 = false;
  } else if (s == 2) {
    st.start2 = true;
  } else if (s == 3) {
    // Setting 3 continues on a half-used sheet: the report starts on the second slot exactly when
    // the previous one stopped on slot 0.
    st.start2 = st.slot == 0;
  }
  // any other setting keeps the flag of the module's previous call
}

void set_gyo_limit(State& st) {
  st.first = st.mod->first_line;
  st.last = st.mod->last_line[st.large ? 1 : 0];
  st.capacity = static_cast<int>(st.last - st.first) + st.mod->capacity_extra;
}

// cur_line counts lines from the top of the page and is compared with the limits; row counts from
// 1 below the print origin and is the position handed to the print calls. Both have to move
// together, as next_gyo does.
void reset_position(State& st) {
  st.cur_line = st.first;
  st.step = 1.0f;
  st.row = 1.0f;
}

void new_page(State& st, int bottom_rule) {
  // The closing rule belongs to the page being left, so it is drawn before the slot and the
  // counters change. A page on which the cursor has not moved past the first line gets none. At
  // row - 1 it stands on the line just above the cursor, the last one passed.
  if (bottom_rule == 1 && st.cur_line > st.first && st.mod->bottom_tpl) {
    PRT_KEISEN k = *st.mod->bottom_tpl;
    if (st.mod->bottom_pos) set_sen_iti(st, &k, st.mod->bottom_pos, 1);
    move_down(k);
    PrtPutKeisen(1.0f, st.row - 1.0f, 1, &k);
  }
  // With no slot taken yet there is no earlier page to eject, so this branch just chooses the
  // starting half.
  if (st.slot == SLOT_NONE) {
    st.slot = st.start2 ? 1 : 0;
  } else {
    st.slot += 1;
    int last_slot = st.twoup ? 1 : 0;
    // Past the last slot a new sheet begins. In two-up layout slot 1 becomes 2, which exceeds 1,
    // so the sheet is ejected and printing returns to slot 0. start2 counts only while no page of
    // this report has been started; later sheets begin on slot 0.
    if (st.slot > last_slot) {
      PrtNewPage();
      st.slot = st.pages > 0 ? 0 : (st.start2 ? 1 : 0);
    } else if (st.pages == 0 && !st.start2) {
      PrtNewPage();
      st.slot = 0;
    }
  }
  st.pages += 1;
  reset_position(st);
  trace_page(st);
}

void trace_page(const State& st) {
  // the trace tells the page's module and report apart from its texts
  PrtTracePage(st.mod->id, st.run.chohyo, st.midasi_set);
}

// next_gyo, chk_kaipage and the line loop change pages through this function rather than new_page,
// so that a module with its own handler takes part in those page changes.
void page_break(State& st, int bottom_rule) {
  if (st.mod->new_page)
    st.mod->new_page(st, bottom_rule);
  else
    new_page(st, bottom_rule);
}

void next_gyo(State& st) {
  // The step goes back to 1 after use, so a taller line sets it anew each time. Cursor and row
  // advance before the limit test, because last is the first line that no longer belongs to the
  // body.
  st.cur_line += st.step;
  st.row += st.step;
  st.step = 1.0f;
  if (st.cur_line >= st.last) page_break(st, 0);
}

// Half of the additional pitch goes into the font space and 12 is its value at normal pitch: a
// pitch 20 above normal gives 22. The font is made last, after its settings are in place.
void font_pitch_calls(int pitch) {
  PrtSetPitch(pitch);
  PrtSetFontSpace(3, 0, 0, (pitch - PITCH_NORMAL) / 2 + 12);
  PrtSetFontScale(3, 100, 100);
  PrtMakeFont(1);
}

// The same settings for font 3. Font 1 is selected again at the end, so that items printed
// afterwards do not come out in font 3.
void font3_pitch_calls(int pitch) {
  PrtSelectFont(3);
  PrtSetPitch(pitch);
  PrtSetFontSpace(3, 0, 0, (pitch - PITCH_NORMAL) / 2 + 12);
  PrtSetFontScale(3, 100, 100);
  PrtMakeFont(3);
  PrtSelectFont(1);
}

// Font 1 is made at its plain width before the scale is doubled for font 2. The 200 percent is why
// text_extent counts two columns per byte for font 2; the two must agree.
void make_fonts_88() {
  PrtSelectFont(1);
  PrtSetFont(3, 88, 44, 1, 1);
  PrtSetFontSpace(3, 0, 0, 12);
  PrtMakeFont(1);
  PrtSetMode(16);
  PrtSetFontScale(3, 200, 100);
  PrtMakeFont(2);
  PrtSelectFont(1);
}

// The plain font is made as number 3, then the double-width one under the number passed in wide.
// Font 1 is selected on return, but its own settings are not made here.
void make_fonts_90(int wide) {
  PrtSetFont(3, 90, 45, 1, 1);
  PrtSetFontSpace(3, 0, 0, 12);
  PrtSetFontScale(3, 100, 100);
  PrtMakeFont(3);
  PrtSetMode(16);
  PrtSetFontScale(3, 200, 100);
  PrtMakeFont(wide);
  PrtSelectFont(1);
}

void set_font_pitch(State& st, int pitch) {
  if (st.mod->set_font_pitch)
    st.mod->set_font_pitch(st, pitch);
  else
    font_pitch_calls(pitch);
}

int origin_x(const State& st) {
  // Slots other than 1, including the state before the first page, use the first half's origin,
  // and a type outside the table uses 0, so the lookup stays inside the array.
  int slot = (st.slot == 1) ? 1 : 0;
  int type = (st.type >= 0 && st.type < 4) ? st.type : 0;
  return st.mod->origin_x[st.large ? 1 : 0][slot][type];
}

// The lines above the body are measured at normal pitch even when the body is stretched, so the
// body starts at the same height whatever pitch the pass has. The body's pitch takes effect after
// the origin is set.
void set_page_origin(State& st) {
  PrtSetOrigin(origin_x(st), st.mod->body_y0 + static_cast<int>(st.first) * PITCH_NORMAL);
  st.row = 1.0f;
  set_font_pitch(st, st.pitch);
}

// The header is printed at normal pitch whatever the body uses. set_page_origin must follow before
// body lines are printed, to bring back their origin and pitch.
void set_head_origin(State& st) {
  PrtSetOrigin(origin_x(st), st.mod->head_y);
  set_font_pitch(st, PITCH_NORMAL);
}

// The memory is zeroed and belongs to the caller, who releases it with free. A size or count of
// zero or less gives null without a log entry; a failed allocation gives null and is logged.
void* get_area(const State& st, int size, int count) {
  if (size <= 0 || count <= 0) return nullptr;
  void* p = calloc(static_cast<size_t>(count), static_cast<size_t>(size));
  if (!p) RcmPutLog(st.mod->id, "get_area", "malloc", 0);
  return p;
}

// ---------------------------------------------------------------------------
// Items and position tables
// ---------------------------------------------------------------------------

void copy_item(void* dst, const void* src, int size, int count) {
  if (!dst || !src || size <= 0 || count <= 0) return;
  memcpy(dst, src, static_cast<size_t>(size) * static_cast<size_t>(count));
}

// Position entries hold two values each, 0 for the normal and 1 for the large form. A module's own
// choice is forced to 0 or 1, so it can index them directly.
int position_column(const State& st) {
  if (st.mod->position_column) return st.mod->position_column(st) == 1 ? 1 : 0;
  return st.large ? 1 : 0;
}

void set_moji_iti(const State& st, PRT_MOJI* items, const MojiIti* table, int count) {
  int p = position_column(st);
  for (int i = 0; i < count; ++i) {
    if (!shown(items[i])) continue;
    // The table holds n_index variants for each item in turn: with three variants and index 1,
    // item 2 uses entry 2 * 3 + 1 = 7. Hidden items are skipped and stay hidden, but their entries
    // still count, so items and table must keep the same order.
    const MojiIti& e = table[i * st.mod->n_index + st.index];
    items[i].x = e.x[p];
    items[i].width = e.width[p];
  }
}

void set_sen_iti(const State& st, PRT_KEISEN* rules, const SenIti* table, int count) {
  int p = position_column(st);
  for (int i = 0; i < count; ++i) {
    if (!shown(rules[i])) continue;
    const SenIti& e = table[i * st.mod->n_index + st.index];
    rules[i].x1 = e.x1[p];
    rules[i].x2 = e.x2[p];
    rules[i].count = e.count[p];
    rules[i].spacing = e.spacing[p];
  }
}

void set_moji_iti_opt(const State& st, PRT_MOJI* items, const OptIti* table, int count) {
  int p = position_column(st);
  for (int i = 0; i < count; ++i) {
    if (!shown(items[i])) continue;
    // A negative table value means no override: the item keeps the x it already has. The width is
    // left alone in either case.
    const float x = table[i * st.mod->n_index + st.index].x[p];
    if (x >= 0.0f) items[i].x = x;
  }
}

// The 1 is a provisional x that makes the items count as shown. Without it set_moji_iti would pass
// over items hidden earlier and they would stay hidden.
void set_placeable(PRT_MOJI* items, int count) {
  for (int i = 0; i < count; ++i) items[i].x = 1.0f;
}

void set_placeable(PRT_KEISEN* rules, int count) {
  for (int i = 0; i < count; ++i) rules[i].x1 = 1.0f;
}

// Amount columns count from 1 and take three items each: left bracket, amount, right bracket.
// Column 2 is items 4, 5 and 6; item 0 lies outside the columns.
void hide_column(PRT_MOJI* items, int c) {
  for (int i = 3 * c - 2; i <= 3 * c; ++i) hide(items[i]);
}

void show_page_number(const State& st, PRT_MOJI* head, const MojiIti* head_pos, bool on) {
  if (on) {
    head[1].x = head[2].x = 1.0f;
    // The table pointer skips the n_index variants of item 0, so its first entry matches head[1].
    // The items are given a provisional x first, since hidden ones would not be placed.
    set_moji_iti(st, &head[1], head_pos + 1 * st.mod->n_index, 2);
  } else {
    hide(head[1]);
    hide(head[2]);
  }
}

void set_ami(const State& st, PRT_KEISEN& box, int code, bool shades, const PRT_KEISEN* tpl,
             const SenIti* pos) {
  // Codes 1 to 4 select template and position together. For other codes the box still receives a
  // complete template before it is hidden, so nothing of the previous line's box remains in it.
  if (shades && code >= 1 && code <= 4) {
    box = tpl[code - 1];
    set_sen_iti(st, &box, pos + (code - 1) * st.mod->n_index, 1);
  } else {
    box = tpl[0];
    hide(box);
  }
}

void indent_name(PRT_MOJI& item, int michi, int b, int centre) {
  if (!shown(item)) return;
  // 1 to 98 is an indent in columns. 99 centres the name: with centre 40 and a name of 17 columns
  // it moves by 23 / 2 = 11. A name as wide as the centre width or wider is not moved.
  if (michi >= 1 && michi <= 98) {
    item.x += static_cast<float>(michi);
  } else if (michi == 99 && b < centre) {
    // whole columns, so centred names stay on the grid of the other lines
    item.x += static_cast<float>((centre - b) / 2);
  }
}

void set_kamoku_name(const DBR_KSKAMOKU& line, PRT_MOJI& item, char* buf, int default_width,
                     const NameRule& rule) {
  // buf must hold at least as many bytes as the record's name field, and it has to outlive the
  // item, which points into it.
  copy_text(buf, static_cast<int>(sizeof line.qk_name), field(line.qk_name).c_str());
  item.text = buf;
  const int michi = line.qk_michi;
  const int ryotan = line.qk_ryotan;
  if (ryotan == 99)
    item.width = rule.full_width;
  else if (michi == 99)
    item.width = rule.michi_width;
  else
    item.width = rule.other_width;
  // The width the text is fitted into is separate from the item's width. With ryotan 99 the indent
  // is taken off on both sides: a full width of 40 and an indent of 3 leave 34. Values other than
  // 0 and 99 are themselves the width in columns.
  int fit;
  if (ryotan == 0)
    fit = default_width;
  else if (ryotan == 99)
    fit = michi == 99 ? rule.full_width : rule.full_width - 2 * michi;
  else
    fit = ryotan;
  // Trailing blanks are cut before fitting and measuring, because they would count as text and
  // shift a centred name to the left.
  str_rtrim(buf);
  RsbFitMoji(&item, fit);
  int b;
  // With place 2 the name is taken to fill its whole item width, so centring works with that
  // width; otherwise it works with the text's length, held to the rule's maximum.
  if (item.place == 2) {
    b = item.width;
  } else {
    b = sjis_len(buf);
    if (b > rule.max_b) b = rule.max_b;
  }
  indent_name(item, michi, b, rule.michi_width);
  if (rule.hide_kind7 && line.qk_seisitu == KIND_7) hide(item);
}

void prn_title_line(const char* title, int title_width, const PRT_KEISEN& tpl) {
  char buf[TEXT_LEN];
  copy_text(buf, sizeof buf, title ? title : "");
  str_rtrim(buf);
  if (!buf[0]) return;  // no title, no underline
  // The title counts two columns per byte. With a title width of 100 and 10 bytes, w is 20 and the
  // title spans 40 to 60; the line then runs from 38 to 64, two columns beyond it on the left and
  // four on the right.
  float w = 2.0f * static_cast<float>(sjis_len(buf));
  PRT_KEISEN k = tpl;
  k.x1 = static_cast<float>(title_width) / 2.0f - w / 2.0f - 2.0f;
  k.x2 = k.x1 + w + 6.0f;
  PrtPutKeisen(1.0f, 1.0f, 1, &k);
}

// Gives the columns the text really covers, not its box. For 8 bytes in font 1, x 10 and width 30,
// place 8 (right-aligned) gives 32 to 40 and place 4 (centred) 21 to 29; other places, or a width
// of 0, start at x.
void text_extent(const PRT_MOJI& m, float* left, float* right) {
  char buf[200];
  copy_text(buf, sizeof buf, m.text ? m.text : "");
  str_rtrim(buf);
  float w = static_cast<float>(sjis_len(buf)) * (m.font == 2 ? 2.0f : 1.0f);
  float box = static_cast<float>(m.width);
  *left = m.x;
  if (box > 0 && m.place == 8) *left = m.x + box - w;
  if (box > 0 && m.place == 4) *left = m.x + (box - w) / 2.0f;
  *right = *left + w;
}

// Resolves a collision between the unit caption and a right-aligned period text on the same header
// line. The caption moves up to the nearest free line and is right-aligned in the period's box.
void fit_unit_caption(PRT_MOJI* head, int count, int unit, int period) {
  PRT_MOJI& u = head[unit];
  const PRT_MOJI& p = head[period];
  if (!shown(u) || !shown(p) || u.y != p.y || p.place != 8 || !p.text || !u.text || !u.text[0]) return;
  float pl, pr, ul, ur;
  text_extent(p, &pl, &pr);
  text_extent(u, &ul, &ur);
  // An empty period cannot collide, and a caption ending at least one column before the period may
  // stay where it is.
  if (pl >= pr || ur <= pl - 1.0f) return;
  PRT_MOJI moved = u;
  moved.x = p.x;
  moved.width = p.width;
  moved.place = 8;
  text_extent(moved, &ul, &ur);
  for (float y = u.y - 1.0f; y >= 2.0f; y -= 1.0f) {
    bool clear = true;
    for (int i = 0; i < count && clear; ++i) {
      if (i == unit || !shown(head[i]) || head[i].y != y || head[i].num_flg) continue;
      float l, r;
      text_extent(head[i], &l, &r);
      // An item is out of the way when it ends at least one column before the caption or starts at
      // or after the caption's end.
      if (l < r && !(r <= ul - 1.0f || ur <= l)) clear = false;
    }
    if (!clear) continue;
    moved.y = y;
    u = moved;
    return;
  }
}

// ---------------------------------------------------------------------------
// Line classification and the line source
// ---------------------------------------------------------------------------

LineClass classify_statement(int part) {
  // The result decides how cnt_gyo_kind counts a line. A part outside these ranges is neither data
  // nor foot and takes no part in the fitting.
  if (part == 1 || part == 2 || (part >= 21 && part <= 24)) return LineClass::Data;
  if (part == 12 || (part >= 31 && part <= 34)) return LineClass::Foot;
  return LineClass::None;
}

bool blank(const char* s) {
  return !s || RcmStrIsBlank(s) == 1;
}

// Reads a fixed field that may have no terminator: at most n bytes are looked at and at most 31
// used. A field without a leading number gives 0.
int atoi_field(const char* s, int n) {
  char buf[32];
  int len = static_cast<int>(strnlen(s, static_cast<size_t>(n)));
  if (len > 31) len = 31;
  memcpy(buf, s, static_cast<size_t>(len));
  buf[len] = 0;
  return atoi(buf);
}

// The key names the group a line belongs to. chk_kaipage compares it with qk_kscode to find the
// group's closing line, so a module's own group_key must deliver codes of that kind.
std::string LineSource::key(int i) const {
  return group_key ? group_key(elem(i)) : field(line(i).qk_kaipage);
}

int LineSource::kbn(int i) const {
  return amount_pos ? amount_pos(elem(i)) : get_kbn(line(i));
}

const DBR_KSKAMOKU ZERO_LINE{};

// For plain arrays of records: no module hooks are set, so key and kbn read the record's own
// fields. The lines are borrowed, not copied, and count leaves out the sentinel behind them.
LineSource line_source(const DBR_KSKAMOKU* lines, int count) {
  LineSource s;
  s.base = lines;
  s.count = count;
  return s;
}

// ---------------------------------------------------------------------------
// The pass
// ---------------------------------------------------------------------------

int split_passes(const State& st, bool split, const char* assets, const char* liabilities, PassSpec out[2]) {
  // A split run replaces the run's own mask with two fixed ones, one per half of the statement.
  // Without a split out[1] is not written, so callers must go by the returned count.
  if (split) {
    out[0] = PassSpec{0x100, assets};
    out[1] = PassSpec{0x600, liabilities};
    return 2;
  }
  out[0] = PassSpec{st.run.mask, st.run.name};
  return 1;
}

int get_kskamoku(const State& st, Pass& ps, int mask) {
  // Releases the lines of the previous pass, so one Pass can serve several masks in turn. Its
  // pointer must therefore be null or come from an earlier call.
  free_pass(ps);
  ps.mask = mask;
  DBR_KSKAMOKU* rows = nullptr;
  int n = 0;
  const Expansion& e = st.mod->expand;
  int rc = e.call == 3 ? RsbKsTenkai3(&rows, &n, st.run.type, st.run.ptrcode, mask, e.flag)
                       : RsbKsTenkai2(&rows, &n, st.run.type, st.run.ptrcode, mask, e.flag);
  // Whatever the call has already allocated is released, and the pass stays empty with count 0,
  // which prn_kamoku_loop takes as nothing to print.
  if (rc != 0) {
    RcmPutLog(st.mod->id, "get_kskamoku", e.label, rc);
    free(rows);
    return 0;
  }
  if (n < 0) n = 0;
  // one more record: the all-zero sentinel after the last line
  if (!novik::list_grow(&rows, n, "realloc")) {
    RcmPutLog(st.mod->id, "get_kskamoku", "realloc", 0);
    free(rows);
    return 0;
  }
  // From here the pass owns the memory, and free_pass releases it. The sentinel is not counted,
  // but the line loop reads it as the line after the last one.
  ps.lines = rows;
  memset(&ps.lines[n], 0, sizeof(DBR_KSKAMOKU));
  ps.count = n;
  return n;
}

// May be called repeatedly: the pointer is cleared and free accepts null. The mask is kept.
void free_pass(Pass& ps) {
  free(ps.lines);
  ps.lines = nullptr;
  ps.count = 0;
}

void cnt_gyo_kind(const State& st, const LineSource& src, Fit& fit) {
  fit.data = fit.foot = fit.k81 = fit.trail = fit.total = 0;
  for (int i = 0; i < src.count; ++i) {
    const DBR_KSKAMOKU& l = src.line(i);
    LineClass c = st.mod->classify(l.qk_chohyo);
    if (c == LineClass::Data) {
      if (!src.is_data || src.is_data(src.elem(i))) fit.data += 1;
    } else if (c == LineClass::Foot) {
      // Foot lines count as long as they carry a key, with footnotes kept apart. The first one
      // without a key ends the count, and everything from there on is the trailer: with 30 lines
      // and i = 26, trail is 4. The trailer is not part of the total.
      if (!blank(src.key(i).c_str())) {
        if (l.qk_seisitu == KIND_FOOTNOTE)
          fit.k81 += 1;
        else
          fit.foot += 1;
      } else {
        fit.trail = src.count - i;
        break;
      }
    }
  }
  // The module's additional heading lines take up room only when there are data lines to head.
  fit.total = fit.data + fit.foot + fit.k81 + (fit.data > 0 ? st.mod->extra_heading_lines : 0);
}

int pass_capacity(const State& st, const Fit& fit) {
  return fit.data > 0 ? static_cast<int>(st.last - st.first) + st.mod->capacity_extra
                      : static_cast<int>(st.last);
}

Fitting set_gyo_pitch(State& st, const LineSource& src, Fit& fit, bool must_fit, const char* name,
                      const char* caption) {
  // Back to normal first, so that the stretching of an earlier pass does not carry over.
  st.pitch = PITCH_NORMAL;
  cnt_gyo_kind(st, src, fit);
  Fitting out{};
  out.over = chk_gyo_over(st, fit, must_fit, name, caption);
  fit.capacity = pass_capacity(st, fit);
  // A short pass is spread over the page: 25 lines with a capacity of 40 get 40 / 25 = 1.6 times
  // the normal pitch, cut to a whole number. The trailer's length is used only when nothing else
  // was counted. A pass that exactly fills or exceeds the page keeps the normal pitch.
  if (fit.total < fit.capacity) {
    if (fit.total > 0)
      st.pitch = fit.capacity * PITCH_NORMAL / fit.total;
    else if (fit.trail > 0)
      st.pitch = fit.capacity * PITCH_NORMAL / fit.trail;
  }
  // Page numbers depend on the data lines and their headings alone. Foot lines that push the pass
  // onto another page do not turn them on.
  out.page_numbers = fit.data + (fit.data > 0 ? st.mod->extra_heading_lines : 0) > fit.capacity;
  return out;
}

std::string over_text(const char* name, int total, int capacity, int pad_add) {
  const char* nm = name ? name : "";
  char counts[64];
  // The numbers are padded to four places: each with its two-byte unit takes 6 bytes and the slash
  // 2, so the text is 14 bytes up to 9999. The later %24s then puts 10 blanks before it.
  snprintf(counts, sizeof counts, "%4d%s%s%4d%s", total, kGyo, kSlash, capacity, kGyo);
  // The column heading is moved right by the length of the name, because the counts in the line
  // below come after the name. Bytes serve as columns, as a double-byte character is two of each.
  int pad = static_cast<int>(strlen(nm)) + pad_add;
  std::string out;
  out.reserve(512);
  out += kOverHead;
  out += "\n\n";
  out.append(static_cast<size_t>(pad > 0 ? pad : 0), ' ');
  out += kOverCols;
  out += "\n";
  out += nm;
  char right[64];
  snprintf(right, sizeof right, "%24s", counts);
  out += right;
  out += "\n\n";
  out += kOverTail;
  out += "\n";
  return out;
}

OverAnswer chk_gyo_over(const State& st, const Fit& fit, bool must_fit, const char* name,
                        const char* caption) {
  OverAnswer a;
  int capacity = pass_capacity(st, fit);
  // No question is asked when the pass may run over several pages or when it just fills the page.
  // The default answer returned here is the same one that answer 1 gives, so both mean go on.
  if (!must_fit || fit.total <= capacity) return a;
  std::string text = over_text(name, fit.total, capacity, st.mod->over_pad);
  int answer = RsbAskMsg(caption ? caption : "", text.c_str(), 2);
  if (answer == 1) return a;
  switch (st.mod->decline) {
    case Decline::ExitAnswer:
      a.action = OverAnswer::Exit;
      // The exit code follows the button pressed: answer 2 gives code 1.
      a.code = answer - 1;
      break;
    case Decline::Exit420:
      a.action = OverAnswer::Exit;
      a.code = 420;
      break;
    case Decline::EndReport:
      a.action = OverAnswer::EndReport;
      break;
  }
  return a;
}

// Called for i from 1 on, after line i - 1 is printed and the cursor has advanced, and before line
// i is set up. It decides whether line i must start a new page.
void chk_kaipage(State& st, const LineSource& src, int i) {
  const int count = src.count;
  const DBR_KSKAMOKU& a = src.line(i);
  const DBR_KSKAMOKU& p = src.line(i - 1);
  std::string ka = src.key(i);
  std::string kp = src.key(i - 1);
  auto closing = [](short k) { return k == KIND_TOTAL || k == KIND_TOTAL2 || k == KIND_FOOTNOTE; };
  // Lines with the same key stay together. The exception is a change from an ordinary line to a
  // closing one where both keys are blank: the key does not change there, yet the closing block
  // begins.
  if (RcmStrCmp(ka.c_str(), kp.c_str()) == 0) {
    if (!(blank(ka.c_str()) && blank(kp.c_str()) && closing(a.qk_seisitu) && !closing(p.qk_seisitu))) return;
  }
  // The previous line has already finished its page; a further break would leave an empty one.
  if (at_top(st)) return;
  // The closing rule is asked for when the page ends on a body line, of kind 61 or below.
  int bottom = p.qk_seisitu <= 61 ? 1 : 0;
  if (!blank(ka.c_str())) {
    int j = i;
    bool closed = false;
    for (; j < count; ++j) {
      const DBR_KSKAMOKU& l = src.line(j);
      if (RcmStrCmp(field(l.qk_kscode).c_str(), ka.c_str()) == 0) {
        closed = true;
        break;
      }
      // The search must not run into the footer; a line of kind 62 or above without a key marks
      // its start.
      if (l.qk_seisitu >= 62 && blank(src.key(j).c_str())) break;
    }
    // The group ends on its closing line; without one it ends on the line
    // before the footer or on the pass's last line, so a group that fills
    // the page to its last body line stays.
    int last_of_group = closed ? j : j - 1;
    // The whole group has to fit below the cursor. With cur_line 36 and last 40, a group whose
    // last line is 3 lines further on ends at 39 and stays; one line more reaches 40 and moves to
    // a new page. A group longer than a page also starts on a new one and then continues through
    // next_gyo.
    if (st.cur_line + static_cast<float>(last_of_group - i) >= st.last) page_break(st, bottom);
  } else if (a.qk_seisitu >= 62) {
    page_break(st, bottom);
    // The pitch was stretched to suit the body, so the closing block on its own page goes back to
    // normal.
    st.pitch = PITCH_NORMAL;
  }
}

void page_top(State& st, const Line& line) {
  if (!at_top(st)) return;
  if (is_foot_part(st, line.k->qk_chohyo)) {
    // footnote pages start at the page's line 0, without header
    st.first = 0.0f;
    st.cur_line = 0.0f;
    set_page_origin(st);
    return;
  }
  if (st.mod->prn_page_head) st.mod->prn_page_head(st);
  // Must come after the header, which may have moved the origin and pitch; the module's
  // after_origin step then works in body coordinates.
  set_page_origin(st);
  if (st.mod->after_origin) st.mod->after_origin(st, line);
}

// Prints one pass. There is a single work area for the line in hand, so lines are set up and
// printed in turn: with three lines it sets 0, prints 0, sets 1, prints 1, sets 2, and prints 2
// after the loop.
void prn_kamoku_loop(State& st, const LineSource& src) {
  const int count = src.count;
  const Module& m = *st.mod;
  if (count <= 0 || !src.base || !m.set_gyo || !m.prn_gyo || !m.prn_sen_gyo) return;
  page_break(st, 0);
  LineWork w;
  w.moji = get_area<PRT_MOJI>(st, m.line_items);
  w.kya = get_area<PRT_MOJI>(st, 1);
  w.row = get_area<PRT_KEISEN>(st, m.row_rules);
  w.col = get_area<PRT_KEISEN>(st, m.col_rules);
  w.ami = get_area<PRT_KEISEN>(st, 1);
  w.text = static_cast<char(*)[TEXT_LEN]>(get_area(st, TEXT_LEN, m.line_items));
  // All areas are needed. If one is missing no line is printed, but the others are still released
  // below, where free accepts the null ones.
  bool ok = w.moji && w.kya && w.row && w.col && w.ami && w.text;
  if (ok) {
    // The all-zero record behind the last line stands in for neighbours that do not exist, before
    // the first line as well as after the last. The source must therefore hold count + 1 records.
    const Line S = src.at(count);
    auto print_line = [&](int k, int next_pos, bool last) {
      const Line line = src.at(k);
      if (line.k->qk_seisitu == KIND_RULE) {
        // a rule-only line at the top of a later page is dropped, unless the
        // module keeps such lines
        if (!at_top(st) || st.pages == 1 || m.rules_at_top) {
          m.prn_sen_gyo(st, w, line, k >= 1 ? src.at(k - 1) : S);  // and the line before the rule
          if (!last) next_gyo(st);
        }
      } else {
        m.prn_gyo(st, w, line, next_pos);
        // no advance after the last line: on the last body line it would
        // start an empty page
        if (!last) next_gyo(st);
      }
    };
    // With a single line, at(1) is already the sentinel, so no special case is needed.
    m.set_gyo(st, w, src.at(0), src.at(1), S, S, 0);
    // The order is fixed. Line i - 1 is printed before set_gyo overwrites the work area, and the
    // page check for line i needs the advanced cursor. The amount position of line i is passed
    // along because the module prints i - 1 with regard to its successor.
    for (int i = 1; i < count; ++i) {
      print_line(i - 1, src.kbn(i), false);
      chk_kaipage(st, src, i);
      m.set_gyo(st, w, src.at(i), src.at(i + 1), src.at(i - 1), i >= 2 ? src.at(i - 2) : S, i);
    }
    print_line(count - 1, 0, true);
  }
  free(w.moji);
  free(w.kya);
  free(w.row);
  free(w.col);
  free(w.ami);
  free(w.text);
}

// ---------------------------------------------------------------------------
// Amounts, brackets, periods
// ---------------------------------------------------------------------------

void set_amount_consts(State& st, int n) {
  // The constants are stored in the state because kingaku_calc takes its operands by address. The
  // unit is 10 multiplied up n times: 3 digits give 1000, and 0 or fewer leave it at 1. At most 30
  // steps are made.
  st.digits = n;
  st.zero = 0.0;
  st.hundred = 100.0;
  st.one = 1.0;
  st.ten = 10.0;
  st.unit = 1.0;
  for (int i = 0; i < n && i < 30; ++i) kingaku_calc(2, &st.unit, &st.ten, &st.unit);
}

namespace {

// The widest amount in hundredths the editors take: 14 digits, so that the
// whole part and the hundredths stay exact through the number functions.
constexpr double HASU_MAX = 99999999999999.0;

// digits must have room for DAT_EDIT_OUT bytes. It is emptied first, so the caller finds a
// terminated text there if nothing is written.
void edit_digits(double q, int width, char flag, char* digits) {
  DAT_EDIT d{};
  d.type = 0x6010;
  d.width = static_cast<int16_t>(width);
  d.reserved = 0;
  d.flags = flag == '1' ? 0xe9000 : 0xe8000;
  d.value = &q;
  digits[0] = 0;
  DatEditValue(&d, digits);
}

// Divides by the unit, rounds, and puts the minus mark or equally wide blanks in front: 1234000 at
// unit 1000 gives 1234. width covers the digits, while the mark's place comes on top of it.
void edit_kingaku_common(const State& st, char* out, double amount, double sign, double unit, int width,
                         char flag, bool two_blanks) {
  double q = 0.0;
  kingaku_calc(3, &amount, &unit, &q);
  RcmNumRound(&q, 0);
  // The mark follows the separate sign value, not the rounded quotient, so -400 in thousands is
  // still marked although nothing is left of it in the digits. Flag '1' forces the mark.
  bool neg = flag == '1' || RcmNumCmp(&sign, &st.zero) < 0;
  char digits[DAT_EDIT_OUT];
  // With two_blanks a negative amount gets two blanks before the mark, and its digits give up two
  // places, so it ends in the same column as a positive one.
  edit_digits(q, (two_blanks && neg) ? width - 2 : width, flag, digits);
  std::string t;
  if (neg) {
    if (two_blanks) t = "  ";
    t += st.minus;
  } else {
    // as wide as the mark, so both forms end in one place
    t.assign(strlen(st.minus), ' ');
  }
  t += digits;
  copy_text(out, TEXT_LEN, t.c_str());
}

// Whole part and hundredths of an amount kept in hundredths; sign_by_mark:
// the minus flag stays '0' and the amount's own sign decides the mark.
void edit_hasu(const State& st, char* out, double amount, int width, const char* cap_a, const char* cap_b,
               bool sign_by_mark) {
  // Beyond HASU_MAX an amount prints as the widest value (with its sign) and
  // is logged; a value that is no number is refused and prints nothing.
  if (std::isnan(amount)) {
    RcmPutLog(st.mod->id, "edit_kingaku_hasu", "amount out of range", 0);
    out[0] = 0;
    return;
  }
  if (std::fabs(amount) > HASU_MAX) {
    RcmPutLog(st.mod->id, "edit_kingaku_hasu", "amount out of range", amount < 0 ? -1 : 1);
    amount = amount < 0 ? -HASU_MAX : HASU_MAX;
  }
  char neg = RcmNumCmp(&amount, &st.zero) < 0 ? '1' : '0';
  // Splits the amount by dividing, rounding and subtracting: 12345 gives q 123 and r 12345 - 12300
  // = 45.
  double q = 0.0;
  kingaku_calc(3, &amount, &st.hundred, &q);
  RcmNumRound(&q, 0);
  double qh = 0.0, r = 0.0;
  kingaku_calc(2, &q, &st.hundred, &qh);
  kingaku_calc(1, &amount, &qh, &r);
  char whole[TEXT_LEN];
  const char* a = cap_a ? cap_a : "";
  if (RcmNumCmp(&r, &st.zero) != 0) {
    long rl = RcmNumToLong(&r);  // -99 to 99 within HASU_MAX
    // The sign is already shown by the mark before the whole part, so the hundredths are printed
    // without one.
    if (rl < 0) rl = -rl;
    char frac[TEXT_LEN];
    snprintf(frac, sizeof frac, "%2hd%s", static_cast<short>(rl), cap_b ? cap_b : "");
    edit_kingaku_common(st, whole, q, sign_by_mark ? amount : q, st.one, width, sign_by_mark ? '0' : neg,
                        false);
    copy_text(out, TEXT_LEN, (std::string(whole) + a + frac).c_str());
  } else {
    // Without hundredths the whole part gets four more columns, the room that two digits and a
    // two-byte cap_b would take, so both forms line up. In both, -45 keeps its mark though its
    // whole part is 0: through the flag, or through the amount's own sign with sign_by_mark.
    edit_kingaku_common(st, whole, q, sign_by_mark ? amount : q, st.one, width + 4, sign_by_mark ? '0' : neg,
                        false);
    copy_text(out, TEXT_LEN, (std::string(whole) + a).c_str());
  }
}

}  // namespace

void edit_kingaku(const State& st, char* out, double amount, double unit, int width, char flag) {
  edit_kingaku_common(st, out, amount, amount, unit, width, flag, true);
}

void edit_kingaku2(const State& st, char* out, double amount, double unit, int width, char flag) {
  edit_kingaku_common(st, out, amount, amount, unit, width, flag, false);
}

// For amounts whose mark must follow another value: sign decides the mark unless flag is '1', and
// amount supplies the digits.
void edit_kingaku2_fugo(const State& st, char* out, double amount, double sign, double unit, int width,
                        char flag) {
  edit_kingaku_common(st, out, amount, sign, unit, width, flag, false);
}

void edit_kingaku_hasu(const State& st, char* out, double amount, int width, const char* cap_a,
                       const char* cap_b) {
  edit_hasu(st, out, amount, width, cap_a, cap_b, false);
}

void edit_kingaku_hasu2(const State& st, char* out, double amount, int width, const char* cap_a,
                        const char* cap_b) {
  edit_hasu(st, out, amount, width, cap_a, cap_b, true);
}

int get_kbn(const DBR_KSKAMOKU& line) {
  // Only the first character counts. 0 means no amount column, and set_kakko returns without
  // touching anything for it.
  switch (line.qk_gakuichi[0]) {
    case '1':
      return 1;
    case '2':
      return 2;
    case '3':
      return 3;
    default:
      return 0;
  }
}

void set_kakko(const State& st, const DBR_KSKAMOKU& line, PRT_MOJI* items, int column, char* lbuf,
               char* rbuf) {
  if (column < 1 || column > 3) return;
  // The same grouping as in hide_column: column 2 has its brackets in items 4 and 6. Column 3
  // reaches item 9, so the array needs ten entries for it.
  PRT_MOJI& l = items[3 * column - 2];
  PRT_MOJI& r = items[3 * column];
  if (line.qk_gakukak == 0) {
    hide(l);
    hide(r);
    return;
  }
  char text[1][MIDASI_LEN] = {};
  short code = line.qk_gakukak;
  // Emptied before the read, so a failed one prints no brackets rather than those of the previous
  // line.
  lbuf[0] = rbuf[0] = 0;
  int rc = RsbGetMidasi(0, &code, 1, text);
  if (rc != 0) {
    RcmPutLog(st.mod->id, "set_kakko", "RsbGetMidasi", rc);
  } else {
    text[0][MIDASI_LEN - 1] = 0;
    // The heading holds both brackets one after the other, two bytes each: bytes 0 and 1 go to the
    // left item, bytes 2 and 3 to the right.
    snprintf(lbuf, TEXT_LEN, "%2.2s", text[0]);
    // a bracket text of two bytes or less has no right half
    if (strlen(text[0]) > 2) snprintf(rbuf, TEXT_LEN, "%2.2s", text[0] + 2);
  }
  l.text = lbuf;
  r.text = rbuf;
}

void set_amount(const State& st, LineWork& w, const DBR_KSKAMOKU& line, int c, double amount, int width,
                char flag, bool brackets) {
  // The texts share the items' numbering: column 2 has its amount in text 5 and its brackets in 4
  // and 6. c must be 1 to 3, with line_items large enough for index 3 * c.
  edit_kingaku(st, w.text[3 * c - 1], amount, st.unit, width, flag);
  amount_item(w.moji[3 * c - 1], w.text[3 * c - 1], width);
  if (brackets) {
    set_kakko(st, line, w.moji, c, w.text[3 * c - 2], w.text[3 * c]);
  } else {
    // Hidden explicitly, because the work area is reused and could still show another line's
    // brackets.
    hide(w.moji[3 * c - 2]);
    hide(w.moji[3 * c]);
  }
}

void amount_item(PRT_MOJI& item, char* text, int width) {
  item.text = text;
  item.rsv2 = width;
}

// A blank start date is passed on as null and leaves from_out empty. Both outputs must hold
// RSB_KIKAN_TEXT + 1 bytes and are empty when the call returns nothing.
void edit_kikan(const char* from, const char* to, char* from_out, char* to_out, short style) {
  const char* p;
  bool no_from = !from || RcmStrIsBlank(from) == 1;
  p = RsbEditKikan(no_from ? nullptr : from, to ? to : "", style);
  from_out[0] = 0;
  to_out[0] = 0;
  if (!p) return;
  char f[RSB_KIKAN_TEXT + 1];
  if (!no_from) {
    // The result has two fixed fields, the start at 0 and the end at RSB_KIKAN_FIELD. Each is
    // copied by length and terminated here, so the first does not run on into the second.
    memcpy(f, p, RSB_KIKAN_TEXT);
    f[RSB_KIKAN_TEXT] = 0;
    copy_text(from_out, RSB_KIKAN_TEXT + 1, f);
  }
  memcpy(f, p + RSB_KIKAN_FIELD, RSB_KIKAN_TEXT);
  f[RSB_KIKAN_TEXT] = 0;
  copy_text(to_out, RSB_KIKAN_TEXT + 1, f);
}

void shorten_text(char* text, const char* mark, short date_style) {
  if (!text[0]) {  // no date: the mark alone
    copy_text(text, PERIOD_LEN, mark ? mark : "");
    return;
  }
  const size_t at = date_style == 1 ? 4 : 6;  // the date after the era mark and its blanks
  // A text no longer than the prefix leaves just the mark. Otherwise up to 16 bytes are kept: a
  // 20-byte text in style 1 keeps bytes 4 to 19, followed by the mark.
  const size_t n = strlen(text);
  char date[17];
  copy_text(date, sizeof date, n > at ? text + at : "");
  char tmp[PERIOD_LEN];
  snprintf(tmp, sizeof tmp, "%s%s", date, mark ? mark : "");
  copy_text(text, PERIOD_LEN, tmp);
}

void period_texts(const State& st, bool to_only, bool budget, short date_style, short shorten,
                  const char* from_mark, const char* to_mark, char* from_out, char* to_out, char* joined) {
  from_out[0] = to_out[0] = joined[0] = 0;
  const char* from = st.run.from.c_str();
  const char* to = st.run.to.c_str();
  if (to_only) {
    edit_kikan("", to, from_out, to_out, date_style);
  } else {
    char yf[32] = {}, yt[32] = {};
    // Budget reports replace the run's period. Flag 1 has the dates worked out by
    // RsbGetYosanKikan; other values take them from the company record. The buffers start zeroed,
    // so they hold terminated texts, and they must stay in scope until edit_kikan has read them.
    if (budget) {
      if (st.run.yosan_flg == 1) {
        char work[256] = {};
        RsbGetYosanKikan(yf, yt, 1, 13, 1, &st.run.kaisha, work);
      } else {
        copy_text(yf, sizeof st.run.kaisha.ka_yosan_from, st.run.kaisha.ka_yosan_from);
        copy_text(yt, sizeof st.run.kaisha.ka_yosan_to, st.run.kaisha.ka_yosan_to);
      }
      from = yf;
      to = yt;
    }
    edit_kikan(from, to, from_out, to_out, date_style);
    if (shorten == 1) {
      shorten_text(from_out, from_mark, date_style);
      shorten_text(to_out, to_mark, date_style);
    }
  }
  // The separator appears only with shorten 2 and a start text. A period with an end date alone
  // therefore does not begin with it.
  snprintf(joined, PERIOD_JOINED_LEN, "%s%s%s", from_out, (shorten == 2 && from_out[0]) ? "\x81\x40" : "",
           to_out);
}

void read_footnote(const State& st, long number, char* out, int size) {
  const int set = st.midasi_set;
  // These four heading sets take their footnotes from the Sokya table and the other sets from the
  // Kyaku table.
  read_footnote(st, set == 6020 || set == 6050 || set == 6060 || set == 6070, number, out, size);
}

void read_footnote(const State& st, bool sokya, long number, char* out, int size) {
  DAT_KSKYAKU rec{};
  int rc = sokya ? RdbGetKsSokya(&rec, number) : RdbGetKsKyaku(&rec, number);
  // Emptied before the result is checked, so after a failed read the caller prints an empty
  // footnote.
  out[0] = 0;
  if (rc != 0)
    RcmPutLog(st.mod->id, "set_kya_moji", sokya ? "RdbGetKsSokya" : "RdbGetKsKyaku", rc);
  else
    copy_text(out, size, rec.ky_text);
}

// Digits become double-byte characters: '3' turns into 0x82 and 0x4f + 3 = 0x52. A blank becomes
// two blanks to keep the same width, and other characters stay as they are. dst must hold 2 * len
// + 1 bytes, since each source byte can become two.
void cnv_zenkaku(const char* src, char* dst, int len) {
  int o = 0;
  for (int i = 0; i < len && src[i];) {
    unsigned char c = static_cast<unsigned char>(src[i]);
    if (novik::cp932::is_lead(c)) {
      if (i + 2 > len || !src[i + 1]) break;  // a cut double-byte character is dropped
      dst[o++] = src[i];
      dst[o++] = src[i + 1];
      i += 2;
    } else if (c >= '0' && c <= '9') {
      dst[o++] = '\x82';
      dst[o++] = static_cast<char>(0x4f + (c - '0'));
      i += 1;
    } else if (c == ' ') {
      dst[o++] = ' ';
      dst[o++] = ' ';
      i += 1;
    } else {
      dst[o++] = src[i];
      i += 1;
    }
  }
  dst[o] = 0;
}

std::string cnv_zenkaku(const char* src, int len) {
  // Sized for the worst case of two bytes per source byte plus the terminator, then cut to the
  // length actually written. A negative len is treated as 0.
  std::string out(static_cast<size_t>(2 * (len > 0 ? len : 0) + 1), '\0');
  cnv_zenkaku(src, out.data(), len);
  out.resize(strlen(out.c_str()));
  return out;
}

// ---------------------------------------------------------------------------
// Settings and headings
// ---------------------------------------------------------------------------

short get_unaiyou(const State& st, short code) {
  DAT_UNAIYO rec{};
  int rc = RdbGetUNaiyo(&rec, code);
  // A failed read is logged and returns 0, which a caller cannot tell from a stored value of 0.
  if (rc != 0) {
    if (st.mod->unaiyo_code_in_label)
      RcmPutLog(st.mod->id, st.mod->unaiyo_function, ("RdbGetUNaiyo(" + std::to_string(code) + ")").c_str(),
                rc);
    else
      RcmPutLog(st.mod->id, st.mod->unaiyo_function, "RdbGetUNaiyo", rc);
    return 0;
  }
  return rec.un_value;
}

int get_midasi(const State& st, const char* function, short set, const short* codes, int count,
               char (*out)[MIDASI_LEN]) {
  if (count <= 0) return 0;
  memset(out, 0, static_cast<size_t>(count) * MIDASI_LEN);
  int rc = RsbGetMidasi(set, codes, static_cast<short>(count), out);
  if (rc != 0) {
    RcmPutLog(st.mod->id, function, "RsbGetMidasi", rc);
    // Cleared a second time because a failed call may have filled some of the headings; the caller
    // then has either the complete set or empty texts.
    memset(out, 0, static_cast<size_t>(count) * MIDASI_LEN);
  }
  return rc;
}

void copy_text(char* dst, int size, const char* src) {
  if (size <= 0) return;
  // The largest size_t means no limit on the source, so src must be NUL-terminated. Fixed record
  // fields that may be full go through field first. size is that of the whole destination buffer.
  novik::cp932::copy_field(dst, static_cast<size_t>(size), src, static_cast<size_t>(-1));
}

}  // namespace pf
