// The ODBC layer and the connection core on fixture databases.
#include "novodbc.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cp932.h"
#include "fixture.h"
#include "novik_conn.h"

namespace {

using novik::fixture::Corp;
using novik::fixture::Options;

// The layer hands out and takes CP932 bytes while the literals here are UTF-8, so expected texts
// and parameters pass through this first. A literal that does not convert marks the test as failed
// but lets it run on.
std::string cp(const std::string& utf8) {
  std::string out;
  EXPECT_TRUE(novik::cp932::from_utf8(utf8, out)) << utf8;
  return out;
}

// stat succeeds for a directory as well as for a file, so this also serves for the store
// directory.
bool exists(const std::string& p) {
  struct stat sb {};
  return stat(p.c_str(), &sb) == 0;
}

// The connection lives in novik::conn rather than in this object, so it has to be opened and
// released around each test. GoogleTest destroys the fixture object after TearDown, which means
// the release comes while the files of fx still exist.
class OdbcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fx.ok()) << fx.error();
    // Later tests count on exactly these rows: three main accounts with a NULL km_scode, and one
    // sub account '01' under 1120. So 1120 matches two rows, or one when km_scode is NULL is asked
    // for.
    ASSERT_TRUE(fx.exec("ofc01",
                        "insert into dbr_kamoku (km_kamoku, km_mcode, km_scode, km_name) values "
                        "('a', '1110', NULL, '現金'), ('a', '1120', NULL, '普通預金'), "
                        "('a', '1120', '01', 'みらい銀行本店'), ('a', '1130', NULL, '定期預金');"))
        << fx.error();
    ASSERT_EQ(novik::conn::connect("ofc01@fx"), 0) << fx.log_text();
  }
  // Also runs after tests that have already released or switched the connection themselves.
  void TearDown() override { novik::conn::release(); }

  // One-column text query through the layer; "" with *rc set on failure.
  std::string one_text(const char* sql, int* rc_out = nullptr) {
    int h = 0;
    SqlGetHandle(0, &h);
    // The preset text tells a fetch that returned 0 without writing the buffer apart from a column
    // that really was empty.
    char buf[128] = "unchanged";
    int rc = SqlSelect(h, sql, "test:1");
    if (rc == 0) {
      SqlBindChar(h, buf, sizeof buf);
      // The select's code is replaced only if the select worked, so the caller sees the first
      // failure. 100 for no row also gives "", and only rc_out tells these cases apart.
      rc = SqlFetchOnce(h);
    }
    SqlFreeHandle(h);
    if (rc_out) *rc_out = rc;
    return rc == 0 ? std::string(buf) : std::string();
  }

  Corp fx;
};

TEST_F(OdbcTest, PreparedRowsThenNoMoreRows) {
  int h = 0;
  ASSERT_EQ(SqlGetHandle(0, &h), 0);
  EXPECT_NE(h, 0);
  ASSERT_EQ(SqlAllocSt(h,
                       "select km_mcode, km_name from dbr_kamoku where km_kamoku = ? and km_scode is NULL "
                       "order by km_mcode",
                       "test:10"),
            0);
  // Size 2 covers the letter and its NUL.
  SqlParamChar(h, "a", 2, 0);
  ASSERT_EQ(SqlExecute(h, "test:11"), 0);
  std::vector<std::string> codes;
  char code[7], name[49];
  int rc;
  // Binds are positional in call order. Giving both again before each fetch must start over at
  // column 1 and not go on to columns 3 and 4.
  while (true) {
    SqlBindChar(h, code, sizeof code);
    SqlBindChar(h, name, sizeof name);
    if ((rc = SqlFetchPrep(h)) != 0) break;
    codes.push_back(code);
  }
  EXPECT_EQ(rc, 100);
  // The sub account of 1120 is kept out by km_scode is NULL, so 1120 appears once.
  EXPECT_EQ(codes, (std::vector<std::string>{"1110", "1120", "1130"}));
  EXPECT_EQ(SqlFetchPrep(h), 100) << "an exhausted cursor stays at 100";

  // Executed again with a new parameter: the cursor starts over.
  SqlParamChar(h, "b", 2, 0);
  // No row has km_kamoku 'b'. Execute still returns 0, and the empty result shows only at the
  // fetch, as 100.
  ASSERT_EQ(SqlExecute(h, "test:12"), 0);
  EXPECT_EQ(SqlFetchPrep(h), 100);
  EXPECT_EQ(SqlFreeHandle(h), 0);
}

TEST_F(OdbcTest, NumbersAndNullColumns) {
  ASSERT_TRUE(
      fx.exec("ofc01",
              "insert into dbr_kskamoku (qk_chohyo, qk_jun, qk_kscode, qk_name, qk_kingaku1, qk_zogen) "
              "values (21, 3, 'A1', '事業収入', 1234567.5, -20);"
              "insert into dbc_hjkanri values (7, 30001, 2);"));
  int h = 0;
  SqlGetHandle(0, &h);
  short part = 21;
  // The parameter is given by address, unlike the text ones, and the layer must read it as a
  // 16-bit value.
  ASSERT_EQ(SqlParamShort(h, &part, 0), 0);
  ASSERT_EQ(SqlSelect(h,
                      "select qk_chohyo, qk_jun, qk_kingaku1, qk_zogen, NULL, NULL, NULL from dbr_kskamoku "
                      "where qk_chohyo = ?",
                      "test:20"),
            0);
  short chohyo = 0;
  int jun = 0;
  // The targets of the NULL columns start at 9 and "xx", so the zeros and the empty string checked
  // below can only come from the fetch having written them.
  double k1 = 0, zogen = 0, dnull = 9;
  long lnull = 9;
  char tnull[4] = "xx";
  SqlBindShort(h, &chohyo);
  SqlBindInt(h, &jun);
  SqlBindDouble(h, &k1);
  SqlBindDouble(h, &zogen);
  SqlBindDouble(h, &dnull);
  SqlBindLong(h, &lnull);
  SqlBindChar(h, tnull, sizeof tnull);
  ASSERT_EQ(SqlFetch(h), 0);
  EXPECT_EQ(chohyo, 21);
  EXPECT_EQ(jun, 3);
  EXPECT_DOUBLE_EQ(k1, 1234567.5);
  EXPECT_DOUBLE_EQ(zogen, -20.0);
  EXPECT_EQ(dnull, 0.0);
  EXPECT_EQ(lnull, 0);
  EXPECT_STREQ(tnull, "");
  SqlFreeHandle(h);

  // 32-bit and native long parameters, positional in call order.
  int32_t hoid = 7;
  // Where long has 64 bits, this and hoid differ in size although both go through SqlParamLong;
  // reading the wrong width would miss the row.
  long kaid = 30001;
  SqlGetHandle(0, &h);
  // The order of these two calls decides which ? gets which value. Swapped, the query would look
  // for hj_hoid 30001 with hj_kaid 7 and find nothing.
  SqlParamLong(h, &hoid, 0);
  SqlParamLong(h, &kaid, 0);
  ASSERT_EQ(SqlSelect(h, "select hj_shuyaku from dbc_hjkanri where hj_hoid = ? and hj_kaid = ?", "test:21"),
            0);
  int32_t unit = 0;
  SqlBindLong(h, &unit);
  EXPECT_EQ(SqlFetchOnce(h), 0);
  EXPECT_EQ(unit, 2);
  SqlFreeHandle(h);
}

TEST_F(OdbcTest, MainAccountScodeIsNull) {
  int h = 0;
  SqlGetHandle(0, &h);
  ASSERT_EQ(
      SqlSelect(h, "select km_scode, km_name from dbr_kamoku where km_mcode = '1120' order by km_scode", "t"),
      0);
  // "zz" would survive if a NULL column left its buffer alone; it has to become "".
  char scode[7] = "zz", name[49];
  SqlBindChar(h, scode, sizeof scode);
  SqlBindChar(h, name, sizeof name);
  ASSERT_EQ(SqlFetch(h), 0);
  EXPECT_STREQ(scode, "") << "NULL sorts first and reads as empty";
  EXPECT_EQ(std::string(name), cp("普通預金"));
  ASSERT_EQ(SqlFetch(h), 0) << "bindings stay in force when not given again";
  EXPECT_STREQ(scode, "01");
  EXPECT_EQ(SqlFetch(h), 100);
  SqlFreeHandle(h);
}

TEST_F(OdbcTest, OnceFormsCloseTheCursor) {
  int h = 0;
  SqlGetHandle(0, &h);
  ASSERT_EQ(SqlSelect(h, "select km_mcode from dbr_kamoku order by km_mcode", "t"), 0);
  char code[7];
  SqlBindChar(h, code, sizeof code);
  EXPECT_EQ(SqlFetchOnce(h), 0);
  EXPECT_STREQ(code, "1110");
  // Four rows match and only 1110 was read, so 100 here means that the first call ended the
  // cursor, not that the rows ran out.
  EXPECT_EQ(SqlFetchOnce(h), 100);

  // The prepared one-row form, executed again per outer row.
  ASSERT_EQ(SqlAllocSt(h, "select km_name from dbr_kamoku where km_mcode = ? and km_scode is NULL", "t"), 0);
  // The code without a row stands in the middle on purpose: after its 100 the same handle must
  // execute again and find 1110. A nullptr in want stands for that 100.
  const char* codes[] = {"1130", "9999", "1110"};
  const char* want[] = {"定期預金", nullptr, "現金"};
  for (int i = 0; i < 3; ++i) {
    // Size 7 is more than the four digits need; the NUL ends the text earlier.
    SqlParamChar(h, codes[i], 7, 0);
    ASSERT_EQ(SqlExecute(h, "t"), 0);
    char name[49] = "";
    SqlBindChar(h, name, sizeof name);
    int rc = SqlFetchPrepOnce(h);
    if (want[i]) {
      EXPECT_EQ(rc, 0);
      EXPECT_EQ(std::string(name), cp(want[i]));
    } else {
      EXPECT_EQ(rc, 100);
    }
  }
  SqlFreeHandle(h);
}

// A statement that failed to prepare or run never reads as "no rows".
TEST_F(OdbcTest, FailuresAreNotNoMoreRows) {
  int h = 0;
  SqlGetHandle(0, &h);
  int rc = SqlAllocSt(h, "select nosuch from dbr_kamoku", "SqlTest bad:1");
  EXPECT_NE(rc, 0);
  // The failed prepare leaves nothing to execute, and the error must carry on through execute and
  // fetch. A fetch loop stops on 100 as its normal end, so a 100 here would pass a broken
  // statement off as an empty table.
  EXPECT_NE(SqlExecute(h, "SqlTest bad:2"), 0);
  rc = SqlFetchPrep(h);
  EXPECT_NE(rc, 0);
  EXPECT_NE(rc, 100);
  EXPECT_NE(fx.log_text().find("SqlTest bad:1"), std::string::npos) << "the site tag names the failure";

  // Same rule for the direct form, on the handle that has just failed.
  rc = SqlSelect(h, "select * from nosuch_table", "t");
  EXPECT_NE(rc, 0);
  rc = SqlFetch(h);
  EXPECT_NE(rc, 0);
  EXPECT_NE(rc, 100);

  // Fetch on a handle that never prepared anything.
  int h2 = 0;
  SqlGetHandle(0, &h2);
  rc = SqlFetch(h2);
  EXPECT_NE(rc, 0);
  EXPECT_NE(rc, 100);
  SqlFreeHandle(h2);
  SqlFreeHandle(h);

  // Unknown handle numbers.
  EXPECT_NE(SqlExecute(987654, "t"), 0);
  EXPECT_NE(SqlFetch(987654), 0);
  // Freeing an unknown number counts as success, while executing or fetching on it is an error.
  EXPECT_EQ(SqlFreeHandle(987654), 0);
}

struct InjectCase {
  const char* what;
  bool fail_prepare;
  // 0 leaves the real step function in place.
  int step_fails_at;  // 1 = first step (execute), 2 = second step (a fetch)
};

// The base SetUp has connected before a test body installs its replacements, so the connect itself
// runs on the real SQLite calls.
class OdbcInject : public OdbcTest, public ::testing::WithParamInterface<InjectCase> {
 protected:
  void TearDown() override {
    // The replaced calls are shared by the whole process. They go back first, so that the release
    // and the tests after this one do not run on failing functions.
    novik::conn::reset_syscalls();
    OdbcTest::TearDown();
  }
};

// The counters are globals because the replacement is a plain function pointer and cannot carry
// state of its own.
int g_steps = 0;
int g_fail_at = 0;
int counting_step(sqlite3_stmt* st) {
  // The failing call never reaches SQLite. With g_fail_at 2, call 1 passes through, call 2 returns
  // SQLITE_IOERR and call 3 passes through again.
  if (++g_steps == g_fail_at) return SQLITE_IOERR;
  return sqlite3_step(st);
}
// Clears the statement pointer as the real function does on an error, so the layer is not left
// with an uninitialised one.
int failing_prepare(sqlite3*, const char*, int, sqlite3_stmt** st, const char**) {
  *st = nullptr;
  return SQLITE_NOMEM;
}

TEST_P(OdbcInject, InjectedFailureIsAnError) {
  const InjectCase& c = GetParam();
  // Set before the hook goes in, since an earlier case leaves its count behind.
  g_steps = 0;
  g_fail_at = c.step_fails_at;
  if (c.fail_prepare) novik::conn::syscalls().prepare_v2 = failing_prepare;
  if (c.step_fails_at) novik::conn::syscalls().step = counting_step;
  int h = 0;
  SqlGetHandle(0, &h);
  int rc = SqlAllocSt(h, "select km_mcode from dbr_kamoku order by km_mcode", "t");
  if (c.fail_prepare) {
    EXPECT_NE(rc, 0);
  }
  rc = SqlExecute(h, "t");
  // Execute takes the first step itself, so a failure at step 1 shows here and not only at the
  // first fetch.
  if (c.fail_prepare || c.step_fails_at == 1) {
    EXPECT_NE(rc, 0);
  }
  char code[7];
  int rows = 0;
  while (true) {
    SqlBindChar(h, code, sizeof code);
    rc = SqlFetchPrep(h);
    if (rc != 0) break;
    ++rows;
  }
  EXPECT_NE(rc, 100) << c.what;
  // With the failure at step 2, execute's own step has already produced 1110. The first fetch
  // delivers that row, the next one meets the error, and the count is 1. In the other cases no row
  // ever arrives.
  EXPECT_EQ(rows, c.step_fails_at == 2 ? 1 : 0) << c.what;
  SqlFreeHandle(h);
}

INSTANTIATE_TEST_SUITE_P(Failures, OdbcInject,
                         ::testing::Values(InjectCase{"prepare", true, 0},
                                           InjectCase{"execute step", false, 1},
                                           InjectCase{"fetch step", false, 2}));

TEST_F(OdbcTest, Cp932RoundTripAndCutValues) {
  // Kanji, full-width and half-width katakana, ASCII.
  const std::string utf8 = "ｶﾌﾞｼｷｶﾞｲｼｬ 財団ＡＢ";
  int h = 0;
  SqlGetHandle(0, &h);
  // 19 bytes in CP932: 10 half-width characters, one space and four double-byte characters. Size
  // 49 therefore passes it whole.
  const std::string in = cp(utf8);
  ASSERT_EQ(
      SqlAllocSt(h, "insert into dbr_kamoku (km_kamoku, km_mcode, km_name) values ('b', '2000', ?)", "t"), 0);
  SqlParamChar(h, in.c_str(), 49, 0);
  ASSERT_EQ(SqlExecute(h, "t"), 0);
  SqlFreeHandle(h);
  EXPECT_EQ(fx.query("ofc01", "select km_name from dbr_kamoku where km_mcode = '2000'"), utf8)
      << "UTF-8 in the database";

  // size is the full buffer including the NUL, so size 14 leaves 13 bytes of text and size 1
  // leaves none.
  struct Cut {
    int size;
    std::string want;  // UTF-8
  } cuts[] = {
      {49, utf8},
      {11, "ｶﾌﾞｼｷｶﾞｲｼｬ"},     // 10 single-byte characters
      {14, "ｶﾌﾞｼｷｶﾞｲｼｬ 財"},  // 10 + 1 + 2
      {13, "ｶﾌﾞｼｷｶﾞｲｼｬ "},    // 12 bytes would split 財
      {1, ""},
  };
  for (const Cut& c : cuts) {
    char buf[64];
    // The fill makes a write past the given size visible. The largest size is 49, so buf[c.size]
    // stays inside the 64 bytes.
    std::memset(buf, 'X', sizeof buf);
    SqlGetHandle(0, &h);
    ASSERT_EQ(SqlSelect(h, "select km_name from dbr_kamoku where km_mcode = '2000'", "t"), 0);
    SqlBindChar(h, buf, c.size);
    ASSERT_EQ(SqlFetchOnce(h), 0);
    SqlFreeHandle(h);
    EXPECT_EQ(std::string(buf), cp(c.want)) << "size " << c.size;
    EXPECT_EQ(buf[c.size], 'X') << "nothing written past the buffer, size " << c.size;
  }

  // A parameter text ends at its NUL or after size bytes.
  SqlGetHandle(0, &h);
  // Only the first four bytes count, so the query looks for 1120 and finds two rows, the main
  // account and its sub account. With the 9 included it would find none.
  SqlParamChar(h, "11209", 4, 0);
  ASSERT_EQ(SqlSelect(h, "select count(*) from dbr_kamoku where km_mcode = ?", "t"), 0);
  long n = 0;
  SqlBindLong(h, &n);
  ASSERT_EQ(SqlFetchOnce(h), 0);
  EXPECT_EQ(n, 2);
  SqlFreeHandle(h);
}

// Texts that do not convert are logged and cut where they stop converting;
// the statement itself goes on.
TEST_F(OdbcTest, TextsThatDoNotConvertAreLoggedAndCut) {
  int h = 0;
  SqlGetHandle(0, &h);
  // 0x81 opens a double-byte character, but 0x20 is not a valid second byte, so the conversion
  // stops after 普通.
  const std::string bad = cp("普通") + "\x81\x20" + cp("預金");  // a lead byte without its trail byte
  SqlParamChar(h, bad.c_str(), static_cast<int>(bad.size()) + 1, 0);
  // The parameter comes straight back as the result, so what is read below is what was left of it
  // on the way in.
  ASSERT_EQ(SqlSelect(h, "select ?", "t"), 0);
  char buf[32];
  SqlBindChar(h, buf, sizeof buf);
  ASSERT_EQ(SqlFetchOnce(h), 0);
  SqlFreeHandle(h);
  EXPECT_EQ(std::string(buf), cp("普通"));
  EXPECT_NE(fx.log_text().find("invalid CP932 text"), std::string::npos) << fx.log_text();

  // A database text with a character that CP932 lacks.
  ASSERT_TRUE(fx.exec("ofc01",
                      "insert into dbr_kamoku (km_kamoku, km_mcode, km_name) values "
                      "('c', '3000', '現金\xF0\x9F\x98\x80残高');"))
      << fx.error();
  // The four escaped bytes are one emoji. The text ends before it, and 残高 after it is dropped too,
  // although those characters would convert.
  EXPECT_EQ(one_text("select km_name from dbr_kamoku where km_mcode = '3000'"), cp("現金"));
  EXPECT_NE(fx.log_text().find("text not convertible to CP932"), std::string::npos);
}

// A refused name is logged with what was wrong and which name it was.
TEST_F(OdbcTest, RefusedNamesSayWhy) {
  struct Case {
    const char* name;
    const char* label;
  } cases[] = {
      {"of-c01@fx", "owner: not 1 to 11 of A-Z a-z 0-9 _: of-c01@fx"},
      {"ofc01@nosuch", "source: not a sqlite entry of [sources]: ofc01@nosuch"},
      {"missing@fx", "missing database: "},
  };
  // Each name fails at a different stage: the owner's spelling, the source, then the database
  // file. The label must say which.
  for (const Case& c : cases) {
    EXPECT_NE(novik::conn::connect(c.name), 0) << c.name;
    EXPECT_NE(fx.log_text().find(c.label), std::string::npos) << c.name << "\n" << fx.log_text();
  }
  EXPECT_NE(fx.log_text().find(fx.db_path("missing")), std::string::npos) << "the file is named";
}

TEST_F(OdbcTest, OwnerPrefixReachesTheCurrentOwner) {
  EXPECT_EQ(novik::conn::owner(), "ofc01");
  int rc = 0;
  // The prefix names the connected owner itself, and the one row counted is the sub account of
  // 1120.
  EXPECT_EQ(one_text("select count(*) from ofc01.dbr_kamoku where km_scode is not NULL", &rc), "1");
  EXPECT_EQ(rc, 0);
  // Prefixed and plain table must work side by side. Each of the three main accounts joins only
  // itself; without the two NULL conditions 1120 would also pair with its sub account.
  EXPECT_EQ(one_text("select count(*) from dbr_kamoku a, ofc01.dbr_kamoku b where a.km_mcode = b.km_mcode "
                     "and a.km_scode is NULL and b.km_scode is NULL"),
            "3");
}

TEST_F(OdbcTest, TwelveCompaniesThroughTheAttachLimit) {
  std::vector<std::string> owners;
  for (int i = 1; i <= 12; ++i) {
    char o[8];
    std::snprintf(o, sizeof o, "ka%02d", i);
    owners.push_back(o);
    // The fixture already has ka01 and ka02; the others are created here.
    if (i > 2) {
      ASSERT_TRUE(fx.add_owner(o)) << fx.error();
    }
    ASSERT_TRUE(fx.exec(
        o, "insert into dbr_kamoku (km_mcode, km_name) values ('1110', 'cash of " + owners.back() + "');"))
        << fx.error();
  }
  // A prepared statement on the first company stays open while the others
  // push it out of the attached set; executing it again brings it back.
  int keep = 0;
  SqlGetHandle(0, &keep);
  ASSERT_EQ(SqlAllocSt(keep, "select km_name from ka01.dbr_kamoku", "t"), 0);

  // The first round goes up from ka01 and the second comes back down from ka12, so companies
  // displaced in the first round have to be attached again.
  for (int round = 0; round < 2; ++round) {
    for (size_t k = 0; k < owners.size(); ++k) {
      const std::string& o = round == 0 ? owners[k] : owners[owners.size() - 1 - k];
      int rc = 0;
      std::string sql = "select km_name from " + o + ".dbr_kamoku";
      EXPECT_EQ(one_text(sql.c_str(), &rc), "cash of " + o) << o;
      EXPECT_EQ(rc, 0) << o << "\n" << fx.log_text();
    }
  }
  // Two companies and the own tables in one statement.
  EXPECT_EQ(one_text("select count(*) from ka03.dbr_kamoku a, ka12.dbr_kamoku b, dbr_kamoku c "
                     "where a.km_mcode = b.km_mcode and b.km_mcode = c.km_mcode"),
            "1");

  // The caller does not prepare again: the handle must still work after twelve companies have
  // passed through the limited places.
  ASSERT_EQ(SqlExecute(keep, "t"), 0) << fx.log_text();
  char name[49];
  SqlBindChar(keep, name, sizeof name);
  EXPECT_EQ(SqlFetchPrep(keep), 0);
  EXPECT_STREQ(name, "cash of ka01");
  SqlFreeHandle(keep);

  // An owner without a database stays unknown; an alias is not an owner.
  int rc = 0;
  one_text("select km_name from ka99.dbr_kamoku", &rc);
  EXPECT_NE(rc, 0);
  // SQLite's ATTACH can create a missing file, so a mistyped owner could otherwise leave an empty
  // database behind.
  EXPECT_FALSE(exists(fx.db_path("ka99")));
}

// SQLite detaches nothing while a cursor is open on the connection, so an
// open cursor keeps every attached company; once it ends, the least recently
// used ones make room again.
TEST_F(OdbcTest, AnOpenCursorKeepsItsCompanyAttached) {
  std::vector<std::string> owners;
  for (int i = 1; i <= 11; ++i) {
    char o[8];
    std::snprintf(o, sizeof o, "ka%02d", i);
    owners.push_back(o);
    if (i > 2) {
      ASSERT_TRUE(fx.add_owner(o)) << fx.error();
    }
    ASSERT_TRUE(
        fx.exec(o, "insert into dbr_kamoku (km_mcode, km_name) values ('1110', 'a'), ('1120', 'b');"));
  }
  // A failure comes back as "rc" and its number, which no count can equal and which then shows in
  // the test message.
  auto count = [&](const std::string& o) {
    int rc = 0;
    std::string sql = "select count(*) from " + o + ".dbr_kamoku";
    std::string n = one_text(sql.c_str(), &rc);
    return rc == 0 ? n : "rc " + std::to_string(rc);
  };
  int outer = 0;
  SqlGetHandle(0, &outer);
  ASSERT_EQ(SqlSelect(outer, "select km_mcode from ka01.dbr_kamoku order by km_mcode", "t"), 0);
  char code[7];
  SqlBindChar(outer, code, sizeof code);
  // One of two rows is read, so the cursor stays open during the counts that follow.
  ASSERT_EQ(SqlFetch(outer), 0);
  EXPECT_STREQ(code, "1110");
  // The own database, ka01 and eight more fill the ten places.
  for (size_t k = 1; k < 9; ++k) EXPECT_EQ(count(owners[k]), "2") << owners[k] << "\n" << fx.log_text();
  // ka02 to ka09 have taken the remaining places, so ka10 finds none and its query has to fail.
  EXPECT_NE(count(owners[9]), "2") << "no place while the cursor is open";
  EXPECT_NE(fx.log_text().find("limit"), std::string::npos) << "and that is logged";
  // The refused attach must not disturb the open cursor: it goes on to its second row, into the
  // buffer bound earlier.
  ASSERT_EQ(SqlFetch(outer), 0) << fx.log_text();
  EXPECT_STREQ(code, "1120");
  // Reading to the end is what closes the cursor. The handle itself is freed only later, so ka10
  // and ka11 get their places without waiting for that.
  EXPECT_EQ(SqlFetch(outer), 100);
  for (size_t k = 9; k < owners.size(); ++k)
    EXPECT_EQ(count(owners[k]), "2") << owners[k] << "\n" << fx.log_text();
  EXPECT_EQ(count("ka01"), "2");
  SqlFreeHandle(outer);
}

TEST_F(OdbcTest, HandleOfAReleasedConnection) {
  int h = 0;
  SqlGetHandle(0, &h);
  ASSERT_EQ(SqlAllocSt(h, "select km_mcode from dbr_kamoku order by km_mcode", "t"), 0);
  ASSERT_EQ(SqlExecute(h, "t"), 0);
  char code[7];
  SqlBindChar(h, code, sizeof code);
  // Rows are still waiting, so the release below meets an open cursor.
  ASSERT_EQ(SqlFetchPrep(h), 0);

  ASSERT_EQ(novik::conn::release(), 0);
  EXPECT_FALSE(novik::conn::connected());
  EXPECT_EQ(novik::conn::db(), nullptr);
  // As with a failed statement, a lost connection must not look like the end of the rows.
  EXPECT_NE(SqlFetchPrep(h), 0);
  EXPECT_NE(SqlFetchPrep(h), 100);
  EXPECT_NE(SqlExecute(h, "t"), 0);
  int nh = 0;
  EXPECT_NE(SqlGetHandle(0, &nh), 0) << "no connection, no handle";
  EXPECT_EQ(nh, 0);

  // On the next connection the old handle is still dead, and freeing it is fine.
  ASSERT_EQ(novik::conn::connect("ka01@fx"), 0);
  // The old handle belongs to the released connection. If it came to life on the new one, it would
  // read ka01's data for a caller that meant ofc01.
  EXPECT_NE(SqlAllocSt(h, "select 1", "t"), 0);
  EXPECT_NE(SqlFetch(h), 0);
  EXPECT_EQ(SqlFreeHandle(h), 0);
  // A second free is harmless and also returns 0.
  EXPECT_EQ(SqlFreeHandle(h), 0);
  int h2 = 0;
  ASSERT_EQ(SqlGetHandle(0, &h2), 0);
  // Were the number given out again, a caller still holding the old one would act on someone
  // else's statement.
  EXPECT_NE(h2, h) << "handle numbers are never reused";
  SqlFreeHandle(h2);
}

TEST_F(OdbcTest, GenerationChangesOnConnectAndRelease) {
  unsigned long g0 = novik::conn::generation();
  novik::conn::release();
  unsigned long g1 = novik::conn::generation();
  // Only a difference is asked for, so callers can compare a remembered value but should not rely
  // on how it moves.
  EXPECT_NE(g0, g1);
  ASSERT_EQ(novik::conn::connect("ofc01@fx"), 0);
  EXPECT_NE(novik::conn::generation(), g1);
}

struct NameCase {
  const char* name;
  bool ok;
  const char* owner;  // when ok
};

// Not derived from OdbcTest, so each case starts without a connection and a refused name can be
// checked to leave none.
class ConnectNames : public ::testing::TestWithParam<NameCase> {
 protected:
  Corp fx;
};

TEST_P(ConnectNames, ResolvesOrRefuses) {
  ASSERT_TRUE(fx.ok()) << fx.error();
  const NameCase& c = GetParam();
  int rc = novik::conn::connect(c.name);
  if (c.ok) {
    EXPECT_EQ(rc, 0) << c.name << "\n" << fx.log_text();
    EXPECT_TRUE(novik::conn::connected());
    EXPECT_EQ(novik::conn::owner(), c.owner);
    EXPECT_EQ(novik::conn::source_dir(), fx.db_dir());
  } else {
    EXPECT_NE(rc, 0) << c.name;
    EXPECT_FALSE(novik::conn::connected());
    EXPECT_NE(fx.log_text().find("connect"), std::string::npos) << "the refusal is logged";
  }
  novik::conn::release();
  // Nothing is created for a name that did not connect.
  for (const char* o : {"missing", "nosuchconn", "a", ""}) EXPECT_FALSE(exists(fx.db_path(o)) && *o) << o;
}

// The accepted forms are owner@source, a bare owner, an owner with nothing after the @, and a
// configured name such as dbacm, which leads to the owner acm. Among the refused ones,
// abcdefghijkl has twelve characters, one too many.
INSTANTIATE_TEST_SUITE_P(
    Names, ConnectNames,
    ::testing::Values(NameCase{"ofc01@fx", true, "ofc01"}, NameCase{"dbacm", true, "acm"},
                      NameCase{"dbdcm", true, "dcm"}, NameCase{"ka02", true, "ka02"},
                      NameCase{"ka01@", true, "ka01"}, NameCase{"", false, nullptr},
                      NameCase{"@fx", false, nullptr}, NameCase{"of-c01@fx", false, nullptr},
                      NameCase{"../fx/ofc01@fx", false, nullptr}, NameCase{"abcdefghijkl@fx", false, nullptr},
                      NameCase{"ofc01@nosuch", false, nullptr}, NameCase{"nosuchconn", false, nullptr},
                      NameCase{"missing@fx", false, nullptr}, NameCase{"main@fx", false, nullptr}));

TEST(Fixture, SetsAndRestoresTheConfigurationForChildren) {
  const char* before = getenv("NOVIK_CONF");
  // Copied at once, because changing the environment may invalidate the pointer from getenv.
  std::string saved = before ? before : "";
  {
    // The inner block ends the fixture's life before the variable is looked at again.
    Corp fx;
    ASSERT_TRUE(fx.ok()) << fx.error();
    ASSERT_NE(getenv("NOVIK_CONF"), nullptr);
    EXPECT_EQ(std::string(getenv("NOVIK_CONF")), fx.conf_path());
    EXPECT_TRUE(exists(fx.db_path("ofc01")));
    EXPECT_TRUE(exists(fx.store_dir()));
    EXPECT_EQ(fx.query("ofc01", "select count(*) from dbr_kskamoku"), "0") << "schema only, no demo data";
    EXPECT_FALSE(fx.exec("ofc01", "insert into nosuch values (1);"));
    EXPECT_NE(fx.error().find("nosuch"), std::string::npos);
  }
  const char* after = getenv("NOVIK_CONF");
  // Unset and empty both read as "" here, so the test does not tell them apart.
  EXPECT_EQ(after ? std::string(after) : std::string(), saved);
}

TEST(ConnectName, ElevenCharactersIsTheLongestOwner) {
  EXPECT_TRUE(novik::conn::valid_owner("abcdefghijk"));
  EXPECT_FALSE(novik::conn::valid_owner("abcdefghijkl"));
  EXPECT_FALSE(novik::conn::valid_owner(""));
  EXPECT_FALSE(novik::conn::valid_owner("ka 01"));
  EXPECT_FALSE(novik::conn::valid_owner("ka01;"));
  // Upper case and the underscore are allowed; the blank and the semicolon above are not.
  EXPECT_TRUE(novik::conn::valid_owner("KA_01"));
}

TEST(ConnectBroken, AConnectionsEntryWithoutOwnerIsRefused) {
  Options opt;
  // The first entry names a source with no owner, the second has the slash but nothing after it.
  opt.extra_conf = "[connections]\nbroken = fx\nempty = fx/\n";
  Corp fx(opt);
  ASSERT_TRUE(fx.ok()) << fx.error();
  EXPECT_NE(novik::conn::connect("broken"), 0);
  EXPECT_NE(novik::conn::connect("empty"), 0);
  EXPECT_FALSE(novik::conn::connected());
  // A file that is no database.
  {
    std::FILE* f = std::fopen(fx.db_path("junk").c_str(), "w");
    ASSERT_NE(f, nullptr);
    // SQLite opens a file without reading it, so a bare open would succeed on this text. Connect
    // has to read from the database before it reports success.
    std::fputs("this is not a database file, just some text that is long enough to fill a header", f);
    std::fclose(f);
  }
  EXPECT_NE(novik::conn::connect("junk@fx"), 0);
  EXPECT_FALSE(novik::conn::connected());
  // The refused attempts must leave nothing behind that blocks the next connect.
  EXPECT_EQ(novik::conn::connect("ofc01@fx"), 0) << "a good name still connects afterwards";
}

}  // namespace
