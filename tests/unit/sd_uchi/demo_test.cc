// The summary and breakdown rows of the demo corporation, built by the main
// program's set-up: the columns, and the cells of a balance-sheet line and
// of a net-asset line against the companies' own amounts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dispatch.h"
#include "fixture.h"
#include "noviksys.h"
#include "novrdb.h"
#include "readers.h"
#include "rv4100_loop.h"
#include "rv4100_state.h"
#include "uchi_common.h"

namespace {

using novik::fixture::Corp;
using uchi_test::row_of;

// One entry of the record that store_sitei writes; {4200, 3, 1} is code 4200, index 3, value 1.
struct Item {
  short code;
  short index;
  int value;
};

// Lays out a header followed by the items in one buffer, stores it with LsPutTemp and returns the
// key that initial_shori is later given. ts_cnt is a short, so the list must stay within 32767
// items.
std::string store_sitei(int title_key, const std::vector<Item>& items) {
  std::vector<char> rec(tmp_sitei_size(static_cast<int>(items.size())), 0);
  TMP_SITEI head = {};
  head.ts_cnt = static_cast<short>(items.size());
  head.ts_title_key = title_key;
  head.ts_hoid = 1;
  std::memcpy(rec.data(), &head, sizeof head);
  for (size_t i = 0; i < items.size(); ++i) {
    TMP_ITEM it = {};
    it.ti_code = items[i].code;
    it.ti_index = items[i].index;
    it.ti_value = items[i].value;
    tmp_item_put(rec.data(), static_cast<int>(i), it);
  }
  char* key = LsPutTemp(rec.data(), static_cast<int>(rec.size()));
  // The key is copied before its buffer goes back to free; a null result becomes an empty string.
  std::string k = key ? key : "";
  std::free(key);
  return k;
}

class Demo : public ::testing::Test {
 protected:
  static novik::fixture::Options options() {
    novik::fixture::Options o;
    o.demo_data = true;
    return o;
  }

  Demo() : fx(options()) {}

  // initial_shori leaves its results in process-wide globals that outlive the fixture object, so
  // each test starts by clearing them; otherwise rows or selections of an earlier test could
  // satisfy its checks.
  void SetUp() override {
    ASSERT_TRUE(fx.ok()) << fx.error();
    reset_dispatch_tables();
    reset_select();
    reset_sitei();
    reset_loop();
    g_ss_bs = nullptr;
    g_ss_bs_cnt = 0;
    g_kskamoku_list = nullptr;
    g_kskamoku_cnt = 0;
  }
  // Runs after a failed ASSERT too, so the test bodies may stop early without a clean-up of their
  // own.
  void TearDown() override {
    prt_end(4);
    final_shori(0);
  }

  // atof turns text that holds no number into 0, so a missing amount can look like a real zero;
  // the tests therefore check that a key amount is not 0.
  double q(const std::string& owner, const std::string& sql) {
    return std::atof(fx.query(owner, sql).c_str());
  }
  double amount(const std::string& owner, const char* column, int part, const char* code) {
    return q(owner, std::string("select ") + column + " from dbr_kskamoku where qk_chohyo = " +
                        std::to_string(part) + " and qk_kscode = '" + code + "' and qk_rison = '0'");
  }
  double dept(const std::string& owner, int part, const char* code, const char* bmcode) {
    return q(owner, "select coalesce(sum(ql_kingaku), 0) from dbr_kskamoji where ql_chohyo = " +
                        std::to_string(part) + " and ql_kscode = '" + code + "' and ql_bmcode = '" + bmcode +
                        "'");
  }

  Corp fx;
};

// The companies of corporation 1 in the output order of their units.
const char* const kByOutput[] = {"ka01", "ka03", "ka04", "ka05", "ka02"};

TEST_F(Demo, SummaryRowsOfTheFiveCompanies) {
  // title 2: requesting program 5710; company 1: system kind 11
  std::vector<Item> items = {{230, 0, 12}, {4170, 0, 1}};
  for (short r = 1; r <= 5; ++r) items.push_back({4200, r, 1});
  std::string key = store_sitei(2, items);
  ASSERT_EQ(initial_shori(nullptr, "dbacm", "dcm@fx", "ofc01@fx", key.c_str(), "1"), 0) << fx.log_text();
  ASSERT_EQ(g_pgm_id, 5710);
  ASSERT_EQ(g_ss_bs_cnt, 7);  // an empty record, the five units by output position, an empty record
  const int units[5] = {1, 3, 4, 5, 2};
  for (int u = 0; u < 5; ++u) EXPECT_EQ(g_ss_bs[u + 1].ss_shuyaku, units[u]) << u;
  ASSERT_GT(g_kskamoku_cnt, 0);

  const DAT_KSKAMOKU* r = row_of(g_kskamoku_list, g_kskamoku_cnt, 1, "B1231");
  ASSERT_NE(r, nullptr);
  // Worked out from the companies' own tables: cells 1 to 5 hold each amount 1 as stored, cell 6
  // the sum of the amounts 2, and cell 0 the sum of amount 1 minus amount 2. Two companies with
  // 100/40 and 10/0 would add 40 to cell 6 and 70 to cell 0.
  double net = 0, second = 0;
  for (int u = 0; u < 5; ++u) {
    const double a = amount(kByOutput[u], "qk_kingaku1", 1, "B1231");
    const double b = amount(kByOutput[u], "qk_kingaku2", 1, "B1231");
    EXPECT_DOUBLE_EQ(r->ks_kingaku[u + 1].kg_kingaku, a) << kByOutput[u];
    EXPECT_EQ(r->ks_kingaku[u + 1].kg_flg, 1) << kByOutput[u];
    net += a - b;
    second += b;
  }
  // Guards against an empty pass: without a demo amount both sides of the comparisons could be 0.
  EXPECT_NE(r->ks_kingaku[1].kg_kingaku, 0);
  EXPECT_DOUBLE_EQ(r->ks_kingaku[6].kg_kingaku, second);
  EXPECT_DOUBLE_EQ(r->ks_kingaku[0].kg_kingaku, net);
  EXPECT_EQ(uchi_test::count_log(fx.log_text(), "\tget_sou_data\t"), 0) << fx.log_text();
}

TEST_F(Demo, BreakdownRowsByOfficeAndDepartment) {
  // both breakdown tables printed by the main program (positions 3 and 4 of
  // this program and standard)
  ASSERT_TRUE(fx.exec("ofc01", "update dat_unaiyo set un_value = 1 where un_code in (7030, 7040);"));
  // title 4: requesting program 6000; company 2: system kind 12, standard 2
  std::vector<Item> items = {{230, 0, 12}, {4170, 0, 1}, {4200, 0, 1}, {4200, 3, 1}, {4200, 4, 1}};
  std::string key = store_sitei(4, items);
  ASSERT_EQ(initial_shori(nullptr, "dbacm", "dcm@fx", "ofc01@fx", key.c_str(), "2"), 0) << fx.log_text();
  ASSERT_EQ(g_pgm_id, 6000);
  ASSERT_EQ(g_syskind, 12);
  ASSERT_EQ(g_sel_flg[8], 1);
  ASSERT_EQ(g_sel_flg[9], 1);
  EXPECT_EQ(g_ss_bs, g_ss_list);

  // the five offices; the departments of office 1 before its own column
  ASSERT_EQ(g_uchi_ofc_cnt, 7);
  // Two departments, the column of office 1, four more offices and two totals make 9; the office
  // list has no departments, hence 5 + 2 = 7 there.
  ASSERT_EQ(g_uchi_bumon_cnt, 9);
  const int kinds[9] = {URETSU_BUMON, URETSU_BUMON, URETSU_OFC_BUMON, URETSU_OFC,   URETSU_OFC,
                        URETSU_OFC,   URETSU_OFC,   URETSU_TOTAL1,    URETSU_TOTAL2};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(g_uchi_bumon[i].ur_kind, kinds[i]) << i;

  // the balance sheet by office
  const DAT_KSKAMOKU* bs = row_of(g_kskamoku_list, g_kskamoku_cnt, 1, "B1231");
  ASSERT_NE(bs, nullptr);
  // No empty record comes first here, so unit u is in cell u, the amounts 2 are in cell 5 and the
  // net is in cell 6.
  double net = 0, second = 0;
  for (int u = 0; u < 5; ++u) {
    const double a = amount(kByOutput[u], "qk_kingaku1", 1, "B1231");
    const double b = amount(kByOutput[u], "qk_kingaku2", 1, "B1231");
    EXPECT_DOUBLE_EQ(bs->ks_kingaku[u].kg_kingaku, a) << kByOutput[u];
    net += a - b;
    second += b;
  }
  EXPECT_DOUBLE_EQ(bs->ks_kingaku[5].kg_kingaku, second);
  EXPECT_DOUBLE_EQ(bs->ks_kingaku[6].kg_kingaku, net);

  // net assets: office 1 by department from its amount table, the other
  // offices by their own lines
  const DAT_KSKAMOKU* na = row_of(g_kskamoku_list, g_kskamoku_cnt, 24, "F1110");
  ASSERT_NE(na, nullptr);
  const double d1 = dept("ka01", 24, "F1110", "001"), d2 = dept("ka01", 24, "F1110", "002");
  ASSERT_NE(d1, 0);
  EXPECT_DOUBLE_EQ(na->ks_kingaku[0].kg_kingaku, d1);
  EXPECT_DOUBLE_EQ(na->ks_kingaku[1].kg_kingaku, d2);
  // Office 1's own column is the sum of its departments, not its qk_kingaku1.
  EXPECT_DOUBLE_EQ(na->ks_kingaku[2].kg_kingaku, d1 + d2);
  double nnet = 0;
  for (int u = 0; u < 5; ++u) {
    // The net total still takes office 1 from its own line like the others, so it need not equal
    // the sum of the columns.
    nnet +=
        amount(kByOutput[u], "qk_kingaku1", 24, "F1110") - amount(kByOutput[u], "qk_kingaku2", 24, "F1110");
    // Office 1 takes cells 0 to 2, so ka03 (u = 1) is in cell 3 and ka02 (u = 4) in cell 6.
    if (u > 0) {
      EXPECT_DOUBLE_EQ(na->ks_kingaku[u + 2].kg_kingaku, amount(kByOutput[u], "qk_kingaku1", 24, "F1110"))
          << kByOutput[u];
    }
  }
  EXPECT_DOUBLE_EQ(na->ks_kingaku[8].kg_kingaku, nnet);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(na->ks_kingaku[i].kg_flg, 1) << i;
  const std::string log = fx.log_text();
  EXPECT_EQ(uchi_test::count_log(log, "\tget_uchi_data\t") + uchi_test::count_log(log, "\tjigyo_shukei\t"), 0)
      << log;
}

}  // namespace
