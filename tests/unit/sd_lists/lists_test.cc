/*
 * Tests the building of note, statement line, account and company lists and the balances added to
 * them, against SQLite databases filled with rows per test. A test inserts rows, connects to one
 * database at a time, runs a build function and checks the rows through the returned pointer or
 * the get_ functions. The lists, the connection and the period g_kikan are state shared between
 * calls, so a list is freed before it is built afresh. Failures are provoked by replacing the
 * SQLite prepare and step calls or by refusing allocations by label; the log text then shows which
 * place noticed.
 */
#include <cstring>
#include <string>
#include <vector>

#include "lists_common.h"
#include "novik_conn.h"

using namespace lists_test;
using novik::fixture::Corp;

namespace {

// Sets the shared globals before a test and empties the shared lists after it. The free functions
// run for lists a test never built as well, so they must cope with an empty list.
class Lists : public ::testing::Test {
 protected:
  // A fatal failure here makes googletest skip the test body, but TearDown still runs.
  void SetUp() override {
    ASSERT_TRUE(fx.ok()) << fx.error();
    g_syskind = 11;
    g_kkijyun = 1;
    // set_zandaka sums balances up to this period. One test below changes it, so it has to be set
    // again for each test.
    g_kikan = 12;
  }
  void TearDown() override {
    free_kszteki();
    free_shuzai();
    free_hozai();
    free_hjkanri();
    RdbRelease();
    // A test that stops at a failed ASSERT between installing a hook and resetting it would
    // otherwise hand the hook on to the next test.
    novik::conn::reset_syscalls();
  }
  Corp fx;
};

TEST_F(Lists, StatementLinesKeepTheirOwnNotes) {
  // The arguments of note are the form part, the kind, the code, the sub-code, the output level
  // and the text. A2 has a note of kind 0 (the line) and one of kind 1 (the account) under the
  // same code, and the two must not be mixed up.
  ASSERT_TRUE(fx.exec(
      "ofc01",
      line(41, 1, "A1", 21, "現金預金") + line(41, 2, "A2", 21, "普通預金") + line(41, 3, "A3", 1, "") +
          line(42, 1, "B1", 21, "未払金") + line(12, 1, "X1", 21, "他") + line(42, 2, "B2", 21, "預り金") +
          note(42, "2", "B2", "001", "4", "補助の注記") + note(42, "2", "B2", "002", "4", "補助の注記") +
          note(41, "0", "A2", "", "2", "運転資金として", "第二の摘要") +
          note(41, "1", "A2", "", "4", "勘定科目の注記") + note(41, "0", "A3", "", "4", "罫線だけの行") +
          note(42, "1", "B1", "", "3", "科目の注記だけ")));
  ASSERT_EQ(RdbConnect(Corp::name("ofc01").c_str()), 0);
  DAT_KSZTEKI* list = nullptr;
  int n = Dba_kszteki_tenkai("ofc01@fx", "0", "1", &list);
  // Three lines of part 41 and two of part 42. The line of part 12 is in the table too, but does
  // not belong to this list.
  ASSERT_EQ(n, 5);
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
  EXPECT_STREQ(list[1].qz_tekiyo2, "");  // outside second-note mode
  // a rule-only line prints no note whatever its note says
  EXPECT_STREQ(list[2].qk_kscode, "A3");
  // The note of A3 was stored with level 4, yet the row shows 1 and no text. A3 differs from its
  // neighbours in being a line of kind 1, not 21.
  EXPECT_STREQ(list[2].qz_outflg, "1");
  EXPECT_STREQ(list[2].qz_tekiflg, "0");
  EXPECT_STREQ(list[2].qz_tekiyo, "");
  // a line whose only note belongs to its account still prints, without a note
  EXPECT_STREQ(list[3].qk_kscode, "B1");
  EXPECT_EQ(list[3].qk_chohyo, 42);
  EXPECT_STREQ(list[3].qz_outflg, "");
  EXPECT_STREQ(list[3].qz_tekiyo2, "");
  // the same for the last line, whose only notes belong to its sub-accounts
  EXPECT_STREQ(list[4].qk_kscode, "B2");
  EXPECT_STREQ(list[4].qz_outflg, "");
  EXPECT_STREQ(list[4].qz_tekiyo, "");

  // a second build after a free reads the same lines; the free clears the count
  free_kszteki();
  EXPECT_EQ(Dba_kszteki_tenkai("ofc01@fx", "0", "1", &list), 5);

  // the statement kept from the first call does not outlive its connection
  free_kszteki();
  RdbRelease();
  // A prepared SQLite statement belongs to the connection that prepared it, so after this new
  // connection the build has to prepare its text again instead of reusing the kept one.
  ASSERT_EQ(RdbConnect(Corp::name("ofc01").c_str()), 0);
  EXPECT_EQ(Dba_kszteki_tenkai("ofc01@fx", "0", "1", &list), 5);
}

TEST_F(Lists, NoteCountsByKindLevelAndCheckedArguments) {
  std::string sql;
  // Part 41 gets one note of kind 0 at each of the levels 1 to 4. With the sub-account note at
  // level 4 added next, it holds five notes.
  for (int lv = 1; lv <= 4; ++lv) sql += note(41, "0", "L" + std::to_string(lv), "", std::to_string(lv), "x");
  sql += note(41, "2", "M1", "S1", "4", "sub") + note(42, "2", "M1", "S2", "2", "sub");
  ASSERT_TRUE(fx.exec("ofc01", sql));
  ASSERT_EQ(RdbConnect(Corp::name("ofc01").c_str()), 0);
  // Bit n-1 of the mask selects level n, and mask 0 sets no condition on the level. Mask 14 is 2 +
  // 4 + 8, so levels 2, 3 and 4: L2, L3, L4 and the sub-account note S1 make 4. Mask 3 with kind 0
  // leaves L1 and L2. An empty kind counts the kinds together.
  struct {
    const char* kind;
    short part;
    int mask;
    int want;
  } cases[] = {
      {"", 41, 0, 5},  {"", 41, 14, 4}, {"", 41, 8, 2},  {"", 41, 1, 1},
      {"2", 41, 0, 1}, {"2", 42, 0, 1}, {"2", 42, 8, 0}, {"0", 41, 3, 2},
  };
  for (auto& c : cases)
    EXPECT_EQ(Dba_cnt_kszteki("ofc01@fx", "0", "1", c.kind, c.part, c.mask), c.want)
        << c.kind << " " << c.part << " " << c.mask;
  // another company's notes through its owner prefix
  ASSERT_TRUE(fx.exec("ka01", note(41, "0", "K1", "", "4", "ka01")));
  // The connection is still the one to ofc01; only the owner argument names the other database.
  EXPECT_EQ(Dba_cnt_kszteki("ka01@fx", "0", "1", "", 41, 8), 1);

  // nothing that is not a plain value reaches the SQL text
  fx.clear_log();
  EXPECT_EQ(Dba_cnt_kszteki("ofc01@fx", "0' or '1'='1", "1", "", 41, 0), 0);
  EXPECT_EQ(Dba_cnt_kszteki("ofc01@fx", "0", "1", "2' or 'a'='a", 41, 0), 0);
  EXPECT_EQ(Dba_cnt_kszteki("x;drop@fx", "0", "1", "", 41, 0), 0);
  // This owner is made of capital letters only and is still refused; the last but one test shows
  // that a database name of eleven characters has to come through whole.
  EXPECT_EQ(Dba_cnt_kmhojyo("TWELVECHARSX@fx"), 0);
  std::string log = fx.log_text();
  // The log separates a refused type, pattern or kind from a refused owner. A refused call returns
  // 0, the same as a count that found nothing, so only the log tells them apart.
  EXPECT_NE(log.find("Dba_cnt_kszteki\targument"), std::string::npos) << log;
  EXPECT_NE(log.find("Dba_cnt_kszteki\towner"), std::string::npos) << log;
  EXPECT_NE(log.find("Dba_cnt_kmhojyo\towner"), std::string::npos) << log;
}

TEST_F(Lists, MainAndSubAccountsWithNotesAndBalances) {
  ASSERT_TRUE(fx.exec(
      "ofc01",
      // cash summed into two lines: two rows; the deposit has no note
      main_account("111", "現金", 1) + main_account("112", "普通預金", 2) +
          main_account("211", "未払金", 3, "2") + main_account("299", "使わない科目", 4, "2", "1") +
          account(41, "A1", "111") + account(41, "A2", "111") + account(41, "A2", "112") +
          account(42, "B1", "211") + account(42, "B1", "299") + sub_account("112", "001", "みらい銀行本店") +
          sub_account("112", "002", "みらい銀行駅前") + note(41, "1", "111", "", "4", "手元保管分", "二") +
          note(41, "2", "112", "002", "4", "決済用", "二") + note(41, "0", "A2", "", "4", "line") +
          balance(1, "111", "", 0, 500, 100) + balance(1, "111", "", 12, 50, 0) +
          balance(1, "111", "", 14, 7, 0) + balance(1, "211", "", 0, 20, 80) +
          balance(1, "299", "", 0, 999, 0) + balance(2, "112", "002", 0, 300, 0)));
  ASSERT_EQ(RdbConnect(Corp::name("ofc01").c_str()), 0);
  // The line note of A2 at level 4 is what makes this call build the sub-accounts as well as the
  // main accounts.
  tekiyo_tenkai("dbdcm", "ofc01@fx", 0, 1, 5070, nullptr, 0);

  // One row per pairing of account and line, not per account: 111 in A1, 111 in A2, 112 in A2, 211
  // in B1 and 299 in B1.
  ASSERT_EQ(get_shuzai_cnt(), 5);
  DAT_SHUZAI* s = get_shuzai_ptr();
  EXPECT_STREQ(s[0].km_mcode, "111");
  EXPECT_STREQ(s[1].km_mcode, "111");
  // The order of the two lines of 111 is left open; the rows only have to stand for different
  // lines.
  EXPECT_NE(std::string(s[0].qs_kscode), std::string(s[1].qs_kscode));
  EXPECT_STREQ(s[0].qz_outflg, "4");
  EXPECT_EQ(std::string(s[0].qz_tekiyo), sj("手元保管分"));
  EXPECT_STREQ(s[0].qz_tekiyo2, "");  // outside second-note mode
  EXPECT_STREQ(s[2].km_mcode, "112");
  // A main account without a note gets level 3 and flag 0, whereas a statement line without one
  // keeps empty fields and a sub-account gets level 0. Code that reads these fields cannot use one
  // test for all three lists.
  EXPECT_STREQ(s[2].qz_outflg, "3");  // no note of its own
  EXPECT_STREQ(s[2].qz_tekiflg, "0");
  EXPECT_EQ(std::string(get_shuzai_karikasi("211")), "2");
  // A code that is not in the built list gives an empty text, not a null pointer or a default
  // side.
  EXPECT_EQ(std::string(get_shuzai_karikasi("999")), "");

  ASSERT_EQ(get_hojo_cnt(), 2);
  DAT_HOJO* h = get_hojo_ptr();
  EXPECT_STREQ(h[0].km_scode, "001");
  EXPECT_STREQ(h[0].ho_owner, "ofc01");
  // Fills the note fields of the row with this index, so it runs before those fields are checked.
  set_hojo_tekiyo(0);
  set_hojo_tekiyo(1);
  EXPECT_STREQ(h[0].qz_outflg, "0");
  EXPECT_STREQ(h[1].qz_outflg, "4");
  EXPECT_EQ(std::string(h[1].qz_tekiyo), sj("決済用"));
  EXPECT_STREQ(h[1].qz_tekiyo2, "");

  set_zandaka("ofc01@fx");
  // period 12: pairs 0..12 and 14, debit side
  EXPECT_DOUBLE_EQ(s[0].sz_zandaka, 400 + 50 + 7);
  // Both rows of 111 carry the full balance; it is not divided between the two lines.
  EXPECT_DOUBLE_EQ(s[1].sz_zandaka, 457);
  EXPECT_DOUBLE_EQ(s[3].sz_zandaka, 60);  // credit side: second - first
  // Account 299 is listed, but the 999 stored for it does not arrive. It is the one account here
  // created with a fifth argument of "1".
  EXPECT_DOUBLE_EQ(s[4].sz_zandaka, 0);   // an account without balance
  EXPECT_DOUBLE_EQ(h[1].ho_zandaka, 300);

  // a second build after a free
  free_shuzai();
  free_hozai();
  EXPECT_EQ(get_shuzai_cnt(), 0);
  EXPECT_EQ(get_hojo_ptr(), nullptr);
  DAT_SHUZAI* again = nullptr;
  // Called directly this time, without tekiyo_tenkai, and it must give the same five rows.
  EXPECT_EQ(Dba_shuzai_tenkai("ofc01@fx", "0", "1", &again), 5);
}

TEST_F(Lists, SubAccountsOfEveryCompanyOfTheCorporation) {
  // more companies than the database layer can attach at once
  std::string dcm;
  dcm +=
      "insert into dbc_sokatu (ss_hoid, ss_shuyaku, ss_out, ss_name) values (1, 10, 1, '東部'), (1, 0, 9, "
      "'なし');\n";
  // Grows to 17: the six even companies bring two sub-accounts each, and the odd ones without
  // company 5 bring one each, 12 + 5.
  int expected = 0;
  // SQLite attaches at most ten databases to a connection by default, so a build that attached one
  // after another without detaching would stop before company 12.
  for (int i = 1; i <= 12; ++i) {
    char owner[8];
    std::snprintf(owner, sizeof owner, "ka%02d", i);
    // The other tests write to ka01 and ka02 without adding them, so only the further owners have
    // to be created.
    if (i > 2) {
      ASSERT_TRUE(fx.add_owner(owner)) << fx.error();
    }
    int unit = i == 5 ? 0 : 10;  // company 5 belongs to no summary unit
    dcm += "insert into dbc_hjkanri (hj_hoid, hj_kaid, hj_shuyaku) values (1, " + std::to_string(i) + ", " +
           std::to_string(unit) + ");\n";
    dcm += "insert into dbc_ckaisha (ck_kaid, ck_kaishacd, ck_kaishanm) values (" + std::to_string(i) +
           ", 'C" + std::to_string(100 + i) + "', '会社" + std::to_string(i) + "');\n";
    dcm +=
        "insert into dbc_kaikanri (ka_id, ka_dbname) values (" + std::to_string(i) + ", '" + owner + "');\n";
    std::string sql =
        main_account("112", "普通預金", 1) + account(41, "A1", "112") + sub_account("112", "001", "口座");
    // The note text is the company's own database name. All companies use the same account codes,
    // so only this text shows whether a note was taken from the wrong company.
    if (i % 2 == 0) sql += sub_account("112", "002", "口座2") + note(41, "2", "112", "002", "4", owner);
    ASSERT_TRUE(fx.exec(owner, sql)) << fx.error();
    if (unit != 0) expected += i % 2 == 0 ? 2 : 1;
  }
  ASSERT_TRUE(fx.exec("dcm", dcm)) << fx.error();
  ASSERT_EQ(RdbConnect(Corp::name("dcm").c_str()), 0);
  int hoid = 1;
  Hjkanri_tenkai(&hoid);
  // Company 5 is in this list, because its unit 0 has a row of its own in dbc_sokatu. It is left
  // out only later, when the sub-accounts are gathered.
  ASSERT_EQ(get_hjkanri_cnt(), 12);
  DAT_HJKANRI* hj = get_hjkanri_ptr();
  EXPECT_EQ(hj[0].hj_kaid, 1);
  EXPECT_STREQ(hj[0].ka_dbname, "ka01");
  EXPECT_EQ(hj[11].hj_shuyaku, 0);  // the unit with output position 9 comes last
  RdbRelease();

  // The company list was read over a connection to dcm; the account lists are built over one to
  // the office, so the connection is changed in between.
  ASSERT_EQ(RdbConnect(Corp::name("ofc01").c_str()), 0);
  DAT_HOJO* rows = nullptr;
  int n = Dba_hozai_tenkaiall("ofc01@fx", "0", "1", &rows);
  EXPECT_EQ(n, expected);
  ASSERT_NE(rows, nullptr);
  EXPECT_STREQ(rows[0].ho_owner, "ka01");
  EXPECT_STREQ(rows[n - 1].ho_owner, "ka12");
  // The rows follow the order of the companies, which is why the first and last owners can be
  // checked by position, while a row of company 5 could stand anywhere.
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
  // The count looks at sub-accounts, the build at sub-accounts joined to lines. The count is
  // therefore no upper bound for the rows, and an array fixed at one row would lose the second or
  // write past its end.
  ASSERT_EQ(Dba_cnt_kmhojyo("ofc01@fx"), 1);
  DAT_HOJO* rows = nullptr;
  EXPECT_EQ(Dba_hozai_tenkai("ofc01@fx", "0", "1", &rows), 2);
}

int g_steps = 0;
int g_fail_after = 0;
// Stands in for sqlite3_step. The counter covers steps of any statement: the first g_fail_after
// calls pass through, and every later one fails until the hook is reset.
int failing_step(sqlite3_stmt* st) {
  if (++g_steps > g_fail_after) return SQLITE_IOERR;
  return sqlite3_step(st);
}

TEST_F(Lists, FailedFetchKeepsTheRowsReadSoFar) {
  std::string dcm = "insert into dbc_sokatu (ss_hoid, ss_shuyaku, ss_out, ss_name) values (1, 10, 1, 'u');\n";
  for (int i = 1; i <= 4; ++i) {
    dcm += "insert into dbc_hjkanri values (1, " + std::to_string(i) + ", 10);\n";
    dcm += "insert into dbc_ckaisha (ck_kaid, ck_kaishacd, ck_kaishanm) values (" + std::to_string(i) +
           ", 'C" + std::to_string(i) + "', 'n');\n";
    dcm += "insert into dbc_kaikanri (ka_id, ka_dbname) values (" + std::to_string(i) + ", 'ka0" +
           std::to_string(i) + "');\n";
  }
  ASSERT_TRUE(fx.exec("dcm", dcm)) << fx.error();
  ASSERT_EQ(RdbConnect(Corp::name("dcm").c_str()), 0);
  g_steps = 0;
  // Steps one and two deliver companies 1 and 2 and the third fails, so two of four rows are left.
  // This holds only while Hjkanri_tenkai steps no other statement before its list; one more would
  // shift the numbers.
  g_fail_after = 2;
  novik::conn::syscalls().step = failing_step;
  fx.clear_log();
  int hoid = 1;
  Hjkanri_tenkai(&hoid);
  // Reset before the checks, so that nothing after the build meets the failing step.
  novik::conn::reset_syscalls();
  EXPECT_EQ(get_hjkanri_cnt(), 2);
  // The last row before the failure must be complete, not just counted.
  EXPECT_STREQ(get_hjkanri_ptr()[1].ka_dbname, "ka02");
  EXPECT_NE(fx.log_text().find("Hjkanri_tenkai\tSqlFetch"), std::string::npos) << fx.log_text();
}

// SQL texts as prepared, and a step that fails for one statement after a
// number of rows.
std::vector<std::string> g_prepared;
// Records the text and passes the call on unchanged, so the code under test runs as usual. The
// check for null is needed because a std::string must not be made from a null pointer.
int capture_prepare(sqlite3* db, const char* sql, int n, sqlite3_stmt** st, const char** tail) {
  g_prepared.emplace_back(sql ? sql : "");
  return sqlite3_prepare_v2(db, sql, n, st, tail);
}
std::string g_fail_marker;
int g_fail_rows = 0;
int g_marked_steps = 0;
// Fails only statements whose text contains g_fail_marker; others run on undisturbed. With
// g_fail_rows at 2, the marked steps one and two pass and the third returns an error. An empty
// marker has to be excluded first, since strstr finds an empty text in any string.
int fail_marked_step(sqlite3_stmt* st) {
  const char* sql = sqlite3_sql(st);
  if (!g_fail_marker.empty() && sql != nullptr && std::strstr(sql, g_fail_marker.c_str()) != nullptr &&
      ++g_marked_steps > g_fail_rows)
    return SQLITE_IOERR;
  return sqlite3_step(st);
}

int count_prepared(const std::string& part) {
  int n = 0;
  // A statement adds at most 1, however often the text occurs in it.
  for (auto& s : g_prepared) n += s.find(part) != std::string::npos;
  return n;
}

TEST_F(Lists, NoteCountTextsAsWritten) {
  ASSERT_EQ(RdbConnect(Corp::name("ofc01").c_str()), 0);
  // The texts are compared character by character, including the two spaces before where, so a
  // change of layout in the query shows up here as well.
  const std::string head =
      "select count(*) from ofc01.dbr_kszteki  where qz_type = '0' and qz_ptrcode = '1' and qz_chohyo = ";
  // Mask 5 is 1 + 4 and must become the levels 1 and 3; mask 0 must leave out the whole level
  // condition. The kind, if given, comes before the levels.
  struct {
    const char* kind;
    short part;
    int mask;
    std::string tail;
  } cases[] = {
      {"", 41, 14, "41 and qz_outflg in (2, 3, 4) "},
      {"", 42, 8, "42 and qz_outflg in (4) "},
      {"", 41, 0, "41"},
      {"2", 42, 0, "42 and qz_kamoku = '2'"},
      {"1", 41, 15, "41 and qz_kamoku = '1' and qz_outflg in (1, 2, 3, 4) "},
      {"", 41, 5, "41 and qz_outflg in (1, 3) "},
  };
  for (auto& c : cases) {
    g_prepared.clear();
    // Installed after the connection is made and taken out right after the call, so the list holds
    // only what the count itself prepares.
    novik::conn::syscalls().prepare_v2 = capture_prepare;
    Dba_cnt_kszteki("ofc01@fx", "0", "1", c.kind, c.part, c.mask);
    novik::conn::reset_syscalls();
    ASSERT_EQ(g_prepared.size(), 1u) << c.mask;
    EXPECT_EQ(g_prepared[0], head + c.tail);
  }
  // type and pattern are decimal texts of ints; nothing else is written
  for (const char* bad : {"", "-", "1a", " 1", "99999999999", "2147483648"}) {
    g_prepared.clear();
    novik::conn::syscalls().prepare_v2 = capture_prepare;
    EXPECT_EQ(Dba_cnt_kszteki("ofc01@fx", bad, "1", "", 41, 0), 0) << bad;
    EXPECT_EQ(Dba_cnt_kszteki("ofc01@fx", "0", bad, "", 41, 0), 0) << bad;
    novik::conn::reset_syscalls();
    // Returning 0 is not enough, as an empty table would give that too; no statement may have been
    // prepared at all.
    EXPECT_TRUE(g_prepared.empty()) << bad;
  }
  g_prepared.clear();
  novik::conn::syscalls().prepare_v2 = capture_prepare;
  // The smallest int is the other edge and must be accepted, minus sign included.
  Dba_cnt_kszteki("ofc01@fx", "-2147483648", "12", "", 41, 0);
  novik::conn::reset_syscalls();
  ASSERT_EQ(g_prepared.size(), 1u);
  EXPECT_NE(g_prepared[0].find("qz_type = '-2147483648' and qz_ptrcode = '12'"), std::string::npos);
}

// Which account lists tekiyo_tenkai builds, by the notes of the office and
// of the companies and by the requesting program.
TEST_F(Lists, TekiyoTenkaiBuildsTheListsTheNotesAskFor) {
  // One line, one main account and one sub-account in both databases, so a built sub-account list
  // has a single row and its owner tells which database it came from.
  const std::string accounts = main_account("112", "普通預金", 1) + account(41, "A1", "112") +
                               sub_account("112", "001", "口座") + line(41, 1, "A1", 21, "普通預金");
  ASSERT_TRUE(fx.exec("ofc01", accounts));
  ASSERT_TRUE(fx.exec("ka01", accounts));
  ASSERT_TRUE(
      fx.exec("dcm",
              "insert into dbc_sokatu (ss_hoid, ss_shuyaku, ss_out, ss_name) values (1, 10, 1, 'u');\n"
              "insert into dbc_hjkanri (hj_hoid, hj_kaid, hj_shuyaku) values (1, 1, 10);\n"
              "insert into dbc_ckaisha (ck_kaid, ck_kaishacd, ck_kaishanm) values (1, 'C1', 'n');\n"
              "insert into dbc_kaikanri (ka_id, ka_dbname) values (1, 'ka01');\n"));
  ASSERT_EQ(RdbConnect(Corp::name("dcm").c_str()), 0);
  int hoid = 1;
  Hjkanri_tenkai(&hoid);
  ASSERT_EQ(get_hjkanri_cnt(), 1);
  RdbRelease();
  ASSERT_EQ(RdbConnect(Corp::name("ofc01").c_str()), 0);

  // The entries below are given data() of these strings, which stays valid only while the strings
  // live and are not changed.
  std::string ofc = Corp::name("ofc01"), ka01 = Corp::name("ka01");
  HJ company{1, 1, 10, ka01.data()};
  HJ no_unit{1, 1, 0, ka01.data()};
  HJ itself{1, 1, 10, ofc.data()};
  // The office alone takes 4 level counts, and a company that is taken into account adds 2. In the
  // fourth case the office has no notes and ka01 has one of level 4: 4 + 2 = 6 counts, no main
  // accounts, and sub-accounts from ka01. The last three cases stay at 4 because of the program,
  // the unit 0 and the office's own name.
  struct {
    const char* what;
    const char* ofc_level;  // level of the office's line note, "" none
    const char* ka_level;   // level of the company's line note, "" none
    int pgm;
    HJ* hj;
    int counts;  // level counts run
    bool main_built;
    const char* sub_owner;  // owner of the sub-account rows, "" none built
  } cases[] = {
      {"no notes", "", "", 5070, nullptr, 4, false, ""},
      {"level 2: main accounts only", "2", "", 5070, nullptr, 4, true, ""},
      {"level 4: sub-accounts too", "4", "", 5070, nullptr, 4, true, "ofc01"},
      {"companies count for the summary programs", "", "4", 5710, &company, 6, false, "ka01"},
      {"not for the other programs", "", "4", 5070, &company, 4, false, ""},
      {"a company in no summary unit is skipped", "", "4", 6000, &no_unit, 4, false, ""},
      {"the office among the companies counts once", "", "4", 5810, &itself, 4, false, ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The notes of the previous case are deleted in both databases first, so the outcome depends
    // on this case alone.
    std::string ofc_notes = "delete from dbr_kszteki;\n", ka_notes = "delete from dbr_kszteki;\n";
    if (*c.ofc_level) ofc_notes += note(41, "0", "A1", "", c.ofc_level, "x");
    if (*c.ka_level) ka_notes += note(41, "0", "A1", "", c.ka_level, "x");
    ASSERT_TRUE(fx.exec("ofc01", ofc_notes));
    ASSERT_TRUE(fx.exec("ka01", ka_notes));
    // Whether a list was built is judged below by its pointer being null, so a list left from the
    // previous case would pass for a new one.
    free_shuzai();
    free_hozai();
    g_prepared.clear();
    novik::conn::syscalls().prepare_v2 = capture_prepare;
    tekiyo_tenkai("dbdcm", ofc.c_str(), 0, 1, c.pgm, c.hj, c.hj ? 1 : 0);
    novik::conn::reset_syscalls();
    // The count of notes writes this condition only for a mask other than 0, which makes it a mark
    // for the level counts.
    EXPECT_EQ(count_prepared(" and qz_outflg in ("), c.counts);
    EXPECT_EQ(get_shuzai_ptr() != nullptr, c.main_built);
    if (*c.sub_owner) {
      ASSERT_EQ(get_hojo_cnt(), 1);
      EXPECT_STREQ(get_hojo_ptr()[0].ho_owner, c.sub_owner);
    } else {
      EXPECT_EQ(get_hojo_ptr(), nullptr);
    }
  }
}

TEST_F(Lists, NoSubAccountsReadsNoNotes) {
  // The note refers to sub-account 001, but no such sub-account exists, so there is something to
  // read if the build went on to the notes.
  ASSERT_TRUE(fx.exec("ofc01", main_account("112", "普通預金", 1) + account(41, "A1", "112") +
                                   note(41, "2", "112", "001", "4", "x")));
  ASSERT_EQ(RdbConnect(Corp::name("ofc01").c_str()), 0);
  // Starting from a real address shows that an empty result leaves the caller's pointer alone;
  // starting from null could not tell that from a null being stored.
  DAT_HOJO sentinel{};
  DAT_HOJO* rows = &sentinel;
  g_prepared.clear();
  novik::conn::syscalls().prepare_v2 = capture_prepare;
  EXPECT_EQ(Dba_hozai_tenkai("ofc01@fx", "0", "1", &rows), 0);
  novik::conn::reset_syscalls();
  EXPECT_EQ(rows, &sentinel);
  EXPECT_EQ(get_hojo_ptr(), nullptr);
  EXPECT_EQ(count_prepared("dbr_kszteki"), 0);
}

// Balances over the companies of a summary: every database adds to the main
// accounts, and only to the sub-accounts read from it.
TEST_F(Lists, BalancesOfEachCompanyGoToItsOwnSubAccounts) {
  // With period 0 only the first pair of a balance record counts, which keeps the sums below to
  // single differences.
  g_kikan = 0;
  // The office's own 1000 must not appear in any total, because set_zandaka is never called for
  // ofc01 in this test; the lists alone add no balances.
  ASSERT_TRUE(fx.exec("ofc01", main_account("112", "普通預金", 1) + account(41, "A1", "112") +
                                   balance(1, "112", "", 0, 1000, 0)));
  const std::string accounts =
      main_account("112", "普通預金", 1) + account(41, "A1", "112") + sub_account("112", "001", "口座");
  // ka01 also has a sub-account of a main account the office does not list
  ASSERT_TRUE(fx.exec("ka01", accounts + main_account("113", "定期預金", 2) + account(41, "A1", "113") +
                                  sub_account("113", "001", "定期") + balance(1, "112", "", 0, 100, 0) +
                                  balance(2, "112", "001", 0, 60, 0) + balance(2, "113", "001", 0, 5, 8)));
  ASSERT_TRUE(
      fx.exec("ka02", accounts + balance(1, "112", "", 0, 30, 0) + balance(2, "112", "001", 0, 20, 0)));
  ASSERT_TRUE(
      fx.exec("dcm",
              "insert into dbc_sokatu (ss_hoid, ss_shuyaku, ss_out, ss_name) values (1, 10, 1, 'u');\n"
              "insert into dbc_hjkanri (hj_hoid, hj_kaid, hj_shuyaku) values (1, 1, 10), (1, 2, 10);\n"
              "insert into dbc_ckaisha (ck_kaid, ck_kaishacd, ck_kaishanm) values (1, 'C1', 'a'), "
              "(2, 'C2', 'b');\n"
              "insert into dbc_kaikanri (ka_id, ka_dbname) values (1, 'ka01'), (2, 'ka02');\n"));
  ASSERT_EQ(RdbConnect(Corp::name("dcm").c_str()), 0);
  int hoid = 1;
  Hjkanri_tenkai(&hoid);
  RdbRelease();
  ASSERT_EQ(RdbConnect(Corp::name("ofc01").c_str()), 0);
  DAT_SHUZAI* s = nullptr;
  ASSERT_EQ(Dba_shuzai_tenkai("ofc01@fx", "0", "1", &s), 1);
  DAT_HOJO* h = nullptr;
  // The sub-account of 113 is included although the office does not list 113: ka01 gives two rows
  // and ka02 one.
  ASSERT_EQ(Dba_hozai_tenkaiall("ofc01@fx", "0", "1", &h), 3);
  ASSERT_STREQ(h[0].ho_owner, "ka01");
  ASSERT_STREQ(h[1].ho_owner, "ka01");
  ASSERT_STREQ(h[1].km_mcode, "113");
  ASSERT_STREQ(h[2].ho_owner, "ka02");
  RdbRelease();

  // Running totals after each company. The main account goes from 100 to 100 + 30 = 130, while the
  // rows of ka01 stay at 60 and 8 - 5 = 3 when ka02 is added, and the row of ka02 stays at 0 until
  // its own turn.
  struct {
    const char* owner;
    double main, ka01_112, ka01_113, ka02_112;
  } steps[] = {
      {"ka01", 100, 60, 3, 0},  // 113 is not listed: second minus first
      {"ka02", 130, 60, 3, 20},
  };
  for (auto& st : steps) {
    SCOPED_TRACE(st.owner);
    // The connection and the owner argument name the same company, and both change together from
    // step to step.
    ASSERT_EQ(RdbConnect(Corp::name(st.owner).c_str()), 0);
    set_zandaka(Corp::name(st.owner).c_str());
    RdbRelease();
    EXPECT_DOUBLE_EQ(get_shuzai_ptr()[0].sz_zandaka, st.main);
    EXPECT_DOUBLE_EQ(get_hojo_ptr()[0].ho_zandaka, st.ka01_112);
    EXPECT_DOUBLE_EQ(get_hojo_ptr()[1].ho_zandaka, st.ka01_113);
    EXPECT_DOUBLE_EQ(get_hojo_ptr()[2].ho_zandaka, st.ka02_112);
  }
  // a period outside the record adds nothing
  g_kikan = 15;
  ASSERT_EQ(RdbConnect(Corp::name("ka02").c_str()), 0);
  set_zandaka(Corp::name("ka02").c_str());
  EXPECT_DOUBLE_EQ(get_shuzai_ptr()[0].sz_zandaka, 130);
  EXPECT_DOUBLE_EQ(get_hojo_ptr()[2].ho_zandaka, 20);
}

TEST_F(Lists, CompaniesComeByUnitPositionCodeAndNameJoinedOnEveryTable) {
  // Corporation 8 uses unit number 1 too, so a join on the unit without the corporation would list
  // 101 and 106 twice. Some codes, names and database names end in blanks, which must be gone in
  // the list.
  ASSERT_TRUE(fx.exec(
      "dcm",
      "insert into dbc_sokatu (ss_hoid, ss_shuyaku, ss_out, ss_name) values (7, 1, 2, 'a'), (7, 2, 1, 'b'), "
      "(8, 1, 1, 'c');\n"
      "insert into dbc_hjkanri (hj_hoid, hj_kaid, hj_shuyaku) values (7, 101, 1), (7, 102, 2), (7, 103, 1), "
      "(7, 104, 1), (7, 105, 3), (7, 106, 1), (8, 201, 1);\n"
      "insert into dbc_ckaisha (ck_kaid, ck_kaishacd, ck_kaishanm) values (101, 'C200', '本部  '), "
      "(102, 'C300  ', '支部'), (103, 'C100', 'x'), (105, 'C050', 'y'), (106, 'C200', '分室'), (201, 'C000', "
      "'z');\n"
      "insert into dbc_kaikanri (ka_id, ka_dbname) values (101, 'ka01'), (102, 'ka02  '), (104, 'ka04'), "
      "(105, 'ka05'), (106, 'ka06'), (201, 'ka21');\n"));
  ASSERT_EQ(RdbConnect(Corp::name("dcm").c_str()), 0);
  int hoid = 7;
  Hjkanri_tenkai(&hoid);
  // 103 has no database, 104 no company record, 105 no unit, 201 belongs to another corporation
  struct {
    int kaid;
    short out;
    const char* code;
    const char* db;
  } want[] = {{102, 1, "C300", "ka02"}, {106, 2, "C200", "ka06"}, {101, 2, "C200", "ka01"}};
  // 102 comes first by its position 1 although its code is the highest. 106 and 101 share position
  // and code, so the name decides, and 106 comes before the lower number 101.
  ASSERT_EQ(get_hjkanri_cnt(), 3);
  DAT_HJKANRI* hj = get_hjkanri_ptr();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(hj[i].hj_kaid, want[i].kaid) << i;
    EXPECT_EQ(hj[i].ss_out, want[i].out) << i;
    EXPECT_STREQ(hj[i].ck_kaishacd, want[i].code) << i;
    EXPECT_STREQ(hj[i].ka_dbname, want[i].db) << i;
  }
  EXPECT_EQ(std::string(hj[2].ck_kaishanm), sj("本部"));
  // a corporation without companies
  free_hjkanri();
  EXPECT_EQ(get_hjkanri_cnt(), 0);
  hoid = 9;
  Hjkanri_tenkai(&hoid);
  EXPECT_EQ(get_hjkanri_cnt(), 0);
  // An empty company list still has a pointer, so callers must go by the count and not by null.
  EXPECT_NE(get_hjkanri_ptr(), nullptr);
}

// A fetch that fails in the middle of a list keeps the rows read before it;
// the next build starts afresh.
TEST_F(Lists, FailedFetchMidListKeepsTheRowsSoFar) {
  std::string sql;
  for (int i = 1; i <= 4; ++i) {
    std::string code = "A" + std::to_string(i), m = std::to_string(110 + i);
    // The four sub-accounts all belong to 111, which is summed into A1 only, so each of the three
    // lists has exactly four rows.
    sql += line(41, i, code, 21, "行") + main_account(m, "科目", i) + account(41, code, m) +
           sub_account("111", "00" + std::to_string(i), "口座") + note(41, "1", m, "", "4", "注記");
  }
  ASSERT_TRUE(fx.exec("ofc01", sql));
  ASSERT_EQ(RdbConnect(Corp::name("ofc01").c_str()), 0);
  struct {
    const char* what;
    // Must occur in the statement that reads the list and not in the others the build runs, or
    // steps of those would use up the allowed rows.
    const char* marker;
    int rows;  // rows before the failing fetch
    int (*build)();
    int want;
    const char* log;
    bool kept;  // the statement is kept for later calls
  } cases[] = {
      {"statement lines", "from dbr_kskamoku left outer join", 2,
       [] {
         DAT_KSZTEKI* l = nullptr;
         return Dba_kszteki_tenkai("ofc01@fx", "0", "1", &l);
       },
       2, "Dba_kszteki_tenkai\tSqlFetchPrep\t", true},
      {"main accounts", "from dbr_ksshuyak a,", 3,
       [] {
         DAT_SHUZAI* l = nullptr;
         return Dba_shuzai_tenkai("ofc01@fx", "0", "1", &l);
       },
       3, "Dba_shuzai_tenkai\tSqlFetchPrep\t", false},
      {"sub-accounts", ".dbr_ksshuyak where", 1,
       [] {
         DAT_HOJO* l = nullptr;
         return Dba_hozai_tenkai("ofc01@fx", "0", "1", &l);
       },
       1, "hojo_tenkai\tSqlFetchPrep\t", false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    fx.clear_log();
    g_fail_marker = c.marker;
    g_fail_rows = c.rows;
    g_marked_steps = 0;
    novik::conn::syscalls().step = fail_marked_step;
    int got = c.build();
    novik::conn::reset_syscalls();
    g_fail_marker.clear();
    EXPECT_EQ(got, c.want);
    EXPECT_NE(fx.log_text().find(c.log), std::string::npos) << fx.log_text();
    // Two builds without failure follow. The first must prepare in any case, since a statement
    // that failed is not reused. The second shows the difference: the statement lines use the kept
    // statement, 0 prepared, while the two account lists prepare theirs again.
    for (int round = 0; round < 2; ++round) {
      free_kszteki();
      free_shuzai();
      free_hozai();
      g_prepared.clear();
      novik::conn::syscalls().prepare_v2 = capture_prepare;
      EXPECT_EQ(c.build(), 4) << round;
      novik::conn::reset_syscalls();
      // the failed statement is prepared again; a kept one is not
      EXPECT_EQ(count_prepared(c.marker), round == 1 && c.kept ? 0 : 1) << round;
    }
    free_kszteki();
    free_shuzai();
    free_hozai();
  }

  // a failed note leaves its account without a note
  fx.clear_log();
  g_fail_marker = "qz_kamoku = '1' and qz_kmcode";
  // With no rows allowed, the first step of each note already fails, whatever g_marked_steps still
  // holds from the cases above.
  g_fail_rows = 0;
  novik::conn::syscalls().step = fail_marked_step;
  DAT_SHUZAI* l = nullptr;
  int n = Dba_shuzai_tenkai("ofc01@fx", "0", "1", &l);
  novik::conn::reset_syscalls();
  g_fail_marker.clear();
  ASSERT_EQ(n, 4);
  for (int i = 0; i < n; ++i) {
    // The same fields as for an account that has no note, though all four have one; the failure
    // can only be seen in the log.
    EXPECT_STREQ(l[i].qz_outflg, "3") << i;
    EXPECT_STREQ(l[i].qz_tekiflg, "0") << i;
    EXPECT_STREQ(l[i].qz_tekiyo, "") << i;
  }
  EXPECT_NE(fx.log_text().find("Dba_shuzai_tenkai\tSqlExecute(2)"), std::string::npos) << fx.log_text();
}

// The Lists fixture makes its databases with default options. This test needs the demo data, so it
// creates its own, sets the globals itself and releases everything at its end.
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
  // Looks up the first row with this code. A missing account gives -1, which cannot be taken for
  // one of the positive amounts expected below, as a 0 might be taken for an empty balance.
  auto main_balance = [](const char* mcode) {
    for (int i = 0; i < get_shuzai_cnt(); ++i)
      if (std::strcmp(get_shuzai_ptr()[i].km_mcode, mcode) == 0) return get_shuzai_ptr()[i].sz_zandaka;
    return -1.0;
  };
  auto sub_balance = [](const char* mcode, const char* scode) {
    for (int i = 0; i < get_hojo_cnt(); ++i)
      if (std::strcmp(get_hojo_ptr()[i].km_mcode, mcode) == 0 &&
          std::strcmp(get_hojo_ptr()[i].km_scode, scode) == 0)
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
    // Pair i holds 2 to the power of i, so a sum shows exactly which pairs went into it.
    rec.zan_pair[i][0] = static_cast<double>(1 << i);
    rec.zan_pair[i][1] = 0;
  }
  // Up to period 6 the pairs 0 to the period add up: 1 + 2 + ... + 64 = 127. From 7 to 13 pair 14
  // is added as well, so 7 gives 255 + 16384. Period 14 takes pairs 0 to 6 and pair 14, without 7
  // to 13. Below 0 and above 14 the balance is 0.
  struct {
    int period;
    double want;
  } cases[] = {{0, 1}, {6, 127}, {7, 255 + 16384}, {13, 16383 + 16384}, {14, 127 + 16384}, {15, 0}, {-1, 0}};
  for (auto c : cases) {
    EXPECT_DOUBLE_EQ(get_zandaka(rec, '1', c.period), c.want) << c.period;
    // Side 2 takes the second value minus the first. The second values are 0 here, so the result
    // is the negated sum.
    EXPECT_DOUBLE_EQ(get_zandaka(rec, '2', c.period), c.want == 0 ? 0 : -c.want) << c.period;
  }
  DAT_ZANDAKA ex{};
  // Both values are filled here, so the subtraction itself is tested: 7 + 4 + 0 = 11, and -11 from
  // the other side.
  ex.zan_pair[0][0] = 10, ex.zan_pair[0][1] = 3;
  ex.zan_pair[1][0] = 5, ex.zan_pair[1][1] = 1;
  ex.zan_pair[2][0] = 2, ex.zan_pair[2][1] = 2;
  EXPECT_DOUBLE_EQ(get_zandaka(ex, '1', 2), 11);
  EXPECT_DOUBLE_EQ(get_zandaka(ex, '2', 2), -11);
}

}  // namespace

namespace {

TEST_F(Lists, ElevenCharacterDatabaseNameIsReadWhole) {
  ASSERT_TRUE(
      fx.exec("dcm",
              "insert into dbc_sokatu (ss_hoid, ss_shuyaku, ss_out, ss_name) values (1, 10, 1, 'u');\n"
              "insert into dbc_hjkanri (hj_hoid, hj_kaid, hj_shuyaku) values (1, 1, 10);\n"
              "insert into dbc_ckaisha (ck_kaid, ck_kaishacd, ck_kaishanm) values (1, 'C1', 'n');\n"
              "insert into dbc_kaikanri (ka_id, ka_dbname) values (1, 'kaisha_0001');\n"))
      << fx.error();
  ASSERT_EQ(RdbConnect(Corp::name("dcm").c_str()), 0);
  int hoid = 1;
  // No database called kaisha_0001 is created; the build only reads the name. Eleven characters
  // need a field of twelve bytes with the closing zero.
  Hjkanri_tenkai(&hoid);
  ASSERT_EQ(get_hjkanri_cnt(), 1);
  EXPECT_STREQ(get_hjkanri_ptr()[0].ka_dbname, "kaisha_0001");
}

}  // namespace

namespace {

// Every logged allocation failure of the lists, made to happen through the
// allocation hook: the failure is logged under the list's function and
// label, and the list that comes back is empty or holds the rows so far.
TEST_F(Lists, EveryLoggedAllocationFailure) {
  ASSERT_TRUE(fx.exec("ofc01", main_account("111", "現金", 1) + main_account("112", "普通預金", 2) +
                                   account(41, "A1", "111") + account(41, "A2", "112") +
                                   sub_account("112", "001", "本店") + sub_account("112", "002", "駅前") +
                                   note(41, "2", "112", "002", "4", "決済用") +
                                   note(41, "0", "A2", "", "4", "x") + line(41, 10, "A1", 21, "現金") +
                                   line(41, 20, "A2", 21, "預金")));
  ASSERT_TRUE(
      fx.exec("dcm",
              "insert into dbc_hjkanri (hj_hoid, hj_kaid, hj_shuyaku) values (1, 1, 0), (1, 2, 0);"
              "insert into dbc_kaikanri (ka_id, ka_dbname) values (1, 'ka01'), (2, 'ka02');"
              "insert into dbc_ckaisha (ck_kaid, ck_kaishacd, ck_kaishanm) values (1, 'C1', 'one'), "
              "(2, 'C2', 'two');"
              "insert into dbc_sokatu (ss_hoid, ss_shuyaku, ss_out, ss_name) values (1, 0, 9, 'none');"));
  // Static, so that the hook below can read it without a capture.
  static std::string failing;
  struct Case {
    const char* owner;
    const char* label;
    const char* logged;  // function and label of the log line
    int (*run)();
  } cases[] = {
      {"ofc01", "malloc", "Dba_kszteki_tenkai\tmalloc",
       [] {
         DAT_KSZTEKI* l = nullptr;
         return Dba_kszteki_tenkai("ofc01@fx", "0", "1", &l);
       }},
      {"ofc01", "realloc", "Dba_kszteki_tenkai\trealloc",
       [] {
         DAT_KSZTEKI* l = nullptr;
         // Two lines are stored, but a refused enlargement also has to end with a count of 0.
         return Dba_kszteki_tenkai("ofc01@fx", "0", "1", &l);
       }},
      {"ofc01", "malloc", "Dba_shuzai_tenkai\tmalloc",
       [] {
         DAT_SHUZAI* l = nullptr;
         return Dba_shuzai_tenkai("ofc01@fx", "0", "1", &l);
       }},
      {"ofc01", "realloc", "Dba_shuzai_tenkai\trealloc",
       [] {
         DAT_SHUZAI* l = nullptr;
         return Dba_shuzai_tenkai("ofc01@fx", "0", "1", &l);
       }},
      {"ofc01", "malloc", "Dba_hozai_tenkai\tmalloc",
       [] {
         DAT_HOJO* l = nullptr;
         return Dba_hozai_tenkai("ofc01@fx", "0", "1", &l);
       }},
      {"ofc01", "malloc(2)", "Dba_hozai_tenkai\tmalloc(2)",
       [] {
         DAT_HOJO* l = nullptr;
         Dba_hozai_tenkai("ofc01@fx", "0", "1", &l);
         // The count of this build is not checked; the fixed 0 only satisfies the common
         // comparison below, and the log line is what counts.
         return 0;
       }},
      {"dcm", "malloc", "Hjkanri_tenkai\tmalloc",
       [] {
         int hoid = 1;
         Hjkanri_tenkai(&hoid);
         return get_hjkanri_cnt();
       }},
      {"dcm", "realloc", "Hjkanri_tenkai\trealloc",
       [] {
         int hoid = 1;
         Hjkanri_tenkai(&hoid);
         return get_hjkanri_cnt();
       }},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(RdbConnect(Corp::name(c.owner).c_str()), 0);
    fx.clear_log();
    failing = c.label;
    // Refuses only allocations with the label of the case; others still succeed, so the build gets
    // as far as the place being tested.
    novik::alloc_fail = [](const char* label) { return failing == label; };
    int n = c.run();
    // Cleared straight after the run, before anything is logged, compared or freed, so that only
    // the build meets the refusal.
    novik::alloc_fail = nullptr;
    EXPECT_EQ(n, 0) << c.logged;
    // The tab after the label matters: without it, malloc would also be found in a line that
    // reports malloc(2).
    EXPECT_NE(fx.log_text().find(std::string("\trv4100\t") + c.logged + "\t"), std::string::npos)
        << c.logged << "\n"
        << fx.log_text();
    // Each case starts with empty lists and a new connection, because the cases use different
    // databases and a kept list or statement would spare the next build the allocation it is meant
    // to fail at.
    free_kszteki();
    free_shuzai();
    free_hozai();
    free_hjkanri();
    RdbRelease();
  }
}

}  // namespace
