// Period texts, fitting, splitting, vertical headings and questions of the
// statement service: the parts that need no database.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "cp932.h"
#include "master_records.h"
#include "novik_conf.h"
#include "novikwin.h"
#include "novrps.h"
#include "novrsb.h"

namespace {

// A failed conversion is reported with its text but does not stop the test.
std::string sjis(const std::string& u) {
  std::string s;
  EXPECT_TRUE(novik::cp932::from_utf8(u, s)) << u;
  return s;
}

std::string utf8(const std::string& s) {
  std::string u;
  EXPECT_TRUE(novik::cp932::to_utf8(s.data(), s.size(), u));
  return u;
}

// The printers' conversion of digits to full width (blank to two blanks).
std::string zenkaku(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (novik::cp932::is_lead(c)) {
      // A lead byte without its second byte, as a bad cut leaves it, is dropped.
      if (i + 1 >= s.size()) break;
      out += s.substr(i, 2);
      ++i;
    } else if (c >= '0' && c <= '9') {
      // Each full-width digit takes three bytes in UTF-8, so digit 7 is found at offset 21.
      out += sjis(std::string("０１２３４５６７８９").substr((c - '0') * 3, 3));
    } else if (c == ' ') {
      out += "  ";
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Field i of the period text as a string (at most 21 bytes are looked at).
std::string field(const char* area, int i) {
  // Field 0 is the start and field 1 the end, each RSB_KIKAN_FIELD bytes wide. strnlen keeps the
  // read inside its own field even if a NUL were missing.
  const char* f = area + i * RSB_KIKAN_FIELD;
  return std::string(f, strnlen(f, RSB_KIKAN_FIELD));
}

struct KikanCase {
  const char* from;
  const char* to;
  short style;
  const char* want_from;  // UTF-8
  const char* want_to;
};

class EditKikanTest : public ::testing::TestWithParam<KikanCase> {};

TEST_P(EditKikanTest, FieldLayout) {
  const KikanCase& c = GetParam();
  const char* area = RsbEditKikan(c.from, c.to, c.style);
  ASSERT_NE(area, nullptr);
  for (int i = 0; i < 2; ++i) {
    // At most 20 bytes and a NUL in each 22-byte field.
    EXPECT_LE(std::strlen(area + i * RSB_KIKAN_FIELD), 20u);
    EXPECT_TRUE(novik::cp932::valid(area + i * RSB_KIKAN_FIELD, 20));
  }
  EXPECT_EQ(utf8(field(area, 0)), c.want_from);
  EXPECT_EQ(utf8(field(area, 1)), c.want_to);
}

// Style 1 writes era years: 2024 is 令和 6, and the first year is written 元 without a digit. The era
// changes on the exact day, as 1989-01-07 and 01-08 show. Styles 2 and 3 write the western year,
// padded with two more blanks so that both forms fill 20 bytes. Separators and one-digit months
// are accepted; null, blank, malformed and impossible dates give an empty field.
INSTANTIATE_TEST_SUITE_P(
    Styles, EditKikanTest,
    ::testing::Values(KikanCase{"20240401", "20250331", 1, "自  令和 6年 4月 1日", "至  令和 7年 3月31日"},
                      KikanCase{"20190430", "20190501", 1, "自  平成31年 4月30日", "至  令和元年 5月 1日"},
                      KikanCase{"19890107", "19890108", 1, "自  昭和64年 1月 7日", "至  平成元年 1月 8日"},
                      KikanCase{"20061001", "20070930", 1, "自  平成18年10月 1日", "至  平成19年 9月30日"},
                      KikanCase{"20240401", "20250331", 2, "自    2024年 4月 1日", "至    2025年 3月31日"},
                      KikanCase{"2024/04/01", "2025-3-31", 3, "自    2024年 4月 1日", "至    2025年 3月31日"},
                      KikanCase{nullptr, "20250331", 1, "", "至  令和 7年 3月31日"},
                      KikanCase{"        ", "20250331", 2, "", "至    2025年 3月31日"},
                      KikanCase{"20240231", "", 1, "", ""}, KikanCase{"abc", "2024", 1, "", ""}));

// Every cut that the printers make starts at the date and ends on a
// character boundary.
TEST(EditKikan, PrintersCutsStartAtTheDate) {
  for (short style : {1, 2}) {
    const char* area = RsbEditKikan("20240401", "20250331", style);
    std::string from = field(area, 0);
    std::string date = style == 1 ? "令和 6年 4月 1日" : "2024年 4月 1日";

    // Account statements: bytes 5 to 20 (16 bytes from the fifth).
    std::string shortened = from.substr(4, 16);
    EXPECT_TRUE(novik::cp932::valid(shortened.data(), shortened.size()));
    EXPECT_EQ(utf8(shortened), (style == 1 ? "" : "  ") + date) << style;

    // Cover: full width from the fifth byte, then 22 bytes after 4 (style 1)
    // or 24 after 8.
    std::string cover = from.substr(0, 4) + zenkaku(from.substr(4));
    // Widening doubles blanks and digits, so either date becomes 22 bytes. In style 2 the two
    // extra blanks grow to four bytes, which moves the start from 4 to 8; the length of 24 is then
    // simply limited by the end of the string.
    std::string cut = style == 1 ? cover.substr(4, 22) : cover.substr(8, 24);
    EXPECT_EQ(utf8(cut), utf8(zenkaku(sjis(date)))) << style;

    // Audit page: the fully converted field from its seventh byte.
    std::string audit = zenkaku(from).substr(6);
    EXPECT_TRUE(novik::cp932::valid(audit.data(), audit.size()));
    if (style == 1) {
      EXPECT_EQ(utf8(audit), utf8(zenkaku(sjis(date))));
    }
  }
}

struct SplitCase {
  const char* text;  // UTF-8
  int cols;
  const char* first;
  const char* rest;
};

class SplitTextTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTextTest, NeverSplitsACharacter) {
  const SplitCase& c = GetParam();
  std::string t = sjis(c.text);
  char first[256], rest[256];
  // The filler makes a missing terminator visible, also where a result is expected to be empty.
  std::memset(first, 'x', sizeof first);
  std::memset(rest, 'x', sizeof rest);
  ASSERT_EQ(RsbSplitText(t.c_str(), static_cast<int>(t.size()), c.cols, first, rest), 0);
  EXPECT_EQ(utf8(first), c.first);
  EXPECT_EQ(utf8(rest), c.rest);
  EXPECT_LE(static_cast<int>(std::strlen(first)), c.cols);
}

// Columns equal bytes in CP932. ｱ法人ｲ at 2 columns leaves the second one unused, because 法 needs
// two; at 3 columns it fits exactly.
INSTANTIATE_TEST_SUITE_P(Cp932, SplitTextTest,
                         ::testing::Values(
                             // 5 double-byte characters, 10 columns
                             SplitCase{"公益財団法人", 6, "公益財", "団法人"},
                             // the 7th column would cut a character: the line stops at 6
                             SplitCase{"公益財団法人", 7, "公益財", "団法人"},
                             // half-width katakana are one column each
                             SplitCase{"ｶﾌﾞｼｷｶﾞｲｼｬ", 4, "ｶﾌﾞｼ", "ｷｶﾞｲｼｬ"},
                             SplitCase{"ｱ法人ｲ", 2, "ｱ", "法人ｲ"}, SplitCase{"ｱ法人ｲ", 3, "ｱ法", "人ｲ"},
                             SplitCase{"短い", 33, "短い", ""}, SplitCase{"", 10, "", ""},
                             SplitCase{"abc日本", 5, "abc日", "本"}));

TEST(SplitText, StopsAtTheNulWhateverTheWidthPassed) {
  std::string name = sjis("一般社団法人　日本会計協会");
  char first[128], rest[128];
  // The cover passes 65 whatever the name's length.
  ASSERT_EQ(RsbSplitText(name.c_str(), 65, 14, first, rest), 0);
  EXPECT_EQ(utf8(first), "一般社団法人　");
  EXPECT_EQ(utf8(rest), "日本会計協会");
  // A width smaller than the text bounds what is looked at.
  ASSERT_EQ(RsbSplitText(name.c_str(), 5, 14, first, rest), 0);
  EXPECT_EQ(utf8(first), "一般");
  EXPECT_EQ(utf8(rest), "");
}

TEST(FitMoji, WidthDecidesPlacement) {
  std::string name = sjis("投資有価証券評価損益ｶﾞｲｼｬ");  // 25 columns
  struct Case {
    int width;
    int place;
    int item_width;
  } cases[] = {{30, 4, 12}, {25, 4, 12}, {24, 2, 24}, {10, 2, 10}, {0, 4, 12}, {-5, 4, 12}};
  // The 25-column name is changed only when it is wider than a positive limit: at 24 the placement
  // becomes 2 and the item width 24, while at 25 or 30 both stay. Zero and negative widths mean no
  // limit.
  for (const Case& c : cases) {
    PRT_MOJI m{};
    m.x = 2;
    m.attr = 0x248001;
    m.text = name.data();
    m.place = 4;
    m.width = 12;
    RsbFitMoji(&m, c.width);
    EXPECT_EQ(m.place, c.place) << c.width;
    EXPECT_EQ(m.width, c.item_width) << c.width;
    // Fitting changes placement and width only; the caller's text stays the same buffer with the
    // same bytes.
    EXPECT_EQ(m.text, name.data());
    EXPECT_EQ(std::string(m.text), name);
  }
  RsbFitMoji(nullptr, 10);
}

TEST(TateMidasi, ElevenHeadingsWithCharacterCounts) {
  TATE_MIDASI* t = RsbGetTateMidasi();
  ASSERT_NE(t, nullptr);
  // Repeated calls return the same table, so callers share it.
  EXPECT_EQ(RsbGetTateMidasi(), t);
  for (int i = 0; i <= 10; ++i) {
    ASSERT_NE(t[i].text, nullptr) << i;
    int len = static_cast<int>(std::strlen(t[i].text));
    EXPECT_GT(t[i].count, 0) << i;
    // count is in characters, and each takes two bytes, so a half-width character in a heading
    // would break this equation.
    EXPECT_EQ(len, 2 * t[i].count) << i;
    EXPECT_TRUE(novik::cp932::valid(t[i].text, len));
  }
  EXPECT_EQ(utf8(t[0].text), "収入");
}

class AskMsgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/novrps_ask.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    std::ofstream(dir_ + "/package.conf") << "[paths]\nlog = novik.log\n[answers]\ndefault = 1\n";
    ASSERT_TRUE(novik::conf::load(dir_ + "/package.conf"));
    RcmCloseLog();
    // Answers are used up one after another, so each test starts from a reset state with its own
    // list.
    novik::win::reset();
  }
  void TearDown() override {
    unsetenv("NOVIK_ANSWERS");
    RcmCloseLog();
    novik::conf::reset();
    std::filesystem::remove_all(dir_);
  }
  std::string log() {
    RcmCloseLog();
    std::ifstream in(dir_ + "/novik.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string dir_;
};

TEST_F(AskMsgTest, OnlyOneOrTwoComesBack) {
  // The first four questions take these words in turn: 2 and 1 come back as they are, 6 falls back
  // to 1, and cancel gives 2. The fifth finds the list used up and gets the default of 1 from
  // package.conf.
  setenv("NOVIK_ANSWERS", "2 1 6 cancel", 1);
  EXPECT_EQ(RsbAskMsg("t", "q1", 2), 2);
  EXPECT_EQ(RsbAskMsg("t", "q2", 2), 1);
  EXPECT_EQ(RsbAskMsg("t", "q3", 2), 1);  // names no button: goes on
  EXPECT_EQ(RsbAskMsg("t", "q4", 2), 2);
  EXPECT_EQ(RsbAskMsg("t", "q5", 2), 1);  // the default
  std::string l = log();
  EXPECT_NE(l.find("\tnovik\tRsbAskMsg\tt: q1\t2\n"), std::string::npos) << l;
  EXPECT_NE(l.find("\tnovik\tRsbAskMsg\tt: q5\t1\n"), std::string::npos) << l;
}

TEST_F(AskMsgTest, ShowMsgIsLoggedAndTakesNoAnswer) {
  // There is just one answer. If RsbShowMsg used it up, the question after it would get the
  // default 1 instead of 2.
  setenv("NOVIK_ANSWERS", "2", 1);
  EXPECT_EQ(RsbShowMsg("", "note"), 0);
  EXPECT_EQ(RsbAskMsg("t", "q", 2), 2);
  std::string l = log();
  EXPECT_NE(l.find("\tnovik\tRsbShowMsg\t: note\t1\n"), std::string::npos) << l;
}

}  // namespace

namespace {

// A missing date is derived from the other so that the period spans one year. From 20230301 the
// end is the day before 20240301, which is 20240229 in a leap year; back from 20250228 the start
// is 20240301. With no usable date at all the result is 100.
TEST(GetYosanKikan, TheWholeBusinessYear) {
  struct Case {
    const char* from;
    const char* to;
    int rc;
    const char* want_from;
    const char* want_to;
  } cases[] = {
      {"20240401", "20250331", 0, "20240401", "20250331"},
      {"20240401", "", 0, "20240401", "20250331"},
      {"", "20250331", 0, "20240401", "20250331"},
      {"20230301", "", 0, "20230301", "20240229"},
      {"", "20250228", 0, "20240301", "20250228"},
      {"20240101", "", 0, "20240101", "20241231"},
      {"", "", 100, "", ""},
      {"2024", "x", 100, "", ""},
  };
  for (const Case& c : cases) {
    DAT_KAISHA k{};
    std::snprintf(k.ka_yosan_from, sizeof k.ka_yosan_from, "%s", c.from);
    std::snprintf(k.ka_yosan_to, sizeof k.ka_yosan_to, "%s", c.to);
    // The outputs start out as junk so that the failing cases prove they are emptied and not left
    // alone.
    char f[32] = "junk", t[32] = "junk", work[256] = {};
    EXPECT_EQ(RsbGetYosanKikan(f, t, 1, 13, 1, &k, work), c.rc) << c.from << "/" << c.to;
    EXPECT_STREQ(f, c.want_from) << c.from << "/" << c.to;
    EXPECT_STREQ(t, c.want_to) << c.from << "/" << c.to;
  }
}

}  // namespace
