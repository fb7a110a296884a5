#include <gtest/gtest.h>

#include <string>

#include "fixture.h"
#include "novik_conn.h"
#include "novrsb.h"

namespace {
const char* SETUP =
    "insert into dbc_sokatu (ss_hoid, ss_shuyaku, ss_out, ss_name) values (1, 10, 1, 'A'), (1, 20, 2, 'B');"
    "insert into dbc_hjkanri (hj_hoid, hj_kaid, hj_shuyaku) values (1, 101, 10), (1, 102, 20);";
}  // namespace

TEST(OfficeContext, OpensTheOfficeWhenNothingIsConnected) {
  novik::fixture::Corp fx;
  ASSERT_TRUE(fx.ok()) << fx.error();
  novik::conn::release();
  void* h = RshmGetOffice("ofc01@fx");
  ASSERT_NE(nullptr, h);
  EXPECT_TRUE(RshmValid(h));
  EXPECT_STREQ("ofc01@fx", RshmOfficeName());
  EXPECT_TRUE(novik::conn::connected());
  EXPECT_EQ("ofc01", novik::conn::owner());
  EXPECT_EQ(0, RshmRelease());
  EXPECT_FALSE(RshmValid(h));
  EXPECT_FALSE(novik::conn::connected());  // the connection it made is gone again
}

TEST(OfficeContext, UsesTheCurrentOfficeConnectionAndKeepsIt) {
  novik::fixture::Corp fx;
  ASSERT_TRUE(fx.ok()) << fx.error();
  ASSERT_EQ(0, novik::conn::connect("ofc01@fx"));
  void* h = RshmGetOffice("ofc01@fx");
  ASSERT_NE(nullptr, h);
  RshmRelease();
  EXPECT_TRUE(novik::conn::connected());
  EXPECT_EQ("ofc01", novik::conn::owner());

  // A handle does not outlive its connection.
  h = RshmGetOffice("ofc01@fx");
  novik::conn::release();
  EXPECT_FALSE(RshmValid(h));
  RshmRelease();
}

TEST(OfficeContext, RefusesAnotherDatabaseOrABadName) {
  novik::fixture::Corp fx;
  ASSERT_TRUE(fx.ok()) << fx.error();
  ASSERT_EQ(0, novik::conn::connect("ka01@fx"));
  EXPECT_EQ(nullptr, RshmGetOffice("ofc01@fx"));
  EXPECT_EQ("ka01", novik::conn::owner());  // the current connection is left alone
  EXPECT_EQ(nullptr, RshmGetOffice("bad-owner@fx"));
  EXPECT_EQ(nullptr, RshmGetOffice(""));
  EXPECT_NE(std::string::npos, fx.log_text().find("RshmGetOffice"));
  novik::conn::release();
}

TEST(ChkJigyoUchi, ChecksTheBreakdownSettingsOfTheCorporation) {
  novik::fixture::Corp fx;
  ASSERT_TRUE(fx.ok()) << fx.error();
  ASSERT_TRUE(fx.exec("dcm", SETUP)) << fx.error();
  ASSERT_EQ(0, novik::conn::connect("ofc01@fx"));  // as in the set-up: the office is current
  EXPECT_EQ(0, RcmChkJigyoUchi(1));
  EXPECT_EQ(0, RcmChkJigyoUchi(2));  // no companies: nothing to check

  ASSERT_TRUE(fx.exec("dcm", "insert into dbc_hjkanri values (1, 103, 0);")) << fx.error();
  EXPECT_EQ(2, RcmChkJigyoUchi(1));  // a business outside the breakdown

  ASSERT_TRUE(fx.exec("dcm", "insert into dbc_hjkanri values (1, 104, 30);")) << fx.error();
  EXPECT_EQ(1, RcmChkJigyoUchi(1));  // a unit the corporation does not have
  novik::conn::release();
  EXPECT_EQ(0, RcmChkJigyoUchi(1));  // no connection: logged, nothing to report
}
