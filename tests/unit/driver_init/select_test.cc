// Report selection: the rearrangement by system kind, setting 4740 and
// program id, the own-printing flag and the print order from title rows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dispatch.h"
#include "rv4100_state.h"

namespace {

// Where raw position k lands: a report row 0..9, one of the hand-off
// flags, or nowhere.
constexpr int DROP = -1;
// The hand-off codes start above the last report row and DROP lies below the first. The row loop
// in the test therefore never matches them and expects all ten rows to be 0.
constexpr int MOKU = 10;  // g_exec_mokuroku
constexpr int BS = 11;    // g_exec_uchi_bs
constexpr int SZ = 12;    // g_exec_uchi_sz

// One combination of kind, setting and program id. dest[k] tells where raw position k has to end
// up when it is the only one selected.
struct SelCase {
  const char* name;
  int syskind;
  short kkijyun;
  int pgm;
  // In the 6000 cases of kind 12, setting 2, this decides raw position 3 and s7030 decides
  // position 4. The value 1 keeps the report row (8 or 9); the other values listed hand the
  // breakdown off.
  short s7040;
  short s7030;
  int dest[10];
};

// To read a line, take k11_5710: raw position 0 lands on row 1 and position 5 on row 6, while
// positions 6 and 9 are dropped.
const SelCase kCases[] = {
    {"k11_other", 11, 0, 5110, 0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    {"k11_5710", 11, 0, 5710, 0, 0, {1, 2, 3, 4, 5, 6, DROP, 8, 9, DROP}},
    {"k11_5810", 11, 0, 5810, 0, 0, {1, 2, 3, 4, 5, 6, DROP, 8, 9, DROP}},
    {"k11_6000", 11, 0, 6000, 0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    {"k12s1_5710", 12, 1, 5710, 0, 0, {5, 4, 6, 1, 2, DROP, DROP, DROP, 8, 9}},
    {"k12s1_other", 12, 1, 5110, 0, 0, {0, 5, 4, 6, 7, 1, 2, DROP, 8, 9}},
    {"k12s1_6000", 12, 1, 6000, 0, 0, {0, 5, 4, 6, 7, 1, 2, DROP, 8, 9}},
    {"k12s2_6000_main", 12, 2, 6000, 1, 1, {0, 5, 4, 8, 9, MOKU, 7, 1, 2, DROP}},
    {"k12s2_6000_child", 12, 2, 6000, 2, 0, {0, 5, 4, BS, SZ, MOKU, 7, 1, 2, DROP}},
    {"k12s2_6000_mixed", 12, 2, 6000, 1, 2, {0, 5, 4, 8, SZ, MOKU, 7, 1, 2, DROP}},
    {"k12s2_other", 12, 2, 5110, 1, 1, {5, 4, MOKU, 1, 2, DROP, DROP, DROP, 8, 9}},
    {"k12s2_5710", 12, 2, 5710, 0, 0, {5, 4, MOKU, 1, 2, DROP, DROP, DROP, 8, 9}},
    {"k31_other", 31, 0, 5110, 0, 0, {0, 1, 2, 3, 5, 6, 7, DROP, 8, 9}},
    {"k31_5710", 31, 0, 5710, 0, 0, {0, 1, 2, 3, 5, 6, DROP, DROP, 8, 9}},
};

class Selection : public ::testing::TestWithParam<SelCase> {
 protected:
  void SetUp() override {
    reset_dispatch_tables();
    reset_select();
    reset_sitei();
  }
};

// Selects a single raw position per pass, so a wrong target cannot hide behind another position
// that lands on the same row.
TEST_P(Selection, OneRawPositionAtATime) {
  const SelCase& c = GetParam();
  for (int k = 0; k < 10; ++k) {
    // set_sel_flg may rewrite the dispatch tables in place, so they are restored for each position
    // and not only once in SetUp.
    reset_dispatch_tables();
    reset_select();
    g_syskind = c.syskind;
    g_kkijyun = c.kkijyun;
    g_set7040 = c.s7040;
    g_set7030 = c.s7030;
    std::memset(g_sel_flg, 0, sizeof g_sel_flg);
    g_sel_flg[k] = 1;
    set_sel_flg(c.pgm);
    for (int r = 0; r < 10; ++r)
      EXPECT_EQ(g_sel_flg[r], c.dest[k] == r ? 1 : 0) << "pos " << k << " row " << r;
    EXPECT_EQ(g_exec_mokuroku, c.dest[k] == MOKU ? 1 : 0) << "pos " << k;
    EXPECT_EQ(g_exec_uchi_bs, c.dest[k] == BS ? 1 : 0) << "pos " << k;
    EXPECT_EQ(g_exec_uchi_sz, c.dest[k] == SZ ? 1 : 0) << "pos " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, Selection, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SelCase>& i) {
                           // The name becomes part of the test name, where gtest accepts only
                           // letters, digits and underscores.
                           return std::string(i.param.name);
                         });

TEST(SelectionTables, Kind12Setting2RewritesTables) {
  reset_dispatch_tables();
  reset_select();
  g_syskind = 12;
  g_kkijyun = 2;
  // Program 6000 has the strongest effect: both a_code entries become equal, the names of kind 12
  // are taken and functions A are replaced by B.
  set_sel_flg(6000);
  for (int r = 0; r < CHOHYO_ROWS; ++r) {
    EXPECT_EQ(chohyo_tbl[r].a_code[0], chohyo_tbl[r].a_code[1]) << r;
    EXPECT_EQ(chohyo_tbl[r].ct_name, chohyo_name_12[r]) << r;
    for (int c = 0; c < 2; ++c) EXPECT_EQ(chohyo_func_a[r][c], chohyo_func_b[r][c]) << r << "," << c;
  }
  // Other program ids keep their a_code pairs but still take table B.
  reset_dispatch_tables();
  // Kept after the reset and before the call, to compare with the untouched table. Kind 12 and
  // setting 2 from above are still in force.
  short a0 = chohyo_tbl[1].a_code[0];
  set_sel_flg(5110);
  EXPECT_EQ(chohyo_tbl[1].a_code[0], a0);
  EXPECT_EQ(chohyo_func_a[8][1], chohyo_func_b[8][1]);
  // The tables are shared by the whole test program, so the rewritten ones must not be left
  // behind.
  reset_dispatch_tables();
}

TEST(SelectionTables, Kind31TakesItsNames) {
  reset_dispatch_tables();
  g_syskind = 31;
  g_kkijyun = 0;
  set_sel_flg(5110);
  for (int r = 0; r < CHOHYO_ROWS; ++r) EXPECT_EQ(chohyo_tbl[r].ct_name, chohyo_name_31[r]) << r;
  reset_dispatch_tables();
}

// State before set_prt_flag and the flag expected after it. rows is copied over g_sel_flg whole,
// so it needs the same element type and length.
struct PrtCase {
  const char* name;
  int syskind;
  short kkijyun;
  int form;
  int rows[10];
  int moku;
  int expect;
};

class PrtFlag : public ::testing::TestWithParam<PrtCase> {};

TEST_P(PrtFlag, OwnPrinting) {
  const PrtCase& c = GetParam();
  // The reset comes first because the lines after it fill in the selection state that it clears.
  reset_select();
  g_syskind = c.syskind;
  g_kkijyun = c.kkijyun;
  g_form_mode = c.form;
  std::memcpy(g_sel_flg, c.rows, sizeof g_sel_flg);
  g_exec_mokuroku = c.moku;
  set_prt_flag();
  EXPECT_EQ(g_prt_flg, c.expect);
}

// Own printing is switched off in two situations: kind 12 with setting 2 when the inventory is
// handed off and no row is left, and kind 31 in form 1 when row 5 is the only one selected. A row
// with value 2 does not count as selected.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrtFlag,
    ::testing::Values(PrtCase{"k12_only_inventory_handed_off", 12, 2, 2, {}, 1, 0},
                      PrtCase{"k12_nothing", 12, 2, 2, {}, 0, 1},
                      PrtCase{"k12_handoff_and_row", 12, 2, 2, {0, 1}, 1, 1},
                      PrtCase{"k31_form1_only_bs", 31, 0, 1, {0, 0, 0, 0, 0, 1}, 0, 0},
                      PrtCase{"k31_form1_bs_and_cover", 31, 0, 1, {1, 0, 0, 0, 0, 1}, 0, 1},
                      PrtCase{"k31_form2_only_bs", 31, 0, 2, {0, 0, 0, 0, 0, 1}, 0, 1},
                      PrtCase{"k11_form1_only_bs", 11, 0, 1, {0, 0, 0, 0, 0, 1}, 0, 1},
                      PrtCase{"k12s1_handoff_ignored", 12, 1, 2, {}, 1, 1},
                      PrtCase{"value2_is_not_selected", 31, 0, 1, {2, 0, 0, 0, 0, 1}, 0, 0}),
    [](const ::testing::TestParamInfo<PrtCase>& i) { return std::string(i.param.name); });

// Builds a title row in which only the report kind matters; the remaining fields are zero.
DAT_KSTITLE title(short shurui) {
  DAT_KSTITLE t = {};
  t.qt_type[0] = '0';
  t.qt_ptrcode[0] = '1';
  t.qt_shurui = shurui;
  return t;
}

TEST(PrintOrder, FromTitleRows) {
  const DAT_KSTITLE rows[] = {title(16), title(11), title(20), title(99),
                              title(16), title(17), title(18), title(19)};
  int jun[10];
  chohyo_jun_from_titles(rows, 8, jun);
  // Kinds 11 to 16 stand for rows 0 to 5, but 17 gives 7, 18 gives 6, 19 gives 9 and 20 gives 8.
  // The unknown 99 keeps its place as -1, the repeated 16 gives row 5 twice, and places beyond the
  // titles are -1.
  const int expect[10] = {5, 0, 8, -1, 5, 7, 6, 9, -1, -1};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(jun[i], expect[i]) << i;
}

TEST(PrintOrder, OnlyTenTitleRowsCount) {
  DAT_KSTITLE rows[12];
  // The kinds run from 11 to 20 and then start over, so rows 11 and 12 are valid titles that have
  // no place in the ten entries.
  for (int i = 0; i < 12; ++i) rows[i] = title(static_cast<short>(11 + (i % 10)));
  int jun[10];
  chohyo_jun_from_titles(rows, 12, jun);
  const int expect[10] = {0, 1, 2, 3, 4, 5, 7, 6, 9, 8};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(jun[i], expect[i]) << i;
  // No titles at all still fills the whole array, so nothing of the previous order remains.
  chohyo_jun_from_titles(nullptr, 0, jun);
  for (int v : jun) EXPECT_EQ(v, -1);
}

TEST(PrintOrder, TableOrderOutsideKind12) {
  for (int kind : {11, 31}) {
    reset_select();
    g_syskind = kind;
    set_chohyo_jun();
    for (int k = 0; k < 10; ++k) EXPECT_EQ(g_chohyo_jun[k], k);
  }
}

TEST(SouMask, SelectedRowsWithoutInventory) {
  reset_dispatch_tables();
  std::memset(g_sel_flg, 0, sizeof g_sel_flg);
  EXPECT_EQ(sou_mask(), 0);
  // Row 6 alone gives an empty mask, the same result as no selection.
  g_sel_flg[6] = 1;  // inventory never counts
  EXPECT_EQ(sou_mask(), 0);
  g_sel_flg[1] = 1;
  g_sel_flg[5] = 1;
  EXPECT_EQ(sou_mask(), 0x3 | 0x700);
  g_sel_flg[9] = 2;  // not selected
  EXPECT_EQ(sou_mask(), 0x3 | 0x700);
  // These tests share g_sel_flg, so the selection is cleared for whichever runs next.
  std::memset(g_sel_flg, 0, sizeof g_sel_flg);
}

}  // namespace
