/*
 * Checks the configuration reader, the CP932 converters and bounded copies, directory creation,
 * and the allocation helpers by calling them directly. The tests share process-wide state: the
 * loaded configuration, the table of system calls and the allocation hook. Failures that are hard
 * to provoke are injected by replacing an entry of that table or setting the hook, and each test
 * that does so must restore it before it ends, or later tests would fail for no visible reason.
 * Source texts are UTF-8, while expected CP932 is mostly spelled out as bytes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "cp932.h"
#include "novik_conf.h"
#include "novik_sys.h"
#include "novik_util.h"

namespace {

// Writes the text to a new file and returns its path; the caller removes it. mkstemp puts the real
// name into tmpl, so that has to be a writable array. fdopen takes over the descriptor, and fclose
// closes both.
std::string write_tmp(const std::string& text) {
  char tmpl[] = "/tmp/novik_conf_XXXXXX";
  int fd = mkstemp(tmpl);
  EXPECT_GE(fd, 0);
  FILE* f = fdopen(fd, "w");
  fputs(text.c_str(), f);
  fclose(f);
  return tmpl;
}

// A semicolon starts a comment in a plain value but is kept inside quotes, so the printer command
// stays "lp -d a;b" with the quotes removed. Relative paths are joined to the configuration's
// directory and absolute ones are left alone. A missing key gives an empty path, not the bare
// directory.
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
  // A section comes back in file order, which is why the entries can be checked by index.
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

// The first three characters are half-width katakana, which take one byte each in CP932, so the
// first three bytes of the result are exactly those three characters.
TEST(Cp932, RoundTripWithHalfWidthKatakana) {
  const std::string utf8 = "ｱｲｳ 財産目録 ①";
  std::string sjis, back;
  ASSERT_TRUE(novik::cp932::from_utf8(utf8, sjis));
  EXPECT_EQ(sjis.substr(0, 3), "\xB1\xB2\xB3");  // half-width katakana are single bytes
  ASSERT_TRUE(novik::cp932::to_utf8(sjis.data(), sjis.size(), back));
  EXPECT_EQ(back, utf8);
}

// The text is five bytes long: one single-byte character, then two of two bytes. Allowed cut
// points are therefore 0, 1, 3 and 5. A limit of 2 falls inside the second character and goes back
// to 1, 4 goes back to 3, and 9 is capped at the whole length.
TEST(Cp932, CutsNeverSplitADoubleByteCharacter) {
  std::string sjis;
  ASSERT_TRUE(novik::cp932::from_utf8("ｱ漢字", sjis));  // 1 + 2 + 2 bytes
  struct {
    size_t max, want;
  } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 5}, {9, 5}};
  for (auto c : cases) EXPECT_EQ(novik::cp932::cut_len(sjis.data(), sjis.size(), c.max), c.want) << c.max;
  // Four bytes leave room for three and the terminator, which holds exactly the first two
  // characters.
  char field[4];
  EXPECT_EQ(novik::cp932::copy_field(field, sizeof field, sjis.data(), sjis.size()), 3u);
  EXPECT_STREQ(field, sjis.substr(0, 3).c_str());
}

// The length passed to valid is 1, so the lead byte really is the last byte looked at. Bytes that
// are not UTF-8 must be refused in the other direction as well.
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
  // The repeated rounds put each conversion after a different one, including the emoji text that
  // fails. Any state left in a descriptor would show up as a wrong result in a later case or
  // round.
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
    // Three bytes hold one whole character and the first byte of another, so the conversion as a
    // whole fails. The next call must not pick up that pending byte and has to return just the one
    // character.
    ASSERT_FALSE(novik::cp932::to_utf8("\x8d\xe0\x8e", 3, out));
    ASSERT_TRUE(novik::cp932::to_utf8("\x8d\xe0", 2, out));
    ASSERT_EQ(out, "財");
  }
}

}  // namespace

namespace {

// The values are the edges of the ranges: 0x81 to 0x9F and 0xE0 to 0xFC start a double-byte
// character, and the bytes directly outside them do not.
TEST(Cp932, OneLeadByteTestAndOneBoundedCopy) {
  // 0x80 and 0xA0 are single bytes; the lead ranges end at 0x9F and 0xFC
  for (int c : {0x81, 0x9F, 0xE0, 0xFC})
    EXPECT_TRUE(novik::cp932::is_lead(static_cast<unsigned char>(c))) << c;
  for (int c : {0x00, 0x5C, 0x7F, 0x80, 0xA0, 0xDF, 0xFD, 0xFF})
    EXPECT_FALSE(novik::cp932::is_lead(static_cast<unsigned char>(c))) << c;
  struct {
    // n limits the source bytes read and size is the whole destination including its terminator.
    // The first text is four bytes: size 9 takes all of it, while size 4 has room for three and
    // keeps "ab", since half a character may not be copied. With n = 99 the copy ends at the
    // source's terminator, and a null source gives an empty string.
    const char* src;
    size_t n, size;
    const char* want;
  } cases[] = {
      {"ab\x8e\x91", 99, 9, "ab\x8e\x91"},
      {"ab\x8e\x91", 99, 4, "ab"},      // the character would need the last byte
      {"ab\x8e\x91", 3, 9, "ab"},       // its second byte lies past the bytes read
      {"ab\x82", 99, 9, "ab"},          // a lone first byte is never copied
      {"\x80\x41", 99, 9, "\x80\x41"},  // 0x80 is a byte of its own
      {"1234", 4, 9, "1234"},
      {nullptr, 4, 9, ""},
  };
  for (auto& c : cases) {
    char dst[16];
    novik::cp932::copy_field(dst, c.size, c.src, c.n);
    EXPECT_STREQ(dst, c.want) << (c.src ? c.src : "null") << " n=" << c.n << " size=" << c.size;
  }
  // The source begins one byte after the destination, so the copy must cope with overlapping
  // memory. Size 4 leaves three bytes, which take "y" and the double-byte character; "z" no longer
  // fits.
  char overlap[] = "xy\x8e\x91z";
  EXPECT_EQ(novik::cp932::copy_field(overlap, 4, overlap + 1, 99), 3u);  // copied onto itself
  EXPECT_STREQ(overlap, "y\x8e\x91");
}

TEST(Sys, MakeDirsIsMkdirPWithPrivateModes) {
  std::string root = std::filesystem::temp_directory_path() / "novik_mkdirs_XXXXXX";
  // mkdtemp writes the final name into the string's own buffer, so from here on root is the real
  // directory.
  ASSERT_NE(mkdtemp(root.data()), nullptr);
  // The "." part and the closing slash must not create anything or cause an error.
  std::string p = root + "/a/./b/c/";
  ASSERT_EQ(novik::sys::make_dirs(p), 0);
  for (const std::string& d : {root + "/a", root + "/a/b", root + "/a/b/c"}) {
    struct stat st;
    ASSERT_EQ(stat(d.c_str(), &st), 0) << d;
    // The mask also covers the set-user-id, set-group-id and sticky bits, so these must be clear
    // too.
    EXPECT_EQ(st.st_mode & 07077, 0u) << d;  // nothing for group or others
  }
  EXPECT_EQ(novik::sys::make_dirs(p), 0);  // already there
  // a file on the way, a link with no_links, an empty path
  std::ofstream(root + "/f") << "x";
  EXPECT_NE(novik::sys::make_dirs(root + "/f/g"), 0);
  EXPECT_EQ(errno, ENOTDIR);
  std::filesystem::create_directory_symlink(root + "/a", root + "/l");
  // The directory b already exists behind the link, so nothing has to be created and the two calls
  // differ only in how they treat the link: followed by default, refused when the second argument
  // is true.
  EXPECT_EQ(novik::sys::make_dirs(root + "/l/b"), 0);
  EXPECT_NE(novik::sys::make_dirs(root + "/l/b", true), 0);
  EXPECT_NE(novik::sys::make_dirs(""), 0);
  // a failing mkdir reaches the caller
  novik::sys::calls().mkdir = [](const char*, mode_t) {
    errno = ENOSPC;
    return -1;
  };
  // The path must be a new one, as an existing directory succeeds without showing the injected
  // error. The errno of the failed mkdir has to be still intact when the caller reads it.
  EXPECT_NE(novik::sys::make_dirs(root + "/new"), 0);
  EXPECT_EQ(errno, ENOSPC);
  // Restored before the clean-up, so that no later test meets the failing mkdir.
  novik::sys::reset_calls();
  std::filesystem::remove_all(root);
}

TEST(Sys, FailedConversionThroughTheCallTable) {
  // the descriptor stays open per thread: the conversion call is what fails
  novik::sys::calls().iconv = [](iconv_t, char**, size_t*, char**, size_t*) -> size_t {
    errno = EILSEQ;
    return static_cast<size_t>(-1);
  };
  std::string out;
  EXPECT_FALSE(novik::cp932::from_utf8("漢字", out));
  novik::sys::reset_calls();
  EXPECT_TRUE(novik::cp932::from_utf8("漢字", out));
  EXPECT_EQ(out, "\x8a\xbf\x8e\x9a");
}

// The file exists and is well formed; only the replaced open refuses it. Loading the same path
// again after the reset shows that the failure came from the call and left nothing behind that
// blocks a second attempt.
TEST(Sys, UnreadableConfigurationThroughTheCallTable) {
  std::string path = write_tmp("[paths]\nlog = x.log\n");
  novik::sys::calls().open = [](const char*, int, mode_t) {
    errno = EACCES;
    return -1;
  };
  EXPECT_FALSE(novik::conf::load(path));
  EXPECT_FALSE(novik::conf::error().empty());
  novik::sys::reset_calls();
  EXPECT_TRUE(novik::conf::load(path)) << novik::conf::error();
  novik::conf::reset();
  std::remove(path.c_str());
}

// The hook receives the label of each allocation and returns true to make it fail, so a test can
// hit one call site and leave the others working. When growing fails, the caller still owns the
// old list with its contents and has to free it.
TEST(Alloc, HookFailsTheLabelledAllocation) {
  // A request for 0 bytes must still return a pointer, so that null can only mean failure.
  int* list = static_cast<int*>(novik::alloc(0, "malloc"));
  ASSERT_NE(list, nullptr);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(novik::list_grow(&list, i, "realloc"));
    list[i] = i + 10;
  }
  novik::alloc_fail = [](const char* label) { return std::string(label) == "realloc"; };
  int* before = list;
  EXPECT_FALSE(novik::list_grow(&list, 3, "realloc"));
  EXPECT_EQ(list, before);  // unchanged and still valid
  EXPECT_EQ(list[2], 12);
  // The same size fails under one label and succeeds under the other: the label decides, not the
  // amount.
  EXPECT_EQ(novik::alloc(8, "realloc"), nullptr);
  void* other = novik::alloc(8, "malloc");
  EXPECT_NE(other, nullptr);
  novik::alloc_fail = nullptr;
  std::free(other);
  std::free(list);
}

}  // namespace
