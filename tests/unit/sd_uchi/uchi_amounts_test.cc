// Breakdown amounts over the companies of a fixture corporation: the cells
// per column and their flags, the department spreading, the connection
// sequence, a failed company connection and the runs without rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "novik_conn.h"
#include "novrdb.h"
#include "novrsb.h"
#include "statement_data.h"
#include "uchi_common.h"

namespace {

using namespace uchi_test;

std::vector<std::pair<std::string, int>> g_calls;
void record(const char* /*db1*/, const char* db2, int mode) {
  std::string s = db2 != nullptr ? db2 : "";
  g_calls.emplace_back(s.substr(0, s.find('@')), mode);
  trace().push_back("cb:" + s.substr(0, s.find('@')) + ":" + std::to_string(mode));
}

class Uchi : public ::testing::Test {
 protected:
  Corp corp;

  void SetUp() override {
    ASSERT_TRUE(corp.fx.ok());
    g_hoid = kHoid;
    g_tekiyo_flg = 0;
    g_kikan = 12;
    std::snprintf(g_title, sizeof g_title, "%s", "uchi");
    // Office: balance-sheet lines, footnotes of both breakdowns, one
    // net-asset line with departments.
    ASSERT_TRUE(corp.fx.exec("ofc01", line(1, 1, "A1", 100, 10) + line(1, 2, "B1", 5, 0, "0") +
                                          line(61, 1, "F1", 0, 0) + line(61, 2, "F2", 1, 2, "0") +
                                          line(24, 1, "N1", 1000, 0) + line(62, 1, "G1", 0, 0) +
                                          line(21, 1, "S1", 9, 9) + kamoji(24, "N1", "D1", 100) +
                                          kamoji(24, "N1", "D2", 0) + kamoji(24, "N1", "ZZ", 50)))
        << corp.fx.error();
    // Departments of unit 10 (and one of the unit without a company); the
    // map of the office (company 1) and of ka01 (company 2).
    ASSERT_TRUE(corp.fx.exec(
        "ofc01",
        "insert into dat_bumon (bm_hoid, bm_shuyaku, bm_code, bm_jun, bm_name) values (7, 10, 1, 1, 'd1'), "
        "(7, 10, 2, 2, 'd2'), (7, 30, 3, 1, 'd3');"
        "insert into dat_bumon_map (bp_hoid, bp_shuyaku, bp_code, bp_kaid, bp_bmcode) values "
        "(7, 10, 1, 1, 'D1'), (7, 10, 2, 1, 'D2'), (7, 10, 1, 2, 'E1');"))
        << corp.fx.error();
    ASSERT_TRUE(corp.fx.exec("ka01", line(1, 1, "A1", 200, 20) + line(1, 2, "B1", 7, 3, "0") +
                                         line(1, 3, "X1", 999, 999) + line(61, 2, "F2", 0, 0) +
                                         line(24, 1, "N1", 50, 0) + kamoji(24, "N1", "E1", 40)));
    ASSERT_TRUE(corp.fx.exec("ka02", line(1, 1, "A1", 300, -30) + line(24, 1, "N1", 70, 0)));
    ASSERT_TRUE(corp.fx.exec("ka03", line(1, 1, "A1", 5000, 5000) + line(24, 1, "N1", 5000, 0)));
    ASSERT_EQ(RdbConnect(corp.ofc().c_str()), 0);
    g_calls.clear();
    clear_trace();
    corp.fx.clear_log();
  }

  void TearDown() override {
    free_rows(rows, cnt);
    novik::alloc_fail = nullptr;
    RdbRelease();
  }

  int run(int ofc_flg, int bumon_flg) {
    return get_uchi_data("dcm@fx", corp.ofc().c_str(), corp.units.data(), static_cast<int>(corp.units.size()),
                         corp.hj.data(), static_cast<int>(corp.hj.size()), ofc_flg, bumon_flg, 0, 1, record,
                         &rows, &cnt);
  }

  std::string log() {
    RcmCloseLog();
    return system_lines(corp.fx.log_text());
  }

  DAT_KSKAMOKU* rows = nullptr;
  int cnt = -1;
};

struct Cell {
  double amount;
  int flag;
};

void expect_cells(const DAT_KSKAMOKU* r, const std::vector<Cell>& want, const char* what) {
  ASSERT_NE(r, nullptr) << what;
  ASSERT_NE(r->ks_kingaku, nullptr) << what;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_DOUBLE_EQ(r->ks_kingaku[i].kg_kingaku, want[i].amount) << what << " cell " << i;
    EXPECT_EQ(r->ks_kingaku[i].kg_flg, want[i].flag) << what << " cell " << i;
  }
}

TEST_F(Uchi, CellsPerColumnOverEveryCompany) {
  ASSERT_EQ(run(1, 1), 0);
  EXPECT_EQ(RcmStrCmp(novik::conn::owner().c_str(), "ofc01"), 0);
  // columns: departments d1, d2, unit 10 (kind 2), unit 20 (kind 3), totals
  ASSERT_EQ(g_uchi_bumon_cnt, 6);
  EXPECT_STREQ(g_uchi_bumon[0].ur_bumon->bm_name, "d1");
  EXPECT_EQ(g_uchi_bumon[2].ur_kind, URETSU_OFC_BUMON);
  EXPECT_EQ(g_uchi_bumon[3].ur_kind, URETSU_OFC);
  ASSERT_EQ(g_uchi_ofc_cnt, 4);  // unit 10, unit 20, totals; unit 30 has no company

  // the office's own lines of both breakdowns, footnotes included; S1 is of
  // no breakdown part
  EXPECT_EQ(cnt, 6);
  EXPECT_EQ(row_of(rows, cnt, 1, "X1"), nullptr);  // only ka01 has it
  EXPECT_EQ(row_of(rows, cnt, 21, "S1"), nullptr);
  const DAT_KSKAMOKU* a1 = row_of(rows, cnt, 1, "A1");
  ASSERT_NE(a1, nullptr);
  EXPECT_DOUBLE_EQ(a1->qk_kingaku1, 100);  // the office's line is copied as it is

  // office rule; ka03's unit is not listed; the amounts 2 cancel out
  expect_cells(a1, {{300, 1}, {300, 1}, {0, 0}, {600, 1}}, "A1");
  // qk_out '0': only the totals
  expect_cells(row_of(rows, cnt, 1, "B1"), {{0, 0}, {0, 0}, {3, 1}, {9, 1}}, "B1");
  // footnote flags come from the office's connection only
  expect_cells(row_of(rows, cnt, 61, "F1"), {{0, 1}, {0, 0}, {0, 0}, {0, 0}}, "F1");
  expect_cells(row_of(rows, cnt, 61, "F2"), {{0, 0}, {0, 0}, {2, 1}, {-1, 1}}, "F2");
  expect_cells(row_of(rows, cnt, 62, "G1"), {{0, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}, "G1");
  // departments of unit 10 from the amount table of each company (the
  // companies' own amounts 1 do not go to unit 10); unit 20 by the office
  // rule; D2 (zero) and ZZ (not mapped) skipped
  expect_cells(row_of(rows, cnt, 24, "N1"), {{140, 1}, {0, 1}, {140, 1}, {70, 1}, {0, 0}, {1120, 1}}, "N1");

  EXPECT_EQ(log(), "");
}

TEST_F(Uchi, ConnectionSequenceAndCallbacks) {
  ASSERT_EQ(run(1, 1), 0);
  const std::vector<std::string> want = {
      "bumonmap:-1:7", "cb:ofc01:3", "set3:ofc01", "expand:0:1:0xc340:1",
      // the office as a company: no second callback, the full mask
      "commit", "release", "connect:ofc01", "set4:ofc01", "set2:ofc01", "set3:ofc01", "expand:0:1:0xc340:0",
      // the others: the mask without the footnote parts
      "commit", "release", "connect:ka01", "set4:ka01", "set2:ka01", "cb:ka01:3", "set3:ka01",
      "expand:0:1:0x340:0",  //
      "commit", "release", "connect:ka02", "set4:ka02", "set2:ka02", "cb:ka02:3", "set3:ka02",
      "expand:0:1:0x340:0",
      // a company of no listed unit: called back, not expanded
      "commit", "release", "connect:ka03", "set4:ka03", "set2:ka03", "cb:ka03:3", "set3:ka03",  //
      "commit", "release", "connect:ofc01", "set1:ofc01", "set4:ofc01"};
  EXPECT_EQ(trace(), want);
}

TEST_F(Uchi, OnlyOneBreakdownWanted) {
  ASSERT_EQ(run(1, 0), 0);
  EXPECT_EQ(g_uchi_bumon_cnt, 0);
  EXPECT_EQ(trace()[0], "cb:ofc01:3");  // no department map
  EXPECT_EQ(trace()[2], "expand:0:1:0x4300:1");
  EXPECT_EQ(cnt, 4);  // A1 B1 F1 F2
  EXPECT_EQ(row_of(rows, cnt, 24, "N1"), nullptr);
}

TEST_F(Uchi, NothingToBuild) {
  struct Case {
    const char* what;
    int ofc_flg, bumon_flg;
    bool no_companies;
  };
  const Case cases[] = {
      {"no breakdown wanted", 0, 0, false},
      {"only the totals", 1, 1, true},
  };
  for (const Case& c : cases) {
    clear_trace();
    std::vector<HJ> hj = corp.hj;
    for (HJ& h : hj)
      if (c.no_companies) h.hj_shuyaku = 99;
    DAT_KSKAMOKU* sentinel = reinterpret_cast<DAT_KSKAMOKU*>(&hj);
    rows = sentinel;
    cnt = -1;
    EXPECT_EQ(get_uchi_data("dcm@fx", corp.ofc().c_str(), corp.units.data(), 3, hj.data(), 4, c.ofc_flg,
                            c.bumon_flg, 0, 1, record, &rows, &cnt),
              4)
        << c.what;
    EXPECT_EQ(rows, sentinel) << c.what;  // outputs untouched
    EXPECT_EQ(cnt, -1) << c.what;
    for (const std::string& t : trace()) {
      EXPECT_EQ(t.rfind("connect", 0), std::string::npos) << c.what << ": " << t;
      EXPECT_EQ(t.rfind("cb:", 0), std::string::npos) << c.what << ": " << t;
    }
    rows = nullptr;
    cnt = 0;
  }
  EXPECT_EQ(RcmStrCmp(novik::conn::owner().c_str(), "ofc01"), 0);
}

TEST_F(Uchi, NotesOnlyReadsTheBalancesOfListedCompanies) {
  g_tekiyo_flg = 1;
  ASSERT_EQ(run(0, 0), 0);
  EXPECT_EQ(cnt, 0);  // the rows of an expansion by mask 0
  const std::vector<std::string> want = {
      "cb:ofc01:3", "set3:ofc01", "expand:0:1:0x0:1",                                 //
      "commit",     "release",    "connect:ofc01",    "set4:ofc01", "zandaka:ofc01",  //
      "commit",     "release",    "connect:ka01",     "set4:ka01",  "zandaka:ka01",   //
      "commit",     "release",    "connect:ka02",     "set4:ka02",  "zandaka:ka02",   //
      "commit",     "release",    "connect:ka03",     "set4:ka03",                    //
      "commit",     "release",    "connect:ofc01",    "set1:ofc01", "set4:ofc01"};
  EXPECT_EQ(trace(), want);
  g_tekiyo_flg = 0;
}

TEST_F(Uchi, FailedCompanyConnection) {
  corp.conns[1] = "ka09@fx";  // no such database
  corp.hj[1].hj_conn = corp.conns[1].data();
  ASSERT_EQ(run(1, 1), 0);
  EXPECT_EQ(RcmStrCmp(novik::conn::owner().c_str(), "ofc01"), 0);
  const std::string l = log();
  EXPECT_EQ(count_log(l, "\trv4100\tget_uchi_data\tRdbConnect[ofc]_SO0\t"), 1) << l;
  EXPECT_EQ(count_log(l, "\trv4100\tget_uchi_data\tRsbKsTenkai2_1\t"), 1) << l;
  EXPECT_EQ(count_log(l, "RdbConnect[ofc]_SO1"), 0) << l;
  // no amounts from ka01: only the office and ka02
  expect_cells(row_of(rows, cnt, 1, "A1"), {{100, 1}, {300, 1}, {-20, 1}, {420, 1}}, "A1");
  expect_cells(row_of(rows, cnt, 24, "N1"), {{100, 1}, {0, 1}, {100, 1}, {70, 1}, {0, 0}, {1070, 1}}, "N1");
  // the steps ran on for the failed company
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), std::make_pair(std::string("ka09"), 3)), 1);
}

TEST_F(Uchi, DepartmentOfficeIgnoresThePrintFlags) {
  // the department rule does not look at qk_out / qk_mout; the office rule
  // of unit 20 does
  for (const char* owner : {"ofc01", "ka01", "ka02"})
    ASSERT_TRUE(corp.fx.exec(owner, "update dbr_kskamoku set qk_mout = '0' where qk_kscode = 'N1';"));
  ASSERT_EQ(run(1, 1), 0);
  expect_cells(row_of(rows, cnt, 24, "N1"), {{140, 1}, {0, 1}, {140, 1}, {0, 1}, {0, 0}, {1120, 1}}, "N1");
}

TEST_F(Uchi, FailedDepartmentQueryIsLoggedAndAddsNothing) {
  ASSERT_TRUE(corp.fx.exec("ka01", "drop table dbr_kskamoji;"));
  ASSERT_EQ(run(1, 1), 0);
  const std::string l = log();
  EXPECT_EQ(count_log(l, "\trv4100\tjigyo_shukei\tSqlAllocSt\t"), 1) << l;
  EXPECT_EQ(count_log(l, "\trv4100\tjigyo_shukei\tSqlExecute\t"), 1) << l;
  EXPECT_EQ(count_log(l, "\trv4100\tjigyo_shukei\tSqlFetchPrep\t"), 1) << l;
  EXPECT_EQ(count_log(l, "\tget_uchi_data\t"), 0) << l;
  // ka01's department amount is missing; the office's own still counts
  expect_cells(row_of(rows, cnt, 24, "N1"), {{100, 1}, {0, 1}, {100, 1}, {70, 1}, {0, 0}, {1120, 1}}, "N1");
}

TEST_F(Uchi, FailedDepartmentMapReadLeavesNoDepartments) {
  // tables left from an earlier read must not stand in for a failed one
  DAT_BUMON stale[2] = {};
  stale[0].bm_shuyaku = 10;
  stale[0].bm_code = 1;
  stale[1].bm_shuyaku = 10;
  stale[1].bm_code = 2;
  DAT_BUMON_MAP stale_map[1] = {};
  stale_map[0].bp_shuyaku = 10;
  stale_map[0].bp_code = 1;
  stale_map[0].bp_kaid = 1;
  sd_fcopy(stale_map[0].bp_bmcode, "D1");
  uchi::bumon = stale;
  uchi::bumon_cnt = 2;
  uchi::map = stale_map;
  uchi::map_cnt = 1;
  bumonmap_fail() = true;
  const int rc = run(0, 1);
  bumonmap_fail() = false;
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(uchi::bumon, nullptr);
  EXPECT_EQ(uchi::bumon_cnt, 0);
  EXPECT_EQ(uchi::map, nullptr);
  EXPECT_EQ(uchi::map_cnt, 0);
  // units 10 and 20 as offices without departments, then the totals
  ASSERT_EQ(g_uchi_bumon_cnt, 4);
  const int kinds[4] = {URETSU_OFC, URETSU_OFC, URETSU_TOTAL1, URETSU_TOTAL2};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(g_uchi_bumon[i].ur_kind, kinds[i]) << i;
  // N1 by the office rule: unit 10 = the office's 1000 + ka01's 50
  expect_cells(row_of(rows, cnt, 24, "N1"), {{1050, 1}, {70, 1}, {0, 0}, {1120, 1}}, "N1");
}

TEST_F(Uchi, ListThatWasNotBuiltGetsNoCells) {
  // the office list fails (its first office column), the department list
  // is built
  static int realloc2 = 0;
  realloc2 = 0;
  novik::alloc_fail = [](const char* label) { return std::string(label) == "realloc(2)" && ++realloc2 == 3; };
  ASSERT_EQ(run(1, 1), 0);
  EXPECT_EQ(g_uchi_ofc_cnt, 0);
  EXPECT_EQ(g_uchi_bumon_cnt, 6);
  const std::string l = log();
  EXPECT_EQ(count_log(l, "\tget_uchi_data\trealloc(2)\t-1"), 1) << l;
  EXPECT_EQ(count_log(l, "\tget_uchi_data\tno columns(1)\t"), 1) << l;
  // rows of sections 1 and 61 are kept but nothing is written to them
  EXPECT_NE(row_of(rows, cnt, 1, "A1"), nullptr);
  expect_cells(row_of(rows, cnt, 24, "N1"), {{140, 1}, {0, 1}, {140, 1}, {70, 1}, {0, 0}, {1120, 1}}, "N1");
}

TEST_F(Uchi, FailedRowAllocationEndsTheBuild) {
  const char* labels[] = {"malloc_DAT_KSKAMOKU", "malloc(1)", "malloc(2)"};
  for (const char* label : labels) {
    static std::string failing;
    failing = label;
    novik::alloc_fail = [](const char* lb) { return failing == lb; };
    corp.fx.clear_log();
    clear_trace();
    rows = nullptr;
    cnt = -1;
    EXPECT_EQ(run(1, 1), 4) << label;
    EXPECT_EQ(rows, nullptr) << label;
    EXPECT_EQ(cnt, -1) << label;
    EXPECT_EQ(count_log(log(), std::string("\tget_uchi_data\t") + label + "\t-1"), 1) << label;
    for (const std::string& t : trace()) EXPECT_EQ(t.rfind("connect", 0), std::string::npos) << label;
    cnt = 0;
  }
}

TEST(FindRow, MatchesPartOrderCodeAndVariant) {
  DAT_KSKAMOKU rows[3] = {};
  const struct {
    short part, jun;
    const char* code;
    char rison;
  } def[3] = {{1, 1, "A1", '0'}, {1, 1, "A1", '1'}, {1, 2, "A1", '0'}};
  for (int i = 0; i < 3; ++i) {
    rows[i].qk_chohyo = def[i].part;
    rows[i].qk_jun = def[i].jun;
    sd_fcopy(rows[i].qk_kscode, def[i].code);
    rows[i].qk_rison[0] = def[i].rison;
  }
  struct Case {
    short part, jun;
    const char* code;
    char rison;
    int want;  // row index, -1 none
  };
  const Case cases[] = {{1, 1, "A1", '0', 0},  {1, 1, "A1", '1', 1},  {1, 2, "A1", '0', 2},
                        {2, 1, "A1", '0', -1}, {1, 1, "A2", '0', -1}, {1, 3, "A1", '0', -1}};
  for (const Case& c : cases) {
    DBR_KSKAMOKU l{};
    l.qk_chohyo = c.part;
    l.qk_jun = c.jun;
    sd_fcopy(l.qk_kscode, c.code);
    l.qk_rison[0] = c.rison;
    DAT_KSKAMOKU* found = reinterpret_cast<DAT_KSKAMOKU*>(&l);
    int rc = find_dat_kskamoku(&found, rows, 3, &l);
    if (c.want < 0) {
      EXPECT_EQ(rc, 1);
      EXPECT_EQ(found, reinterpret_cast<DAT_KSKAMOKU*>(&l));  // untouched
    } else {
      EXPECT_EQ(rc, 0);
      EXPECT_EQ(found, &rows[c.want]);
    }
  }
  DAT_KSKAMOKU* found = nullptr;
  DBR_KSKAMOKU l{};
  EXPECT_EQ(find_dat_kskamoku(&found, rows, 0, &l), 1);
}

}  // namespace
