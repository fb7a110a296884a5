// Summary statements by column (総括表): the five account statements of the
// summary units, one amount column per unit, the eliminated second amounts
// and the net total, four columns a set. The first half of this file is the
// column-set layer that the breakdown tables share (rv6740.h): its templates,
// the fitting, the sets, the line loop and its lines. The second half is the
// module: its page header, the module description and record, the set-up,
// the rows and columns of a pass, and the entry.
#include "rv6740.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "master_records.h"
#include "novikprt.h"
#include "noviksys.h"
#include "novrdb.h"
#include "novrps.h"
#include "novrsb.h"
#include "prt_param.h"
#include "statement_data.h"

namespace rv6740 {

// ===========================================================================
// The column-set layer
// ===========================================================================

namespace {

using pf::A_FOOTNOTE;
using pf::A_TEXT;
// Field widths given to the amount editors. AMOUNT_WIDTH serves the cells and the KIND_TOTAL
// lines. HASU_WIDTH serves the KIND_TOTAL2 line, whose text also takes the captions H_POINT and
// H_SUFFIX.
constexpr int AMOUNT_WIDTH = 15;
constexpr int HASU_WIDTH = 11;

using pf::rule;
using pf::shade;

// qk_kaipage is a fixed-size field that may fill up without a terminator, so strnlen bounds it
// before it becomes a string.
bool blank_key(const DBR_KSKAMOKU& l) {
  return pf::blank(std::string(l.qk_kaipage, strnlen(l.qk_kaipage, sizeof l.qk_kaipage)).c_str());
}
// Two blank keys compare as equal here. Callers that must keep blank-key rows apart have to ask
// blank_key first, as get_group_cnt does for data rows.
bool same_key(const DBR_KSKAMOKU& a, const DBR_KSKAMOKU& b) {
  std::string ka(a.qk_kaipage, strnlen(a.qk_kaipage, sizeof a.qk_kaipage));
  std::string kb(b.qk_kaipage, strnlen(b.qk_kaipage, sizeof b.qk_kaipage));
  return RcmStrCmp(ka.c_str(), kb.c_str()) == 0;
}

float pos(const ColSet& cs) {
  return get_gyo_pos(cs, cs.cur_line, cs.first);
}
// Top of the body, first - 1 normal lines below HEAD_Y: with first = 8 that is 7 * PITCH_NORMAL +
// HEAD_Y. PITCH_NORMAL is used even when the body is stretched, because the header above it keeps
// the normal pitch.
int body_origin_y(const ColSet& cs) {
  return static_cast<int>(cs.first - 1.0f) * pf::PITCH_NORMAL + pf::HEAD_Y;
}

// The per-set fields of the rules and shading boxes: a frame of f columns.
void set_per_set(ColSet& cs, int f) {
  // The frame runs from x = 1 to right, so its two vertical edges lie right - 1 apart. Between f
  // columns there are f - 1 separators: three for a full set of four, none for a single column.
  const float right = COL_W * static_cast<float>(f) + cs.name_edge;
  cs.hrule[0].x2 = right;
  cs.hrule[1].spacing = right - 1.0f;
  cs.hrule[3].count = f - 1;
  cs.rrule[0].spacing = right - 1.0f;
  cs.rrule[2].count = f - 1;
  cs.rrule[3].x2 = right;
  cs.rrule[4].x2 = right;
  for (PRT_KEISEN& a : cs.ami) a.x2 = right;
}

}  // namespace

// The items keep pointers into cs and its buffers, not copies, so cs must outlive the printing.
// head[1] is left out here because prn_page_head fills it anew for each page.
void edit_head_texts(ColSet& cs, bool budget, bool joined) {
  pf::period_texts(cs, cs.report == 5020, budget, cs.date_style, cs.period_style, cs.general[pf::G_FROM_MARK],
                   cs.general[pf::G_TO_MARK], cs.from_text, cs.to_text, cs.joined);
  PRT_MOJI* h = cs.head;
  h[0].text = cs.title.qt_title;
  h[2].text = cs.general[pf::G_PAGE_MARK];
  h[3].text = cs.run.hojin.hn_name;
  h[4].text = cs.from_text;
  pf::copy_text(cs.unit_text, sizeof cs.unit_text, pf::unit_caption(cs));
  h[5].text = cs.unit_text;
  h[6].text = joined ? cs.joined : cs.to_text;
}

// cur_line = 1 is the mark of a page that holds nothing yet. The break checks and the head block
// both test for it.
void start_report(ColSet& cs) {
  cs.cur_line = 1.0f;
  cs.pages = 0;
  cs.foot_pages = 0;
  cs.name_width = cs.run.pbksout.pb_sou_kamoku;
  cs.total_width = cs.run.pbksout.pb_sou_goukei;
}

// Needs k12 to be set already. The rules are laid out for a full frame of four columns, and
// set_per_set later cuts their right edge and separator count to the columns of each set.
void set_templates(ColSet& cs) {
  const bool k = cs.k12;
  const int font = k ? 3 : 1;
  const float n = k ? 38.0f : 31.0f;  // the name column's right edge
  const float right = 4 * COL_W + n;  // a frame of four columns
  cs.name_edge = n;
  cs.colhead[0] = moji(1, 2, font, A_TEXT, 4, 30);
  // Each position owns four items: 4p + 1 for a heading of one line, at y = 2, and 4p + 2 onwards
  // for the stacked lines from y = 1. Position 1 therefore uses items 5 to 8, and item 0 is the
  // name column's heading.
  for (int p = 0; p < 4; ++p) {
    const float x = n + 0.5f + COL_W * static_cast<float>(p);
    cs.colhead[4 * p + 1] = moji(x, 2, font, A_TEXT, 4, HEAD_COLS);
    for (int l = 0; l < HEAD_LINES; ++l) cs.colhead[4 * p + 2 + l] = moji(x, 1.0f + l, font, A_TEXT, 0, 0);
  }
  cs.names[0] = moji(2, 1, font, A_TEXT, 4, 26);
  cs.names[1] = moji(2, 1, font, k ? pf::A_NAME : pf::A_TOTAL_NAME, 0, 0);
  cs.names[2] = moji(2, 1, font, k ? 0x1c8001 : pf::A_TOTAL_NAME, 0, 0);
  cs.names[3] = moji(2, 1, font, A_FOOTNOTE, 0, 0);
  cs.amount = moji(n + 2.0f, 1, font, A_TEXT, 0, 0);
  cs.hrule[0] = rule(1, 1, right, 1, 8, 2, 3);
  cs.hrule[1] = rule(1, 1, 1, 4, 8, 2, right - 1.0f);
  cs.hrule[2] = rule(n, 1, n, 4, 1, 1, 0);
  cs.hrule[3] = rule(n + COL_W, 1, n + COL_W, 4, 1, 3, COL_W);
  cs.rrule[0] = rule(1, 1, 1, 2, 8, 2, right - 1.0f);
  cs.rrule[1] = rule(n, 1, n, 2, 1, 1, 0);
  cs.rrule[2] = rule(n + COL_W, 1, n + COL_W, 2, 1, 3, COL_W);
  cs.rrule[3] = rule(1, 1, right, 1, 1, 1, 0);
  cs.rrule[4] = rule(1, 1, right, 1, 8, 1, 0);
  cs.rrule[5] = rule(n + 4.0f, 2, n + COL_W, 2, 1, 1, 0);
  cs.title_line = rule(1, 2, 1, 2, 8, 1, 0);
  cs.ami[0] = shade(2, 1, right);
  cs.ami[1] = shade(3, 1, right);
  cs.ami[2] = shade(2, n, right);
  cs.ami[3] = shade(3, n, right);
}

void set_font_pitch(ColSet& cs, int pitch) {
  if (cs.run.syskind == 12) {
    pf::font3_pitch_calls(pitch);
  } else {
    pf::font_pitch_calls(pitch);
  }
}

// A part of neither class gives -1, and the line loop passes over such a row without taking a
// line. The loop relies on this when it sets qk_chohyo to -1 after printing a footnote row.
int chk_gyo_kind(const ColSet& cs, int part) {
  switch (cs.mod->classify(part)) {
    case pf::LineClass::Data:
      return 0;
    case pf::LineClass::Foot:
      return 1;
    default:
      return -1;
  }
}

// ---- fitting ----------------------------------------------------------------

pf::OverAnswer set_gyo_pitch(ColSet& cs, int mask, const char* name) {
  (void)mask;  // the name of a split balance sheet's pass comes with it
  // Both pitches start from normal in every pass, so a stretch left by an earlier pass cannot
  // carry over.
  cs.data_pitch = cs.foot_pitch = pf::PITCH_NORMAL;
  pf::LineSource src;
  src.base = cs.rows;
  src.count = cs.nrows;
  src.stride = sizeof(DAT_KSKAMOKU);
  pf::cnt_gyo_kind(cs, src, cs.fit);
  const int total = cs.fit.data + cs.fit.foot + cs.fit.k81;
  cs.fit.capacity = pf::pass_capacity(cs, cs.fit);
  const int cap = cs.fit.capacity;
  // A one_page value of 2 counts only for report 5020, the same condition under which print_shori
  // asks for split passes.
  const bool must_fit = cs.one_page == 1 || (cs.report == 5020 && cs.one_page == 2);
  pf::OverAnswer a = pf::chk_gyo_over(cs, cs.fit, must_fit, name, cs.title.qt_title);
  // A short pass is spread over the whole page: with cap = 55 and total = 50 the pitch becomes 1.1
  // times normal. The division rounds down, so the stretched lines never need more than the height
  // of cap normal lines. A full or longer pass keeps the normal pitch.
  if (total > 0 && total < cap) cs.data_pitch = cap * pf::PITCH_NORMAL / total;
  if (total <= 0 && cs.fit.trail > 0 && cs.fit.trail < cap)
    cs.foot_pitch = cap * pf::PITCH_NORMAL / cs.fit.trail;
  // With no data lines, the stretch worked out from the total belongs to the footnote lines, so it
  // moves over to their pitch.
  if (cs.fit.data == 0 && cs.fit.foot + cs.fit.k81 > 0) cs.foot_pitch = cs.data_pitch;
  // Page number and mark appear only when the data lines exceed one page or the columns exceed one
  // set; five columns at four a set already need two. The x comes back from the template because
  // an earlier pass may have hidden the items.
  const bool numbers = cs.fit.data > cap || cs.ncols > cs.per_set;
  for (int i = 1; i <= 2; ++i) {
    if (numbers && cs.head_tpl)
      cs.head[i].x = cs.head_tpl[i].x;
    else
      pf::hide(cs.head[i]);
  }
  return a;
}

// ---- column sets ------------------------------------------------------------

void prn_kskamoku(ColSet& cs) {
  // Page counting restarts with each pass, not with each column set.
  cs.pages = 0;
  cs.foot_pages = 0;
  prn_retsu(cs, 0, cs.nrows, 0, cs.ncols, true);
}

void prn_retsu(ColSet& cs, int a, int b, int c, int d, bool e) {
  // every set from a new page: the new-page flag goes to each
  for (; c < d;) {
    cs.cur_line = 1.0f;
    // The last set takes what is left: six columns at four a set give f = 4 from c = 0, then f = 2
    // from c = 4. With c equal to d the loop prints nothing.
    const int f = d - c < cs.per_set ? d - c : cs.per_set;
    set_per_set(cs, f);
    if (cs.hooks->retsu_midasi)
      cs.hooks->retsu_midasi(cs, c, f);
    else
      set_retsu_midasi(cs, c, f);
    prn_kamoku_loop(cs, a, b, c, d, f, e);
    c += f;
  }
}

// Builds the heading items of one set in cs.work, where prn_koumoku_midasi prints them again at
// the top of each page of the set. Their texts must therefore lie in cs.htext and not in the local
// buffers.
void set_retsu_midasi(ColSet& cs, int c, int f) {
  cs.work[0] = cs.colhead[0];
  cs.work[0].text = cs.rmid[H_NAME];
  cs.work_cnt = 1;
  for (int p = 0; p < cs.per_set && p < SET_MAX; ++p) {
    char(*t)[HEAD_TEXT] = cs.htext[p];
    for (int l = 0; l < HEAD_LINES; ++l) t[l][0] = 0;
    if (p >= f) continue;
    // the items of position p: the template's of position 0, one column set further
    const float shift = COL_W * static_cast<float>(p < 4 ? 0 : p);
    // Positions 0 to 3 have template items of their own and no shift. Position 5, for example,
    // borrows the items of position 0 and moves them right by 5 * COL_W.
    const int q = p < 4 ? p : 0;
    auto add = [&](int item, const char* text, float dy) {
      PRT_MOJI m = cs.colhead[4 * q + item];
      m.x += shift;
      m.y += dy;
      m.text = const_cast<char*>(text);
      cs.work[cs.work_cnt++] = m;
    };
    const char* name = cs.hooks->col_name ? cs.hooks->col_name(cs, c + p) : "";
    char nm[HEAD_TEXT];
    pf::copy_text(nm, sizeof nm, name ? name : "");
    const int w = sjis_len(nm);
    if (w <= HEAD_COLS) {
      pf::copy_text(t[0], HEAD_TEXT, nm);
      add(1, t[0], 0.0f);
      continue;
    }
    char rest[HEAD_TEXT];
    // A name in two lines is lowered by half a line to sit in the middle of the three-line box, at
    // y = 1.5 and 2.5. One line stands at y = 2, and three lines fill y = 1, 2 and 3.
    RsbSplitText(nm, w, HEAD_COLS, t[0], rest);
    if (sjis_len(rest) <= HEAD_COLS) {
      pf::copy_text(t[1], HEAD_TEXT, rest);
      add(2, t[0], 0.5f);
      add(3, t[1], 0.5f);
    } else {
      // The second split starts in nm directly behind the bytes of t[0], so it depends on t[0]
      // being an unaltered beginning of nm.
      const char* remainder = nm + strlen(t[0]);
      RsbSplitText(remainder, sjis_len(remainder), HEAD_COLS, t[1], t[2]);
      add(2, t[0], 0.0f);
      add(3, t[1], 0.0f);
      add(4, t[2], 0.0f);
    }
  }
}

// Prints rows a to b - 1 for one column set, group by group. The group size is taken once, at its
// first row, and the keep-together check runs there too; the other rows of the group break only
// when the page is full.
void prn_kamoku_loop(ColSet& cs, int a, int b, int c, int d, int f, bool e) {
  (void)d;
  // 1 while the last printed line was a data line, so that the table still needs its bottom rule;
  // prn_last_sen draws nothing for 0.
  int after = 0;
  cs.origin_y = body_origin_y(cs);
  for (int i = a; i < b;) {
    int step = 1;
    const DAT_KSKAMOKU& first_row = cs.rows[i];
    // a rule-only line at a page top or past the last line is dropped,
    // except as the first line of a set
    if (e || (cs.cur_line > 1.0f && cs.cur_line <= cs.last) || first_row.qk_seisitu != KIND_RULE) {
      int force = 0;
      step = get_group_cnt(cs, i, b, &force);
      for (int j = i; j < i + step; ++j) {
        DAT_KSKAMOKU& row = cs.rows[j];
        const int cls = chk_gyo_kind(cs, row.qk_chohyo);
        if (cls == 0) {
          // The set's first page is started only when a printable row turns up, so a set without
          // any leaves no empty page.
          if (e) {
            new_page(cs);
            e = false;
          }
          if (cs.cur_line > cs.last) new_page(cs);
          if (j == i) chk_kaipage(cs, step, after);
          // This test comes after both break checks, since either may have started a page. The
          // head block moves cur_line to the first body line, which keeps it from running twice on
          // a page.
          if (cs.cur_line <= 1.0f) prn_head_block(cs);
          // Values 1 to 4 choose one of the four shading boxes; anything else leaves the line
          // plain. Shading goes down before rules and text, and on the first body line the top
          // rule is put down again after it.
          const int s = pf::atoi_field(row.qk_ami, sizeof row.qk_ami);
          if (s >= 1 && s <= 4) {
            PrtPutKeisen(1.0f, pos(cs), 1, &cs.ami[s - 1]);
            if (cs.cur_line == cs.first) PrtPutKeisen(1.0f, pos(cs), 1, &cs.rrule[4]);
          }
          prn_gyo_sen(cs, j, a);
          if (row.qk_seisitu != KIND_RULE) {
            set_kamoku_name(cs, row, cs.name_width);
            prn_kingaku(cs, row, c, f);
          }
          prn_last_sen(cs, after, 0);
          next_gyo(cs);
          after = 1;
        } else if (cls == 1) {
          if (e) {
            new_page(cs);
            e = false;
          }
          // The table is closed before the page check, while cur_line still refers to the page
          // that holds its last data line.
          prn_last_sen(cs, after, 1);
          if (cs.cur_line > cs.last) new_page(cs);
          if (j == i) chk_kaipage_kya(cs, step, after, force);
          if (cs.cur_line <= 1.0f) set_page_origin(cs);
          prn_goukei_gyo(cs, row);
          // The mark goes on the pass's own copy of the row, so the run's summary rows stay as
          // they were for another pass.
          row.qk_chohyo = -1;  // printed: the later sets leave it out
          after = 0;
        }
      }
    }
    i += step;
  }
  prn_last_sen(cs, after, 1);
}

// ---- pass rows ------------------------------------------------------------------

namespace {

// Makes room for one more row. If realloc fails, the old block stays in cs.rows, so the rows taken
// so far can still be released by free_pass.
bool grow_rows(ColSet& cs, const char* label) {
  void* n = realloc(cs.rows, sizeof(DAT_KSKAMOKU) * (static_cast<size_t>(cs.nrows) + 1));
  if (!n) {
    RcmPutLog(cs.mod->id, "get_kskamoku", label, -1);
    return false;
  }
  cs.rows = static_cast<DAT_KSKAMOKU*>(n);
  return true;
}

}  // namespace

DAT_KINGAKU* take_row(ColSet& cs, const DAT_KSKAMOKU& src, int k) {
  if (!grow_rows(cs, "realloc_DAT_KSKAMOKU")) return nullptr;
  DAT_KSKAMOKU& row = cs.rows[cs.nrows];
  // Only the record part is copied. Copying the whole row would also copy its cell pointer, and
  // two rows would then own the same block.
  memcpy(static_cast<DBR_KSKAMOKU*>(&row), static_cast<const DBR_KSKAMOKU*>(&src), sizeof(DBR_KSKAMOKU));
  row.ks_kingaku = nullptr;  // nothing to free until its cells exist
  // The row counts before its cells are allocated; if that allocation fails, free_pass still
  // visits it and finds a null pointer.
  cs.nrows += 1;
  auto* cells = static_cast<DAT_KINGAKU*>(malloc(sizeof(DAT_KINGAKU) * static_cast<size_t>(k)));
  if (!cells) {
    RcmPutLog(cs.mod->id, "get_kskamoku", "malloc_DAT_KINGAKU", -1);
    return nullptr;
  }
  memcpy(cells, src.ks_kingaku, sizeof(DAT_KINGAKU) * static_cast<size_t>(k));
  row.ks_kingaku = cells;
  return cells;
}

// Adds a zeroed end row without raising nrows, so loops over nrows never reach it.
bool close_rows(ColSet& cs) {
  if (!grow_rows(cs, "realloc_DAT_KSKAMOKU_Y")) return false;
  memset(&cs.rows[cs.nrows], 0, sizeof(DAT_KSKAMOKU));
  return true;
}

// ---- keep-together ------------------------------------------------------------

int get_group_cnt(const ColSet& cs, int i, int end, int* force) {
  *force = 0;
  // Data rows with a blank key stand alone, while neighbouring equal keys form a group: blank, A,
  // A, B gives sizes 1, 2, 1. Footnote rows with blank keys do group together and set force. The
  // result is at least 1, which the line loop needs to move on.
  const DAT_KSKAMOKU& r = cs.rows[i];
  const int cls = chk_gyo_kind(cs, r.qk_chohyo);
  if (cls == 0) {
    if (blank_key(r)) return 1;
    int n = 0;
    while (i + n < end && chk_gyo_kind(cs, cs.rows[i + n].qk_chohyo) == 0 && same_key(cs.rows[i + n], r)) ++n;
    return n;
  }
  if (cls == 1) {
    int n = 0;
    while (i + n < end && chk_gyo_kind(cs, cs.rows[i + n].qk_chohyo) == 1 && same_key(cs.rows[i + n], r)) ++n;
    if (blank_key(r)) *force = 1;
    return n;
  }
  return 1;
}

void chk_kaipage(ColSet& cs, int n, int after) {
  // only a page that holds lines breaks: a long group at a page top flows on
  if (cs.cur_line > 1.0f && cs.cur_line - 1.0f + static_cast<float>(n) > cs.last) {
    prn_last_sen(cs, after, 1);
    new_page(cs);
  }
}

// With force set, a group of blank-key footnotes moves to a new page whenever the current one
// holds lines, even if it would fit. No bottom rule is drawn here since the line loop has already
// closed the table.
void chk_kaipage_kya(ColSet& cs, int n, int after, int force) {
  (void)after;
  if (cs.cur_line > 1.0f && (force == 1 || cs.cur_line - 1.0f + static_cast<float>(n) > cs.last))
    new_page(cs);
}

// ---- pages ----------------------------------------------------------------------

void prn_head_block(ColSet& cs) {
  prn_page_head(cs);
  if (cs.hooks->koumoku_midasi)
    cs.hooks->koumoku_midasi(cs);
  else
    prn_koumoku_midasi(cs);
  cs.origin_y = body_origin_y(cs);
  // Header and headings are printed from HEAD_Y at normal pitch. The origin then moves to the top
  // of the body before the data pitch is set, so a stretched pitch spreads the rows without
  // pulling them away from the headings.
  PrtSetOrigin(pf::origin_x(cs), cs.origin_y);
  set_font_pitch(cs, cs.data_pitch);
}

void prn_page_head(ColSet& cs) {
  PrtSetOrigin(pf::origin_x(cs), pf::HEAD_Y);
  set_font_pitch(cs, pf::PITCH_NORMAL);
  // Pages that begin with footnotes have no header and are not counted: with pages = 5 and
  // foot_pages = 1 the printed number is 4.
  cs.page_no = cs.pages - cs.foot_pages;
  // The number item takes the address of the integer itself in its text pointer, so page_no has to
  // be a member that lasts and not a local.
  cs.head[1].text = reinterpret_cast<char*>(&cs.page_no);
  PrtPutMoji(1.0f, 1.0f, HEAD_ITEMS, cs.head);
  if (pf::shown(cs.head[0])) pf::prn_title_line(cs.title.qt_title, cs.head[0].width, cs.title_line);
  cs.cur_line = cs.first - cs.head_back;
}

void prn_koumoku_midasi(ColSet& cs) {
  PrtPutKeisen(1.0f, cs.cur_line, 4, cs.hrule);
  PrtPutMoji(1.0f, cs.cur_line, cs.work_cnt, cs.work);
  cs.cur_line = cs.first;
}

void set_page_origin(ColSet& cs) {
  // a page that begins with footnote lines: no header, no column headings
  cs.origin_y = cs.fit.data == 0 ? pf::HEAD_Y : body_origin_y(cs);
  PrtSetOrigin(pf::origin_x(cs), cs.origin_y);
  set_font_pitch(cs, cs.foot_pitch);
  cs.foot_pitch = pf::PITCH_NORMAL;  // only the first footnote page is stretched
  cs.foot_pages += 1;
}

void new_page(ColSet& cs) {
  if (cs.hooks->page_start) {
    cs.hooks->page_start(cs);
  } else {
    pf::new_page(cs, 0);
  }
  cs.cur_line = 1.0f;  // the page head comes next
}

void next_gyo(ColSet& cs) {
  cs.cur_line += 1.0f;
}

float get_gyo_pos(const ColSet& cs, float line, float first) {
  return cs.origin_y == body_origin_y(cs) ? line - first + 1.0f : line;
}

// ---- lines --------------------------------------------------------------------------

void prn_gyo_sen(ColSet& cs, int j, int a) {
  PrtPutKeisen(1.0f, pos(cs), 3, cs.rrule);
  // '1' asks for a rule above the row, '2' for one above and one below; the lower one is drawn as
  // the upper rule of the next row. The test j > a keeps the look back inside the range, and the
  // first body line needs no rule under the headings.
  const char o = cs.rows[j].qk_outsen[0];
  if (cs.cur_line > cs.first && (o == '1' || o == '2' || (j > a && cs.rows[j - 1].qk_outsen[0] == '2')))
    PrtPutKeisen(1.0f, pos(cs), 1, &cs.rrule[3]);
}

void prn_last_sen(ColSet& cs, int after, int mode) {
  if (after != 1) return;
  if (mode == 0) {
    if (cs.cur_line + 1.0f > cs.last)
      PrtPutKeisen(1.0f, get_gyo_pos(cs, cs.cur_line + 1.0f, cs.first), 1, &cs.rrule[4]);
  } else if (cs.cur_line > 1.0f) {
    PrtPutKeisen(1.0f, pos(cs), 1, &cs.rrule[4]);
  }
}

void set_kamoku_name(ColSet& cs, const DBR_KSKAMOKU& row, int default_width) {
  const int m = cs.k12 ? 36 : 24;
  // qk_ryotan is tested first, so it wins when both fields hold 99. The chosen item is a copy, and
  // fitting the name leaves the template unchanged.
  PRT_MOJI item = row.qk_ryotan == 99 ? cs.names[2] : row.qk_michi == 99 ? cs.names[0] : cs.names[1];
  pf::set_kamoku_name(row, item, cs.name_buf, default_width, pf::NameRule{28, 26, m, m, false});
  PrtPutMoji(1.0f, pos(cs), 1, &item);
}

void prn_kingaku(ColSet& cs, const DAT_KSKAMOKU& row, int c, int f) {
  if (row.qk_gakuout[0] != '1' || !row.ks_kingaku) return;
  for (int i = 0; i < f; ++i) {
    const DAT_KINGAKU& cell = row.ks_kingaku[c + i];
    // An unflagged cell stays blank, whereas a flagged cell is printed even when its amount is
    // zero.
    if (cell.kg_flg == 0) continue;
    pf::edit_kingaku2_fugo(cs, cs.amount_buf, cell.kg_kingaku, cell.kg_kingaku, cs.unit, AMOUNT_WIDTH,
                           row.qk_sankaku[0]);
    PRT_MOJI item = cs.amount;
    item.text = cs.amount_buf;
    PrtPutMoji(COL_W * static_cast<float>(i), pos(cs), 1, &item);
  }
}

// Totals take their amount from the row's own qk_kingaku1, not from its cells, and print it in the
// first amount column. Each printed kind moves cur_line on by itself.
void prn_goukei_gyo(ColSet& cs, const DAT_KSKAMOKU& row) {
  PRT_MOJI item = cs.amount;
  item.text = cs.amount_buf;
  switch (row.qk_seisitu) {
    case KIND_TOTAL:
      set_kamoku_name(cs, row, cs.total_width);
      if (row.qk_outsen[0] == '1' || row.qk_outsen[0] == '2') PrtPutKeisen(0.0f, pos(cs), 1, &cs.rrule[5]);
      pf::edit_kingaku2_fugo(cs, cs.amount_buf, row.qk_kingaku1, row.qk_kingaku1, cs.unit, AMOUNT_WIDTH, '0');
      PrtPutMoji(0.0f, pos(cs), 1, &item);
      next_gyo(cs);
      break;
    case KIND_TOTAL2:
      set_kamoku_name(cs, row, cs.total_width);
      edit_kingaku_hasu2(cs, cs.amount_buf, row.qk_kingaku1, HASU_WIDTH);
      PrtPutMoji(0.0f, pos(cs), 1, &item);
      next_gyo(cs);
      break;
    case KIND_FOOTNOTE:
      // The footnote's number is stored as text in the account code field; text that is not a
      // number gives 0.
      prn_kya_moji(cs,
                   atol(std::string(row.qk_kscode, strnlen(row.qk_kscode, sizeof row.qk_kscode)).c_str()));
      next_gyo(cs);
      break;
    default:
      break;  // takes no line
  }
}

// A failed read is logged and prints an empty text, and the caller still counts the line.
void prn_kya_moji(ColSet& cs, long number) {
  DAT_KSSOKYA rec{};
  const int rc = RdbGetKsSokya(&rec, number);
  cs.kya_buf[0] = 0;
  if (rc != 0)
    RcmPutLog(cs.mod->id, "prn_kya_moji", "RdbGetKsSokya", rc);
  else
    pf::copy_text(cs.kya_buf, sizeof cs.kya_buf, rec.ky_text);
  PRT_MOJI item = cs.names[3];
  item.text = cs.kya_buf;
  PrtPutMoji(1.0f, pos(cs), 1, &item);
}

void edit_kingaku_hasu2(const ColSet& cs, char* out, double amount, int width) {
  pf::edit_kingaku_hasu2(cs, out, amount, width, cs.rmid[H_POINT], cs.rmid[H_SUFFIX]);
}

// ===========================================================================
// The module
// ===========================================================================

namespace {

using pf::A_NUMBER;

constexpr auto& kGeneral = pf::STATEMENT_GENERAL;  // general headings (set 0)
using pf::G_FROM_MARK;
using pf::G_PAGE_MARK;
using pf::G_TO_MARK;
// The report set: name column, net total, second amounts, the hundredths' captions.
constexpr short kReportHeads[5] = {101, 102, 103, 202, 203};

using pf::moji_at;
// Page header: title, page number and mark, corporation, period from, unit
// caption, period to; system kind 11 and system kind 12.
constexpr PRT_MOJI kHead11[HEAD_ITEMS] = {
    moji_at(1, 1, 2, A_TEXT, 4, 3, 106), moji_at(100, 1, 1, A_NUMBER, 0, 0, 0, 0x8000),
    moji_at(105, 1, 1, A_TEXT, 0, 0),    moji_at(1, 3, 1, A_TEXT, 4, 3, 107),
    moji_at(87, 3, 1, A_TEXT, 0, 0),     moji_at(69, 4, 1, A_TEXT, 8, 3, 16),
    moji_at(87, 4, 1, A_TEXT, 0, 0),
};
constexpr PRT_MOJI kHead12[HEAD_ITEMS] = {
    moji_at(1, 1, 2, A_TEXT, 4, 3, 113), moji_at(107, 1, 3, A_NUMBER, 0, 0, 0, 0x8000),
    moji_at(112, 1, 3, A_TEXT, 0, 0),    moji_at(1, 3, 3, A_TEXT, 4, 3, 114),
    moji_at(94, 3, 3, A_TEXT, 0, 0),     moji_at(76, 4, 3, A_TEXT, 8, 3, 16),
    moji_at(94, 4, 3, A_TEXT, 0, 0),
};

// Declared ahead because the hook table needs the address of col_name, and the constructor of Rec
// in turn needs the hook table.
struct Rec;
const char* col_name(Rec& r, int c);

const pf::Module kModule = {
    .id = "rv6740",
    .origin_x = {{{576, 576, 576, 576}, {6144, 6144, 6144, 6144}},
                 {{576, 576, 576, 576}, {6144, 6144, 6144, 6144}}},
    .first_line = 8.0f,
    .last_line = {62.0f, 62.0f},
    .general = kGeneral,
    .general_count = pf::STATEMENT_GENERAL_COUNT,
    .capacity_extra = 1,
    .set_font_pitch = pf::hook<rv6740::set_font_pitch>,
};

const Hooks kHooks = {.col_name = pf::hook<col_name>};

// ss_bs and sum_rows are borrowed from the caller's parameters and are not freed here. rows and
// cols belong to the pass and are released by free_pass.
struct Rec : ColSet {
  Rec() : ColSet(kModule, kHooks) {}
  // summary data of the run
  const DBC_SOKATU* ss_bs = nullptr;
  int ss_bs_cnt = 0;
  const DAT_KSKAMOKU* sum_rows = nullptr;
  int sum_cnt = 0;
  // the pass columns
  DBC_SOKATU* cols = nullptr;

  short sheet_pos = 0;  // setting of the sheet position
};

// One record serves all calls and keeps its values between them, so each run has to set again
// whatever it reads.
Rec& rec() {
  static Rec r;
  return r;
}

const char* col_name(Rec& r, int c) {
  return (r.cols && c >= 0 && c < r.ncols) ? r.cols[c].ss_name : "";
}

// ---- set-up ---------------------------------------------------------------------------

void get_unaiyou(Rec& r) {
  auto read = [&](short code) -> short { return code == 0 ? 0 : pf::get_unaiyou(r, code); };
  r.head_style = read(3780);
  r.period_style = read(3790);
  r.one_page = read(r.run.a_code);
  r.sheet_pos = read(r.run.b_code);
  r.date_style = read(1010);
  r.period_place = r.run.syskind == 12 ? read(4530) : 0;
}

void get_midasi(Rec& r) {
  pf::get_general(r);
  memset(r.rmid, 0, sizeof r.rmid);
  pf::get_midasi(r, "get_midasi1", static_cast<short>(r.midasi_set), kReportHeads, 5, r.rmid);
}

void set_prt_men(Rec& r) {
  // any other sheet-position value places the report as 3 does
  const short s = (r.sheet_pos == 1 || r.sheet_pos == 2) ? r.sheet_pos : 3;
  pf::set_prt_men(r, r.run.layout, r.run.prev, s);
}

void set_gyo_limit(Rec& r) {
  const bool k12 = r.run.syskind == 12;
  r.head_tpl = k12 ? kHead12 : kHead11;
  // The header items are copied afresh each time, since the changes below, such as moving a line
  // up by one, would otherwise add up from run to run.
  pf::copy_item(r.head, r.head_tpl, sizeof(PRT_MOJI), HEAD_ITEMS);
  pf::set_gyo_limit(r);
  if (r.report == 5020 && r.head_style == 3) {
    r.first -= 1.0f;
    r.head[5].y -= 1.0f;
    r.head[6].y -= 1.0f;
  }
  r.capacity = static_cast<int>(r.last - r.first) + 1;
  if (r.head_style == 1) {
    r.head[3].place = 0;
  } else if (r.head_style == 2) {
    r.head[3].place = 4;
    r.head[3].width = k12 ? 113 : 106;
  } else {
    pf::hide(r.head[3]);
  }
  if (k12) {
    // System kind 12 prints the period as one joined text in head[6], so the separate from text is
    // not shown.
    pf::hide(r.head[4]);
    r.head[5].x = 1.0f;
    r.head[5].place = 8;
    r.head[5].width = 113;
    r.head[6].x = 1.0f;
    if (r.period_place == 1) {
      r.head[6].place = 8;
      r.head[6].width = 97;
    } else {
      r.head[6].place = 4;
      r.head[6].width = 113;
    }
  }
}

void edit_midasi_text(Rec& r) {
  edit_head_texts(r, r.report == 5080, r.run.syskind == 12);
}

// The order matters: templates need k12, the sheet position and header styles must be read before
// set_prt_men and set_gyo_limit use them, and the texts go in last because set_gyo_limit
// overwrites the header items with the template.
void initial_shori(Rec& r) {
  r.k12 = r.run.syskind == 12;
  set_templates(r);
  if (r.k12) pf::make_fonts_90(2);
  pf::read_title(r);
  get_unaiyou(r);
  get_midasi(r);
  set_prt_men(r);
  set_gyo_limit(r);
  edit_midasi_text(r);
  start_report(r);
}

// ---- the rows and columns of a pass -------------------------------------------------

// Statement part of a section bit.
int get_kskamoku_type(int bit) {
  // Bit 2 of the mask, for example, selects part 22. Bits beyond the table give 0, which
  // get_kskamoku skips.
  static const int kParts[11] = {21, 31, 22, 32, 23, 33, 24, 34, 1, 2, 12};
  return (bit >= 0 && bit < 11) ? kParts[bit] : 0;
}

void free_pass(Rec& r) {
  // the rows taken so far (the sentinel has no cells)
  if (r.rows) {
    for (int i = 0; i < r.nrows; ++i) free_ptr(&r.rows[i].ks_kingaku);
  }
  free_ptr(&r.rows);
  free_ptr(&r.cols);
  r.nrows = 0;
  r.ncols = 0;
}

bool grow(Rec& r, void** p, size_t size, const char* label) {
  void* n = realloc(*p, size);
  if (!n) {
    RcmPutLog(r.mod->id, "get_kskamoku", label, -1);
    return false;
  }
  *p = n;
  return true;
}

// A column entry with no unit (net total, second amounts): its name and 1-based position.
bool add_col(Rec& r, const DBC_SOKATU* unit, const char* name, const char* label) {
  void* p = r.cols;
  if (!grow(r, &p, sizeof(DBC_SOKATU) * static_cast<size_t>(r.ncols + 1), label)) return false;
  r.cols = static_cast<DBC_SOKATU*>(p);
  DBC_SOKATU& c = r.cols[r.ncols];
  if (unit) {
    c = *unit;
  } else {
    memset(&c, 0, sizeof c);
    pf::copy_text(c.ss_name, sizeof c.ss_name, name);
    c.ss_out = static_cast<short>(r.ncols + 1);
  }
  r.ncols += 1;
  return true;
}

// The pass rows of the mask (copies with their own cells, the amount-2 cell
// negated) and the columns that have a flagged cell; the number of rows, or
// 0 when fewer than three columns remain (or on failure, logged).
int get_kskamoku(Rec& r, const char* type, const char* ptr, int mask) {
  // The K cells of a source row are the net total in cell 0, the units in cells 1 to K - 2 and the
  // second amount in cell K - 1. Fewer than three cells would leave no unit.
  const int K = r.ss_bs_cnt;
  if (K < 3 || !r.sum_rows) return 0;
  for (int bit = 0; bit < 16; ++bit) {
    if (!(mask & (1 << bit))) continue;
    const int part = get_kskamoku_type(bit);
    if (part == 0) continue;
    for (int s = 0; s < r.sum_cnt; ++s) {
      const DAT_KSKAMOKU& src = r.sum_rows[s];
      if (src.qk_chohyo != part || src.qk_type[0] != type[0] || src.qk_ptrcode[0] != ptr[0] ||
          !src.ks_kingaku)
        continue;
      // Only the unit cells decide: a row flagged solely in its net total or second amount is left
      // out.
      bool flagged = false;
      for (int c = 1; c <= K - 2; ++c) flagged = flagged || src.ks_kingaku[c].kg_flg != 0;
      if (!flagged) continue;
      DAT_KINGAKU* cells = take_row(r, src, K);
      if (!cells) return 0;
      kingaku_calc(1, &r.zero, &src.ks_kingaku[K - 1].kg_kingaku, &cells[K - 1].kg_kingaku);
    }
  }
  if (!close_rows(r)) return 0;
  const bool k11 = r.run.syskind == 11;
  int first_unit, last_unit;
  if (k11) {
    if (!add_col(r, nullptr, r.rmid[H_NET], "malloc_DBC_SOKATU")) return 0;
    first_unit = 1;
    last_unit = K - 2;
  } else {
    // every other kind: the net total goes last
    for (int i = 0; i < r.nrows; ++i) {
      // Rotates each row left by one. For K = 5, net, u1, u2, u3, second becomes u1, u2, u3,
      // second, net, so the units now lie in cells 0 to K - 3.
      DAT_KINGAKU* k = r.rows[i].ks_kingaku;
      const DAT_KINGAKU net = k[0];
      for (int c = 0; c <= K - 2; ++c) k[c] = k[c + 1];
      k[K - 1] = net;
    }
    first_unit = 0;
    last_unit = K - 3;
  }
  for (int c = first_unit; c <= last_unit; ++c) {
    bool used = false;
    for (int i = 0; i < r.nrows && !used; ++i) used = r.rows[i].ks_kingaku[c].kg_flg != 0;
    if (!used) continue;
    // Used columns close up to the left over unused ones. On kind 11 with K = 5 and unit 2 unused,
    // the cells of unit 3 move from 3 to 2. m never exceeds c, so only columns already dealt with
    // are overwritten.
    const int m = r.ncols;
    if (m < c)
      for (int i = 0; i < r.nrows; ++i) r.rows[i].ks_kingaku[m] = r.rows[i].ks_kingaku[c];
    // After the rotation cell c belongs to unit c + 1, hence the different index for the kinds
    // other than 11.
    if (!add_col(r, &r.ss_bs[k11 ? c : c + 1], nullptr, "realloc_DBC_SOKATU_0")) return 0;
  }
  const int c = last_unit + 1;  // the amount-2 cell
  const int m = r.ncols;
  if (m < c) {
    for (int i = 0; i < r.nrows; ++i) {
      DAT_KINGAKU* k = r.rows[i].ks_kingaku;
      // The second amount must move before the net total: when m + 1 equals c, the next assignment
      // overwrites k[c].
      k[m] = k[c];
      if (!k11) k[m + 1] = k[c + 1];
    }
  }
  if (!add_col(r, nullptr, r.rmid[H_SECOND], "realloc_DBC_SOKATU_1")) return 0;
  if (!k11 && !add_col(r, nullptr, r.rmid[H_NET], "realloc_DBC_SOKATU_2")) return 0;
  // Net total and second amounts are always added, so three columns mean that at least one unit
  // has something to show.
  return r.ncols >= 3 ? r.nrows : 0;
}

// ---- the passes ----------------------------------------------------------------------

void print_shori(Rec& r, const char* type, const char* ptr, int mask) {
  pf::PassSpec passes[2];
  const int n = pf::split_passes(r, r.report == 5020 && r.one_page == 2, pf::BS_ASSETS, pf::BS_LIAB, passes);
  // An undivided report uses the caller's mask; split passes keep the masks that split_passes gave
  // them.
  if (n == 1) passes[0].mask = mask;
  for (int p = 0; p < n; ++p) {
    free_pass(r);
    // One-byte blocks serve as starting points that take_row and add_col enlarge. A failed
    // allocation skips this pass only, and the next one is still tried.
    r.rows = static_cast<DAT_KSKAMOKU*>(malloc(1));
    if (!r.rows) {
      RcmPutLog(r.mod->id, "print_shori", "malloc_DAT_KSKAMOKU", -1);
      continue;
    }
    r.cols = static_cast<DBC_SOKATU*>(malloc(1));
    if (!r.cols) {
      RcmPutLog(r.mod->id, "print_shori", "malloc_DBC_SOKATU", -1);
      free_pass(r);
      continue;
    }
    if (get_kskamoku(r, type, ptr, passes[p].mask) > 0) {
      const pf::OverAnswer a = set_gyo_pitch(r, passes[p].mask, passes[p].name);
      if (a.action == pf::OverAnswer::Exit) {
        // The pass is released before LsExitProcess, since the release at the end of the loop
        // would not be reached after an exit.
        free_pass(r);
        LsExitProcess(a.code);
      }
      prn_kskamoku(r);
    }
    free_pass(r);
  }
}

}  // namespace

}  // namespace rv6740

int rv6740_main(PRT_PARAM* pp, PRT_CHOHYO* pc, char* from_date, char* to_date) {
  using namespace rv6740;
  // Only the layout offsets 100 and 300 are handled; any other returns 0 before the shared record
  // is touched.
  int base;
  if (pc->pc_layout_ofs == 100)
    base = 560;
  else if (pc->pc_layout_ofs == 300)
    base = 460;
  else
    return 0;
  Rec& r = rec();
  pf::copy_run(r, pp, pc, from_date, to_date, 4);
  r.report = r.run.chohyo;
  // For report 5020 with a layout offset of 100 this gives 5020 + 100 + 560 + 30 = 5710.
  // get_midasi narrows the sum to a short, so it has to stay within that range.
  r.midasi_set = r.run.chohyo + r.run.layout_ofs + base + (r.run.chohyo == 5020 ? 30 : 0);
  r.ss_bs = pp->pp_ss_bs;
  r.ss_bs_cnt = pp->pp_ss_bs_cnt;
  r.sum_rows = pp->pp_kskamoku;
  r.sum_cnt = pp->pp_kskamoku_cnt;
  initial_shori(r);
  print_shori(r, r.run.type, r.run.ptrcode, r.run.mask);
  return pf::result(r);
}
