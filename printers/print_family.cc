// The print-helper family. Divided as the header is: page mechanics, items
// and position tables, the pass (fitting and the line loop), amount and
// period texts, settings and headings.
#include "print_family.h"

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

// A fixed field as a NUL-terminated text (fields may be filled to the brim).
template <size_t N>
std::string field(const char (&f)[N]) {
  return std::string(f, strnlen(f, N));
}

}  // namespace

// ---------------------------------------------------------------------------
// Sheet slots and page mechanics
// ---------------------------------------------------------------------------

void set_prt_men(State& st, int layout, int prev, int s) {
  st.layout = layout;
  st.twoup = layout == 2 || layout == 3;
  st.large = layout == 1 || layout == 3;
  st.slot = prev - 2;
  if (!st.twoup) {
    st.start2 = false;
  } else if (s == 1) {
    st.start2 = false;
  } else if (s == 2) {
    st.start2 = true;
  } else if (s == 3) {
    st.start2 = st.slot == 0;
  }
  // any other setting keeps the flag of the module's previous call
}

void set_gyo_limit(State& st) {
  st.first = st.first_line;
  st.last = st.last_line[st.large ? 1 : 0];
  st.capacity = static_cast<int>(st.last - st.first);
}

void reset_position(State& st) {
  st.cur_line = st.first;
  st.step = 1.0f;
  st.row = 1.0f;
}

void new_page(State& st, int bottom_rule) {
  if (bottom_rule == 1 && st.cur_line > st.first && st.bottom_tpl) {
    PRT_KEISEN k = *st.bottom_tpl;
    if (st.bottom_pos) set_sen_iti(st, &k, st.bottom_pos, 1);
    move_down(k);
    PrtPutKeisen(1.0f, st.row - 1.0f, 1, &k);
  }
  if (st.slot == SLOT_NONE) {
    st.slot = st.start2 ? 1 : 0;
  } else {
    st.slot += 1;
    int last_slot = st.twoup ? 1 : 0;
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
  if (st.on_new_page) st.on_new_page(st);
}

void next_gyo(State& st) {
  st.cur_line += st.step;
  st.row += st.step;
  st.step = 1.0f;
  if (st.cur_line >= st.last) new_page(st, 0);
}

void set_font_pitch(State& st, int pitch) {
  if (st.select_font_pitch) PrtSelectFont(1);
  PrtSetPitch(pitch);
  PrtSetFontSpace(3, 0, 0, (pitch - PITCH_NORMAL) / 2 + 12);
  PrtSetFontScale(3, 100, 100);
  PrtMakeFont(1);
  if (st.select_font_pitch) PrtSelectFont(1);
}

int origin_x(const State& st) {
  int slot = (st.slot == 1) ? 1 : 0;
  int type = (st.type >= 0 && st.type < 4) ? st.type : 0;
  return st.origin_x[st.large ? 1 : 0][slot][type];
}

void set_page_origin(State& st) {
  PrtSetOrigin(origin_x(st), st.body_y0 + static_cast<int>(st.first) * PITCH_NORMAL);
  st.row = 1.0f;
  set_font_pitch(st, st.pitch);
}

void set_head_origin(State& st) {
  PrtSetOrigin(origin_x(st), st.head_y);
  set_font_pitch(st, PITCH_NORMAL);
}

void* get_area(State& st, int size, int count) {
  if (size <= 0 || count <= 0) return nullptr;
  void* p = calloc(static_cast<size_t>(count), static_cast<size_t>(size));
  if (!p) RcmPutLog(st.module, "get_area", "malloc", 0);
  return p;
}

// ---------------------------------------------------------------------------
// Items and position tables
// ---------------------------------------------------------------------------

void copy_item(void* dst, const void* src, int size, int count) {
  if (!dst || !src || size <= 0 || count <= 0) return;
  memcpy(dst, src, static_cast<size_t>(size) * static_cast<size_t>(count));
}

void set_moji_iti(const State& st, PRT_MOJI* items, const MojiIti* table, int count) {
  int p = st.large ? 1 : 0;
  for (int i = 0; i < count; ++i) {
    if (!shown(items[i])) continue;
    const MojiIti& e = table[i * st.n_index + st.index];
    items[i].x = e.x[p];
    items[i].width = e.width[p];
  }
}

void set_sen_iti(const State& st, PRT_KEISEN* rules, const SenIti* table, int count) {
  int p = st.large ? 1 : 0;
  for (int i = 0; i < count; ++i) {
    if (!shown(rules[i])) continue;
    const SenIti& e = table[i * st.n_index + st.index];
    rules[i].x1 = e.x1[p];
    rules[i].x2 = e.x2[p];
    rules[i].count = e.count[p];
    rules[i].spacing = e.spacing[p];
  }
}

void set_placeable(PRT_MOJI* items, int count) {
  for (int i = 0; i < count; ++i) items[i].x = 1.0f;
}

void set_placeable(PRT_KEISEN* rules, int count) {
  for (int i = 0; i < count; ++i) rules[i].x1 = 1.0f;
}

void set_kamoku_name(const DBR_KSKAMOKU& line, PRT_MOJI& item, char* buf, int default_width,
                     const NameRule& rule) {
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
  int fit;
  if (ryotan == 0)
    fit = default_width;
  else if (ryotan == 99)
    fit = michi == 99 ? rule.full_width : rule.full_width - 2 * michi;
  else
    fit = ryotan;
  str_rtrim(buf);
  RsbFitMoji(&item, fit);
  int b;
  if (item.place == 2) {
    b = item.width;
  } else {
    b = sjis_len(buf);
    if (b > rule.max_b) b = rule.max_b;
  }
  if (michi >= 1 && michi <= 98) {
    if (shown(item)) item.x += static_cast<float>(michi);
  } else if (michi == 99 && b < rule.michi_width) {
    // whole columns, so centred names stay on the grid of the other lines
    if (shown(item)) item.x += static_cast<float>((rule.michi_width - b) / 2);
  }
  if (line.qk_seisitu == KIND_7) hide(item);
}

void prn_title_line(const char* title, int title_width, const PRT_KEISEN& tpl) {
  char buf[TEXT_LEN];
  copy_text(buf, sizeof buf, title ? title : "");
  str_rtrim(buf);
  if (!buf[0]) return;  // no title, no underline
  float w = 2.0f * static_cast<float>(sjis_len(buf));
  PRT_KEISEN k = tpl;
  k.x1 = static_cast<float>(title_width) / 2.0f - w / 2.0f - 2.0f;
  k.x2 = k.x1 + w + 6.0f;
  PrtPutKeisen(1.0f, 1.0f, 1, &k);
}

// ---------------------------------------------------------------------------
// Line classification
// ---------------------------------------------------------------------------

bool blank(const char* s) {
  return !s || RcmStrIsBlank(s) == 1;
}

int atoi_field(const char* s, int n) {
  char buf[32];
  int len = static_cast<int>(strnlen(s, static_cast<size_t>(n)));
  if (len > 31) len = 31;
  memcpy(buf, s, static_cast<size_t>(len));
  buf[len] = 0;
  return atoi(buf);
}

// ---------------------------------------------------------------------------
// The pass
// ---------------------------------------------------------------------------

int get_kskamoku(State& st, Pass& ps, const char* type, const char* pattern, int mask, bool kind3) {
  free_pass(ps);
  ps.mask = mask;
  DBR_KSKAMOKU* rows = nullptr;
  int n = 0;
  int rc = kind3 ? RsbKsTenkai3(&rows, &n, type, pattern, mask, 0)
                 : RsbKsTenkai2(&rows, &n, type, pattern, mask, 0);
  if (rc != 0) {
    RcmPutLog(st.module, "get_kskamoku", kind3 ? "RsbKsTenkai3" : "RsbKsTenkai2", rc);
    free(rows);
    return 0;
  }
  if (n < 0) n = 0;
  // one more record: the all-zero sentinel after the last line
  void* grown = realloc(rows, sizeof(DBR_KSKAMOKU) * static_cast<size_t>(n + 1));
  if (!grown) {
    RcmPutLog(st.module, "get_kskamoku", "realloc", 0);
    free(rows);
    return 0;
  }
  ps.lines = static_cast<DBR_KSKAMOKU*>(grown);
  memset(&ps.lines[n], 0, sizeof(DBR_KSKAMOKU));
  ps.count = n;
  return n;
}

void free_pass(Pass& ps) {
  free(ps.lines);
  ps.lines = nullptr;
  ps.count = 0;
}

void cnt_gyo_kind(Pass& ps) {
  ps.data = ps.foot = ps.k81 = ps.trail = ps.total = 0;
  for (int i = 0; i < ps.count; ++i) {
    const DBR_KSKAMOKU& l = ps.lines[i];
    if (is_data_part(l.qk_chohyo)) {
      ps.data += 1;
    } else if (is_foot_part(l.qk_chohyo)) {
      if (!blank(field(l.qk_kaipage).c_str())) {
        if (l.qk_seisitu == KIND_FOOTNOTE)
          ps.k81 += 1;
        else
          ps.foot += 1;
      } else {
        ps.trail = ps.count - i;
        break;
      }
    }
  }
  ps.total = ps.data + ps.foot + ps.k81;
}

int pass_capacity(const State& st, const Pass& ps) {
  return ps.data > 0 ? static_cast<int>(st.last - st.first) : static_cast<int>(st.last);
}

bool set_gyo_pitch(State& st, Pass& ps, bool must_fit, const char* name, const char* caption) {
  st.pitch = PITCH_NORMAL;
  cnt_gyo_kind(ps);
  chk_gyo_over(st, ps, must_fit, name, caption);
  ps.capacity = pass_capacity(st, ps);
  if (ps.total < ps.capacity) {
    if (ps.total > 0)
      st.pitch = ps.capacity * PITCH_NORMAL / ps.total;
    else if (ps.trail > 0)
      st.pitch = ps.capacity * PITCH_NORMAL / ps.trail;
  }
  return ps.data > ps.capacity;
}

std::string over_text(const char* name, int total, int capacity) {
  const char* nm = name ? name : "";
  char counts[64];
  snprintf(counts, sizeof counts, "%4d%s%s%4d%s", total, kGyo, kSlash, capacity, kGyo);
  int pad = static_cast<int>(strlen(nm)) + 8;
  std::string out;
  out.reserve(512);
  out += kOverHead;
  out += "\n\n";
  out.append(static_cast<size_t>(pad), ' ');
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

void chk_gyo_over(State& st, const Pass& ps, bool must_fit, const char* name, const char* caption) {
  int capacity = pass_capacity(st, ps);
  if (!must_fit || ps.total <= capacity) return;
  std::string text = over_text(name, ps.total, capacity);
  int answer = RsbAskMsg(caption ? caption : "", text.c_str(), 2);
  if (answer != 1) LsExitProcess(answer - 1);
}

void chk_kaipage(State& st, const DBR_KSKAMOKU* lines, int i, int count) {
  const DBR_KSKAMOKU& a = lines[i];
  const DBR_KSKAMOKU& p = lines[i - 1];
  std::string ka = field(a.qk_kaipage);
  std::string kp = field(p.qk_kaipage);
  auto closing = [](short k) { return k == KIND_TOTAL || k == KIND_TOTAL2 || k == KIND_FOOTNOTE; };
  if (RcmStrCmp(ka.c_str(), kp.c_str()) == 0) {
    if (!(blank(ka.c_str()) && blank(kp.c_str()) && closing(a.qk_seisitu) && !closing(p.qk_seisitu))) return;
  }
  if (at_top(st)) return;
  int bottom = (st.bottom_rule_keep && p.qk_seisitu <= 61) ? 1 : 0;
  if (!blank(ka.c_str())) {
    int j = i;
    bool closed = false;
    for (; j < count; ++j) {
      const DBR_KSKAMOKU& l = lines[j];
      if (RcmStrCmp(field(l.qk_kscode).c_str(), ka.c_str()) == 0) {
        closed = true;
        break;
      }
      if (l.qk_seisitu >= 62 && blank(field(l.qk_kaipage).c_str())) break;
    }
    // The group ends on its closing line; without one it ends on the line
    // before the footer or on the pass's last line, so a group that fills
    // the page to its last body line stays.
    int last_of_group = closed ? j : j - 1;
    if (st.cur_line + static_cast<float>(last_of_group - i) >= st.last) new_page(st, bottom);
  } else if (a.qk_seisitu >= 62) {
    new_page(st, bottom);
    st.pitch = PITCH_NORMAL;
  }
}

void page_top(State& st, const DBR_KSKAMOKU& line) {
  if (!at_top(st)) return;
  if (is_foot_part(line.qk_chohyo)) {
    // footnote pages start at the page's line 0, without header
    st.first = 0.0f;
    st.cur_line = 0.0f;
  } else if (st.prn_page_head) {
    st.prn_page_head(st);
  }
  set_page_origin(st);
}

void prn_kamoku_loop(State& st, Pass& ps, const LoopHooks& hk, int moji_cap, int row_cap, int col_cap) {
  const int count = ps.count;
  DBR_KSKAMOKU* L = ps.lines;
  if (count <= 0 || !L) return;
  new_page(st, 0);
  LineWork w;
  w.moji = get_area<PRT_MOJI>(st, moji_cap);
  w.moji_cap = moji_cap;
  w.kya = get_area<PRT_MOJI>(st, 1);
  w.row = get_area<PRT_KEISEN>(st, row_cap);
  w.row_cap = row_cap;
  w.col = get_area<PRT_KEISEN>(st, col_cap);
  w.col_cap = col_cap;
  w.ami = get_area<PRT_KEISEN>(st, 1);
  bool ok = w.moji && w.kya && w.row && w.col && w.ami;
  if (ok) {
    const DBR_KSKAMOKU* S = &L[count];
    auto print_line = [&](int k, const DBR_KSKAMOKU* next, bool last) {
      const DBR_KSKAMOKU* line = &L[k];
      if (line->qk_seisitu == KIND_RULE) {
        // a rule-only line at the top of a later page is dropped
        if (!at_top(st) || st.pages == 1) {
          hk.prn_sen_gyo(st, w, k >= 1 ? &L[k - 1] : S);  // the line before the rule
          if (!last) next_gyo(st);
        }
      } else {
        hk.prn_gyo(st, w, line, next ? get_kbn(*next) : 0);
        // no advance after the last line: on the last body line it would
        // start an empty page
        if (!last) next_gyo(st);
      }
    };
    hk.set_gyo(st, w, &L[0], &L[1], S, S, 0);
    for (int i = 1; i < count; ++i) {
      print_line(i - 1, &L[i], false);
      chk_kaipage(st, L, i, count);
      hk.set_gyo(st, w, &L[i], &L[i + 1], &L[i - 1], i >= 2 ? &L[i - 2] : S, i);
    }
    print_line(count - 1, nullptr, true);
  }
  free(w.moji);
  free(w.kya);
  free(w.row);
  free(w.col);
  free(w.ami);
}

// ---------------------------------------------------------------------------
// Amounts, brackets, periods
// ---------------------------------------------------------------------------

void set_amount_consts(State& st, int n) {
  st.digits = n;
  st.zero = 0.0;
  st.hundred = 100.0;
  st.one = 1.0;
  st.ten = 10.0;
  st.unit = 1.0;
  for (int i = 0; i < n && i < 30; ++i) kingaku_calc(2, &st.unit, &st.ten, &st.unit);
}

namespace {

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

void edit_kingaku_common(const State& st, char* out, double amount, double unit, int width, char flag,
                         bool two_blanks) {
  double q = 0.0;
  kingaku_calc(3, &amount, &unit, &q);
  RcmNumRound(&q, 0);
  bool neg = flag == '1' || RcmNumCmp(&amount, &st.zero) < 0;
  char digits[DAT_EDIT_OUT];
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

}  // namespace

void edit_kingaku(const State& st, char* out, double amount, double unit, int width, char flag) {
  edit_kingaku_common(st, out, amount, unit, width, flag, true);
}

void edit_kingaku2(const State& st, char* out, double amount, double unit, int width, char flag) {
  edit_kingaku_common(st, out, amount, unit, width, flag, false);
}

void edit_kingaku_hasu(const State& st, char* out, double amount, int width, const char* cap_a,
                       const char* cap_b) {
  char neg = RcmNumCmp(&amount, &st.zero) < 0 ? '1' : '0';
  double q = 0.0;
  kingaku_calc(3, &amount, &st.hundred, &q);
  RcmNumRound(&q, 0);
  double qh = 0.0, r = 0.0;
  kingaku_calc(2, &q, &st.hundred, &qh);
  kingaku_calc(1, &amount, &qh, &r);
  char whole[TEXT_LEN];
  const char* a = cap_a ? cap_a : "";
  if (RcmNumCmp(&r, &st.zero) != 0) {
    long rl = RcmNumToLong(&r);
    if (rl < 0) rl = -rl;
    char frac[TEXT_LEN];
    snprintf(frac, sizeof frac, "%2hd%s", static_cast<short>(rl), cap_b ? cap_b : "");
    edit_kingaku2(st, whole, q, st.one, width, neg);
    copy_text(out, TEXT_LEN, (std::string(whole) + a + frac).c_str());
  } else {
    edit_kingaku2(st, whole, q, st.one, width + 4, neg);
    copy_text(out, TEXT_LEN, (std::string(whole) + a).c_str());
  }
}

int get_kbn(const DBR_KSKAMOKU& line) {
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

void set_kakko(State& st, const DBR_KSKAMOKU& line, PRT_MOJI* items, int column, char* lbuf, char* rbuf) {
  if (column < 1 || column > 3) return;
  PRT_MOJI& l = items[3 * column - 2];
  PRT_MOJI& r = items[3 * column];
  if (line.qk_gakukak == 0) {
    hide(l);
    hide(r);
    return;
  }
  char text[1][MIDASI_LEN] = {};
  short code = line.qk_gakukak;
  lbuf[0] = rbuf[0] = 0;
  int rc = RsbGetMidasi(0, &code, 1, text);
  if (rc != 0) {
    RcmPutLog(st.module, "set_kakko", "RsbGetMidasi", rc);
  } else {
    text[0][MIDASI_LEN - 1] = 0;
    snprintf(lbuf, TEXT_LEN, "%2.2s", text[0]);
    // a bracket text of two bytes or less has no right half
    if (strlen(text[0]) > 2) snprintf(rbuf, TEXT_LEN, "%2.2s", text[0] + 2);
  }
  l.text = lbuf;
  r.text = rbuf;
}

void edit_kikan(const char* from, const char* to, char* from_out, char* to_out, short style) {
  const char* p;
  bool no_from = !from || RcmStrIsBlank(from) == 1;
  p = RsbEditKikan(no_from ? nullptr : from, to ? to : "", style);
  from_out[0] = 0;
  to_out[0] = 0;
  if (!p) return;
  char f[RSB_KIKAN_TEXT + 1];
  if (!no_from) {
    memcpy(f, p, RSB_KIKAN_TEXT);
    f[RSB_KIKAN_TEXT] = 0;
    copy_text(from_out, RSB_KIKAN_TEXT + 1, f);
  }
  memcpy(f, p + RSB_KIKAN_FIELD, RSB_KIKAN_TEXT);
  f[RSB_KIKAN_TEXT] = 0;
  copy_text(to_out, RSB_KIKAN_TEXT + 1, f);
}

void cnv_zenkaku(const char* src, char* dst, int len) {
  int o = 0;
  for (int i = 0; i < len && src[i];) {
    unsigned char c = static_cast<unsigned char>(src[i]);
    if ((c >= 0x80 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc)) {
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
  std::string out(static_cast<size_t>(2 * (len > 0 ? len : 0) + 1), '\0');
  cnv_zenkaku(src, out.data(), len);
  out.resize(strlen(out.c_str()));
  return out;
}

const char* unit_caption(const char (*general)[MIDASI_LEN], int general_count, int n) {
  if (n < 0 || n >= 20 || n + 1 >= general_count) return "";
  return general[n + 1];
}

// ---------------------------------------------------------------------------
// Settings and headings
// ---------------------------------------------------------------------------

short get_unaiyou(const State& st, short code) {
  DAT_UNAIYO rec{};
  int rc = RdbGetUNaiyo(&rec, code);
  if (rc != 0) {
    RcmPutLog(st.module, "get_unaiyou", "RdbGetUNaiyo", rc);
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
    RcmPutLog(st.module, function, "RsbGetMidasi", rc);
    memset(out, 0, static_cast<size_t>(count) * MIDASI_LEN);
  }
  return rc;
}

void copy_text(char* dst, int size, const char* src) {
  if (size <= 0) return;
  if (!src) {
    dst[0] = 0;
    return;
  }
  size_t n = strnlen(src, static_cast<size_t>(size));
  if (n >= static_cast<size_t>(size)) {
    // cut at a character boundary
    size_t i = 0, keep = 0;
    while (i < static_cast<size_t>(size - 1)) {
      unsigned char c = static_cast<unsigned char>(src[i]);
      size_t w = ((c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc)) ? 2 : 1;
      if (i + w > static_cast<size_t>(size - 1)) break;
      i += w;
      keep = i;
    }
    n = keep;
  }
  memmove(dst, src, n);
  dst[n] = 0;
}

}  // namespace pf
