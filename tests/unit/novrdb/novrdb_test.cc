// The database service on a small corporation: connections, every record
// read, the cursor scans, text conversion and cutting, and the department
// arrays that must outlive their read.

#include "novrdb.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cp932.h"
#include "fixture.h"
#include "novik_conn.h"

namespace {

// Reads known rows back through the database service and compares them with what was stored. Two
// fixtures each keep one temporary corporation for a whole suite: the first is seeded with
// hand-written rows, the second with the demo data. A test connects to one database, has the
// service fill records it owns, checks them by field name or by byte offset, and the connection is
// released after it. Return codes carry the outcome: 0 is a row, 100 is no row or the end of a
// scan, anything else is a failure. Texts arrive in CP932 and go through this helper so they can
// be compared with UTF-8 literals.
std::string utf8(const char* cp) {
  std::string u;
  novik::cp932::to_utf8(cp, std::strlen(cp), u);
  return u;
}

// The corporation is built once, so rows a test inserts stay visible to the tests that run later.
// Tests that add data therefore use keys of their own, such as titles 20 to 22 and statement
// pattern '7'; a new test must not reuse or overlap the seeded keys.
class Rdb : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    corp_ = new novik::fixture::Corp;
    ASSERT_TRUE(corp_->ok()) << corp_->error();
    // The rows are chosen so that a wrong query shows. Departments of corporation 7 go in as codes
    // 20, 11, 10, the reverse of the expected order, and corporation 8 has one row that must be
    // filtered out. The balance key '1110' has periods 0 and 14 but none between, which tests the
    // zero filling.
    run("ofc01", R"SQL(
            insert into dat_title values (1, 'K1', '令和６年度　決算報告書', 5110);
            insert into dat_title values (4, 'K4', '内訳', 6000);
            insert into dat_kaisha values (1, 15, '00000001', '公益財団法人　テスト財団', '20240401', '20250331');
            insert into dat_ckaisha values (1, 'C1', 'テスト会計', 11);
            insert into dat_ckaisha values (2, 'C1', 'テスト会計', 12);
            insert into dat_hojin values (7, '0007', '公益財団法人　テスト財団');
            insert into dat_pbksout values (1, 40, 38, 30, 28);
            insert into dat_unaiyo (un_code, un_value) values (4740, 2), (1010, 3);
            insert into dat_ksshuptr values ('0', '1', 3);
            insert into dbr_ksshuptr (qp_type, qp_ptrcode, qp_name) values ('0', '1', '指導指針パターン'), ('0', '2', '標準');
            insert into dbr_kstitle (qt_type, qt_ptrcode, qt_shurui, qt_title, qt_kkijyun, qt_jun) values
                ('0', '0', 15, '一般の題', '1', 1),
                ('0', '1', 15, '専用の題', '1', 2),
                ('0', '0', 16, '基準二の題', '2', 1),
                ('0', '0', 16, '基準一の題', '1', 2);
            insert into dat_kskyaku values (3, '0', '0', '（２）固定資産の減価償却の方法　定額法');
            insert into dat_kssokya values (3, '0', '0', '別表の注記');
            insert into dat_kskansa (kn_key, kn_body1, kn_body8, kn_name1, kn_remark, kn_date)
                values (1, '本文一', '本文八', '監事　佐藤', '所見', '20250520');
            insert into dat_zandaka values ('$', 1, '1110', '', 0, 100, 30);
            insert into dat_zandaka values ('$', 1, '1110', '', 14, 5, 1);
            insert into dat_zandaka values ('$', 2, '1110', '01', 3, 7, 2);
            insert into dat_bumon values (7, 2, 20, 1, '美術館');
            insert into dat_bumon values (7, 1, 11, 2, '管理部');
            insert into dat_bumon values (7, 1, 10, 1, '総務部');
            insert into dat_bumon values (8, 1, 99, 1, '他法人');
            insert into dat_bumon_map values (7, 1, 10, 101, 'B10');
            insert into dat_bumon_map values (7, 2, 20, 102, 'B20');
        )SQL");
    // Same balance key as in ofc01 but with 1 in place of 100, so a read that went to the wrong
    // database gives a different amount.
    run("ka01", "insert into dat_zandaka values ('$', 1, '1110', '', 0, 1, 0);");
    run("acm", "insert into dat_jimusho values (1, '東京都千代田区丸の内一丁目１番１号');");
    // The ss_out values give the order units 1, 2, 0, which is neither the insertion order nor the
    // order of the unit keys. A scan sorted by anything but ss_out fails the cursor test.
    run("dcm", R"SQL(
            insert into dbc_sokatu (ss_hoid, ss_shuyaku, ss_out, ss_name) values
                (7, 2, 2, '美術館事業'), (7, 1, 1, '本部'), (7, 0, 3, '未設定'), (8, 5, 1, '他法人');
            insert into dbc_hjkanri (hj_hoid, hj_kaid, hj_shuyaku) values (7, 102, 2), (7, 101, 1), (8, 201, 5);
            insert into dbc_kaikanri (ka_id, ka_dbname) values (101, 'ofc01'), (102, 'ka01');
        )SQL");
    // Line '100' exists twice in part 41 with the same qk_jun, once with qk_rison '0' and once
    // with '2', the name used for negative amounts. The rows of part 42 and of pattern '2' must
    // stay out of a scan of pattern '1', part 41.
    run("ofc01", R"SQL(
            insert into dbr_kskamoku (qk_type, qk_ptrcode, qk_chohyo, qk_jun, qk_kscode, qk_rison, qk_name,
                qk_seisitu, qk_out, qk_mout, qk_kingaku1, qk_kingaku2, qk_zogen) values
                ('0', '1', 41, 2, '200', '0', '建物', 0, '1', '1', 500, 0, 0),
                ('0', '1', 41, 1, '100', '0', '現金預金', 0, '1', '1', 120.5, 0, 0),
                ('0', '1', 41, 1, '100', '2', '現金預金（マイナス）', 0, '1', '1', 0, 0, 0),
                ('0', '1', 42, 1, '300', '1', '未払金', 0, '1', '1', 40, 0, 0),
                ('0', '2', 41, 1, '100', '0', '別パターン', 0, '1', '1', 1, 0, 0);
        )SQL");
  }
  // The connection goes before the corporation, so that nothing is still open on its databases
  // when the object is destroyed.
  static void TearDownTestSuite() {
    RdbRelease();
    delete corp_;
    corp_ = nullptr;
  }
  // A failed ASSERT returns from this function alone, not from its caller, so a seeding step that
  // fails is reported and the following steps still run.
  static void run(const std::string& owner, const std::string& sql) {
    ASSERT_TRUE(corp_->exec(owner, sql)) << owner << ": " << corp_->error();
  }
  // Gives the next test a start without a connection, even when this one ended early on a fatal
  // assertion.
  void TearDown() override { RdbRelease(); }

  static novik::fixture::Corp* corp_;
};
novik::fixture::Corp* Rdb::corp_ = nullptr;

TEST_F(Rdb, DatabaseKindIsAlwaysTwo) {
  EXPECT_EQ(RdbGetDbType(), 2);
}

// The first two records are filled with the byte 0x5A beforehand. A two-byte field that nobody
// wrote then reads 0x5A5A, which tells an untouched record from one that was cleared to zero.
TEST_F(Rdb, WithoutAConnectionEveryReadFailsAndLeavesTheRecord) {
  RdbRelease();
  DAT_TITLE t;
  std::memset(&t, 0x5A, sizeof t);
  EXPECT_NE(RdbGetTitle(&t, 1, 48, nullptr), 0);
  EXPECT_EQ(static_cast<unsigned char>(t.tt_title[0]), 0x5A);

  DAT_UNAIYO u;
  std::memset(&u, 0x5A, sizeof u);
  EXPECT_NE(RdbGetUNaiyo(&u, 4740), 0);
  EXPECT_EQ(u.un_value, 0x5A5A);

  DAT_JIMUSHO j{};
  DAT_KAISHA k{};
  DAT_PBKSOUT p{};
  DBC_KAIKANRI kk{};
  DAT_ZANDAKA z{};
  DAT_KSTITLE kt{};
  DAT_KSSHUPTR sp{};
  DAT_KSKYAKU ky{};
  DAT_KSKANSA kn{};
  DBR_KSKAMOKU line{};
  short cur = 0;
  EXPECT_NE(RdbGetJimusho(&j), 0);
  EXPECT_NE(RdbGetKaisha(&k), 0);
  EXPECT_NE(RdbGetPbksOut(&p), 0);
  EXPECT_NE(RdbGetKaiKanri(&kk, 101), 0);
  EXPECT_NE(RdbGetZandaka(&z, "$", 1, "1110", ""), 0);
  EXPECT_NE(RdbGetKsTitle(&kt, "0", "1", 15), 0);
  EXPECT_NE(RdbGetKsShuPrt(&sp, "0", "1"), 0);
  EXPECT_NE(RdbGetKsKyaku(&ky, 3), 0);
  EXPECT_NE(RdbGetKsSokya(&ky, 3), 0);
  EXPECT_NE(RdbGetKsKansa(&kn), 0);
  EXPECT_NE(RdbGetKsKamoku2(&line, &cur, "0", "1", 41, 0, "", ""), 0);
  EXPECT_NE(RdbGetKsKamoku2(&line, &cur, "0", "1", 41, 0, "", ""), 100)
      << "no end-of-rows without a database";
}

TEST_F(Rdb, AFailedConnectLeavesNoConnection) {
  ASSERT_EQ(RdbConnect("ofc01@fx"), 0);
  DAT_UNAIYO u{};
  // Shows that the office connection works before the bad connect. The same read failing
  // afterwards can then be put down to the connect having dropped it.
  ASSERT_EQ(RdbGetUNaiyo(&u, 4740), 0);

  EXPECT_NE(RdbConnect("bad-owner!@fx"), 0);
  EXPECT_NE(RdbGetUNaiyo(&u, 4740), 0) << "the office connection must not stay current";
  EXPECT_NE(RdbConnect(nullptr), 0);
}

TEST_F(Rdb, AFailingReadIsAnErrorNotTheEndOfRows) {
  ASSERT_EQ(RdbConnect("ofc01@fx"), 0);
  // Makes each statement step report an I/O error through the replaceable hook of the connection
  // layer. The results are only collected while the hook is in place and checked after it is
  // reset, because a fatal assertion in between would leave the broken step to later tests.
  novik::conn::syscalls().step = [](sqlite3_stmt*) { return SQLITE_IOERR; };
  DAT_UNAIYO u;
  std::memset(&u, 0x22, sizeof u);
  int rc = RdbGetUNaiyo(&u, 4740);
  DAT_ZANDAKA z{};
  int rz = RdbGetZandaka(&z, "$", 1, "1110", "");
  DBR_KSKAMOKU line{};
  short cur = 0;
  int rk = RdbGetKsKamoku2(&line, &cur, "0", "1", 41, 0, "", "");
  // Starting at -1 shows that the call sets the department count itself, even when its read fails.
  int map_cnt = -1, bumon_cnt = -1;
  DAT_BUMON_MAP* map = nullptr;
  DAT_BUMON* bumon = nullptr;
  int rb = RdbGetBumonMap(-1, 7, &map_cnt, &map, &bumon_cnt, &bumon);
  novik::conn::reset_syscalls();

  EXPECT_NE(rc, 0);
  EXPECT_NE(rc, 100);
  EXPECT_EQ(u.un_value, 0x2222);
  EXPECT_NE(rz, 0);
  EXPECT_NE(rz, 100);
  EXPECT_NE(rk, 0);
  EXPECT_NE(rk, 100);
  // The cursor must not move on a failed read. It is still 0, so the scan below, now with the real
  // step function, begins at the first line, '100'.
  EXPECT_EQ(cur, 0);
  EXPECT_NE(rb, 0);
  EXPECT_EQ(bumon_cnt, 0);
  EXPECT_EQ(bumon, nullptr);

  // The next scan reads again.
  ASSERT_EQ(RdbGetKsKamoku2(&line, &cur, "0", "1", 41, 0, "", ""), 0);
  EXPECT_STREQ(line.qk_kscode, "100");
}

TEST_F(Rdb, ConfiguredConnectionNamesReachTheirOwners) {
  // A bare name without the owner@source form. The address was seeded in owner acm, so reading it
  // back proves which database the name leads to.
  ASSERT_EQ(RdbConnect("dbacm"), 0);
  DAT_JIMUSHO j{};
  ASSERT_EQ(RdbGetJimusho(&j), 0);
  EXPECT_EQ(utf8(j.jm_text), "東京都千代田区丸の内一丁目１番１号");
}

TEST_F(Rdb, MasterRecordsOfTheOffice) {
  ASSERT_EQ(RdbConnect("ofc01@fx"), 0);

  DAT_TITLE t{};
  int out = -1;
  ASSERT_EQ(RdbGetTitle(&t, 1, 48, &out), 0);
  EXPECT_EQ(utf8(t.tt_title), "令和６年度　決算報告書");
  short p;
  // Reading at a fixed offset pins the binary layout of the record, not just the field name. The
  // copy through memcpy avoids alignment and aliasing trouble that a cast pointer to short could
  // bring.
  std::memcpy(&p, reinterpret_cast<const char*>(&t) + 94, sizeof p);
  EXPECT_EQ(p, 5110);
  EXPECT_EQ(RdbGetTitle(&t, 99, 48, &out), 100);

  DAT_KAISHA k{};
  ASSERT_EQ(RdbGetKaisha(&k), 0);
  EXPECT_EQ(k.ka_kisu, 15);
  EXPECT_EQ(utf8(reinterpret_cast<const char*>(&k) + 20), "公益財団法人　テスト財団");
  EXPECT_STREQ(reinterpret_cast<const char*>(&k) + 236, "20240401");
  EXPECT_STREQ(reinterpret_cast<const char*>(&k) + 485, "20250331");

  DAT_PBKSOUT w{};
  ASSERT_EQ(RdbGetPbksOut(&w), 0);
  EXPECT_EQ(w.pb_kamoku, 40);
  EXPECT_EQ(w.pb_goukei, 38);
  EXPECT_EQ(w.pb_sou_kamoku, 30);
  EXPECT_EQ(w.pb_sou_goukei, 28);
}

// Both reads take the office from a context record as well as using the current connection. A
// context whose second member is 0, a null context, and one naming another office than the
// connected one are each refused with an error.
TEST_F(Rdb, SystemAndCorporationRecordsNeedTheOfficeContext) {
  ASSERT_EQ(RdbConnect("ofc01@fx"), 0);
  char name[] = "ofc01@fx";
  OFC_SHM none{name, 0};
  OFC_SHM shm{name, 1};
  DAT_CKAISHA ck{};
  DAT_HOJIN hn{};
  EXPECT_NE(RdmGetCKaisha(&none, 1, &ck), 0);
  EXPECT_NE(RdmGetHojin(&none, &hn, 7), 0);
  EXPECT_NE(RdmGetCKaisha(nullptr, 1, &ck), 0);

  // Both seeded rows carry the same name and differ in the kind, 11 against 12. Getting 12 for
  // number 2 therefore shows that the number was used to choose the row.
  ASSERT_EQ(RdmGetCKaisha(&shm, 2, &ck), 0);
  short kind;
  std::memcpy(&kind, reinterpret_cast<const char*>(&ck) + 268, sizeof kind);
  EXPECT_EQ(kind, 12);
  EXPECT_EQ(utf8(reinterpret_cast<const char*>(&ck) + 13), "テスト会計");
  EXPECT_EQ(RdmGetCKaisha(&shm, 9, &ck), 100);

  ASSERT_EQ(RdmGetHojin(&shm, &hn, 7), 0);
  char other[] = "ka01@fx";
  OFC_SHM elsewhere{other, 1};
  EXPECT_NE(RdmGetHojin(&elsewhere, &hn, 7), 0) << "the context's office is not the current database";
  EXPECT_STREQ(reinterpret_cast<const char*>(&hn) + 4, "0007");
  EXPECT_EQ(utf8(reinterpret_cast<const char*>(&hn) + 13), "公益財団法人　テスト財団");
}

TEST_F(Rdb, SettingsByItemCode) {
  ASSERT_EQ(RdbConnect("ofc01@fx"), 0);
  DAT_UNAIYO u;
  // With a non-zero fill, a field the service did not write reads 0x1111 and cannot pass for a
  // stored zero.
  std::memset(&u, 0x11, sizeof u);
  ASSERT_EQ(RdbGetUNaiyo(&u, 1010), 0);
  short v;
  std::memcpy(&v, reinterpret_cast<const char*>(&u) + 12, sizeof v);
  EXPECT_EQ(v, 3);
  EXPECT_EQ(u.un_code, 1010);

  std::memset(&u, 0x11, sizeof u);
  EXPECT_EQ(RdbGetUNaiyo(&u, 7030), 100);
  EXPECT_EQ(u.un_value, 0x1111) << "a failed read leaves the record to the caller";
}

TEST_F(Rdb, LongTextsAreCutAtACharacterBoundary) {
  // 41 full-width characters are 82 bytes: the 81-byte title field takes
  // 40 of them. With one leading ASCII byte the 81st byte would split a
  // character, so 40 characters after it do not fit either: 39 do.
  std::string wide;
  for (int i = 0; i < 41; ++i) wide += "財";
  // Two rows hold the same 41 characters, the second behind an ASCII letter, so that the cut falls
  // once on an even and once on an odd byte count.
  run("ofc01", "insert into dat_title values (20, '', '" + wide +
                   "', 1);"
                   "insert into dat_title values (21, '', 'A" +
                   wide + "', 1);");
  ASSERT_EQ(RdbConnect("ofc01@fx"), 0);
  DAT_TITLE t{};
  ASSERT_EQ(RdbGetTitle(&t, 20, 48, nullptr), 0);
  EXPECT_EQ(std::strlen(t.tt_title), 80u);
  EXPECT_TRUE(novik::cp932::valid(t.tt_title, sizeof t.tt_title));
  ASSERT_EQ(RdbGetTitle(&t, 21, 48, nullptr), 0);
  // The field also has to hold the terminating null. Forty characters give 80 bytes plus the null,
  // exactly 81. With the leading letter, 1 + 40 * 2 is already 81 and leaves no room for the null,
  // so the text stops at 1 + 39 * 2 = 79.
  EXPECT_EQ(std::strlen(t.tt_title), 79u);
  EXPECT_TRUE(novik::cp932::valid(t.tt_title, sizeof t.tt_title));
  EXPECT_EQ(t.tt_pgm_id, 1) << "the cut must not spill into the next field";
}

TEST_F(Rdb, ATextCP932CannotHoldIsCutThereAndLogged) {
  // The escaped bytes are a single four-byte UTF-8 character that CP932 has no code for. The read
  // still succeeds: the text ends before that character, the convertible part after it is dropped
  // too, the following field is filled as usual, and the log gets a line.
  run("ofc01", "insert into dat_title values (22, '', '現金\xF0\x9F\x98\x80残高', 3);");
  ASSERT_EQ(RdbConnect("ofc01@fx"), 0);
  DAT_TITLE t{};
  ASSERT_EQ(RdbGetTitle(&t, 22, 48, nullptr), 0);
  std::string want;
  ASSERT_TRUE(novik::cp932::from_utf8("現金", want));
  EXPECT_EQ(std::string(t.tt_title), want);
  EXPECT_EQ(t.tt_pgm_id, 3);
  EXPECT_NE(corp_->log_text().find("text not convertible to CP932"), std::string::npos);
}

TEST_F(Rdb, BalancesFillFifteenPairsFromByte24) {
  ASSERT_EQ(RdbConnect("ofc01@fx"), 0);
  DAT_ZANDAKA z;
  // Filled with 0x7F bytes a double is a huge number, about 1.4e306, so any of the fifteen pairs
  // the read fails to overwrite breaks the zero check below.
  std::memset(&z, 0x7F, sizeof z);
  ASSERT_EQ(RdbGetZandaka(&z, "$", 1, "1110", ""), 0);
  // Pair i starts at byte 24 + 16 * i, and k picks its first or second amount. For example
  // pair(14, 1) lies at 24 + 224 + 8 = 256. The record is captured by reference, so the lambda
  // shows whatever the latest read left there.
  auto pair = [&](int i, int k) {
    double d;
    std::memcpy(&d, reinterpret_cast<const char*>(&z) + 24 + 16 * i + 8 * k, sizeof d);
    return d;
  };
  EXPECT_EQ(pair(0, 0), 100.0);
  EXPECT_EQ(pair(0, 1), 30.0);
  EXPECT_EQ(pair(14, 0), 5.0);
  EXPECT_EQ(pair(14, 1), 1.0);
  for (int i = 1; i < 14; ++i) EXPECT_EQ(pair(i, 0) + pair(i, 1), 0.0) << "pair " << i;

  ASSERT_EQ(RdbGetZandaka(&z, "$", 2, "1110", "01"), 0);
  EXPECT_EQ(pair(3, 0), 7.0);
  // The previous read put 100 in this pair. A reused record must have the periods without a row
  // set back to zero, or old amounts would be added to the new balance.
  EXPECT_EQ(pair(0, 0), 0.0);
  EXPECT_EQ(RdbGetZandaka(&z, "$", 2, "1110", "02"), 100);
  EXPECT_EQ(RdbGetZandaka(&z, "$", 1, "9999", nullptr), 100);

  // Each database gives its own balance.
  ASSERT_EQ(RdbConnect("ka01@fx"), 0);
  ASSERT_EQ(RdbGetZandaka(&z, "$", 1, "1110", ""), 0);
  EXPECT_EQ(pair(0, 0), 1.0);
}

// Each key contains a quote that would change the statement if it were pasted into the SQL text,
// giving a match or a syntax error. As a bound value it is just a code that no row has, so the
// answer is a plain 100.
TEST_F(Rdb, KeysAreBoundNeverSpliced) {
  ASSERT_EQ(RdbConnect("ofc01@fx"), 0);
  DAT_ZANDAKA z{};
  EXPECT_EQ(RdbGetZandaka(&z, "$", 1, "x' or '1'='1", ""), 100);
  EXPECT_EQ(RdbGetZandaka(&z, "$", 1, "1110' --", ""), 100);
  DAT_KSTITLE t{};
  EXPECT_EQ(RdbGetKsTitle(&t, "0' or 1=1 --", "1", 15), 100);
}

TEST_F(Rdb, DepartmentArraysBelongToTheServiceAndOutliveTheConnection) {
  int map_cnt = -1, bumon_cnt = -1;
  // Address 1 and count -1 are markers that must be overwritten. They are not dereferenced: the
  // call without a connection has to replace them with null and 0 first.
  DAT_BUMON_MAP* map = reinterpret_cast<DAT_BUMON_MAP*>(1);
  DAT_BUMON* bumon = reinterpret_cast<DAT_BUMON*>(1);

  // No connection: the outputs are still set.
  RdbRelease();
  RdbGetBumonMap(-1, 7, &map_cnt, &map, &bumon_cnt, &bumon);
  EXPECT_EQ(map_cnt, 0);
  EXPECT_EQ(map, nullptr);
  EXPECT_EQ(bumon_cnt, 0);
  EXPECT_EQ(bumon, nullptr);

  ASSERT_EQ(RdbConnect("ofc01@fx"), 0);
  // A unit key of -1 takes the departments of every office of corporation 7. The row of
  // corporation 8 stays out, which leaves three departments and two map entries.
  ASSERT_EQ(RdbGetBumonMap(-1, 7, &map_cnt, &map, &bumon_cnt, &bumon), 0);
  ASSERT_EQ(bumon_cnt, 3);
  ASSERT_EQ(map_cnt, 2);
  // By office, then by the order within the office.
  EXPECT_EQ(bumon[0].bm_code, 10);
  EXPECT_EQ(bumon[1].bm_code, 11);
  EXPECT_EQ(bumon[2].bm_code, 20);
  EXPECT_EQ(bumon[2].bm_shuyaku, 2);
  EXPECT_EQ(utf8(reinterpret_cast<const char*>(&bumon[0]) + 12), "総務部");
  EXPECT_EQ(map[0].bp_kaid, 101);
  EXPECT_STREQ(reinterpret_cast<const char*>(&map[1]) + 12, "B20");

  // Keeps the first array across a release, a reconnect and a second read. Callers hold these
  // pointers without freeing them, so a later call must neither reuse nor free the memory behind
  // them.
  DAT_BUMON* first = bumon;
  RdbRelease();
  int c2 = 0, m2 = 0;
  DAT_BUMON_MAP* map2 = nullptr;
  DAT_BUMON* bumon2 = nullptr;
  ASSERT_EQ(RdbConnect("ofc01@fx"), 0);
  ASSERT_EQ(RdbGetBumonMap(1, 7, &m2, &map2, &c2, &bumon2), 0);
  EXPECT_EQ(c2, 2) << "a unit key reads that office only";
  EXPECT_EQ(m2, 1);
  RdbRelease();
  // The first arrays are still there after another read and a release.
  EXPECT_EQ(first[0].bm_code, 10);
  EXPECT_EQ(utf8(first[2].bm_name), "美術館");
}

TEST_F(Rdb, SummaryUnitsAndCompaniesAreReadByCursor) {
  ASSERT_EQ(RdbConnect("dbdcm"), 0);
  int hoid = 7;
  // The caller owns the cursor: 0 starts a scan, and the same variable is handed back unchanged
  // for each further row.
  short cur = 0;
  DBC_SOKATU s{};
  ASSERT_EQ(RdbGetSokatu(&s, &cur, &hoid), 0);
  EXPECT_EQ(s.ss_shuyaku, 1);
  EXPECT_EQ(utf8(s.ss_name), "本部");
  ASSERT_EQ(RdbGetSokatu(&s, &cur, &hoid), 0);
  EXPECT_EQ(s.ss_shuyaku, 2);
  ASSERT_EQ(RdbGetSokatu(&s, &cur, &hoid), 0);
  EXPECT_EQ(s.ss_shuyaku, 0) << "rows with unit key 0 come back; the caller skips them";
  EXPECT_EQ(RdbGetSokatu(&s, &cur, &hoid), 100);
  // Asking again after the end gives 100 again; the scan does not wrap round to the first row.
  EXPECT_EQ(RdbGetSokatu(&s, &cur, &hoid), 100);

  cur = 0;  // a new scan starts over
  ASSERT_EQ(RdbGetSokatu(&s, &cur, &hoid), 0);
  EXPECT_EQ(s.ss_shuyaku, 1);

  // The variable still holds the position of the previous scan, so it has to go back to 0 before
  // it serves another table.
  cur = 0;
  DBC_HJKANRI h{};
  ASSERT_EQ(RdbGetHjkanri(&h, &cur, &hoid), 0);
  EXPECT_EQ(h.hj_kaid, 101);
  EXPECT_EQ(h.hj_shuyaku, 1);
  ASSERT_EQ(RdbGetHjkanri(&h, &cur, &hoid), 0);
  EXPECT_EQ(h.hj_kaid, 102);
  EXPECT_EQ(RdbGetHjkanri(&h, &cur, &hoid), 100);

  DBC_KAIKANRI k{};
  ASSERT_EQ(RdbGetKaiKanri(&k, 102), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(&k) + 4, "ka01");
  EXPECT_EQ(RdbGetKaiKanri(&k, 999), 100);
  EXPECT_NE(RdbGetSokatu(&s, &cur, nullptr), 0);
}

TEST_F(Rdb, AScanDoesNotCarryOverToAnotherConnection) {
  ASSERT_EQ(RdbConnect("dbdcm"), 0);
  int hoid = 7;
  short cur = 0;
  DBC_SOKATU s{};
  ASSERT_EQ(RdbGetSokatu(&s, &cur, &hoid), 0);
  RdbRelease();
  // A scan in progress must turn into an error once its connection is gone. Were it 100, a caller
  // looping to the end of rows would take a partial list for a complete one.
  EXPECT_NE(RdbGetSokatu(&s, &cur, &hoid), 0);
  EXPECT_NE(RdbGetSokatu(&s, &cur, &hoid), 100);
}

TEST_F(Rdb, StatementLinesByCursorAndByLookup) {
  ASSERT_EQ(RdbConnect("ofc01@fx"), 0);
  DBR_KSKAMOKU r{};
  short cur = 0;
  // Whole part in qk_jun order, without the negative-amount names.
  ASSERT_EQ(RdbGetKsKamoku2(&r, &cur, "0", "1", 41, 0, "", ""), 0);
  EXPECT_STREQ(r.qk_kscode, "100");
  EXPECT_STREQ(r.qk_rison, "0");
  EXPECT_DOUBLE_EQ(r.qk_kingaku1, 120.5);
  EXPECT_EQ(r.qk_chohyo, 41);
  ASSERT_EQ(RdbGetKsKamoku2(&r, &cur, "0", "1", 41, 0, "", ""), 0);
  EXPECT_STREQ(r.qk_kscode, "200");
  EXPECT_EQ(utf8(r.qk_name), "建物");
  EXPECT_EQ(RdbGetKsKamoku2(&r, &cur, "0", "1", 41, 0, "", ""), 100);

  cur = 0;
  // With 1 as the sixth argument the code and qk_rison select the line directly. This reaches the
  // row with qk_rison '2' that the whole-part scan leaves out.
  ASSERT_EQ(RdbGetKsKamoku2(&r, &cur, "0", "1", 41, 1, "100", "2"), 0);
  EXPECT_EQ(utf8(r.qk_name), "現金預金（マイナス）");
  cur = 0;
  EXPECT_EQ(RdbGetKsKamoku2(&r, &cur, "0", "1", 41, 2, "200", "2"), 100);
}

// The insert makes 32800 lines, more than the 32767 a short can count. Their qk_rison is i /
// 30000, so '0' or '1' and never '2', which keeps the filter on negative-amount names from
// lowering the count.
TEST_F(Rdb, AScanEndsWhereTheShortCursorEnds) {
  // More rows than a short cursor can count: the scan must end, not repeat.
  run("ofc01",
      "with recursive n(i) as (select 1 union all select i + 1 from n where i < 32800) "
      "insert into dbr_kskamoku (qk_type, qk_ptrcode, qk_chohyo, qk_jun, qk_kscode, qk_rison) "
      "select '0', '7', 2, i % 30000, 'L' || i, cast(i / 30000 as text) from n;");
  ASSERT_EQ(RdbConnect("ofc01@fx"), 0);
  DBR_KSKAMOKU r{};
  short cur = 0;
  // The limit of 40000 in the loop condition is a stop for a scan that repeats itself. Leaving
  // that way keeps rc at 0, so both checks below fail instead of the test hanging.
  int rows = 0, rc = 0;
  while ((rc = RdbGetKsKamoku2(&r, &cur, "0", "7", 2, 0, "", "")) == 0 && rows < 40000) ++rows;
  EXPECT_EQ(rc, 100);
  EXPECT_EQ(rows, 32767);
}

TEST_F(Rdb, TitlesPreferThePatternsOwnRow) {
  ASSERT_EQ(RdbConnect("ofc01@fx"), 0);
  DAT_KSTITLE t{};
  ASSERT_EQ(RdbGetKsTitle(&t, "0", "1", 15), 0);
  EXPECT_EQ(utf8(t.qt_title), "専用の題");
  EXPECT_EQ(t.qt_shurui, 15);
  // Pattern '3' has no title row of its own, so the read falls back to the general row stored
  // under pattern '0'.
  ASSERT_EQ(RdbGetKsTitle(&t, "0", "3", 15), 0);
  EXPECT_EQ(utf8(t.qt_title), "一般の題");
  ASSERT_EQ(RdbGetKsTitle2(&t, "0", "3", 16, 2), 0);
  EXPECT_EQ(utf8(reinterpret_cast<const char*>(&t) + 6), "基準二の題");
  ASSERT_EQ(RdbGetKsTitle2(&t, "0", "3", 16, 1), 0);
  EXPECT_EQ(utf8(t.qt_title), "基準一の題");
  // Kind 15 has titles, but none with qt_kkijyun '2'. The standard is part of the key, and no
  // title of another standard is put in its place.
  EXPECT_EQ(RdbGetKsTitle2(&t, "0", "3", 15, 2), 100);
}

TEST_F(Rdb, PrintSettingsCarryTheDigitsDropped) {
  ASSERT_EQ(RdbConnect("ofc01@fx"), 0);
  DAT_KSSHUPTR p{};
  ASSERT_EQ(RdbGetKsShuPrt(&p, "0", "1"), 0);
  short keta;
  std::memcpy(&keta, reinterpret_cast<const char*>(&p) + 54, sizeof keta);
  EXPECT_EQ(keta, 3);
  EXPECT_EQ(utf8(p.qp_name), "指導指針パターン");
  // The record still holds 3 from pattern '1'. Pattern '2' has a name but no digits row, so the
  // read must write 0 and not leave the old value.
  ASSERT_EQ(RdbGetKsShuPrt(&p, "0", "2"), 0);
  EXPECT_EQ(p.qp_keta, 0) << "a pattern without a digits row drops none";
  p.qp_keta = 5;
  EXPECT_EQ(RdbGetKsShuPrt(&p, "0", "9"), 100);
  EXPECT_EQ(p.qp_keta, 5);
}

TEST_F(Rdb, FootnotesTextAtByte128FromTheirOwnTables) {
  ASSERT_EQ(RdbConnect("ofc01@fx"), 0);
  DAT_KSKYAKU k{};
  ASSERT_EQ(RdbGetKsKyaku(&k, 3), 0);
  EXPECT_EQ(utf8(reinterpret_cast<const char*>(&k) + 128), "（２）固定資産の減価償却の方法　定額法");
  // The same record type and the same key 3 serve both tables, and the seeded texts differ, so a
  // read from the wrong table is noticed.
  ASSERT_EQ(RdbGetKsSokya(&k, 3), 0);
  EXPECT_EQ(utf8(k.ky_text), "別表の注記");
  EXPECT_EQ(RdbGetKsKyaku(&k, 4), 100);
}

TEST_F(Rdb, AuditRecordAtItsOffsets) {
  ASSERT_EQ(RdbConnect("ofc01@fx"), 0);
  auto k = std::make_unique<DAT_KSKANSA>();
  ASSERT_EQ(RdbGetKsKansa(k.get()), 0);
  const char* b = reinterpret_cast<const char*>(k.get());
  EXPECT_EQ(utf8(b + 323), "本文一");
  // The body lines are 89 bytes apart. The eighth starts at 323 + 7 * 89 = 946 and ends where the
  // name begins, at 946 + 89 = 1035.
  EXPECT_EQ(utf8(b + 323 + 7 * 89), "本文八");
  EXPECT_STREQ(b + 323 + 89, "");
  EXPECT_EQ(utf8(b + 1035), "監事　佐藤");
  EXPECT_EQ(utf8(b + 1391), "所見");
  EXPECT_STREQ(b + 3192, "20250520");
}

// Every text of the demo records fits its field, so nothing the demo shows
// is cut by the service.
TEST(DemoRecords, TextsFitTheirFields) {
  namespace fs = std::filesystem;
  novik::fixture::Corp corp;
  ASSERT_TRUE(corp.ok()) << corp.error();
  std::string demo = std::string(NOVIK_SOURCE_DIR) + "/db/demo";
  int files = 0;
  for (const auto& e : fs::directory_iterator(demo)) {
    std::string name = e.path().filename().string();
    if (name.find(".20-records.sql") == std::string::npos) continue;
    std::string owner = name.substr(0, name.find('.'));
    // The owner is the part of the file name before the first dot. Its database is created when it
    // does not exist yet, so several files may fill the same owner.
    if (!fs::exists(corp.db_path(owner))) {
      ASSERT_TRUE(corp.add_owner(owner)) << corp.error();
    }
    ASSERT_TRUE(corp.exec_file(owner, e.path().string())) << name << ": " << corp.error();
    ++files;

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(corp.db_path(owner).c_str(), &db), SQLITE_OK);
    std::vector<std::string> tables;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "select name from sqlite_master where type = 'table' and name like 'dat_%'", -1,
                       &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
      tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    for (const std::string& t : tables) {
      std::vector<std::pair<std::string, int>> cols;
      // Table and column names cannot be bound as parameters, so they are joined into the text
      // here. They come from the schema itself.
      sqlite3_prepare_v2(db, ("pragma table_info(" + t + ")").c_str(), -1, &st, nullptr);
      while (sqlite3_step(st) == SQLITE_ROW) {
        std::string type = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
        auto lp = type.find('(');
        // SQLite does not enforce a declared length, so the width is taken from the type text: for
        // "varchar(80)" the conversion starts after the parenthesis, reads 80 and stops at the
        // closing one.
        if (lp != std::string::npos && (type.rfind("varchar", 0) == 0 || type.rfind("char", 0) == 0))
          cols.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                            std::stoi(type.substr(lp + 1)));
      }
      sqlite3_finalize(st);
      for (const auto& [col, width] : cols) {
        sqlite3_prepare_v2(db, ("select " + col + " from " + t).c_str(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
          const unsigned char* v = sqlite3_column_text(st, 0);
          if (!v) continue;
          std::string cp;
          EXPECT_TRUE(novik::cp932::from_utf8(reinterpret_cast<const char*>(v), cp))
              << owner << " " << t << "." << col << ": not CP932";
          // The size is counted in CP932 bytes, where a full-width character takes two. Forty of
          // them need a width of 80, not 40.
          EXPECT_LE(static_cast<int>(cp.size()), width) << owner << " " << t << "." << col << ": " << v;
        }
        sqlite3_finalize(st);
      }
    }
    sqlite3_close(db);
  }
  // Without a minimum, a moved directory or a changed file name would let the test pass with
  // nothing checked.
  EXPECT_GE(files, 2);
}

// The demo corporation as the programs read it: each record on the
// connection it is read on, and balances that agree with the inventory's
// statement lines in every database.
class DemoCorp : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    novik::fixture::Options opt;
    opt.demo_data = true;
    corp_ = new novik::fixture::Corp(opt);
    ASSERT_TRUE(corp_->ok()) << corp_->error();
  }
  static void TearDownTestSuite() {
    RdbRelease();
    delete corp_;
    corp_ = nullptr;
  }
  void TearDown() override { RdbRelease(); }

  // Balance through the period as the note lists compute it.
  static double balance(const DAT_ZANDAKA& z, char side, int period) {
    // Pair 14 is added separately from period 7 on, so it falls between 6 and 7. Period 5 sums
    // pairs 0 to 5; period 12 sums 0 to 12 plus 14; period 14 sums 0 to 6 plus 14, and the limit
    // of 6 keeps pair 14 from being counted twice.
    int limit = period == 14 ? 6 : period;
    double sum = 0;
    auto add = [&](int i) {
      // Side '1' counts the first amount minus the second, any other side the reverse. With 100
      // and 30 in pair 0 and 5 and 1 in pair 14, side '1' gives 70 + 4 = 74 at period 12.
      sum += side == '1' ? z.zan_pair[i][0] - z.zan_pair[i][1] : z.zan_pair[i][1] - z.zan_pair[i][0];
    };
    for (int i = 0; i <= limit; ++i) add(i);
    if (period >= 7) add(14);
    return sum;
  }

  static novik::fixture::Corp* corp_;
};
novik::fixture::Corp* DemoCorp::corp_ = nullptr;

TEST_F(DemoCorp, MasterRecordsOnTheirConnections) {
  ASSERT_EQ(RdbConnect("ofc01@fx"), 0);
  DAT_TITLE t{};
  ASSERT_EQ(RdbGetTitle(&t, 1, 48, nullptr), 0);
  EXPECT_EQ(t.tt_pgm_id, 5110);
  for (auto [key, pgm] : {std::pair{2, 5710}, {3, 5810}, {4, 6000}}) {
    ASSERT_EQ(RdbGetTitle(&t, key, 48, nullptr), 0);
    EXPECT_EQ(t.tt_pgm_id, pgm);
  }
  char name[] = "ofc01@fx";
  OFC_SHM shm{name, 1};
  DAT_CKAISHA ck{};
  ASSERT_EQ(RdmGetCKaisha(&shm, 1, &ck), 0);
  EXPECT_EQ(ck.ck_syskind, 11) << "company number 1 is system kind 11";
  DAT_HOJIN hn{};
  ASSERT_EQ(RdmGetHojin(&shm, &hn, 1), 0);
  EXPECT_EQ(utf8(hn.hn_name), "公益財団法人　みらい文化振興財団");
  DAT_KAISHA k{};
  ASSERT_EQ(RdbGetKaisha(&k), 0);
  EXPECT_GT(k.ka_kisu, 0);
  DAT_PBKSOUT w{};
  ASSERT_EQ(RdbGetPbksOut(&w), 0);
  EXPECT_GT(w.pb_kamoku, 0);
  for (short code : {1010, 4740, 7030, 7040, 3530, 3770}) {
    DAT_UNAIYO u{};
    EXPECT_EQ(RdbGetUNaiyo(&u, code), 0) << code;
  }
  DAT_KSSHUPTR sp{};
  EXPECT_EQ(RdbGetKsShuPrt(&sp, "0", "1"), 0);
  auto kn = std::make_unique<DAT_KSKANSA>();
  EXPECT_EQ(RdbGetKsKansa(kn.get()), 0);
  EXPECT_STRNE(kn->kn_date, "");

  ASSERT_EQ(RdbConnect("dbacm"), 0);
  DAT_JIMUSHO j{};
  EXPECT_EQ(RdbGetJimusho(&j), 0);
}

TEST_F(DemoCorp, EveryCompanyOfTheCorporationHasItsDatabase) {
  ASSERT_EQ(RdbConnect("dbdcm"), 0);
  int hoid = 1;
  short cur = 0;
  DBC_HJKANRI h{};
  int companies = 0;
  // A second read runs on the same connection inside the scan and must not disturb the cursor. The
  // loop ends on an error as well as on 100, so the count of five is what exposes a scan cut
  // short.
  while (RdbGetHjkanri(&h, &cur, &hoid) == 0) {
    DBC_KAIKANRI kk{};
    ASSERT_EQ(RdbGetKaiKanri(&kk, h.hj_kaid), 0) << h.hj_kaid;
    ASSERT_TRUE(std::filesystem::exists(corp_->db_path(kk.ka_dbname))) << kk.ka_dbname;
    ++companies;
  }
  EXPECT_EQ(companies, 5);
}

TEST_F(DemoCorp, DepartmentsMapToAmountsOfTheirCompany) {
  ASSERT_EQ(RdbConnect("ofc01@fx"), 0);
  int map_cnt = 0, bumon_cnt = 0;
  DAT_BUMON_MAP* map = nullptr;
  DAT_BUMON* bumon = nullptr;
  ASSERT_EQ(RdbGetBumonMap(-1, 1, &map_cnt, &map, &bumon_cnt, &bumon), 0);
  ASSERT_GT(bumon_cnt, 0);
  ASSERT_GT(map_cnt, 0);
  // Follows each entry from its company number to that company's database, where the mapped code
  // must occur in at least one amount row. The query result is text, hence the comparison with
  // "0".
  for (int i = 0; i < map_cnt; ++i) {
    std::string company = corp_->query(
        "dcm", "select ka_dbname from dbc_kaikanri where ka_id = " + std::to_string(map[i].bp_kaid));
    ASSERT_FALSE(company.empty());
    EXPECT_NE(corp_->query(company, std::string("select count(*) from dbr_kskamoji where ql_bmcode = '") +
                                        map[i].bp_bmcode + "'"),
              "0")
        << company << " " << map[i].bp_bmcode;
  }
}

TEST_F(DemoCorp, BalancesAddUpToTheInventoryLines) {
  for (const char* owner : {"ofc01", "ofc12", "ka01", "ka02", "ka03", "ka04", "ka05"}) {
    SCOPED_TRACE(owner);
    ASSERT_EQ(RdbConnect((std::string(owner) + "@fx").c_str()), 0);
    sqlite3_stmt* st = nullptr;
    // One row comes back per account joined to a statement line. Leaving out qk_rison '2' keeps
    // the negative-amount name from doubling the accounts of its line.
    ASSERT_EQ(
        novik::conn::prepare(
            "select q.qk_kscode, q.qk_kingaku1, s.qs_mcode, k.km_karikasi from dbr_kskamoku q "
            "join dbr_ksshuyak s on s.qs_type = q.qk_type and s.qs_ptrcode = q.qk_ptrcode "
            "and s.qs_chohyo = q.qk_chohyo and s.qs_kscode = q.qk_kscode "
            "join dbr_kamoku k on k.km_kamoku = s.qs_kamoku and k.km_mcode = s.qs_mcode and k.km_scode is "
            "null "
            "where q.qk_type = '0' and q.qk_ptrcode = '1' and q.qk_chohyo in (41, 42) and q.qk_rison <> '2' "
            "order by q.qk_kscode",
            &st),
        0);
    struct Acc {
      std::string line;
      double amount;
      std::string mcode;
      char side;
    };
    // The rows are copied and the statement finalized before the balances are read, since SQLite's
    // column pointers do not outlive the next step.
    std::vector<Acc> accs;
    while (sqlite3_step(st) == SQLITE_ROW)
      accs.push_back({reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_double(st, 1),
                      reinterpret_cast<const char*>(sqlite3_column_text(st, 2)),
                      reinterpret_cast<const char*>(sqlite3_column_text(st, 3))[0]});
    sqlite3_finalize(st);
    ASSERT_FALSE(accs.empty());
    std::map<std::string, std::pair<double, double>> lines;  // line -> (amount, sum of balances)
    for (const Acc& a : accs) {
      DAT_ZANDAKA z{};
      double b = RdbGetZandaka(&z, "$", 1, a.mcode.c_str(), "") == 0 ? balance(z, a.side, 12) : 0.0;
      // A line with several accounts repeats its own amount on each joined row, so the amount is
      // assigned while the balances are summed. An account without a balance row adds 0.
      lines[a.line].first = a.amount;
      lines[a.line].second += b;
    }
    for (const auto& [line, v] : lines) EXPECT_DOUBLE_EQ(v.second, v.first) << line;
  }
}

}  // namespace
