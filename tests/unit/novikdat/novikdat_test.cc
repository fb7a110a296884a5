/*
 * Checks DatEditValue, which writes a double as whole digits grouped in threes, right-aligned in a
 * field and without a sign. The edit helper fills a DAT_EDIT and expects success, while the null
 * cases call the function directly and expect failure. A width pads the text but does not cut
 * digits.
 */
#include "novikdat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string edit(double v, int width, int flags = 0xe8000) {
  DAT_EDIT e{};
  e.type = 0x6010;
  e.width = static_cast<int16_t>(width);
  e.flags = flags;
  e.value = &v;
  char out[DAT_EDIT_OUT];
  // Filled with visible bytes instead of zeros, so a result that lacks its terminator cannot pass
  // for a correct text.
  std::memset(out, 'x', sizeof out);
  EXPECT_EQ(DatEditValue(&e, out), 0);
  return out;
}

struct Case {
  double value;
  int width;
  const char* want;
};

class DatEditValueTest : public ::testing::TestWithParam<Case> {};

TEST_P(DatEditValueTest, GroupsAndAligns) {
  const Case& c = GetParam();
  EXPECT_EQ(edit(c.value, c.width), c.want) << c.value << " in " << c.width;
}

INSTANTIATE_TEST_SUITE_P(
    Amounts, DatEditValueTest,
    ::testing::Values(Case{0, 5, "    0"}, Case{0, 0, "0"}, Case{7, 3, "  7"}, Case{999, 3, "999"},
                      Case{1000, 6, " 1,000"}, Case{1234567, 12, "   1,234,567"},
                      Case{-1234567, 12, "   1,234,567"}, Case{123456789012.0, 15, "123,456,789,012"},
                      // wider than the field: every digit still printed
                      Case{1234567, 5, "1,234,567"}, Case{-50000, 2, "50,000"}, Case{100, -3, "100"},
                      Case{999999, 7, "999,999"}, Case{1000000, 9, "1,000,000"}));

// In a field of 8, "4,200" takes five characters and gets three blanks, for -4200 just as for
// 4200.
TEST(DatEditValue, MinusFlagDoesNotAddASign) {
  EXPECT_EQ(edit(-4200, 8, 0xe9000), "   4,200");
  EXPECT_EQ(edit(4200, 8, 0xe9000), "   4,200");
}

TEST(DatEditValue, WidthIsBoundedByTheBuffer) {
  std::string s = edit(12, 1000);
  EXPECT_EQ(s.size(), static_cast<size_t>(DAT_EDIT_OUT - 1));
  EXPECT_EQ(s.substr(s.size() - 2), "12");
}

TEST(DatEditValue, NullValueGivesEmptyTextAndFailure) {
  DAT_EDIT e{};
  e.width = 5;
  char out[DAT_EDIT_OUT] = "junk";
  EXPECT_NE(DatEditValue(&e, out), 0);
  EXPECT_STREQ(out, "");
  EXPECT_NE(DatEditValue(nullptr, out), 0);
}

}  // namespace
