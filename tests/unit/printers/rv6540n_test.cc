// The fixed-form balance-sheet module on small fixture offices, read back
// from the print trace: padding, bands, notes, fitting, sheets and lines.
#include "rv6540n.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fixture.h"
#include "novikprt.h"
#include "novrdb.h"
#include "novrsb.h"
#include "prt_param.h"
#include "statement_data.h"
#include "trace_calls.h"
#include "trace_read.h"
#include "trace_session.h"

namespace tr = novik::trace;
using novik::fixture::Corp;

namespace {

// The tests fill this positionally, as in Row{12, 81, "", 0, 0, 0, "0", "", "3"}, so the member
// order is part of its use: a new member goes at the end, or the existing calls shift their
// values. add() writes part to qk_chohyo, kind to qk_seisitu and key to qk_kaipage.
struct Row {
  int part;
  int kind;
  std::string name;
  double k1 = 1000, k2 = 900, zogen = 100;
  std::string gakuout = "1";
  std::string key = "";
  // Left empty, add() makes up a code from the running number. A footnote row gives its own, which
  // has to match a ky_no in the footnote tables.
  std::string code = "";
  std::string sankaku = "0";
  std::string outsen = "0";
  std::string ami = "0";
  int michi = 0;
  int ryotan = 0;
  std::string out = "1";
  int kakko = 0;
};

std::string q(const std::string& s) {
  return printers_test::sql_text(s);
}

class Rv6540n : public ::testing::Test {
 public:
  // Type '0', pattern code '1' and title kind 16 are the same values that run() puts into
  // PRT_PARAM, so the two places have to change together.
  void SetUp() override {
    ASSERT_TRUE(fx.ok()) << fx.error();
    trace_ = fx.dir() + "/trace.jsonl";
    setenv("NOVIK_PRINT_TRACE", trace_.c_str(), 1);
    exec("insert into dbr_ksshuptr (qp_type, qp_ptrcode, qp_name) values ('0', '1', 'p1');");
    exec("insert into dbr_kstitle (qt_type, qt_ptrcode, qt_shurui, qt_title) values ('0', '1', 16, 'BS');");
    // Codes 202 and 203 of set 5120 supply the point and the percent sign that TwoDecimalTotal
    // looks for.
    exec(
        "insert or replace into ks_midasi (md_set, md_code, md_text) values (5120, 202, '.'), (5120, 203, "
        "'%');");
  }
  // The environment belongs to the whole process, so answers left by one test would otherwise
  // reach the questions of the next.
  void TearDown() override {
    PrtEnd();
    RdbRelease();
    unsetenv("NOVIK_PRINT_TRACE");
    unsetenv("NOVIK_ANSWERS");
  }

  // A failed ASSERT_TRUE returns from exec() only. The calling test carries on, already marked as
  // failed, with the error and the SQL text in its message.
  void exec(const std::string& sql) { ASSERT_TRUE(fx.exec("ofc01", sql)) << fx.error() << sql; }
  void setting(int code, int value) { exec(printers_test::setting_sql(code, value)); }
  // jun_ becomes qk_jun and goes up by one per call, so rows keep the order in which the test adds
  // them. It also makes the default code unique: the third row added gets C3.
  void add(const Row& r) {
    ++jun_;
    exec(
        "insert into dbr_kskamoku (qk_type, qk_ptrcode, qk_chohyo, qk_jun, qk_kscode, qk_rison, qk_name, "
        "qk_seisitu, qk_out, qk_mout, qk_gakuout, qk_michi, qk_ryotan, qk_gakuichi, qk_outsen, qk_ami, "
        "qk_sankaku, qk_gakukak, qk_kaipage, qk_kingaku1, qk_kingaku2, qk_zogen) values ('0', '1', " +
        std::to_string(r.part) + ", " + std::to_string(jun_) + ", " +
        q(r.code.empty() ? "C" + std::to_string(jun_) : r.code) + ", '0', " + q(r.name) + ", " +
        std::to_string(r.kind) + ", " + q(r.out) + ", '1', " + q(r.gakuout) + ", " + std::to_string(r.michi) +
        ", " + std::to_string(r.ryotan) + ", '1', " + q(r.outsen) + ", " + q(r.ami) + ", " + q(r.sankaku) +
        ", " + std::to_string(r.kakko) + ", " + q(r.key) + ", " + std::to_string(r.k1) + ", " +
        std::to_string(r.k2) + ", " + std::to_string(r.zogen) + ");");
  }
  // n account rows named P<part>_<i>.
  void rows(int part, int n, int kind = 11) {
    for (int i = 0; i < n; ++i) add(Row{part, kind, "P" + std::to_string(part) + "_" + std::to_string(i)});
  }
  // Notes are part 12 rows with amounts switched off. They share one key, so a test can pass an
  // empty key to see how notes without one are placed.
  void notes(int n, const std::string& key = "K") {
    for (int i = 0; i < n; ++i) add(Row{12, 11, "N" + std::to_string(i), 0, 0, 0, "0", key});
  }

  // prev is handed on as pc_prev, the state the preceding report left behind. sou picks the pair
  // of setting codes: 3720 and 3560 for 0, 3840 and 3900 for 1.
  int run(int prev = 4, int layout = 1, int sou = 0) {
    if (RdbConnect(Corp::name("ofc01").c_str()) != 0) ADD_FAILURE() << "connect";
    // Several runs in one test share a single print job and one trace. Callers that count records
    // therefore have to take the count before and after a run.
    if (!opened_) {
      PrtInit();
      PRT_JOB_INFO info{4, 2, "DISPLAY", 0, "0", "", 0};
      PrtOpenJob(&info);
      opened_ = true;
    }
    g_syskind = 31;
    PRT_PARAM pp{};
    pp.pp_ckaisha.ck_syskind = 31;
    std::strcpy(pp.pp_ckaisha.ck_name, "SYS");
    std::strcpy(pp.pp_hojin.hn_name, "CORP");
    pp.pp_pbksout = {30, 30, 30, 30};
    std::strcpy(pp.pp_type, "0");
    std::strcpy(pp.pp_ptrcode, "1");
    pp.pp_chohyo_mask = 0x700;
    pp.pp_shurui = 16;
    pp.pp_sou_flg = static_cast<short>(sou);
    pp.a_code = sou ? 3840 : 3720;
    pp.b_code = sou ? 3900 : 3560;
    // The layout offset follows from the layout number, so layout 1 gives 100.
    PRT_CHOHYO pc{5020, static_cast<short>(layout * 100), prev, layout, 0, 0};
    char from[] = "20240401", to[] = "20250331";
    int r = rv6540n_main(&pp, &pc, from, to);
    RdbRelease();
    return r;
  }

  std::vector<tr::Record> recs(const std::string& call) const { return printers_test::calls(trace_, call); }
  // Returns the first item with exactly this text. The pointer leads into a static vector that is
  // refilled by the next call of text(), line_of() or sheet_of(), so finish with it before calling
  // any of these again.
  const tr::Record* text(const std::string& t) const {
    static std::vector<tr::Record> keep;
    keep = recs("moji");
    for (auto& r : keep)
      if (tr::str(r, "text") == t) return &r;
    return nullptr;
  }
  // Page line of a printed text: the body's first line + row - 1 + y - 1.
  double line_of(const std::string& t, double first = 4) const {
    // by is the row's origin and y the place within it, both counted from 1. With by 3 and y 1 the
    // result is 4 + 2 + 0 = 6. A text that was not printed gives -1.
    const tr::Record* r = text(t);
    if (!r) return -1;
    return first + tr::num(*r, "by") - 1 + tr::num(*r, "y") - 1;
  }
  double sheet_of(const std::string& t) const {
    const tr::Record* r = text(t);
    return r ? tr::num(*r, "sheet") : -1;
  }
  // rfind(p, 0) can match at position 0 only, which makes it a prefix test. Sheet 0 counts over
  // all sheets.
  int count_text_prefix(const std::string& p, int sheet = 0) const {
    int n = 0;
    for (auto& r : recs("moji"))
      if (tr::str(r, "text").rfind(p, 0) == 0 && (sheet == 0 || tr::num(r, "sheet") == sheet)) ++n;
    return n;
  }
  // Page heads printed (the title item, font 2).
  std::vector<int> head_sheets() const {
    std::vector<int> out;
    for (auto& r : recs("moji"))
      if (tr::num(r, "font") == 2) out.push_back(static_cast<int>(tr::num(r, "sheet")));
    return out;
  }
  // The last pitch set in the trace wins; 0 means that none was set.
  int body_pitch() const {
    int p = 0;
    for (auto& r : recs("pitch")) p = static_cast<int>(tr::num(r, "v"));
    return p;
  }

  Corp fx{printers_test::one_office("ofc01")};
  std::string trace_;
  // Stays true after the first run, so that later runs go on in the open job.
  bool opened_ = false;
  int jun_ = 0;
};

// ---------------------------------------------------------------------------
// Padding: the shorter column's closing rows move down to the other's.
// ---------------------------------------------------------------------------

TEST_F(Rv6540n, LastAssetTotalMovesDownToTheLiabilityTotal) {
  // The left column has 19 + 1 rows and the right 25 + 1, which leaves 6 to pad. The blanks go in
  // above ATOTAL, so its distance from P1_18 grows from 1 to 1 + 6 = 7.
  rows(1, 19);
  add(Row{1, 61, "ATOTAL"});
  rows(2, 25);
  add(Row{2, 61, "LTOTAL"});
  EXPECT_EQ(run(), 2);
  EXPECT_EQ(line_of("ATOTAL"), line_of("LTOTAL"));
  // six blank rows before the asset total: the last asset row stands 7 lines above it
  EXPECT_EQ(line_of("ATOTAL") - line_of("P1_18"), 7);
}

// Here the right column is the short one: 6 + 2 rows against 10 + 1, so 3 blanks. They go above
// NTOTAL, so both right-hand totals move down together and LTOTAL lands on the line of ATOTAL.
TEST_F(Rv6540n, ShorterRightColumnPadsBeforeItsLastTwoTotals) {
  rows(1, 10);
  add(Row{1, 61, "ATOTAL"});
  rows(2, 6);
  add(Row{2, 61, "NTOTAL"});
  add(Row{2, 61, "LTOTAL"});
  run();
  EXPECT_EQ(line_of("ATOTAL"), line_of("LTOTAL"));
  EXPECT_EQ(line_of("NTOTAL") - line_of("P2_5"), 4);  // 3 blank rows before the second-to-last
}

// Neither column has a closing total to move. P1_3 and P2_3 are both the fourth row, and they stay
// level only if no blank was put in above them.
TEST_F(Rv6540n, WithoutATotalTheBlankRowsGoAtTheEnd) {
  rows(1, 4);
  rows(2, 8);
  run();
  // the left column's rows stay at their own lines; the blanks follow
  EXPECT_EQ(line_of("P1_3"), line_of("P2_3"));
}

// With no right column there is nothing to level with. The distance of 1 also shows that the
// hidden total takes no line.
TEST_F(Rv6540n, OneColumnEmptyAndHiddenRowsGetNoPadding) {
  rows(1, 5);
  Row hidden{1, 61, "HIDDEN"};
  hidden.out = "0";
  add(hidden);
  add(Row{1, 61, "ATOTAL"});
  run();
  EXPECT_EQ(text("HIDDEN"), nullptr);
  EXPECT_EQ(line_of("ATOTAL") - line_of("P1_4"), 1);
}

// Visible rows are 3 + 1 on the left and 6 + 1 on the right, so 3 blanks and a distance of 4. If
// the hidden row counted, the left column would look one row longer and get only 2 blanks.
TEST_F(Rv6540n, HiddenRowsDoNotCountTowardThePaddingPlace) {
  rows(1, 3);
  Row hidden{1, 11, "HIDDEN"};
  hidden.out = "0";
  add(hidden);
  add(Row{1, 61, "ATOTAL"});
  rows(2, 6);
  add(Row{2, 61, "LTOTAL"});
  run();
  EXPECT_EQ(line_of("ATOTAL"), line_of("LTOTAL"));
  EXPECT_EQ(line_of("ATOTAL") - line_of("P1_2"), 4);
}

// ---------------------------------------------------------------------------
// Bands and sheets
// ---------------------------------------------------------------------------

TEST_F(Rv6540n, LongColumnsShareTheirSheetsBandByBand) {
  // A full band is one heading line plus 37 rows, so 50 rows split into 37 and 13. Both columns
  // share each sheet, told apart by bx: 1 on the left, 85 on the right.
  setting(3720, 2);
  rows(1, 50);
  rows(2, 50);
  EXPECT_EQ(run(), 2);
  EXPECT_EQ(count_text_prefix("P1_", 1), 37);
  EXPECT_EQ(count_text_prefix("P2_", 1), 37);
  EXPECT_EQ(count_text_prefix("P1_", 2), 13);
  EXPECT_EQ(count_text_prefix("P2_", 2), 13);
  EXPECT_EQ(tr::num(*text("P1_0"), "bx"), 1.0);
  EXPECT_EQ(tr::num(*text("P2_0"), "bx"), 85.0);
  EXPECT_EQ(head_sheets(), (std::vector<int>{1, 2}));
  // the page number shows: the columns run over one page
  EXPECT_EQ(recs("newpage").size(), 2u);
}

TEST_F(Rv6540n, SheetsAndResults) {
  struct Case {
    bool rows;
    int prev;
    int result;
    int ejects;
  } cases[] = {{true, 4, 2, 1}, {true, 2, 2, 2}, {false, 4, 4, 0}, {false, 2, 2, 1}};
  // The cases run in one job, so the ejects are measured as a difference. Compared with prev 4,
  // prev 2 costs one eject more, with or without rows. With no rows the result equals the prev
  // that was passed in.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.prev) + (c.rows ? " rows" : " none"));
    exec("delete from dbr_kskamoku;");
    if (c.rows) rows(1, 3);
    size_t before = recs("newpage").size();
    EXPECT_EQ(run(c.prev), c.result);
    EXPECT_EQ(recs("newpage").size() - before, static_cast<size_t>(c.ejects));
  }
}

// ---------------------------------------------------------------------------
// Notes
// ---------------------------------------------------------------------------

TEST_F(Rv6540n, NotesFollowBelowBothColumns) {
  rows(1, 5);
  rows(2, 5);
  notes(2);
  run();
  EXPECT_EQ(sheet_of("N0"), 1);
  EXPECT_EQ(tr::num(*text("N0"), "bx"), 1.0);
  EXPECT_GT(line_of("N0"), line_of("P1_4"));
}

TEST_F(Rv6540n, NotesNearTheBottomStartANewSheet) {
  setting(3720, 2);
  rows(1, 37);  // one band: heading line + 37 rows reach line 41
  notes(1);
  run();
  EXPECT_EQ(sheet_of("N0"), 2);
  // A sheet begun for notes gets no title, so the only page head is on sheet 1.
  EXPECT_TRUE(head_sheets() == std::vector<int>{1});
}

TEST_F(Rv6540n, AFooterFirstNotesRowStartsASheetAtLineZero) {
  rows(1, 5);
  rows(2, 5);
  add(Row{12, 71, "NTOTAL", 5, 0, 0, "0"});
  run();
  EXPECT_EQ(sheet_of("NTOTAL"), 2);
  EXPECT_EQ(line_of("NTOTAL", 0), 0);  // row 1 under the origin at line 0
  bool origin0 = false;
  for (auto& o : recs("origin"))
    if (tr::num(o, "y") == 576) origin0 = true;
  EXPECT_TRUE(origin0);
  EXPECT_EQ(body_pitch(), 120);
}

TEST_F(Rv6540n, LongNotesBreakOnEverySheet) {
  setting(3720, 2);
  rows(1, 3);
  rows(2, 3);
  // The notes are far longer than one sheet. Checking bx on each of them makes sure that a break
  // does not carry them over into the right column.
  notes(100);
  run();
  EXPECT_EQ(sheet_of("N99"), 3);
  EXPECT_EQ(recs("newpage").size(), 3u);  // two breaks and the module's own end
  for (auto& r : recs("moji"))
    if (tr::str(r, "text").rfind("N", 0) == 0) {
      EXPECT_EQ(tr::num(r, "bx"), 1.0);
    }
}

TEST_F(Rv6540n, NotesAfterAnEmptyRightColumnStayOnThePage) {
  setting(3720, 2);
  rows(1, 30);
  // The empty key is what differs here from the other note tests. The 30 rows leave part of the
  // left column free, and the notes start there.
  notes(20, "");
  run();
  // the notes continue under the left column and break before line 42
  EXPECT_EQ(sheet_of("N0"), 1);
  EXPECT_GT(line_of("N0"), line_of("P1_29"));
  for (auto& r : recs("moji")) {
    if (tr::str(r, "text").rfind("N", 0) != 0 || tr::num(r, "sheet") != 1) continue;
    EXPECT_LT(4 + tr::num(r, "by") - 1, 42) << tr::str(r, "text");
  }
  EXPECT_EQ(sheet_of("N19"), 2);
}

// ---------------------------------------------------------------------------
// Fitting
// ---------------------------------------------------------------------------

TEST_F(Rv6540n, ShortStatementIsStretchedWithoutPageNumber) {
  rows(1, 30);
  rows(2, 30);
  notes(5);
  run();
  // The heading line, 30 rows and 5 notes make 36 lines. The 38 lines of a full body at pitch 120
  // spread over them give 4560 / 36 = 126.67, in line with the 126 expected.
  EXPECT_EQ(body_pitch(), 126);
  for (auto& r : recs("moji")) EXPECT_NE(tr::num(r, "num"), 1) << tr::str(r, "text");
}

TEST_F(Rv6540n, OverflowQuestionAndItsAnswers) {
  setting(3720, 1);
  rows(1, 40);
  // Answer 1 accepts the overflow, so printing goes on over two sheets, each with its own page
  // head.
  setenv("NOVIK_ANSWERS", "1", 1);
  run();
  std::string log = fx.log_text();
  // The question names the lines needed and the lines available: 41 is the heading line plus 40
  // rows, 38 is what one sheet holds.
  EXPECT_NE(log.find("  41\xe8\xa1\x8c\xef\xbc\x8f  38\xe8\xa1\x8c"), std::string::npos) << log;  // 行／
  EXPECT_EQ(sheet_of("P1_39"), 2);
  EXPECT_EQ(head_sheets(), (std::vector<int>{1, 2}));
}

TEST_F(Rv6540n, DeclinedOverflowEndsWith420BeforeAnythingIsDrawn) {
  setting(3720, 1);
  rows(1, 40);
  setenv("NOVIK_ANSWERS", "2", 1);
  // EXPECT_EXIT runs the print in a child process. An exit status keeps only the low eight bits,
  // so 420 arrives as 164. The child inherits the trace path, which lets the parent check
  // afterwards that no text was drawn.
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(420 & 0xff), "");
  EXPECT_TRUE(recs("moji").empty());
}

TEST_F(Rv6540n, NoQuestionWithTheOneSheetSettingOff) {
  setting(3720, 2);
  rows(1, 40);
  run();
  EXPECT_EQ(fx.log_text().find("RsbAskMsg"), std::string::npos);
  EXPECT_EQ(sheet_of("P1_39"), 2);
}

TEST_F(Rv6540n, HeaderStyleThreeRaisesTheBody) {
  setting(3660, 3);
  setting(3720, 2);
  rows(1, 39);
  run();
  bool found = false;
  for (auto& o : recs("origin"))
    if (tr::num(o, "y") == 576 + 3 * 120) found = true;
  EXPECT_TRUE(found);
  EXPECT_EQ(sheet_of("P1_37"), 1);  // capacity 39: heading + 38 rows
  EXPECT_EQ(sheet_of("P1_38"), 2);
  EXPECT_EQ(text("CORP"), nullptr);
}

// ---------------------------------------------------------------------------
// Lines
// ---------------------------------------------------------------------------

std::vector<tr::Record> items_of_row(const std::vector<tr::Record>& all, const tr::Record& name) {
  // Collects the items that share the row origin, column and sheet of the given name item, the
  // name itself included. A result of size 1 therefore means that only the name was printed. The
  // seq bound leaves out items printed 20 or more places before the name.
  std::vector<tr::Record> out;
  for (auto& r : all)
    if (tr::num(r, "seq") > tr::num(name, "seq") - 20 && tr::num(r, "by") == tr::num(name, "by") &&
        tr::num(r, "bx") == tr::num(name, "bx") && tr::num(r, "sheet") == tr::num(name, "sheet"))
      out.push_back(r);
  return out;
}

TEST_F(Rv6540n, AccountLineItems) {
  rows(1, 1);
  Row noamt{1, 11, "NOAMT"};
  noamt.gakuout = "0";
  add(noamt);
  Row neg{1, 11, "NEG", 1000, 900, 100};
  neg.sankaku = "1";
  add(neg);
  Row mid{1, 11, "CENTRE"};
  mid.michi = 99;
  add(mid);
  Row ind{1, 11, "INDENT"};
  ind.michi = 4;
  add(ind);
  run();
  std::vector<tr::Record> all = recs("moji");
  EXPECT_EQ(items_of_row(all, *text("NOAMT")).size(), 1u);
  // michi 99 centres the name: its 6 characters in a field of 82 leave 76, half of that is 38, and
  // the field starts at 3, so x is 41. Other values indent, as michi 4 does below with 3 + 4 = 7.
  EXPECT_EQ(tr::num(*text("CENTRE"), "x"), 3 + (82 - 6) / 2);
  EXPECT_EQ(tr::num(*text("INDENT"), "x"), 7);
  int marked = 0;
  // qk_sankaku 1 puts the minus mark on the two balances but not on the change of 100. Any
  // character other than blanks, digits and commas counts as the mark.
  for (auto& r : items_of_row(all, *text("NEG"))) {
    std::string t = tr::str(r, "text");
    if (t.find("1,000") != std::string::npos || t.find("900") != std::string::npos) {
      EXPECT_EQ(t.find("100"), std::string::npos);
      EXPECT_NE(t.find_first_not_of(" 0123456789,"), std::string::npos) << t;  // the minus mark
      ++marked;
    }
    if (t.find("100") != std::string::npos && t.find("1,000") == std::string::npos) {
      EXPECT_EQ(t.find_first_not_of(" 0123456789,"), std::string::npos) << t;
    }
  }
  EXPECT_EQ(marked, 2);
}

TEST_F(Rv6540n, ColumnOptionTwoPutsAmountTwoLeft) {
  setting(4550, 2);
  // The three amounts have distinct digits so that each can be found by its text. Their places are
  // 17 apart, with amount two leftmost.
  add(Row{1, 11, "ROW", 1111, 2222, 3333});
  run();
  double x1 = -1, x2 = -1, x3 = -1;
  for (auto& r : recs("moji")) {
    std::string t = tr::str(r, "text");
    if (t.find("1,111") != std::string::npos) x1 = tr::num(r, "x");
    if (t.find("2,222") != std::string::npos) x2 = tr::num(r, "x");
    if (t.find("3,333") != std::string::npos) x3 = tr::num(r, "x");
  }
  EXPECT_EQ(x2, 34.5);
  EXPECT_EQ(x1, 51.5);
  EXPECT_EQ(x3, 68.5);
}

TEST_F(Rv6540n, HeadingLinesCarryTheColumnHeadingsOnce) {
  add(Row{1, 51, "HEAD1", 0, 0, 0, "0"});
  rows(1, 2);
  add(Row{1, 51, "HEAD2", 0, 0, 0, "0"});
  rows(2, 2);
  run();
  std::vector<tr::Record> all = recs("moji");
  const tr::Record* h1 = text("HEAD1");
  ASSERT_NE(h1, nullptr);
  int under = 0;
  // Counts the texts on the second line of the heading row, where the column headings stand. HEAD2
  // further down has to come out as its name alone.
  for (auto& r : all)
    if (tr::num(r, "by") == tr::num(*h1, "by") && tr::num(r, "bx") == 1.0 && tr::num(r, "y") == 2.0) ++under;
  EXPECT_EQ(under, 4);
  EXPECT_EQ(line_of("P1_0") - line_of("HEAD1"), 2);  // the heading line takes two lines
  EXPECT_EQ(items_of_row(all, *text("HEAD2")).size(), 1u);
  // the right column, which has no heading line, gets the column-heading block
  int right_heads = 0;
  for (auto& r : all)
    if (tr::num(r, "bx") == 85.0 && tr::num(r, "y") == 2.0) ++right_heads;
  EXPECT_EQ(right_heads, 4);
}

TEST_F(Rv6540n, TwoDecimalTotal) {
  rows(1, 1);
  add(Row{1, 72, "RATIO", 123456, 0, 0});
  run();
  std::vector<tr::Record> row = items_of_row(recs("moji"), *text("RATIO"));
  // The amount may be spread over several print items, so the row's texts are joined before
  // searching. 123456 is read as hundredths and prints as 1,234 . 56 with the percent sign.
  std::string all;
  for (auto& r : row) all += tr::str(r, "text") + "|";
  EXPECT_NE(all.find("1,234"), std::string::npos) << all;
  EXPECT_NE(all.find("."), std::string::npos) << all;
  EXPECT_NE(all.find("56"), std::string::npos) << all;
  EXPECT_NE(all.find("%"), std::string::npos) << all;
}

TEST_F(Rv6540n, HeavyRuleClosesTheFinalBandAndThePage) {
  setting(3720, 2);
  rows(1, 5);
  rows(2, 2);
  run();
  // the heavy rule (weight 8 across the column) under the left column's last row
  const tr::Record* last = text("P1_4");
  ASSERT_NE(last, nullptr);
  bool closing = false;
  for (auto& k : recs("keisen"))
    if (tr::num(k, "weight") == 8 && tr::num(k, "by") == tr::num(*last, "by") && tr::num(k, "y1") == 2.0 &&
        tr::num(k, "x1") == 2.0 && tr::num(k, "x2") == 86.0 && tr::num(k, "bx") == 1.0)
      closing = true;
  EXPECT_TRUE(closing);
}

TEST_F(Rv6540n, HeavyRuleOnTheLastBodyLineOfAFullBand) {
  setting(3720, 2);
  // 45 rows do not fit in the 37 of one band, so the column continues on sheet 2. The rule has to
  // close the band on sheet 1 all the same.
  rows(1, 45);
  run();
  // row of page line 41 (= last body line - 1) on sheet 1
  bool closing = false;
  for (auto& k : recs("keisen"))
    if (tr::num(k, "sheet") == 1 && tr::num(k, "weight") == 8 && 4 + tr::num(k, "by") - 1 == 41 &&
        tr::num(k, "y1") == 2.0 && tr::num(k, "x2") == 86.0)
      closing = true;
  EXPECT_TRUE(closing);
}

// Column 0 and column 1: footnote table, heading set and company name.
void footnotes_and_headings(Rv6540n& t, int sou) {
  // Both tables hold number 3 with different texts, so the text printed shows which table was
  // read.
  t.exec("insert into dat_kskyaku (ky_no, ky_text) values (3, 'KYAKU');");
  t.exec("insert into dat_kssokya (ky_no, ky_text) values (3, 'SOKYA');");
  t.exec(
      "insert or replace into ks_midasi (md_set, md_code, md_text) values (5710, 101, 'SUMHEAD'), "
      "(5710, 102, 'a'), (5710, 103, 'b'), (5710, 104, 'c'), (5710, 202, '.'), (5710, 203, '%');");
  t.setting(3910, 2);
  t.rows(1, 2);
  // The code "3" of this kind 81 row selects the footnote; its own name is empty.
  t.add(Row{12, 81, "", 0, 0, 0, "0", "", "3"});
  t.run(4, 1, sou);
  // f is used up before the next text() call replaces the records behind it.
  const tr::Record* f = t.text(sou ? "SOKYA" : "KYAKU");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(tr::num(*f, "x"), 3);
  EXPECT_EQ(tr::num(*f, "width"), 105);
  EXPECT_EQ(t.text(sou ? "KYAKU" : "SOKYA"), nullptr);
  EXPECT_EQ(t.text("SUMHEAD") != nullptr, sou == 1);
  EXPECT_EQ(t.text("SYS") != nullptr, sou == 0);  // the company name only in column 0
}

TEST_F(Rv6540n, ColumnZeroReadsTheFootnoteTable) {
  footnotes_and_headings(*this, 0);
}
TEST_F(Rv6540n, ColumnOneReadsTheSecondFootnoteTableAndHeadingSet) {
  footnotes_and_headings(*this, 1);
}

// The pitch set-up the inventory's child module shares: the plain calls,
// whatever the calling module's own order.
TEST(Rv6540nShared, SetFontPitchIsThePlainOne) {
  printers_test::TraceSession ts;
  pf::Module m;
  // The module brings its own pitch hook, which would select font 2. The shared function has to
  // ignore it, and a call to it would show up as an extra entry in seen.
  m.set_font_pitch = [](pf::State&, int) { PrtSelectFont(2); };
  pf::State st(m);
  rv6540n::set_font_pitch(st, 150);
  std::vector<tr::Record> calls = ts.records();
  // Joining the calls into one string checks their order as well as their presence.
  std::string seen;
  for (auto& c : calls) {
    const std::string call = tr::str(c, "call");
    if (call == "pitch") seen += "pitch " + std::to_string(static_cast<int>(tr::num(c, "v"))) + ";";
    if (call == "font") seen += tr::str(c, "name") + ";";
  }
  EXPECT_EQ(seen, "pitch 150;PrtSetFontSpace;PrtSetFontScale;PrtMakeFont;");
}

}  // namespace
