// The statement program of the summary and breakdown steps, run through the
// driver's kskm_tsk: for the office first, then for every company whose
// connection differs from the office's, as the run test of the mode allows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "novrdb.h"
#include "novrsb.h"
#include "rv4100_state.h"
#include "uchi_common.h"

namespace {

using namespace uchi_test;

class Exec : public ::testing::Test {
 protected:
  Corp corp;

  void SetUp() override {
    ASSERT_TRUE(corp.fx.ok());
    reset_sitei();
    g_ptrno = 1;
    g_kikan = 12;
    g_yosan_flg = 1;
    g_item4220 = 10;
    g_item4700 = 2;
    g_retsu_sitei = 1;
    g_item8400 = 2;
    g_item8410 = 2;
    g_type = 0;
    g_tekiyo_flg = 0;
    ASSERT_TRUE(corp.fx.exec("ofc01", line(1, 1, "A1", 1, 0) + line(21, 1, "S1", 1, 0)));
    ASSERT_EQ(RdbConnect(corp.ofc().c_str()), 0);
    corp.fx.clear_log();
  }
  void TearDown() override {
    free_rows(rows, cnt);
    free_ptr(&ss_bs);
    RdbRelease();
  }

  // "args: a|b|..." of every run of rw3150 in the log, in order.
  std::vector<std::string> runs() {
    RcmCloseLog();
    const std::string log = corp.fx.log_text();
    std::vector<std::string> out;
    const std::string tag = "\trw3150\tmain\targs: ";
    for (size_t p = log.find(tag); p != std::string::npos; p = log.find(tag, p + 1)) {
      size_t b = p + tag.size();
      size_t e = log.find('\t', b);
      out.push_back(log.substr(b, e - b));
    }
    return out;
  }

  int sou(int mask) {
    SD_SOU_ARGS a{};
    a.units = corp.units.data();
    a.unit_cnt = static_cast<int>(corp.units.size());
    a.hj = corp.hj.data();
    a.hj_cnt = static_cast<int>(corp.hj.size());
    a.mask = mask;
    a.type = g_type;
    a.pattern = g_ptrno;
    a.callback = kskm_tsk;
    a.ss_bs = &ss_bs;
    a.ss_bs_cnt = &ss_bs_cnt;
    a.rows = &rows;
    a.row_cnt = &cnt;
    return get_sou_data("dcm@fx", corp.ofc().c_str(), &a);
  }

  DBC_SOKATU* ss_bs = nullptr;
  int ss_bs_cnt = 0;
  DAT_KSKAMOKU* rows = nullptr;
  int cnt = 0;
};

TEST_F(Exec, SummaryRunsModeOneForTheOfficeThenTheOtherCompanies) {
  g_syskind = 11;
  g_sel_flg[1] = 1;
  g_sel_flg[5] = 1;
  EXPECT_EQ(sou_mask(), MASK_5080 | MASK_5020);
  ASSERT_EQ(sou(sou_mask()), 0);
  const std::string tail = "|1|0|1|12|1|10|0|0|1|0|0|0|1|0|2|11|1|2|2";
  const std::vector<std::string> want = {"dcm@fx|ofc01@fx" + tail, "dcm@fx|ka01@fx" + tail,
                                         "dcm@fx|ka02@fx" + tail, "dcm@fx|ka03@fx" + tail};
  EXPECT_EQ(runs(), want);
}

TEST_F(Exec, OnlyTheInventorySelectedRunsNothing) {
  g_syskind = 11;
  g_sel_flg[6] = 1;
  g_tekiyo_flg = 1;
  EXPECT_EQ(sou_mask(), 0);       // the inventory's sections never count
  ASSERT_EQ(sou(sou_mask()), 0);  // mask 0: the office only, and mode 1 does not run for row 6
  EXPECT_EQ(cnt, 0);
  EXPECT_TRUE(runs().empty());
}

TEST_F(Exec, BreakdownRunsModeThree) {
  g_syskind = 12;
  g_kkijyun = 2;
  g_sel_flg[8] = 1;
  ASSERT_EQ(get_uchi_data("dcm@fx", corp.ofc().c_str(), corp.units.data(),
                          static_cast<int>(corp.units.size()), corp.hj.data(),
                          static_cast<int>(corp.hj.size()), 1, 0, g_type, g_ptrno, kskm_tsk, &rows, &cnt),
            0);
  const std::string tail = "|3|0|1|12|1|10|0|0|0|0|0|0|1|0|2|12|1|2|2";
  const std::vector<std::string> want = {"dcm@fx|ofc01@fx" + tail, "dcm@fx|ka01@fx" + tail,
                                         "dcm@fx|ka02@fx" + tail, "dcm@fx|ka03@fx" + tail};
  EXPECT_EQ(runs(), want);

  // neither breakdown row selected: the callback runs nothing
  free_rows(rows, cnt);
  g_sel_flg[8] = 0;
  g_tekiyo_flg = 1;
  corp.fx.clear_log();
  ASSERT_EQ(get_uchi_data("dcm@fx", corp.ofc().c_str(), corp.units.data(), 3, corp.hj.data(), 4, 0, 0, g_type,
                          g_ptrno, kskm_tsk, &rows, &cnt),
            0);
  EXPECT_TRUE(runs().empty());
  g_tekiyo_flg = 0;
}

}  // namespace
