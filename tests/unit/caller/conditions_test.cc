/*
 * Feeds print-condition text to the parser and checks the parsed fields, the error messages and
 * the bytes of the record built from them. The first five tests hand text straight to parse, where
 * the file name only serves the messages; the last two go through parse_file and read the disk.
 * One sample text serves both the parsing and the layout test, so a change to it moves expected
 * values in both.
 */
#include "conditions.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "cp932.h"
#include "novik_conf.h"
#include "sitei.h"

namespace {
// Expected text is written in UTF-8 here, while the parsed fields hold CP932. A failed conversion
// marks the running test as failed but does not stop it.
std::string sjis(const std::string& utf8) {
  std::string out;
  EXPECT_TRUE(novik::cp932::from_utf8(utf8, out));
  return out;
}

const char* GOOD =
    "\xEF\xBB\xBF# demo conditions\r\n"
    "acm = dbacm                 # position 0\r\n"
    "dcm = dbdcm\n"
    "office = ofc01@demo\n"
    "\n"
    "company = 2\n"
    "pass2 = \"\"\n"
    "pass4 = \"a # b\"            # a '#' inside quotes is text\n"
    "printer = \"経理部 プリンタ\"\n"
    "word_a = -3\n"
    "word_b = 7\n"
    "title = 5\n"
    "corporation = 42\n"
    "230 = 12\n"
    "530/0 = \"20240401\"\n"
    "530/1 = \"20250331\"   # to\n"
    "2010/1 = 1 \"現金\"\n"
    "4260 = -5\n";
}  // namespace

TEST(Conditions, ParsesAGoodFile) {
  caller::Conditions c;
  std::string err;
  ASSERT_TRUE(caller::parse("good.cond", GOOD, c, err)) << err;
  EXPECT_EQ("dbacm", c.acm);
  EXPECT_EQ("dbdcm", c.dcm);
  EXPECT_EQ("ofc01@demo", c.office);
  EXPECT_EQ("2", c.company);
  EXPECT_EQ("", c.pass2);
  EXPECT_EQ("a # b", c.pass4);
  EXPECT_EQ(sjis("経理部 プリンタ"), c.printer);
  EXPECT_EQ(-3, c.word_a);
  EXPECT_EQ(7, c.word_b);
  EXPECT_EQ(5, c.title);
  EXPECT_EQ(42, c.corporation);
  ASSERT_EQ(5u, c.items.size());
  EXPECT_EQ(230, c.items[0].code);
  EXPECT_EQ(12, c.items[0].value);
  EXPECT_EQ(530, c.items[2].code);
  EXPECT_EQ(1, c.items[2].index);
  EXPECT_EQ("20250331", c.items[2].text);
  EXPECT_EQ(2010, c.items[3].code);
  EXPECT_EQ(1, c.items[3].index);
  EXPECT_EQ(1, c.items[3].value);
  EXPECT_EQ(sjis("現金"), c.items[3].text);
  EXPECT_EQ(-5, c.items[4].value);
  EXPECT_EQ(17, c.items[3].line);
}

// The header takes 164 bytes and an item 64, so five items make 164 + 320 = 484 bytes. The offsets
// are spelled out as numbers so that a moved or resized field fails here.
TEST(Conditions, RecordHasTheFixedLayout) {
  caller::Conditions c;
  std::string err;
  ASSERT_TRUE(caller::parse("good.cond", GOOD, c, err)) << err;
  std::vector<char> rec = caller::build_record(c);
  ASSERT_EQ(164u + 5 * 64, rec.size());
  // memcpy reads a number at any offset without alignment or aliasing trouble, in the machine's
  // own byte order.
  auto i16 = [&](size_t off) {
    int16_t v;
    memcpy(&v, rec.data() + off, 2);
    return v;
  };
  auto i32 = [&](size_t off) {
    int32_t v;
    memcpy(&v, rec.data() + off, 4);
    return v;
  };
  EXPECT_EQ(5, i16(0));
  EXPECT_EQ(-3, i16(2));
  // From here to word_b at 132 there are 128 bytes: 127 of text and the closing NUL, the same
  // limit the parser puts on the printer text.
  EXPECT_EQ(sjis("経理部 プリンタ"), std::string(rec.data() + 4));
  EXPECT_EQ(7, i16(132));
  EXPECT_EQ(5, i32(136));
  EXPECT_EQ(42, i32(140));
  for (size_t b = 144; b < 164; ++b) EXPECT_EQ(0, rec[b]) << b;
  // Items follow the header directly, so item 1 starts at 228 and item 3 at 356. Within an item
  // the code is at 0, the index at 2, the text at 4 and the value at 16, which leaves the text 11
  // bytes and its NUL.
  size_t item1 = 164 + 64;  // 530/0
  EXPECT_EQ(530, i16(item1));
  EXPECT_EQ(0, i16(item1 + 2));
  EXPECT_STREQ("20240401", rec.data() + item1 + 4);
  size_t item3 = 164 + 3 * 64;  // 2010/1 = 1 "現金"
  EXPECT_EQ(2010, i16(item3));
  EXPECT_EQ(1, i16(item3 + 2));
  EXPECT_EQ(1, i32(item3 + 16));
  EXPECT_EQ(sjis("現金"), std::string(rec.data() + item3 + 4));
  for (size_t b = item3 + 20; b < item3 + 64; ++b) EXPECT_EQ(0, rec[b]) << b;
}

TEST(Conditions, BadLinesNameTheFileAndLine) {
  const std::string head = "acm = dbacm\ndcm = dbdcm\noffice = ofc01@demo\n";
  struct {
    std::string body;
    std::string want;  // start of the message
  } cases[] = {
      {"230 = abc\n", "f.cond:4: item value 'abc' is not a number"},
      {"230 12\n", "f.cond:4: expected KEY = VALUE"},
      {"530/0 = \"123456789012\"\n", "f.cond:4: item text longer than 11 bytes"},
      {"530/0 = \"財産目録一覧\"\n", "f.cond:4: item text longer than 11 bytes"},  // 12 bytes in CP932
      {"530/x = \"1\"\n", "f.cond:4: item index 'x'"},
      {"99999 = 1\n", "f.cond:4: item code '99999' is not a number from 0 to 32767"},
      {"230 = 1 2\n", "f.cond:4: item text must be quoted"},
      {"230 = 1 \"a\" \"b\"\n", "f.cond:4: unexpected text after the item value"},
      {"\n\nprinter = \"unterminated\n", "f.cond:6: unterminated quoted text"},
      {"colour = 1\n", "f.cond:4: unknown key 'colour'"},
      {"acm = other\n", "f.cond:4: 'acm' given twice"},
      {"title = \"1\"\n", "f.cond:4: title must be a number"},
      {"word_a = 40000\n", "f.cond:4: word_a must be a number"},
      {"company = one\n", "f.cond:4: company must be a number"},
      {"printer = \"\xff\xfe\"\n", "f.cond:4: not UTF-8 text"},
      {"printer = \"\xF0\x9F\x98\x80\"\n", "f.cond:4: printer text has a character that CP932 cannot hold"},
      {"printer = \"" + std::string(128, 'p') + "\"\n", "f.cond:4: printer text longer than 127 bytes"},
      {"230 =\n", "f.cond:4: item 230 has no value"},
      // not UTF-8 is called that, never a CP932 problem
      {"530/0 = \"\xC0\x80\"\n", "f.cond:4: not UTF-8 text"},          // overlong NUL
      {"530/0 = \"\xED\xA0\x80\"\n", "f.cond:4: not UTF-8 text"},      // a surrogate
      {"530/0 = \"\xF4\x90\x80\x80\"\n", "f.cond:4: not UTF-8 text"},  // past U+10FFFF
      {std::string("530/0 = \"2024\0"
                   "0401\"\n",
                   17),
       "f.cond:4: a NUL byte in the line"},
      // the pattern goes on as one digit: the last pattern item decides
      {"4250 = 7\n", "f.cond:4: pattern number 10 (item 4250) is not a single digit"},
      {"4170 = -1\n", "f.cond:4: pattern number -1 (item 4170) is not a single digit"},
      {"4170 = 10\n", "f.cond:4: pattern number 10 (item 4170)"},
      {"4170 = 2\n4250 = 2147483647\n", "f.cond:5: pattern number 2147483650 (item 4250)"},
      {"4250 = 7\n230 = 1\n4170 = 12\n", "f.cond:6: pattern number 12 (item 4170)"},
  };
  for (auto& c : cases) {
    caller::Conditions out;
    std::string err;
    EXPECT_FALSE(caller::parse("f.cond", head + c.body, out, err)) << c.body;
    EXPECT_EQ(c.want, err.substr(0, c.want.size())) << c.body << " -> " << err;
  }
}

// The bodies cover both ends of the range: -3 + 3 is 0 and 6 + 3 is 9 for item 4250, and 0 and 9
// themselves for 4170.
TEST(Conditions, ASingleDigitPatternIsAccepted) {
  const std::string head = "acm = dbacm\ndcm = dbdcm\noffice = ofc01@demo\n";
  // 4250 = 6 gives 9; a bad pattern item that a later one overrides is not used
  for (const char* body : {"4250 = 6\n", "4250 = -3\n", "4170 = 9\n", "4170 = 0\n", "4250 = 7\n4170 = 1\n"}) {
    caller::Conditions out;
    std::string err;
    EXPECT_TRUE(caller::parse("f.cond", head + body, out, err)) << body << " -> " << err;
  }
}

// A missing name belongs to no line, so the message carries the file alone. Empty text lacks all
// three names, and acm is the one reported. err is reused, so the second message has to replace
// the first.
TEST(Conditions, MissingDatabaseNamesAreReported) {
  caller::Conditions out;
  std::string err;
  EXPECT_FALSE(caller::parse("f.cond", "acm = dbacm\ndcm = dbdcm\n230 = 1\n", out, err));
  EXPECT_EQ("f.cond: no 'office' line (the database names are required)", err);
  EXPECT_FALSE(caller::parse("f.cond", "", out, err));
  EXPECT_EQ("f.cond: no 'acm' line (the database names are required)", err);
}

TEST(Conditions, EveryDemoFileParsesAgainstTheDemoConfiguration) {
  std::string demo = std::string(NOVIK_SOURCE_DIR) + "/demo";
  // The names in the condition files are checked against this configuration, so nothing after a
  // failed load would mean anything.
  ASSERT_TRUE(novik::conf::load(demo + "/package.conf")) << novik::conf::error();
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(demo)) {
    if (e.path().extension() != ".cond") continue;
    ++files;
    caller::Conditions c;
    std::string err;
    EXPECT_TRUE(caller::parse_file(e.path().string(), c, err)) << err;
    EXPECT_TRUE(caller::check_names(e.path().string(), c, err, false))
        << err;  // the databases may not be built
    EXPECT_FALSE(c.items.empty()) << e.path();
  }
  // Without a lower bound the test would also pass when the directory holds no .cond file, since
  // the loop would check nothing.
  EXPECT_GE(files, 5);
  novik::conf::reset();
}

// Only a regular file of bounded size is read: a FIFO, a device or a
// directory gets a clear refusal instead of a hang or an endless read.
TEST(Conditions, OnlyARegularFileOfBoundedSizeIsRead) {
  char tmpl[] = "/tmp/cond-file-XXXXXX";
  std::string dir = mkdtemp(tmpl);
  std::string fifo = dir + "/fifo", big = dir + "/big.cond";
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  // 1u << 20 is 1048576, so the file is one byte over the limit. It is one long comment, which
  // leaves its size as the ground for refusing it.
  std::ofstream(big) << std::string((1u << 20) + 1, '#');
  struct {
    std::string path;
    std::string why;
  } cases[] = {
      {fifo, "not a regular file"},
      {"/dev/zero", "not a regular file"},
      {dir, "a directory, not a file"},
      {big, "larger than 1048576 bytes"},
      {dir + "/missing", "No such file or directory"},
  };
  for (auto& c : cases) {
    caller::Conditions out;
    std::string err;
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here, so the
    // kind of file has to be settled without waiting on it.
    EXPECT_FALSE(caller::parse_file(c.path, out, err));
    EXPECT_EQ(c.path + ": cannot read the print-condition file: " + c.why, err);
  }
  std::filesystem::remove_all(dir);
}
