// The fixed-form statement printer on small fixture offices of system kind
// 31, read back from the print trace and the log: the form's acceptance and
// refusal, the fitting, page breaks with the heading columns, layouts and
// shading.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fixture.h"
#include "master_records.h"
#include "novik_util.h"
#include "novikprt.h"
#include "novikwin.h"
#include "novrdb.h"
#include "novrps.h"
#include "prt_param.h"
#include "rv6540.h"
#include "statement_data.h"
#include "trace_read.h"

namespace tr = novik::trace;
using novik::fixture::Corp;

namespace {

struct Row {
  int part;
  int kind;
  int level = 0;
  std::string name = "";
  std::string ami = "0";
  std::string key = "";
};

std::string q(const std::string& s) {
  std::string o = "'";
  for (char c : s) {
    if (c == '\'') o += '\'';
    o += c;
  }
  return o + "'";
}

const std::string kRefusalText =
    "必要な決算書科目がないか、決算書科目の出力順が不正なため、\\n固定フォーム出力できません。\\n"
    "決算書科目の設定を見直してください。";
const std::string kRefusalCaption = "確  認";

class Rv6540m : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fx.ok()) << fx.error();
    trace_ = fx.dir() + "/trace.jsonl";
    setenv("NOVIK_PRINT_TRACE", trace_.c_str(), 1);
    exec("insert into dbr_ksshuptr (qp_type, qp_ptrcode, qp_name) values ('0', '1', 'p1');");
    for (int kind = 12; kind <= 16; ++kind)
      exec("insert into dbr_kstitle (qt_type, qt_ptrcode, qt_shurui, qt_title) values ('0', '1', " +
           std::to_string(kind) + ", 'T" + std::to_string(kind) + "');");
  }
  void TearDown() override {
    if (opened_) PrtEnd();
    RdbRelease();
    unsetenv("NOVIK_PRINT_TRACE");
    unsetenv("NOVIK_ANSWERS");
  }

  void exec(const std::string& sql) { ASSERT_TRUE(fx.exec("ofc31", sql)) << fx.error() << sql; }
  void setting(int code, int value) {
    exec("insert or replace into dat_unaiyo (un_code, un_value) values (" + std::to_string(code) + ", " +
         std::to_string(value) + ");");
  }
  void add(const Row& r) {
    ++jun_;
    const std::string name = r.name.empty() ? "L" + std::to_string(jun_) : r.name;
    exec(
        "insert into dbr_kskamoku (qk_type, qk_ptrcode, qk_chohyo, qk_jun, qk_kscode, qk_rison, "
        "qk_name, qk_seisitu, qk_golevel, qk_out, qk_mout, qk_gakuout, qk_michi, qk_ryotan, qk_gakuichi, "
        "qk_outsen, qk_ami, qk_sankaku, qk_gakukak, qk_kaipage, qk_kingaku1, qk_kingaku2, qk_zogen) "
        "values ('0', '1', " +
        std::to_string(r.part) + ", " + std::to_string(jun_) + ", 'C" + std::to_string(jun_) + "', '0', " +
        q(name) + ", " + std::to_string(r.kind) + ", " + std::to_string(r.level) +
        ", '1', '1', '1', 4, 0, '1', '0', " + q(r.ami) + ", '0', 0, " + q(r.key) + ", 1000, 900, 100);");
  }
  void acct(int part, int n = 1) {
    for (int i = 0; i < n; ++i) add(Row{part, 11});
  }
  // One section: account, (61, 9), account, (61, 9), (61, 12), with `rows`
  // accounts in each group.
  void section(int part, int rows = 1, bool close = true) {
    acct(part, rows);
    add(Row{part, 61, 9});
    acct(part, rows);
    add(Row{part, 61, 9});
    if (close) add(Row{part, 61, 12});
  }
  // The fund statement of the form: four sections, (61, 14), (61, 16) and a note.
  void fund(int part, int sections = 4, int rows = 1) {
    for (int s = 0; s < sections; ++s) section(part, rows);
    add(Row{part, 61, 14});
    add(Row{part, 61, 16});
    add(Row{part + 10, 81});
  }
  // The statement of business activities: three sections, (61, 14), a
  // section, (61, 15), (61, 18).
  void activities(int rows = 1) {
    for (int s = 0; s < 3; ++s) section(23, rows);
    add(Row{23, 61, 14});
    section(23, rows);
    add(Row{23, 61, 15});
    acct(23, rows);
    add(Row{23, 61, 18});
  }

  // One call of the printer; row: report row 1 (5080), 2 (5070), 3 (5090).
  int run(int row, int prev = 4) {
    static const short codes[] = {0, 5080, 5070, 5090, 5100};
    static const int masks[] = {0, 0x3, 0xc, 0x30, 0xc0};
    static const short acodes[] = {0, 3680, 3690, 3700, 3710};
    static const short bcodes[] = {0, 3730, 3740, 3750, 3760};
    if (RdbConnect(Corp::name("ofc31").c_str()) != 0) ADD_FAILURE() << "connect";
    if (!opened_) {
      PrtInit();
      PRT_JOB_INFO info{4, 1, "DISPLAY", 0, "0", "", 0};
      PrtOpenJob(&info);
      opened_ = true;
    }
    g_syskind = 31;
    PRT_PARAM pp{};
    pp.pp_ckaisha.ck_syskind = 31;
    std::strcpy(pp.pp_ckaisha.ck_name, "COMPANY");
    std::strcpy(pp.pp_hojin.hn_name, "CORP");
    std::strcpy(pp.pp_kaisha.ka_yosan_from, "20240401");
    std::strcpy(pp.pp_kaisha.ka_yosan_to, "20250331");
    pp.pp_pbksout = {30, 30, 30, 30};
    std::strcpy(pp.pp_type, "0");
    std::strcpy(pp.pp_ptrcode, "1");
    pp.pp_chohyo_mask = masks[row];
    pp.pp_shurui = static_cast<short>(11 + row);
    pp.a_code = acodes[row];
    pp.b_code = bcodes[row];
    pp.pp_chohyo_name = name_;
    PRT_CHOHYO pc{};
    pc.pc_chohyo_cd = codes[row];
    pc.pc_prev = prev;
    pc.pc_row = row;
    pc.pc_pgm_id = 5110;
    char from[] = "20240401", to[] = "20250331";
    int r = rv6540m_main(&pp, &pc, from, to);
    RdbRelease();
    return r;
  }

  std::vector<tr::Record> recs(const std::string& call) const {
    std::vector<tr::Record> out;
    for (auto& r : tr::read_file(trace_))
      if (tr::str(r, "call") == call) out.push_back(r);
    return out;
  }
  int heads() const {
    int n = 0;
    for (auto& r : recs("moji"))
      if (tr::num(r, "font") == 2) ++n;
    return n;
  }
  int boxes() const {
    const std::string log = fx.log_text();
    int n = 0;
    for (size_t p = 0; (p = log.find("\tWinMsgBox\t", p)) != std::string::npos; ++p) ++n;
    return n;
  }
  bool asked() const { return fx.log_text().find("RsbAskMsg") != std::string::npos; }
  // The outer heading column's closing rules (x 4.5), as (sheet, y1).
  std::vector<std::pair<int, double>> outer_rules() const {
    std::vector<std::pair<int, double>> out;
    for (auto& k : recs("keisen"))
      if (tr::num(k, "x1") == 4.5 && tr::num(k, "x2") == 4.5)
        out.push_back({static_cast<int>(tr::num(k, "sheet")), tr::num(k, "y1")});
    return out;
  }

  static novik::fixture::Options office_only() {
    novik::fixture::Options o;
    o.owners = {"ofc31"};
    return o;
  }
  Corp fx{office_only()};
  std::string trace_;
  bool opened_ = false;
  int jun_ = 0;
  char name_[64] = "R";
};

// ---------------------------------------------------------------------------
// The form: accepted, or refused with one box
// ---------------------------------------------------------------------------

struct FormCase {
  const char* what;
  int sections;
  bool drop_first_close;  // the first section without its (61, 12)
  int start;              // setting 1040
  bool accepted;
};

class FormAcceptance : public Rv6540m, public ::testing::WithParamInterface<FormCase> {};

TEST_P(FormAcceptance, AcceptedOrRefusedWithOneBox) {
  const FormCase c = GetParam();
  setting(1040, c.start);
  for (int s = 0; s < c.sections; ++s) section(22, 1, !(s == 0 && c.drop_first_close));
  add(Row{22, 61, 14});
  add(Row{22, 61, 16});
  add(Row{32, 81});
  const int r = run(2);
  if (c.accepted) {
    EXPECT_EQ(r, 2) << c.what;
    EXPECT_EQ(boxes(), 0) << c.what;
    EXPECT_EQ(heads(), 1) << c.what;
  } else {
    EXPECT_EQ(r, 1) << c.what;
    EXPECT_EQ(boxes(), 1) << c.what;
    EXPECT_NE(fx.log_text().find(kRefusalCaption + ": " + kRefusalText), std::string::npos) << fx.log_text();
    EXPECT_EQ(heads(), 0) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Statements, FormAcceptance,
                         ::testing::Values(FormCase{"four sections from entry 0", 4, false, 2, true},
                                           FormCase{"a section without its close", 4, true, 2, false},
                                           FormCase{"three sections from entry 3", 3, false, 1, true},
                                           FormCase{"three sections from entry 0", 3, false, 2, false}));

// The refusal box has one OK button and takes no scripted answer: the next
// question of the run still gets the first one.
TEST_F(Rv6540m, RefusalBoxLeavesTheScriptedAnswersAlone) {
  setting(1040, 2);
  section(22, 1, false);
  add(Row{22, 61, 14});
  setenv("NOVIK_ANSWERS", "2", 1);
  novik::win::reset();
  EXPECT_EQ(run(2), 1);
  // the overflow question of the next statement is answered 2: declined
  jun_ = 0;
  exec("delete from dbr_kskamoku;");
  setting(3700, 1);
  activities(3);
  acct(23, 30);
  EXPECT_EQ(run(3), 1);
  EXPECT_TRUE(asked());
  EXPECT_EQ(heads(), 0);
}

// ---------------------------------------------------------------------------
// Fitting, overflow and page breaks
// ---------------------------------------------------------------------------

// Body lines printed on a sheet: every line of the table (fillers and the
// column-heading line too) draws the outer verticals.
int table_lines(const std::vector<tr::Record>& keisen, int sheet) {
  int n = 0;
  for (auto& k : keisen)
    if (tr::num(k, "sheet") == sheet && tr::num(k, "x1") == 1 && tr::num(k, "count") == 2 &&
        tr::num(k, "spacing") == 114)
      ++n;
  return n;
}

// A short statement is stretched over the 58 body lines: pitch 58 x 120 /
// (its table lines + the heading line), the font space of font 3 following.
TEST_F(Rv6540m, ShortStatementIsStretched) {
  setting(1040, 2);
  fund(22);
  run(2);
  const int lines = table_lines(recs("keisen"), 1);
  ASSERT_GT(lines, 11);
  ASSERT_LT(lines, 58);
  const int pitch = 58 * 120 / lines;
  std::vector<int> pitches;
  for (auto& p : recs("pitch")) pitches.push_back(static_cast<int>(tr::num(p, "v")));
  ASSERT_GE(pitches.size(), 2u);
  EXPECT_EQ(pitches[1], pitch);  // the header's normal pitch, then the body's
  std::vector<int> spaces;
  for (auto& f : recs("font"))
    if (tr::str(f, "name") == "PrtSetFontSpace" && f.at("args").arr.size() == 4 &&
        f.at("args").arr[0].num == 3)
      spaces.push_back(static_cast<int>(f.at("args").arr[3].num));
  EXPECT_NE(std::find(spaces.begin(), spaces.end(), (pitch - 120) / 2 + 12), spaces.end());
}

// 5090 with the one-page setting and more lines than the page holds asks;
// a declined question ends the report (result 1, no exit), an accepted one
// prints two pages whose heading columns start again at the top.
TEST_F(Rv6540m, OverflowQuestionOfTheActivityStatement) {
  setting(1040, 2);
  setting(3700, 1);
  activities(3);
  acct(23, 30);  // after the last landmark: the table runs onto a second page
  setenv("NOVIK_ANSWERS", "2", 1);
  novik::win::reset();
  EXPECT_EQ(run(3), 1);
  EXPECT_TRUE(asked()) << fx.log_text();
  EXPECT_EQ(heads(), 0);
}

TEST_F(Rv6540m, AcceptedOverflowPrintsTwoPagesWithTheColumnsRestarting) {
  setting(1040, 2);
  setting(3700, 1);
  // the first group runs over the page end
  acct(23, 60);
  add(Row{23, 61, 9});
  acct(23, 1);
  add(Row{23, 61, 9});
  add(Row{23, 61, 12});
  for (int s = 0; s < 2; ++s) section(23);
  add(Row{23, 61, 14});
  section(23);
  add(Row{23, 61, 15});
  acct(23, 1);
  add(Row{23, 61, 18});
  setenv("NOVIK_ANSWERS", "1", 1);
  novik::win::reset();
  EXPECT_EQ(run(3), 2);
  EXPECT_EQ(heads(), 2);
  bool closed1 = false, restart2 = false;
  for (auto& [sheet, y1] : outer_rules()) {
    if (sheet == 1) closed1 = true;
    if (sheet == 2 && y1 == 2.0) restart2 = true;
  }
  EXPECT_TRUE(closed1);
  EXPECT_TRUE(restart2);
}

// A filler line that falls on the top of page 2 is printed there, after
// the page header and the column headings: its heavy top rule across the
// full width on the first body row.
TEST_F(Rv6540m, FillerAtThePageTopIsPrinted) {
  setting(1040, 2);
  acct(22, 56);         // with its (61, 9) line: the rest of page 1
  add(Row{22, 61, 9});  // its group of one row under a two-character heading: one filler
  add(Row{22, 61, 9});
  add(Row{22, 61, 12});
  for (int s = 0; s < 3; ++s) section(22);
  add(Row{22, 61, 14});
  add(Row{22, 61, 16});
  run(2);
  EXPECT_EQ(heads(), 2);
  int top_rules = 0;
  for (auto& k : recs("keisen"))
    if (tr::num(k, "sheet") == 2 && tr::num(k, "by") == 2 && tr::num(k, "weight") == 8 &&
        tr::num(k, "x1") == 1 && tr::num(k, "y1") == 1 && tr::num(k, "x2") == 115)
      ++top_rules;
  EXPECT_EQ(top_rules, 1);
}

// ---------------------------------------------------------------------------
// Layouts and shading
// ---------------------------------------------------------------------------

// The narrow budget shows the heading of code 105 at x 106; the standard
// layout does not show it.
TEST_F(Rv6540m, NarrowBudgetShowsTheLastColumnHeading) {
  exec("insert or replace into ks_midasi (md_set, md_code, md_text) values (5340, 105, 'NOTE105');");
  setting(1040, 2);
  setting(4560, 1);
  fund(21);
  run(1);
  const tr::Record* h = nullptr;
  for (auto& r : recs("moji"))
    if (tr::str(r, "text") == "NOTE105") h = new tr::Record(r);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(tr::num(*h, "x"), 106);
  delete h;
}

// Shading codes 1 to 4 only: code 5 draws no box; codes 1 and 2 start at
// the line's rule x, right of the heading columns.
TEST_F(Rv6540m, ShadingCodes) {
  setting(1040, 2);
  for (int s = 0; s < 4; ++s) section(22);
  add(Row{22, 61, 14, "", "5"});
  add(Row{22, 61, 16, "", "1"});
  run(2);
  std::vector<tr::Record> boxes;
  for (auto& k : recs("keisen"))
    if (tr::num(k, "kind") == 33) boxes.push_back(k);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(tr::num(boxes[0], "x1"), 1);  // the last line stands outside the columns
  EXPECT_EQ(tr::num(boxes[0], "x2"), 115);
}

// The layout records cannot be held: logged, no box, nothing printed, the
// previous result (the suite's leak check sees that the lines are freed).
TEST_F(Rv6540m, FailedAllocationPrintsNothing) {
  setting(1040, 2);
  fund(22);
  novik::alloc_fail = [](const char* label) { return std::string(label) == "malloc"; };
  const int r = run(2, 3);
  novik::alloc_fail = nullptr;
  EXPECT_EQ(r, 3);
  EXPECT_EQ(heads(), 0);
  EXPECT_EQ(boxes(), 0);
  EXPECT_NE(fx.log_text().find("\trv6540m\tget_area\tmalloc\t"), std::string::npos) << fx.log_text();
}

// A statement without lines prints nothing and keeps the sheet; the
// flow-type statement has no layout here and keeps the previous result.
TEST_F(Rv6540m, NothingToPrint) {
  EXPECT_EQ(run(2, 3), 3);
  EXPECT_EQ(heads(), 0);
  EXPECT_EQ(run(4, 3), 3);
  EXPECT_EQ(heads(), 0);
}

}  // namespace

namespace {

// The top-rule choice both statement printers share, one table.
struct TopRuleCase {
  int report;
  rv6540::RuleLine line, prev, prev2;
  bool want;
};

TEST(SharedLineSteps, TopRule) {
  const TopRuleCase cases[] = {
      {5080, {11, '1'}, {11, '0'}, {11, '0'}, true},  // its own code
      {5080, {11, '2'}, {11, '0'}, {11, '0'}, true},
      {5080, {11, '0'}, {11, '2'}, {11, '0'}, true},   // the line before closes
      {5080, {11, '0'}, {11, '1'}, {11, '2'}, false},  // two lines back does not count
      {5080, {7, '0'}, {6, '2'}, {11, '0'}, true},     // the pair rule is 5070's
      {5070, {7, '0'}, {6, '2'}, {11, '0'}, false},    // a kind-7 line leaves the kind-6 rule
      {5070, {11, '0'}, {7, '0'}, {6, '2'}, true},     // to the line after the pair
      {5070, {11, '0'}, {7, '0'}, {6, '1'}, false},
  };
  for (const TopRuleCase& c : cases)
    EXPECT_EQ(rv6540::wants_top_rule(c.report, c.line, c.prev, c.prev2), c.want)
        << c.report << " " << c.line.kind << c.line.rule << " " << c.prev.kind << c.prev.rule << " "
        << c.prev2.kind << c.prev2.rule;
}

}  // namespace
