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
DAT_MOKUROKU* new_line(Inventory& inv, short part, const char* level, const char* code, DAT_KSZTEKI* rec) {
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
void add_hojo(Inventory& inv, const DAT_SHUZAI& s, DAT_KSZTEKI* rec, DAT_HOJO* hojo, int hojo_cnt) {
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

void add_shuzai(Inventory& inv, DAT_KSZTEKI* rec, DAT_SHUZAI* shuzai, int shuzai_cnt, DAT_HOJO* hojo,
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

}  // namespace rv6440
