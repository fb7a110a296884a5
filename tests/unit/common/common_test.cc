#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "cp932.h"
#include "novik_conf.h"

namespace {

std::string write_tmp(const std::string& text) {
  char tmpl[] = "/tmp/novik_conf_XXXXXX";
  int fd = mkstemp(tmpl);
  EXPECT_GE(fd, 0);
  FILE* f = fdopen(fd, "w");
  fputs(text.c_str(), f);
  fclose(f);
  return tmpl;
}

TEST(Conf, SectionsQuotesCommentsAndRelativePaths) {
  std::string p = write_tmp(
      "# comment\n[sources]\ndemo = sqlite:db/demo   ; trailing\n"
      "[paths]\nlog = logs/novik.log\nabs = /var/x\n[print]\nprinter_command = \"lp -d a;b\"\n"
      "[answers]\nsequence = 1 2\ndefault = 1\n");
  ASSERT_TRUE(novik::conf::load(p));
  EXPECT_EQ(novik::conf::get("sources", "demo"), "sqlite:db/demo");
  EXPECT_EQ(novik::conf::get("print", "printer_command"), "lp -d a;b");
  EXPECT_EQ(novik::conf::path("paths", "log"), novik::conf::dir() + "/logs/novik.log");
  EXPECT_EQ(novik::conf::path("paths", "abs"), "/var/x");
  EXPECT_EQ(novik::conf::path("paths", "none"), "");
  EXPECT_EQ(novik::conf::get("answers", "missing", "d"), "d");
  auto s = novik::conf::section("answers");
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].first, "sequence");
  EXPECT_EQ(s[0].second, "1 2");
  std::remove(p.c_str());
}

TEST(Conf, MissingAndMalformedFiles) {
  EXPECT_FALSE(novik::conf::load("/nonexistent/package.conf"));
  EXPECT_NE(novik::conf::error().find("/nonexistent/package.conf"), std::string::npos);
  EXPECT_FALSE(novik::conf::loaded());
  std::string p = write_tmp("[paths]\nthis line has no equals\n");
  EXPECT_FALSE(novik::conf::load(p));
  EXPECT_NE(novik::conf::error().find(":2:"), std::string::npos);
  std::remove(p.c_str());
  novik::conf::reset();
}

TEST(Cp932, RoundTripWithHalfWidthKatakana) {
  const std::string utf8 = "ｱｲｳ 財産目録 ①";
  std::string sjis, back;
  ASSERT_TRUE(novik::cp932::from_utf8(utf8, sjis));
  EXPECT_EQ(sjis.substr(0, 3), "\xB1\xB2\xB3");  // half-width katakana are single bytes
  ASSERT_TRUE(novik::cp932::to_utf8(sjis.data(), sjis.size(), back));
  EXPECT_EQ(back, utf8);
}

TEST(Cp932, CutsNeverSplitADoubleByteCharacter) {
  std::string sjis;
  ASSERT_TRUE(novik::cp932::from_utf8("ｱ漢字", sjis));  // 1 + 2 + 2 bytes
  struct { size_t max, want; } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 5}, {9, 5}};
  for (auto c : cases) EXPECT_EQ(novik::cp932::cut_len(sjis.data(), sjis.size(), c.max), c.want) << c.max;
  char field[4];
  EXPECT_EQ(novik::cp932::copy_field(field, sizeof field, sjis.data(), sjis.size()), 3u);
  EXPECT_STREQ(field, sjis.substr(0, 3).c_str());
}

TEST(Cp932, InvalidInputIsReported) {
  const char bad[] = "\x82";  // lead byte without its trail byte
  std::string out;
  EXPECT_FALSE(novik::cp932::valid(bad, 1));
  EXPECT_FALSE(novik::cp932::from_utf8("\xff\xfe", out));
  EXPECT_TRUE(novik::cp932::valid("abc", 3));
}

// The converters keep their descriptors between calls: a failed or cut
// conversion must leave nothing behind for the next one.
TEST(Cp932, ConversionsStayRightUnderReuse) {
  struct Case {
    std::string utf8;
    bool ok;
    std::string sjis;  // expected CP932 when ok
  } cases[] = {
      {"plain ASCII 123", true, "plain ASCII 123"},
      {"ｱｲｳ", true, "\xB1\xB2\xB3"},
      {"財産目録", true, "\x8d\xe0\x8e\x59\x96\xda\x98\x5e"},
      {"△", true, "\x81\xa2"},
      {"€ 😀", false, ""},  // outside CP932
      {"", true, ""},
  };
  for (int round = 0; round < 200; ++round) {
    for (const Case& c : cases) {
      std::string sjis, back;
      ASSERT_EQ(novik::cp932::from_utf8(c.utf8, sjis), c.ok) << c.utf8 << " round " << round;
      if (!c.ok) continue;
      ASSERT_EQ(sjis, c.sjis) << c.utf8;
      ASSERT_TRUE(novik::cp932::to_utf8(sjis.data(), sjis.size(), back));
      ASSERT_EQ(back, c.utf8);
    }
    // a text cut inside a double-byte character fails, and the next is whole
    std::string out;
    ASSERT_FALSE(novik::cp932::to_utf8("\x8d\xe0\x8e", 3, out));
    ASSERT_TRUE(novik::cp932::to_utf8("\x8d\xe0", 2, out));
    ASSERT_EQ(out, "財");
  }
}

}  // namespace
