#include <cstring>
#include <string>

#include "lists_common.h"
#include "novik_conn.h"

using namespace lists_test;
using novik::fixture::Corp;

namespace {

class Lists : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fx.ok()) << fx.error();
    g_syskind = 11;
    g_kkijyun = 1;
    g_kikan = 12;
  }
  void TearDown() override {
    free_kszteki();
    free_shuzai();
    free_hozai();
    free_hjkanri();
    RdbRelease();
    novik::conn::reset_syscalls();
  }
  Corp fx;
};

TEST_F(Lists, StatementLinesKeepTheirOwnNotes) {
  ASSERT_TRUE(fx.exec("ofc01",
                      line(41, 1, "A1", 21, "現金預金") + line(41, 2, "A2", 21, "普通預金") +
                          line(41, 3, "A3", 1, "") + line(42, 1, "B1", 21, "未払金") + line(12, 1, "X1", 21, "他") +
                          note(41, "0", "A2", "", "2", "運転資金として") +
                          note(41, "1", "A2", "", "4", "勘定科目の注記") +
                          note(41, "0", "A3", "", "4", "罫線だけの行") +
                          note(42, "1", "B1", "", "3", "科目の注記だけ")));
  ASSERT_EQ(RdbConnect(Corp::name("ofc01").c_str()), 0);
  DAT_KSZTEKI* list = nullptr;
  int n = Dba_kszteki_tenkai("ofc01@fx", "0", "1", &list);
  ASSERT_EQ(n, 4);
  ASSERT_NE(list, nullptr);
  // no note: empty note fields
  EXPECT_STREQ(list[0].qk_kscode, "A1");
  EXPECT_STREQ(list[0].qz_outflg, "");
  EXPECT_STREQ(list[0].qz_tekiyo, "");
  // own note wins over the account note of the same code
  EXPECT_STREQ(list[1].qk_kscode, "A2");
  EXPECT_STREQ(list[1].qz_outflg, "2");
  EXPECT_EQ(std::string(list[1].qz_tekiyo), sj("運転資金として"));
  EXPECT_EQ(std::string(list[1].qk_name), sj("普通預金"));
  // a rule-only line prints no note whatever its note says
  EXPECT_STREQ(list[2].qk_kscode, "A3");
  EXPECT_STREQ(list[2].qz_outflg, "1");
  EXPECT_STREQ(list[2].qz_tekiflg, "0");
  EXPECT_STREQ(list[2].qz_tekiyo, "");
  // a line whose only note belongs to its account still prints, without a note
  EXPECT_STREQ(list[3].qk_kscode, "B1");
  EXPECT_EQ(list[3].qk_chohyo, 42);
  EXPECT_STREQ(list[3].qz_outflg, "");
  EXPECT_STREQ(list[3].qz_tekiyo2, "");

  // a second build after a free reads the same lines; the free clears the count
  free_kszteki();
  EXPECT_EQ(Dba_kszteki_tenkai("ofc01@fx", "0", "1", &list), 4);

  // the statement kept from the first call does not outlive its connection
  free_kszteki();
  RdbRelease();
  ASSERT_EQ(RdbConnect(Corp::name("ofc01").c_str()), 0);
  EXPECT_EQ(Dba_kszteki_tenkai("ofc01@fx", "0", "1", &list), 4);
}

TEST_F(Lists, NoteCountsByKindLevelAndCheckedArguments) {
  std::string sql;
  for (int lv = 1; lv <= 4; ++lv) sql += note(41, "0", "L" + std::to_string(lv), "", std::to_string(lv), "x");
  sql += note(41, "2", "M1", "S1", "4", "sub") + note(42, "2", "M1", "S2", "2", "sub");
  ASSERT_TRUE(fx.exec("ofc01", sql));
  ASSERT_EQ(RdbConnect(Corp::name("ofc01").c_str()), 0);
  struct {
    const char* kind;
    short part;
    int mask;
    int want;
  } cases[] = {
      {"", 41, 0, 5}, {"", 41, 14, 4}, {"", 41, 8, 2}, {"", 41, 1, 1}, {"2", 41, 0, 1}, {"2", 42, 0, 1},
      {"2", 42, 8, 0}, {"0", 41, 3, 2},
  };
  for (auto& c : cases)
    EXPECT_EQ(Dba_cnt_kszteki("ofc01@fx", "0", "1", c.kind, c.part, c.mask), c.want)
        << c.kind << " " << c.part << " " << c.mask;
  // another company's notes through its owner prefix
  ASSERT_TRUE(fx.exec("ka01", note(41, "0", "K1", "", "4", "ka01")));
  EXPECT_EQ(Dba_cnt_kszteki("ka01@fx", "0", "1", "", 41, 8), 1);

  // nothing that is not a plain value reaches the SQL text
  fx.clear_log();
  EXPECT_EQ(Dba_cnt_kszteki("ofc01@fx", "0' or '1'='1", "1", "", 41, 0), 0);
  EXPECT_EQ(Dba_cnt_kszteki("ofc01@fx", "0", "1", "2' or 'a'='a", 41, 0), 0);
  EXPECT_EQ(Dba_cnt_kszteki("x;drop@fx", "0", "1", "", 41, 0), 0);
  EXPECT_EQ(Dba_cnt_kmhojyo("TWELVECHARSX@fx"), 0);
  std::string log = fx.log_text();
  EXPECT_NE(log.find("Dba_cnt_kszteki\targument"), std::string::npos) << log;
  EXPECT_NE(log.find("Dba_cnt_kszteki\towner"), std::string::npos) << log;
  EXPECT_NE(log.find("Dba_cnt_kmhojyo\towner"), std::string::npos) << log;
}

TEST_F(Lists, MainAndSubAccountsWithNotesAndBalances) {
  ASSERT_TRUE(fx.exec("ofc01",
                      // cash summed into two lines: two rows; the deposit has no note
                      main_account("111", "現金", 1) + main_account("112", "普通預金", 2) +
                          main_account("211", "未払金", 3, "2") + main_account("299", "使わない科目", 4, "2", "1") +
                          account(41, "A1", "111") + account(41, "A2", "111") + account(41, "A2", "112") +
                          account(42, "B1", "211") + account(42, "B1", "299") +
                          sub_account("112", "001", "みらい銀行本店") + sub_account("112", "002", "みらい銀行駅前") +
                          note(41, "1", "111", "", "4", "手元保管分") + note(41, "2", "112", "002", "4", "決済用") +
                          note(41, "0", "A2", "", "4", "line") +
                          balance(1, "111", "", 0, 500, 100) + balance(1, "111", "", 12, 50, 0) +
                          balance(1, "111", "", 14, 7, 0) + balance(1, "211", "", 0, 20, 80) +
                          balance(1, "299", "", 0, 999, 0) + balance(2, "112", "002", 0, 300, 0)));
  ASSERT_EQ(RdbConnect(Corp::name("ofc01").c_str()), 0);
  tekiyo_tenkai("dbdcm", "ofc01@fx", 0, 1, 5070, nullptr, 0);

  ASSERT_EQ(get_shuzai_cnt(), 5);
  DAT_SHUZAI* s = get_shuzai_ptr();
  EXPECT_STREQ(s[0].km_mcode, "111");
  EXPECT_STREQ(s[1].km_mcode, "111");
  EXPECT_NE(std::string(s[0].qs_kscode), std::string(s[1].qs_kscode));
  EXPECT_STREQ(s[0].qz_outflg, "4");
  EXPECT_EQ(std::string(s[0].qz_tekiyo), sj("手元保管分"));
  EXPECT_STREQ(s[2].km_mcode, "112");
  EXPECT_STREQ(s[2].qz_outflg, "3");  // no note of its own
  EXPECT_STREQ(s[2].qz_tekiflg, "0");
  EXPECT_EQ(std::string(get_shuzai_karikasi("211")), "2");
  EXPECT_EQ(std::string(get_shuzai_karikasi("999")), "");

  ASSERT_EQ(get_hojo_cnt(), 2);
  DAT_HOJO* h = get_hojo_ptr();
  EXPECT_STREQ(h[0].km_scode, "001");
  EXPECT_STREQ(h[0].ho_owner, "ofc01");
  set_hojo_tekiyo(0);
  set_hojo_tekiyo(1);
  EXPECT_STREQ(h[0].qz_outflg, "0");
  EXPECT_STREQ(h[1].qz_outflg, "4");
  EXPECT_EQ(std::string(h[1].qz_tekiyo), sj("決済用"));

  set_zandaka("ofc01@fx");
  // period 12: pairs 0..12 and 14, debit side
  EXPECT_DOUBLE_EQ(s[0].sz_zandaka, 400 + 50 + 7);
  EXPECT_DOUBLE_EQ(s[1].sz_zandaka, 457);
  EXPECT_DOUBLE_EQ(s[3].sz_zandaka, 60);  // credit side: second - first
  EXPECT_DOUBLE_EQ(s[4].sz_zandaka, 0);   // an account without balance
  EXPECT_DOUBLE_EQ(h[1].ho_zandaka, 300);

  // a second build after a free
  free_shuzai();
  free_hozai();
  EXPECT_EQ(get_shuzai_cnt(), 0);
  EXPECT_EQ(get_hojo_ptr(), nullptr);
  DAT_SHUZAI* again = nullptr;
  EXPECT_EQ(Dba_shuzai_tenkai("ofc01@fx", "0", "1", &again), 5);
}

TEST_F(Lists, SubAccountsOfEveryCompanyOfTheCorporation) {
  // more companies than the database layer can attach at once
  std::string dcm;
  dcm += "insert into dbc_sokatu (ss_hoid, ss_shuyaku, ss_out, ss_name) values (1, 10, 1, '東部'), (1, 0, 9, 'なし');\n";
  int expected = 0;
  for (int i = 1; i <= 12; ++i) {
    char owner[8];
    std::snprintf(owner, sizeof owner, "ka%02d", i);
    if (i > 2) {
      ASSERT_TRUE(fx.add_owner(owner)) << fx.error();
    }
    int unit = i == 5 ? 0 : 10;  // company 5 belongs to no summary unit
    dcm += "insert into dbc_hjkanri (hj_hoid, hj_kaid, hj_shuyaku) values (1, " + std::to_string(i) + ", " +
           std::to_string(unit) + ");\n";
    dcm += "insert into dbc_ckaisha (ck_kaid, ck_kaishacd, ck_kaishanm) values (" + std::to_string(i) + ", 'C" +
           std::to_string(100 + i) + "', '会社" + std::to_string(i) + "');\n";
    dcm += "insert into dbc_kaikanri (ka_id, ka_dbname) values (" + std::to_string(i) + ", '" + owner + "');\n";
    std::string sql = main_account("112", "普通預金", 1) + account(41, "A1", "112") + sub_account("112", "001", "口座");
    if (i % 2 == 0) sql += sub_account("112", "002", "口座2") + note(41, "2", "112", "002", "4", owner);
    ASSERT_TRUE(fx.exec(owner, sql)) << fx.error();
    if (unit != 0) expected += i % 2 == 0 ? 2 : 1;
  }
  ASSERT_TRUE(fx.exec("dcm", dcm)) << fx.error();
  ASSERT_EQ(RdbConnect(Corp::name("dcm").c_str()), 0);
  int hoid = 1;
  Hjkanri_tenkai(&hoid);
  ASSERT_EQ(get_hjkanri_cnt(), 12);
  DAT_HJKANRI* hj = get_hjkanri_ptr();
  EXPECT_EQ(hj[0].hj_kaid, 1);
  EXPECT_STREQ(hj[0].ka_dbname, "ka01");
  EXPECT_EQ(hj[11].hj_shuyaku, 0);  // the unit with output position 9 comes last
  RdbRelease();

  ASSERT_EQ(RdbConnect(Corp::name("ofc01").c_str()), 0);
  DAT_HOJO* rows = nullptr;
  int n = Dba_hozai_tenkaiall("ofc01@fx", "0", "1", &rows);
  EXPECT_EQ(n, expected);
  ASSERT_NE(rows, nullptr);
  EXPECT_STREQ(rows[0].ho_owner, "ka01");
  EXPECT_STREQ(rows[n - 1].ho_owner, "ka12");
  for (int i = 0; i < n; ++i) EXPECT_STRNE(rows[i].ho_owner, "ka05");
  // each sub-account takes the note of its own company
  for (int i = 0; i < n; ++i) {
    set_hojo_tekiyo(i);
    if (std::strcmp(rows[i].km_scode, "002") == 0) {
      EXPECT_STREQ(rows[i].qz_tekiyo, rows[i].ho_owner);
    }
  }
}

TEST_F(Lists, MoreRowsThanCountedAreKept) {
  // one sub-account summed into two lines yields two rows, but counts once
  ASSERT_TRUE(fx.exec("ofc01", main_account("112", "普通預金", 1) + account(41, "A1", "112") +
                                   account(41, "A2", "112") + sub_account("112", "001", "口座")));
  ASSERT_EQ(RdbConnect(Corp::name("ofc01").c_str()), 0);
  ASSERT_EQ(Dba_cnt_kmhojyo("ofc01@fx"), 1);
  DAT_HOJO* rows = nullptr;
  EXPECT_EQ(Dba_hozai_tenkai("ofc01@fx", "0", "1", &rows), 2);
}

int g_steps = 0;
int g_fail_after = 0;
int failing_step(sqlite3_stmt* st) {
  if (++g_steps > g_fail_after) return SQLITE_IOERR;
  return sqlite3_step(st);
}

TEST_F(Lists, FailedFetchKeepsTheRowsReadSoFar) {
  std::string dcm = "insert into dbc_sokatu (ss_hoid, ss_shuyaku, ss_out, ss_name) values (1, 10, 1, 'u');\n";
  for (int i = 1; i <= 4; ++i) {
    dcm += "insert into dbc_hjkanri values (1, " + std::to_string(i) + ", 10);\n";
    dcm += "insert into dbc_ckaisha (ck_kaid, ck_kaishacd, ck_kaishanm) values (" + std::to_string(i) + ", 'C" +
           std::to_string(i) + "', 'n');\n";
    dcm += "insert into dbc_kaikanri (ka_id, ka_dbname) values (" + std::to_string(i) + ", 'ka0" +
           std::to_string(i) + "');\n";
  }
  ASSERT_TRUE(fx.exec("dcm", dcm)) << fx.error();
  ASSERT_EQ(RdbConnect(Corp::name("dcm").c_str()), 0);
  g_steps = 0;
  g_fail_after = 2;
  novik::conn::syscalls().step = failing_step;
  fx.clear_log();
  int hoid = 1;
  Hjkanri_tenkai(&hoid);
  novik::conn::reset_syscalls();
  EXPECT_EQ(get_hjkanri_cnt(), 2);
  EXPECT_STREQ(get_hjkanri_ptr()[1].ka_dbname, "ka02");
  EXPECT_NE(fx.log_text().find("Hjkanri_tenkai\tSqlFetch"), std::string::npos) << fx.log_text();
}

TEST(DemoLists, TheDemoOfficeInventoryGetsItsAccountsAndBalances) {
  novik::fixture::Options opt;
  opt.demo_data = true;
  Corp fx(opt);
  ASSERT_TRUE(fx.ok()) << fx.error();
  g_syskind = 11;
  g_kkijyun = 1;
  g_kikan = 12;
  ASSERT_EQ(RdbConnect(Corp::name("ofc01").c_str()), 0);
  tekiyo_tenkai("dbdcm", "ofc01@fx", 0, 1, 5110, nullptr, 0);
  set_zandaka("ofc01@fx");
  ASSERT_GT(get_shuzai_cnt(), 0);
  ASSERT_GT(get_hojo_cnt(), 0);
  auto main_balance = [](const char* mcode) {
    for (int i = 0; i < get_shuzai_cnt(); ++i)
      if (std::strcmp(get_shuzai_ptr()[i].km_mcode, mcode) == 0) return get_shuzai_ptr()[i].sz_zandaka;
    return -1.0;
  };
  auto sub_balance = [](const char* mcode, const char* scode) {
    for (int i = 0; i < get_hojo_cnt(); ++i)
      if (std::strcmp(get_hojo_ptr()[i].km_mcode, mcode) == 0 && std::strcmp(get_hojo_ptr()[i].km_scode, scode) == 0)
        return get_hojo_ptr()[i].ho_zandaka;
    return -1.0;
  };
  // the ordinary deposit and its two bank accounts add up; liabilities count on the credit side
  EXPECT_DOUBLE_EQ(main_balance("1120"), 5800000);
  EXPECT_DOUBLE_EQ(sub_balance("1120", "01") + sub_balance("1120", "02"), 5800000);
  EXPECT_DOUBLE_EQ(main_balance("2110"), 1930000);
  free_shuzai();
  free_hozai();
  RdbRelease();
}

TEST(Zandaka, BalanceThroughThePeriod) {
  DAT_ZANDAKA rec{};
  for (int i = 0; i < 15; ++i) {
    rec.zan_pair[i][0] = static_cast<double>(1 << i);
    rec.zan_pair[i][1] = 0;
  }
  struct {
    int period;
    double want;
  } cases[] = {{0, 1}, {6, 127}, {7, 255 + 16384}, {13, 16383 + 16384}, {14, 127 + 16384}, {15, 0}, {-1, 0}};
  for (auto c : cases) {
    EXPECT_DOUBLE_EQ(get_zandaka(rec, '1', c.period), c.want) << c.period;
    EXPECT_DOUBLE_EQ(get_zandaka(rec, '2', c.period), c.want == 0 ? 0 : -c.want) << c.period;
  }
  DAT_ZANDAKA ex{};
  ex.zan_pair[0][0] = 10, ex.zan_pair[0][1] = 3;
  ex.zan_pair[1][0] = 5, ex.zan_pair[1][1] = 1;
  ex.zan_pair[2][0] = 2, ex.zan_pair[2][1] = 2;
  EXPECT_DOUBLE_EQ(get_zandaka(ex, '1', 2), 11);
  EXPECT_DOUBLE_EQ(get_zandaka(ex, '2', 2), -11);
}

}  // namespace
