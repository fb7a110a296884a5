// The printers' lookup queries on a fixture office database.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "fixture.h"
#include "novrdb.h"
#include "statement_data.h"

namespace {

using novik::fixture::Corp;

// Each test gets a freshly seeded office database, an open connection and an empty log. The
// lookups take no connection argument and use the one opened in SetUp, so a test can release it to
// see the failure path. The log is the second result checked: failures are recognized by their
// module and function fields, and a successful count must leave it empty.
class Lookup : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fx.ok()) << fx.error();
    // The rows are chosen to be told apart: in pattern 1, part 1, only A1 and A5 have both flags
    // '1', and the titles are inserted out of qt_jun order so that sorting shows.
    ASSERT_TRUE(
        fx.exec("ofc01",
                "insert into dbr_kskamoku (qk_type, qk_ptrcode, qk_chohyo, qk_jun, qk_kscode, qk_rison, "
                "qk_name, qk_out, qk_mout) values "
                "('0','1',1,1,'A1','0','a','1','1'),"
                "('0','1',1,2,'A2','0','b','1','0'),"
                "('0','1',1,3,'A3','0','c','0','1'),"
                "('0','1',1,4,'A4','0','d','','1'),"
                "('0','1',1,5,'A5','0','e','1','1'),"
                "('0','1',2,1,'B1','0','f','1','1'),"
                "('0','2',1,1,'A1','0','g','1','1');"
                "insert into dbr_ksshuptr (qp_type, qp_ptrcode, qp_name) values ('0','1','Pattern one  ');"
                "insert into dbr_kstitle (qt_type, qt_ptrcode, qt_shurui, qt_title, qt_kkijyun, qt_jun) "
                "values ('0','1',16,'own','1',2), ('0','0',11,'cover','1',1), ('0','0',16,'general','1',3),"
                "('0','2',12,'other pattern','1',4), ('0','1',13,'other standard','2',5);"))
        << fx.error();
    ASSERT_EQ(RdbConnect(Corp::name("ofc01").c_str()), 0);
    // Drops whatever the setup logged, so that later log checks see only the test's own calls.
    fx.clear_log();
  }
  // Also runs after tests that have already released the connection themselves.
  void TearDown() override { RdbRelease(); }

  Corp fx;
};

TEST_F(Lookup, CountKsKamokuFCountsBothFlagsOne) {
  EXPECT_EQ(CountKsKamokuF("0", "1", 1), 2);
  EXPECT_EQ(CountKsKamokuF("0", "1", 2), 1);
  EXPECT_EQ(CountKsKamokuF("0", "2", 1), 1);
  EXPECT_EQ(CountKsKamokuF("0", "3", 1), 0);
  EXPECT_EQ(fx.log_text(), "");
}

TEST_F(Lookup, CountKsKamokuFWithoutConnectionIsZeroAndLogged) {
  RdbRelease();
  EXPECT_EQ(CountKsKamokuF("0", "1", 1), 0);
  EXPECT_NE(fx.log_text().find("\trv4100\tCountKsKamokuF\t"), std::string::npos);
}

// The order of calls matters: the name found last stays in place when a lookup finds no row.
// Pattern 7 has to come first, while nothing has been found yet; pattern 8 then still returns the
// name of pattern 1.
TEST_F(Lookup, GetPtrNameKeepsThePreviousName) {
  EXPECT_STREQ(GetPtrName("0", "7"), "");
  EXPECT_NE(fx.log_text().find("\trv4100\tGetPtrName\tSqlFetchOnce\t100"), std::string::npos);
  EXPECT_STREQ(GetPtrName("0", "1"), "Pattern one  ");  // not trimmed
  EXPECT_STREQ(GetPtrName("0", "8"), "Pattern one  ");
}

TEST_F(Lookup, TitleRowsOfPatternAndGeneralInOrder) {
  DAT_KSTITLE* rows = nullptr;
  // Own rows and those of pattern 0 are merged by qt_jun: 1 cover, 2 own, 3 general. Row 4 belongs
  // to pattern 2 and row 5 has standard '2', so both stay out.
  int n = get_title('0', '1', &rows, '1');
  ASSERT_EQ(n, 3);
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows[0].qt_shurui, 11);
  EXPECT_STREQ(rows[0].qt_ptrcode, "0");
  EXPECT_STREQ(rows[0].qt_title, "cover");
  EXPECT_EQ(rows[1].qt_shurui, 16);
  EXPECT_STREQ(rows[1].qt_ptrcode, "1");
  EXPECT_STREQ(rows[1].qt_title, "own");
  EXPECT_EQ(rows[2].qt_shurui, 16);
  EXPECT_STREQ(rows[2].qt_title, "general");
  // The caller owns the array and frees it before rows is reused for the next call.
  std::free(rows);

  n = get_title('0', '1', &rows, '2');
  ASSERT_EQ(n, 1);
  EXPECT_EQ(rows[0].qt_shurui, 13);
  std::free(rows);
}

TEST_F(Lookup, FailedTitleRowGrowthKeepsTheRowsSoFar) {
  // A static counter can be used in the hook without a capture; it is reset so that a repeated run
  // starts from zero.
  static int grows = 0;
  grows = 0;
  // The first growth succeeds and the second fails, so just the first title, the cover, remains.
  novik::alloc_fail = [](const char* label) { return std::string(label) == "realloc" && ++grows == 2; };
  DAT_KSTITLE* rows = nullptr;
  int n = get_title('0', '1', &rows, '1');
  // The hook is removed before the checks, since a failed ASSERT leaves the test at once and would
  // keep it set for later tests.
  novik::alloc_fail = nullptr;
  EXPECT_EQ(n, 1);
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows[0].qt_shurui, 11);
  std::free(rows);
  EXPECT_NE(fx.log_text().find("\tSqlru808k\tget_title\trealloc\t"), std::string::npos) << fx.log_text();
}

TEST_F(Lookup, NoTitleRowsGiveNullAndZero) {
  // Starts as a non-null dummy address, so the null check proves that get_title cleared the
  // pointer.
  DAT_KSTITLE* rows = reinterpret_cast<DAT_KSTITLE*>(&rows);
  EXPECT_EQ(get_title('0', '5', &rows, '2'), 0);
  EXPECT_EQ(rows, nullptr);
  RdbRelease();
  EXPECT_EQ(get_title('0', '1', &rows, '1'), 0);
  EXPECT_EQ(rows, nullptr);
  EXPECT_NE(fx.log_text().find("\tSqlru808k\tget_title\t"), std::string::npos);
}

}  // namespace
