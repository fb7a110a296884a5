// The breakdown tables on small in-memory column lists and rows, read back
// from the print trace and the text file: the rows taken and their signs,
// the column sets by layout, the sheet handling and the top heading row of
// the net-asset table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cp932.h"
#include "fixture.h"
#include "list_records.h"
#include "master_records.h"
#include "novikprt.h"
#include "novrdb.h"
#include "prt_param.h"
#include "statement_data.h"
#include "trace_calls.h"
#include "trace_read.h"

namespace tr = novik::trace;
using novik::fixture::Corp;

namespace {

// Drives RV6940_main on small tables and checks what it draws, through the print trace, and what
// it exports, through the text file. A Table supplies columns and rows, and run() ties them
// together, opens the print job if none is open and fills the parameter records. The trace path is
// taken from the environment, so it must be set before the job opens; a test that wants a fresh
// trace ends the job and clears opened_ first. The database connection and the print job are
// shared by the whole test and closed in TearDown.
std::string sj(const std::string& u) {
  std::string o;
  novik::cp932::from_utf8(u, o);
  return o;
}

// The columns point into units, depts and total, so a Table must not be copied, and units and
// depts must keep their size once the columns exist.
struct Table {
  std::vector<DBC_SOKATU> units;
  std::vector<DAT_BUMON> depts;
  std::vector<DAT_UCHI_RETSU> cols;
  std::vector<DAT_KSKAMOKU> rows;
  std::vector<std::vector<DAT_KINGAKU>> cells;
  DBC_SOKATU total{};

  // n office columns of n offices without departments, then the totals.
  explicit Table(int offices, bool with_depts = false) {
    // Both vectors get their final size before any address is taken, as growing them later would
    // invalidate the column pointers.
    units.resize(static_cast<size_t>(offices));
    depts.resize(2);
    for (int i = 0; i < offices; ++i) {
      units[i].ss_shuyaku = i + 1;
      snprintf(units[i].ss_name, sizeof units[i].ss_name, "%s", sj("事業所" + std::to_string(i + 1)).c_str());
    }
    for (int d = 0; d < 2; ++d)
      snprintf(depts[d].bm_name, sizeof depts[d].bm_name, "%s", sj("部門" + std::to_string(d + 1)).c_str());
    for (int i = 0; i < offices; ++i) {
      // Only the first office gets departments: two department columns followed by its own column,
      // all under office number 1. Table(2, true) therefore has six columns with the totals.
      if (with_depts && i == 0) {
        cols.push_back({1, URETSU_BUMON, &depts[0], &units[0]});
        cols.push_back({1, URETSU_BUMON, &depts[1], &units[0]});
        cols.push_back({1, URETSU_OFC_BUMON, nullptr, &units[0]});
      } else {
        cols.push_back({i + 1, URETSU_OFC, nullptr, &units[i]});
      }
    }
    cols.push_back({-1, URETSU_TOTAL1, nullptr, &total});
    cols.push_back({-1, URETSU_TOTAL2, nullptr, &total});
  }
  // A data row of part with the value v in every column flagged by flags.
  void row(int part, const std::string& code, double v, std::vector<int> flags) {
    DAT_KSKAMOKU r{};
    // Type and pattern match the pp_type and pp_ptrcode that run() sets.
    r.qk_type[0] = '0';
    r.qk_ptrcode[0] = '1';
    r.qk_chohyo = static_cast<short>(part);
    r.qk_seisitu = 21;
    snprintf(r.qk_kscode, sizeof r.qk_kscode, "%s", code.c_str());
    // The name repeats the code, so a row can be found by its code in the drawn texts as well as
    // in the file.
    snprintf(r.qk_name, sizeof r.qk_name, "%s", code.c_str());
    r.qk_gakuout[0] = '1';
    std::vector<DAT_KINGAKU> c(cols.size());
    for (size_t i = 0; i < cols.size(); ++i)
      c[i] = {static_cast<uint8_t>(i < flags.size() ? flags[i] : 1), v};
    cells.push_back(c);
    rows.push_back(r);
  }
};

class Rv6940 : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fx.ok()) << fx.error();
    trace_ = fx.dir() + "/trace.jsonl";
    setenv("NOVIK_PRINT_TRACE", trace_.c_str(), 1);
    // These globals are set before each test.
    g_syskind = 12;
    g_kkijyun = 2;
    ASSERT_EQ(RdbConnect(Corp::name("ofc01").c_str()), 0);
  }
  void TearDown() override {
    PrtEnd();
    RdbRelease();
    unsetenv("NOVIK_PRINT_TRACE");
  }
  // Prints one table and returns what RV6940_main returns. The tests expect 2 after printing, and
  // 4, the default prev, when nothing was drawn.
  int run(Table& t, int report, int layout, int prev = 4) {
    // Done on each run, once all rows are in, so that every row finds its own amounts by index.
    for (size_t i = 0; i < t.rows.size(); ++i) t.rows[i].ks_kingaku = t.cells[i].data();
    // Several runs in one test share the job unless the test resets opened_. Layout 1 opens it
    // with 4 and 1, the other layouts with 3 and 2.
    if (!opened_) {
      PrtInit();
      PRT_JOB_INFO info{layout == 1 ? 4 : 3, layout == 1 ? 1 : 2, "DISPLAY", 0, "0", "", 0};
      PrtOpenJob(&info);
      opened_ = true;
    }
    PRT_PARAM pp{};
    pp.pp_ofc = const_cast<char*>("ofc01@fx");
    pp.pp_ckaisha.ck_syskind = 12;
    // The name ends up in the export's file name, which file() relies on.
    std::strcpy(pp.pp_hojin.hn_name, "CORP");
    pp.pp_pbksout.pb_sou_kamoku = 30;
    pp.pp_pbksout.pb_sou_goukei = 30;
    std::strcpy(pp.pp_type, "0");
    std::strcpy(pp.pp_ptrcode, "1");
    pp.pp_chohyo_mask = report == 5020 ? 0x4300 : 0x8040;
    pp.pp_shurui = static_cast<short>(report == 5020 ? 20 : 19);
    pp.pp_uchi_retsu = t.cols.data();
    pp.pp_uchi_retsu_cnt = static_cast<int>(t.cols.size());
    pp.pp_kskamoku = t.rows.data();
    pp.pp_kskamoku_cnt = static_cast<int>(t.rows.size());
    // This is the code under which the split tests store their setting in dat_unaiyo.
    pp.a_code = report == 5020 ? 7020 : 7010;
    pp.pp_chohyo_name = name_;
    PRT_CHOHYO pc{};
    pc.pc_chohyo_cd = static_cast<short>(report);
    pc.pc_layout = layout;
    pc.pc_layout_ofs = static_cast<short>(layout * 100);
    pc.pc_prev = prev;
    pc.pc_row = report == 5020 ? 8 : 9;
    pc.pc_pgm_id = 6000;
    char from[] = "20240401", to[] = "20250331";
    return RV6940_main(&pp, &pc, from, to);
  }
  std::vector<tr::Record> recs(const std::string& call) const { return printers_test::calls(trace_, call); }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (auto& r : recs("moji")) out.push_back(tr::str(r, "text"));
    return out;
  }
  int count_text(const std::string& t) const {
    int n = 0;
    // Matches substrings, so a text counts once however often it contains t, and a longer text
    // with t inside counts too.
    for (auto& s : texts()) n += s.find(t) != std::string::npos;
    return n;
  }
  std::string file(int report) const {
    std::ifstream in(
        fx.temp_path() + "/" + (report == 5020 ? "貸借対照表内訳表(CORP).txt" : "正味財産内訳表(CORP).txt"),
        std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    std::string u;
    novik::cp932::to_utf8(s.str().data(), s.str().size(), u);
    return u;
  }
  Corp fx;
  std::string trace_;
  bool opened_ = false;
  char name_[16] = "BD";
};

TEST_F(Rv6940, RowsTakenAndTheFirstTotalNegated) {
  Table t(2);  // with the two totals one set of four
  t.row(1, "A1", 100, {});
  // Flagged in the two total columns alone: a row without an amount in any office column must be
  // neither printed nor exported.
  t.row(1, "ONLYTOTALS", 50, {0, 0, 1, 1});
  t.row(61, "F1", 70, {});
  // row() makes ordinary rows of kind 21; this turns the last one into a total.
  t.rows.back().qk_seisitu = 71;
  EXPECT_EQ(run(t, 5020, 1), 2);
  EXPECT_EQ(count_text("A1"), 1);
  EXPECT_EQ(count_text("ONLYTOTALS"), 0);
  // the elimination column prints the row's amount negated (the minus mark)
  bool negated = false;
  for (auto& s : texts())
    if (s.find("100") != std::string::npos && s.find("△") != std::string::npos) negated = true;
  EXPECT_TRUE(negated);
  const std::string f = file(5020);
  // The third amount is the first total column, so 100 comes out as -100 while the second total
  // stays 100.
  EXPECT_NE(f.find("M,1,A1,A1,100,100,-100,100\r\n"), std::string::npos) << f;
  EXPECT_EQ(f.find("ONLYTOTALS"), std::string::npos);
}

TEST_F(Rv6940, ColumnSetsByLayout) {
  struct Case {
    int offices, layout, sets;
  } cases[] = {{10, 1, 3}, {3, 1, 2}, {8, 3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.offices) + " offices, layout " + std::to_string(c.layout));
    trace_ = fx.dir() + "/trace" + std::to_string(c.offices) + std::to_string(c.layout) + ".jsonl";
    setenv("NOVIK_PRINT_TRACE", trace_.c_str(), 1);
    // Closing the old job makes run() open a new one that writes to this case's trace, so headers
    // of earlier cases are not counted.
    if (opened_) PrtEnd();
    opened_ = false;
    Table t(c.offices);
    t.row(1, "A1", 10, {});
    run(t, 5020, c.layout);
    // one page header (its title, the font-4 or font-2 item) per set
    int heads = 0;
    // Position 1,1 alone is not enough to tell the page title; the width of at least 113 sets it
    // apart.
    for (auto& r : recs("moji"))
      if (tr::num(r, "y") == 1 && tr::num(r, "x") == 1 && tr::num(r, "width") >= 113) ++heads;
    EXPECT_EQ(heads, c.sets);
  }
}

TEST_F(Rv6940, TooFewColumnsPrintNothingButTheHeaderRecords) {
  // No offices leaves just the two totals. Nothing is drawn and prev comes back unchanged as 4,
  // yet the file gets its header records without any M record.
  Table t(0);
  t.row(1, "A1", 10, {});
  EXPECT_EQ(run(t, 5100, 1), 4);
  EXPECT_TRUE(recs("moji").empty());
  const std::string f = file(5100);
  EXPECT_NE(f.find("O,ofc01@fx\r\nT,"), std::string::npos) << f;
  EXPECT_NE(f.find("\r\nH2,"), std::string::npos);
  EXPECT_NE(f.find("\r\nP,1\r\n"), std::string::npos);
  EXPECT_EQ(f.find("\r\nM,"), std::string::npos);
}

TEST_F(Rv6940, SheetInUseIsEjectedFirst) {
  struct Case {
    // With 4 no new page is expected before the table; with 2 or 3 there is exactly one. Two
    // offices and the totals make a single set, so no page change of the table's own is counted.
    int prev, ejects_before;
  } cases[] = {{4, 0}, {2, 1}, {3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prev);
    trace_ = fx.dir() + "/trace-prev" + std::to_string(c.prev) + ".jsonl";
    setenv("NOVIK_PRINT_TRACE", trace_.c_str(), 1);
    if (opened_) PrtEnd();
    opened_ = false;
    Table t(2);
    t.row(1, "A1", 10, {});
    EXPECT_EQ(run(t, 5020, 1, c.prev), 2);
    EXPECT_EQ(static_cast<int>(recs("newpage").size()), c.ejects_before);
  }
}

TEST_F(Rv6940, NetAssetTableHeadsDepartmentsWithTheirOffice) {
  Table t(2, true);  // office 1 with two departments and its own column, office 2, totals
  t.row(24, "F1", 10, {});
  run(t, 5100, 3);
  // the office's name once in the top row, over three columns; the
  // departments and the office without departments in the bottom row
  EXPECT_EQ(count_text("事業所1"), 1);
  bool spans = false;
  for (auto& r : recs("moji"))
    if (tr::str(r, "text") == "事業所1" && tr::num(r, "width") == 19 * 3 - 1) spans = true;
  EXPECT_TRUE(spans);
  EXPECT_EQ(count_text("部門1"), 1);
  EXPECT_EQ(count_text("部門2"), 1);
  EXPECT_EQ(count_text("事業所2"), 1);
}

// Split setting 2 on the balance sheet: assets, then liabilities and net
// assets, each asked about when it does not fit, both in one text file.
TEST_F(Rv6940, SplitBalanceSheetTwoPassesOneFile) {
  ASSERT_TRUE(fx.exec("ofc01", "insert or replace into dat_unaiyo (un_code, un_value) values (7020, 2);"));
  Table t(2);
  for (int i = 0; i < 60; ++i) t.row(1, "A" + std::to_string(i), 10, {});
  for (int i = 0; i < 60; ++i) t.row(2, "L" + std::to_string(i), 10, {});
  // One answer for each of the two questions, in order; both accept.
  setenv("NOVIK_ANSWERS", "1 1", 1);
  run(t, 5020, 1);
  unsetenv("NOVIK_ANSWERS");
  const std::string f = file(5020);
  size_t blocks = 0;
  // Every pass starts its block with an O record, so counting those counts the passes.
  for (size_t at = f.find("O,ofc01@fx\r\n"); at != std::string::npos; at = f.find("O,ofc01@fx\r\n", at + 1))
    ++blocks;
  EXPECT_EQ(blocks, 2u);
  // The comma after the code keeps A0 and L0 from matching a longer code.
  EXPECT_LT(f.find("M,1,A0,"), f.find("M,2,L0,"));
  // one question a pass, each with its pass's name
  const std::string log = fx.log_text();
  EXPECT_NE(log.find("資産の部"), std::string::npos);
  EXPECT_NE(log.find("負債・正味財産の部"), std::string::npos);
}

TEST_F(Rv6940, DeclinedQuestionEndsWith420) {
  ASSERT_TRUE(fx.exec("ofc01", "insert or replace into dat_unaiyo (un_code, un_value) values (7020, 1);"));
  Table t(2);
  for (int i = 0; i < 70; ++i) t.row(1, "A" + std::to_string(i), 10, {});
  setenv("NOVIK_ANSWERS", "2", 1);
  // The call ends the process, so it runs in a child. Only the low eight bits of an exit status
  // reach the parent, and 420 & 0xff is 164.
  EXPECT_EXIT(run(t, 5020, 1), ::testing::ExitedWithCode(420 & 0xff), "");
  unsetenv("NOVIK_ANSWERS");
}

}  // namespace
