// Summary data over the companies of a fixture corporation: the column list,
// the cells per unit with their flags, the connection sequence, the run
// with only the inventory selected, and the balances-only step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "novik_conn.h"
#include "novrdb.h"
#include "novrsb.h"
#include "statement_data.h"
#include "uchi_common.h"

namespace {

using namespace uchi_test;

// Takes the place of the statement program: it only notes the company and the mode in the trace,
// among the connection changes, so their order can be compared. "ofc01@fx" with mode 1 becomes
// "cb:ofc01:1".
void record(const char* /*db1*/, const char* db2, int mode) {
  std::string s = db2 != nullptr ? db2 : "";
  trace().push_back("cb:" + s.substr(0, s.find('@')) + ":" + std::to_string(mode));
}

// A main account summed into an inventory line of the office, with a
// balance in every company database.
std::string account_and_balance(double amount, bool with_account) {
  // SQL for one company. Only the office gets the line, its account and the link between them; the
  // balance row is enough for the others, since the note list is built from the office's tables.
  std::string s;
  if (with_account)
    s += "insert into dbr_kskamoku (qk_type, qk_ptrcode, qk_chohyo, qk_jun, qk_kscode, qk_rison, qk_name, "
         "qk_seisitu) values ('0', '1', 41, 1, 'Z1', '0', 'Z1', 21);\n"
         "insert into dbr_ksshuyak (qs_type, qs_ptrcode, qs_chohyo, qs_kscode, qs_kamoku, qs_mcode) values "
         "('0', "
         "'1', 41, 'Z1', 'a', '111');\n"
         "insert into dbr_kamoku (km_kamoku, km_mcode, km_scode, km_name, km_siyo, km_karikasi) values ('a', "
         "'111', NULL, 'cash', '0', '1');\n"
         "insert into dbr_jnshohyo (js_kamoku, js_mcode, js_jun) values ('a', '111', 1);\n";
  s += "insert into dat_zandaka (zn_kind, zn_level, zn_mcode, zn_scode, zn_pair, zn_first, zn_second) values "
       "('$', 1, '111', '', 0, " +
       std::to_string(amount) + ", 0);\n";
  return s;
}

// Both counts start at -1, which no build result uses, so a test can tell an untouched output from
// an empty one.
class Sou : public ::testing::Test {
 protected:
  Corp corp;
  DBC_SOKATU* ss_bs = nullptr;
  int ss_bs_cnt = -1;
  DAT_KSKAMOKU* rows = nullptr;
  int cnt = -1;
  SD_SOU_ARGS args{};

  // S1 carries the main case: 100/40 in the office, 10/0 in ka01 and 20/-40 in ka02, so the
  // amounts 2 add up to 0. ka03 belongs to an unlisted unit and has 5000, large enough to show in
  // any cell it reached by mistake.
  void SetUp() override {
    ASSERT_TRUE(corp.fx.ok());
    corp.units.pop_back();  // units 10 and 20
    g_tekiyo_flg = 0;
    g_kikan = 12;
    std::snprintf(g_title, sizeof g_title, "%s", "sou");
    ASSERT_TRUE(corp.fx.exec("ofc01", line(21, 1, "S1", 100, 40) + line(31, 1, "T1", 1, 0) +
                                          line(1, 1, "A1", 10, 0) + line(21, 2, "S2", 0, 0) +
                                          account_and_balance(100, true)))
        << corp.fx.error();
    ASSERT_TRUE(corp.fx.exec("ka01", line(21, 1, "S1", 10, 0) + line(31, 1, "T1", 5, 0) +
                                         line(21, 3, "X1", 7, 7) + account_and_balance(10, false)));
    ASSERT_TRUE(corp.fx.exec(
        "ka02", line(21, 1, "S1", 20, -40) + line(1, 1, "A1", 1, 1) + account_and_balance(20, false)));
    ASSERT_TRUE(corp.fx.exec("ka03", line(21, 1, "S1", 5000, 0) + account_and_balance(1000, false)));
    ASSERT_EQ(RdbConnect(corp.ofc().c_str()), 0);
    args.units = corp.units.data();
    args.unit_cnt = static_cast<int>(corp.units.size());
    args.hj = corp.hj.data();
    args.hj_cnt = static_cast<int>(corp.hj.size());
    args.mask = MASK_5080 | MASK_5020;  // rows 1 and 5
    args.type = 0;
    args.pattern = 1;
    args.callback = record;
    args.ss_bs = &ss_bs;
    args.ss_bs_cnt = &ss_bs_cnt;
    args.rows = &rows;
    args.row_cnt = &cnt;
    // Set-up connects and runs statements too; clearing last leaves just what the call under test
    // does.
    clear_trace();
    corp.fx.clear_log();
  }

  // A count still at -1 is no valid row count for free_rows. The allocation hook is process-wide
  // and has to go, or it could fail allocations of later tests.
  void TearDown() override {
    if (cnt < 0) cnt = 0;
    free_rows(rows, cnt);
    free_ptr(&ss_bs);
    free_shuzai();
    free_hozai();
    novik::alloc_fail = nullptr;
    g_tekiyo_flg = 0;
    RdbRelease();
  }

  std::string log() {
    RcmCloseLog();
    return system_lines(corp.fx.log_text());
  }

  // The office's note lists (one main account).
  void build_notes() {
    DAT_SHUZAI* list = nullptr;
    Dba_shuzai_tenkai(corp.ofc().c_str(), "0", "1", &list);
    ASSERT_EQ(get_shuzai_cnt(), 1);
    clear_trace();
  }
};

struct Cell {
  double amount;
  int flag;
};

// Checks just the cells given in want, from cell 0 on. A failed ASSERT_NE leaves this helper only,
// and the calling test goes on.
void expect_cells(const DAT_KSKAMOKU* r, const std::vector<Cell>& want, const char* what) {
  ASSERT_NE(r, nullptr) << what;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_DOUBLE_EQ(r->ks_kingaku[i].kg_kingaku, want[i].amount) << what << " cell " << i;
    EXPECT_EQ(r->ks_kingaku[i].kg_flg, want[i].flag) << what << " cell " << i;
  }
}

// S1 traced: unit 10 gets 100 + 10 = 110, unit 20 gets 20, the amounts 2 give 40 + 0 - 40 = 0, and
// the net is 60 + 10 + 60 = 130.
TEST_F(Sou, CellsPerUnitOverEveryCompany) {
  ASSERT_EQ(get_sou_data("dcm@fx", corp.ofc().c_str(), &args), 0);
  EXPECT_EQ(RcmStrCmp(novik::conn::owner().c_str(), "ofc01"), 0);

  // columns: an empty record, the units, an empty record
  ASSERT_EQ(ss_bs_cnt, 4);
  EXPECT_EQ(ss_bs[0].ss_shuyaku, 0);
  EXPECT_EQ(ss_bs[1].ss_shuyaku, 10);
  EXPECT_EQ(ss_bs[2].ss_shuyaku, 20);
  EXPECT_EQ(std::string(ss_bs[2].ss_name), sj("支部"));
  EXPECT_EQ(ss_bs[3].ss_shuyaku, 0);
  EXPECT_STREQ(ss_bs[3].ss_name, "");

  // the office's lines of the mask (sections 21, 31, 1), in expansion order
  ASSERT_EQ(cnt, 4);
  EXPECT_STREQ(rows[0].qk_kscode, "S1");
  // Rows come from the office's lines alone, so a line known to ka01 only gets no row.
  EXPECT_EQ(row_of(rows, cnt, 21, "X1"), nullptr);
  // cell 0 net, units, last the amounts 2 (cancelled out here)
  expect_cells(row_of(rows, cnt, 21, "S1"), {{130, 1}, {110, 1}, {20, 1}, {0, 0}}, "S1");
  // a footnote part is expanded for the office only
  expect_cells(row_of(rows, cnt, 31, "T1"), {{1, 1}, {1, 1}, {0, 1}, {0, 0}}, "T1");
  // One matching company raises the flags of the net and of all units: T1 above has flag 1 for
  // unit 20 although ka02 adds nothing. The last flag is 1 here because the amounts 2 sum to 1;
  // the net is 11 - 1 = 10.
  expect_cells(row_of(rows, cnt, 1, "A1"), {{10, 1}, {10, 1}, {1, 1}, {1, 1}}, "A1");
  // zero amounts still count as a contribution; the last flag follows the sum
  expect_cells(row_of(rows, cnt, 21, "S2"), {{0, 1}, {0, 1}, {0, 1}, {0, 0}}, "S2");
  EXPECT_EQ(log(), "");
}

TEST_F(Sou, RowThatNoCompanyMatchedKeepsEveryFlagZero) {
  // the office is not one of the companies: its S2 has no company line
  args.hj = corp.hj.data() + 1;
  args.hj_cnt = 3;
  ASSERT_EQ(get_sou_data("dcm@fx", corp.ofc().c_str(), &args), 0);
  expect_cells(row_of(rows, cnt, 21, "S2"), {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, "S2");
  // without the office, the footnote part is expanded for no company
  expect_cells(row_of(rows, cnt, 31, "T1"), {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, "T1");
  // ka01 gives 10/0 and ka02 gives 20/-40, so the net is 10 + 60 = 70. The office's own 100/40 is
  // absent although its lines still define the rows.
  expect_cells(row_of(rows, cnt, 21, "S1"), {{70, 1}, {10, 1}, {20, 1}, {-40, 1}}, "S1");
}

// The office is read twice, first with flag 1 for the row list, then as a company for its amounts,
// without a second callback. Each change commits and releases before connecting. Mask 0x703 drops
// to 0x301 for the other companies, which leaves out the footnote parts.
TEST_F(Sou, ConnectionSequenceAndCallbacks) {
  ASSERT_EQ(get_sou_data("dcm@fx", corp.ofc().c_str(), &args), 0);
  const std::vector<std::string> want = {
      "cb:ofc01:1", "set3:ofc01", "expand:0:1:0x703:1",  //
      "commit", "release", "connect:ofc01", "set4:ofc01", "set2:ofc01", "set3:ofc01", "expand:0:1:0x703:0",
      "commit", "release", "connect:ka01", "set4:ka01", "set2:ka01", "cb:ka01:1", "set3:ka01",
      "expand:0:1:0x301:0", "commit", "release", "connect:ka02", "set4:ka02", "set2:ka02", "cb:ka02:1",
      "set3:ka02", "expand:0:1:0x301:0",
      // unit 40 is not listed: the statement program runs, nothing is read
      "commit", "release", "connect:ka03", "set4:ka03", "set2:ka03", "cb:ka03:1", "set3:ka03",  //
      "commit", "release", "connect:ofc01", "set1:ofc01", "set4:ofc01"};
  EXPECT_EQ(trace(), want);
}

// With mask 0 the expansion steps fall away and set_zandaka reads balances instead: 100 + 10 + 20
// = 130. ka03's 1000 is left out, though the connection to it is still made.
TEST_F(Sou, OnlyTheInventorySelected) {
  build_notes();
  g_tekiyo_flg = 1;
  args.mask = 0;
  ASSERT_EQ(get_sou_data("dcm@fx", corp.ofc().c_str(), &args), 0);
  EXPECT_EQ(rows, nullptr);
  EXPECT_EQ(cnt, 0);
  EXPECT_EQ(ss_bs_cnt, 4);
  const std::vector<std::string> want = {
      "cb:ofc01:1",                                                             //
      "set3:ofc01",                                                             //
      "commit",     "release", "connect:ofc01", "set4:ofc01", "zandaka:ofc01",  //
      "commit",     "release", "connect:ka01",  "set4:ka01",  "zandaka:ka01",   //
      "commit",     "release", "connect:ka02",  "set4:ka02",  "zandaka:ka02",   //
      "commit",     "release", "connect:ka03",  "set4:ka03",                    //
      "commit",     "release", "connect:ofc01", "set1:ofc01", "set4:ofc01"};
  EXPECT_EQ(trace(), want);
  // the balances of the companies of listed units only
  EXPECT_DOUBLE_EQ(get_shuzai_ptr()[0].sz_zandaka, 130);
}

// The return value 4 comes before any connection change, but the column list has been built by
// then and must be freed after each round.
TEST_F(Sou, NothingToPrint) {
  struct Case {
    const char* what;
    int units;
    int mask;
  };
  const Case cases[] = {{"no unit", 0, MASK_5080}, {"no mask and no inventory", 2, 0}};
  for (const Case& c : cases) {
    clear_trace();
    args.unit_cnt = c.units;
    args.mask = c.mask;
    EXPECT_EQ(get_sou_data("dcm@fx", corp.ofc().c_str(), &args), 4) << c.what;
    EXPECT_TRUE(trace().empty()) << c.what;  // no connection change, no statement program
    EXPECT_EQ(ss_bs_cnt, c.units + 2) << c.what;
    free_ptr(&ss_bs);
  }
  EXPECT_EQ(RcmStrCmp(novik::conn::owner().c_str(), "ofc01"), 0);
}

TEST_F(Sou, FailedAllocations) {
  struct Case {
    const char* label;
    int rows;  // rows left, -1 untouched
  };
  const Case cases[] = {{"malloc_g_ss_bs", -1}, {"malloc_DAT_KSKAMOKU", 0}, {"malloc_DAT_KINGAKU", 0}};
  for (const Case& c : cases) {
    // Static, so the hook can be a lambda without captures; the label then changes from round to
    // round.
    static std::string failing;
    failing = c.label;
    novik::alloc_fail = [](const char* lb) { return failing == lb; };
    corp.fx.clear_log();
    clear_trace();
    EXPECT_EQ(get_sou_data("dcm@fx", corp.ofc().c_str(), &args), 4) << c.label;
    EXPECT_EQ(count_log(log(), std::string("\trv4100\tget_sou_data\t") + c.label + "\t-1"), 1) << c.label;
    // The first allocation fails before the row count is written, hence -1; the other two leave a
    // count of 0.
    EXPECT_EQ(cnt, c.rows) << c.label;
    for (const std::string& t : trace()) EXPECT_EQ(t.rfind("connect", 0), std::string::npos) << c.label;
    if (cnt < 0) cnt = 0;
    free_rows(rows, cnt);
    free_ptr(&ss_bs);
    cnt = -1;
  }
  // a later row: the count covers the rows whose cells exist
  static int n = 0;
  n = 0;
  // The first two rows get their cells and the third allocation fails, so the count must be 2.
  novik::alloc_fail = [](const char* lb) { return std::string(lb) == "malloc_DAT_KINGAKU" && ++n == 3; };
  EXPECT_EQ(get_sou_data("dcm@fx", corp.ofc().c_str(), &args), 4);
  EXPECT_EQ(cnt, 2);
  ASSERT_NE(rows, nullptr);
  EXPECT_NE(rows[1].ks_kingaku, nullptr);
}

TEST_F(Sou, FailedCompanyConnection) {
  corp.conns[2] = "ka09@fx";  // ka02 gone
  // Assigning the string may move its buffer, so the pointer kept in hj has to be taken again.
  corp.hj[2].hj_conn = corp.conns[2].data();
  ASSERT_EQ(get_sou_data("dcm@fx", corp.ofc().c_str(), &args), 0);
  EXPECT_EQ(RcmStrCmp(novik::conn::owner().c_str(), "ofc01"), 0);
  const std::string l = log();
  EXPECT_EQ(count_log(l, "\trv4100\tget_sou_data\tRdbConnect[ofc]_SO0\t"), 1) << l;
  EXPECT_EQ(count_log(l, "\trv4100\tget_sou_data\tRsbKsTenkai2_1\t"), 1) << l;
  // ka02 adds nothing: the net is 60 + 10 = 70, unit 20 stays 0 and the amounts 2 keep the
  // office's 40. The build still returns 0.
  expect_cells(row_of(rows, cnt, 21, "S1"), {{70, 1}, {110, 1}, {0, 1}, {40, 1}}, "S1");
}

TEST_F(Sou, BalancesOnlyStep) {
  build_notes();
  struct Case {
    const char* module;
    int check_notes;
    int notes;
    bool runs;
  };
  // check_notes 1 makes the step depend on g_tekiyo_flg; with 0 it runs even though the flag is 0.
  const Case cases[] = {{"rv4100", 1, 0, false}, {"rv4100", 1, 1, true}, {"rv4100s", 0, 0, true}};
  double total = 0;
  for (const Case& c : cases) {
    clear_trace();
    corp.fx.clear_log();
    g_tekiyo_flg = c.notes;
    get_sou_zandaka("dcm@fx", corp.ofc().c_str(), corp.hj.data(), static_cast<int>(corp.hj.size()), c.module,
                    c.check_notes);
    if (!c.runs) {
      EXPECT_TRUE(trace().empty());
      continue;
    }
    // every company counts, the unlisted one too
    total += 1130;
    // Balances add to what the list already holds, so the expected total grows: 100 + 10 + 20 +
    // 1000 = 1130 after the first run, 2260 after the second.
    EXPECT_DOUBLE_EQ(get_shuzai_ptr()[0].sz_zandaka, total) << c.module;
    std::vector<std::string> want;
    for (const char* o : {"ofc01", "ka01", "ka02", "ka03"}) {
      std::string s = o;
      for (const std::string& t : {std::string("commit"), std::string("release"), "connect:" + s, "set1:" + s,
                                   "set4:" + s, "zandaka:" + s})
        want.push_back(t);
    }
    for (const char* t : {"commit", "release", "connect:ofc01", "set1:ofc01", "set4:ofc01"})
      want.push_back(t);
    EXPECT_EQ(trace(), want) << c.module;
  }
  // the child's own module id on its failure lines
  corp.conns[1] = "ka09@fx";
  corp.hj[1].hj_conn = corp.conns[1].data();
  corp.fx.clear_log();
  get_sou_zandaka("dcm@fx", corp.ofc().c_str(), corp.hj.data(), 2, "rv4100s", 0);
  const std::string l = log();
  EXPECT_EQ(count_log(l, "\trv4100s\tget_sou_data\tRdbConnect[ofc]_SO0\t"), 1) << l;
  EXPECT_EQ(RcmStrCmp(novik::conn::owner().c_str(), "ofc01"), 0);
}

}  // namespace
