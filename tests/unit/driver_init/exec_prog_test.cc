// Argument vectors and run conditions of the statement programs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "rv4100_state.h"

namespace {

// Starts from a reset and then sets the inputs of both programs, largely to different numbers, so
// a swapped position shows in the joined vector: the pattern 3 is s2, the period 12 is s3 and item
// 4220's 10 is s5. A test changes only what its case is about, and must do so after this call.
void set_values() {
  reset_sitei();
  g_type = 0;
  g_ptrno = 3;
  g_kikan = 12;
  g_yosan_flg = 1;
  g_item4220 = 10;
  g_variant_flg = 0;
  g_item4260 = 5;
  g_item4700 = 2;
  g_retsu_sitei = 1;
  g_item8400 = 2;
  g_item8410 = 2;
  g_syskind = 11;
  g_kkijyun = 0;
}

// Joins the first n arguments with single spaces, so a whole vector is compared as one string and
// a failure shows it complete.
std::string join(const char (*args)[KSKM_ARG_LEN], int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    if (i) s += ' ';
    s += args[i];
  }
  return s;
}

// One set of inputs with the expected decisions. run1 is read only when runs is true and run2 only
// when twice is true, so they may be null otherwise. Rows left out of the initializer are zero.
struct KskmCase {
  const char* name;
  int mode;
  int syskind;
  short kkijyun;
  int item8400;
  int rows[10];
  bool runs;
  bool twice;
  const char* run1;  // s0..s18
  const char* run2;
};

// In mode 0, rows 1 to 6 go to s8 to s13. In mode 3, row 8 goes to s12 and row 9 to s11, and mode
// 9 is passed on as 3. Two runs need item 8400 = 1 and row 5 selected: in double_run the first
// vector carries rows 1 and 5 with 2 in s17, the second only s11 with 1 in s17. Mode 1 stays at
// one run even then.
const KskmCase kCases[] = {
    {"mode0_all",
     0,
     11,
     0,
     2,
     {1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
     true,
     false,
     "0 0 3 12 1 10 0 5 1 1 1 1 1 1 2 11 1 2 2",
     nullptr},
    {"mode0_only_inventory",
     0,
     11,
     0,
     2,
     {0, 0, 0, 0, 0, 0, 1},
     true,
     false,
     "0 0 3 12 1 10 0 5 0 0 0 0 0 1 2 11 1 2 2",
     nullptr},
    {"mode1_only_inventory", 1, 11, 0, 2, {0, 0, 0, 0, 0, 0, 1}, false, false, nullptr, nullptr},
    {"mode1_rows",
     1,
     12,
     1,
     2,
     {0, 1, 0, 0, 0, 1, 1},
     true,
     false,
     "1 0 3 12 1 10 0 5 1 0 0 0 1 0 2 12 1 2 2",
     nullptr},
    {"mode2_kind11",
     2,
     11,
     0,
     2,
     {1, 1, 1, 1, 1, 1, 1},
     true,
     false,
     "2 0 3 12 1 10 0 5 0 0 0 0 0 1 2 11 1 2 2",
     nullptr},
    {"mode2_kind12_s2",
     2,
     12,
     2,
     2,
     {1, 1, 1, 1, 1, 1, 1},
     true,
     false,
     "2 0 3 12 1 10 0 5 1 1 1 1 1 1 2 12 1 2 2",
     nullptr},
    {"mode2_kind12_s1",
     2,
     12,
     1,
     2,
     {0, 1, 0, 0, 0, 0, 0},
     true,
     false,
     "2 0 3 12 1 10 0 5 0 0 0 0 0 0 2 12 1 2 2",
     nullptr},
    {"mode3_none", 3, 12, 2, 2, {1, 1, 1, 1, 1, 1, 1}, false, false, nullptr, nullptr},
    {"mode3_breakdowns",
     3,
     12,
     2,
     1,
     {0, 1, 0, 0, 0, 1, 0, 0, 1, 0},
     true,
     false,
     "3 0 3 12 1 10 0 5 0 0 0 0 1 0 2 12 1 1 2",
     nullptr},
    {"mode9_counts_as_3",
     9,
     12,
     2,
     2,
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
     true,
     false,
     "3 0 3 12 1 10 0 5 0 0 0 1 0 0 2 12 1 2 2",
     nullptr},
    {"double_run",
     0,
     11,
     0,
     1,
     {0, 1, 0, 0, 0, 1},
     true,
     true,
     "0 0 3 12 1 10 0 5 1 0 0 0 1 0 2 11 1 2 2",
     "0 0 3 12 1 10 0 5 0 0 0 1 0 0 2 11 1 1 2"},
    {"double_run_mode2",
     2,
     12,
     2,
     1,
     {0, 0, 0, 0, 0, 1, 1},
     true,
     true,
     "2 0 3 12 1 10 0 5 0 0 0 0 1 1 2 12 1 2 2",
     "2 0 3 12 1 10 0 5 0 0 0 1 0 0 2 12 1 1 2"},
    {"no_double_in_mode1",
     1,
     11,
     0,
     1,
     {0, 0, 0, 0, 0, 1},
     true,
     false,
     "1 0 3 12 1 10 0 5 0 0 0 0 1 0 2 11 1 1 2",
     nullptr},
    {"no_double_without_bs",
     0,
     11,
     0,
     1,
     {0, 1},
     true,
     false,
     "0 0 3 12 1 10 0 5 1 0 0 0 0 0 2 11 1 1 2",
     nullptr},
    {"value2_passed_not_selected", 0, 11, 0, 2, {0, 2}, false, false, nullptr, nullptr},
    // a row counts as selected only with 1, but every value goes on as stored
    {"values_as_stored",
     0,
     11,
     0,
     2,
     {0, 2, 1, 0, 3, 0, 7},
     true,
     false,
     "0 0 3 12 1 10 0 5 2 1 0 3 0 7 2 11 1 2 2",
     nullptr},
};

class Rw3150 : public ::testing::TestWithParam<KskmCase> {};

TEST_P(Rw3150, RunsAndVectors) {
  const KskmCase& c = GetParam();
  set_values();
  g_syskind = c.syskind;
  g_kkijyun = c.kkijyun;
  g_item8400 = c.item8400;
  // The size copied is that of g_sel_flg, so rows must have the same element type and at least as
  // many elements.
  std::memcpy(g_sel_flg, c.rows, sizeof g_sel_flg);
  EXPECT_EQ(kskm_runs(c.mode), c.runs);
  // Where the program is not run there is no vector to compare, and run1 is null.
  if (!c.runs) return;
  EXPECT_EQ(kskm_double(c.mode), c.twice);
  char args[RW3150_ARGS][KSKM_ARG_LEN];
  // The second argument is the number of the run, 1 or 2; the same globals give a different vector
  // for each.
  kskm_args(c.mode, 1, args);
  EXPECT_EQ(join(args, RW3150_ARGS), c.run1);
  if (c.twice) {
    kskm_args(c.mode, 2, args);
    EXPECT_EQ(join(args, RW3150_ARGS), c.run2);
  }
}

// The case name becomes part of the test name, so names must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Modes, Rw3150, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<KskmCase>& i) {
                           return std::string(i.param.name);
                         });

// The smallest int needs eleven characters and a terminator, so an argument field must hold at
// least twelve bytes.
TEST(Rw3150, LargeValuesAreNotCut) {
  set_values();
  // Written as a subtraction because 2147483648 does not fit an int, and the minus sign is applied
  // only after the literal.
  g_kikan = -2147483647 - 1;
  g_item4220 = 2147483647;
  g_sel_flg[1] = 1;
  char args[RW3150_ARGS][KSKM_ARG_LEN];
  kskm_args(0, 1, args);
  EXPECT_STREQ(args[3], "-2147483648");
  EXPECT_STREQ(args[5], "2147483647");
}

// The same idea for the other program, which has fifteen values and no second run. The program id
// takes the place of the mode as the varying input, and args is null where nothing runs.
struct Kskm2Case {
  const char* name;
  int pgm;
  int rows[10];
  bool runs;
  const char* args;
};

class Rw3250 : public ::testing::TestWithParam<Kskm2Case> {};

TEST_P(Rw3250, RunsAndVector) {
  const Kskm2Case& c = GetParam();
  set_values();
  g_syskind = 31;
  g_pgm_id = static_cast<short>(c.pgm);
  std::memcpy(g_sel_flg, c.rows, sizeof g_sel_flg);
  EXPECT_EQ(kskm2_runs(), c.runs);
  if (!c.runs) return;
  char args[RW3250_ARGS][KSKM_ARG_LEN];
  kskm2_args(args);
  EXPECT_EQ(join(args, RW3250_ARGS), c.args);
}

// s0 is 1 for programs 5710 and 5810 and 0 for 5110 and 6000. Row 4 neither starts the program nor
// reaches the vector: all_5710 has it set and still shows 0 in s11. Only a value of 1 counts as
// selected, so two rows with 2 do not run, but once row 3 is 1 the values 2, 5 and 2 of rows 1, 5
// and 6 are passed unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, Rw3250,
    ::testing::Values(
        Kskm2Case{"only_row4", 5110, {0, 0, 0, 0, 1}, false, nullptr},
        Kskm2Case{"row5", 5110, {0, 0, 0, 0, 0, 1}, true, "0 0 3 12 1 10 0 5 0 0 0 0 1 0 2"},
        Kskm2Case{"all_5710", 5710, {1, 1, 1, 1, 1, 1, 1}, true, "1 0 3 12 1 10 0 5 1 1 1 0 1 1 2"},
        Kskm2Case{"p5810", 5810, {0, 0, 0, 0, 0, 0, 1}, true, "1 0 3 12 1 10 0 5 0 0 0 0 0 1 2"},
        Kskm2Case{"p6000", 6000, {0, 1, 1, 1}, true, "0 0 3 12 1 10 0 5 1 1 1 0 0 0 2"},
        Kskm2Case{"only_value2", 5110, {0, 2, 0, 0, 0, 2}, false, nullptr},
        Kskm2Case{"values_as_stored", 5110, {0, 2, 0, 1, 0, 5, 2}, true, "0 0 3 12 1 10 0 5 2 0 1 0 5 2 2"}),
    [](const ::testing::TestParamInfo<Kskm2Case>& i) { return std::string(i.param.name); });

}  // namespace
