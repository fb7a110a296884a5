// The breakdown tables' text export: records byte for byte, amounts, the
// conversion of texts that could break a field, the file name, and every
// failure that leaves no export behind.
#include "RV6940_export.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cp932.h"
#include "fixture.h"
#include "novik_conf.h"
#include "novrdb.h"

using novik::fixture::Corp;
using namespace RV6940;

namespace {

// Runs the breakdown tables' text export on rows and columns built in memory, then compares the
// CP932 file it leaves with literal records. A Data object owns the names, columns, rows and
// amounts, and pass() hands out an ExportPass that merely points into it, so the Data must outlive
// the pass. edittxt_open writes the first block itself and returns the handle, edittxt_write
// appends further blocks, and txt_fclose comes before the file is read. The failing cases expect a
// null handle and a log line instead. Expected texts are written in UTF-8 and converted by sj.
std::string sj(const std::string& utf8) {
  std::string out;
  novik::cp932::from_utf8(utf8, out);
  return out;
}

// Binary mode keeps the CR LF pairs that the tests compare. A file that can't be opened reads as
// an empty string, just like an empty file, so absence has to be tested with exists().
std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool exists(const std::string& p) {
  struct stat st;
  // lstat does not follow links, so a dangling symbolic link left at the path still counts as
  // existing.
  return lstat(p.c_str(), &st) == 0;
}

// Two offices: A with department a1, B without; then the two totals.
struct Data {
  DAT_HOJIN hojin{};
  DBC_SOKATU ofc_a{}, ofc_b{}, total{};
  DAT_BUMON a1{};
  std::vector<DAT_UCHI_RETSU> cols;
  std::vector<DAT_KSKAMOKU> rows;
  std::vector<std::vector<DAT_KINGAKU>> cells;
  std::string mid102 = sj("合計"), mid103 = sj("内部取引消去"), mid104 = sj("本部計");
  std::string title = sj("正味財産増減計算書内訳表"), unit = sj("（単位：円）");
  std::string from = sj("自  令和 6年 4月 1日"), to = sj("至  令和 7年 3月31日");

  // The columns hold the addresses of the members a1, ofc_a, ofc_b and total. A copied Data would
  // still point into the object it was copied from, so each test builds its own and uses it in
  // place.
  Data() {
    hojin.hn_hoid = 1;
    snprintf(hojin.hn_code, sizeof hojin.hn_code, "H001");
    snprintf(hojin.hn_name, sizeof hojin.hn_name, "%s", sj("公益財団法人 みらい").c_str());
    ofc_a.ss_shuyaku = 1;
    snprintf(ofc_a.ss_name, sizeof ofc_a.ss_name, "%s", sj("本部").c_str());
    ofc_b.ss_shuyaku = 2;
    snprintf(ofc_b.ss_name, sizeof ofc_b.ss_name, "%s", sj("支部").c_str());
    a1.bm_shuyaku = 1;
    snprintf(a1.bm_name, sizeof a1.bm_name, "%s", sj("総務部").c_str());
    // Column order fixes the field order of every expected record: department a1, the office's own
    // column, office B, then the two totals. The totals belong to no office and carry -1 as their
    // number.
    cols = {{1, URETSU_BUMON, &a1, &ofc_a},
            {1, URETSU_OFC_BUMON, nullptr, &ofc_a},
            {2, URETSU_OFC, nullptr, &ofc_b},
            {-1, URETSU_TOTAL1, nullptr, &total},
            {-1, URETSU_TOTAL2, nullptr, &total}};
  }
  // Adds one row. The name is converted to CP932 here while the code is copied as given. Columns
  // past the end of flags or v get flag 0 and amount 0, so passing {} for both makes a row without
  // amounts.
  void row(int part, int kind, const std::string& code, const std::string& name, std::vector<double> v,
           std::vector<int> flags, const char* gakuout = "1", double k1 = 0) {
    DAT_KSKAMOKU r{};
    r.qk_chohyo = static_cast<short>(part);
    r.qk_seisitu = static_cast<short>(kind);
    snprintf(r.qk_kscode, sizeof r.qk_kscode, "%s", code.c_str());
    snprintf(r.qk_name, sizeof r.qk_name, "%s", sj(name).c_str());
    r.qk_gakuout[0] = gakuout[0];
    r.qk_kingaku1 = k1;
    std::vector<DAT_KINGAKU> c;
    for (size_t i = 0; i < cols.size(); ++i)
      c.push_back({static_cast<uint8_t>(i < flags.size() ? flags[i] : 0), i < v.size() ? v[i] : 0.0});
    cells.push_back(c);
    rows.push_back(r);
  }
  // Call this after the last row(): adding a row later may reallocate the rows and leave p.rows
  // dangling. The same goes for the caption strings, whose c_str() pointers are taken here.
  ExportPass pass(int report, double unit_div = 1) {
    // Each row is tied to its amounts only now, by index, so rows and cells must stay the same
    // length.
    for (size_t i = 0; i < rows.size(); ++i) rows[i].ks_kingaku = cells[i].data();
    ExportPass p;
    p.rows = rows.data();
    p.count = static_cast<int>(rows.size());
    p.cols = cols.data();
    p.col_count = static_cast<int>(cols.size());
    p.report = report;
    p.title = title.c_str();
    p.hojin = &hojin;
    p.unit_caption = unit.c_str();
    p.from_text = from.c_str();
    p.to_text = to.c_str();
    p.unit = unit_div;
    p.mid102 = mid102.c_str();
    p.mid103 = mid103.c_str();
    p.mid104 = mid104.c_str();
    p.ofc = "ofc01@fx";
    return p;
  }
};

class Export : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(fx.ok()) << fx.error(); }
  std::string file(int report) {
    // The name on disk is UTF-8, and the corporation's name appears without the space it has in
    // hn_name.
    return fx.temp_path() + "/" +
           (report == 5020 ? std::string("貸借対照表内訳表(") : std::string("正味財産内訳表(")) +
           "公益財団法人みらい).txt";
  }
  std::string utf8(const std::string& cp932) {
    std::string out;
    novik::cp932::to_utf8(cp932.data(), cp932.size(), out);
    return out;
  }
  Corp fx;
};

TEST_F(Export, NetAssetsBlockByteForByte) {
  Data d;
  d.row(24, 21, "A100", "受取会費", {100, 200, 300, -50, 550}, {1, 1, 1, 1, 1});
  // A row of kind 1 with no code is expected as an M record of nine empty-bodied fields, without
  // even its part number 24, so the field count stays the same.
  d.row(24, 1, "", "", {}, {});
  // Just the first and last columns are flagged, which gives 7,,,,7: an unflagged zero is an empty
  // field, not a 0.
  d.row(24, 21, "A200", "雑収益", {7, 0, 0, 0, 7}, {1, 0, 0, 0, 1}, "1");
  // With "0" as gakuout the amounts stay empty although all five columns are flagged and hold
  // values.
  d.row(24, 21, "A300", "見出し", {1, 2, 3, 4, 5}, {1, 1, 1, 1, 1}, "0");
  ExportPass p = d.pass(5100);
  RIC_FILE* f = edittxt_open(p, "1");
  ASSERT_NE(f, nullptr) << fx.log_text();
  txt_fclose(f);
  const std::string want =
      sj("O,ofc01@fx\r\n"
         "T,正味財産増減計算書内訳表,H001,公益財団法人 みらい,（単位：円）,自  令和 6年 4月 1日,至  令和 7年 "
         "3月31日\r\n"
         "H1,科　　　　目,本部,本部,支部,内部取引消去,合計\r\n"
         "H2,            ,総務部,本部計,,,\r\n"
         "P,1\r\n"
         "M,24,A100,受取会費,100,200,300,-50,550\r\n"
         "M,,,,,,,,\r\n"
         "M,24,A200,雑収益,7,,,,7\r\n"
         "M,24,A300,見出し,,,,,\r\n");
  // The UTF-8 comparison comes first to give a readable message on a mismatch; the next one checks
  // the actual bytes.
  EXPECT_EQ(utf8(read(file(5100))), utf8(want));
  EXPECT_EQ(read(file(5100)), want);
}

TEST_F(Export, BalanceSheetBlockWithTotalsAndFootnotes) {
  ASSERT_TRUE(fx.exec("ofc01", "insert into dat_kssokya (ky_no, ky_text) values (3, '注記,三');"));
  // The footnote text lives in the office's database, so the connection is opened before the
  // export and released after the file is closed.
  ASSERT_EQ(RdbConnect(Corp::name("ofc01").c_str()), 0);
  Data d;
  // The unit of 1000 divides the amounts and drops the fraction: 1234567 becomes 1234, here and in
  // the K1 total below.
  d.row(1, 21, "B100", "現金預金", {1234567, 0, 0, 0, 1234567}, {1, 0, 0, 0, 1});
  d.row(61, 71, "", "資産合計", {}, {}, "1", 1234567);
  // Kind 72 is a ratio in hundredths and ignores the unit. 305 gives "3. 5", with a space in place
  // of the zero, 300 gives "3" and -1234 gives "-12.34".
  d.row(61, 72, "", "比率", {}, {}, "1", 305);
  d.row(62, 72, "", "比率２", {}, {}, "1", 300);
  d.row(-1, 72, "", "比率３", {}, {}, "1", -1234);
  // Code 3 picks the text stored under ky_no 3, whose comma comes out full-width in the K3 record.
  // The ordinary row of part 62 that follows is expected to leave no record.
  d.row(62, 81, "3", "", {}, {});
  d.row(62, 21, "X", "書かれない", {}, {});
  ExportPass p = d.pass(5020, 1000);
  RIC_FILE* f = edittxt_open(p, "2");
  ASSERT_NE(f, nullptr);
  // a second pass appends its own block
  Data d2;
  ExportPass p2 = d2.pass(5020);
  EXPECT_EQ(edittxt_write(f, p2, "2"), 0);
  txt_fclose(f);
  RdbRelease();
  const std::string block1 =
      sj("O,ofc01@fx\r\n"
         "T,正味財産増減計算書内訳表,H001,公益財団法人 みらい,（単位：円）,,至  令和 7年 3月31日\r\n"
         "H1,科　　　　目,本部,本部,支部,内部取引消去,合計\r\n"
         "P,2\r\n"
         "M,1,B100,現金預金,1234,,,,1234\r\n"
         "K1,資産合計,1234\r\n"
         "K2,比率,3. 5\r\n"
         "K2,比率２,3\r\n"
         "K2,比率３,-12.34\r\n"
         "K3,注記，三\r\n");
  const std::string block2 =
      sj("O,ofc01@fx\r\n"
         "T,正味財産増減計算書内訳表,H001,公益財団法人 みらい,（単位：円）,,至  令和 7年 3月31日\r\n"
         "H1,科　　　　目,本部,本部,支部,内部取引消去,合計\r\n"
         "P,2\r\n");
  EXPECT_EQ(utf8(read(file(5020))), utf8(block1 + block2));
}

TEST_F(Export, TextsThatWouldBreakAFieldAreConverted) {
  Data d;
  // The comma becomes a full-width one and CR and LF become one space each, hence the two spaces
  // expected in the T record. The file name drops all three characters instead.
  snprintf(d.hojin.hn_name, sizeof d.hojin.hn_name, "%s", sj("みらい,財団\r\n").c_str());
  snprintf(d.ofc_b.ss_name, sizeof d.ofc_b.ss_name, "%s", sj("支,部").c_str());
  // Set before pass(), which takes the pointer to this string's characters.
  d.mid103 = sj("内部\n消去");
  d.row(24, 21, "A1", "会費,収入", {1}, {1});
  ExportPass p = d.pass(5100);
  RIC_FILE* f = edittxt_open(p, "1");
  ASSERT_NE(f, nullptr);
  txt_fclose(f);
  const std::string path = fx.temp_path() + "/正味財産内訳表(みらい財団).txt";
  const std::string got = utf8(read(path));
  EXPECT_NE(got.find("T,正味財産増減計算書内訳表,H001,みらい，財団  ,"), std::string::npos) << got;
  EXPECT_NE(got.find("H1,科　　　　目,本部,本部,支，部,内部 消去,合計\r\n"), std::string::npos) << got;
  EXPECT_NE(got.find("M,24,A1,会費，収入,1,,,,\r\n"), std::string::npos) << got;
  // every record keeps its field count
  const size_t fields[] = {2, 7, 7, 7, 2, 9};
  std::istringstream in(got);
  std::string line;
  for (size_t i = 0; std::getline(in, line) && i < std::size(fields); ++i)
    EXPECT_EQ(static_cast<size_t>(std::count(line.begin(), line.end(), ',')) + 1, fields[i]) << line;
}

TEST(ExportName, FileNames) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"社団法人 ＡＢＣ-1　ｶﾅ", "社団法人ＡＢＣ1ｶﾅ"},
      {"a/b.c", "abc"},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string s = sj(c.in);
    // edit_file_name shortens the text in place, so it gets a writable copy with its own
    // terminating NUL.
    std::vector<char> buf(s.begin(), s.end());
    buf.push_back('\0');
    edit_file_name(buf.data());
    EXPECT_EQ(std::string(buf.data()), sj(c.want)) << c.in;
  }
  // a lead byte before '/' takes it with it
  char raw[] = "\x82/x";
  edit_file_name(raw);
  EXPECT_STREQ(raw, "x");
  // The name is passed and returned in CP932, directory first.
  EXPECT_EQ(edit_txt_name(5020, "/d", sj("Ａ").c_str()), "/d/" + sj("貸借対照表内訳表(Ａ).txt"));
  EXPECT_EQ(edit_txt_name(5100, "/d", sj("Ａ").c_str()), "/d/" + sj("正味財産内訳表(Ａ).txt"));
}

// Each failure: a log line, no file left behind, a link's target untouched.
TEST_F(Export, FailuresLeaveNoExport) {
  struct Case {
    const char* name;
    const char* label;
  } cases[] = {
      {"no TempPath", "LsRegGetValue"},      {"empty TempPath", "LsRegGetValue"},
      {"file on the path", "RicChkPath"},    {"link on the path", "RicChkPath"},
      {"link in the file's place", "fopen"}, {"directory in the file's place", "fopen"},
  };
  const std::string base = fx.dir() + "/exp";
  for (const Case& c : cases) {
    // The index of the case gives each one its own directory, so nothing set up for one can affect
    // the next.
    std::string dir = base + "/" + std::to_string(&c - cases);
    ASSERT_EQ(system(("mkdir -p '" + dir + "'").c_str()), 0);
    std::string value = dir + "/out";
    std::string target = dir + "/target.txt";
    std::ofstream(target) << "keep";
    const std::string name = dir + "/out/正味財産内訳表(公益財団法人みらい).txt";
    if (!strcmp(c.name, "file on the path")) {
      std::ofstream(dir + "/out") << "x";
    } else if (!strcmp(c.name, "link on the path")) {
      // The link leads to a directory that exists, so the case fails for being a link and not for
      // a missing target.
      ASSERT_EQ(symlink(dir.c_str(), (dir + "/out").c_str()), 0);
    } else if (!strcmp(c.name, "link in the file's place")) {
      ASSERT_EQ(mkdir(value.c_str(), 0700), 0);
      ASSERT_EQ(symlink(target.c_str(), name.c_str()), 0);
    } else if (!strcmp(c.name, "directory in the file's place")) {
      ASSERT_EQ(system(("mkdir -p '" + name + "'").c_str()), 0);
    }
    std::string conf = fx.conf_path() + "." + std::to_string(&c - cases);
    std::string text = read(fx.conf_path());
    size_t at = text.find("TempPath = output/csv\n");
    ASSERT_NE(at, std::string::npos);
    std::string repl = !strcmp(c.name, "no TempPath")      ? ""
                       : !strcmp(c.name, "empty TempPath") ? "TempPath = \"\"\n"
                                                           : "TempPath = " + value + "\n";
    // Only the TempPath line differs from the fixture's settings. The ASSERT above guards the
    // replacement, since replace() at npos would throw.
    text.replace(at, strlen("TempPath = output/csv\n"), repl);
    std::ofstream(conf) << text;
    novik::conf::reset();
    ASSERT_TRUE(novik::conf::load(conf));
    Data d;
    d.row(24, 21, "A1", "x", {1}, {1});
    ExportPass p = d.pass(5100);
    RIC_FILE* f = edittxt_open(p, "1");
    EXPECT_EQ(f, nullptr) << c.name;
    // f is expected to be null here, so txt_fclose has to accept a null handle.
    txt_fclose(f);
    EXPECT_NE(fx.log_text().find(std::string("RV6940\tedittxt_open\t") + c.label), std::string::npos)
        << c.name;
    EXPECT_EQ(read(target), "keep") << c.name;
    // In these two cases the test itself put something at the path, so its existence proves
    // nothing.
    if (strcmp(c.name, "directory in the file's place") && strcmp(c.name, "link in the file's place")) {
      EXPECT_FALSE(exists(name)) << c.name;
    }
  }
  // Reloads the fixture's own settings, because the loop leaves those of its last case in force.
  novik::conf::reset();
  novik::conf::load(fx.conf_path());
}

// A write that fails halfway (a file-size limit stands for a full disk)
// removes the partial file and is logged.
TEST_F(Export, FailedWriteRemovesThePartialFile) {
  // The limit applies to a whole process, so it is set in a child and the test process keeps
  // writing freely.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Without this the signal would kill the child at the limit. Ignored, it lets the write fail
    // with an error that the export can handle.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit rl {
      // Sixty bytes end inside the second record: the O record takes 12, and the T record reaches
      // 44 before the 19 bytes of the corporation's name.
      60, 60
    };
    setrlimit(RLIMIT_FSIZE, &rl);
    Data d;
    for (int i = 0; i < 20; ++i)
      d.row(24, 21, "A" + std::to_string(i), "受取会費", {1, 2, 3, 4, 5}, {1, 1, 1, 1, 1});
    ExportPass p = d.pass(5100);
    RIC_FILE* f = edittxt_open(p, "1");
    // _exit skips exit handlers and the flushing of buffers copied from the parent. The result
    // travels in the exit status, since an EXPECT failing in the child would not reach the parent.
    _exit(f == nullptr ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(exists(file(5100)));
  EXPECT_NE(fx.log_text().find("RV6940\tedittxt_write\tfputs\t"), std::string::npos);
}

}  // namespace
