/*
 * Checks the text helpers on CP932 strings, where a full-width character takes two bytes and two
 * columns. The cutting, trimming and converting calls work in place, so the tests hand them
 * writable buffers and compare the bytes left behind.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cp932.h"
#include "novrsb.h"

namespace {
std::string sjis(const std::string& utf8) {
  std::string out;
  EXPECT_TRUE(novik::cp932::from_utf8(utf8, out));
  return out;
}
}  // namespace

TEST(RcmStrIsBlank, BlankTexts) {
  EXPECT_EQ(1, RcmStrIsBlank(nullptr));
  EXPECT_EQ(1, RcmStrIsBlank(""));
  EXPECT_EQ(1, RcmStrIsBlank("   "));
  EXPECT_EQ(1, RcmStrIsBlank(sjis("　 　").c_str()));  // full-width blanks
  EXPECT_EQ(0, RcmStrIsBlank(" a "));
  EXPECT_EQ(0, RcmStrIsBlank(sjis("　現金").c_str()));
}

TEST(RcmStrCmp, OrderAndNullTexts) {
  EXPECT_EQ(0, RcmStrCmp("ofc01@demo", "ofc01@demo"));
  EXPECT_LT(RcmStrCmp("ka01", "ka02"), 0);
  EXPECT_GT(RcmStrCmp("b", "a"), 0);
  // A null text compares equal to an empty one.
  EXPECT_EQ(0, RcmStrCmp(nullptr, ""));
}

TEST(RcmStrCut, NeverSplitsADoubleByteCharacter) {
  struct {
    const char* in;
    int cols;
    const char* out;
  } cases[] = {
      {"事業活動収支", 5, "事業"},  // the third character would need columns 5 and 6
      {"事業活動収支", 6, "事業活"},
      {"ab事業", 3, "ab"},
      {"abcdef", 4, "abcd"},
      {"abc", 10, "abc"},
      {"abc", 0, ""},
  };
  for (auto& c : cases) {
    std::string t = sjis(c.in);
    // The return value is the length left in bytes: "ab事業" cut to 3 columns keeps "ab" and returns
    // 2, as 事 would need columns 3 and 4.
    std::vector<char> buf(t.begin(), t.end());
    buf.push_back('\0');
    int n = RcmStrCut(buf.data(), c.cols);
    EXPECT_EQ(sjis(c.out), buf.data()) << c.in << " / " << c.cols;
    EXPECT_EQ(static_cast<int>(strlen(buf.data())), n);
  }
}

TEST(RcmStrRTrim, CutsOnlyTrailingBlanks) {
  char a[] = "  name   ";
  EXPECT_STREQ("  name", RcmStrRTrim(a));
  char b[] = "   ";
  EXPECT_STREQ("", RcmStrRTrim(b));
}

TEST(RcmStrConv, KeepsACommaSeparatedRecordWhole) {
  // The comma grows into a two-byte full-width one, while CR and LF become a blank each.
  char room[32] = "a,b\r\nc";
  EXPECT_EQ(0, RcmStrConv(1, room, sizeof room));
  EXPECT_EQ(sjis("a，b  c"), room);

  char tight[] = "x,y";  // no room to grow: the comma becomes a blank
  EXPECT_EQ(0, RcmStrConv(1, tight));
  EXPECT_STREQ("x y", tight);

  std::string kanji = sjis("法人,名");
  std::vector<char> buf(kanji.begin(), kanji.end());
  // The buffer is 8 bytes, 7 of text and the terminator, so a two-byte comma cannot fit.
  buf.resize(kanji.size() + 1, '\0');  // exactly the text: no growth
  RcmStrConv(1, buf.data(), static_cast<int>(buf.size()));
  EXPECT_EQ(sjis("法人 名"), buf.data());

  char same[] = "abc";
  // An unknown kind is refused with the text untouched.
  EXPECT_EQ(-1, RcmStrConv(7, same));
  EXPECT_STREQ("abc", same);
}
