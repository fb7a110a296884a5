// The format-2 statement module on small fixture corporations of system
// kind 31, read back from the print trace and the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fixture.h"
#include "master_records.h"
#include "novikprt.h"
#include "novrdb.h"
#include "novrsb.h"
#include "prt_param.h"
#include "statement_data.h"
#include "trace_calls.h"
#include "trace_read.h"

namespace tr = novik::trace;
using novik::fixture::Corp;

namespace {

// Filled by position like a table row. The difference in zogen is given by the test and not worked
// out from k1 and k2, so the two sides can be made to disagree.
struct Row {
  int part;
  int kind;
  std::string name;
  double k1 = 0, k2 = 0, zogen = 0;
  // With "0" the line prints its name without amounts, as the part headings do, even if amounts
  // are stored.
  std::string gakuout = "1";
  std::string outsen = "0";
  std::string ami = "0";
  std::string key = "";
  std::string code = "";
  // With "1" the first two amounts take the minus mark whatever their sign; the third goes by its
  // own sign.
  std::string sankaku = "0";
};

// The result is a complete SQL literal, quotes included, so add() puts no quotes of its own round
// it.
std::string q(const std::string& s) {
  return printers_test::sql_text(s);
}

// UTF-8 texts of the office's heading set and of the module's captions.
const std::string kNameHead = "勘　定　科　目";
const std::string kBsAssets = "貸借対照表　資産の部";
const std::string kBsLiab = "貸借対照表　負債・純資産の部";
const std::string kMinus = "△";

// Tests store lines and settings, set the option members where needed, and call run() with a
// report row from 1 to 5. The options are members, so a parameterized test can set them before the
// call and leave the argument list short.
class Rv6540 : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fx.ok()) << fx.error();
    trace_ = fx.dir() + "/trace.jsonl";
    setenv("NOVIK_PRINT_TRACE", trace_.c_str(), 1);
    exec("insert into dbr_ksshuptr (qp_type, qp_ptrcode, qp_name) values ('0', '1', 'p1');");
    // One title for each report row: run() asks for kind 11 + row, so row 1 uses T12 and the
    // balance sheet in row 5 uses T16.
    for (int kind = 12; kind <= 16; ++kind)
      exec("insert into dbr_kstitle (qt_type, qt_ptrcode, qt_shurui, qt_title) values ('0', '1', " +
           std::to_string(kind) + ", 'T" + std::to_string(kind) + "');");
  }
  // The answers are set by single tests but removed here, so that a test that fails half-way does
  // not leave them to the next one.
  void TearDown() override {
    PrtEnd();
    RdbRelease();
    unsetenv("NOVIK_PRINT_TRACE");
    unsetenv("NOVIK_ANSWERS");
  }

  // The assertion ends this helper and not the test that called it; a failed statement shows up
  // with its SQL while the test goes on.
  void exec(const std::string& sql) { ASSERT_TRUE(fx.exec("ofc31", sql)) << fx.error() << sql; }
  void setting(int code, int value) { exec(printers_test::setting_sql(code, value)); }
  void add(const Row& r) {
    ++jun_;
    // Type '0' and pattern '1' must agree with pp_type and pp_ptrcode in run(). The counter gives
    // the lines their order and, where no code is set, a code of their own.
    exec(
        "insert into dbr_kskamoku (qk_type, qk_ptrcode, qk_chohyo, qk_jun, qk_kscode, qk_rison, "
        "qk_name, qk_seisitu, qk_out, qk_mout, qk_gakuout, qk_michi, qk_ryotan, qk_gakuichi, "
        "qk_outsen, qk_ami, qk_sankaku, qk_gakukak, qk_kaipage, qk_kingaku1, qk_kingaku2, qk_zogen) "
        "values ('0', '1', " +
        std::to_string(r.part) + ", " + std::to_string(jun_) + ", " +
        q(r.code.empty() ? "C" + std::to_string(jun_) : r.code) + ", '0', " + q(r.name) + ", " +
        std::to_string(r.kind) + ", '1', '1', " + q(r.gakuout) + ", 0, 0, '1', " + q(r.outsen) + ", " +
        q(r.ami) + ", " + q(r.sankaku) + ", 0, " + q(r.key) + ", " + std::to_string(r.k1) + ", " +
        std::to_string(r.k2) + ", " + std::to_string(r.zogen) + ");");
  }
  // The names count from 0 in each call. Two parts filled with the same prefix would share names,
  // and text() would find the first, so tests that look lines up by name use separate prefixes.
  void add_lines(int part, int n, const std::string& prefix = "L") {
    for (int i = 0; i < n; ++i) add(Row{part, 21, prefix + std::to_string(i), 1000, 900, 100});
  }

  // One call of the module. row: report row 1..5.
  int run(int row, int layout = 0, int prev = 4) {
    // The tables are indexed by report row, with slot 0 as filler. Rows 1 to 4 have two mask bits
    // each, moved up by two per row; the balance sheet in row 5 has three.
    static const short codes[] = {0, 5080, 5070, 5090, 5100, 5020};
    static const int masks[] = {0, 0x3, 0xc, 0x30, 0xc0, 0x700};
    // The first index is column_, the second the report row. Tests must store a setting under the
    // code found here: 3720 for the office balance sheet, but 3840 for the same report in the
    // summary column.
    static const short acodes[][6] = {{0, 3680, 3690, 3700, 3710, 3720}, {0, 3800, 3810, 3820, 3830, 3840}};
    static const short bcodes[][6] = {{0, 3730, 3740, 3750, 3760, 3560}, {0, 3860, 3870, 3880, 3890, 3900}};
    if (RdbConnect(Corp::name("ofc31").c_str()) != 0) ADD_FAILURE() << "connect";
    // The job is opened by the first call in a test and keeps that call's sheet. A second call
    // prints on into the same job and the same trace.
    if (!opened_) {
      PrtInit();
      // the sheets of the layouts: B5 and A4 portrait, B4 and A3 landscape
      static const int paper[] = {21, 4, 20, 3};
      PRT_JOB_INFO info{paper[layout], layout >= 2 ? 2 : 1, "DISPLAY", 0, "0", "", 0};
      PrtOpenJob(&info);
      opened_ = true;
    }
    g_syskind = 31;
    PRT_PARAM pp{};
    pp.pp_sou_flg = static_cast<short>(column_);
    pp.pp_ckaisha.ck_syskind = 31;
    std::strcpy(pp.pp_ckaisha.ck_name, "COMPANY");
    std::strcpy(pp.pp_hojin.hn_name, "CORP");
    // The budget year comes from the company record, apart from the from and to dates below, so a
    // test can give the two different years.
    std::strcpy(pp.pp_kaisha.ka_yosan_from, budget_from_);
    std::strcpy(pp.pp_kaisha.ka_yosan_to, budget_to_);
    pp.pp_pbksout.pb_kamoku = 30;
    pp.pp_pbksout.pb_goukei = 30;
    pp.pp_pbksout.pb_sou_kamoku = 30;
    pp.pp_pbksout.pb_sou_goukei = 30;
    std::strcpy(pp.pp_type, "0");
    std::strcpy(pp.pp_ptrcode, "1");
    pp.pp_chohyo_mask = masks[row];
    pp.pp_shurui = static_cast<short>(11 + row);
    pp.pp_yosan_flg = yosan_;
    pp.pp_variant_flg = variant_;
    pp.a_code = acodes[column_][row];
    pp.b_code = bcodes[column_][row];
    pp.pp_chohyo_name = name_;
    PRT_CHOHYO pc{};
    pc.pc_chohyo_cd = codes[row];
    pc.pc_layout_ofs = static_cast<short>(layout * 100);
    // The layout reaches the module twice, as a number and as an offset in hundreds: layout 2
    // gives 200.
    pc.pc_prev = prev;
    pc.pc_layout = layout;
    pc.pc_row = row;
    pc.pc_pgm_id = static_cast<short>(column_ ? 5710 : 5110);
    char from[] = "20240401", to[] = "20250331";
    int r = rv6540_main(&pp, &pc, from, to);
    RdbRelease();
    return r;
  }

  std::vector<tr::Record> recs(const std::string& call) const { return printers_test::calls(trace_, call); }
  // The first moji whose text is t (nullptr when none).
  static const tr::Record* text(const std::vector<tr::Record>& v, const std::string& t) {
    // The pointer leads into the caller's list, so that list must be kept in a variable for as
    // long as the record is used.
    for (auto& r : v)
      if (tr::str(r, "text") == t) return &r;
    return nullptr;
  }
  static const tr::Record* containing(const std::vector<tr::Record>& v, const std::string& t) {
    for (auto& r : v)
      if (tr::str(r, "text").find(t) != std::string::npos) return &r;
    return nullptr;
  }
  // Pages begun with a page header (title items).
  int heads() const {
    // Counts the texts in font 2. A page that only continues without a header would not be
    // counted, so this need not equal the number of sheets.
    int n = 0;
    for (auto& r : recs("moji"))
      if (tr::num(r, "font") == 2) ++n;
    return n;
  }
  // The page numbers printed, in order.
  std::vector<std::string> page_numbers() const {
    std::vector<std::string> out;
    for (auto& r : recs("moji"))
      if (static_cast<int>(tr::num(r, "attr")) == 0x44002) out.push_back(tr::str(r, "text"));
    return out;
  }
  std::vector<int> pitches() const {
    std::vector<int> out;
    for (auto& p : recs("pitch")) out.push_back(static_cast<int>(tr::num(p, "v")));
    return out;
  }
  // Tells whether a question came up at all, not how many there were.
  bool asked() const { return fx.log_text().find("RsbAskMsg") != std::string::npos; }

  Corp fx{printers_test::one_office("ofc31")};
  std::string trace_;
  bool opened_ = false;
  int jun_ = 0;
  // Used as an index into the setting tables in run(), so it must be 0 or 1.
  int column_ = 0;
  int yosan_ = 0;
  int variant_ = 0;
  char name_[64] = "R";
  const char* budget_from_ = "20240401";  // the company record's budget year
  const char* budget_to_ = "20250331";
};

// Builds the text of an amount: two blanks, then the digits set right in the width. amount(15,
// "1,234") has 2 + 10 blanks before the 5 digits. The digits must not be longer than the width, or
// the unsigned subtraction wraps round.
std::string amount(int width, const std::string& digits) {
  return "  " + std::string(static_cast<size_t>(width) - digits.size(), ' ') + digits;
}

// ---------------------------------------------------------------------------
// The balance sheet: two passes, part headings, column headings below them
// ---------------------------------------------------------------------------

TEST_F(Rv6540, BalanceSheetPartHeadingThenColumnHeadingsThenData) {
  add(Row{1, 51, "ASSETS", 0, 0, 0, "0"});
  add_lines(1, 2, "A");
  add(Row{2, 51, "LIABILITIES", 0, 0, 0, "0"});
  add_lines(2, 1, "B");
  EXPECT_EQ(run(5), 2);
  EXPECT_EQ(heads(), 2);
  auto m = recs("moji");
  for (const char* part : {"ASSETS", "LIABILITIES"}) {
    auto* p = text(m, part);
    ASSERT_TRUE(p) << part;
    EXPECT_EQ(tr::num(*p, "by"), 1) << part;
  }
  std::vector<double> heading_rows;
  for (auto& r : m)
    if (tr::str(r, "text") == kNameHead) heading_rows.push_back(tr::num(r, "by"));
  EXPECT_EQ(heading_rows, (std::vector<double>{2, 2}));
  auto* a0 = text(m, "A0");
  ASSERT_TRUE(a0);
  EXPECT_EQ(tr::num(*a0, "by"), 3);
  // the column-heading line under a part heading has no heavy top rule
  for (auto& k : recs("keisen"))
    if (tr::num(k, "by") == 2 && tr::num(k, "weight") == 8 && tr::num(k, "y1") == 1 && tr::num(k, "y2") == 1)
      ADD_FAILURE() << "heavy rule over the late column headings";
}

TEST_F(Rv6540, BalanceSheetPartsNumberTheirPagesApart) {
  // A page takes 57 lines, so 60 need two pages in both parts, and the numbering begins again with
  // the liabilities.
  add_lines(1, 60, "A");
  add_lines(2, 60, "B");
  run(5);
  EXPECT_EQ(page_numbers(), (std::vector<std::string>{"1", "2", "1", "2"}));
}

TEST_F(Rv6540, EmptyLiabilitiesPrintTheAssetsOnly) {
  add_lines(1, 3, "A");
  // No liability lines are stored, so the second pass must leave no header and no empty sheet
  // behind.
  EXPECT_EQ(run(5), 2);
  EXPECT_EQ(heads(), 1);
  EXPECT_TRUE(recs("newpage").empty());
}

TEST_F(Rv6540, FailedAssetsExpansionIsLoggedAndTheLiabilitiesPrint) {
  add_lines(1, 2, "A");
  // The lines have to be stored before the table is renamed, since its name then belongs to a
  // view. For part 1 the view asks for a blob of 2,000,000,000 bytes, beyond SQLite's default
  // limit, so reading those rows fails; part 2 passes through unchanged.
  add_lines(2, 2, "B");
  // a view that cannot give the asset rows: the expansion of that part fails
  exec(
      "alter table dbr_kskamoku rename to kskamoku_rows;"
      "create view dbr_kskamoku as select qk_type, qk_ptrcode, qk_chohyo, qk_jun, qk_kscode, qk_rison, "
      "case when qk_chohyo = 1 then zeroblob(2000000000) else qk_name end as qk_name, qk_seisitu, "
      "qk_golevel, qk_sakujof, qk_tuikaf, qk_karikasi, qk_kasan, qk_out, qk_mout, qk_gakuout, qk_michi, "
      "qk_ryotan, qk_gakuichi, qk_outgaku, qk_sen, qk_outsen, qk_ami, qk_sankaku, qk_gakukak, qk_shokei, "
      "qk_oshokei, qk_kaipage, qk_kingaku1, qk_kingaku2, qk_zogen from kskamoku_rows;");
  // The result is the same as for a full balance sheet; the failure shows in the log and in the
  // absent asset page.
  EXPECT_EQ(run(5), 2);
  std::string log = fx.log_text();
  EXPECT_NE(log.find("rv6540\tget_kskamoku\tRsbKsTenkai2\t"), std::string::npos) << log;
  auto m = recs("moji");
  EXPECT_FALSE(text(m, "A0"));
  EXPECT_TRUE(text(m, "B0"));
  EXPECT_EQ(heads(), 1);
}

// ---------------------------------------------------------------------------
// Fitting: stretched pitch, page numbers, the overflow question
// ---------------------------------------------------------------------------

struct FitCase {
  const char* what;
  int row;    // report row
  int part;   // statement part of the lines
  int lines;  // data lines
  // With 1 the module asks before it goes past one page; with 0 it goes on without a question, as
  // in the case with 58 lines.
  int one_page;
  // Style 3 frees one line for the body, so 58 lines fit where 57 is the limit otherwise.
  int corp_style;
  int pitch;             // expected first body pitch (0: not checked)
  bool page_number;      // page numbers shown
  const char* question;  // caption named in the question, "" none
};

class Rv6540Fit : public Rv6540, public ::testing::WithParamInterface<FitCase> {};

TEST_P(Rv6540Fit, PitchPageNumbersAndQuestion) {
  const FitCase c = GetParam();
  // The code must be the one run() puts in a_code for the report row: 3720 for row 5 and 3690 for
  // row 2, the two rows used in the cases.
  setting(c.row == 5 ? 3720 : 3690, c.one_page);
  setting(3660, c.corp_style);
  setenv("NOVIK_ANSWERS", "1 1 1 1", 1);
  // One asset line gives the first pass something to print, so that the liabilities come as a real
  // second pass.
  if (c.row == 5 && c.part == 2) add_lines(1, 1, "A");
  add_lines(c.part, c.lines);
  run(c.row);
  if (c.pitch) {
    auto p = pitches();
    EXPECT_NE(std::find(p.begin(), p.end(), c.pitch), p.end()) << c.pitch;
  }
  auto numbers = page_numbers();
  // Page numbers belong to reports of more than one page, so a single full page must show none.
  EXPECT_EQ(!numbers.empty(), c.page_number) << numbers.size();
  std::string log = fx.log_text();
  EXPECT_EQ(asked(), c.question[0] != 0) << log;
  if (c.question[0]) {
    // the caption before the counts, the column words after its length + 14 blanks
    std::string caption = c.question;
    // The captions consist of characters with 3 bytes in UTF-8 and 2 in CP932. The asset caption
    // has 10 of them: 30 / 3 * 2 + 14 gives the 34 blanks expected before the column words.
    EXPECT_NE(log.find(caption + "  "), std::string::npos) << log;
    EXPECT_NE(log.find(std::string(caption.size() / 3 * 2 + 14, ' ') + "出力行数／１頁行数"),
              std::string::npos)
        << log;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Rv6540Fit,
                         ::testing::Values(FitCase{"ten lines", 2, 22, 10, 0, 2, 632, false, ""},
                                           FitCase{"one page exactly", 2, 22, 57, 0, 2, 0, false, ""},
                                           FitCase{"one line more", 2, 22, 58, 0, 2, 0, true, ""},
                                           FitCase{"assets overflow", 5, 1, 60, 1, 2, 0, true,
                                                   "貸借対照表　資産の部"},
                                           FitCase{"liabilities overflow", 5, 2, 60, 1, 2, 0, true,
                                                   "貸借対照表　負債・純資産の部"},
                                           FitCase{"style 3 gives a line", 5, 1, 58, 1, 3, 0, false, ""}),
                         [](const ::testing::TestParamInfo<FitCase>& i) {
                           // Test names may not contain blanks, so these become underscores; the
                           // index at the end keeps the names distinct, as in ten_lines_0.
                           std::string n = i.param.what;
                           for (char& ch : n)
                             if (ch == ' ') ch = '_';
                           return n + "_" + std::to_string(i.index);
                         });

TEST_F(Rv6540, DeclinedOverflowEndsWithAnswerLessOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  setting(3720, 1);
  add_lines(1, 60);
  // The answer is set inside the block, so it exists in the child process alone. Code 1 is answer
  // 2 less one; 99 would show that the module came back instead of ending.
  EXPECT_EXIT(
      {
        setenv("NOVIK_ANSWERS", "2", 1);
        run(5);
        std::_Exit(99);
      },
      ::testing::ExitedWithCode(1), "");
}

// ---------------------------------------------------------------------------
// Settings, headings and columns
// ---------------------------------------------------------------------------

TEST_F(Rv6540, SummaryColumnReadsItsSettingsAndHeadingSets) {
  for (int code : {101, 102, 103, 104, 202, 203})
    exec("insert or replace into ks_midasi values (5710, " + std::to_string(code) + ", 'S5710_" +
         std::to_string(code) + "');");
  for (int code : {101, 106, 107, 108, 202, 203, 105})
    exec("insert or replace into ks_midasi values (5810, " + std::to_string(code) + ", 'S5810_" +
         std::to_string(code) + "');");
  setting(3910, 2);  // the office's company-name style: not read in the summary column
  column_ = 1;
  add_lines(1, 1, "A");
  add_lines(22, 1, "F");
  // Clears what the preparation left in the log, so that the count below covers the first call and
  // nothing else.
  fx.clear_log();
  run(5);
  int failed_reads = 0;
  std::string log = fx.log_text();
  // A setting that is not stored leaves a get_unaiyou entry. The ten entries therefore show how
  // many settings the summary column looks up for the balance sheet.
  for (size_t p = log.find("get_unaiyou"); p != std::string::npos; p = log.find("get_unaiyou", p + 1))
    ++failed_reads;
  EXPECT_EQ(failed_reads, 10) << log;
  // The second call prints the fund statement into the same job. Its headings come from set 5810,
  // while the balance sheet took 5710, and both must be in the trace.
  run(2, 0, 2);
  auto m = recs("moji");
  EXPECT_TRUE(text(m, "S5710_101"));
  EXPECT_TRUE(text(m, "S5810_101"));
  EXPECT_FALSE(text(m, "COMPANY"));
}

TEST_F(Rv6540, NarrowBudgetColumns) {
  // Narrow amounts are 15 wide instead of 18 and stand 19 apart instead of 22: 42, 61, 80, and
  // then 99 for the remarks. The four separators use the same start and spacing.
  setting(4560, 1);
  add(Row{21, 21, "N", 1234, 567, 667});
  run(1);
  auto m = recs("moji");
  const std::vector<std::pair<std::string, double>> want = {
      {amount(15, "1,234"), 42}, {amount(15, "567"), 61}, {amount(15, "667"), 80}};
  for (auto& [t, x] : want) {
    auto* r = text(m, t);
    ASSERT_TRUE(r) << t;
    EXPECT_EQ(tr::num(*r, "x"), x) << t;
  }
  auto* remarks = text(m, "備考");
  ASSERT_TRUE(remarks);
  EXPECT_EQ(tr::num(*remarks, "x"), 99);
  bool separators = false;
  for (auto& k : recs("keisen"))
    if (tr::num(k, "x1") == 42 && tr::num(k, "count") == 4 && tr::num(k, "spacing") == 19) separators = true;
  EXPECT_TRUE(separators);
}

struct OrderCase {
  int row;
  // The effect depends on the report. In row 2 value 1 of setting 4530 swaps the columns unless
  // the variant is 1; in row 3 it takes value 2 of setting 4540.
  int code, value, variant;
  bool swapped;
};

class Rv6540Order : public Rv6540, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(Rv6540Order, FirstTwoColumnsChangePlaces) {
  const OrderCase c = GetParam();
  setting(c.code, c.value);
  variant_ = c.variant;
  int part = c.row == 2 ? 22 : 23;
  // The two amounts differ, so each can be found by its text and its x tells which column it
  // landed in.
  add(Row{part, 21, "O", 1111, 2222, -1111});
  run(c.row);
  auto m = recs("moji");
  auto* first = text(m, amount(18, "1,111"));
  auto* second = text(m, amount(18, "2,222"));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(tr::num(*first, "x"), c.swapped ? 64 : 42);
  EXPECT_EQ(tr::num(*second, "x"), c.swapped ? 42 : 64);
  // the first amount heading moves with its column
  std::string h1 = c.row == 2 ? (c.variant == 1 ? "予算(A)" : "予算(A)") : "当年度決算(A)";
  auto* h = text(m, h1);
  ASSERT_TRUE(h) << h1;
  EXPECT_EQ(tr::num(*h, "x"), c.swapped ? 64 : 42);
}

INSTANTIATE_TEST_SUITE_P(Options, Rv6540Order,
                         ::testing::Values(OrderCase{2, 4530, 1, 0, true}, OrderCase{2, 4530, 1, 1, false},
                                           OrderCase{3, 4540, 2, 0, true}, OrderCase{3, 4540, 1, 0, false}));

// ---------------------------------------------------------------------------
// Lines
// ---------------------------------------------------------------------------

TEST_F(Rv6540, KindSevenInTheFundStatementShowsItsBudgetOnly) {
  // The line has 500 both as its budget and as its difference. Counting the texts with 500 shows
  // that the difference is held back too, and not just the empty second amount.
  add(Row{22, 7, "RESERVE", 500, 0, 500});
  run(2);
  auto m = recs("moji");
  EXPECT_TRUE(text(m, "RESERVE"));
  EXPECT_TRUE(text(m, amount(18, "500")));
  int amounts = 0;
  for (auto& r : m)
    if (tr::str(r, "text").find("500") != std::string::npos) ++amounts;
  EXPECT_EQ(amounts, 1);
}

TEST_F(Rv6540, MinusFlagMarksTheFirstTwoAmounts) {
  add(Row{23, 21, "DEDUCT", 300, 200, -100, "1", "0", "0", "", "", "1"});
  add(Row{23, 21, "PLAIN", 300, 200, 100, "1", "0", "0", "", "", "1"});
  run(3);
  auto m = recs("moji");
  int marked = 0, unmarked_diff = 0;
  for (auto& r : m) {
    std::string t = tr::str(r, "text");
    const bool mark = t.find(kMinus) != std::string::npos;
    // The digits are what follows the last blank, so a mark further left does not disturb the
    // comparison.
    const std::string digits = t.substr(t.find_last_of(' ') + 1);
    if (mark && (digits == "300" || digits == "200")) ++marked;
    if (!mark && digits == "100") ++unmarked_diff;
  }
  std::string all;
  for (auto& r : m) all += "[" + tr::str(r, "text") + "]";
  EXPECT_EQ(marked, 4) << all;  // both lines, groups 1 and 2
  EXPECT_EQ(unmarked_diff, 1);  // group 3 by its sign: only the negative one marked
  // The mark takes two bytes of the 18-byte width in CP932: 2 + 13 blanks + 3 digits, after the
  // usual two blanks in front.
  EXPECT_TRUE(text(m, "  " + kMinus + std::string(13, ' ') + "100"));
}

TEST_F(Rv6540, LineWithoutAmountsPrintsItsName) {
  // Both amounts are stored as 999, so their absence from the page is due to the output flag and
  // not to empty values.
  add(Row{22, 31, "HEADING", 999, 999, 0, "0"});
  run(2);
  auto m = recs("moji");
  EXPECT_TRUE(text(m, "HEADING"));
  EXPECT_FALSE(containing(m, "999"));
}

TEST_F(Rv6540, RuleCodeTwoGivesTheNextLineATopRule) {
  add_lines(22, 2, "P");
  add(Row{22, 21, "RULED", 1, 1, 0, "1", "2"});
  add(Row{22, 21, "NEXT", 1, 1, 0});
  add(Row{22, 21, "LAST", 1, 1, 0});
  run(2);
  auto m = recs("moji");
  auto row_of = [&](const char* t) { return tr::num(*text(m, t), "by"); };
  // Collects the block lines with a thin rule across the full width at y 1, the top of a line.
  // Code 2 must show on its own line and the next, and end there.
  std::vector<double> ruled;
  for (auto& k : recs("keisen"))
    if (tr::num(k, "x1") == 1 && tr::num(k, "x2") == 108 && tr::num(k, "y1") == 1 && tr::num(k, "y2") == 1 &&
        tr::num(k, "weight") == 1)
      ruled.push_back(tr::num(k, "by"));
  EXPECT_NE(std::find(ruled.begin(), ruled.end(), row_of("RULED")), ruled.end());
  EXPECT_NE(std::find(ruled.begin(), ruled.end(), row_of("NEXT")), ruled.end());
  EXPECT_EQ(std::find(ruled.begin(), ruled.end(), row_of("LAST")), ruled.end());
}

TEST_F(Rv6540, PartHeadingAtThePageTopFramesTheColumnHeadings) {
  add(Row{1, 51, "ASSETS", 0, 0, 0, "0"});
  add_lines(1, 2, "A");
  run(5);
  bool separators_on_heading = false, double_rule = false;
  for (auto& k : recs("keisen")) {
    // Looks at the heading's own line alone. The column separators must not run through it, and
    // the double rule at y 2 closes it off from the column headings below.
    if (tr::num(k, "by") != 1) continue;
    if (tr::num(k, "x1") == 42 && tr::num(k, "y1") == 1) separators_on_heading = true;
    if (tr::num(k, "x1") == 1 && tr::num(k, "x2") == 108 && tr::num(k, "count") == 2 &&
        tr::num(k, "spacing") == 1 && tr::num(k, "y1") == 2)
      double_rule = true;
  }
  EXPECT_FALSE(separators_on_heading);
  EXPECT_TRUE(double_rule);
}

struct AmiCase {
  // The cases take both ends of the shaded range, 1 and 4, and one code on either side of it, 0
  // and 7.
  const char* code;
  bool shaded;
};

class Rv6540Ami : public Rv6540, public ::testing::WithParamInterface<AmiCase> {};

TEST_P(Rv6540Ami, ShadingCodesOneToFour) {
  Row r{22, 21, "S", 1, 1, 0};
  r.ami = GetParam().code;
  add(r);
  run(2);
  int boxes = 0;
  for (auto& k : recs("keisen"))
    if (static_cast<int>(tr::num(k, "kind")) == PRT_KEISEN_AMI) ++boxes;
  EXPECT_EQ(boxes, GetParam().shaded ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Codes, Rv6540Ami,
                         ::testing::Values(AmiCase{"0", false}, AmiCase{"1", true}, AmiCase{"4", true},
                                           AmiCase{"7", false}));

TEST_F(Rv6540, TotalLineAfterTheStatementStartsAPageUnderTheBottomRule) {
  add_lines(22, 3);
  add(Row{22, 71, "TOTAL", 3000, 0, 0});
  run(2);
  EXPECT_EQ(heads(), 2);
  bool bottom = false;
  for (auto& k : recs("keisen"))
    if (tr::num(k, "sheet") == 1 && tr::num(k, "weight") == 8 && tr::num(k, "x1") == 1 &&
        tr::num(k, "x2") == 108 && tr::num(k, "by") == 4 - 1 + 1 && tr::num(k, "y1") == 2)
      bottom = true;
  EXPECT_TRUE(bottom);
  auto m = recs("moji");
  auto* t = text(m, "TOTAL");
  ASSERT_TRUE(t);
  EXPECT_EQ(tr::num(*t, "sheet"), 2);
}

// ---------------------------------------------------------------------------
// Period texts
// ---------------------------------------------------------------------------

struct PeriodCase {
  int row;
  // Both values are tried for the budget statement and must give the same budget year.
  int yosan;
  int shorten;
  const char* from;  // period-from text, "" none
  const char* to;
};

class Rv6540Period : public Rv6540, public ::testing::WithParamInterface<PeriodCase> {};

// The budget statement prints the company's budget year, the other
// statements the period of the print conditions, the balance sheet its end
// only; shortened texts keep their dates and take the marks.
TEST_P(Rv6540Period, HeaderPeriodTexts) {
  const PeriodCase c = GetParam();
  setting(3670, c.shorten);
  setting(1010, 1);
  yosan_ = c.yosan;
  // The budget year lies one year before the period in run(), so a printed Reiwa 5 start can have
  // come only from the company record and a Reiwa 6 start only from the print conditions.
  budget_from_ = "20230401";
  budget_to_ = "20240331";
  add_lines(c.row == 1 ? 21 : c.row == 2 ? 22 : 1, 1);
  run(c.row);
  std::vector<std::string> texts;
  for (auto& r : recs("moji"))
    if (tr::num(r, "by") == 1 && (tr::num(r, "y") == 3 || tr::num(r, "y") == 4) && tr::num(r, "place") == 8 &&
        tr::num(r, "width") == 107)
      texts.push_back(tr::str(r, "text"));
  std::vector<std::string> want;
  if (c.from[0]) want.push_back(c.from);
  want.push_back(c.to);
  EXPECT_EQ(texts, want);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, Rv6540Period,
    ::testing::Values(PeriodCase{1, 1, 1, "令和 5年 4月 1日から", "令和 6年 3月31日まで"},
                      PeriodCase{1, 0, 0, "自  令和 5年 4月 1日", "至  令和 6年 3月31日"},
                      PeriodCase{2, 0, 1, "令和 6年 4月 1日から", "令和 7年 3月31日まで"},
                      PeriodCase{5, 0, 1, "", "至  令和 7年 3月31日"}));

// ---------------------------------------------------------------------------
// Layouts 0 and 2 keep the format's 58-line body
// ---------------------------------------------------------------------------

struct LayoutCase {
  int layout;
  int lines;
  int pages;
};

class Rv6540Layout : public Rv6540, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(Rv6540Layout, BodyOf58LinesOnTheScaledSheet) {
  const LayoutCase c = GetParam();
  setting(3740, 1);
  add_lines(22, c.lines);
  run(2, c.layout);
  // The job is ended here so that the page records are read from a finished job; TearDown() calls
  // PrtEnd() again.
  PrtEnd();
  EXPECT_EQ(heads(), c.pages);
  // With 57 lines there is one page and no number; with 58 there are two pages and both are
  // numbered.
  EXPECT_EQ(page_numbers().size(), c.pages > 1 ? static_cast<size_t>(c.pages) : 0u);
  // the full first sheet passes its paper and is scaled onto it
  auto pages = recs("page");
  ASSERT_FALSE(pages.empty());
  EXPECT_LT(tr::num(pages[0], "scale"), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Layouts, Rv6540Layout,
                         ::testing::Values(LayoutCase{0, 57, 1}, LayoutCase{0, 58, 2}, LayoutCase{2, 57, 1},
                                           LayoutCase{2, 58, 2}));

TEST_F(Rv6540, FlowFormPrintsNothing) {
  // The lines are stored for part 24, which belongs to row 4, so the empty trace comes from the
  // report form and not from a lack of data. The result is the 3 passed in as prev.
  add_lines(24, 3);
  EXPECT_EQ(run(4, 0, 3), 3);
  EXPECT_TRUE(recs("moji").empty());
}

}  // namespace
