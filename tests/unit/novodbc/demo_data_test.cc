// The demo corporation's figures agree with each other, and db/build_db.sh
// builds it.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

using novik::fixture::Corp;
using novik::fixture::Options;

Options demo() {
  Options o;
  o.demo_data = true;
  return o;
}

// Rows of a query on one database file, each row's columns joined by '|'.
std::vector<std::string> rows(const std::string& file, const std::string& sql) {
  std::vector<std::string> out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "cannot open " << file;
    sqlite3_close(db);
    return out;
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sqlite3_errmsg(db) << "\n" << sql;
  } else {
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::string r;
      for (int c = 0; c < sqlite3_column_count(st); ++c) {
        const unsigned char* t = sqlite3_column_text(st, c);
        r += (c ? "|" : "") + std::string(t ? reinterpret_cast<const char*>(t) : "NULL");
      }
      out.push_back(r);
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

class DemoData : public ::testing::Test {
 protected:
  DemoData() : fx(demo()) {}
  void SetUp() override { ASSERT_TRUE(fx.ok()) << fx.error(); }
  std::string amount(const std::string& owner, int part, const char* code, const char* col = "qk_kingaku1") {
    return fx.query(owner, "select cast(" + std::string(col) +
                               " as integer) from dbr_kskamoku where qk_chohyo = " + std::to_string(part) +
                               " and qk_kscode = '" + code + "' and qk_rison <> '2'");
  }
  Corp fx;
};

const char* kOffices[] = {"ofc01", "ofc12", "ka01", "ka02", "ka03", "ka04", "ka05"};

TEST_F(DemoData, EveryStatementHasLines) {
  for (const char* o : kOffices) {
    for (int part : {21, 22, 23, 24, 1, 2, 12, 31, 32, 33, 34, 41, 42, 51, 61, 62})
      EXPECT_NE(
          fx.query(
              o,
              "select count(*) from dbr_kskamoku where qk_type = '0' and qk_ptrcode = '1' and qk_chohyo = " +
                  std::to_string(part)),
          "0")
          << o << " part " << part;
  }
}

TEST_F(DemoData, TotalsAreTheSumsOfTheirLines) {
  // A subtotal closes the group of the lines that carry its code as their
  // keep-together key.
  for (const char* o : kOffices) {
    for (const char* col : {"qk_kingaku1", "qk_kingaku2", "qk_zogen"}) {
      std::string c = col;
      auto bad = rows(fx.db_path(o),
                      "select t.qk_chohyo, t.qk_kscode, t." + c + ", sum(d." + c +
                          ") from dbr_kskamoku t join dbr_kskamoku d on d.qk_chohyo = t.qk_chohyo and "
                          "d.qk_kaipage = t.qk_kscode and d.qk_seisitu = 21 "
                          "where t.qk_seisitu = 31 and t.qk_kaipage = t.qk_kscode "
                          "group by t.qk_chohyo, t.qk_kscode having abs(t." +
                          c + " - sum(d." + c + ")) > 0.001");
      EXPECT_TRUE(bad.empty()) << o << " " << col << ": " << (bad.empty() ? "" : bad.front());
    }
    EXPECT_NE(
        fx.query(o, "select count(*) from dbr_kskamoku where qk_seisitu = 31 and qk_kaipage = qk_kscode"),
        "0")
        << "some subtotals were checked";
  }
}

TEST_F(DemoData, StatementsAgreeWithEachOther) {
  for (const char* o : kOffices) {
    SCOPED_TRACE(o);
    for (const char* col : {"qk_kingaku1", "qk_kingaku2"}) {
      // The balance sheet balances, this year and last.
      EXPECT_EQ(amount(o, 1, "B1900", col), amount(o, 2, "B9900", col)) << col;
      // Both forms of the changes in net assets end at the net assets of the balance sheet.
      EXPECT_EQ(amount(o, 24, "F9900", col), amount(o, 2, "B3900", col)) << col;
      EXPECT_EQ(amount(o, 23, "S9300", col), amount(o, 2, "B3900", col)) << col;
    }
    // The carried-forward balance is current assets less current liabilities.
    long long carried = std::atoll(amount(o, 22, "I9300", "qk_kingaku2").c_str());
    long long working = std::atoll(amount(o, 1, "B1190").c_str()) - std::atoll(amount(o, 2, "B2190").c_str());
    EXPECT_EQ(carried, working);
    // The inventory repeats the balance sheet.
    EXPECT_EQ(amount(o, 41, "M1900"), amount(o, 1, "B1900"));
    EXPECT_EQ(amount(o, 42, "M2990"), amount(o, 2, "B3900"));
    // The budget of the income statement is the budget statement's.
    EXPECT_EQ(amount(o, 22, "I9300"), amount(o, 21, "I9300"));
  }
}

// The statement lines and balances of an office, with the sums of the same
// rows over its companies' databases.
struct Sums {
  std::vector<std::string> office, companies;
};

Sums sums_of(Corp& fx, const std::string& office, const std::vector<std::string>& companies) {
  Sums s;
  s.office =
      rows(fx.db_path(office),
           "select 'L', qk_chohyo, qk_jun, qk_rison, qk_kscode, qk_name, qk_kingaku1, qk_kingaku2, "
           "qk_zogen from dbr_kskamoku union all select 'Z', zn_level, zn_mcode, zn_scode, zn_pair, '', "
           "zn_first, zn_second, 0 from dat_zandaka order by 1, 2, 3, 4, 5");
  std::string sql, lines, bal;
  for (size_t i = 0; i < companies.size(); ++i) {
    std::string a = "c" + std::to_string(i);
    sql += "attach '" + fx.db_path(companies[i]) + "' as " + a + ";";
    lines +=
        std::string(i ? " union all " : "") +
        "select qk_chohyo, qk_jun, qk_rison, qk_kscode, qk_name, qk_kingaku1, qk_kingaku2, qk_zogen from " +
        a + ".dbr_kskamoku";
    bal += std::string(i ? " union all " : "") +
           "select zn_level, zn_mcode, zn_scode, zn_pair, zn_first, zn_second from " + a + ".dat_zandaka";
  }
  EXPECT_TRUE(fx.exec(
      office, sql +
                  "create table sums as select 'L', qk_chohyo, qk_jun, qk_rison, qk_kscode, qk_name, "
                  "sum(qk_kingaku1), sum(qk_kingaku2), sum(qk_zogen) from (" +
                  lines +
                  ") group by 2, 3, 4, 5, 6 union all select 'Z', zn_level, zn_mcode, zn_scode, zn_pair, '', "
                  "sum(zn_first), sum(zn_second), 0 from (" +
                  bal + ") group by 2, 3, 4, 5;"))
      << fx.error();
  s.companies = rows(fx.db_path(office), "select * from sums");
  // the created table keeps the pair as text, so the two sides are sorted here
  std::sort(s.office.begin(), s.office.end());
  std::sort(s.companies.begin(), s.companies.end());
  return s;
}

TEST_F(DemoData, TheOfficesHoldTheSumsOfTheirCompanies) {
  Sums one = sums_of(fx, "ofc01", {"ka01", "ka02", "ka03", "ka04", "ka05"});
  ASSERT_FALSE(one.office.empty());
  EXPECT_EQ(one.companies, one.office);
  Sums two = sums_of(fx, "ofc12", {"ka01", "ka02"});
  ASSERT_FALSE(two.office.empty());
  EXPECT_EQ(two.companies, two.office);
}

TEST_F(DemoData, AccountsAndDepartmentsLineUp) {
  for (const char* o : kOffices) {
    SCOPED_TRACE(o);
    // Every summed account exists as a main account with an order, under an inventory line.
    EXPECT_EQ(
        fx.query(o,
                 "select count(*) from dbr_ksshuyak s left join dbr_kamoku k on k.km_mcode = s.qs_mcode and "
                 "k.km_scode is null left join dbr_jnshohyo j on j.js_mcode = s.qs_mcode left join "
                 "dbr_kskamoku l on l.qk_chohyo = s.qs_chohyo and l.qk_kscode = s.qs_kscode "
                 "where k.km_mcode is null or j.js_mcode is null or l.qk_kscode is null"),
        "0");
    EXPECT_NE(fx.query(o, "select count(*) from dbr_kamoku where km_scode is not null"), "0");
  }
  for (const char* o : {"ka01", "ka02", "ka03", "ka04", "ka05"}) {
    SCOPED_TRACE(o);
    EXPECT_EQ(
        fx.query(
            o,
            "select count(*) from (select l.qk_kscode from dbr_kskamoku l join dbr_kskamoji d on "
            "d.ql_chohyo = l.qk_chohyo and d.ql_kscode = l.qk_kscode where l.qk_rison <> '2' "
            "group by l.qk_chohyo, l.qk_kscode having abs(max(l.qk_kingaku1) - sum(d.ql_kingaku)) > 0.001)"),
        "0");
    EXPECT_NE(fx.query(o, "select count(*) from dbr_kskamoji"), "0");
  }
  // The companies of corporations 1 and 2 and their databases, by output position.
  EXPECT_EQ(
      rows(
          fx.db_path("dcm"),
          "select hj_kaid, hj_shuyaku, ss_out, ka_dbname from dbc_hjkanri, dbc_sokatu, dbc_ckaisha, "
          "dbc_kaikanri "
          "where ss_shuyaku = hj_shuyaku and ss_hoid = hj_hoid and ck_kaid = hj_kaid and ka_id = hj_kaid and "
          "hj_hoid = 1 order by ss_out, ck_kaishacd, ck_kaishanm"),
      (std::vector<std::string>{"1|1|1|ka01", "3|3|2|ka03", "4|4|3|ka04", "5|5|4|ka05", "2|2|5|ka02"}));
  EXPECT_EQ(
      rows(fx.db_path("dcm"),
           "select hj_kaid, hj_shuyaku, ss_out from dbc_hjkanri, dbc_sokatu where ss_shuyaku = hj_shuyaku "
           "and ss_hoid = hj_hoid and hj_hoid = 2 order by ss_out"),
      (std::vector<std::string>{"1|1|1", "2|2|2"}));
}

// The system-kind-31 office: its own corporation, statements and headings.
class Kind31Data : public ::testing::Test {
 protected:
  static Options opts() {
    Options o;
    o.owners = {"ofc31"};
    o.demo_data = true;
    return o;
  }
  Kind31Data() : fx(opts()) {}
  void SetUp() override { ASSERT_TRUE(fx.ok()) << fx.error(); }
  long long amount(int part, const char* code, const char* col = "qk_kingaku1") {
    return std::atoll(fx.query("ofc31", "select cast(" + std::string(col) +
                                            " as integer) from dbr_kskamoku where qk_chohyo = " +
                                            std::to_string(part) + " and qk_kscode = '" + code + "'")
                          .c_str());
  }
  Corp fx;
};

TEST_F(Kind31Data, CompanyOneIsSystemKind31) {
  EXPECT_EQ(fx.query("ofc31", "select ck_syskind from dat_ckaisha where ck_kaid = 1"), "31");
  EXPECT_EQ(fx.query("ofc31", "select ka_yosan_from || '-' || ka_yosan_to from dat_kaisha"),
            "20240401-20250331");
  // only the inventory's net assets have a name for a negative amount
  EXPECT_EQ(fx.query("ofc31", "select count(*) from dbr_kskamoku where qk_rison = '2' and qk_chohyo <> 42"),
            "0");
  EXPECT_EQ(fx.query("ofc31", "select count(*) from dbr_kskamoku where qk_out <> '1' or qk_mout <> '1'"),
            "0");
  EXPECT_EQ(fx.query("ofc31", "select count(*) from dbr_ksshuptr where qp_name like '%指導指針%'"), "0");
}

TEST_F(Kind31Data, TotalsAreTheSumsOfTheirLines) {
  // A total closes the lines keyed to it; a line with the minus flag holds
  // its first two amounts as sizes of a deduction, its difference signed.
  for (const char* col : {"qk_kingaku1", "qk_kingaku2", "qk_zogen"}) {
    std::string c = col;
    std::string sign = c == "qk_zogen" ? "1" : "case when d.qk_sankaku = '1' then -1 else 1 end";
    auto bad =
        rows(fx.db_path("ofc31"),
             "select t.qk_chohyo, t.qk_kscode from dbr_kskamoku t join dbr_kskamoku d on d.qk_chohyo = "
             "t.qk_chohyo and d.qk_kaipage = t.qk_kscode and d.qk_seisitu = 21 "
             "where t.qk_seisitu = 61 and t.qk_golevel = 9 and t.qk_kaipage = t.qk_kscode "
             "group by t.qk_chohyo, t.qk_kscode having abs(t." +
                 c + " - sum(" + sign + " * d." + c + ")) > 0.001");
    EXPECT_TRUE(bad.empty()) << col << ": " << (bad.empty() ? "" : bad.front());
  }
  EXPECT_EQ(fx.query("ofc31", "select count(*) from dbr_kskamoku where qk_seisitu = 61 and qk_golevel = 9"),
            "24");
  // Each difference column is the first amount less the second (the
  // inventory's lines have no difference column).
  EXPECT_EQ(fx.query("ofc31",
                     "select count(*) from dbr_kskamoku where qk_sankaku <> '1' and "
                     "qk_chohyo not in (41, 42, 51) and abs(qk_kingaku1 - qk_kingaku2 - qk_zogen) > 0.001"),
            "0");
}

TEST_F(Kind31Data, StatementsAgreeWithEachOther) {
  for (const char* col : {"qk_kingaku1", "qk_kingaku2"}) {
    // The balance sheet balances, and the activity statement closes at its balance.
    EXPECT_EQ(amount(1, "B1900", col), amount(2, "B9900", col)) << col;
    EXPECT_EQ(amount(23, "S9900", col), amount(2, "B3300", col)) << col;
    EXPECT_EQ(amount(2, "B9900", col), amount(2, "B2900", col) + amount(2, "B3900", col)) << col;
  }
  // Funds: current assets less current liabilities other than the current
  // part of the facility loans (B2130) and the bonus provision (B2170).
  long long funds = amount(1, "B1100", "qk_kingaku1") -
                    (amount(2, "B2100", "qk_kingaku1") - amount(2, "B2130") - amount(2, "B2170"));
  EXPECT_EQ(amount(22, "F9400", "qk_kingaku2"), funds);
  long long opening = amount(1, "B1100", "qk_kingaku2") -
                      (amount(2, "B2100", "qk_kingaku2") - amount(2, "B2130", "qk_kingaku2") -
                       amount(2, "B2170", "qk_kingaku2"));
  EXPECT_EQ(amount(22, "F9300", "qk_kingaku2"), opening);
  // The budget of the fund statement is the budget statement's.
  EXPECT_EQ(amount(22, "F9400"), amount(21, "F9400"));
}

TEST_F(Kind31Data, EveryHeadingTheStatementsAskFor) {
  struct Set {
    int set;
    std::vector<int> codes;
  };
  const std::vector<Set> sets = {
      {0,
       {2,    207, 212, 213, 208,  214,  215,  209,  216,  217,  218,  219,  220,  221,  222,  1301, 1302,
        1303, 8,   9,   401, 1601, 1602, 1613, 1614, 1611, 1612, 1621, 1631, 1653, 1651, 1661, 1671, 1681}},
      {5340, {101, 102, 103, 104, 202, 203, 105}},
      {5310, {101, 102, 103, 104, 105, 106, 107, 108, 202, 203}},
      {5320, {101, 102, 103, 104, 202, 203, 105}},
      {5120, {101, 102, 103, 104, 202, 203}},
  };
  for (const Set& st : sets)
    for (int c : st.codes)
      EXPECT_EQ(fx.query("ofc31", "select count(*) from ks_midasi where md_set = " + std::to_string(st.set) +
                                      " and md_code = " + std::to_string(c)),
                "1")
          << st.set << "/" << c;
}

TEST(BuildDb, BuildsEveryOwnerAndRebuildsFromScratch) {
  Corp fx;  // only for its temp directory
  ASSERT_TRUE(fx.ok());
  std::string out = fx.dir() + "/demo-db";
  std::string cmd = "sh " + novik::fixture::source_dir() + "/db/build_db.sh '" + out + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << "sqlite3 command missing?";
  for (const std::string& o : novik::fixture::default_owners())
    EXPECT_TRUE(std::filesystem::exists(out + "/" + o + ".db")) << o;
  std::string before = rows(out + "/ofc01.db", "select count(*) from dbr_kskamoku").front();
  EXPECT_NE(before, "0");
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(rows(out + "/ofc01.db", "select count(*) from dbr_kskamoku").front(), before)
      << "not loaded twice";
  EXPECT_NE(std::system(("sh " + novik::fixture::source_dir() + "/db/build_db.sh >/dev/null 2>&1").c_str()),
            0)
      << "no OUTDIR is an error";
}

}  // namespace
