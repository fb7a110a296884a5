// Breakdown columns built from in-memory lists: the order and kinds of the
// columns, offices without companies, departments of other offices, and the
// lists left empty after a failed allocation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "novrsb.h"
#include "statement_data.h"
#include "uchi_common.h"

namespace {

using uchi_test::count_log;

struct Lists {
  std::vector<DBC_SOKATU> units;
  std::vector<HJ> hj;
  std::vector<DAT_BUMON> bumon;

  void unit(int key) {
    DBC_SOKATU u{};
    u.ss_shuyaku = key;
    units.push_back(u);
  }
  void company(int key) { hj.push_back(HJ{0, static_cast<int>(hj.size()) + 1, key, nullptr}); }
  void dept(int key, int code) {
    DAT_BUMON d{};
    d.bm_shuyaku = key;
    d.bm_code = code;
    bumon.push_back(d);
  }
  void install() {
    uchi::units = units.data();
    uchi::unit_cnt = static_cast<int>(units.size());
    uchi::hj = hj.data();
    uchi::hj_cnt = static_cast<int>(hj.size());
    uchi::bumon = bumon.data();
    uchi::bumon_cnt = static_cast<int>(bumon.size());
  }
};

// "kind:key" of every column, department columns as "1:key/code".
std::string shape(const DAT_UCHI_RETSU* list, int cnt) {
  std::string s;
  for (int i = 0; i < cnt; ++i) {
    if (!s.empty()) s += ' ';
    s += std::to_string(list[i].ur_kind) + ":" + std::to_string(list[i].ur_shuyaku);
    if (list[i].ur_bumon != nullptr) s += "/" + std::to_string(list[i].ur_bumon->bm_code);
  }
  return s;
}

class Cols : public ::testing::Test {
 protected:
  void TearDown() override {
    novik::alloc_fail = nullptr;
    uchi::units = nullptr;
    uchi::unit_cnt = 0;
    uchi::hj = nullptr;
    uchi::hj_cnt = 0;
    uchi::bumon = nullptr;
    uchi::bumon_cnt = 0;
  }
};

TEST_F(Cols, OfficesWithDepartmentsOfficesAndTotals) {
  // A (departments a1, a2), B (none), C (no company)
  Lists l;
  l.unit(1);
  l.unit(2);
  l.unit(3);
  l.company(2);
  l.company(1);
  l.company(1);  // two companies of A: still one column
  l.dept(1, 11);
  l.dept(1, 12);
  l.dept(3, 31);  // C has no company: ignored
  l.install();

  uchi_bumon_tenkai();
  EXPECT_EQ(shape(g_uchi_bumon, g_uchi_bumon_cnt), "1:1/11 1:1/12 2:1 3:2 4:-1 5:-1");
  uchi_ofc_tenkai();
  EXPECT_EQ(shape(g_uchi_ofc, g_uchi_ofc_cnt), "3:1 3:2 4:-1 5:-1");

  // Columns point at the units and departments of the lists; the totals at
  // the two constant records.
  EXPECT_EQ(g_uchi_bumon[0].ur_sokatu, &l.units[0]);
  EXPECT_EQ(g_uchi_bumon[0].ur_bumon, &l.bumon[0]);
  EXPECT_EQ(g_uchi_bumon[2].ur_bumon, nullptr);
  EXPECT_EQ(g_uchi_bumon[3].ur_sokatu, &l.units[1]);
  EXPECT_EQ(g_uchi_ofc[1].ur_sokatu, &l.units[1]);
  const DBC_SOKATU* t4 = g_uchi_ofc[2].ur_sokatu;
  const DBC_SOKATU* t5 = g_uchi_ofc[3].ur_sokatu;
  EXPECT_EQ(t4->ss_hoid, -1);
  EXPECT_EQ(t4->ss_shuyaku, -1);
  EXPECT_EQ(t4->ss_out, -1);
  EXPECT_STREQ(t4->ss_name, "");
  EXPECT_EQ(t5->ss_hoid, -2);
  EXPECT_EQ(t5->ss_shuyaku, -2);
  EXPECT_EQ(t5->ss_out, -2);
  EXPECT_EQ(g_uchi_bumon[5].ur_sokatu, t5);
}

TEST_F(Cols, OnlyTheTotalsWithoutOfficesThatHaveCompanies) {
  struct Case {
    const char* what;
    std::vector<int> units;
    std::vector<int> companies;
  };
  const Case cases[] = {
      {"no unit", {}, {1}},
      {"no company", {1, 2}, {}},
      {"companies of other units", {1, 2}, {3, 4}},
      {"companies without a unit key", {0}, {0, 0}},
  };
  for (const Case& c : cases) {
    Lists l;
    for (int k : c.units) l.unit(k);
    for (int k : c.companies) l.company(k);
    l.dept(1, 11);
    l.install();
    uchi_ofc_tenkai();
    uchi_bumon_tenkai();
    EXPECT_EQ(shape(g_uchi_ofc, g_uchi_ofc_cnt), "4:-1 5:-1") << c.what;
    EXPECT_EQ(shape(g_uchi_bumon, g_uchi_bumon_cnt), "4:-1 5:-1") << c.what;
  }
}

TEST_F(Cols, DepartmentsFollowTheArrayOrderBeforeTheirOffice) {
  Lists l;
  l.unit(2);
  l.unit(1);
  l.company(1);
  l.company(2);
  l.dept(1, 13);
  l.dept(2, 21);
  l.dept(1, 11);
  l.dept(9, 91);  // a department of no listed office
  l.install();
  uchi_bumon_tenkai();
  EXPECT_EQ(shape(g_uchi_bumon, g_uchi_bumon_cnt), "1:2/21 2:2 1:1/13 1:1/11 2:1 4:-1 5:-1");
}

TEST_F(Cols, FailedAllocationLeavesTheListEmpty) {
  novik::fixture::Corp fx;  // for the log
  ASSERT_TRUE(fx.ok()) << fx.error();
  const char* labels[] = {"malloc", "realloc(1)", "realloc(2)", "realloc(3)"};
  for (const char* label : labels) {
    static std::string failing;
    failing = label;
    Lists l;
    l.unit(1);
    l.unit(2);
    l.company(1);
    l.company(2);
    l.dept(1, 11);
    l.install();
    novik::alloc_fail = [](const char* lb) { return failing == lb; };
    fx.clear_log();
    uchi_bumon_tenkai();
    EXPECT_EQ(g_uchi_bumon_cnt, 0) << label;
    EXPECT_EQ(g_uchi_bumon, nullptr) << label;
    RcmCloseLog();
    const std::string log = fx.log_text();
    EXPECT_EQ(count_log(log, std::string("\trv4100\tget_uchi_data\t") + label + "\t-1"), 1) << log;
    EXPECT_EQ(count_log(log, "get_uchi_data"), 1) << log;
    uchi_ofc_tenkai();
    if (failing == "realloc(1)") {
      EXPECT_EQ(shape(g_uchi_ofc, g_uchi_ofc_cnt),
                "3:1 3:2 4:-1 5:-1");  // the office list needs no department
    } else {
      EXPECT_EQ(g_uchi_ofc_cnt, 0) << label;
    }
    novik::alloc_fail = nullptr;
    // the next build starts afresh
    uchi_bumon_tenkai();
    EXPECT_EQ(g_uchi_bumon_cnt, 5) << label;
  }
}

}  // namespace
