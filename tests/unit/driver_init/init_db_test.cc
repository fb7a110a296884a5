// The main program's set-up on fixture databases: the connection sequence
// with its master records, the company list of the corporation, a failed
// connection, the summary programs without companies and the print order
// from the title rows.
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

namespace {

using novik::fixture::Corp;

// One print item as a test writes it. It has no text, and store_sitei leaves that part of the
// record zero.
struct Item {
  short code;
  short index;
  int value;
};

// Stores a print-condition record and returns its key.
std::string store_sitei(const std::vector<Item>& items, int hoid = 1) {
  // Sized for the header plus the items and zero-filled, so a field that is not set below reads as
  // 0.
  std::vector<char> rec(tmp_sitei_size(static_cast<int>(items.size())), 0);
  TMP_SITEI head = {};
  head.ts_cnt = static_cast<short>(items.size());
  // Title key 1 and, by default, corporation 1 match the rows that Init::SetUp inserts; other
  // values would find no record there.
  head.ts_title_key = 1;
  head.ts_hoid = hoid;
  std::memcpy(rec.data(), &head, sizeof head);
  for (size_t i = 0; i < items.size(); ++i) {
    TMP_ITEM it = {};
    it.ti_code = items[i].code;
    it.ti_index = items[i].index;
    it.ti_value = items[i].value;
    tmp_item_put(rec.data(), static_cast<int>(i), it);
  }
  char* key = LsPutTemp(rec.data(), static_cast<int>(rec.size()));
  // The key is copied before its buffer is freed. A failed store gives an empty string, which
  // callers can test with ASSERT_FALSE(key.empty()).
  std::string k = key ? key : "";
  std::free(key);
  return k;
}

// Counts the hits of needle in text. The search moves on by one character after a hit, so
// overlapping hits count too: "aa" occurs twice in "aaa".
int count(const std::string& text, const std::string& needle) {
  int n = 0;
  for (size_t p = text.find(needle); p != std::string::npos; p = text.find(needle, p + 1)) ++n;
  return n;
}

// Fixture with freshly seeded databases and reset program state. A test stores its print
// conditions, calls run() and then looks at the globals and the log.
class Init : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fx.ok()) << fx.error();
    ASSERT_TRUE(
        fx.exec("ofc01",
                "insert into dat_title (tt_key, tt_title, tt_pgm_id) values (1, 'Closing 2024', 5110);"
                "insert into dat_kaisha (ka_id, ka_kisu, ka_name) values (1, 12, 'Office one');"
                "insert into dat_ckaisha (ck_kaid, ck_name, ck_syskind) values (1, 'System', 11);"
                "insert into dat_hojin (hn_hoid, hn_code, hn_name) values (1, 'H1', 'Corporation');"
                "insert into dat_pbksout (pb_id, pb_kamoku, pb_goukei) values (1, 20, 24);"))
        << fx.error();
    ASSERT_TRUE(fx.exec("acm", "insert into dat_jimusho (jm_id, jm_text) values (1, 'Office text');"))
        << fx.error();
    // Decoys: each record must come from its own connection.
    ASSERT_TRUE(fx.exec("acm",
                        "insert into dat_title (tt_key, tt_title, tt_pgm_id) values (1, 'acm title', 5710);"
                        "insert into dat_kaisha (ka_id, ka_name) values (1, 'acm company');"))
        << fx.error();
    ASSERT_TRUE(fx.exec("ofc01", "insert into dat_jimusho (jm_id, jm_text) values (1, 'ofc office');"))
        << fx.error();
    ASSERT_TRUE(fx.exec("dcm",
                        "insert into dat_title (tt_key, tt_title, tt_pgm_id) values (1, 'dcm title', 5710);"
                        "insert into dat_kaisha (ka_id, ka_name) values (1, 'dcm company');"
                        "insert into dat_jimusho (jm_id, jm_text) values (1, 'dcm office');"))
        << fx.error();
    // The program state is global and outlives a test, so tables, selection, print conditions and
    // loop state are put back before the next set-up reads them.
    reset_dispatch_tables();
    reset_select();
    reset_sitei();
    reset_loop();
    g_ss_bs = nullptr;
    g_ss_bs_cnt = 0;
  }
  // initial_shori leaves the office connected and may leave unit and company lists behind; both
  // are given back here, also when a test stopped at a failed assertion.
  void TearDown() override {
    RdbRelease();
    free_dcm_lists();
  }

  // Switches program id and system kind for the next run(). The updates have no where clause,
  // which works because SetUp inserts a single row into either table. A failed ASSERT leaves only
  // this helper, not the calling test.
  void set_title(int pgm, int syskind) {
    ASSERT_TRUE(fx.exec("ofc01", "update dat_title set tt_pgm_id = " + std::to_string(pgm) +
                                     "; update dat_ckaisha set ck_syskind = " + std::to_string(syskind) +
                                     ";"))
        << fx.error();
  }

  // Runs the set-up with the given print conditions on a cleared log, so that the checks see the
  // lines of this call alone. Passing another acm name is the way to make the first connection
  // fail.
  int run(const std::string& key, const char* acm = "acm@fx") {
    fx.clear_log();
    return initial_shori(nullptr, acm, "dcm@fx", "ofc01@fx", key.c_str(), "1");
  }

  // gtest builds a new fixture object for each test, so rows inserted or updated by one test are
  // not seen by the next.
  Corp fx;
};

TEST_F(Init, ReadsEveryMasterRecordAndRunsTheStatementProgram) {
  // Item 230 gives g_kikan 12, item 4170 sets pattern 1, and the two 4200 items select raw
  // positions 1 and 5 through their index.
  std::string key = store_sitei({{230, 0, 12}, {4170, 0, 1}, {4200, 1, 1}, {4200, 5, 1}});
  ASSERT_FALSE(key.empty());
  EXPECT_EQ(run(key), 0);
  // The title, office and company texts differ from database to database, so a matching text also
  // shows which connection the record was read from.
  EXPECT_STREQ(g_title, "Closing 2024");
  EXPECT_EQ(g_pgm_id, 5110);
  EXPECT_STREQ(g_jimusho.jm_text, "Office text");
  EXPECT_STREQ(g_kaisha.ka_name, "Office one");
  EXPECT_EQ(g_syskind, 11);
  EXPECT_STREQ(g_hojin.hn_name, "Corporation");
  EXPECT_EQ(g_pbksout.pb_kamoku, 20);
  EXPECT_EQ(g_kikan, 12);
  EXPECT_EQ(g_tekiyo_flg, 0);
  // System kind 11 keeps the table order, so position k holds row k.
  for (int k = 0; k < 10; ++k) EXPECT_EQ(g_chohyo_jun[k], k);
  std::string log = fx.log_text();
  // The set-up logs its failed steps under this name; no such line means that none was reported.
  EXPECT_EQ(log.find("\tinitial_shori\t"), std::string::npos) << log;
  // One rw3150 run for the office in mode 0.
  EXPECT_EQ(count(log, "\trw3150\tmain\targs: dcm@fx|ofc01@fx|0|0|1|12|"), 1) << log;
  // The office stays connected for the report loop.
  DAT_KAISHA k = {};
  // Reads without connecting again. The name tells the office database from dcm, where company 1
  // is called 'dcm company'.
  EXPECT_EQ(RdbGetKaisha(&k), 0);
  EXPECT_STREQ(k.ka_name, "Office one");
}

TEST_F(Init, FailedConnectIsLoggedAndTheSetUpGoesOn) {
  std::string key = store_sitei({{4200, 2, 1}});
  // The return value stays 0 although the connection is refused; the failure shows in the log
  // only.
  EXPECT_EQ(run(key, "nosuch'acm@fx"), 0);
  std::string log = fx.log_text();
  EXPECT_NE(log.find("\trv4100\tinitial_shori\tRdbConnect[dbacm]\t"), std::string::npos) << log;
  // The office record is read over the failed connection, so this read is logged as a failure of
  // its own.
  EXPECT_NE(log.find("\trv4100\tinitial_shori\tRdbGetJimusho\t"), std::string::npos) << log;
  // The records of the other connections are read all the same.
  EXPECT_STREQ(g_title, "Closing 2024");
  EXPECT_STREQ(g_kaisha.ka_name, "Office one");
  EXPECT_EQ(count(log, "\trw3150\tmain\targs: "), 1) << log;
}

TEST_F(Init, SummaryProgramWithoutCompaniesReturns4) {
  set_title(6000, 11);
  // The unit has a number and is kept, but the only company carries unit 0 and is left out. That
  // gives one unit, no companies and return value 4.
  ASSERT_TRUE(fx.exec("dcm",
                      "insert into dbc_sokatu (ss_hoid, ss_shuyaku, ss_out, ss_name) values (1, 10, 1, 'U1');"
                      "insert into dbc_hjkanri (hj_hoid, hj_kaid, hj_shuyaku) values (1, 2, 0);"))
      << fx.error();
  std::string key = store_sitei({{4200, 0, 1}, {4200, 1, 1}});
  EXPECT_EQ(run(key), 4);
  EXPECT_EQ(g_ss_cnt, 1);
  EXPECT_EQ(g_hj_cnt, 0);
  std::string log = fx.log_text();
  // Return value 4 comes before the statement program is started, so the log holds no rw3150 run.
  EXPECT_EQ(count(log, "\trw3150\tmain\t"), 0) << log;
  // The office stays connected for the clean-up.
  DAT_KAISHA k = {};
  EXPECT_EQ(RdbGetKaisha(&k), 0);
  EXPECT_STREQ(k.ka_name, "Office one");
}

TEST_F(Init, CompanyConnectionNamesTakeTheOfficeSource) {
  // For corporation 1, companies 2 and 3 stay in the list. Company 4 drops out because its unit is
  // 0, company 5 because it belongs to corporation 2. Unit 0 is likewise left out of the unit
  // list.
  ASSERT_TRUE(
      fx.exec("dcm",
              "insert into dbc_hjkanri (hj_hoid, hj_kaid, hj_shuyaku) values (1, 2, 10), (1, 3, 20),"
              "(1, 4, 0), (2, 5, 10);"
              "insert into dbc_kaikanri (ka_id, ka_dbname) values (2, 'ka01'), (3, 'ka02'), (4, "
              "'ka03'), (5, 'ka04');"
              "insert into dbc_sokatu (ss_hoid, ss_shuyaku, ss_out, ss_name) values (1, 10, 1, 'U1  '),"
              " (1, 0, 2, 'none'), (1, 20, 3, 'U2');"))
      << fx.error();
  ASSERT_EQ(RdbConnect("dcm@fx"), 0);
  get_dcm_soukatu(1);
  ASSERT_EQ(g_ss_cnt, 2);
  EXPECT_EQ(g_ss_list[0].ss_shuyaku, 10);
  // Stored as 'U1  '; the reader cuts the trailing blanks.
  EXPECT_STREQ(g_ss_list[0].ss_name, "U1");
  EXPECT_EQ(g_ss_list[1].ss_shuyaku, 20);

  get_dcm_hjkanri(1, "ofc01@fx");
  ASSERT_EQ(g_hj_cnt, 2);
  EXPECT_EQ(g_hj_list[0].hj_kaid, 2);
  EXPECT_EQ(g_hj_list[0].hj_shuyaku, 10);
  // The name is the company's ka_dbname followed by the part of the office name from the @ on:
  // 'ka01' and "ofc01@fx" give "ka01@fx".
  EXPECT_STREQ(g_hj_list[0].hj_conn, "ka01@fx");
  EXPECT_STREQ(g_hj_list[1].hj_conn, "ka02@fx");

  // An office name without @ adds nothing to the database name. The count is again 2 and not 4, so
  // a second read starts the list anew instead of appending.
  get_dcm_hjkanri(1, "ofc01");
  ASSERT_EQ(g_hj_cnt, 2);
  EXPECT_STREQ(g_hj_list[0].hj_conn, "ka01");
}

TEST_F(Init, SummaryProgramsReadUnitsOnDbdcmAndDropItem4220) {
  // Units and companies of dbdcm; decoys in the office database.
  ASSERT_TRUE(fx.exec("dcm",
                      "insert into dbc_sokatu (ss_hoid, ss_shuyaku, ss_out, ss_name) values (1, 10, 1, 'U1'),"
                      " (1, 20, 2, 'U2');"
                      "insert into dbc_hjkanri (hj_hoid, hj_kaid, hj_shuyaku) values (1, 2, 10);"
                      "insert into dbc_kaikanri (ka_id, ka_dbname) values (2, 'ka01');"))
      << fx.error();
  // Read from here, the lists would hold one unit and two companies; the expected two units and
  // one company can only come from dbdcm.
  ASSERT_TRUE(
      fx.exec("ofc01",
              "insert into dbc_sokatu (ss_hoid, ss_shuyaku, ss_out, ss_name) values (1, 30, 1, 'X');"
              "insert into dbc_hjkanri (hj_hoid, hj_kaid, hj_shuyaku) values (1, 7, 30), (1, 8, 30);"))
      << fx.error();
  // All cases are given item 4220 with value 7. Programs 5710 and 5810 turn it into 0, while 6000
  // builds the same lists and keeps the 7.
  struct Case {
    int pgm;
    int units, companies, item4220;
  } cases[] = {
      {5710, 2, 1, 0},
      {5810, 2, 1, 0},
      {6000, 2, 1, 7},
      {5110, 0, 0, 7},  // not a summary program: no lists, the value as given
  };
  for (const Case& c : cases) {
    set_title(c.pgm, 11);
    // One fixture serves all four cases, so the state that SetUp resets once has to be reset on
    // each pass as well.
    reset_sitei();
    reset_select();
    reset_dispatch_tables();
    std::string key = store_sitei({{4170, 0, 1}, {4220, 0, 7}});
    run(key);
    EXPECT_EQ(g_ss_cnt, c.units) << c.pgm;
    EXPECT_EQ(g_hj_cnt, c.companies) << c.pgm;
    if (c.companies > 0) {
      EXPECT_STREQ(g_hj_list[0].hj_conn, "ka01@fx") << c.pgm;
    }
    EXPECT_EQ(g_item4220, c.item4220) << c.pgm;
    final_shori(0);  // frees the lists and releases the office
  }
}

// The readers' allocation failures, made to happen through the allocation
// hook: each is logged under the caller's module, and the list keeps the
// rows read before it.
TEST_F(Init, ReadersLogTheirAllocationFailures) {
  ASSERT_TRUE(fx.exec("dcm",
                      "insert into dbc_hjkanri (hj_hoid, hj_kaid, hj_shuyaku) values (1, 2, 10), (1, 3, 10);"
                      "insert into dbc_kaikanri (ka_id, ka_dbname) values (2, 'ka01'), (3, 'ka02');"
                      "insert into dbc_sokatu (ss_hoid, ss_shuyaku, ss_out, ss_name) values (1, 10, 1, 'U1'),"
                      " (1, 20, 2, 'U2');"))
      << fx.error();
  // Both are static so that the lambda below can use them without a capture; only a lambda without
  // captures converts to a plain function pointer.
  static std::string failing;
  static int calls = 0;
  struct {
    const char* label;
    int nth;  // the nth allocation under the label fails
    bool units;
    const char* logged;
    int kept;
  } cases[] = {
      {"malloc", 1, true, "\trv4100s\tget_dcm_soukatu\tmalloc\t-1", 0},
      {"realloc", 2, true, "\trv4100s\tget_dcm_soukatu\trealloc\t-1", 1},
      {"malloc_HJ", 1, false, "\trv4100s\tget_dcm_hjkanri\tmalloc_HJ\t-1", 0},
      {"realloc_HJ", 2, false, "\trv4100s\tget_dcm_hjkanri\trealloc_HJ\t-1", 1},
      {"malloc", 2, false, "\trv4100s\tget_dcm_hjkanri\tmalloc\t-1", 1},  // a connection name
  };
  ASSERT_EQ(RdbConnect("dcm@fx"), 0);
  for (auto& c : cases) {
    fx.clear_log();
    failing = c.label;
    calls = c.nth;
    // The countdown moves only when the label matches. With nth 2 the first call brings it to 1
    // and passes, the second brings it to 0 and fails; later calls go below 0 and pass again.
    novik::alloc_fail = [](const char* label) { return failing == label && --calls == 0; };
    if (c.units)
      get_dcm_soukatu(1, "rv4100s");
    else
      get_dcm_hjkanri(1, "ofc01@fx", "rv4100s");
    // Taken out before the log is read, so that the failure hits nothing but the reader under
    // test.
    novik::alloc_fail = nullptr;
    EXPECT_NE(fx.log_text().find(c.logged), std::string::npos) << c.logged << "\n" << fx.log_text();
    EXPECT_EQ(c.units ? g_ss_cnt : g_hj_cnt, c.kept) << c.logged;
    // The rows kept by one case are freed before the next case builds its list.
    free_dcm_lists();
  }
}

TEST_F(Init, ReadersLogUnderTheCallersModule) {
  fx.clear_log();
  // Without a connection the read of the units fails, which produces the log line wanted here. The
  // module name in it is the second argument; calls that leave it out log under rv4100.
  RdbRelease();
  get_dcm_soukatu(1, "rv4100s");
  EXPECT_NE(fx.log_text().find("\trv4100s\tget_dcm_soukatu\tRdbGetSokatu\t"), std::string::npos)
      << fx.log_text();
}

TEST_F(Init, Kind12OddStandardIsTakenAs2) {
  set_title(5110, 12);
  // Setting 4740 holds 3, which is neither 1 nor 2. It is taken as 2, and the value found is
  // written to the log.
  ASSERT_TRUE(
      fx.exec("ofc01", "insert into dat_unaiyo (un_code, un_value) values (4740, 3), (7030, 1), (7040, 1);"))
      << fx.error();
  // Two titles belong to standard 2 and the third to standard 1. Had the odd value been used as it
  // stands, none of them would match.
  ASSERT_TRUE(fx.exec("ofc01",
                      "insert into dbr_kstitle (qt_type, qt_ptrcode, qt_shurui, qt_title, qt_kkijyun, "
                      "qt_jun) values ('0','0',16,'BS','2',1), ('0','1',13,'IE','2',2),"
                      "('0','0',11,'cover','1',3);"))
      << fx.error();
  // Raw position 2 is the inventory in this setting: it goes to rv4100s.
  std::string key = store_sitei({{4170, 0, 1}, {4200, 2, 1}, {4200, 0, 1}});
  EXPECT_EQ(run(key), 0);
  EXPECT_EQ(g_kkijyun, 2);
  EXPECT_NE(fx.log_text().find("\trv4100\tget_unaiyo\t4740\t3"), std::string::npos) << fx.log_text();
  EXPECT_EQ(g_exec_mokuroku, 1);
  // The item with index 0 selects raw position 0, which this setting moves to row 5.
  EXPECT_EQ(g_sel_flg[5], 1);
  // Print order from the title rows of standard 2.
  EXPECT_EQ(g_chohyo_jun[0], 5);
  EXPECT_EQ(g_chohyo_jun[1], 2);
  EXPECT_EQ(g_chohyo_jun[2], -1);
}

TEST_F(Init, CompanyWithoutDatabaseRecordIsLogged) {
  // Company 6 has no row in dbc_kaikanri. It stays in the list all the same, with nothing in front
  // of the @, and the failed lookup is logged.
  ASSERT_TRUE(fx.exec("dcm",
                      "insert into dbc_hjkanri (hj_hoid, hj_kaid, hj_shuyaku) values (1, 2, 10), (1, 6, 10);"
                      "insert into dbc_kaikanri (ka_id, ka_dbname) values (2, 'ka01  ');"))
      << fx.error();
  ASSERT_EQ(RdbConnect("dcm@fx"), 0);
  fx.clear_log();
  get_dcm_hjkanri(1, "ofc01@fx");
  ASSERT_EQ(g_hj_cnt, 2);
  EXPECT_STREQ(g_hj_list[0].hj_conn, "ka01@fx");  // trailing blanks cut
  EXPECT_STREQ(g_hj_list[1].hj_conn, "@fx");      // never connects
  EXPECT_NE(fx.log_text().find("\trv4100\tget_dcm_hjkanri\tRdbGetKaiKanri\t"), std::string::npos)
      << fx.log_text();
}

TEST_F(Init, PatternOfTwoDigitsEndsWithCode2BeforeAnyConnection) {
  // The fast style forks without starting the test program again, so the child works with this
  // test's stored key and log.
  GTEST_FLAG_SET(death_test_style, "fast");
  // Item 4170 gives the pattern directly, here 12. Item 4250 adds 3 to its value, so 7 gives 10.
  // Both have more than one digit.
  for (auto item : {std::vector<int>{4170, 0, 12}, std::vector<int>{4250, 0, 7}}) {
    std::string key = store_sitei({{static_cast<short>(item[0]), 0, item[2]}});
    ASSERT_FALSE(key.empty());
    fx.clear_log();
    EXPECT_EXIT(run(key, "nosuch'acm@fx"), ::testing::ExitedWithCode(2), "");
    std::string log = fx.log_text();
    EXPECT_NE(log.find("\trv4100\tget_sitei\tpattern\t" + std::to_string(item[0] == 4170 ? 12 : 10) + "\n"),
              std::string::npos)
        << log;
    // nothing was read or connected after the print conditions
    EXPECT_EQ(log.find("initial_shori"), std::string::npos) << log;
    // The absence of this name shows that the child ended without leaving a trace of the database
    // layer in the log.
    EXPECT_EQ(log.find("novodbc"), std::string::npos) << log;
  }
}

TEST_F(Init, ItemCountBeyondTheRecordIsLogged) {
  std::vector<char> rec(tmp_sitei_size(1), 0);
  short n = 3;
  // The item count is the first field of the record. It is overwritten with 3 while the buffer has
  // room for one item only.
  std::memcpy(rec.data(), &n, sizeof n);
  char* k = LsPutTemp(rec.data(), static_cast<int>(rec.size()));
  ASSERT_NE(k, nullptr);
  fx.clear_log();
  // Returns instead of ending the process: a count that is too large is logged with its value and
  // the run goes on.
  get_sitei(k);
  std::free(k);
  EXPECT_NE(fx.log_text().find("\trv4100\tget_sitei\tTMP_SITEI\t3"), std::string::npos) << fx.log_text();
}

TEST_F(Init, ShortRecordEndsWithCode2BeforeAnyConnection) {
  // forked as it stands, so that the child logs where this test reads
  GTEST_FLAG_SET(death_test_style, "fast");
  // 100 bytes are less than the header, whose printer field alone takes 128.
  std::vector<char> rec(100, 0);
  char* k = LsPutTemp(rec.data(), static_cast<int>(rec.size()));
  ASSERT_NE(k, nullptr);
  std::string key = k;
  std::free(k);
  // An unknown key is handled like a short record: same exit code and same log line.
  for (const std::string& kk : {key, std::string("no-such-key")}) {
    fx.clear_log();
    // a set-up that went on would log the refused dbacm name
    EXPECT_EXIT(run(kk, "nosuch'acm@fx"), ::testing::ExitedWithCode(2), "");
    std::string log = fx.log_text();
    EXPECT_NE(log.find("\trv4100\tget_sitei\tLsGetTemp\t0\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("initial_shori"), std::string::npos) << log;
  }
}

// Kind 12, setting 2, P 6000 with the balance-sheet breakdown selected; the
// office database holds one company without a summary unit.
class BusinessCheck : public Init {
 protected:
  // The base set-up has to run first, since it creates the databases that the statements below
  // change.
  void SetUp() override {
    Init::SetUp();
    set_title(6000, 12);
    ASSERT_TRUE(
        fx.exec("ofc01",
                "insert into dat_unaiyo (un_code, un_value) values (4740, 2), (7030, 1), (7040, 1);"
                "insert into dbc_sokatu (ss_hoid, ss_shuyaku, ss_out, ss_name) values (1, 10, 1, 'U1');"
                "insert into dbc_hjkanri (hj_hoid, hj_kaid, hj_shuyaku) values (1, 2, 10), (1, 3, 0);"))
        << fx.error();
    // Index 3 is the raw position of the balance-sheet breakdown. With setting 7040 at 1 it lands
    // on row 8 instead of being handed off.
    key = store_sitei({{4170, 0, 1}, {4200, 3, 1}});
    ASSERT_FALSE(key.empty());
  }
  // The answer is removed first, so that it cannot reply to a box in a later test.
  void TearDown() override {
    unsetenv("NOVIK_ANSWERS");
    Init::TearDown();
  }
  std::string key;
};

TEST_F(BusinessCheck, CancelEndsWithCode1) {
  // The threadsafe style starts the test program anew for the child, which then goes through SetUp
  // itself and takes answer 2 from the environment.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  setenv("NOVIK_ANSWERS", "2", 1);
  EXPECT_EXIT(run(key), ::testing::ExitedWithCode(1), "");
}

TEST_F(BusinessCheck, OkGoesOnWithTheSelectionUnchanged) {
  setenv("NOVIK_ANSWERS", "1", 1);
  run(key);
  std::string log = fx.log_text();
  EXPECT_NE(log.find("確  認: 内訳表に出力しない事業が存在します。"), std::string::npos) << log;
  // With 7040 at 1 the breakdown stays on row 8 and the hand-off flag stays 0; confirming the box
  // changes neither.
  EXPECT_EQ(g_sel_flg[8], 1);
  EXPECT_EQ(g_exec_uchi_bs, 0);
}

TEST_F(BusinessCheck, InconsistentSettingsShowAMessageAndGoOn) {
  // Company 3 now points to unit 99, which dbc_sokatu does not have. That is an inconsistency and
  // no longer a company without a unit, so another text appears.
  ASSERT_TRUE(fx.exec("ofc01", "update dbc_hjkanri set hj_shuyaku = 99 where hj_kaid = 3;")) << fx.error();
  run(key);
  std::string log = fx.log_text();
  EXPECT_NE(log.find("事業の内訳出力設定内容に不整合があります。"), std::string::npos) << log;
  EXPECT_EQ(g_sel_flg[8], 1);
}

TEST_F(BusinessCheck, NoBreakdownSelectedNoCheck) {
  // Replaces the key from SetUp. Raw position 1 is no breakdown, so the check is skipped although
  // company 3 still has no unit.
  key = store_sitei({{4170, 0, 1}, {4200, 1, 1}});
  // Answer 2 would end the process with code 1 if the box came up, so reaching the next check is
  // part of the proof.
  setenv("NOVIK_ANSWERS", "2", 1);
  run(key);  // returns: no box was asked
  EXPECT_EQ(fx.log_text().find("確  認"), std::string::npos);
}

}  // namespace
