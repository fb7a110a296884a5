// Fixed-form statements (5080, 5070, 5090): the form template and its
// matching, the print lines, the vertical headings and the heading-column
// rules.
#include "rv6540m.h"

#include <cstdlib>
#include <cstring>

#include "novrsb.h"
#include "statement_data.h"

namespace rv6540m {

namespace {

constexpr const char kModule[] = "rv6540m";
// idxｵｰﾊﾞｰ (half-width katakana)
constexpr const char kIdxOver[] = "idx\xb5\xb0\xca\xde\xb0";
// 指導指針
constexpr const char kShido[] = "\x8e\x77\x93\xb1\x8e\x77\x90\x6a";

constexpr KOTEI_FORM E(int sub, int occ, int flag, int parent, int heading, int target) {
  return KOTEI_FORM{KIND_61, sub, occ, flag, parent, heading, target, 0, 0, 0};
}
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
  if (!f.tate || heading < 0 || heading > 10) return "";
  if (f.tate[heading].count > 0) *chars = f.tate[heading].count;
  return f.tate[heading].text ? f.tate[heading].text : "";
}

int tate_chars(const Form& f, int heading) {
  int c;
  tate_text(f, heading, &c);
  return c;
}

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
  if (!f.tbl_ready) {
    memcpy(f.tbl, kKoteiFormTbl, sizeof f.tbl);
    f.tbl_ready = true;
  }
  f.report = report;
  f.block = is_fund(report) ? 0 : 1;
  f.setting = setting1040;
  f.start = setting1040 == 2 ? 0 : 3;
  f.expected = f.start;
  f.shido = shido;
  // the pattern is the run's, so the change stays
  if (shido) {
    f.tbl[1][14].flag = 3;
    f.tbl[1][14].heading = -1;
  }
  f.tate = tate;
  f.outer_rule = PRT_KEISEN{PRT_KEISEN_LINE, 0, 4.5f, 1.0f, 4.5f, 2.0f, 1, 1, 0.0f, 0};
  f.inner_rule = PRT_KEISEN{PRT_KEISEN_LINE, 0, 8.0f, 1.0f, 8.0f, 2.0f, 1, 1, 0.0f, 0};
  f.col_state = 1;
  new_page_rows(f);
  f.a = f.b = f.c = f.d = 0;
}

void new_page_rows(Form& f) {
  f.outer_row = 2.0f;
  f.inner_row = 2.0f;
}

int chk_kotei_form(Form& f) {
  KOTEI_FORM* T = block(f);
  const DBR_KSKAMOKU* L = f.lines;
  const int n = f.count > 0 && L ? f.count : 0;
  int occ[20];
  for (int& o : occ) o = 1;
  if (f.setting != 2) occ[12] = 2;
  for (int e = 0; e < FORM_ENTRIES; ++e) T[e].rows = T[e].top = T[e].gap = 0;

  KOTEI_GYO* g = static_cast<KOTEI_GYO*>(calloc(static_cast<size_t>(n) + 1, sizeof(KOTEI_GYO)));
  if (!g) {
    RcmPutLog(kModule, "get_area", "malloc", 0);
    return KOTEI_FAILED;
  }

  // print and fixed flags
  for (int i = 0; i < n; ++i) {
    const short kind = L[i].qk_seisitu;
    if ((kind >= KIND_31 && kind <= KIND_51) || L[i].qk_mout[0] == '0' ||
        (f.report == 5090 && f.shido && kind == KIND_61 && L[i].qk_golevel == 17)) {
      g[i].print_flag[0] = '0';
      g[i].fixed = 1;
    } else {
      g[i].print_flag[0] = L[i].qk_out[0];
    }
    if (kind == KIND_6 || (is_fund(f.report) && kind == KIND_7)) g[i].fixed = 1;
  }
  // trailing lines of the fund statements print as their own flag says
  if (is_fund(f.report)) {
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
  const int close_at = is_fund(f.report) ? 13 : f.report == 5090 ? 14 : -1;
  bool section = false;
  int e = f.start;
  int group = 1;
  for (int i = 0; i < n; ++i) {
    g[i].entry = -1;
    g[i].rule_flag[0] = L[i].qk_outsen[0];
    const short lvl = L[i].qk_golevel;
    if (e < FORM_ENTRIES && T[e].kind >= 0 && L[i].qk_seisitu == T[e].kind && lvl == T[e].sub && lvl >= 0 &&
        lvl < 20 && occ[lvl] == T[e].occurrence) {
      g[i].entry = e;
      g[i].print_flag[0] = '1';
      T[e].rows += group;
      if (T[e].parent >= 0) T[T[e].parent].rows += group;
      if (T[e].flag == 1 && occ[lvl] == 2)
        occ[lvl] = 1;
      else
        occ[lvl] += 1;
      ++e;
      group = 0;
    }
    if (section && !g[i].fixed) g[i].print_flag[0] = '1';
    if (g[i].entry >= 0 && g[i].entry == open_at) section = true;
    if (g[i].entry >= 0 && g[i].entry == close_at) section = false;
    if (g[i].print_flag[0] != '0') group += 1;
  }
  if (e >= FORM_ENTRIES || T[e].kind >= 0) {
    free(g);
    return KOTEI_REFUSED;
  }

  // fillers: a group shorter than its heading gets blank lines before the
  // line of its target; each search goes on from where the last one stopped
  int from = 0;
  for (int k = f.start; k < FORM_ENTRIES && T[k].kind >= 0; ++k) {
    if (T[k].heading < 0) continue;
    const int m = tate_chars(f, T[k].heading) - T[k].rows;
    if (m <= 0) continue;
    int j = from;
    while (j < n && g[j].entry != T[k].target) ++j;
    from = j;
    if (j >= n) continue;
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
    T[k].gap = (T[k].rows - c) / (c + 1);
    T[k].top = (T[k].rows - (c - 1) * T[k].gap - c) / 2;
    if (T[k].top < 0) T[k].top = 0;
  }
  return KOTEI_BUILT;
}

int edit_kotei_gyo(Form& f, const KOTEI_GYO* g) {
  free_print_lines(f);
  const KOTEI_FORM* T = block(f);
  const DBR_KSKAMOKU* L = f.lines;
  const int n = f.count > 0 && L ? f.count : 0;
  size_t cap = 1;
  for (int i = 0; i < n; ++i) cap += 1 + static_cast<size_t>(g[i].filler > 0 ? g[i].filler : 0);
  KOTEI_LINE* P = static_cast<KOTEI_LINE*>(calloc(cap, sizeof(KOTEI_LINE)));
  if (!P) {
    RcmPutLog(kModule, "get_kskamoku", "realloc", 0);
    return KOTEI_FAILED;
  }
  int o = 0;
  int e13 = -1;  // the 指導指針 span of 5090: after entry 13's line up to entry 14's
  for (int i = 0; i < n; ++i) {
    const short kind = L[i].qk_seisitu;
    if (g[i].print_flag[0] == '0' && kind <= 70) continue;
    for (int k = 0; k < g[i].filler; ++k) {
      KOTEI_LINE& b = P[o++];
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
    p.gyo.indentation = (kind > 70 || michi == 99) ? michi : (michi > 3 ? michi - 3 : 0);
    if (p.gyo.entry >= 0) p.gyo.rule_flag[0] = '2';
    if (f.report == 5090 && kind == KIND_61 && L[i].qk_golevel == 17) p.gyo.rule_flag[0] = '2';
    if (f.report == 5090 && f.shido) {
      if (p.gyo.entry == 14) e13 = -1;
      if (e13 >= 0 && p.gyo.rule_flag[0] != '2') p.gyo.rule_flag[0] = '1';
      if (p.gyo.entry == 13) e13 = 13;
    }
    if (kind < KIND_TOTAL) memset(p.line.qk_kaipage, 0, sizeof p.line.qk_kaipage);
  }
  f.prn = P;
  f.prn_count = o;

  // rule x: right of both columns, right of the outer one, or full width
  double v = 8.0;
  int s = 1;
  for (int i = 0; i < o; ++i) {
    KOTEI_GYO& r = P[i].gyo;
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

void prt_tate_midasi(Form& f, const KOTEI_LINE& p, float row) {
  const int e = f.expected;
  if (e > 16 || e < 0) {
    RcmPutLog(kModule, "prt_tate_midasi", kIdxOver, -1);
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
  if (p.gyo.entry >= 0) {
    f.c = f.d = 0;
    if (p.gyo.entry < FORM_ENTRIES && T[p.gyo.entry].flag != 1) f.a = f.b = 0;
  }
}

void prn_kugiri_sen(Form& f, int which, float row) {
  PRT_KEISEN k = which == 1 ? f.outer_rule : f.inner_rule;
  k.y1 = which == 1 ? f.outer_row : f.inner_row;
  k.y2 = row + 1.0f;
  PrtPutKeisen(1.0f, 1.0f, 1, &k);
}

void prn_kotei_sen(Form& f, const KOTEI_LINE& p, const LinePos& pos) {
  prt_tate_midasi(f, p, pos.row);
  const bool page_end = pos.cur_line + 1.0f >= pos.last;
  const KOTEI_FORM* T = block(f);
  if (p.gyo.entry < 0) {
    if (page_end) {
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

const char* get_moji_n(const char* text, int n) {
  static char out[3];
  out[0] = 0;
  if (!text || n < 1) return out;
  int k = 0;
  for (const unsigned char* s = reinterpret_cast<const unsigned char*>(text); *s;) {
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
