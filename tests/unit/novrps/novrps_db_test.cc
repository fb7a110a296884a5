// Statement-line expansion, headings and the commit of the statement
// service on a small database of the test's own.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cp932.h"
#include "novik_conf.h"
#include "novik_conn.h"
#include "novrps.h"
#include "novrsb.h"
#include "stmt_records.h"

namespace fs = std::filesystem;

namespace {

// Reads up to the first NUL and drops the converter's result, so a text that does not convert
// shows up as a mismatch in the caller's comparison.
std::string utf8(const char* s) {
  std::string u;
  novik::cp932::to_utf8(s, std::strlen(s), u);
  return u;
}

// A file that cannot be opened gives an empty string, so a search in a missing log simply finds
// nothing.
std::string read_file(const std::string& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The statement-line table, columns as the package has them.
constexpr const char* kKamokuTable = R"(
CREATE TABLE IF NOT EXISTS dbr_kskamoku (
  qk_type CHAR(1) NOT NULL DEFAULT '', qk_ptrcode CHAR(1) NOT NULL DEFAULT '',
  qk_chohyo SMALLINT NOT NULL DEFAULT 0, qk_jun SMALLINT NOT NULL DEFAULT 0,
  qk_kscode VARCHAR(6) NOT NULL DEFAULT '', qk_rison CHAR(1) NOT NULL DEFAULT '',
  qk_name VARCHAR(72) NOT NULL DEFAULT '', qk_seisitu SMALLINT NOT NULL DEFAULT 0,
  qk_golevel SMALLINT NOT NULL DEFAULT 0, qk_sakujof CHAR(1) NOT NULL DEFAULT '',
  qk_tuikaf CHAR(1) NOT NULL DEFAULT '', qk_karikasi CHAR(1) NOT NULL DEFAULT '',
  qk_kasan VARCHAR(6) NOT NULL DEFAULT '', qk_out CHAR(1) NOT NULL DEFAULT '',
  qk_mout CHAR(1) NOT NULL DEFAULT '', qk_gakuout CHAR(1) NOT NULL DEFAULT '',
  qk_michi SMALLINT NOT NULL DEFAULT 0, qk_ryotan SMALLINT NOT NULL DEFAULT 0,
  qk_gakuichi CHAR(1) NOT NULL DEFAULT '', qk_outgaku CHAR(1) NOT NULL DEFAULT '',
  qk_sen CHAR(1) NOT NULL DEFAULT '', qk_outsen CHAR(1) NOT NULL DEFAULT '',
  qk_ami CHAR(1) NOT NULL DEFAULT '', qk_sankaku CHAR(1) NOT NULL DEFAULT '',
  qk_gakukak SMALLINT NOT NULL DEFAULT 0, qk_shokei CHAR(1) NOT NULL DEFAULT '',
  qk_oshokei CHAR(1) NOT NULL DEFAULT '', qk_kaipage VARCHAR(6) NOT NULL DEFAULT '',
  qk_kingaku1 DOUBLE NOT NULL DEFAULT 0, qk_kingaku2 DOUBLE NOT NULL DEFAULT 0,
  qk_zogen DOUBLE NOT NULL DEFAULT 0);
)";

// Gives each test its own directory with a configuration, a log and the database own.db. The
// source named t points at that directory, so connecting as own@t and opening own.db directly
// reach the same data.
class RpsDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/novrps_db.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    std::ofstream(dir_ + "/package.conf")
        << "[sources]\nt = sqlite:" << dir_ << "\n[paths]\nlog = novik.log\n";
    ASSERT_TRUE(novik::conf::load(dir_ + "/package.conf"));
    // Done after the new configuration is loaded, so that a log still open from an earlier test is
    // not written to in place of this directory's.
    RcmCloseLog();
    // The tables and heading rows go in before the connection is made. The heading schema has to
    // run ahead of the demo rows that fill it.
    exec(kKamokuTable);
    exec(read_file(std::string(NOVIK_SOURCE_DIR) + "/db/schema_headings.sql"));
    exec(read_file(std::string(NOVIK_SOURCE_DIR) + "/db/demo/ofc01.15-headings.sql"));
    ASSERT_EQ(novik::conn::connect("own@t"), 0);
  }
  void TearDown() override {
    // The connection and the log are closed while their files still exist; the directory goes
    // last.
    novik::conn::release();
    RcmCloseLog();
    novik::conf::reset();
    fs::remove_all(dir_);
  }
  // Runs SQL on the test database (outside the connection under test).
  void exec(const std::string& sql) {
    // Each call opens its own handle, and the first one creates own.db. Outside an explicit
    // transaction SQLite commits each statement at once, so the connection under test can see the
    // result.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ + "/own.db").c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "") << "\n" << sql.substr(0, 200);
    // On success err is still null, which sqlite3_free accepts.
    sqlite3_free(err);
    sqlite3_close(db);
  }
  // One line per (part, jun), named after them.
  void line(const char* ptr, int part, int jun, const char* rison = "0", const char* type = "0",
            double k1 = 0) {
    std::ostringstream s;
    // Without fixed notation a stream prints six significant digits: 1234567 would go into the SQL
    // as 1.23457e+06 and the stored amount would be wrong.
    s << std::fixed;
    // The other columns follow from part, jun and k1. Part 22, jun 1 and k1 1234567 give code K22,
    // name 科目22-1, second amount 2469134 and change -1234567. Columns that are not listed take the
    // table's defaults.
    s << "INSERT INTO dbr_kskamoku (qk_type, qk_ptrcode, qk_chohyo, qk_jun, qk_kscode, qk_rison, "
         "qk_name, qk_kingaku1, qk_kingaku2, qk_zogen, qk_gakukak, qk_out) VALUES ('"
      << type << "', '" << ptr << "', " << part << ", " << jun << ", 'K" << part << "', '" << rison
      << "', '科目" << part << "-" << jun << "', " << k1 << ", " << k1 * 2 << ", " << -k1 << ", 501, '1');";
    exec(s.str());
  }
  std::string log() {
    // Closing first makes sure that buffered lines are in the file before it is read. Tests
    // compare whole tab-separated fields of these lines.
    RcmCloseLog();
    return read_file(dir_ + "/novik.log");
  }
  std::string dir_;
};

struct Got {
  int rc;
  std::vector<std::pair<int, int>> parts;  // (part, jun) in order
};

// Runs one expansion for type 0 and reduces the rows to (part, jun) pairs, so that tests can
// compare selection and order in one step. The flag three picks RsbKsTenkai3 instead of
// RsbKsTenkai2.
Got expand(int mask, const char* ptr = "1", bool three = false) {
  DBR_KSKAMOKU* rows = reinterpret_cast<DBR_KSKAMOKU*>(0x1);  // must be replaced
  int n = -1;
  Got g;
  g.rc = three ? RsbKsTenkai3(&rows, &n, "0", ptr, mask, 0) : RsbKsTenkai2(&rows, &n, "0", ptr, mask, 1);
  EXPECT_NE(rows, reinterpret_cast<DBR_KSKAMOKU*>(0x1));
  for (int i = 0; i < n; ++i) g.parts.emplace_back(rows[i].qk_chohyo, rows[i].qk_jun);
  // The caller owns the array and may grow it.
  rows = static_cast<DBR_KSKAMOKU*>(std::realloc(rows, sizeof(DBR_KSKAMOKU) * (n + 1)));
  std::free(rows);
  return g;
}

using PJ = std::vector<std::pair<int, int>>;

TEST_F(RpsDbTest, ExpansionByMask) {
  // The index is the bit number in the mask: bit 0 stands for part 21, bit 8 for part 1 and bit 15
  // for part 62.
  const int kParts[16] = {21, 31, 22, 32, 23, 33, 24, 34, 1, 2, 12, 41, 42, 51, 61, 62};
  // Two lines per part, inserted out of order.
  for (int p : kParts) {
    // jun 20 goes in before 10, so rows returned in insertion order would fail the comparison.
    line("1", p, 20);
    line("1", p, 10);
  }
  // Each bit selects exactly its own part, in qk_jun order.
  for (int bit = 0; bit < 16; ++bit) {
    Got g = expand(1 << bit);
    EXPECT_EQ(g.rc, 0);
    EXPECT_EQ(g.parts, (PJ{{kParts[bit], 10}, {kParts[bit], 20}})) << "bit " << bit;
  }
  // Masks with several bits give the union of their parts. 0x0700 is bits 8, 9 and 10, hence parts
  // 1, 2 and 12; 0x8040 is bits 6 and 15, hence parts 24 and 62. Rows come part by part, by jun
  // within each part. An empty selection is a success with no rows.
  struct Case {
    int mask;
    PJ want;
  } cases[] = {
      {0, {}},
      {0x0700, {{1, 10}, {1, 20}, {2, 10}, {2, 20}, {12, 10}, {12, 20}}},
      {0x000C, {{22, 10}, {22, 20}, {32, 10}, {32, 20}}},
      {0x8040, {{24, 10}, {24, 20}, {62, 10}, {62, 20}}},
      {0x3800, {{41, 10}, {41, 20}, {42, 10}, {42, 20}, {51, 10}, {51, 20}}},
      // bits above 15 select nothing
      {0x10000, {}},
  };
  for (const Case& c : cases) {
    Got g = expand(c.mask);
    EXPECT_EQ(g.rc, 0) << std::hex << c.mask;
    EXPECT_EQ(g.parts, c.want) << std::hex << c.mask;
  }
  EXPECT_EQ(expand(0x0003, "1", true).parts, (PJ{{21, 10}, {21, 20}, {31, 10}, {31, 20}}));
}

TEST_F(RpsDbTest, OtherTypesPatternsAndNameTwinsLeftOut) {
  line("1", 1, 10);
  line("1", 1, 20, "2");  // the name twin of a negative amount
  line("1", 1, 30, "1");
  line("2", 1, 40);            // other pattern
  line("1", 1, 50, "0", "1");  // other type
  line("1", 2, 10, "2");
  EXPECT_EQ(expand(0x0300).parts, (PJ{{1, 10}, {1, 30}}));
  EXPECT_EQ(expand(0x0300, "2").parts, (PJ{{1, 40}}));
  EXPECT_EQ(expand(0x0300, "9").parts, PJ{});
}

TEST_F(RpsDbTest, RowsCarryTheStoredAmountsAndTexts) {
  line("1", 22, 1, "1", "0", 1234567);
  DBR_KSKAMOKU* rows = nullptr;
  int n = 0;
  // Mask 0x4 is bit 2, which is part 22, so the single line above has to come back with the
  // amounts derived from 1234567.
  ASSERT_EQ(RsbKsTenkai2(&rows, &n, "0", "1", 0x4, 0), 0);
  ASSERT_EQ(n, 1);
  EXPECT_STREQ(rows[0].qk_type, "0");
  EXPECT_STREQ(rows[0].qk_ptrcode, "1");
  EXPECT_STREQ(rows[0].qk_kscode, "K22");
  EXPECT_STREQ(rows[0].qk_rison, "1");
  EXPECT_EQ(utf8(rows[0].qk_name), "科目22-1");
  EXPECT_STREQ(rows[0].qk_out, "1");
  EXPECT_EQ(rows[0].qk_gakukak, 501);
  EXPECT_DOUBLE_EQ(rows[0].qk_kingaku1, 1234567);
  EXPECT_DOUBLE_EQ(rows[0].qk_kingaku2, 2469134);
  EXPECT_DOUBLE_EQ(rows[0].qk_zogen, -1234567);
  std::free(rows);
}

TEST_F(RpsDbTest, FailureLeavesNoRowsAndNoStalePointer) {
  line("1", 1, 10);
  // The table is dropped through a separate handle. Reconnecting gives the next call a connection
  // opened after the drop, where its query cannot succeed.
  exec("DROP TABLE dbr_kskamoku;");
  novik::conn::release();
  ASSERT_EQ(novik::conn::connect("own@t"), 0);
  // The odd pointer and the count of 7 can only disappear if the function writes both outputs on
  // its failure path too. A caller that frees rows after an error depends on that.
  DBR_KSKAMOKU* rows = reinterpret_cast<DBR_KSKAMOKU*>(0x1);
  int n = 7;
  EXPECT_NE(RsbKsTenkai2(&rows, &n, "0", "1", 0x100, 0), 0);
  EXPECT_EQ(rows, nullptr);
  EXPECT_EQ(n, 0);
  // No connection at all.
  novik::conn::release();
  rows = reinterpret_cast<DBR_KSKAMOKU*>(0x1);
  n = 7;
  EXPECT_NE(RsbKsTenkai3(&rows, &n, "0", "1", 0x100, 0), 0);
  EXPECT_EQ(rows, nullptr);
  EXPECT_EQ(n, 0);
  EXPECT_NE(log().find("\tnovrps\tRsbKsTenkai3\t"), std::string::npos);
}

TEST_F(RpsDbTest, HeadingsInCodeOrder) {
  // out[i] answers codes[i], whatever the numeric order: 8, 9 and 401 stand at positions 18 to 20,
  // after 1303. The positions checked below depend on this list, so a code added in the middle
  // shifts them.
  const short codes[] = {2,   207, 212, 213, 208,  214,  215,  209, 216, 217, 218,
                         219, 220, 221, 222, 1301, 1302, 1303, 8,   9,   401};
  char out[21][RSB_MIDASI_LEN];
  ASSERT_EQ(RsbGetMidasi(0, codes, 21, out), 0);
  EXPECT_EQ(utf8(out[0]), "頁");
  EXPECT_EQ(utf8(out[1]), "（単位：円）");
  EXPECT_EQ(utf8(out[4]), "（単位：千円）");
  EXPECT_EQ(utf8(out[7]), "（単位：百万円）");
  EXPECT_EQ(utf8(out[18]), "から");
  EXPECT_EQ(utf8(out[19]), "まで");
  EXPECT_EQ(utf8(out[20]), "△");
  for (auto& t : out) {
    EXPECT_GT(std::strlen(t), 0u);
    EXPECT_LE(std::strlen(t), 40u);
  }
  // A bracket pair: left in the first two bytes, right in the next two.
  short kak = 501;
  char b[1][RSB_MIDASI_LEN];
  ASSERT_EQ(RsbGetMidasi(0, &kak, 1, b), 0);
  ASSERT_EQ(std::strlen(b[0]), 4u);
  // There is no NUL between the two brackets, so the left one has to be cut out by length, while
  // the right one runs to the terminator.
  EXPECT_EQ(utf8(std::string(b[0], 2).c_str()), "（");
  EXPECT_EQ(utf8(b[0] + 2), "）");
}

TEST_F(RpsDbTest, ReportSetsByLayoutOffsetAndKind) {
  const short codes[] = {101, 102, 103, 202, 203, 104, 105};
  // The same layout is asked for at offsets 0, 100, 200 and 300 from 5080. In the results,
  // position 1 belongs to code 102 and position 6 to code 105.
  for (int set : {5080, 5180, 5280, 5380}) {
    char out[7][RSB_MIDASI_LEN];
    ASSERT_EQ(RsbGetMidasi(static_cast<short>(set), codes, 7, out), 0) << set;
    EXPECT_EQ(utf8(out[1]), "予算額") << set;
    EXPECT_EQ(utf8(out[6]), "備考") << set;
  }
  // Every set the account statements and the cover ask for is there.
  std::vector<int> sets;
  // Five base sets at four offsets make 20 sets, for example 5020 + 300 = 5320, and the next line
  // adds eight more.
  for (int r : {5020, 5070, 5080, 5090, 5100})
    for (int o : {0, 100, 200, 300}) sets.push_back(r + o);
  for (int s : {5920, 5950, 5960, 5970, 6020, 6050, 6060, 6070}) sets.push_back(s);
  const short all[] = {101, 102, 103, 104, 105, 106, 107, 202, 203};
  for (int s : sets) {
    char out[9][RSB_MIDASI_LEN];
    EXPECT_EQ(RsbGetMidasi(static_cast<short>(s), all, 9, out), 0) << s;
  }
  const short cover[] = {2, 3};
  for (int s : {0, 5850, 5110, 5310, 6010}) {
    char out[2][RSB_MIDASI_LEN];
    EXPECT_EQ(RsbGetMidasi(static_cast<short>(s), cover, 2, out), 0) << s;
    EXPECT_EQ(utf8(out[1]), "期") << s;
  }
}

TEST_F(RpsDbTest, EveryPrinterFindsItsSets) {
  const std::vector<short> general = {2,   207, 212, 213, 208,  214,  215,  209, 216, 217, 218,
                                      219, 220, 221, 222, 1301, 1302, 1303, 8,   9,   401};
  std::vector<short> fixed_general = general;
  for (short c : {1601, 1602, 1613, 1614, 1611, 1612, 1621, 1631, 1653, 1651, 1661, 1671, 1681})
    fixed_general.push_back(c);
  // Each set is asked for its full list of codes in one call. One missing code is enough to make
  // the result non-zero, so a zero proves that the set is complete for that list.
  struct Case {
    std::vector<int> sets;
    std::vector<short> codes;
  } cases[] = {
      {{0}, general},
      {{0}, fixed_general},
      {{0}, {8, 9}},
      // inventory of property
      {{5210, 5770, 5330, 5830}, {101, 102, 103, 104, 205, 206}},
      {{5930, 6030}, {101, 105, 103, 104, 205, 206, 106}},
      // format-2 and fixed-form statements
      {{5120, 5710}, {101, 102, 103, 104, 202, 203}},
      {{5310, 5810}, {101, 102, 103, 104, 106, 107, 108, 202, 203, 105}},
      {{5340, 5860, 5320}, {101, 102, 103, 104, 202, 203, 105}},
      // summary-by-column statements
      {{5740, 5730, 5750, 5760, 5710, 5840, 5830, 5850, 5860, 5810}, {101, 102, 103, 202, 203}},
      // breakdown tables
      {{6080, 6090}, {101, 102, 103, 202, 203, 104}},
  };
  for (const Case& c : cases) {
    for (int set : c.sets) {
      // A vector cannot hold plain char arrays, hence std::array. Its elements lie one after
      // another, which lets the buffer be passed on as rows of RSB_MIDASI_LEN bytes.
      std::vector<std::array<char, RSB_MIDASI_LEN>> out(c.codes.size());
      EXPECT_EQ(RsbGetMidasi(static_cast<short>(set), c.codes.data(), static_cast<short>(c.codes.size()),
                             reinterpret_cast<char(*)[RSB_MIDASI_LEN]>(out.data())),
                0)
          << "set " << set << ", " << c.codes.size() << " codes";
    }
  }
}

TEST_F(RpsDbTest, UnknownCodeAmongKnownOnes) {
  const short codes[] = {8, 7777, 9};
  char out[3][RSB_MIDASI_LEN];
  // The filler shows whether the entry of the unknown code is really emptied or just left as it
  // was.
  std::memset(out, 'x', sizeof out);
  // A single unknown code turns the result non-zero, but its neighbours are still filled in, so a
  // caller may print what was found.
  EXPECT_NE(RsbGetMidasi(0, codes, 3, out), 0);
  EXPECT_EQ(utf8(out[0]), "から");
  EXPECT_STREQ(out[1], "");
  EXPECT_EQ(utf8(out[2]), "まで");
  // An unknown set likewise.
  EXPECT_NE(RsbGetMidasi(4242, codes, 1, out), 0);
  EXPECT_STREQ(out[0], "");
}

TEST_F(RpsDbTest, LongTextsAreCutAtACharacter) {
  // 21 double-byte characters: 42 bytes, cut to 40.
  exec("INSERT OR REPLACE INTO ks_midasi VALUES (0, 9999, '" + std::string("一二三四五六七八九十") +
       "一二三四五六七八九十" + "終" + "');");
  // The row was added through another handle after SetUp had connected, so the lookup is made on a
  // fresh connection.
  novik::conn::release();
  ASSERT_EQ(novik::conn::connect("own@t"), 0);
  short code = 9999;
  char out[1][RSB_MIDASI_LEN];
  ASSERT_EQ(RsbGetMidasi(0, &code, 1, out), 0);
  EXPECT_EQ(std::strlen(out[0]), 40u);
  // 40 bytes are 20 whole characters. A cut at an odd byte would leave a lead byte without its
  // partner and fail here.
  EXPECT_TRUE(novik::cp932::valid(out[0], 40));
}

TEST_F(RpsDbTest, HeadingsStayKnownWithoutAConnection) {
  short code = 401;
  char out[1][RSB_MIDASI_LEN];
  ASSERT_EQ(RsbGetMidasi(0, &code, 1, out), 0);
  // The text was fetched once while connected, and from here on there is no database to ask.
  // Clearing the buffer proves that the second call supplies the text again.
  novik::conn::release();
  out[0][0] = '\0';
  EXPECT_EQ(RsbGetMidasi(0, &code, 1, out), 0);
  EXPECT_EQ(utf8(out[0]), "△");
}

TEST_F(RpsDbTest, CommitEndsAnOpenTransaction) {
  sqlite3* db = novik::conn::db();
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(RsbCommitWork(), 0);  // nothing open
  ASSERT_EQ(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
  // SQLite reports autocommit as 0 while a transaction is open and as non-zero once it has ended.
  EXPECT_EQ(sqlite3_get_autocommit(db), 0);
  EXPECT_EQ(RsbCommitWork(), 0);
  EXPECT_NE(sqlite3_get_autocommit(db), 0);
}

// The statement service's own sqlite calls go through the connection core's
// table: a failed step and a failed commit are logged and returned.
TEST_F(RpsDbTest, FailedStepAndCommitThroughTheCallTable) {
  line("1", 1, 10);
  // A lambda without captures converts to the plain function pointer that the table holds. Each
  // step now fails before SQLite is reached, and the code has to come back unchanged.
  novik::conn::syscalls().step = [](sqlite3_stmt*) { return SQLITE_IOERR; };
  DBR_KSKAMOKU* rows = nullptr;
  int n = 7;
  EXPECT_EQ(RsbKsTenkai2(&rows, &n, "0", "1", 0x100, 0), SQLITE_IOERR);
  EXPECT_EQ(n, 0);
  std::free(rows);
  // Put back at once, since the rest of the test needs the real calls.
  novik::conn::reset_syscalls();
  EXPECT_NE(log().find("\tnovrps\tRsbKsTenkai2\tstep\t" + std::to_string(SQLITE_IOERR) + "\n"),
            std::string::npos)
      << log();

  sqlite3* db = novik::conn::db();
  ASSERT_EQ(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
  novik::conn::syscalls().exec = [](sqlite3*, const char*, int (*)(void*, int, char**, char**), void*,
                                    char**) { return SQLITE_BUSY; };
  EXPECT_EQ(RsbCommitWork(), SQLITE_BUSY);
  novik::conn::reset_syscalls();
  EXPECT_NE(log().find("\tnovrps\tRsbCommitWork\tCOMMIT\t" + std::to_string(SQLITE_BUSY) + "\n"),
            std::string::npos)
      << log();
  // With the real exec back in place, the same commit now ends the transaction that the failed
  // attempt left open.
  EXPECT_EQ(RsbCommitWork(), 0);
}

}  // namespace
