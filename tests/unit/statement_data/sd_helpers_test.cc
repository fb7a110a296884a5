// The library's small helpers: database names, owner check, amounts,
// trimming, display width, bounded copies and freeing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "statement_data.h"

namespace {

// Most helpers are checked by a table: a case struct holds inputs and expected results, one
// parameterized body runs the helper on each case, and the instantiation lists the values. Plain
// tests take what does not fit a table, such as tiny buffers, aliased operands and null input.
// Double-byte texts are written as raw CP932 byte escapes, so lengths and widths do not depend on
// the encoding of the source. No test needs a database.
struct SplitCase {
  const char* name;
  const char* owner;
  const char* source;
  const char* prefix;
};

class SplitDbname : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitDbname, OwnerSourceAndPrefix) {
  const SplitCase& c = GetParam();
  // Both buffers start as "x", so an expected empty string passes only if split_dbname really
  // writes it, as for the source of "own".
  char owner[64] = "x";
  char source[64] = "x";
  split_dbname(c.name, source, sizeof source, owner, sizeof owner);
  EXPECT_STREQ(owner, c.owner);
  EXPECT_STREQ(source, c.source);
  EXPECT_STREQ(get_schema_prefix(c.name), c.prefix);
}

// The split is at the first '@', so "a@b@c" gives "a" and "b@c". The prefix needs an '@' in the
// name: "own" has none and gives "", while "@src" gives a bare ".".
INSTANTIATE_TEST_SUITE_P(Names, SplitDbname,
                         ::testing::Values(SplitCase{"own@src", "own", "src", "own."},
                                           SplitCase{"own", "own", "", ""}, SplitCase{"@src", "", "src", "."},
                                           SplitCase{"a@b@c", "a", "b@c", "a."}, SplitCase{"", "", "", ""}));

// The sizes include the terminator: 4 bytes hold "abc" and 3 bytes hold "xy"; the rest is cut off.
TEST(SplitDbname, BoundedOutputs) {
  char owner[4];
  char source[3];
  split_dbname("abcdefgh@xyz", source, sizeof source, owner, sizeof owner);
  EXPECT_STREQ(owner, "abc");
  EXPECT_STREQ(source, "xy");
}

TEST(OwnerCheck, PlainIdentifiersOnly) {
  EXPECT_TRUE(sd_owner_valid("ka01"));
  EXPECT_TRUE(sd_owner_valid("A_b9"));
  EXPECT_TRUE(sd_owner_valid("abcdefghijk"));  // 11 characters
  EXPECT_FALSE(sd_owner_valid("abcdefghijkl"));
  EXPECT_FALSE(sd_owner_valid(""));
  EXPECT_FALSE(sd_owner_valid("ka01;drop"));
  EXPECT_FALSE(sd_owner_valid("a.b"));
  EXPECT_FALSE(sd_owner_valid("a b"));
  EXPECT_FALSE(sd_owner_valid("x'--"));
  EXPECT_FALSE(sd_owner_valid(nullptr));
}

TEST(OwnerCheck, OwnerOfName) {
  char owner[SD_OWNER_LEN];
  EXPECT_EQ(sd_owner_of("ofc01@demo", owner, "test"), 0);
  EXPECT_STREQ(owner, "ofc01");
  EXPECT_EQ(sd_owner_of("ka02", owner, "test"), 0);
  EXPECT_STREQ(owner, "ka02");
  // A refused name must also clear the buffer, which still holds "ka02" from the call before.
  EXPECT_EQ(sd_owner_of("k'a@demo", owner, "test"), -1);
  EXPECT_STREQ(owner, "");
  EXPECT_EQ(sd_owner_of("@demo", owner, "test"), -1);
  // Twelve characters before the '@' are refused, not shortened to the eleven that would pass.
  EXPECT_EQ(sd_owner_of("abcdefghijkl@demo", owner, "test"), -1);
  EXPECT_STREQ(owner, "");
}

// start is loaded into the result before the call, which tells an untouched result (still 99) from
// one set to 0.
struct CalcCase {
  short op;
  double a;
  double b;
  double start;
  double expect;
};

class KingakuCalc : public ::testing::TestWithParam<CalcCase> {};

TEST_P(KingakuCalc, Result) {
  const CalcCase& c = GetParam();
  double r = c.start;
  kingaku_calc(c.op, &c.a, &c.b, &r);
  EXPECT_DOUBLE_EQ(r, c.expect);
}

// Ops 0 to 3 add, subtract, multiply and divide. Op -1 leaves the result alone; other values, on
// either side of the range, set it to 0.
INSTANTIATE_TEST_SUITE_P(Ops, KingakuCalc,
                         ::testing::Values(CalcCase{0, 7, 2, 99, 9}, CalcCase{1, 7, 2, 99, 5},
                                           CalcCase{2, 7, 2, 99, 14}, CalcCase{3, 7, 2, 99, 3.5},
                                           CalcCase{3, 7, 0, 99, 0},    // division by zero
                                           CalcCase{-1, 7, 2, 99, 99},  // untouched
                                           CalcCase{7, 7, 2, 99, 0},    // unknown op
                                           CalcCase{-2, 7, 2, 99, 0}));

// The result may share storage with either operand: 10 + 4 = 14 and 14 - 4 = 10 go back into the
// first, 10 * 3 = 30 into the second.
TEST(KingakuCalc, ResultMayAliasAnOperand) {
  double a = 10;
  const double b = 4;
  kingaku_calc(0, &a, &b, &a);
  EXPECT_DOUBLE_EQ(a, 14);
  kingaku_calc(1, &a, &b, &a);
  EXPECT_DOUBLE_EQ(a, 10);
  double c = 3;
  kingaku_calc(2, &a, &c, &c);
  EXPECT_DOUBLE_EQ(c, 30);
}

// 1e308 squared exceeds the largest double, about 1.8e308. The result becomes 0, neither infinity
// nor the old 5.
TEST(KingakuCalc, NumberFailureClearsResult) {
  double a = 1e308;
  const double b = 1e308;
  double r = 5;
  kingaku_calc(2, &a, &b, &r);
  EXPECT_DOUBLE_EQ(r, 0.0);  // the product is out of range
}

struct WidthCase {
  const char* text;
  int width;
};

class SjisLen : public ::testing::TestWithParam<WidthCase> {};

TEST_P(SjisLen, Width) {
  EXPECT_EQ(sjis_len(GetParam().text), GetParam().width);
}

// Lead bytes count two columns, even without a second byte: "a\x82" is 1 + 2 = 3. The range case
// adds 2 + 2 for the pairs led by e0 and fc and 1 for a0, giving 5; 80 is no lead byte, so it and
// the following 41 count one each.
INSTANTIATE_TEST_SUITE_P(Texts, SjisLen,
                         ::testing::Values(WidthCase{"abc", 3}, WidthCase{"", 0},
                                           WidthCase{"\x8e\x91\x8e\x59", 4},  // two double-byte characters
                                           WidthCase{"\xb1", 1},              // half-width katakana
                                           WidthCase{"a\x82", 3},             // lone first byte at the end
                                           WidthCase{"\x81\x40z", 3},         // full-width space
                                           WidthCase{"\xe0\x40\xfc\x40\xa0", 5},  // lead ranges' ends
                                           WidthCase{"\x80\x41", 2}));

struct TrimCase {
  const char* in;
  const char* out;
  int len;
};

class StrRtrim : public ::testing::TestWithParam<TrimCase> {};

TEST_P(StrRtrim, CutsBlanksOnly) {
  char buf[32];
  // The helper trims in place, so the literal is first copied to a writable buffer.
  std::snprintf(buf, sizeof buf, "%s", GetParam().in);
  EXPECT_EQ(str_rtrim(buf), GetParam().len);
  EXPECT_STREQ(buf, GetParam().out);
}

// Only trailing 0x20 bytes go, and any other byte stops the cut: "ab\t " loses its last blank but
// keeps the tab, leaving 3. The returned length is in bytes, so the full-width space counts 2.
INSTANTIATE_TEST_SUITE_P(Texts, StrRtrim,
                         ::testing::Values(TrimCase{"ab  ", "ab", 2}, TrimCase{"   ", "", 0},
                                           TrimCase{"", "", 0}, TrimCase{"a b", "a b", 3},
                                           TrimCase{"ab\x81\x40", "ab\x81\x40", 4},  // full-width space kept
                                           TrimCase{"ab\t", "ab\t", 3}, TrimCase{"ab\t ", "ab\t", 3}));

TEST(FreePtr, FreesAndClears) {
  char* p = static_cast<char*>(std::malloc(8));
  free_ptr(&p);
  EXPECT_EQ(p, nullptr);
  free_ptr(&p);  // already null: nothing happens
  EXPECT_EQ(p, nullptr);
  void* v = std::malloc(4);
  free_ptr(&v);
  EXPECT_EQ(v, nullptr);
  DAT_KSKAMOKU* rows = static_cast<DAT_KSKAMOKU*>(std::malloc(sizeof(DAT_KSKAMOKU)));
  free_ptr(&rows);
  EXPECT_EQ(rows, nullptr);
}

TEST(BoundedCopy, NeverSplitsADoubleByteCharacter) {
  char dst[4];
  // "a" + two double-byte characters: only "a" and the first one fit.
  EXPECT_EQ(sd_copy(dst, sizeof dst, "a\x8e\x91\x8e\x59"), 3u);
  EXPECT_STREQ(dst, "a\x8e\x91");
  char two[3];
  EXPECT_EQ(sd_copy(two, sizeof two, "a\x8e\x91"), 1u);  // the character would need 3 bytes
  EXPECT_STREQ(two, "a");
  EXPECT_EQ(sd_copy(dst, sizeof dst, "abc"), 3u);
  EXPECT_STREQ(dst, "abc");
  // A null source counts as empty text and overwrites the "abc" left by the previous copy.
  EXPECT_EQ(sd_copy(dst, sizeof dst, nullptr), 0u);
  EXPECT_STREQ(dst, "");
  // The array has no terminator, so the copy has to stop at the given source size; the output
  // still gets one.
  char unterminated[4] = {'1', '2', '3', '4'};
  char out[9];
  EXPECT_EQ(sd_copy_n(out, sizeof out, unterminated, sizeof unterminated), 4u);
  EXPECT_STREQ(out, "1234");
}

}  // namespace
