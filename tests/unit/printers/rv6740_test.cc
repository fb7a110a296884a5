// The summary statements by column on a fixture office: summary rows and
// columns built here as the driver leaves them, the print read back from
// the trace.
#include "rv6740.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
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

const std::string kMark = "\xe2\x96\xb3";             // △ (UTF-8, as the trace writes it)
const std::string kNet = "\xe5\x90\x88\xe8\xa8\x88";  // 合計
const std::string kSecond =
    "\xe5\x86\x85\xe9\x83\xa8\xe5\x8f\x96\xe5\xbc\x95\xe6\xb6\x88\xe5\x8e\xbb";  // 内部取引消去

// Pads on the left, so numbers line up at the right: pad("12", 15) is 13 blanks and 12. A string
// that is already wide enough comes back whole, never cut.
std::string pad(const std::string& s, int w) {
  return s.size() >= static_cast<size_t>(w) ? s : std::string(w - s.size(), ' ') + s;
}
// An amount as the columns print it: the mark or as many blanks, the digits in 15.
std::string amt(const std::string& digits, bool neg = false) {
  // The mark takes two columns in print, hence two blanks in its place when there is no mark.
  // amt("70") is thus 2 + 13 blanks and 70.
  return (neg ? kMark : "  ") + pad(digits, 15);
}
// n double-byte characters あ (CP932) and their UTF-8 form.
std::string wide(int n) {
  // One character is two bytes in CP932 and two print columns wide, so wide(9) makes a name of 18
  // columns.
  std::string s;
  for (int i = 0; i < n; ++i) s += "\x82\xa0";
  return s;
}
std::string wide_u(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "\xe3\x81\x82";
  return s;
}

// One amount of a row. With flg 0 the amount is not printed, whatever its value.
struct Cell {
  int flg;
  double amount;
};

// The constructor covers the three values that the tests vary most; the rest are set by name
// afterwards. ptr is the pattern code, and only rows with '1' match the pattern that run() asks
// for.
struct RowSpec {
  explicit RowSpec(int p, int k = 11, std::string n = "L") : part(p), kind(k), name(std::move(n)) {}
  int part;
  int kind;
  std::string name;
  // Entries follow the column list: net total first, then the units, then the second amount. A
  // list shorter than the columns leaves the remaining cells with flag 0.
  std::vector<Cell> cells;  // empty: every cell flagged with 1000
  std::string key = "";
  std::string code = "";
  std::string outsen = "0";
  std::string ami = "0";
  std::string sankaku = "0";
  std::string gakuout = "1";
  double k1 = 0;
  char ptr = '1';
};

class Rv6740 : public ::testing::Test {
 protected:
  // Titles 12 to 16 match the pp_shurui of 11 + row that run() sets for rows 1 to 5. The two
  // footnotes are picked by a row's code, "1" or "2".
  void SetUp() override {
    ASSERT_TRUE(fx.ok()) << fx.error();
    trace_ = fx.dir() + "/trace.jsonl";
    setenv("NOVIK_PRINT_TRACE", trace_.c_str(), 1);
    exec("insert into dbr_ksshuptr (qp_type, qp_ptrcode, qp_name) values ('0', '1', 'p1');");
    exec("insert into dat_ksshuptr (qp_type, qp_ptrcode, qp_keta) values ('0', '1', 0);");
    for (int kind = 12; kind <= 16; ++kind)
      exec("insert into dbr_kstitle (qt_type, qt_ptrcode, qt_shurui, qt_title) values ('0', '1', " +
           std::to_string(kind) + ", 'T" + std::to_string(kind) + "');");
    // These are defaults. A test that needs another header style (3780) or date style (1010) sets
    // the code again before its run.
    for (auto [code, value] : std::vector<std::pair<int, int>>{{3780, 2}, {3790, 1}, {1010, 1}})
      setting(code, value);
    exec("insert into dat_kssokya (ky_no, ky_text) values (1, 'FOOT1'), (2, 'FOOT2');");
    units({"U1", "U2"});
  }
  // clear_rows() comes last, after the print job has ended, because the rows own the cell arrays
  // that were handed to the module.
  void TearDown() override {
    PrtEnd();
    RdbRelease();
    unsetenv("NOVIK_PRINT_TRACE");
    unsetenv("NOVIK_ANSWERS");
    clear_rows();
  }
  // add() allocates each ks_kingaku with calloc and the vector knows nothing of it, so the arrays
  // have to be freed here before the rows are dropped.
  void clear_rows() {
    for (auto& r : rows_) std::free(r.ks_kingaku);
    rows_.clear();
  }

  void exec(const std::string& sql) { ASSERT_TRUE(fx.exec("ofc01", sql)) << fx.error() << sql; }
  void setting(int code, int value) { exec(printers_test::setting_sql(code, value)); }
  // The summary column list: an empty entry, the units, an empty entry.
  void units(const std::vector<std::string>& names) {
    // Two units give four entries, with the first and last left empty for the net total and the
    // second amount. Call this before add(): the cell array of a row is sized from k() at that
    // moment.
    ss_.assign(names.size() + 2, DBC_SOKATU{});
    for (size_t i = 0; i < names.size(); ++i) {
      ss_[i + 1].ss_hoid = 1;
      ss_[i + 1].ss_shuyaku = static_cast<int>(i + 1);
      ss_[i + 1].ss_out = static_cast<short>(i + 1);
      std::strncpy(ss_[i + 1].ss_name, names[i].c_str(), sizeof ss_[i + 1].ss_name - 1);
    }
  }
  int k() const { return static_cast<int>(ss_.size()); }
  // Builds the row from zeroed storage, so the strncpy calls, which stop one short of the field,
  // leave it terminated.
  void add(const RowSpec& s) {
    DAT_KSKAMOKU r{};
    r.qk_type[0] = '0';
    r.qk_ptrcode[0] = s.ptr;
    r.qk_chohyo = static_cast<short>(s.part);
    r.qk_seisitu = static_cast<short>(s.kind);
    std::strncpy(r.qk_name, s.name.c_str(), sizeof r.qk_name - 1);
    std::strncpy(r.qk_kaipage, s.key.c_str(), sizeof r.qk_kaipage - 1);
    std::strncpy(r.qk_kscode, s.code.c_str(), sizeof r.qk_kscode - 1);
    r.qk_outsen[0] = s.outsen[0];
    r.qk_ami[0] = s.ami[0];
    r.qk_sankaku[0] = s.sankaku[0];
    r.qk_gakuout[0] = s.gakuout[0];
    r.qk_kingaku1 = s.k1;
    r.ks_kingaku = static_cast<DAT_KINGAKU*>(std::calloc(static_cast<size_t>(k()), sizeof(DAT_KINGAKU)));
    for (int c = 0; c < k(); ++c) {
      // An empty cells list flags every column with 1000. Once a list is given, columns past its
      // end get flag 0, so {{1, 5}} flags column 0 only.
      Cell cell = c < static_cast<int>(s.cells.size()) ? s.cells[c] : Cell{s.cells.empty() ? 1 : 0, 1000};
      r.ks_kingaku[c].kg_flg = static_cast<uint8_t>(cell.flg);
      r.ks_kingaku[c].kg_kingaku = cell.amount;
    }
    rows_.push_back(r);
  }
  // Names start again at L0 with each call. Two blocks in one test therefore give two items named
  // L0, which the keep-together test uses to tell the blocks apart.
  void add_lines(int part, int n, const std::string& key = "") {
    for (int i = 0; i < n; ++i) {
      RowSpec s{part};
      s.name = "L" + std::to_string(i);
      s.key = key;
      add(s);
    }
  }

  // One call of the module. row: report row 1..5 (5080, 5070, 5090, 5100, 5020).
  int run(int row, int ofs = 100, int layout = 1, int prev = 4, int syskind = 11) {
    // The tables are indexed by report row from 1, so entry 0 is only a filler. acodes holds the
    // code that 1 turns into the overflow question, and bcodes the sheet position.
    static const short codes[] = {0, 5080, 5070, 5090, 5100, 5020};
    static const int masks[] = {0, 0x3, 0xc, 0x30, 0xc0, 0x700};
    static const short acodes[] = {0, 3800, 3810, 3820, 3830, 3840};
    static const short bcodes[] = {0, 3860, 3870, 3880, 3890, 3900};
    if (RdbConnect(Corp::name("ofc01").c_str()) != 0) ADD_FAILURE() << "connect";
    if (!opened_) {
      PrtInit();
      // Paper and orientation are taken from the layout of the first run in a test. A later run
      // with another layout would still print into this job.
      PRT_JOB_INFO info{layout >= 2 ? 3 : 4, layout >= 2 ? 2 : 1, "DISPLAY", 0, "0", "", 0};
      PrtOpenJob(&info);
      opened_ = true;
    }
    g_syskind = syskind;
    g_kkijyun = 1;
    PRT_PARAM pp{};
    pp.pp_ckaisha.ck_syskind = static_cast<short>(syskind);
    std::strcpy(pp.pp_hojin.hn_name, "CORP");
    std::strcpy(pp.pp_kaisha.ka_yosan_from, budget_from_);
    std::strcpy(pp.pp_kaisha.ka_yosan_to, budget_to_);
    pp.pp_pbksout.pb_sou_kamoku = 24;
    pp.pp_pbksout.pb_sou_goukei = 24;
    // The module gets pointers into the fixture's own vectors, with counts that include the two
    // empty column entries. Nothing may be added to either vector until the call returns.
    pp.pp_ss_bs = ss_.data();
    pp.pp_ss_bs_cnt = k();
    pp.pp_kskamoku = rows_.data();
    pp.pp_kskamoku_cnt = static_cast<int>(rows_.size());
    std::strcpy(pp.pp_type, "0");
    std::strcpy(pp.pp_ptrcode, "1");
    pp.pp_chohyo_mask = masks[row];
    pp.pp_shurui = static_cast<short>(11 + row);
    pp.a_code = acodes[row];
    pp.b_code = bcodes[row];
    pp.pp_chohyo_name = name_;
    PRT_CHOHYO pc{};
    pc.pc_chohyo_cd = codes[row];
    pc.pc_layout_ofs = static_cast<short>(ofs);
    pc.pc_prev = prev;
    pc.pc_layout = layout;
    pc.pc_row = row;
    pc.pc_pgm_id = 5710;
    char from[] = "20240401", to[] = "20250331";
    int r = rv6740_main(&pp, &pc, from, to);
    RdbRelease();
    return r;
  }

  std::vector<tr::Record> recs(const std::string& call) const { return printers_test::calls(trace_, call); }
  // Returns copies in print order, so the result stays usable after further queries.
  std::vector<tr::Record> with_text(const std::string& t) const {
    std::vector<tr::Record> out;
    for (auto& r : recs("moji"))
      if (tr::str(r, "text") == t) out.push_back(r);
    return out;
  }
  // Headings of the amount columns printed on a sheet, left to right.
  std::vector<std::string> headings(int sheet = 1) const {
    std::vector<std::pair<double, std::string>> v;
    // Picks the items in the heading lines to the right of the names. y 2 is where a heading of
    // one line stands; longer names are set on other lines and would be missed or split here.
    for (auto& r : recs("moji"))
      if (tr::num(r, "sheet") == sheet && tr::num(r, "by") > 1 && tr::num(r, "by") < 8 &&
          tr::num(r, "x") > 30 && tr::num(r, "y") == 2)
        v.push_back({tr::num(r, "x"), tr::str(r, "text")});
    // Sorting by x makes the order independent of the order in which the headings were printed.
    std::sort(v.begin(), v.end());
    std::vector<std::string> out;
    for (auto& p : v) out.push_back(p.second);
    return out;
  }
  // Pages begun with a page header (title items).
  int heads() const {
    int n = 0;
    for (auto& r : recs("moji"))
      if (tr::num(r, "font") == 2) ++n;
    return n;
  }
  std::vector<int> page_numbers() const {
    std::vector<int> out;
    // Page number items are known by this exact attr value. They come out in print order, so
    // numbering that restarts shows as 1, 2, 1, 2.
    for (auto& r : recs("moji"))
      if (static_cast<int>(tr::num(r, "attr")) == 0x44002)
        out.push_back(std::atoi(tr::str(r, "text").c_str()));
    return out;
  }
  std::vector<tr::Record> rules(double weight, double x2) const {
    std::vector<tr::Record> out;
    for (auto& r : recs("keisen"))
      if (tr::num(r, "kind") == 16 && tr::num(r, "weight") == weight && tr::num(r, "x2") == x2 &&
          tr::num(r, "y1") == tr::num(r, "y2"))
        out.push_back(r);
    return out;
  }

  Corp fx{printers_test::one_office("ofc01")};
  std::string trace_;
  bool opened_ = false;
  std::vector<DBC_SOKATU> ss_;
  std::vector<DAT_KSKAMOKU> rows_;
  char name_[64] = "R";
  // The budget period lies a year before the from and to dates in run(), so the header tests can
  // tell which of the two was printed.
  char budget_from_[21] = "20230401";
  char budget_to_[21] = "20240331";
};

// ---------------------------------------------------------------------------
// Heading set by layout offset and report
// ---------------------------------------------------------------------------

struct SetCase {
  // Layout 1 goes with offset 100 and layout 3 with offset 300. The offsets 0 and 200 are the ones
  // expected to print nothing.
  int row, ofs, layout;
  int set;  // 0: nothing printed
};

class Rv6740Sets : public Rv6740, public ::testing::WithParamInterface<SetCase> {};

TEST_P(Rv6740Sets, HeadingSetOfTheReport) {
  const SetCase c = GetParam();
  if (c.set)
    exec("insert or replace into ks_midasi (md_set, md_code, md_text) values (" + std::to_string(c.set) +
         ", 101, 'S" + std::to_string(c.set) + "');");
  // The rows must belong to a part that the report prints: 1 for the balance sheet, otherwise 21
  // for row 1 up to 24 for row 4.
  add_lines(c.row == 5 ? 1 : c.row == 1 ? 21 : 21 + c.row - 1, 2);
  const int r = run(c.row, c.ofs, c.layout);
  if (c.set == 0) {
    // An offset without a heading set returns 0 before anything is drawn, so the trace has neither
    // text, origin nor rule.
    EXPECT_EQ(r, 0);
    EXPECT_TRUE(recs("moji").empty());
    EXPECT_TRUE(recs("origin").empty());
    EXPECT_TRUE(recs("keisen").empty());
  } else {
    EXPECT_EQ(r, 2);
    EXPECT_EQ(with_text("S" + std::to_string(c.set)).size(), 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(Offsets, Rv6740Sets,
                         ::testing::Values(SetCase{3, 100, 1, 5750}, SetCase{5, 300, 3, 5810},
                                           SetCase{1, 100, 1, 5740}, SetCase{2, 300, 3, 5830},
                                           SetCase{3, 0, 0, 0}, SetCase{3, 200, 2, 0}));

// ---------------------------------------------------------------------------
// Rows and columns of a pass
// ---------------------------------------------------------------------------

// Three units, cells flagged only for units 1 and 3.
class Rv6740Cols : public Rv6740 {
 protected:
  void SetUp() override {
    Rv6740::SetUp();
    // Replaces the two units of the base set-up before any row is added, which gives five columns
    // to each cell list below.
    units({"U1", "U2", "U3"});
    // a part-31 row before the part-21 rows: printed after them
    RowSpec foot{31, 71, "TOTAL31"};
    foot.key = "K";
    foot.k1 = 777;
    foot.cells = {{1, 0}, {1, 0}, {0, 0}, {1, 0}, {0, 0}};
    add(foot);
    RowSpec a{21, 11, "ROWA"};
    // U2 has flag 0 here and in the other rows of pattern '1', so its column is dropped. The row
    // of pattern '2' flags it, but that must not keep the column alive.
    a.cells = {{1, 70}, {1, 100}, {0, 0}, {1, 300}, {1, 50}};
    add(a);
    RowSpec only_totals{21, 11, "TOTALSONLY"};
    // Flagged only in the net total and the second amount. Without a flagged unit the row is not
    // printed at all.
    only_totals.cells = {{1, 9}, {0, 0}, {0, 0}, {0, 0}, {1, 9}};
    add(only_totals);
    RowSpec other{21, 11, "OTHERPATTERN"};
    other.ptr = '2';
    add(other);
  }
  // The amounts of the line named name, by block x.
  std::vector<std::pair<double, std::string>> amounts_of(const std::string& name) const {
    // Starts at a value that no row origin has, so a name that was not printed yields an empty
    // list instead of the amounts of some other line.
    double by = -1e9;
    for (auto& r : recs("moji"))
      if (tr::str(r, "text") == name) by = tr::num(r, "by");
    std::vector<std::pair<double, std::string>> out;
    for (auto& r : recs("moji"))
      if (tr::num(r, "by") == by && (tr::num(r, "x") == 33 || tr::num(r, "x") == 40))
        out.push_back({tr::num(r, "bx"), tr::str(r, "text")});
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(Rv6740Cols, Kind11NetTotalFirstThenTheKeptUnitsAndTheSecondAmounts) {
  EXPECT_EQ(run(1), 2);
  EXPECT_EQ(headings(), (std::vector<std::string>{kNet, "U1", "U3", kSecond}));
  using P = std::pair<double, std::string>;
  EXPECT_EQ(amounts_of("ROWA"),
            (std::vector<P>{{0, amt("70")}, {19, amt("100")}, {38, amt("300")}, {57, amt("50", true)}}));
  EXPECT_TRUE(with_text("TOTALSONLY").empty());
  EXPECT_TRUE(with_text("OTHERPATTERN").empty());
  auto a = with_text("ROWA"), t = with_text("TOTAL31");
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_LT(tr::num(a[0], "seq"), tr::num(t[0], "seq"));
}

TEST_F(Rv6740Cols, Kind12TheUnitsThenTheSecondAmountsAndTheNetTotal) {
  // The same rows with system kind 12: the net total moves from the first block to the last, and
  // the others close up to the left.
  EXPECT_EQ(run(1, 100, 1, 4, 12), 2);
  EXPECT_EQ(headings(), (std::vector<std::string>{"U1", "U3", kSecond, kNet}));
  using P = std::pair<double, std::string>;
  EXPECT_EQ(amounts_of("ROWA"),
            (std::vector<P>{{0, amt("100")}, {19, amt("300")}, {38, amt("50", true)}, {57, amt("70")}}));
}

TEST_F(Rv6740, FewerThanThreeColumnsPrintNothing) {
  // No units leave only the two total columns. The result 3 is the prev that was passed in.
  units({});
  add_lines(21, 3);
  EXPECT_EQ(run(1, 100, 1, 3), 3);
  EXPECT_TRUE(recs("moji").empty());
  // no unit flagged in any row: no unit column survives
  clear_rows();
  units({"U1"});
  RowSpec s{21};
  // The unit exists but its cell has flag 0, so the column is dropped and again two remain.
  s.cells = {{1, 5}, {0, 0}, {1, 5}};
  add(s);
  EXPECT_EQ(run(1, 100, 1, 3), 3);
  EXPECT_TRUE(recs("moji").empty());
}

// ---------------------------------------------------------------------------
// Column sets
// ---------------------------------------------------------------------------

TEST_F(Rv6740, SixColumnsInTwoSetsWithTheirHeadings) {
  // four units named in 18, 30, 45 and 10 columns
  units({wide(9), wide(15), wide(22) + "x", wide(5)});
  for (int i = 0; i < 3; ++i) {
    RowSpec s{21, 11, "D" + std::to_string(i)};
    add(s);
  }
  RowSpec f{31, 81, ""};
  // A key keeps the footnote with the rows of its page; with a blank key it would start a page of
  // its own and change the page count checked below.
  f.key = "9";
  f.code = "1";
  add(f);
  EXPECT_EQ(run(1), 2);
  // set 2 from a new page
  EXPECT_EQ(recs("newpage").size(), 1u);
  EXPECT_EQ(heads(), 2);
  // the frame of set 2 ends at 19 x 2 + 31, with one separator between its columns
  bool frame69 = false, one_sep = false;
  for (auto& r : recs("keisen")) {
    if (tr::num(r, "sheet") != 2) continue;
    if (tr::num(r, "weight") == 8 && tr::num(r, "x2") == 69) frame69 = true;
    if (tr::num(r, "x1") == 50 && tr::num(r, "x1") == tr::num(r, "x2") && tr::num(r, "count") == 1)
      one_sep = true;
  }
  EXPECT_TRUE(frame69);
  EXPECT_TRUE(one_sep);
  // the footnote only after the rows of set 1
  auto foot = with_text("FOOT1");
  ASSERT_EQ(foot.size(), 1u);
  EXPECT_EQ(tr::num(foot[0], "sheet"), 1);
  EXPECT_EQ(with_text("D0").size(), 2u);
  // the page number: more columns than a set holds
  EXPECT_EQ(page_numbers(), (std::vector<int>{1, 2}));
  // headings of one, two (half a line down) and three lines: the 18-column
  // name on one line; the 30-column name as 18 + 12 columns; the 45-column
  // name as 18 + 18 + 9 columns
  std::vector<double> ys;
  for (auto& r : with_text(wide_u(9))) ys.push_back(tr::num(r, "y"));
  std::sort(ys.begin(), ys.end());
  EXPECT_EQ(ys, (std::vector<double>{1, 1.5, 2, 2}));
  auto second_line = with_text(wide_u(6));
  ASSERT_EQ(second_line.size(), 1u);
  EXPECT_FLOAT_EQ(tr::num(second_line[0], "y"), 2.5f);
  auto third = with_text(wide_u(4) + "x");
  ASSERT_EQ(third.size(), 1u);
  EXPECT_EQ(tr::num(third[0], "y"), 3);
  auto last = with_text(wide_u(5));
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(tr::num(last[0], "sheet"), 2);
}

// ---------------------------------------------------------------------------
// Fitting
// ---------------------------------------------------------------------------

std::vector<int> pitches(const std::vector<tr::Record>& v) {
  std::vector<int> out;
  for (auto& r : v) out.push_back(static_cast<int>(tr::num(r, "v")));
  return out;
}

TEST_F(Rv6740, ShortPassIsSpreadOverThePage) {
  add_lines(21, 30);
  run(1);
  auto p = pitches(recs("pitch"));
  EXPECT_NE(std::find(p.begin(), p.end(), 220), p.end());  // 55 x 120 / 30
  EXPECT_TRUE(page_numbers().empty());
}

TEST_F(Rv6740, OverflowQuestionCountsAndCapacity) {
  // 1 asks before running over one sheet. A page holds 55 lines, so 56 are the fewest that bring
  // up the question.
  setting(3800, 1);
  setenv("NOVIK_ANSWERS", "1", 1);
  add_lines(21, 56);
  EXPECT_EQ(run(1), 2);
  const std::string log = fx.log_text();
  EXPECT_NE(log.find("  56\xe8\xa1\x8c\xef\xbc\x8f  55\xe8\xa1\x8c"), std::string::npos)
      << log;  // 56行／55行
  EXPECT_EQ(heads(), 2);
  EXPECT_EQ(page_numbers(), (std::vector<int>{1, 2}));
}

TEST_F(Rv6740, DeclinedOverflowEndsWithAnswerLessOne) {
  // In this style the child starts the test program again and comes back to this statement, so it
  // builds a fixture of its own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  setting(3800, 1);
  add_lines(21, 56);
  EXPECT_EXIT(
      {
        setenv("NOVIK_ANSWERS", "2", 1);
        run(1);
        std::_Exit(99);
      },
      ::testing::ExitedWithCode(1), "");
}

TEST_F(Rv6740, BlankKeyedFootnotesAloneFillTheWholePage) {
  for (int i = 0; i < 10; ++i) {
    RowSpec f{31, 81, ""};
    f.code = "1";
    add(f);
  }
  EXPECT_EQ(run(1), 2);
  auto p = pitches(recs("pitch"));
  EXPECT_NE(std::find(p.begin(), p.end(), 744), p.end());  // 62 x 120 / 10
  EXPECT_EQ(heads(), 0);
  bool top = false;
  for (auto& o : recs("origin"))
    if (tr::num(o, "y") == 576) top = true;
  EXPECT_TRUE(top);
  EXPECT_EQ(with_text("FOOT1").size(), 10u);
}

TEST_F(Rv6740, FootnotePagesAreNotNumbered) {
  units({"U1", "U2", "U3", "U4"});  // six columns: two sets, numbered pages
  add_lines(21, 3);
  RowSpec f{31, 81, ""};
  f.code = "2";
  add(f);
  // The blank key sends the footnote to a page of its own between the two sets. That page takes no
  // number, so set 2 is page 2 although it stands on sheet 3.
  EXPECT_EQ(run(1), 2);
  // set 1, its footnote page, set 2
  EXPECT_EQ(recs("newpage").size(), 2u);
  EXPECT_EQ(page_numbers(), (std::vector<int>{1, 2}));
  auto foot = with_text("FOOT2");
  ASSERT_EQ(foot.size(), 1u);
  EXPECT_EQ(tr::num(foot[0], "sheet"), 2);
  EXPECT_LT(tr::num(foot[0], "by"), 0);  // at the page's top, above the body origin
}

// ---------------------------------------------------------------------------
// Keep-together
// ---------------------------------------------------------------------------

TEST_F(Rv6740, GroupThatDoesNotFitStartsANewPageBelowAClosingRule) {
  // After 50 lines only 5 of the 55 are left. The group of 10 with one key does not fit there, so
  // it moves to page 2 as a whole and its L0 is found on sheet 2.
  add_lines(21, 50);
  add_lines(21, 10, "G");
  EXPECT_EQ(run(1), 2);
  EXPECT_EQ(heads(), 2);
  auto g = with_text("L0");
  ASSERT_EQ(g.size(), 2u);  // one from each block
  EXPECT_EQ(tr::num(g[1], "sheet"), 2);
  // the heavy closing rule under the data of page 1
  bool closing = false;
  for (auto& r : rules(8, 107))
    if (tr::num(r, "sheet") == 1 && tr::num(r, "by") > 40) closing = true;
  EXPECT_TRUE(closing);
}

TEST_F(Rv6740, DataLineOnTheLastBodyLineIsClosedBelow) {
  // The 56th line forces a second page, so page 1 is filled to its last line and has to be closed
  // while more data follows.
  add_lines(21, 56);
  EXPECT_EQ(run(1), 2);
  // line 62 is body line 55: its closing rule at get_gyo_pos(63) = 56
  bool at56 = false;
  for (auto& r : rules(8, 107))
    if (tr::num(r, "sheet") == 1 && tr::num(r, "by") == 56) at56 = true;
  EXPECT_TRUE(at56);
  EXPECT_EQ(heads(), 2);
}

TEST_F(Rv6740, BlankKeyedFootnoteBlockAfterDataStartsANewPage) {
  // The same rows as in the next test except for the key. There is ample room on the page, so only
  // the blank key causes the break.
  add_lines(21, 3);
  RowSpec f{31, 81, ""};
  f.code = "1";
  add(f);
  run(1);
  EXPECT_EQ(recs("newpage").size(), 1u);
  ASSERT_EQ(with_text("FOOT1").size(), 1u);
  EXPECT_EQ(tr::num(with_text("FOOT1")[0], "sheet"), 2);
}

TEST_F(Rv6740, KeyedFootnoteBlockThatFitsStays) {
  add_lines(21, 3);
  RowSpec f{31, 81, ""};
  f.code = "1";
  f.key = "9";
  add(f);
  run(1);
  EXPECT_TRUE(recs("newpage").empty());
  ASSERT_EQ(with_text("FOOT1").size(), 1u);
  EXPECT_EQ(tr::num(with_text("FOOT1")[0], "sheet"), 1);
}

TEST_F(Rv6740, RuleOnlyLines) {
  // the first line of the set: printed; at the top of a later page: dropped
  RowSpec rule{21, 1, ""};
  rule.gakuout = "0";
  add(rule);
  add_lines(21, 54);
  add(rule);
  add_lines(21, 2, "");
  EXPECT_EQ(run(1), 2);
  EXPECT_EQ(heads(), 2);
  // page 1: the rule line and 54 lines fill 55 body lines; page 2 starts with L0
  int frames_p2 = 0;
  // Each data line draws one left frame edge from this place, so the edges on sheet 2 count its
  // lines. The second rule row would have been the first line there, and a third edge would show
  // it.
  for (auto& r : recs("keisen"))
    if (tr::num(r, "sheet") == 2 && tr::num(r, "x1") == 1 && tr::num(r, "x2") == 1 && tr::num(r, "y2") == 2)
      ++frames_p2;
  EXPECT_EQ(frames_p2, 2);  // two data lines, no rule line
}

TEST_F(Rv6740, LongGroupAtTheTopOfASetLeavesNoEmptyPage) {
  // 70 lines with one key fit on no page, so moving the group would gain nothing. It has to start
  // on sheet 1 and break after 55 lines, with 15 on the next page.
  add_lines(21, 70, "G");
  EXPECT_EQ(run(1), 2);
  EXPECT_EQ(heads(), 2);
  for (auto& p : recs("newpage")) EXPECT_FALSE(tr::num(p, "empty") != 0);
  auto l0 = with_text("L0");
  ASSERT_EQ(l0.size(), 1u);
  EXPECT_EQ(tr::num(l0[0], "sheet"), 1);
}

// ---------------------------------------------------------------------------
// Amounts
// ---------------------------------------------------------------------------

TEST_F(Rv6740, AmountsOfCellsAndTotals) {
  const std::string point = "\xef\xbc\x8e", pct = "\xef\xbc\x85";  // the set's 202 and 203 as UTF-8
  exec(
      "insert or replace into ks_midasi (md_set, md_code, md_text) values (5740, 202, '．'), (5740, 203, "
      "'％');");
  RowSpec data{21, 11, "DATA"};
  // Covers the three cases that matter: a flagged zero, a flagged amount and an unflagged amount.
  // 77 is used nowhere else, so finding it would mean that the flag was ignored.
  data.cells = {{1, 0}, {1, 500}, {0, 77}, {1, 0}};
  data.sankaku = "1";
  add(data);
  struct {
    double k1;
    std::string text;
  } totals[] = {
      {1234, "  " + pad("12", 11) + point + "34" + pct},
      {1200, "  " + pad("12", 15) + point},
      {-1234, kMark + pad("12", 11) + point + "34" + pct},
  };
  int i = 0;
  for (auto& t : totals) {
    RowSpec s{31, 72, "T" + std::to_string(i++)};
    s.key = "K";
    s.k1 = t.k1;
    add(s);
  }
  run(1);
  for (auto& t : totals) EXPECT_EQ(with_text(t.text).size(), 1u) << t.text;
  // qk_sankaku 1: the mark before a positive amount; a cell with flag 0 prints nothing
  EXPECT_EQ(with_text(kMark + pad("500", 15)).size(), 1u);
  EXPECT_TRUE(with_text("  " + pad("77", 15)).empty());
  EXPECT_TRUE(with_text(kMark + pad("77", 15)).empty());
}

// ---------------------------------------------------------------------------
// Passes and the header
// ---------------------------------------------------------------------------

TEST_F(Rv6740, SplitBalanceSheetPrintsTwoPassesFromPageOne) {
  // 2 prints parts 1 and 2 as two separate passes. With four units each pass needs two sets, so
  // there are four pages, numbered from 1 again in the second pass.
  setting(3840, 2);
  units({"U1", "U2", "U3", "U4"});  // numbered pages
  add_lines(1, 3);
  add_lines(2, 3);
  RowSpec f{12, 81, ""};
  f.code = "1";
  f.key = "9";
  add(f);
  setenv("NOVIK_ANSWERS", "1 1", 1);
  EXPECT_EQ(run(5), 2);
  // two passes of two sets: pages 1, 2 and again 1, 2
  EXPECT_EQ(page_numbers(), (std::vector<int>{1, 2, 1, 2}));
  auto foot = with_text("FOOT1");
  ASSERT_EQ(foot.size(), 1u);
  // Sheet 3 is the first sheet of the second pass, so the part 12 footnote goes with the
  // liabilities and is not repeated with the assets.
  EXPECT_EQ(tr::num(foot[0], "sheet"), 3);
}

TEST_F(Rv6740, SplitBalanceSheetNamesEachPassInItsQuestion) {
  setting(3840, 2);
  // One answer for each pass, since both have 56 lines for a page of 55 and both ask.
  setenv("NOVIK_ANSWERS", "1 1", 1);
  add_lines(1, 56);
  add_lines(2, 56);
  run(5);
  const std::string log = fx.log_text();
  // 貸借対照表　資産の部, then 貸借対照表　負債・正味財産の部
  const std::string assets =
      "\xe8\xb2\xb8\xe5\x80\x9f\xe5\xaf\xbe\xe7\x85\xa7\xe8\xa1\xa8\xe3\x80\x80\xe8\xb3\x87\xe7\x94\xa3\xe3"
      "\x81\xae"
      "\xe9\x83\xa8";
  const std::string liab = "\xe8\xb2\xa0\xe5\x82\xb5\xe3\x83\xbb\xe6\xad\xa3\xe5\x91\xb3";
  auto a = log.find(assets), l = log.find(liab);
  ASSERT_NE(a, std::string::npos) << log;
  ASSERT_NE(l, std::string::npos) << log;
  EXPECT_LT(a, l);
}

TEST_F(Rv6740, Kind12HeaderJoinsThePeriodTexts) {
  setting(3790, 2);
  setting(4530, 1);
  add_lines(21, 2);
  run(1, 100, 1, 4, 12);
  // the budget period of the company record, joined with a full-width blank
  const std::string joined =
      "\xe8\x87\xaa  \xe4\xbb\xa4\xe5\x92\x8c 5\xe5\xb9\xb4 4\xe6\x9c\x88 "
      "1\xe6\x97\xa5\xe3\x80\x80\xe8\x87\xb3  "
      "\xe4\xbb\xa4\xe5\x92\x8c 6\xe5\xb9\xb4 3\xe6\x9c\x88"
      "31\xe6\x97\xa5";
  auto j = with_text(joined);
  ASSERT_EQ(j.size(), 1u);
  EXPECT_EQ(tr::num(j[0], "place"), 8);
  EXPECT_EQ(tr::num(j[0], "width"), 97);
  EXPECT_EQ(tr::num(j[0], "x"), 1);
}

TEST_F(Rv6740, PeriodShortenedToWholeDatesInBothDateStyles) {
  add_lines(22, 2);
  const std::string from_mark = "\xe3\x81\x8b\xe3\x82\x89",
                    to_mark = "\xe3\x81\xbe\xe3\x81\xa7";  // から まで
  run(2);
  EXPECT_EQ(
      with_text("\xe4\xbb\xa4\xe5\x92\x8c 6\xe5\xb9\xb4 4\xe6\x9c\x88 1\xe6\x97\xa5" + from_mark).size(), 1u);
  EXPECT_EQ(with_text("\xe4\xbb\xa4\xe5\x92\x8c 7\xe5\xb9\xb4 3\xe6\x9c\x88"
                      "31\xe6\x97\xa5" +
                      to_mark)
                .size(),
            1u);
  setting(1010, 2);
  // Second run in the same job, hence prev 2. The period is the same; setting 1010 only changes
  // era year 6 into 2024 and 7 into 2025.
  run(2, 100, 1, 2);
  EXPECT_EQ(with_text("2024\xe5\xb9\xb4 4\xe6\x9c\x88 1\xe6\x97\xa5" + from_mark).size(), 1u);
  EXPECT_EQ(with_text("2025\xe5\xb9\xb4 3\xe6\x9c\x88"
                      "31\xe6\x97\xa5" +
                      to_mark)
                .size(),
            1u);
}

struct StyleCase {
  int row, style;
  int place;      // placement of the corporation name; -1: hidden
  double unit_y;  // line of the unit caption
  int origin_y;   // body origin
  size_t pages;   // pages of 56 data lines
};

// Each case prints 56 data lines, one more than the usual body holds, so that a body longer by a
// single line shows in the number of pages.
class Rv6740Styles : public Rv6740, public ::testing::WithParamInterface<StyleCase> {};

TEST_P(Rv6740Styles, HeaderStyleAndTheBalanceSheetsLongerBody) {
  const StyleCase c = GetParam();
  setting(3780, c.style);
  add_lines(c.row == 5 ? 1 : 21, 56);
  run(c.row);
  auto corp = with_text("CORP");
  if (c.place < 0) {
    EXPECT_TRUE(corp.empty());
  } else {
    ASSERT_FALSE(corp.empty());
    EXPECT_EQ(tr::num(corp[0], "place"), c.place);
  }
  const std::string unit =
      "\xef\xbc\x88\xe5\x8d\x98\xe4\xbd\x8d\xef\xbc\x9a\xe5\x86\x86\xef\xbc\x89";  // （単位：円）
  ASSERT_FALSE(with_text(unit).empty());
  EXPECT_EQ(tr::num(with_text(unit)[0], "y"), c.unit_y);
  bool body = false;
  for (auto& o : recs("origin"))
    if (tr::num(o, "y") == c.origin_y) body = true;
  EXPECT_TRUE(body);
  EXPECT_EQ(static_cast<size_t>(heads()), c.pages);
}

INSTANTIATE_TEST_SUITE_P(Styles, Rv6740Styles,
                         ::testing::Values(StyleCase{1, 1, 0, 4, 576 + 7 * 120, 2},
                                           StyleCase{1, 2, 4, 4, 576 + 7 * 120, 2},
                                           StyleCase{1, 3, -1, 4, 576 + 7 * 120, 2},
                                           StyleCase{5, 3, -1, 3, 576 + 6 * 120, 1},
                                           StyleCase{5, 0, -1, 4, 576 + 7 * 120, 2}));

TEST_F(Rv6740, SheetPositionOtherThanOneOrTwoTakesTheFreeHalf) {
  setting(3870, 7);
  add_lines(22, 2);
  // two-up with the first half in use: the free second half
  EXPECT_EQ(run(2, 300, 3, 2), 3);
  EXPECT_TRUE(recs("newpage").empty());
  bool second_half = false;
  for (auto& o : recs("origin"))
    if (tr::num(o, "x") == 6144) second_half = true;
  EXPECT_TRUE(second_half);
}

// ---------------------------------------------------------------------------
// The layer under a stand-in with the breakdown tables' values
// ---------------------------------------------------------------------------

void whole_sheet(rv6740::ColSet& cs) {
  // Starts a full sheet for every page. The first call finds SLOT_NONE and does not eject, so no
  // blank sheet comes out ahead of the first page.
  if (cs.slot != pf::SLOT_NONE) PrtNewPage();
  cs.slot = 0;
  cs.pages += 1;
}
const char* standin_name(rv6740::ColSet& cs, int c) {
  // One buffer per column, because the returned pointers must stay valid side by side. c has to be
  // below 12, the number of columns used in the test.
  static char names[12][8];
  std::snprintf(names[c], sizeof names[c], "C%d", c);
  (void)cs;
  return names[c];
}
pf::Module standin_module() {
  pf::Module m;
  m.id = "STANDIN";
  // One x for all layouts and slots, so pages are never placed side by side.
  for (auto& l : m.origin_x)
    for (auto& s : l)
      for (int& t : s) t = 576;
  m.first_line = 9.0f;
  m.last_line[0] = m.last_line[1] = 62.0f;
  m.capacity_extra = 1;
  m.decline = pf::Decline::Exit420;
  // Parts other than those named here are None, that is neither data nor foot lines.
  m.classify = [](int part) {
    if (part == 1 || part == 2 || part == 24) return pf::LineClass::Data;
    if (part == 61 || part == 62) return pf::LineClass::Foot;
    return pf::LineClass::None;
  };
  return m;
}
const pf::Module kStandin = standin_module();
const rv6740::Hooks kStandinHooks = {.page_start = pf::hook<whole_sheet>, .col_name = pf::hook<standin_name>};

// Does by hand what rv6740_main would do before printing. The kind and column values are filled in
// first, then the templates are set, and the limits are worked out last, from the page layout
// chosen just before.
void standin_job(rv6740::ColSet& cs) {
  if (RdbConnect(Corp::name("ofc01").c_str()) != 0) ADD_FAILURE() << "connect";
  PrtInit();
  PRT_JOB_INFO info{3, 2, "DISPLAY", 0, "0", "", 0};
  PrtOpenJob(&info);
  cs.run.syskind = 12;
  cs.k12 = true;
  cs.per_set = 10;
  cs.head_back = 4.0f;
  rv6740::set_templates(cs);
  pf::set_prt_men(cs, 3, 4, 1);
  pf::set_gyo_limit(cs);
  for (auto& h : cs.head) pf::hide(h);
}

TEST_F(Rv6740, LayerDeclinedQuestionComesBackAsExit420) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("NOVIK_ANSWERS", "2", 1);
        rv6740::ColSet cs(kStandin, kStandinHooks);
        standin_job(cs);
        cs.one_page = 1;
        std::vector<DAT_KSKAMOKU> many(60);
        for (auto& r : many) r.qk_chohyo = 1;
        cs.rows = many.data();
        cs.nrows = 59;  // more than the 54 lines of a body from line 9
        const pf::OverAnswer a = rv6740::set_gyo_pitch(cs, 0x300, "N");
        std::_Exit(a.action == pf::OverAnswer::Exit && a.code == 420 ? 42 : 1);
      },
      ::testing::ExitedWithCode(42), "");
}

TEST_F(Rv6740, LayerWithTenColumnsASetAndWholeSheets) {
  rv6740::ColSet cs(kStandin, kStandinHooks);
  standin_job(cs);
  // The job was opened without run(), so the flag is set by hand to keep a later run() from
  // opening a second one.
  opened_ = true;
  std::vector<DAT_KSKAMOKU> rows(4);
  // The amounts are owned by this vector, 12 to a row, and not by rows_, so TearDown has nothing
  // to free. It must not be resized once the rows point into it.
  std::vector<DAT_KINGAKU> cells(3 * 12);
  for (int i = 0; i < 3; ++i) {
    rows[i].qk_chohyo = 1;
    rows[i].qk_seisitu = 11;
    rows[i].qk_gakuout[0] = '1';
    std::snprintf(rows[i].qk_name, sizeof rows[i].qk_name, "R%d", i);
    rows[i].ks_kingaku = &cells[12 * i];
    for (int c = 0; c < 12; ++c) cells[12 * i + c] = DAT_KINGAKU{1, 100.0 * c};
  }
  cs.rows = rows.data();
  cs.nrows = 3;
  // With per_set 10 the 12 columns go into sets of 10 and 2. That makes one eject, with C9 as the
  // last heading of set 1 and C11 on sheet 2.
  cs.ncols = 12;
  EXPECT_EQ(rv6740::set_gyo_pitch(cs, 0x300, "N").action, pf::OverAnswer::GoOn);
  rv6740::prn_kskamoku(cs);
  EXPECT_EQ(recs("newpage").size(), 1u);
  EXPECT_EQ(with_text("C9").size(), 1u);
  ASSERT_EQ(with_text("C11").size(), 1u);
  EXPECT_EQ(tr::num(with_text("C11")[0], "sheet"), 2);
  for (auto& o : recs("origin")) EXPECT_EQ(tr::num(o, "x"), 576);
  // the frame of the second set: two columns
  EXPECT_FALSE(rules(8, 19 * 2 + 38).empty());
  RdbRelease();
}

}  // namespace
