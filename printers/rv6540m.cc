// Fixed-form statements (5080, 5070, 5090): the form template and its
// matching, the print lines, the vertical headings and the heading-column
// rules; then the printer over the print family, its tables first.
#include "rv6540m.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "master_records.h"
#include "novik_util.h"
#include "novikprt.h"
#include "noviksys.h"
#include "novikwin.h"
#include "novrdb.h"
#include "novrps.h"
#include "novrsb.h"
#include "print_family.h"
#include "prt_param.h"
#include "rv6540.h"
#include "statement_data.h"

namespace rv6540m {

namespace {

constexpr const char kModuleId[] = "rv6540m";
// idxｵｰﾊﾞｰ (half-width katakana)
constexpr const char kIdxOver[] = "idx\xb5\xb0\xca\xde\xb0";
// 指導指針
constexpr const char kShido[] = "\x8e\x77\x93\xb1\x8e\x77\x90\x6a";

// One template row: the KIND_61 line at level sub that is the occ-th of its level ends a group.
// Flag 1 ends a group in the inner heading column, flag 2 one in the outer column, and flag 3 is a
// line with no vertical heading beside it. parent is the entry of the enclosing outer group,
// heading an index into the vertical headings (-1 for none), and target the entry whose line gets
// the blank lines before it. The three zeros are rows, top and gap, which chk_kotei_form works
// out.
constexpr KOTEI_FORM E(int sub, int occ, int flag, int parent, int heading, int target) {
  return KOTEI_FORM{KIND_61, sub, occ, flag, parent, heading, target, 0, 0, 0};
}
// The negative kind stops the loops over the template. The flag of -1 counts too: after the last
// entry is matched it becomes col_state, and a page end then draws no verticals for the heading
// columns.
constexpr KOTEI_FORM END(int occ = -1) {
  return KOTEI_FORM{-1, -1, occ, -1, 0, 0, 0, 0, 0, 0};
}
constexpr KOTEI_FORM NONE = KOTEI_FORM{-1, 0, 0, 0, 0, 0, 0, 0, 0, 0};

bool is_fund(int report) {
  return report == 5080 || report == 5070;
}

// The text and character count of a vertical heading; none when the table
// or the index is missing.
const char* tate_text(const Form& f, int heading, int* chars) {
  *chars = 0;
  // Entries without a heading carry -1 and come out here with no text and a count of 0. 10 is the
  // highest heading index in the template.
  if (!f.tate || heading < 0 || heading > 10) return "";
  if (f.tate[heading].count > 0) *chars = f.tate[heading].count;
  return f.tate[heading].text ? f.tate[heading].text : "";
}

int tate_chars(const Form& f, int heading) {
  int c;
  tate_text(f, heading, &c);
  return c;
}

// This is the form's own copy, not the constant template, because chk_kotei_form writes rows, top
// and gap into it.
KOTEI_FORM* block(Form& f) {
  return f.tbl[f.block];
}

}  // namespace

// clang-format off
const KOTEI_FORM kKoteiFormTbl[FORM_BLOCKS][FORM_ENTRIES] = {
    {   //  sub occ flag parent heading target
        E(9,  1, 1,  2,  0,  0),
        E(9,  2, 1,  2,  1,  1),
        E(12, 1, 2, -1,  2,  1),
        E(9,  1, 1,  5,  0,  3),
        E(9,  2, 1,  5,  1,  4),
        E(12, 2, 2, -1,  3,  4),
        E(9,  1, 1,  8,  0,  6),
        E(9,  2, 1,  8,  1,  7),
        E(12, 3, 2, -1,  4,  7),
        E(9,  1, 1, 11,  0,  9),
        E(9,  2, 1, 11,  1, 10),
        E(12, 4, 2, -1,  5, 10),
        E(14, 1, 3, -1, -1, 12),
        E(16, 1, 3, -1, -1, 13),
        END(),
        NONE,
        NONE,
    },
    {
        E(9,  1, 1,  2,  0,  0),
        E(9,  2, 1,  2,  1,  1),
        E(12, 1, 2, -1,  6,  1),
        E(9,  1, 1,  5,  0,  3),
        E(9,  2, 1,  5,  1,  4),
        E(12, 2, 2, -1,  7,  4),
        E(9,  1, 1,  8,  0,  6),
        E(9,  2, 1,  8,  1,  7),
        E(12, 3, 2, -1,  8,  7),
        E(14, 1, 3, -1, -1,  9),
        E(9,  1, 1, 12,  0, 10),
        E(9,  2, 1, 12,  1, 11),
        E(12, 4, 2, -1,  9, 11),
        E(15, 1, 3, -1, -1, 13),
        E(18, 1, 2, -1, 10, 14),
        END(0),
        NONE,
    },
};
// clang-format on

void set_form(Form& f, int report, int setting1040, int shido, const TATE_MIDASI* tate) {
  // The form sits in a static record and outlasts a run, so the template is copied once and later
  // runs work on the same copy. The computed fields are cleared by chk_kotei_form instead.
  if (!f.tbl_ready) {
    memcpy(f.tbl, kKoteiFormTbl, sizeof f.tbl);
    f.tbl_ready = true;
  }
  f.report = report;
  f.block = is_fund(report) ? 0 : 1;
  f.setting = setting1040;
  // With setting 2 the form begins at entry 0. With another value the first outer group, entries 0
  // to 2, is left out and entry 3 is the first one looked for. expected starts at the same entry
  // because printing walks the template in the order the matching did.
  f.start = setting1040 == 2 ? 0 : 3;
  f.expected = f.start;
  f.shido = shido;
  // the pattern is the run's, so the change stays
  if (shido) {
    // Entry 14 of the 5090 block changes from an outer group with heading 10 to a flag-3 line, so
    // it gets no vertical text, no blank lines and no vertical rule beside it.
    f.tbl[1][14].flag = 3;
    f.tbl[1][14].heading = -1;
  }
  f.tate = tate;
  // x 4.5 is the right edge of the outer heading column and x 8.0 that of the inner one. The y
  // values are only fillers, as prn_kugiri_sen sets both ends on its copy.
  f.outer_rule = PRT_KEISEN{PRT_KEISEN_LINE, 0, 4.5f, 1.0f, 4.5f, 2.0f, 1, 1, 0.0f, 0};
  f.inner_rule = PRT_KEISEN{PRT_KEISEN_LINE, 0, 8.0f, 1.0f, 8.0f, 2.0f, 1, 1, 0.0f, 0};
  f.col_state = 1;
  new_page_rows(f);
  f.a = f.b = f.c = f.d = 0;
}

// The heading-column verticals of a page start at row 2, below the column-heading line. The
// character counters a to d are left alone here, so a vertical heading cut by a page break carries
// on with its next character.
void new_page_rows(Form& f) {
  f.outer_row = 2.0f;
  f.inner_row = 2.0f;
}

// Settles which lines print, matches them to the template in order, finds the blank lines that
// short groups need, has edit_kotei_gyo build the print lines, and last spreads the heading
// characters. KOTEI_REFUSED means a template entry found no line, as with an empty statement;
// KOTEI_FAILED means memory ran out. The order counts: the spreading needs the row totals with the
// blank lines in them.
int chk_kotei_form(Form& f) {
  KOTEI_FORM* T = block(f);
  const DBR_KSKAMOKU* L = f.lines;
  const int n = f.count > 0 && L ? f.count : 0;
  int occ[20];
  for (int& o : occ) o = 1;
  // When the form starts at entry 3, the first outer total it looks for is entry 5, which asks for
  // occurrence 2 of level 12. Without this preset that entry could not match.
  if (f.setting != 2) occ[12] = 2;
  // The table keeps its values between runs, and the matching only adds to rows, so the old totals
  // must go first.
  for (int e = 0; e < FORM_ENTRIES; ++e) T[e].rows = T[e].top = T[e].gap = 0;

  // The extra element keeps the size above zero when there are no lines. fixed is only ever set to
  // 1 before it is read and filler is only added to, so both rely on the block arriving zeroed.
  KOTEI_GYO* g =
      static_cast<KOTEI_GYO*>(novik::alloc((static_cast<size_t>(n) + 1) * sizeof(KOTEI_GYO), "malloc"));
  if (!g) {
    RcmPutLog(kModuleId, "get_area", "malloc", 0);
    return KOTEI_FAILED;
  }

  // print and fixed flags
  for (int i = 0; i < n; ++i) {
    // print_flag '0' drops a line from the form. fixed marks a line whose print flag the forced
    // printing between two entries, further down, must leave alone.
    const short kind = L[i].qk_seisitu;
    if ((kind >= KIND_31 && kind <= KIND_51) || L[i].qk_mout[0] == '0' ||
        (f.report == 5090 && f.shido && kind == KIND_61 && L[i].qk_golevel == 17)) {
      g[i].print_flag[0] = '0';
      g[i].fixed = 1;
    } else {
      g[i].print_flag[0] = L[i].qk_out[0];
    }
    // These lines keep their own print flag but are fixed too, so the forced printing does not
    // bring back one that is switched off.
    if (kind == KIND_6 || (is_fund(f.report) && kind == KIND_7)) g[i].fixed = 1;
  }
  // trailing lines of the fund statements print as their own flag says
  if (is_fund(f.report)) {
    // The walk goes up from the end and stops at the last level-12 line. Clearing fixed also
    // matters: such a line can still be forced to print if it lies between the open_at and
    // close_at entries.
    for (int i = n - 1; i >= 0; --i) {
      if (L[i].qk_seisitu == KIND_61 && L[i].qk_golevel == 12) break;
      if (L[i].qk_seisitu >= KIND_21 && L[i].qk_seisitu <= KIND_51) {
        g[i].print_flag[0] = L[i].qk_out[0];
        g[i].fixed = 0;
      }
    }
  }

  // matching, in template order
  const int open_at = is_fund(f.report) ? 11 : f.report == 5090 ? 13 : -1;
  // Lines after the open_at entry and before the close_at entry are forced to print unless fixed:
  // between entries 11 and 13 for the fund statements, 13 and 14 for 5090. The -1 matches nothing,
  // as the tests below ask for an entry of 0 or more.
  const int close_at = is_fund(f.report) ? 13 : f.report == 5090 ? 14 : -1;
  bool section = false;
  int e = f.start;
  // group is the number of printed lines since the last matched line, plus one for the line in
  // hand. With two printed lines ahead of the first match it goes 1, 2, 3, and that entry gets 3
  // rows.
  int group = 1;
  for (int i = 0; i < n; ++i) {
    g[i].entry = -1;
    g[i].rule_flag[0] = L[i].qk_outsen[0];
    const short lvl = L[i].qk_golevel;
    // A line is compared only with the next entry due. A needed line that comes too early is
    // therefore treated as an ordinary line, and its entry stays open until the check after the
    // loop. The range test on lvl guards the 20 counters in occ.
    if (e < FORM_ENTRIES && T[e].kind >= 0 && L[i].qk_seisitu == T[e].kind && lvl == T[e].sub && lvl >= 0 &&
        lvl < 20 && occ[lvl] == T[e].occurrence) {
      g[i].entry = e;
      g[i].print_flag[0] = '1';
      T[e].rows += group;
      // The outer group counts the rows of its inner groups as well as its own. Inner groups of 5
      // and 4 rows followed directly by the total line give the outer entry 5 + 4 + 1 = 10.
      if (T[e].parent >= 0) T[T[e].parent].rows += group;
      // Inner entries come in pairs, occurrence 1 and then 2, so their counter goes back to 1 for
      // the next outer group. The level-12 counter runs on from 1 to 4 across the whole form.
      if (T[e].flag == 1 && occ[lvl] == 2)
        occ[lvl] = 1;
      else
        occ[lvl] += 1;
      ++e;
      group = 0;
    }
    // This has to come before the count at the foot of the loop, or a forced line would be missing
    // from its group's rows. section changes only after this test, so the opening line itself is
    // not affected by it.
    if (section && !g[i].fixed) g[i].print_flag[0] = '1';
    if (g[i].entry >= 0 && g[i].entry == open_at) section = true;
    if (g[i].entry >= 0 && g[i].entry == close_at) section = false;
    if (g[i].print_flag[0] != '0') group += 1;
  }
  // The form is printed whole or not at all: one unmatched entry refuses it, since the headings
  // and rules of later groups depend on each entry having its line.
  if (e >= FORM_ENTRIES || T[e].kind >= 0) {
    free(g);
    return KOTEI_REFUSED;
  }

  // fillers: a group shorter than its heading gets blank lines before the
  // line of its target; each search goes on from where the last one stopped
  int from = 0;
  // Inner entries stand before their outer entry in the table, so the blank lines they need are
  // already in the outer total when its turn comes. Targets do not decrease from entry to entry,
  // which is why the search can go on from the last hit and find the same line twice.
  for (int k = f.start; k < FORM_ENTRIES && T[k].kind >= 0; ++k) {
    if (T[k].heading < 0) continue;
    const int m = tate_chars(f, T[k].heading) - T[k].rows;
    if (m <= 0) continue;
    int j = from;
    while (j < n && g[j].entry != T[k].target) ++j;
    from = j;
    if (j >= n) continue;
    // An outer group of 10 rows with a heading of 12 characters gets 2 blank lines, placed before
    // the line of its second inner group. The row totals of that inner group and of its parent
    // grow by 2, so both headings are spread over the true height.
    g[j].filler += m;
    KOTEI_FORM& t = T[T[k].target];
    t.rows += m;
    if (t.parent >= 0) T[t.parent].rows += m;
  }

  int rc = edit_kotei_gyo(f, g);
  free(g);
  if (rc != KOTEI_BUILT) return rc;

  // heading layout: characters spread evenly over the group
  for (int k = f.start; k < FORM_ENTRIES && T[k].kind >= 0; ++k) {
    if (T[k].heading < 0) continue;
    const int c = tate_chars(f, T[k].heading);
    // For 10 rows and 4 characters, gap is 6 / 5 = 1 and top is (10 - 3 - 4) / 2 = 1, so the
    // characters fall on rows 1, 3, 5 and 7, counted from 0. prt_tate_midasi steps through the
    // rows with the same two numbers.
    T[k].gap = (T[k].rows - c) / (c + 1);
    T[k].top = (T[k].rows - (c - 1) * T[k].gap - c) / 2;
    if (T[k].top < 0) T[k].top = 0;
  }
  return KOTEI_BUILT;
}

// Replaces the form's print lines with a new list holding the kept lines, their blank lines, the
// rule flags and the left end of each line's top rule. The form owns the list until
// free_print_lines. If the allocation fails, the old list is already gone and the form has none.
int edit_kotei_gyo(Form& f, const KOTEI_GYO* g) {
  free_print_lines(f);
  const KOTEI_FORM* T = block(f);
  const DBR_KSKAMOKU* L = f.lines;
  const int n = f.count > 0 && L ? f.count : 0;
  // Room for each line and its blank lines, counted before any are dropped, so o cannot run past
  // the block.
  size_t cap = 1;
  for (int i = 0; i < n; ++i) cap += 1 + static_cast<size_t>(g[i].filler > 0 ? g[i].filler : 0);
  KOTEI_LINE* P = static_cast<KOTEI_LINE*>(novik::alloc(cap * sizeof(KOTEI_LINE), "realloc"));
  if (!P) {
    RcmPutLog(kModuleId, "get_kskamoku", "realloc", 0);
    return KOTEI_FAILED;
  }
  int o = 0;
  int e13 = -1;  // the 指導指針 span of 5090: after entry 13's line up to entry 14's
  for (int i = 0; i < n; ++i) {
    const short kind = L[i].qk_seisitu;
    // Lines of kind above 70, the totals and footnotes below the table, are kept whatever their
    // print flag says.
    if (g[i].print_flag[0] == '0' && kind <= 70) continue;
    for (int k = 0; k < g[i].filler; ++k) {
      KOTEI_LINE& b = P[o++];
      // A blank line is a rule-only line, so the print loop hands it to prn_sen_gyo. It takes the
      // section of the line it precedes, and its print flag '1' makes it count as data when the
      // lines are fitted to the page.
      b.line.qk_seisitu = KIND_RULE;
      b.line.qk_chohyo = L[i].qk_chohyo;
      b.gyo.entry = -1;
      b.gyo.print_flag[0] = '1';
    }
    KOTEI_LINE& p = P[o++];
    p.line = L[i];
    p.gyo = g[i];
    p.gyo.filler = 0;
    const short michi = L[i].qk_michi;
    // Table lines lose 3 steps of indentation, so 5 becomes 2 while 3 and less become 0. The value
    // 99 and lines of kind above 70 pass unchanged.
    p.gyo.indentation = (kind > 70 || michi == 99) ? michi : (michi > 3 ? michi - 3 : 0);
    // Flag '2' makes wants_top_rule draw a rule at the top of this line and of the one after it,
    // which closes the group above and below.
    if (p.gyo.entry >= 0) p.gyo.rule_flag[0] = '2';
    if (f.report == 5090 && kind == KIND_61 && L[i].qk_golevel == 17) p.gyo.rule_flag[0] = '2';
    if (f.report == 5090 && f.shido) {
      // The span ends before the middle test and starts after it, so the lines of entries 13 and
      // 14 stay outside. Lines between them get '1', a rule at their own top only.
      if (p.gyo.entry == 14) e13 = -1;
      if (e13 >= 0 && p.gyo.rule_flag[0] != '2') p.gyo.rule_flag[0] = '1';
      if (p.gyo.entry == 13) e13 = 13;
    }
    // Only the copy in the print line is blanked; the statement line keeps its qk_kaipage.
    if (kind < KIND_TOTAL) memset(p.line.qk_kaipage, 0, sizeof p.line.qk_kaipage);
  }
  f.prn = P;
  f.prn_count = o;

  // rule x: right of both columns, right of the outer one, or full width
  double v = 8.0;
  int s = 1;
  for (int i = 0; i < o; ++i) {
    KOTEI_GYO& r = P[i].gyo;
    // Each line takes the x left by the line before it. After a flag-1 entry the next line's rule
    // starts at 4.5, crossing the inner column while the outer heading runs on. After flag 2 or 3
    // it starts at 1.0, the full width. Later lines of the new group follow the flag of the next
    // entry: 8.0 while an inner group is open, 4.5 ahead of an outer total, 1.0 ahead of a flag-3
    // line.
    r.rule_x = v;
    if (r.entry >= 0) {
      const int fl = T[r.entry].flag;
      const int next = r.entry + 1 < FORM_ENTRIES ? T[r.entry + 1].flag : -1;
      if (fl == 1) {
        v = 4.5;
        s = next;
      } else if (fl == 2 || fl == 3) {
        v = 1.0;
        s = next;
      }
    } else if (s == 1) {
      v = 8.0;
    } else if (s == 2) {
      v = 4.5;
    } else if (s == 3) {
      v = 1.0;
    }
  }
  return KOTEI_BUILT;
}

void free_print_lines(Form& f) {
  free(f.prn);
  f.prn = nullptr;
  f.prn_count = 0;
}

// Called once for each table line, blank ones included, and prints at most one character in each
// heading column. a and c count the rows passed in the outer and the inner group; b and d count
// the characters already printed there. A skipped call would shift the rest of the heading down a
// row.
void prt_tate_midasi(Form& f, const KOTEI_LINE& p, float row) {
  const int e = f.expected;
  if (e > 16 || e < 0) {
    RcmPutLog(kModuleId, "prt_tate_midasi", kIdxOver, -1);
    return;
  }
  const KOTEI_FORM* T = block(f);
  auto put = [&](float x, int heading, int nth) {
    int chars;
    const char* ch = get_moji_n(tate_text(f, heading, &chars), nth);
    if (!ch[0]) return;
    PRT_MOJI m{x, 1.0f, 3, 0x8001, 0, 0, const_cast<char*>(ch), 4, 0, 0, 0, 3};
    PrtPutMoji(1.0f, row, 1, &m);
  };
  int outer = -1;
  if (T[e].flag == 1) {
    // The next character is due at top + d * (gap + 1). With top 1 and gap 1 that gives rows 1, 3,
    // 5 and 7. Once the text is used up, put gets an empty string and prints nothing.
    if (f.c == T[e].top || f.c == T[e].top + f.d * (T[e].gap + 1)) {
      put(4.5f, T[e].heading, f.d + 1);
      f.d += 1;
    }
    outer = T[e].parent;
  } else if (T[e].flag == 2) {
    outer = e;
  }
  if (outer >= 0 && T[outer].flag == 2) {
    const KOTEI_FORM& o = T[outer];
    if (f.a == o.top || f.a == o.top + f.b * (o.gap + 1)) {
      put(1.0f, o.heading, f.b + 1);
      f.b += 1;
    }
  }
  f.a += 1;
  f.c += 1;
  // A matched line ends the inner group. The outer counters go back to 0 only when the entry is
  // not an inner one, as the outer heading runs on past its inner groups.
  if (p.gyo.entry >= 0) {
    f.c = f.d = 0;
    if (p.gyo.entry < FORM_ENTRIES && T[p.gyo.entry].flag != 1) f.a = f.b = 0;
  }
}

// The rule reaches from the row where the group began on this page to the bottom of the current
// line. Its y values are page rows already, so it is placed from row 1 and not from the line's
// row.
void prn_kugiri_sen(Form& f, int which, float row) {
  PRT_KEISEN k = which == 1 ? f.outer_rule : f.inner_rule;
  k.y1 = which == 1 ? f.outer_row : f.inner_row;
  k.y2 = row + 1.0f;
  PrtPutKeisen(1.0f, 1.0f, 1, &k);
}

// The heading characters go first because they need expected as it stood before this line.
// Verticals are drawn in one piece when a group ends, and at the page's last line for groups still
// open, since the next page starts them afresh.
void prn_kotei_sen(Form& f, const KOTEI_LINE& p, const LinePos& pos) {
  prt_tate_midasi(f, p, pos.row);
  const bool page_end = pos.cur_line + 1.0f >= pos.last;
  const KOTEI_FORM* T = block(f);
  if (p.gyo.entry < 0) {
    if (page_end) {
      // col_state is the flag of the entry due next: 1 means both heading columns are open, 2
      // means the inner groups are done and only the outer one is. With any other value neither
      // column needs a vertical.
      if (f.col_state == 1) {
        prn_kugiri_sen(f, 2, pos.row);
        prn_kugiri_sen(f, 1, pos.row);
      } else if (f.col_state == 2) {
        prn_kugiri_sen(f, 1, pos.row);
      }
    }
    return;
  }
  const int fl = p.gyo.entry < FORM_ENTRIES ? T[p.gyo.entry].flag : -1;
  // An inner entry closes the inner vertical and moves only its start; the outer one keeps growing
  // unless the page ends here. An outer entry draws the outer vertical and restarts both. A flag-3
  // line has no heading columns beside it, so it only moves the starts.
  if (fl == 1) {
    prn_kugiri_sen(f, 2, pos.row);
    if (page_end) prn_kugiri_sen(f, 1, pos.row);
    f.inner_row = pos.row + 1.0f;
  } else if (fl == 2) {
    prn_kugiri_sen(f, 1, pos.row);
    f.outer_row = f.inner_row = pos.row + 1.0f;
  } else if (fl == 3) {
    f.outer_row = f.inner_row = pos.row + 1.0f;
  }
  f.expected += 1;
  f.col_state = f.expected < FORM_ENTRIES ? T[f.expected].flag : -1;
}

// Returns character n, counted from 1, of a text with one-byte and two-byte characters: for n = 2
// in a text of two-byte characters, bytes 3 and 4. A null text, n below 1 or an n past the end
// gives an empty string. The result lies in one static buffer, which the next call overwrites.
const char* get_moji_n(const char* text, int n) {
  static char out[3];
  out[0] = 0;
  if (!text || n < 1) return out;
  int k = 0;
  for (const unsigned char* s = reinterpret_cast<const unsigned char*>(text); *s;) {
    // A lead byte with nothing after it counts as one byte, so the walk does not step over the
    // terminator.
    const int w = (sd_is_lead(*s) && s[1]) ? 2 : 1;
    if (++k == n) {
      memcpy(out, s, static_cast<size_t>(w));
      out[w] = 0;
      return out;
    }
    s += w;
  }
  return out;
}

// Returns 1 when the pattern's name contains the mark, and 0 when it does not or no name is found.
// The answer decides how set_form treats entry 14 and which 5090 lines are dropped or ruled.
int chk_shido_shishin(const char* type, const char* pattern) {
  const char* name = GetPtrName(type, pattern);
  if (!name) return 0;
  // a character-aware search: the mark never matches across two characters
  const size_t m = strlen(kShido);
  for (const char* s = name; *s;) {
    if (strncmp(s, kShido, m) == 0) return 1;
    s += (sd_is_lead(static_cast<unsigned char>(*s)) && s[1]) ? 2 : 1;
  }
  return 0;
}

}  // namespace rv6540m

// ===========================================================================
// The printer: the three-amount table of the fund statements with the two
// heading columns at its left edge, over the print family.
// ===========================================================================

namespace rv6540m {

namespace {

using pf::MojiIti;
using pf::OptIti;
using pf::SenIti;

// 必要な決算書科目がないか、決算書科目の出力順が不正なため、
// 固定フォーム出力できません。
// 決算書科目の設定を見直してください。
constexpr const char kRefusal[] =
    "\x95\x4b\x97\x76\x82\xc8\x8c\x88\x8e\x5a\x8f\x91\x89\xc8\x96\xda\x82\xaa\x82\xc8\x82\xa2\x82\xa9\x81\x41"
    "\x8c\x88\x8e\x5a\x8f\x91\x89\xc8\x96\xda\x82\xcc\x8f\x6f\x97\xcd\x8f\x87\x82\xaa\x95\x73\x90\xb3\x82\xc8"
    "\x82\xbd\x82\xdf\x81\x41\n\x8c\xc5\x92\xe8\x83\x74\x83\x48\x81\x5b\x83\x80\x8f\x6f\x97\xcd\x82\xc5\x82"
    "\xab\x82\xdc\x82\xb9\x82\xf1\x81\x42\n\x8c\x88\x8e\x5a\x8f\x91\x89\xc8\x96\xda\x82\xcc\x90\xdd\x92\xe8"
    "\x82\xf0\x8c\xa9\x92\xbc\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81\x42";
constexpr const char kRefusalCaption[] = "\x8a\x6d\x20\x20\x94\x46";  // 確  認

constexpr int A_TEXT = 0x8001;
constexpr int A_NUMBER = 0x44002;
constexpr int A_NAME = 0x248001;
constexpr int A_TOTAL_NAME = 0x188001;
constexpr int A_FOOTNOTE = 0x688001;
constexpr int F_TEXT = 3;  // every text but the title
constexpr int F_TITLE = 2;

constexpr PRT_MOJI moji(float y, int font, int attr, int place, int option, int width = 0, int num = 0) {
  return PRT_MOJI{1.0f, y, font, attr, 0, num, nullptr, place, option, 0, 0, width};
}
constexpr PRT_MOJI text(int attr = A_TEXT, int place = 0, int option = 0) {
  return moji(1, F_TEXT, attr, place, option);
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

// Page header: title, page number, page mark, corporation, period from,
// company, unit caption, period to.
constexpr PRT_MOJI kHead[8] = {
    moji(1, F_TITLE, A_TEXT, 4, 3),    moji(1, F_TEXT, A_NUMBER, 0, 0, 0, 0x8000),
    moji(1, F_TEXT, A_TEXT, 0, 0),     moji(3, F_TEXT, A_TEXT, 4, 3),
    moji(3, F_TEXT, A_TEXT, 8, 3),     moji(4, F_TEXT, A_TEXT, 4, 3),
    moji(4, F_TEXT, A_TEXT, 8, 3, 16), moji(4, F_TEXT, A_TEXT, 8, 3),
};
// Column headings: the name column, the three amount columns (apart for
// 5090) and the narrow layout's last column; item -> report heading entry.
constexpr PRT_MOJI kColHead[8] = {text(A_TEXT, 4, 3), text(A_TEXT, 4, 3), text(A_TEXT, 4, 3),
                                  text(A_TEXT, 4, 3), text(A_TEXT, 4, 3), text(A_TEXT, 4, 3),
                                  text(A_TEXT, 4, 3), text(A_TEXT, 4, 3)};
// Items 1 and 3, 2 and 4, and 5 and 6 carry the same headings. They are separate items because
// each report shows only its own set, chosen by the cols bits in kReports.
constexpr int kColHeadText[8] = {0, 1, 2, 1, 2, 3, 3, 6};
// Account line: name, then bracket / amount / bracket for columns 1 to 3.
constexpr PRT_MOJI kLine[10] = {text(A_NAME), text(), text(), text(), text(),
                                text(),       text(), text(), text(), text()};
constexpr PRT_MOJI kTotal[3] = {text(A_TOTAL_NAME), text(), text()};
constexpr PRT_MOJI kFoot = text(A_FOOTNOTE);

// Line rules: thin and thick rule across, the thick outer verticals, the
// thin column separators. The heading columns' own rules are the form's.
constexpr PRT_KEISEN kRule[4] = {line_h(1.0f, 1), line_h(1.0f, 8), line_v(8), line_v(1)};
constexpr PRT_KEISEN kTotalLine = line_h(1.0f, 1);
constexpr PRT_KEISEN kBottom = line_h(1.0f, 8);
constexpr PRT_KEISEN kTitleLine = line_h(2.0f, 8);
constexpr PRT_KEISEN kAmi[4] = {ami(2), ami(3), ami(2), ami(3)};

// Positions: standard layout / narrow layout (the column format).
constexpr MojiIti M(float x, int w) {
  return MojiIti{{x, x}, {w, w}};
}
constexpr MojiIti M2(float xs, float xn, int ws, int wn) {
  return MojiIti{{xs, xn}, {ws, wn}};
}
constexpr SenIti S(float x1, float x2, int count = 1, float sp = 0.0f) {
  return SenIti{{x1, x1}, {x2, x2}, {count, count}, {sp, sp}};
}
constexpr OptIti O(float xs, float xn) {
  return OptIti{{xs, xn}};
}
constexpr OptIti O_ = OptIti{{-1.0f, -1.0f}};

// clang-format off
constexpr MojiIti kHeadPos[8] = {
    M(1, 114), M(108, 0), M(113, 0), M(36, 40), M(1, 114), M(36, 40), M(77, 16), M(1, 114),
};
// A negative x leaves an item out of that layout, so the last column exists only in the narrow
// one. Both layouts end at the right border: 93 + 22 and 106 + 9 are each 115.
constexpr MojiIti kColHeadPos[8] = {
    M(1, 41), M2(49, 49, 22, 19), M2(71, 68, 22, 19), M2(49, 49, 22, 19), M2(71, 68, 22, 19),
    M2(93, 87, 22, 19), M2(93, 87, 22, 19), M2(-1, 106, 0, 9),
};
constexpr OptIti kColHeadOpt5070[8] = {O_, O(71, 68), O(49, 49), O_, O_, O_, O_, O_};
// The 5090 headings for amounts 1 and 2 are items 3 and 4, not 1 and 2, so the exchange needs its
// own table.
constexpr OptIti kColHeadOpt5090[8] = {O_, O_, O_, O(71, 68), O(49, 49), O_, O_, O_};
constexpr MojiIti kLinePos[10] = {
    M(9, 0),
    M(49.5, 0),             M(49.5, 0),             M2(68.5, 65.5, 0, 0),
    M2(71.5, 68.5, 0, 0),   M2(71.5, 68.5, 0, 0),   M2(90.5, 84.5, 0, 0),
    M2(93.5, 87.5, 0, 0),   M2(93.5, 87.5, 0, 0),   M2(112.5, 103.5, 0, 0),
};
// The column-order option: amount columns 1 and 2 change places.
constexpr OptIti kLineOpt[10] = {
    O_, O(71.5, 68.5), O(71.5, 68.5), O(90.5, 84.5), O(49.5, 49.5), O(49.5, 49.5), O(68.5, 65.5), O_, O_, O_,
};
// Item 1 holds the amount of a kind-71 total and item 2 that of a kind-72 total. One of the two is
// hidden on any line that shows an amount.
constexpr MojiIti kTotalPos[3] = {M(2, 0), M(49.5, 0), M(48.5, 0)};
constexpr MojiIti kFootPos[1] = {M(2, 104)};
// The last row repeats one vertical: at 49, 71 and 93 in the standard layout, and at 49, 68, 87
// and 106 in the narrow one. These must agree with the x values in kColHeadPos.
constexpr SenIti kRulePos[4] = {
    S(1, 115), S(1, 115), S(1, 1, 2, 114), SenIti{{49, 49}, {49, 49}, {3, 4}, {22, 19}},
};
constexpr SenIti kTotalLinePos[1] = {SenIti{{51, 51.5}, {69, 65.5}, {1, 1}, {0, 0}}};
constexpr SenIti kBottomPos[1] = {S(1, 115)};
constexpr SenIti kAmiPos[4] = {S(1, 115), S(1, 115), S(49, 115), S(49, 115)};

// General headings: the page mark, the unit captions, the period marks, the
// minus mark, then the form's own.
constexpr int N_GENERAL = 34;
// The G_ constants are positions in this list, not heading codes: entry 18 holds code 8 and entry
// 19 code 9. A code put in ahead of them would shift the marks.
constexpr short kGeneral[N_GENERAL] = {
    2, 207, 212, 213, 208, 214, 215, 209, 216, 217, 218, 219, 220, 221, 222, 1301, 1302,
    1303, 8, 9, 401, 1601, 1602, 1613, 1614, 1611, 1612, 1621, 1631, 1653, 1651, 1661, 1671, 1681,
};
// clang-format on
constexpr int G_PAGE_MARK = 0;
constexpr int G_FROM_MARK = 18;
constexpr int G_TO_MARK = 19;

constexpr int N_REPORT_HEAD = 7;
constexpr short kHead5070[N_REPORT_HEAD] = {101, 106, 107, 108, 202, 203, 105};
// Despite its name this list also serves 5080 and 5090; kHead5070 is used only for 5070 outside
// the variant. In both lists entries 4 and 5 are the words of a kind-72 total and entry 6 heads
// the narrow layout's last column.
constexpr short kHead5070v[N_REPORT_HEAD] = {101, 102, 103, 104, 202, 203, 105};

// A report the form has a layout for: 5080, 5070, 5090.
struct Report {
  int code;
  short set, set_sou;  // heading set: column 0, summary column
  uint8_t cols;        // visible column-heading items
  bool budget;         // the budget period
};
// Packs item numbers into a mask: {0, 1, 2, 5, 7} gives 1 + 2 + 4 + 32 + 128 = 167. The byte has
// room for items 0 to 7, which are all the column headings there are.
constexpr uint8_t bits(std::initializer_list<int> l) {
  uint8_t m = 0;
  for (int i : l) m = static_cast<uint8_t>(m | (1u << i));
  return m;
}
constexpr Report kReports[3] = {
    {5080, 5340, 5860, bits({0, 1, 2, 5, 7}), true},
    {5070, 5310, 5810, bits({0, 1, 2, 5, 7}), false},
    {5090, 5320, 5320, bits({0, 3, 4, 6, 7}), false},
};

// ---------------------------------------------------------------------------
// The module description
// ---------------------------------------------------------------------------

struct Rec;
void prn_page_head(Rec& r);
void after_origin(Rec& r, const pf::Line& line);
void set_font_pitch(Rec& r, int pitch);
void new_page(Rec& r, int bottom_rule);
int position_column(const Rec& r);
void set_gyo(Rec& r, pf::LineWork& w, const pf::Line& line, const pf::Line& next, const pf::Line& prev,
             const pf::Line& prev2, int index);
void prn_gyo(Rec& r, pf::LineWork& w, const pf::Line& line, int next_pos);
void prn_sen_gyo(Rec& r, pf::LineWork& w, const pf::Line& rule, const pf::Line& before);

// Sections 21 to 23 hold the table's lines, 31 to 33 the notes.
pf::LineClass classify(int part) {
  if (part >= 21 && part <= 23) return pf::LineClass::Data;
  if (part >= 31 && part <= 33) return pf::LineClass::Foot;
  return pf::LineClass::None;
}

int position_column_hook(const pf::State& st);

// The position tables here have one entry per item and not one per report, hence n_index 1 and the
// index of 0 set in rv6540m_main. The extra heading line is the one prn_koumoku_midasi prints at
// the top of the body.
const pf::Module kModule = {
    .id = kModuleId,
    .origin_x = {{{576, 576, 576, 576}, {5328, 5328, 5328, 5328}},
                 {{576, 576, 576, 576}, {6158, 6158, 6158, 6158}}},
    .first_line = 4.0f,
    .last_line = {62.0f, 62.0f},
    .n_index = 1,
    .bottom_tpl = &kBottom,
    .bottom_pos = kBottomPos,
    .line_items = 10,
    .row_rules = 4,
    .col_rules = 4,
    .general = kGeneral,
    .general_count = N_GENERAL,
    .decline = pf::Decline::EndReport,
    .over_pad = 14,
    .expand = pf::Expansion{3, 1, "RsbKsTenkai2"},
    .classify = classify,
    .extra_heading_lines = 1,
    .position_column = position_column_hook,
    .title2_in_kind12 = false,
    .rules_at_top = true,
    .prn_page_head = pf::hook<prn_page_head>,
    .after_origin = pf::hook<after_origin>,
    .set_font_pitch = pf::hook<set_font_pitch>,
    .new_page = pf::hook<new_page>,
    .set_gyo = pf::hook<set_gyo>,
    .prn_gyo = pf::hook<prn_gyo>,
    .prn_sen_gyo = pf::hook<prn_sen_gyo>,
};

// ---------------------------------------------------------------------------
// The module's record
// ---------------------------------------------------------------------------

struct Rec : pf::State {
  Rec() : pf::State(kModule) {}
  const Report* rep = nullptr;
  int report = 0;
  bool sou = false;  // the summary column
  Form form{};

  // settings
  short date_style = 0, one_page = 0, sheet_pos = 0, start1040 = 0, corp_style = 0, shorten = 0, opt5070 = 0,
        opt5090 = 0, fmt5070 = 0, fmt5090 = 0, comp_style = 3;
  int selector = 2;  // column format: 1 narrow

  char r_mid[N_REPORT_HEAD][pf::MIDASI_LEN] = {};
  char from_text[pf::PERIOD_LEN] = {}, to_text[pf::PERIOD_LEN] = {}, joined[pf::PERIOD_JOINED_LEN] = {};
  char unit_text[pf::MIDASI_LEN] = {};
  char kya_buf[sizeof(DAT_KSKYAKU::ky_text) + 1] = {};

  PRT_MOJI head[8] = {};
  PRT_MOJI colhead[8] = {};
  PRT_KEISEN rule[4] = {};
  PRT_KEISEN total_line = {};
  PRT_KEISEN amitpl[4] = {};

  bool narrow() const { return selector == 1; }
  int amount_width() const { return narrow() ? 14 : 17; }
  int hasu_width() const { return narrow() ? 11 : 14; }
  pf::NameRule name_rule() const { return pf::NameRule{narrow() ? 28 : 32, 26, 36, 36, false}; }
  const char* rmid(int i) const { return (i >= 0 && i < N_REPORT_HEAD) ? r_mid[i] : ""; }
  // The column-order option applies to 5070 (option 1, not the variant) and 5090 (option 2).
  const OptIti* line_opt() const {
    if ((report == 5070 && opt5070 == 1 && run.variant_flg != 1) || (report == 5090 && opt5090 == 2))
      return kLineOpt;
    return nullptr;
  }
};

// One record serves all runs, so initial_shori has to set again whatever a run may have changed.
Rec& rec() {
  static Rec r;
  return r;
}

int position_column(const Rec& r) {
  return r.narrow() ? 1 : 0;
}
int position_column_hook(const pf::State& st) {
  return position_column(static_cast<const Rec&>(st));
}

// Valid only for lines from the source built in prn_kessan, where each statement line is embedded
// in a KOTEI_LINE.
const KOTEI_LINE& kl(const pf::Line& l) {
  return l.as<KOTEI_LINE>();
}

// ---------------------------------------------------------------------------
// Set-up
// ---------------------------------------------------------------------------

void set_font_pitch(Rec&, int pitch) {
  pf::font3_pitch_calls(pitch);
}

void get_unaiyou(Rec& r) {
  // The summary column does not read this setting, so the value from an earlier run is replaced
  // first. 3 is neither 1 nor 2, and set_koumoku_iti then hides the company name.
  r.comp_style = 3;
  r.date_style = pf::get_unaiyou(r, 1010);
  r.one_page = pf::get_unaiyou(r, r.run.a_code);
  r.sheet_pos = pf::get_unaiyou(r, r.run.b_code);
  r.start1040 = pf::get_unaiyou(r, 1040);
  r.corp_style = pf::get_unaiyou(r, r.sou ? 3780 : 3660);
  r.shorten = pf::get_unaiyou(r, r.sou ? 3790 : 3670);
  r.opt5070 = pf::get_unaiyou(r, r.sou ? 4580 : 4530);
  r.opt5090 = pf::get_unaiyou(r, r.sou ? 4590 : 4540);
  r.fmt5070 = pf::get_unaiyou(r, r.sou ? 4610 : 4560);
  r.fmt5090 = pf::get_unaiyou(r, r.sou ? 4620 : 4570);
  if (!r.sou) r.comp_style = pf::get_unaiyou(r, 3910);
}

void get_midasi(Rec& r) {
  pf::get_general(r);
  r.form.tate = RsbGetTateMidasi();
  const short* codes = kHead5070v;
  if (r.report == 5070 && r.run.variant_flg != 1) codes = kHead5070;
  memset(r.r_mid, 0, sizeof r.r_mid);
  pf::get_midasi(r, "get_midasi1", r.sou ? r.rep->set_sou : r.rep->set, codes, N_REPORT_HEAD, r.r_mid);
}

void set_koumoku_iti(Rec& r) {
  PRT_MOJI* head = r.head;
  pf::copy_item(head, kHead, sizeof(PRT_MOJI), 8);
  pf::copy_item(r.colhead, kColHead, sizeof(PRT_MOJI), 8);
  pf::set_placeable(head, 8);
  pf::set_placeable(r.colhead, 8);
  for (int i = 0; i < 8; ++i)
    if (!(r.rep->cols & (1u << i))) pf::hide(r.colhead[i]);
  pf::set_moji_iti(r, head, kHeadPos, 8);
  // Corporation and company follow the same style rule: 1 moves the item to the left edge, 2
  // leaves it as placed, and any other value hides it. It runs after set_moji_iti, which would
  // otherwise put the item back.
  for (int i : {3, 5}) {
    const short style = i == 3 ? r.corp_style : r.comp_style;
    if (style == 1) {
      if (pf::shown(head[i])) head[i].x = 1.0f;
      head[i].place = 0;
    } else if (style != 2) {
      pf::hide(head[i]);
    }
  }
}

void set_keisen_iti(Rec& r) {
  pf::copy_item(r.rule, kRule, sizeof(PRT_KEISEN), 4);
  pf::copy_item(r.amitpl, kAmi, sizeof(PRT_KEISEN), 4);
  r.total_line = kTotalLine;
  pf::set_placeable(r.rule, 4);
  pf::set_placeable(r.amitpl, 4);
}

void set_head_texts(Rec& r) {
  PRT_MOJI* head = r.head;
  head[0].text = r.title.qt_title;
  // The item points at the page counter itself, so the header shows the current number without
  // being set again on each page. The other items likewise point into the record and need it to
  // stay in place.
  head[1].text = reinterpret_cast<char*>(&r.pages);
  head[2].text = r.general[G_PAGE_MARK];
  head[3].text = r.run.hojin.hn_name;
  head[4].text = r.from_text;
  head[5].text = r.run.ckaisha.ck_name;
  pf::copy_text(r.unit_text, sizeof r.unit_text, pf::unit_caption(r));
  head[6].text = r.unit_text;
  head[7].text = r.to_text;
}

// The order matters. The settings choose the column format, which the positions depend on; the
// headings supply the period marks and the vertical headings; and set_form comes last because it
// needs the start setting, the mark and those headings.
void initial_shori(Rec& r) {
  pf::make_fonts_90(2);
  pf::read_title(r);
  const int shido = chk_shido_shishin(r.run.type, r.run.ptrcode);
  get_unaiyou(r);
  r.selector = r.report == 5090 ? r.fmt5090 : r.fmt5070;
  get_midasi(r);
  pf::set_prt_men(r, r.run.layout, r.run.prev, r.sheet_pos);
  pf::set_gyo_limit(r);
  set_koumoku_iti(r);
  set_keisen_iti(r);
  pf::period_texts(r, false, r.rep->budget, r.date_style, r.shorten, r.general[G_FROM_MARK],
                   r.general[G_TO_MARK], r.from_text, r.to_text, r.joined);
  pf::reset_position(r);
  r.data_count = 0;
  r.pitch = pf::PITCH_NORMAL;
  set_head_texts(r);
  pf::fit_unit_caption(r.head, 8, 6, 7);
  set_form(r.form, r.report, r.start1040, shido, r.form.tate);
}

// ---------------------------------------------------------------------------
// Pages: header, column headings, page start
// ---------------------------------------------------------------------------

void prn_page_head(Rec& r) {
  pf::set_head_origin(r);
  PrtPutMoji(1.0f, 1.0f, 8, r.head);
  if (pf::shown(r.head[0])) pf::prn_title_line(r.title.qt_title, r.head[0].width, kTitleLine);
}

// The column-heading line, the body's first line: its rule closes it below.
void prn_koumoku_midasi(Rec& r) {
  PRT_KEISEN rules[4];
  pf::copy_item(rules, r.rule, sizeof(PRT_KEISEN), 4);
  pf::set_sen_iti(r, rules, kRulePos, 4);
  // The thin rule moves to the bottom of the heading line while the thick one stays as its top
  // edge. Both are changed on a copy, so the record's rules remain as templates for the other
  // lines.
  pf::move_down(rules[0]);
  PrtPutKeisen(1.0f, r.row, 4, rules);
  PRT_MOJI items[8];
  pf::copy_item(items, r.colhead, sizeof(PRT_MOJI), 8);
  pf::set_moji_iti(r, items, kColHeadPos, 8);
  // The exchange comes after the normal placing and overrides it for two items. Each item keeps
  // its text, so a heading moves together with its amounts.
  if (r.line_opt()) pf::set_moji_iti_opt(r, items, r.report == 5070 ? kColHeadOpt5070 : kColHeadOpt5090, 8);
  for (int i = 0; i < 8; ++i) items[i].text = const_cast<char*>(r.rmid(kColHeadText[i]));
  PrtPutMoji(1.0f, r.row, 8, items);
  pf::next_gyo(r);
}

void after_origin(Rec& r, const pf::Line&) {
  prn_koumoku_midasi(r);
}

void new_page(Rec& r, int bottom_rule) {
  pf::new_page(r, bottom_rule);
  // The verticals of the finished page were drawn from the old starts, so the starts are reset
  // only after the family's page change.
  new_page_rows(r.form);
}

LinePos line_pos(const Rec& r) {
  return LinePos{r.row, r.cur_line, r.last};
}

// ---------------------------------------------------------------------------
// Lines
// ---------------------------------------------------------------------------

void set_kingaku(Rec& r, pf::LineWork& w, const DBR_KSKAMOKU& l) {
  rv6540::set_kingaku(r, w, l, r.report, r.amount_width());
}

void set_goukei_kingaku(Rec& r, pf::LineWork& w, const DBR_KSKAMOKU& l) {
  rv6540::set_goukei_kingaku(r, w, l, r.amount_width(), r.hasu_width(), r.rmid(4), r.rmid(5));
}

void set_kya_moji(Rec& r, pf::LineWork& w, const DBR_KSKAMOKU& l) {
  w.kya_on = 0;
  if (!pf::is_foot_part(r, l.qk_chohyo)) return;
  const long number = atol(std::string(l.qk_kscode, strnlen(l.qk_kscode, sizeof l.qk_kscode)).c_str());
  pf::read_footnote(r, r.sou, number, r.kya_buf, sizeof r.kya_buf);
  *w.kya = kFoot;
  pf::set_moji_iti(r, w.kya, kFootPos, 1);
  w.kya->text = r.kya_buf;
  w.kya_on = 1;
}

void set_gyo_moji(Rec& r, pf::LineWork& w, const KOTEI_LINE& p) {
  const DBR_KSKAMOKU& l = p.line;
  w.moji_cnt = 0;
  w.kya_on = 0;
  for (int i = 0; i < kModule.line_items; ++i) w.text[i][0] = 0;
  const short kind = l.qk_seisitu;
  const bool amounts = l.qk_gakuout[0] == '1';
  // the name is indented by the layout record
  DBR_KSKAMOKU named = l;
  named.qk_michi = static_cast<short>(p.gyo.indentation);
  if (kind == KIND_RULE) return;
  if (kind == KIND_TOTAL || kind == KIND_TOTAL2) {
    pf::copy_item(w.moji, kTotal, sizeof(PRT_MOJI), 3);
    pf::set_moji_iti(r, w.moji, kTotalPos, 3);
    for (int i = 0; i < 3; ++i) w.moji[i].text = w.text[i];
    pf::set_kamoku_name(named, w.moji[0], w.text[0],
                        r.sou ? r.run.pbksout.pb_sou_goukei : r.run.pbksout.pb_goukei, r.name_rule());
    if (amounts) set_goukei_kingaku(r, w, l);
    // Without amounts only the name is printed; the other items are placed but have no text edited
    // for them.
    w.moji_cnt = amounts ? 3 : 1;
    return;
  }
  if (kind == KIND_FOOTNOTE) {
    set_kya_moji(r, w, l);
    return;
  }
  pf::copy_item(w.moji, kLine, sizeof(PRT_MOJI), 10);
  pf::set_moji_iti(r, w.moji, kLinePos, 10);
  if (const OptIti* opt = r.line_opt()) pf::set_moji_iti_opt(r, w.moji, opt, 10);
  for (int i = 0; i < 10; ++i) w.moji[i].text = w.text[i];
  pf::set_kamoku_name(named, w.moji[0], w.text[0],
                      r.sou ? r.run.pbksout.pb_sou_kamoku : r.run.pbksout.pb_kamoku, r.name_rule());
  if (amounts) set_kingaku(r, w, l);
  w.moji_cnt = amounts ? 10 : 1;
}

char flag_of(const pf::Line& l) {
  return kl(l).gyo.rule_flag[0];
}

// The rule at a line's top, from the layout records' rule flags: from the
// line's rule x, the full width on the page's first body line.
void set_gyo_sen_a(Rec& r, pf::LineWork& w, const pf::Line& line, const pf::Line& prev,
                   const pf::Line& prev2) {
  PRT_KEISEN* R = w.row;
  const KOTEI_LINE& p = kl(line);
  const short kind = p.line.qk_seisitu;
  // prn_gyo prints four row rules for every line, so the ones a line does not use must be there
  // and hidden.
  for (int i = 0; i < 4; ++i) {
    R[i] = kRule[0];
    pf::hide(R[i]);
  }
  if (kind == KIND_TOTAL) {
    R[0] = r.total_line;
    pf::set_sen_iti(r, &R[0], kTotalLinePos, 1);
    pf::move_down(R[0]);
    return;
  }
  if (kind > 70) return;
  pf::copy_item(R, r.rule, sizeof(PRT_KEISEN), 4);
  pf::set_sen_iti(r, R, kRulePos, 4);
  // the rule codes are the layout records'
  bool want =
      rv6540::wants_top_rule(r.report, {kind, p.gyo.rule_flag[0]}, {prev.k->qk_seisitu, flag_of(prev)},
                             {prev2.k->qk_seisitu, flag_of(prev2)});
  // After an inner group closes, the line below has rule x 4.5: its rule separates the inner
  // headings and leaves the outer one unbroken. At the top of a page there is nothing above to
  // keep open, so the rule takes the full width.
  R[0].x1 = static_cast<float>(p.gyo.rule_x);
  if (pf::at_top(r)) {
    want = true;
    R[0].x1 = 1.0f;
  }
  if (!want) pf::hide(R[0]);
  for (int i = 1; i < 4; ++i) pf::hide(R[i]);
}

void set_gyo_sen_b(Rec& r, pf::LineWork& w, const DBR_KSKAMOKU& l, int index) {
  PRT_KEISEN* C = w.col;
  pf::copy_item(C, r.rule, sizeof(PRT_KEISEN), 4);
  pf::set_sen_iti(r, C, kRulePos, 4);
  w.col_cnt = l.qk_seisitu > 70 ? 0 : 4;
  // The thick rule goes under the last data line and under the page's last line. On other lines
  // only the verticals of the frame remain, as the rules across come from set_gyo_sen_a.
  if (index + 1 == r.data_count || r.cur_line == r.last - 1.0f) {
    pf::move_down(C[1]);
    pf::hide(C[0]);
  } else {
    pf::hide(C[0]);
    pf::hide(C[1]);
  }
}

void set_gyo(Rec& r, pf::LineWork& w, const pf::Line& line, const pf::Line& next, const pf::Line& prev,
             const pf::Line& prev2, int index) {
  const KOTEI_LINE& p = kl(line);
  const int code = pf::atoi_field(p.line.qk_ami, sizeof p.line.qk_ami);
  pf::set_ami(r, *w.ami, code, true, r.amitpl, kAmiPos);
  if (pf::shown(*w.ami) && (code == 1 || code == 2)) {
    // Shading must not run over a heading column that is still open. The line's own rule x is not
    // enough: the first line of a new outer group has 1.0 because its top rule is full width,
    // while the next line's 8.0 shows that both columns are open. The larger of the two is taken,
    // here 8.0.
    const double x = p.gyo.rule_x > kl(next).gyo.rule_x ? p.gyo.rule_x : kl(next).gyo.rule_x;
    if (x > w.ami->x1) w.ami->x1 = static_cast<float>(x);
  }
  set_gyo_sen_a(r, w, line, prev, prev2);
  set_gyo_sen_b(r, w, p.line, index);
  set_gyo_moji(r, w, p);
}

void prn_gyo(Rec& r, pf::LineWork& w, const pf::Line& line, int) {
  pf::page_top(r, line);
  const KOTEI_LINE& p = kl(line);
  // The shading goes down first so that the rules and the text are drawn over it.
  if (pf::shown(*w.ami)) PrtPutKeisen(1.0f, r.row, 1, w.ami);
  // Lines of kind above 70 stand below the table and must not move the heading counters or the
  // expected entry.
  if (p.line.qk_seisitu <= 70) prn_kotei_sen(r.form, p, line_pos(r));
  PrtPutKeisen(1.0f, r.row, 4, w.row);
  if (w.col_cnt > 0) PrtPutKeisen(1.0f, r.row, w.col_cnt, w.col);
  if (w.moji_cnt > 0) {
    PrtPutMoji(1.0f, r.row, w.moji_cnt, w.moji);
    r.step = w.moji[w.moji_cnt - 1].y;
  }
  if (p.line.qk_seisitu == KIND_FOOTNOTE && w.kya_on) PrtPutMoji(1.0f, r.row, 1, w.kya);
}

// A rule-only line (a filler too): the frame, its top rule when the line
// before closed a group, and the heading columns beside it.
void prn_sen_gyo(Rec& r, pf::LineWork&, const pf::Line& rule, const pf::Line& before) {
  // Taken before page_top runs, so that whatever page_top does to the position cannot change the
  // answer.
  const bool top = pf::at_top(r);
  if (top) pf::page_top(r, rule);
  PRT_KEISEN C[4];
  pf::copy_item(C, r.rule, sizeof(PRT_KEISEN), 4);
  pf::set_sen_iti(r, C, kRulePos, 4);
  pf::move_down(C[1]);
  if (r.cur_line != r.last - 1.0f) pf::hide(C[1]);
  if (top) {
    C[0].x1 = 1.0f;
    C[0].weight = 8;
  } else if (flag_of(before) == '2') {
    // The line before closed a group, so the rule starts at this line's own rule x and leaves an
    // outer heading that runs on uncut.
    C[0].x1 = static_cast<float>(kl(rule).gyo.rule_x);
  } else {
    pf::hide(C[0]);
  }
  PrtPutKeisen(1.0f, r.row, 4, C);
  // Blank lines were counted in the rows of their group, so each must advance the heading counters
  // too. Leaving this out would print the characters too low and lose the verticals when a page
  // ends on a blank line.
  prn_kotei_sen(r.form, kl(rule), line_pos(r));
}

// ---------------------------------------------------------------------------
// The pass
// ---------------------------------------------------------------------------

void show_page_number(Rec& r, bool on) {
  if (on) {
    r.head[1].x = r.head[2].x = 1.0f;
    // The table is entered at row 1 to stay in step with head[1], so the page number and the page
    // mark get their own positions.
    pf::set_moji_iti(r, &r.head[1], kHeadPos + 1, 2);
  } else {
    pf::hide(r.head[1]);
    pf::hide(r.head[2]);
  }
}

// The pass's statement lines and print lines, freed on every way out.
struct PassLines {
  pf::Pass ps;
  Form& f;
  explicit PassLines(Form& form) : f(form) {}
  // The form outlives the pass, and its lines pointer refers to the pass's own lines, so the
  // pointer and the count are cleared before those lines are freed. Copying is ruled out because
  // two owners would free the same lines twice.
  ~PassLines() {
    free_print_lines(f);
    f.lines = nullptr;
    f.count = 0;
    pf::free_pass(ps);
  }
  PassLines(const PassLines&) = delete;
  PassLines& operator=(const PassLines&) = delete;
};

bool printed_data(const void* e) {
  return static_cast<const KOTEI_LINE*>(e)->gyo.print_flag[0] == '1';
}

// rv6540m_main turns these into its return value: a printed pass gives the family's result, one
// that ends the run gives 1, and one not printed gives back the previous sheet value.
enum : int { PASS_PRINTED = 0, PASS_ENDS_RUN = 1, PASS_NOT_PRINTED = 2 };

int prn_kessan(Rec& r) {
  PassLines pl(r.form);
  r.pages = 0;
  // A pass without lines, or one whose read gives a negative count, ends here as printed, before
  // the template check could refuse it for having no lines.
  if (pf::get_kskamoku(r, pl.ps, r.run.mask) <= 0) return PASS_PRINTED;
  r.form.lines = pl.ps.lines;
  r.form.count = pl.ps.count;
  // The form is built before the page fitting because the fitting has to count the blank lines and
  // leave out the dropped ones.
  const int rc = chk_kotei_form(r.form);
  if (rc == KOTEI_REFUSED) {
    WinMsgBox(nullptr, kRefusal, kRefusalCaption, WIN_MB_OK | WIN_MB_ICONEXCLAMATION);
    return PASS_ENDS_RUN;
  }
  if (rc != KOTEI_BUILT) return PASS_NOT_PRINTED;
  // The loop runs over the print lines, not the statement lines. The member pointer tells it where
  // the statement line sits in each, and kl goes back from there to the layout record.
  pf::LineSource src = pf::line_source(r.form.prn, r.form.prn_count, &KOTEI_LINE::line);
  src.is_data = printed_data;
  pf::Fit fit;
  pf::Fitting f = pf::set_gyo_pitch(r, src, fit, r.one_page == 1, r.run.name, r.title.qt_title);
  if (f.over.action != pf::OverAnswer::GoOn) return PASS_ENDS_RUN;
  show_page_number(r, f.page_numbers);
  r.data_count = fit.data;
  pf::prn_kamoku_loop(r, src);
  return PASS_PRINTED;
}

const Report* find_report(int code) {
  for (const Report& rep : kReports)
    if (rep.code == code) return &rep;
  return nullptr;
}

}  // namespace

}  // namespace rv6540m

int rv6540m_main(PRT_PARAM* pp, PRT_CHOHYO* pc, char* from_date, char* to_date) {
  using namespace rv6540m;
  Rec& r = rec();
  pf::copy_run(r, pp, pc, from_date, to_date, 3);
  r.report = r.run.chohyo;
  // initial_shori and prn_kessan read the heading sets, the visible columns and the period kind
  // through rep without a test, so a report not in the table has to leave here.
  r.rep = find_report(r.report);
  // the flow-type statement has no layout here
  if (!r.rep) return r.run.prev;
  r.index = 0;
  r.sou = pp->pp_sou_flg == 1;
  r.midasi_set = r.sou ? r.rep->set_sou : r.rep->set;
  initial_shori(r);
  switch (prn_kessan(r)) {
    case PASS_ENDS_RUN:
      return 1;
    case PASS_NOT_PRINTED:
      return r.run.prev;
    default:
      return pf::result(r);
  }
}
