// The inventory of property (財産目録). The print list comes first: the
// statement lines with notes of statements 41 and 42, under each the main
// accounts and sub-accounts that the notes ask for, then the note rows of
// statement 51; a backwards pass marks the end of every statement line's
// group and blanks heading amounts. The steps the description-column
// inventory shares work over the Inventory record of rv6440.h.
#include "rv6440.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "noviksys.h"
#include "novrdb.h"
#include "novrps.h"
#include "novrsb.h"
#include "print_family.h"
#include "statement_data.h"

namespace rv6440 {

namespace {

// 財産目録　資産の部 / 財産目録　負債の部
constexpr const char kNameAssets[] =
    "\x8d\xe0\x8e\x59\x96\xda\x98\x5e\x81\x40\x8e\x91\x8e\x59\x82\xcc\x95\x94";
constexpr const char kNameLiab[] = "\x8d\xe0\x8e\x59\x96\xda\x98\x5e\x81\x40\x95\x89\x8d\xc2\x82\xcc\x95\x94";

constexpr const char kBuild[] = "kszteki_tenkai";

// The statement record of the closing line (and of a line not yet given
// one): all zero, so the look-ahead reads an empty line.
const DAT_KSZTEKI kNoLine{};

// Bounded copy of a fixed text field into another.
template <size_t N>
void put(char (&dst)[N], const char* src) {
  size_t n = src ? strnlen(src, N - 1) : 0;
  memcpy(dst, src ? src : "", n);
  dst[n] = 0;
}

bool is(const char* field, const char* value) {
  return RcmStrCmp(field, value) == 0;
}

int own_capacity(int sources) {
  return sources + 1;
}

short own_indent(short michi, int level, const char* tekiflg) {
  if (!is(tekiflg, "0")) return michi;
  return static_cast<short>(michi + (level == 1 ? 2 : 4));
}

const ListHooks& hooks_of(const Inventory& inv) {
  return inv.hooks ? *inv.hooks : kListHooks;
}

// The fields every built line shares; the rest stays zero.
DAT_MOKUROKU* new_line(Inventory& inv, short part, const char* level, const char* code,
                       const DAT_KSZTEKI* rec) {
  int i = add_line(inv);
  if (i < 0) return nullptr;
  DAT_MOKUROKU& m = inv.list[i];
  m.mk_chohyo = part;
  put(m.mk_level, level);
  put(m.mk_code, code);
  put(m.mk_outsen, "0");
  put(m.mk_oshokei, "0");
  put(m.mk_gakuout, rec->qk_gakuout);
  m.mk_gakukak = rec->qk_gakukak;
  m.mk_michi = rec->qk_michi;
  m.mk_kszteki = rec;
  return &m;
}

// Lines the store hook added after line i (0 when the line was not built).
int store(Inventory& inv, int i, const char* tekiyo, const char* tekiyo2) {
  if (i < 0) return 0;
  const ListHooks& h = hooks_of(inv);
  if (h.store) return h.store(inv, i, tekiyo, tekiyo2);
  put(inv.list[i].mk_tekiyo, tekiyo);
  return 0;
}

int index_of(const Inventory& inv, const DAT_MOKUROKU* m) {
  return m ? static_cast<int>(m - inv.list) : -1;
}

// A negative amount on a line with a twin prints the twin's name.
void set_name(Inventory& inv, DAT_MOKUROKU& m, const DAT_KSZTEKI& k, const char* type) {
  put(m.mk_name, k.qk_name);
  if (is(k.qk_rison, "0") || !(k.qk_kingaku1 < 0.0)) return;
  DBR_KSKAMOKU twin{};
  short cursor = 0;
  int rc = RdbGetKsKamoku2(&twin, &cursor, type, inv.pattern, k.qk_chohyo, k.qk_jun, k.qk_kscode, "2");
  if (rc != 0) {
    RcmPutLog(inv.module, kBuild, "RdbGetKsKamoku2", rc);
    return;
  }
  put(m.mk_name, twin.qk_name);
}

void count_main(Inventory& inv, short part, int n) {
  (part == 41 ? inv.main41 : inv.main_other) += n;
}
void count_sub(Inventory& inv, short part, int n) {
  (part == 41 ? inv.sub41 : inv.sub_other) += n;
}

// Sub-accounts under the main-account line of row s. A sub-account is placed
// once under one line: a main account summed into two lines of one part
// gives each sub-account once per line from the library, and both copies
// match here.
void add_hojo(Inventory& inv, const DAT_SHUZAI& s, const DAT_KSZTEKI* rec, DAT_HOJO* hojo, int hojo_cnt) {
  const ListHooks& h = hooks_of(inv);
  std::vector<int> placed;
  for (int k = 0; k < hojo_cnt; ++k) {
    set_hojo_tekiyo(k);
    const DAT_HOJO& o = hojo[k];
    if (!(is(o.qz_outflg, "4") || is(o.qz_outflg, "0")) || o.ho_zandaka == 0.0) continue;
    if (!is(o.km_mcode, s.km_mcode) || o.qs_chohyo != s.qs_chohyo) continue;
    bool twin = false;
    for (int p : placed)
      if (is(hojo[p].km_mcode, o.km_mcode) && is(hojo[p].km_scode, o.km_scode) &&
          is(hojo[p].ho_owner, o.ho_owner))
        twin = true;
    if (twin) continue;
    placed.push_back(k);
    DAT_MOKUROKU* m = new_line(inv, o.qs_chohyo, "2", o.km_mcode, rec);
    if (!m) return;
    put(m->mk_scode, o.km_scode);
    put(m->mk_outflg, o.qz_outflg);
    put(m->mk_tekiflg, o.qz_tekiflg);
    put(m->mk_name, o.km_name);
    m->mk_kingaku = o.ho_zandaka;
    m->mk_michi = h.indent(rec->qk_michi, 2, o.qz_tekiflg);
    count_sub(inv, o.qs_chohyo, 1 + store(inv, index_of(inv, m), o.qz_tekiyo, o.qz_tekiyo2));
  }
}

void add_shuzai(Inventory& inv, const DAT_KSZTEKI* rec, DAT_SHUZAI* shuzai, int shuzai_cnt, DAT_HOJO* hojo,
                int hojo_cnt) {
  const ListHooks& h = hooks_of(inv);
  for (int j = 0; j < shuzai_cnt; ++j) {
    const DAT_SHUZAI& s = shuzai[j];
    if (is(s.qz_outflg, "0") || is(s.qz_outflg, "1") || s.sz_zandaka == 0.0) continue;
    if (!is(s.qs_kscode, rec->qk_kscode) || s.qs_chohyo != rec->qk_chohyo) continue;
    DAT_MOKUROKU* m = new_line(inv, s.qs_chohyo, "1", s.km_mcode, rec);
    if (!m) return;
    put(m->mk_outflg, s.qz_outflg);
    put(m->mk_tekiflg, s.qz_tekiflg);
    put(m->mk_name, s.km_name);
    m->mk_kingaku = s.sz_zandaka;
    m->mk_michi = h.indent(rec->qk_michi, 1, s.qz_tekiflg);
    count_main(inv, s.qs_chohyo, 1 + store(inv, index_of(inv, m), s.qz_tekiyo, s.qz_tekiyo2));
    if (is(s.qz_outflg, "4")) add_hojo(inv, s, rec, hojo, hojo_cnt);
  }
}

// The note rows keep a statement record of their own: the row's line fields
// with empty note fields.
void add_notes(Inventory& inv, const DBR_KSKAMOKU* rows, int n) {
  if (n <= 0) return;
  inv.notes = static_cast<DAT_KSZTEKI*>(calloc(static_cast<size_t>(n), sizeof(DAT_KSZTEKI)));
  if (!inv.notes) {
    RcmPutLog(inv.module, kBuild, "malloc(2)", 0);
    return;
  }
  inv.notes_cnt = n;
  for (int r = 0; r < n; ++r) {
    DAT_KSZTEKI* rec = &inv.notes[r];
    static_cast<DBR_KSKAMOKU&>(*rec) = rows[r];
    DAT_MOKUROKU* m = new_line(inv, rec->qk_chohyo, "0", rec->qk_kscode, rec);
    if (!m) return;
    put(m->mk_outflg, "1");
    put(m->mk_tekiflg, "0");
    put(m->mk_name, rec->qk_name);
    m->mk_kingaku = rec->qk_kingaku1;
  }
}

// From the last line up: the last line of each group takes the group's
// marks, and heading lines with details under them lose their amount when
// the print conditions say so.
void mark_groups(Inventory& inv) {
  const bool start_marks = hooks_of(inv).group_start_marks;
  char code[sizeof(DBR_KSKAMOKU::qk_kscode)] = "";
  char next_level[2] = "0";
  for (int i = inv.count - 1; i >= 0; --i) {
    DAT_MOKUROKU& m = inv.list[i];
    const DAT_KSZTEKI& k = *m.mk_kszteki;
    if (!is(k.qk_kscode, code)) {
      if (start_marks) {
        if (code[0] != 0 && i + 1 < inv.count) {
          const DAT_KSZTEKI& later = *inv.list[i + 1].mk_kszteki;
          if (later.qk_outsen[0] != '0' || is(k.qk_outsen, "2")) put(inv.list[i + 1].mk_outsen, "1");
        }
      } else {
        put(m.mk_outsen, k.qk_outsen);
        if (inv.kingaku_retsu == 1) put(m.mk_oshokei, k.qk_oshokei);
      }
      put(m.mk_kaipage, k.qk_kaipage);
      put(code, k.qk_kscode);
    }
    if (is(m.mk_level, "9")) continue;
    bool heading0 = is(m.mk_level, "0") && inv.sen_level0 == 2 && !is(next_level, "0");
    bool heading1 = is(m.mk_level, "1") && inv.sen_level1 == 2 && is(next_level, "2");
    if (k.qk_seisitu < 62 && (heading0 || heading1)) {
      put(m.mk_gakuout, "0");
      m.mk_gakukak = 0;
    }
    put(next_level, m.mk_level);
  }
}

}  // namespace

const ListHooks kListHooks = {own_capacity, nullptr, own_indent, false};

int add_line(Inventory& inv) {
  if (!inv.list) return -1;
  // one line stays free for the closing line
  if (inv.count + 1 >= inv.capacity) {
    int cap = inv.capacity * 2 + 8;
    auto* grown =
        static_cast<DAT_MOKUROKU*>(realloc(inv.list, static_cast<size_t>(cap) * sizeof(DAT_MOKUROKU)));
    if (!grown) {
      RcmPutLog(inv.module, kBuild, "realloc", 0);
      return -1;
    }
    memset(grown + inv.capacity, 0, static_cast<size_t>(cap - inv.capacity) * sizeof(DAT_MOKUROKU));
    inv.list = grown;
    inv.capacity = cap;
  }
  int i = inv.count++;
  memset(&inv.list[i], 0, sizeof(DAT_MOKUROKU));
  inv.list[i].mk_kszteki = &kNoLine;
  return i;
}

void kszteki_tenkai(Inventory& inv, const char* type) {
  const ListHooks& h = hooks_of(inv);
  free(inv.list);
  free(inv.notes);
  inv.list = nullptr;
  inv.notes = nullptr;
  inv.count = inv.capacity = inv.notes_cnt = 0;

  DAT_KSZTEKI* kz = nullptr;
  int kz_cnt = Dba_kszteki_tenkai(inv.ofc, type, inv.pattern, &kz);
  if (!kz) kz_cnt = 0;
  DAT_SHUZAI* shuzai = get_shuzai_ptr();
  int shuzai_cnt = shuzai ? get_shuzai_cnt() : 0;
  DAT_HOJO* hojo = get_hojo_ptr();
  int hojo_cnt = hojo ? get_hojo_cnt() : 0;
  DBR_KSKAMOKU* rows = nullptr;
  int rows_cnt = 0;
  int rc = RsbKsTenkai2(&rows, &rows_cnt, type, inv.pattern, SECT_P51, 0);
  if (rc != 0) {
    RcmPutLog(inv.module, kBuild, "RsbKsTenkai2", rc);
    free(rows);
    rows = nullptr;
  }
  if (!rows) rows_cnt = 0;

  int cap = h.capacity(kz_cnt + shuzai_cnt + hojo_cnt + rows_cnt);
  if (cap < 1) cap = 1;
  inv.list = static_cast<DAT_MOKUROKU*>(calloc(static_cast<size_t>(cap), sizeof(DAT_MOKUROKU)));
  if (!inv.list) {
    RcmPutLog(inv.module, kBuild, "malloc(1)", 0);
  } else {
    inv.capacity = cap;
    for (int i = 0; i < kz_cnt; ++i) {
      DAT_KSZTEKI* k = &kz[i];
      if (is(k->qk_out, "0") || is(k->qk_mout, "0")) continue;
      DAT_MOKUROKU* m = new_line(inv, k->qk_chohyo, "0", k->qk_kscode, k);
      if (!m) break;
      put(m->mk_outflg, k->qz_outflg);
      put(m->mk_tekiflg, k->qz_tekiflg);
      set_name(inv, *m, *k, type);
      m->mk_kingaku = k->qk_kingaku1;
      store(inv, index_of(inv, m), k->qz_tekiyo, k->qz_tekiyo2);
      if (!is(k->qz_outflg, "1")) add_shuzai(inv, k, shuzai, shuzai_cnt, hojo, hojo_cnt);
    }
    add_notes(inv, rows, rows_cnt);
    memset(&inv.list[inv.count], 0, sizeof(DAT_MOKUROKU));
    inv.list[inv.count].mk_kszteki = &kNoLine;
    mark_groups(inv);
  }
  // the note rows live on in their copies
  free(rows);
  free_shuzai();
  free_hozai();
}

void free_mokuroku(Inventory& inv) {
  free(inv.list);
  free(inv.notes);
  inv.list = nullptr;
  inv.notes = nullptr;
  inv.count = inv.capacity = inv.notes_cnt = 0;
  inv.pass_first = inv.pass_count = 0;
  free_kszteki();
}

int sel_kskamoku(Inventory& inv) {
  inv.pass_first = 0;
  inv.pass_count = 0;
  auto tail = [](short part) { return part == 42 || part == 51; };
  switch (inv.pass_mask) {
    case SECT_P41:
      while (inv.pass_count < inv.count && inv.list[inv.pass_count].mk_chohyo == 41) ++inv.pass_count;
      break;
    case SECT_P42 | SECT_P51: {
      int first = -1;
      for (int i = 0; i < inv.count; ++i) {
        if (!tail(inv.list[i].mk_chohyo)) continue;
        if (first < 0) first = i;
        ++inv.pass_count;
      }
      inv.pass_first = first < 0 ? 0 : first;
      break;
    }
    case MASK_5110:
      inv.pass_count = inv.count;
      break;
    default:
      break;
  }
  return inv.pass_count;
}

void edit_kikan(Inventory& inv, const char* to) {
  // the as-of date only: no period-from date
  pf::edit_kikan(nullptr, to, inv.kikan_from, inv.kikan_to, inv.date_style);
}

void edit_midasi_text(Inventory& inv, const char* to, int item) {
  edit_kikan(inv, to);
  if (inv.head && item >= 0 && item < inv.head_count) inv.head[item].text = inv.kikan_to;
}

bool over_may_ask(const Inventory& inv, int split) {
  if (split != 1 && split != 2) return false;
  if (split == 2) {
    if (inv.pass_mask == SECT_P41) return inv.main41 + inv.sub41 == 0;
    return inv.main_other + inv.sub_other == 0;
  }
  return inv.main41 + inv.main_other + inv.sub41 + inv.sub_other == 0;
}

const char* over_name(const Inventory& inv, int split, const char* report_name) {
  if (split == 2) return inv.pass_mask == SECT_P41 ? kNameAssets : kNameLiab;
  return report_name ? report_name : "";
}

pf::LineClass classify(int part) {
  if (part == 41 || part == 42) return pf::LineClass::Data;
  if (part == 51) return pf::LineClass::Foot;
  return pf::LineClass::None;
}

std::string group_key(const void* elem) {
  const DAT_MOKUROKU& m = *static_cast<const DAT_MOKUROKU*>(elem);
  return std::string(m.mk_kaipage, strnlen(m.mk_kaipage, sizeof m.mk_kaipage));
}

pf::LineSource pass_source(const Inventory& inv) {
  pf::LineSource s = pf::line_source<&DAT_MOKUROKU::mk_kszteki>(
      inv.list ? inv.list + inv.pass_first : nullptr, inv.list ? inv.pass_count : 0);
  s.group_key = group_key;
  return s;
}

}  // namespace rv6440

// ===========================================================================
// The printer: the inventory of property (report 5110) in one pass, or split
// into assets and then liabilities with the notes. Its lines come from the
// print list; the family prints them.
// ===========================================================================

namespace rv6440 {

namespace {

using pf::MojiIti;
using pf::SenIti;

using pf::A_FOOTNOTE;
using pf::A_NAME;
using pf::A_NUMBER;
using pf::A_TEXT;
using pf::A_TOTAL_NAME;
using pf::line_h;
using pf::line_v;
using pf::moji;
constexpr int A_TEKIYO = 0x508001;  // a description in place of the name

// Page header: system kinds 11 and 31, and system kind 12 (lines differ).
constexpr PRT_MOJI kHead11[8] = {
    moji(1, 2, A_TEXT, 4, 3), moji(1, 1, A_NUMBER, 0, 0, 0, 0x8000),
    moji(1, 1, A_TEXT, 0, 0), moji(3, 1, A_TEXT, 4, 3),
    moji(3, 1, A_TEXT, 8, 3), moji(4, 1, A_TEXT, 4, 3),
    moji(4, 1, A_TEXT, 8, 3), moji(4, 1, A_TEXT, 8, 3),
};
constexpr PRT_MOJI kHead12[8] = {
    moji(1, 2, A_TEXT, 4, 3), moji(1, 1, A_NUMBER, 0, 0, 0, 0x8000),
    moji(1, 1, A_TEXT, 0, 0), moji(2, 1, A_TEXT, 4, 3),
    moji(3, 1, A_TEXT, 8, 3), moji(3, 1, A_TEXT, 4, 3),
    moji(4, 1, A_TEXT, 8, 3), moji(4, 1, A_TEXT, 8, 3),
};
constexpr PRT_MOJI kColHead[4] = {moji(1, 1, A_TEXT, 0, 0), moji(1, 1, A_TEXT, 0, 0),
                                  moji(1, 1, A_TEXT, 0, 0), moji(1, 1, A_TEXT, 0, 0)};
constexpr PRT_MOJI kLine[10] = {
    moji(1, 1, A_NAME, 0, 0), moji(1, 1, A_TEXT, 0, 0), moji(1, 1, A_TEXT, 0, 0), moji(1, 1, A_TEXT, 0, 0),
    moji(1, 1, A_TEXT, 0, 0), moji(1, 1, A_TEXT, 0, 0), moji(1, 1, A_TEXT, 0, 0), moji(1, 1, A_TEXT, 0, 0),
    moji(1, 1, A_TEXT, 0, 0), moji(1, 1, A_TEXT, 0, 0),
};
constexpr PRT_MOJI kTotal[3] = {moji(1, 1, A_TOTAL_NAME, 0, 0), moji(1, 1, A_TEXT, 0, 0),
                                moji(1, 1, A_TEXT, 0, 0)};
constexpr PRT_MOJI kFoot = moji(1, 1, A_FOOTNOTE, 0, 0);

// Underlines 0 to 2 under columns 1 to 3, 3 the second rule of a double one.
constexpr PRT_KEISEN kUnder[4] = {line_h(1.0f, 1), line_h(1.0f, 1), line_h(1.0f, 1), line_h(1.0f, 1)};
// Column rules: rule over the line, heavy rule, frame, separators.
constexpr PRT_KEISEN kColRule[5] = {line_h(1.0f, 1), line_h(1.0f, 8), line_v(8), line_v(1), line_v(1)};
constexpr PRT_KEISEN kBottom = line_h(1.0f, 8);
constexpr PRT_KEISEN kTitleLine = line_h(2.0f, 8);
constexpr PRT_KEISEN kAmi = pf::ami(2);

using pf::M;
using pf::M2;
using pf::NO;
using pf::S;
using pf::SNO;

// clang-format off
constexpr MojiIti kHeadPos11[8 * 2] = {
    M2(1, 1, 89, 107),   M2(1, 1, 89, 107),    // title
    M2(83, 101, 0, 0),   M2(83, 101, 0, 0),    // page number
    M2(88, 106, 0, 0),   M2(88, 106, 0, 0),    // page mark
    M(29, 40),           M(29, 40),            // corporation
    M2(1, 1, 89, 107),   NO,                   // period from
    M(29, 40),           M(29, 40),            // system name
    M(69, 16),           M(69, 16),            // unit caption
    M2(1, 1, 89, 107),   M2(1, 1, 89, 107),    // as-of date
};
constexpr MojiIti kHeadPosOther[8 * 2] = {
    M2(1, 1, 89, 107),   M2(1, 1, 89, 107),
    M2(83, 101, 0, 0),   M2(83, 101, 0, 0),
    M2(88, 106, 0, 0),   M2(88, 106, 0, 0),
    M2(1, 1, 89, 107),   M2(1, 1, 89, 107),
    NO,                  NO,
    M2(1, 1, 89, 107),   M2(1, 1, 89, 107),
    M2(1, 1, 89, 107),   M2(1, 1, 89, 107),
    M2(1, 1, 74, 91),    M2(1, 1, 74, 91),
};
// Column headings: kinds 11 and 12, and the other kinds.
constexpr MojiIti kColHeadPos11[4 * 2] = {
    M(16.5f, 0), M(35.5f, 0),  M(26.5f, 0), M(52, 0),  M(64, 0), M(92, 0),  M(84, 0), M(100.5f, 0),
};
constexpr MojiIti kColHeadPosOther[4 * 2] = {
    M(7, 0), M(28, 0),  M(27, 0), M(48, 0),  M(64, 0), M(92, 0),  M(84, 0), M(100.5f, 0),
};
constexpr MojiIti kLinePos[10 * 2] = {
    M(2, 36), M(2, 80),
    M(42, 0), M(86, 0),  M(42, 0), M(86, 0),  M(62, 0), M(106, 0),
    M(64, 0), M(86, 0),  M(64, 0), M(86, 0),  M(84, 0), M(106, 0),
    M(86, 0), M(86, 0),  M(86, 0), M(86, 0),  M(106, 0), M(106, 0),
};
constexpr MojiIti kTotalPos[3 * 2] = {M(2, 24), M(2, 24), M(42, 0), M(42, 0), M(42, 0), M(42, 0)};
constexpr MojiIti kFootPos[2] = {M(2, 104), M(2, 104)};

constexpr SenIti kUnderPos[4 * 2] = {
    S(42, 64),  S(86, 108),
    S(64, 86),  S(86, 108),
    S(86, 108), S(86, 108),
    S(86, 108), S(86, 108),
};
constexpr SenIti kTotalUnderPos[2] = {S(44, 62), S(44, 62)};
constexpr SenIti kColRulePos[5 * 2] = {
    S(1, 108),          S(1, 108),
    S(1, 108),          S(1, 108),
    S(1, 1, 2, 107),    S(1, 1, 2, 107),
    S(42, 42),          S(86, 86),
    S(64, 64, 2, 22),   SNO,
};
constexpr SenIti kBottomPos[2] = {S(1, 108), S(1, 108)};
// clang-format on

// Widths by amount column set.
struct Widths {
  int name;        // name item of an account line
  int total_name;  // name item of a total line
  int full;        // qk_ryotan 99
};
constexpr Widths kWidths[2] = {{36, 24, 28}, {80, 24, 36}};
constexpr int kCentre = 26;  // centring width of indent 99
constexpr int kAmountWidth = 18;
constexpr int kHasuWidth = 14;

constexpr auto& kGeneral = pf::STATEMENT_GENERAL;  // general headings (set 0)
constexpr short kReportCodes[6] = {101, 102, 103, 104, 205, 206};
using pf::G_PAGE_MARK;
constexpr int R_HASU_A = 4;  // report headings 205 and 206: captions of a two-decimal total
constexpr int R_HASU_B = 5;

// ---------------------------------------------------------------------------
// The module description
// ---------------------------------------------------------------------------

struct Rec;
void prn_page_head(Rec& r);
void set_font_pitch(Rec& r, int pitch);
void set_gyo(Rec& r, pf::LineWork& w, const pf::Line& line, const pf::Line& next, const pf::Line& prev,
             const pf::Line& prev2, int index);
void prn_gyo(Rec& r, pf::LineWork& w, const pf::Line& line, int next_pos);
void prn_sen_gyo(Rec& r, pf::LineWork& w, const pf::Line& rule, const pf::Line& before);

const pf::Module kModule = {
    .id = "rv6440",
    .origin_x = {{{576, 576, 576, 576},
                  {pf::slot1_x(0, 0), pf::slot1_x(0, 1), pf::slot1_x(0, 2), pf::slot1_x(0, 3)}},
                 {{576, 576, 576, 576},
                  {pf::slot1_x(1, 0), pf::slot1_x(1, 1), pf::slot1_x(1, 2), pf::slot1_x(1, 3)}}},
    .n_index = 2,
    .bottom_tpl = &kBottom,
    .bottom_pos = kBottomPos,
    .line_items = 10,
    .general = kGeneral,
    .general_count = pf::STATEMENT_GENERAL_COUNT,
    .classify = classify,
    .prn_page_head = pf::hook<prn_page_head>,
    .set_font_pitch = pf::hook<set_font_pitch>,
    .set_gyo = pf::hook<set_gyo>,
    .prn_gyo = pf::hook<prn_gyo>,
    .prn_sen_gyo = pf::hook<prn_sen_gyo>,
};

// ---------------------------------------------------------------------------
// The module's record
// ---------------------------------------------------------------------------

struct Rec : pf::State {
  Rec() : pf::State(kModule) {}
  Inventory inv;
  short column = 0;     // 1 in the summary programs
  int name_kamoku = 0;  // name widths of account and total lines
  int name_goukei = 0;

  // settings
  short split = 0, head_style = 0, sys_style = 0, date_place = 0;

  char r_mid[6][pf::MIDASI_LEN] = {};  // report headings 101 to 104, 205, 206
  char unit_text[pf::MIDASI_LEN] = {};
  char kya_buf[sizeof(DAT_KSKYAKU::ky_text) + 1] = {};

  PRT_MOJI head[8] = {};
  PRT_MOJI colhead[4] = {};
  PRT_KEISEN colrule[5] = {};
  PRT_KEISEN under[4] = {};
  const MojiIti* head_pos = kHeadPos11;
  const MojiIti* colhead_pos = kColHeadPos11;

  const Widths& widths() const { return kWidths[index]; }
  bool sokya() const { return column == 1; }
};

Rec& rec() {
  static Rec r;
  return r;
}

// The statement line as a print line shows it: its name, indent, amount
// flag and bracket are the print line's.
DBR_KSKAMOKU shown_line(const DAT_MOKUROKU& m) {
  DBR_KSKAMOKU k = *m.mk_kszteki;
  pf::copy_text(k.qk_name, sizeof k.qk_name, m.mk_name);
  k.qk_michi = m.mk_michi;
  memcpy(k.qk_gakuout, m.mk_gakuout, sizeof k.qk_gakuout);
  k.qk_gakukak = m.mk_gakukak;
  return k;
}

const DAT_MOKUROKU& print_line(const pf::Line& l) {
  return l.as<DAT_MOKUROKU>();
}

// ---------------------------------------------------------------------------
// Set-up
// ---------------------------------------------------------------------------

void get_unaiyou(Rec& r) {
  const bool k12 = r.run.syskind == 12;
  r.split = pf::get_unaiyou(r, r.run.a_code);
  r.inv.date_style = pf::get_unaiyou(r, 1010);
  if (r.column == 1) {
    r.head_style = pf::get_unaiyou(r, 3780);
    r.sys_style = 3;
    r.date_place = k12 ? pf::get_unaiyou(r, 4530) : 0;
  } else {
    r.head_style = pf::get_unaiyou(r, 3660);
    r.sys_style = pf::get_unaiyou(r, 3910);
    r.date_place = k12 ? pf::get_unaiyou(r, 4520) : 0;
  }
}

void get_midasi(Rec& r) {
  pf::get_general(r);
  memset(r.r_mid, 0, sizeof r.r_mid);
  pf::get_midasi(r, "get_midasi1", static_cast<short>(r.midasi_set), kReportCodes, 6, r.r_mid);
}

void set_gyo_limit(Rec& r) {
  pf::set_gyo_limit(r);
  if (r.head_style == 3) {
    r.first = 4.0f;
    r.capacity += 1;
    for (int i = 5; i <= 7; ++i) r.head[i].y -= 1.0f;
  }
}

// An item placed at column 1, flush left; or as placed; or hidden.
void set_style(PRT_MOJI& item, short style) {
  if (style == 1) {
    if (pf::shown(item)) item.x = 1.0f;
    item.place = 0;
  } else if (style != 2) {
    pf::hide(item);
  }
}

void set_koumoku_iti(Rec& r) {
  pf::set_placeable(r.head, 8);
  pf::set_placeable(r.colhead, 4);
  pf::set_moji_iti(r, r.head, r.head_pos, 8);
  set_style(r.head[3], r.head_style);
  if (r.run.syskind == 12 && r.column == 1) r.head[3].y = 3.0f;
  set_style(r.head[5], r.sys_style);
  if (r.run.syskind == 12) {
    if (r.date_place == 1) {
      r.head[7].place = 8;
    } else {
      r.head[7].place = 4;
      r.head[7].width = 107;
    }
    pf::hide(r.head[4]);
  }
}

void set_keisen_iti(Rec& r) {
  pf::copy_item(r.colrule, kColRule, sizeof(PRT_KEISEN), 5);
  pf::copy_item(r.under, kUnder, sizeof(PRT_KEISEN), 4);
  pf::hide(r.under[3]);
}

void set_head_texts(Rec& r) {
  r.head[0].text = r.title.qt_title;
  r.head[1].text = reinterpret_cast<char*>(&r.pages);
  r.head[2].text = r.general[G_PAGE_MARK];
  r.head[3].text = r.run.hojin.hn_name;
  r.head[4].text = r.inv.kikan_from;
  r.head[5].text = r.run.ckaisha.ck_name;
  pf::copy_text(r.unit_text, sizeof r.unit_text, pf::unit_caption(r));
  r.head[6].text = r.unit_text;
}

void initial_shori(Rec& r) {
  const int kind = r.run.syskind;
  // pristine header for this call; system kind 12 has its own lines
  pf::copy_item(r.head, kind == 12 ? kHead12 : kHead11, sizeof(PRT_MOJI), 8);
  pf::copy_item(r.colhead, kColHead, sizeof(PRT_MOJI), 4);
  r.head_pos = kind == 11 ? kHeadPos11 : kHeadPosOther;
  r.colhead_pos = (kind == 11 || kind == 12) ? kColHeadPos11 : kColHeadPosOther;

  pf::read_title(r);
  get_unaiyou(r);
  get_midasi(r);
  pf::set_prt_men(r, r.run.layout, r.run.prev, 1);
  set_gyo_limit(r);
  set_koumoku_iti(r);
  set_keisen_iti(r);
  r.inv.head = r.head;
  r.inv.head_count = 8;
  edit_midasi_text(r.inv, r.run.to.c_str(), 7);
  pf::reset_position(r);
  r.data_count = 0;
  r.pitch = pf::PITCH_NORMAL;
  set_head_texts(r);
  pf::fit_unit_caption(r.head, 8, 6, 7);
}

// ---------------------------------------------------------------------------
// Page header and column headings
// ---------------------------------------------------------------------------

void set_font_pitch(Rec&, int pitch) {
  PrtSetPitch(pitch);
  PrtSelectFont(1);
  PrtSetFontSpace(3, 0, 0, (pitch - pf::PITCH_NORMAL) / 2 + 12);
  PrtSetFontScale(3, 100, 100);
  PrtMakeFont(1);
  PrtSelectFont(1);
}

// A heavy rule above and below the heading line, the frame and the one
// separator between the names and the amounts.
void prn_koumoku_midasi(Rec& r) {
  PRT_KEISEN rules[5];
  pf::copy_item(rules, r.colrule, sizeof(PRT_KEISEN), 5);
  pf::set_sen_iti(r, rules, kColRulePos, 5);
  pf::move_down(rules[0]);
  rules[0].weight = 8;
  pf::hide(rules[4]);
  PrtPutKeisen(1.0f, r.first, 5, rules);
  PRT_MOJI items[4];
  pf::copy_item(items, r.colhead, sizeof(PRT_MOJI), 4);
  pf::set_moji_iti(r, items, r.colhead_pos, 4);
  for (int i = 0; i < 4; ++i) items[i].text = r.r_mid[i];
  PrtPutMoji(1.0f, r.first, 4, items);
}

void prn_page_head(Rec& r) {
  pf::set_head_origin(r);
  PrtPutMoji(1.0f, 1.0f, 8, r.head);
  if (pf::shown(r.head[0])) pf::prn_title_line(r.title.qt_title, r.head[0].width, kTitleLine);
  prn_koumoku_midasi(r);
}

// ---------------------------------------------------------------------------
// Lines: names and descriptions, amounts and group totals, rules
// ---------------------------------------------------------------------------

pf::NameRule name_rule(const Rec& r, bool total) {
  const Widths& W = r.widths();
  const int kind_width = total ? W.total_name : W.name;
  return pf::NameRule{W.full, kCentre, kind_width, kind_width, false};
}

// The description in place of the name: cut at the name width, not fitted.
void set_tekiyo_moji(Rec& r, const DAT_MOKUROKU& m, const DBR_KSKAMOKU& k, PRT_MOJI& item, char* buf) {
  const Widths& W = r.widths();
  item.attr = A_TEKIYO;
  pf::copy_text(buf, pf::TEXT_LEN, m.mk_tekiyo);
  str_rtrim(buf);
  item.text = buf;
  item.width = k.qk_ryotan == 99 ? W.full : k.qk_michi == 99 ? kCentre : W.name;
  item.place = 0;
  int b = sjis_len(buf);
  if (b > W.name) b = W.name;
  pf::indent_name(item, k.qk_michi, b, kCentre);
}

// The line's own amount in the column of its amount position.
void set_kingaku(Rec& r, pf::LineWork& w, const DBR_KSKAMOKU& k, double amount) {
  PRT_MOJI* items = w.moji;
  const int a = pf::get_kbn(k);
  if (a == 0) {
    for (int i = 1; i <= 9; ++i) pf::hide(items[i]);
    return;
  }
  for (int c = 1; c < a; ++c) pf::hide_column(items, c);
  pf::set_amount(r, w, k, a, amount, kAmountWidth, k.qk_sankaku[0], true);
}

// The group total one column to the right of the last line of a group;
// nothing right of a detail's amount.
void set_kingaku2(Rec& r, pf::LineWork& w, const DAT_MOKUROKU& m, const DBR_KSKAMOKU& k) {
  PRT_MOJI* items = w.moji;
  const int a = pf::get_kbn(k);
  if (m.mk_oshokei[0] == '1') {
    if (a == 1) {
      pf::hide_column(items, 3);
      pf::hide(w.row[2]);
      pf::set_amount(r, w, k, 2, m.mk_kszteki->qk_kingaku2, kAmountWidth, '0', false);
    } else if (a == 2) {
      pf::set_amount(r, w, k, 3, m.mk_kszteki->qk_kingaku2, kAmountWidth, '0', false);
    }
  } else if (a == 1) {
    pf::hide_column(items, 2);
    pf::hide_column(items, 3);
    pf::hide(w.row[1]);
    pf::hide(w.row[2]);
  } else if (a == 2) {
    pf::hide_column(items, 3);
    pf::hide(w.row[2]);
  }
}

void set_goukei_kingaku(Rec& r, pf::LineWork& w, const DAT_MOKUROKU& m, const DBR_KSKAMOKU& k) {
  if (k.qk_seisitu == KIND_TOTAL) {
    pf::edit_kingaku2(r, w.text[1], m.mk_kingaku, r.unit, kAmountWidth, '0');
    w.moji[1].text = w.text[1];
    pf::hide(w.moji[2]);
  } else {
    pf::edit_kingaku_hasu(r, w.text[2], m.mk_kingaku, kHasuWidth, r.r_mid[R_HASU_A], r.r_mid[R_HASU_B]);
    w.moji[2].text = w.text[2];
    pf::hide(w.moji[1]);
  }
}

// Only the notes of statement 51 have a footnote item.
void set_kya_moji(Rec& r, pf::LineWork& w, int part, long number) {
  w.kya_on = 0;
  if (part != 51) return;
  pf::read_footnote(r, r.sokya(), number, r.kya_buf, sizeof r.kya_buf);
  *w.kya = kFoot;
  pf::set_moji_iti(r, w.kya, kFootPos, 1);
  w.kya->text = r.kya_buf;
  w.kya_on = 1;
}

void set_gyo_moji(Rec& r, pf::LineWork& w, const DAT_MOKUROKU& m, const DBR_KSKAMOKU& k) {
  w.moji_cnt = 0;
  w.kya_on = 0;
  for (int i = 0; i < kModule.line_items; ++i) w.text[i][0] = 0;
  const short kind = k.qk_seisitu;
  const bool amounts = m.mk_gakuout[0] == '1';
  if (kind == KIND_RULE) return;
  if (kind == KIND_TOTAL || kind == KIND_TOTAL2) {
    pf::copy_item(w.moji, kTotal, sizeof(PRT_MOJI), 3);
    pf::set_moji_iti(r, w.moji, kTotalPos, 3);
    for (int i = 0; i < 3; ++i) w.moji[i].text = w.text[i];
    pf::set_kamoku_name(k, w.moji[0], w.text[0], r.name_goukei, name_rule(r, true));
    if (amounts) set_goukei_kingaku(r, w, m, k);
    w.moji_cnt = amounts ? 3 : 1;
    return;
  }
  if (kind == KIND_FOOTNOTE) {
    set_kya_moji(r, w, k.qk_chohyo, atol(std::string(k.qk_kscode, strnlen(k.qk_kscode, 7)).c_str()));
    return;
  }
  pf::copy_item(w.moji, kLine, sizeof(PRT_MOJI), 10);
  pf::set_moji_iti(r, w.moji, kLinePos, 10);
  for (int i = 0; i < 10; ++i) w.moji[i].text = w.text[i];
  if (m.mk_tekiflg[0] == '1')
    set_tekiyo_moji(r, m, k, w.moji[0], w.text[0]);
  else
    pf::set_kamoku_name(k, w.moji[0], w.text[0], r.name_kamoku, name_rule(r, false));
  if (amounts) {
    set_kingaku(r, w, k, m.mk_kingaku);
    set_kingaku2(r, w, m, k);
  }
  w.moji_cnt = amounts ? 10 : 1;
}

// Underlines under the amount columns by the rule code of the group's last line.
void set_gyo_sen_a(Rec& r, pf::LineWork& w, const DAT_MOKUROKU& m, const DBR_KSKAMOKU& k) {
  PRT_KEISEN* R = w.row;
  pf::copy_item(R, r.under, sizeof(PRT_KEISEN), 4);
  const short kind = k.qk_seisitu;
  if (kind == KIND_TOTAL) {
    pf::set_sen_iti(r, &R[0], kTotalUnderPos, 1);
    pf::move_down(R[0]);
    for (int i = 1; i < 4; ++i) pf::hide(R[i]);
    return;
  }
  if (kind > KIND_TOTAL) {
    for (int i = 0; i < 4; ++i) pf::hide(R[i]);
    return;
  }
  pf::set_sen_iti(r, R, kUnderPos, 4);
  for (int i = 0; i < 4; ++i) pf::move_down(R[i]);
  const int a = pf::get_kbn(k);
  bool keep[4] = {false, false, false, false};
  switch (m.mk_outsen[0]) {
    case '1':
      if (a >= 1) keep[a - 1] = true;
      break;
    case '2':
      for (int i = a >= 2 ? a - 1 : 0; i <= 2; ++i) keep[i] = true;
      break;
    case '3':
      if (a >= 1) {
        // a double rule: the column's rule raised, the second on the bottom
        R[3] = R[a - 1];
        R[a - 1].y1 -= 0.1f;
        R[a - 1].y2 -= 0.1f;
        keep[a - 1] = keep[3] = true;
      }
      break;
    default:
      break;
  }
  for (int i = 0; i < 4; ++i)
    if (!keep[i]) pf::hide(R[i]);
}

// The frame and separators; the heavy rule closes the pass's last data line
// and the page's last body line.
void set_gyo_sen_b(Rec& r, pf::LineWork& w, const DBR_KSKAMOKU& k, int index) {
  w.col_cnt = 0;
  if (k.qk_seisitu >= KIND_TOTAL) return;
  PRT_KEISEN* C = w.col;
  pf::copy_item(C, r.colrule, sizeof(PRT_KEISEN), 5);
  pf::set_sen_iti(r, C, kColRulePos, 5);
  pf::hide(C[0]);
  pf::move_down(C[1]);
  if (!(index + 1 == r.data_count || r.cur_line == r.last - 1.0f)) pf::hide(C[1]);
  w.col_cnt = 5;
}

void set_gyo(Rec& r, pf::LineWork& w, const pf::Line& line, const pf::Line&, const pf::Line&, const pf::Line&,
             int index) {
  const DAT_MOKUROKU& m = print_line(line);
  const DBR_KSKAMOKU k = shown_line(m);
  // the inventory is never shaded, whatever the line's shading code
  pf::set_ami(r, *w.ami, pf::atoi_field(k.qk_ami, 2), false, &kAmi, nullptr);
  set_gyo_sen_a(r, w, m, k);
  set_gyo_sen_b(r, w, k, index);
  set_gyo_moji(r, w, m, k);
}

void prn_gyo(Rec& r, pf::LineWork& w, const pf::Line& line, int next_pos) {
  pf::page_top(r, line);
  const bool cut3 = pf::get_kbn(*line.k) == 1 && next_pos != 3;
  if (cut3) pf::hide(w.row[2]);
  PrtPutKeisen(1.0f, r.row, 4, w.row);
  if (w.col_cnt > 0) PrtPutKeisen(1.0f, r.row, w.col_cnt, w.col);
  if (cut3 && w.moji_cnt >= 10) pf::hide_column(w.moji, 3);
  if (w.moji_cnt > 0) {
    PrtPutMoji(1.0f, r.row, w.moji_cnt, w.moji);
    r.step = w.moji[w.moji_cnt - 1].y;
  }
  if (line.k->qk_seisitu == KIND_FOOTNOTE && w.kya_on) PrtPutMoji(1.0f, r.row, 1, w.kya);
}

// A rule-only line: the frame and separators, closed on the last body line.
void prn_sen_gyo(Rec& r, pf::LineWork&, const pf::Line&, const pf::Line&) {
  if (pf::at_top(r)) {
    prn_page_head(r);
    pf::set_page_origin(r);
  }
  PRT_KEISEN C[5];
  pf::copy_item(C, r.colrule, sizeof(PRT_KEISEN), 5);
  pf::set_sen_iti(r, C, kColRulePos, 5);
  pf::hide(C[0]);
  pf::move_down(C[1]);
  if (r.cur_line != r.last - 1.0f) pf::hide(C[1]);
  PrtPutKeisen(1.0f, r.row, 5, C);
}

// ---------------------------------------------------------------------------
// Passes
// ---------------------------------------------------------------------------

void prn_pass(Rec& r, int mask) {
  r.inv.pass_mask = mask;
  r.pages = 0;
  if (sel_kskamoku(r.inv) <= 0) return;
  const pf::LineSource src = pass_source(r.inv);
  pf::Fit fit;
  pf::Fitting f = pf::set_gyo_pitch(r, src, fit, over_may_ask(r.inv, r.split),
                                    over_name(r.inv, r.split, r.run.name), r.title.qt_title);
  if (f.over.action == pf::OverAnswer::Exit) {
    free_mokuroku(r.inv);
    LsExitProcess(f.over.code);
  }
  pf::show_page_number(r, r.head, r.head_pos, f.page_numbers);
  r.data_count = fit.data;
  pf::prn_kamoku_loop(r, src);
}

void prn_kessan(Rec& r) {
  r.inv.main41 = r.inv.main_other = r.inv.sub41 = r.inv.sub_other = 0;
  kszteki_tenkai(r.inv, r.run.type);
  if (r.split == 2) {
    prn_pass(r, SECT_P41);
    prn_pass(r, SECT_P42 | SECT_P51);
  } else {
    prn_pass(r, r.run.mask);
  }
  free_mokuroku(r.inv);
}

// The amount column set picks the position tables: set 1 three columns,
// set 2 one; any other set has no tables of its own and prints as set 2.
int amount_index(int retsu) {
  if (retsu == 1) return 0;
  if (retsu != 2) RcmPutLog(kModule.id, "initial_shori", "2010", retsu);
  return 1;
}

}  // namespace

const Inventory& module_inventory() {
  return rec().inv;
}

}  // namespace rv6440

int rv6440_main(PRT_PARAM* pp, PRT_CHOHYO* pc, char* from_date, char* to_date) {
  using namespace rv6440;
  Rec& r = rec();
  pf::copy_run(r, pp, pc, from_date, to_date, 9);
  r.column = pp->pp_sou_flg;
  const int kind = r.run.syskind;
  r.midasi_set = (kind == 11 || kind == 12) ? (r.column == 1 ? 5770 : 5210) : (r.column == 1 ? 5830 : 5330);
  r.index = amount_index(pp->pp_kingaku_retsu);
  const DAT_PBKSOUT& w = r.run.pbksout;
  r.name_kamoku = r.column == 1 ? w.pb_sou_kamoku : w.pb_kamoku;
  r.name_goukei = r.column == 1 ? w.pb_sou_goukei : w.pb_goukei;
  Inventory& inv = r.inv;
  inv.ofc = pp->pp_ofc ? pp->pp_ofc : "";
  inv.pattern = r.run.ptrcode;
  inv.kingaku_retsu = pp->pp_kingaku_retsu;
  inv.sen_level0 = pp->pp_sen_level0;
  inv.sen_level1 = pp->pp_sen_level1;
  inv.column = r.column;
  initial_shori(r);
  prn_kessan(r);
  return pf::result(r);
}
