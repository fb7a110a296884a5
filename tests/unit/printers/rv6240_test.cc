// The account-statement module on small fixture corporations, read back from
// the print trace.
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

struct Row {
  int part;
  int kind;
  std::string name;
  double k1 = 0, k2 = 0, zogen = 0;
  std::string pos = "1";  // amount position
  std::string gakuout = "1";
  std::string outsen = "0";
  std::string ami = "0";
  std::string key = "";
  std::string code = "";
  std::string oshokei = "0";
  std::string sankaku = "0";
  int kakko = 0;
};

std::string q(const std::string& s) {
  return printers_test::sql_text(s);
}

// Rows of one run: the report's table data and the print call.
class Rv6240 : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fx.ok()) << fx.error();
    trace_ = fx.dir() + "/trace.jsonl";
    setenv("NOVIK_PRINT_TRACE", trace_.c_str(), 1);
    exec("insert into dbr_ksshuptr (qp_type, qp_ptrcode, qp_name) values ('0', '1', 'p1');");
    for (int kind = 11; kind <= 16; ++kind)
      exec("insert into dbr_kstitle (qt_type, qt_ptrcode, qt_shurui, qt_title) values ('0', '1', " +
           std::to_string(kind) + ", 'T" + std::to_string(kind) + "');");
  }
  void TearDown() override {
    PrtEnd();
    RdbRelease();
    unsetenv("NOVIK_PRINT_TRACE");
    unsetenv("NOVIK_ANSWERS");
  }

  void exec(const std::string& sql) { ASSERT_TRUE(fx.exec("ofc01", sql)) << fx.error() << sql; }
  void setting(int code, int value) { exec(printers_test::setting_sql(code, value)); }
  void digits(int n) {
    exec("insert or replace into dat_ksshuptr (qp_type, qp_ptrcode, qp_keta) values ('0', '1', " +
         std::to_string(n) + ");");
  }
  void add(const Row& r) {
    ++jun_;
    exec(
        "insert into dbr_kskamoku (qk_type, qk_ptrcode, qk_chohyo, qk_jun, qk_kscode, qk_rison, "
        "qk_name, qk_seisitu, qk_out, qk_mout, qk_gakuout, qk_michi, qk_ryotan, qk_gakuichi, "
        "qk_outsen, qk_ami, qk_sankaku, qk_gakukak, qk_oshokei, qk_kaipage, qk_kingaku1, "
        "qk_kingaku2, qk_zogen) values ('0', '1', " +
        std::to_string(r.part) + ", " + std::to_string(jun_) + ", " +
        q(r.code.empty() ? "C" + std::to_string(jun_) : r.code) + ", '0', " + q(r.name) + ", " +
        std::to_string(r.kind) + ", '1', '1', " + q(r.gakuout) + ", 0, 0, " + q(r.pos) + ", " + q(r.outsen) +
        ", " + q(r.ami) + ", " + q(r.sankaku) + ", " + std::to_string(r.kakko) + ", " + q(r.oshokei) + ", " +
        q(r.key) + ", " + std::to_string(r.k1) + ", " + std::to_string(r.k2) + ", " +
        std::to_string(r.zogen) + ");");
  }
  void add_lines(int part, int n, double amount = 1000) {
    for (int i = 0; i < n; ++i) add(Row{part, 11, "L" + std::to_string(i), amount, amount, 0});
  }

  // One call of the module. row: report row 1..5.
  int run(int row, int layout = 0, int prev = 4, int syskind = 11, int pgm = 5010, int variant = 0,
          int retsu = 1) {
    static const short codes[] = {0, 5080, 5070, 5090, 5100, 5020};
    static const int masks[] = {0, 0x3, 0xc, 0x30, 0xc0, 0x700};
    static const short acodes[] = {0, 3680, 3690, 3700, 3710, 3720};
    static const short bcodes[] = {0, 3730, 3740, 3750, 3760, 3560};
    if (RdbConnect(Corp::name("ofc01").c_str()) != 0) ADD_FAILURE() << "connect";
    if (!opened_) {
      PrtInit();
      PRT_JOB_INFO info{layout >= 2 ? 3 : 4, layout >= 2 ? 2 : 1, "DISPLAY", 0, "0", "", 0};
      PrtOpenJob(&info);
      opened_ = true;
    }
    g_syskind = syskind;
    PRT_PARAM pp{};
    pp.pp_ckaisha.ck_syskind = static_cast<short>(syskind);
    std::strcpy(pp.pp_ckaisha.ck_name, "SYS");
    std::strcpy(pp.pp_hojin.hn_name, "CORP");
    pp.pp_pbksout.pb_kamoku = 30;
    pp.pp_pbksout.pb_goukei = 30;
    std::strcpy(pp.pp_type, "0");
    std::strcpy(pp.pp_ptrcode, "1");
    pp.pp_chohyo_mask = masks[row];
    pp.pp_shurui = static_cast<short>(11 + row);
    pp.pp_variant_flg = variant;
    pp.pp_retsu_sitei = retsu;
    pp.a_code = acodes[row];
    pp.b_code = bcodes[row];
    pp.pp_chohyo_name = name_;
    PRT_CHOHYO pc{};
    pc.pc_chohyo_cd = codes[row];
    pc.pc_layout_ofs = static_cast<short>(layout * 100);
    pc.pc_prev = prev;
    pc.pc_layout = layout;
    pc.pc_row = row_override_ ? row_override_ : row;
    pc.pc_pgm_id = static_cast<short>(pgm);
    char from[] = "20240401", to[] = "20250331";
    int r = rv6240_main(&pp, &pc, from, to);
    RdbRelease();
    return r;
  }

  std::vector<tr::Record> recs(const std::string& call) const { return printers_test::calls(trace_, call); }
  // Text items printed on body rows (below the column headings).
  std::vector<tr::Record> body_moji() const {
    std::vector<tr::Record> out;
    for (auto& r : recs("moji"))
      if (tr::num(r, "dy") >= 1170) out.push_back(r);
    return out;
  }
  // The moji whose text is t.
  const tr::Record* text(const std::vector<tr::Record>& v, const std::string& t) const {
    for (auto& r : v)
      if (tr::str(r, "text") == t) return &r;
    return nullptr;
  }
  // Pages begun with a page header (title items).
  int heads() const {
    int n = 0;
    for (auto& r : recs("moji"))
      if (tr::num(r, "font") == 2) ++n;
    return n;
  }

  Corp fx{printers_test::one_office("ofc01")};
  std::string trace_;
  bool opened_ = false;
  int jun_ = 0;
  char name_[64] = "R";
  int row_override_ = 0;  // report row handed to the module, when not row
};

// ---------------------------------------------------------------------------

struct SlotCase {
  int layout, s, prev;
  int result;
  int ejects;
  int origin;
};

class Rv6240Slots : public Rv6240, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(Rv6240Slots, FirstPageAndResult) {
  const SlotCase c = GetParam();
  setting(3740, c.s);
  add_lines(22, 3);
  EXPECT_EQ(run(2, c.layout, c.prev), c.result);
  EXPECT_EQ(static_cast<int>(recs("newpage").size()), c.ejects);
  bool found = false;
  for (auto& o : recs("origin"))
    if (tr::num(o, "y") == 576 + 5 * 120) {
      EXPECT_EQ(tr::num(o, "x"), c.origin);
      found = true;
      break;
    }
  EXPECT_TRUE(found);
}

INSTANTIATE_TEST_SUITE_P(Matrix, Rv6240Slots,
                         ::testing::Values(SlotCase{0, 1, 4, 2, 0, 576}, SlotCase{0, 1, 2, 2, 1, 576},
                                           SlotCase{2, 1, 2, 2, 1, 576}, SlotCase{2, 2, 2, 3, 0, 5328},
                                           SlotCase{2, 2, 3, 3, 1, 5328}, SlotCase{2, 2, 4, 3, 0, 5328},
                                           SlotCase{3, 3, 2, 3, 0, 6158}, SlotCase{3, 3, 3, 2, 1, 576},
                                           SlotCase{3, 3, 4, 2, 0, 576}));

TEST_F(Rv6240, NoLinesReturnsThePreviousResult) {
  EXPECT_EQ(run(2, 2, 3), 3);
  EXPECT_TRUE(recs("newpage").empty());
  EXPECT_TRUE(recs("moji").empty());
}

TEST_F(Rv6240, IncomeStatementAmountsInTheirColumns) {
  setting(1010, 2);
  add(Row{22, 11, "\xe4\xbc\x9a\xe8\xb2\xbb", 1500000, 1200000, 300000});  // 会費
  add(Row{22, 11, "NEG", 100, 250, -150});
  EXPECT_EQ(run(2), 2);
  auto m = body_moji();
  auto* a1 = text(m, "  " + std::string(15 - 9, ' ') + "1,500,000");
  auto* a2 = text(m, "  " + std::string(15 - 9, ' ') + "1,200,000");
  auto* d = text(m, "  " + std::string(15 - 7, ' ') + "300,000");
  ASSERT_TRUE(a1 && a2 && d);
  EXPECT_EQ(tr::num(*a1, "x"), 42);
  EXPECT_EQ(tr::num(*a2, "x"), 61);
  EXPECT_EQ(tr::num(*d, "x"), 80);
  auto* neg = text(m, "  \xe2\x96\xb3" + std::string(13 - 3, ' ') + "150");  // △
  ASSERT_TRUE(neg);
  EXPECT_EQ(tr::num(*neg, "x"), 80);
  auto* name = text(m, "\xe4\xbc\x9a\xe8\xb2\xbb");
  ASSERT_TRUE(name);
  EXPECT_EQ(tr::num(*name, "x"), 2);
}

// A rule-only line carries the full-width rule at its top when the line
// just before it asks for the rule below it (underline "2").
TEST_F(Rv6240, RuleOnlyLineFollowsTheUnderlineOfTheLineBefore) {
  for (const char* before : {"2", "0"}) {
    SCOPED_TRACE(before);
    exec("delete from dbr_kskamoku;");
    std::remove(trace_.c_str());
    jun_ = 0;
    add(Row{22, 11, "A", 1, 1, 0});
    Row b{22, 11, "B", 1, 1, 0};
    b.outsen = before;
    add(b);
    Row rule{22, 1, "", 0, 0, 0};
    rule.gakuout = "0";
    add(rule);
    add(Row{22, 11, "C", 1, 1, 0});
    run(2);
    int top = 0;
    for (auto& k : recs("keisen"))
      if (tr::num(k, "by") == 3 && tr::num(k, "x1") == 1 && tr::num(k, "x2") == 108 &&
          tr::num(k, "y1") == 1 && tr::num(k, "y2") == 1)
        ++top;
    EXPECT_EQ(top, before[0] == '2' ? 1 : 0);
  }
}

TEST_F(Rv6240, UnitsDropDigits) {
  digits(3);
  add(Row{22, 11, "A", 1234567, 999, -500});
  run(2);
  auto m = body_moji();
  EXPECT_TRUE(text(m, "  " + std::string(15 - 5, ' ') + "1,234"));
  EXPECT_TRUE(text(m, "  " + std::string(14, ' ') + "0"));
  EXPECT_TRUE(text(m, "  \xe2\x96\xb3" + std::string(12, ' ') + "0"));
  // the unit caption of three digits dropped
  EXPECT_TRUE(text(recs("moji"),
                   "\xef\xbc\x88\xe5\x8d\x98\xe4\xbd\x8d\xef\xbc\x9a\xe5\x8d\x83\xe5\x86\x86\xef\xbc\x89"));
}

TEST_F(Rv6240, BalanceSheetSecondAmountAndDoubleUnderline) {
  Row r{1, 11, "B1", 5000, 7000, 0};
  r.pos = "2";
  r.oshokei = "1";
  r.kakko = 501;
  add(r);
  Row u{1, 11, "B2", 800, 0, 0};
  u.outsen = "3";
  add(u);
  add_lines(2, 1);
  EXPECT_EQ(run(5), 2);
  auto m = body_moji();
  auto* a1 = text(m, "  " + std::string(18 - 5, ' ') + "5,000");
  auto* a2 = text(m, "  " + std::string(18 - 5, ' ') + "7,000");
  ASSERT_TRUE(a1 && a2);
  EXPECT_EQ(tr::num(*a1, "x"), 64);
  EXPECT_EQ(tr::num(*a2, "x"), 86);
  // brackets around the first amount only
  int brackets = 0;
  for (auto& x : m)
    if (tr::num(x, "by") == tr::num(*a1, "by") && (tr::num(x, "x") == 64 || tr::num(x, "x") == 84) &&
        tr::str(x, "text") != tr::str(*a1, "text"))
      ++brackets;
  EXPECT_EQ(brackets, 2);
  // double underline under 42..64 on the second line
  std::vector<double> ys;
  for (auto& k : recs("keisen"))
    if (tr::num(k, "by") == tr::num(*a1, "by") + 1 && tr::num(k, "x1") == 42 && tr::num(k, "x2") == 64)
      ys.push_back(tr::num(k, "y1"));
  ASSERT_EQ(ys.size(), 2u);
  EXPECT_NEAR(std::min(ys[0], ys[1]), 1.9, 1e-5);
  EXPECT_NEAR(std::max(ys[0], ys[1]), 2.0, 1e-5);
}

struct AmiCase {
  int row, syskind;
  std::string code;
  int sub;  // 0: no shading
  double x1;
};

class Rv6240Ami : public Rv6240, public ::testing::WithParamInterface<AmiCase> {};

TEST_P(Rv6240Ami, ShadingByCode) {
  const AmiCase c = GetParam();
  Row r{c.row == 5 ? 1 : 22, 11, "S", 1, 1, 0};
  r.ami = c.code;
  add(r);
  run(c.row, 0, 4, c.syskind);
  auto k = recs("keisen");
  std::vector<tr::Record> ami;
  for (auto& x : k)
    if (tr::num(x, "kind") == 33) ami.push_back(x);
  if (c.sub == 0) {
    EXPECT_TRUE(ami.empty());
  } else {
    ASSERT_EQ(ami.size(), 1u);
    EXPECT_EQ(tr::num(ami[0], "sub"), c.sub);
    EXPECT_EQ(tr::num(ami[0], "x1"), c.x1);
    EXPECT_EQ(tr::num(ami[0], "x2"), 108);
  }
}

INSTANTIATE_TEST_SUITE_P(Codes, Rv6240Ami,
                         ::testing::Values(AmiCase{2, 11, "1", 2, 1}, AmiCase{2, 11, "2", 3, 1},
                                           AmiCase{2, 11, "3", 2, 42}, AmiCase{2, 11, "4", 3, 42},
                                           AmiCase{2, 11, "0", 0, 0}, AmiCase{2, 11, "5", 0, 0},
                                           AmiCase{2, 11, "x", 0, 0}, AmiCase{5, 11, "3", 0, 0},
                                           AmiCase{5, 12, "3", 2, 42}));

TEST_F(Rv6240, ShortStatementStretchesThePitch) {
  add_lines(22, 24);
  run(2);
  bool found = false;
  for (auto& p : recs("pitch"))
    if (tr::num(p, "v") == 240) found = true;
  EXPECT_TRUE(found);
}

class Rv6240OnePage : public Rv6240, public ::testing::WithParamInterface<int> {};

TEST_P(Rv6240OnePage, QuestionOnlyWhenTheLinesDoNotFit) {
  const int n = GetParam();
  setting(3690, 1);
  setenv("NOVIK_ANSWERS", "1 1 1 1 1 1 1 1", 1);
  add_lines(22, n);
  EXPECT_EQ(run(2), 2);
  bool asked = fx.log_text().find("RsbAskMsg") != std::string::npos;
  EXPECT_EQ(asked, n > 48);
  EXPECT_EQ(heads(), n > 48 ? 2 : 1);
  bool page_number = false;
  for (auto& m : recs("moji"))
    if (static_cast<int>(tr::num(m, "attr")) == 0x44002) page_number = true;
  EXPECT_EQ(page_number, n > 48);
}

INSTANTIATE_TEST_SUITE_P(Lines, Rv6240OnePage, ::testing::Values(48, 49));

TEST_F(Rv6240, DeclinedOverflowEndsWithAnswerLessOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  setting(3690, 1);
  add_lines(22, 49);
  EXPECT_EXIT(
      {
        setenv("NOVIK_ANSWERS", "2", 1);
        run(2);
        std::_Exit(99);
      },
      ::testing::ExitedWithCode(1), "");
}

// The answer that ends the run still leaves a PDF of the pages printed
// before it.
TEST_F(Rv6240, DeclinedOverflowClosesThePdfOfTheEarlierPages) {
  // forked, so the child writes into this test's corporation and trace
  GTEST_FLAG_SET(death_test_style, "fast");
  add_lines(22, 49);
  EXPECT_EXIT(
      {
        setenv("NOVIK_ANSWERS", "2", 1);
        int r = run(2);  // not asked: printed on two pages
        setting(3690, 1);
        run(2, 0, r);  // asked, declined
        std::_Exit(99);
      },
      ::testing::ExitedWithCode(1), "");
  auto ends = recs("end");
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(tr::num(ends[0], "sheets"), 2);
  std::string pdf = tr::str(ends[0], "pdf");
  ASSERT_FALSE(pdf.empty());
  FILE* f = std::fopen(pdf.c_str(), "rb");
  ASSERT_TRUE(f) << pdf;
  char magic[5] = {};
  EXPECT_EQ(std::fread(magic, 1, 4, f), 4u);
  std::fclose(f);
  EXPECT_STREQ(magic, "%PDF");
}

TEST_F(Rv6240, SplitBalanceSheetPrintsTwoPasses) {
  setting(3720, 2);
  add_lines(1, 3);
  add_lines(2, 3);
  add(Row{12, 81, "", 0, 0, 0, "0", "0", "0", "0", "K"});
  // layout 0: the second pass starts a sheet of its own
  EXPECT_EQ(run(5), 2);
  EXPECT_EQ(recs("newpage").size(), 1u);
  EXPECT_EQ(heads(), 2);
}

TEST_F(Rv6240, SplitBalanceSheetAsksPerPass) {
  setting(3720, 2);
  setenv("NOVIK_ANSWERS", "1 1 1 1 1 1 1 1", 1);
  add_lines(1, 49);
  add_lines(2, 3);
  run(5);
  std::string log = fx.log_text();
  // 貸借対照表　資産の部 in the first pass only
  EXPECT_NE(log.find("\xe8\xb2\xb8\xe5\x80\x9f\xe5\xaf\xbe\xe7\x85\xa7\xe8\xa1\xa8\xe3\x80\x80\xe8\xb3\x87"
                     "\xe7\x94\xa3\xe3\x81\xae\xe9\x83\xa8"),
            std::string::npos);
  EXPECT_EQ(log.find("\xe8\xb2\xa0\xe5\x82\xb5"), std::string::npos);  // 負債
}

TEST_F(Rv6240, BalanceSheetHeaderInSystemKind11) {
  add_lines(1, 2);
  run(5);
  std::vector<tr::Record> head;
  for (auto& m : recs("moji"))
    if (tr::num(m, "by") == 1) head.push_back(m);
  auto* t = text(head, "T16");
  ASSERT_TRUE(t);
  // centred over the normal page's 89 columns
  EXPECT_EQ(tr::num(*t, "width"), 89);
  EXPECT_EQ(tr::num(*t, "place"), 4);
  auto* c = text(head, "CORP");
  ASSERT_FALSE(c);  // corporation-name style 0 hides it
  int y4_right = 0, from_texts = 0;
  for (auto& m : head) {
    if (tr::num(m, "y") == 4 && tr::num(m, "place") == 8 && tr::num(m, "width") == 89) ++y4_right;
    if (tr::str(m, "text").find("\xe8\x87\xaa") != std::string::npos) ++from_texts;  // 自
  }
  EXPECT_EQ(y4_right, 1);
  EXPECT_EQ(from_texts, 0);
}

// The header and the name-column heading by page size: the normal page
// (layouts 0 and 2) has 89 columns, the large page (1 and 3) 107.
struct HeadSpanCase {
  int layout, syskind;
  int title_w;    // title: column 1, this width
  int number_x;   // page number (its mark 5 columns further)
  int colhead_w;  // name-column heading: column 1, this width
  int period_w;   // period-to text (joined period text in kind 12)
};

class Rv6240HeadSpan : public Rv6240, public ::testing::WithParamInterface<HeadSpanCase> {};

TEST_P(Rv6240HeadSpan, PageSizeColumns) {
  const HeadSpanCase c = GetParam();
  setting(4520, 1);  // kind 12: the joined period text flush right in its width
  exec("insert or replace into ks_midasi (md_set, md_code, md_text) values (0, 2, 'PG');");  // page mark
  if (c.syskind == 12) {  // the title by accounting standard
    exec(
        "insert or replace into dbr_kstitle (qt_type, qt_ptrcode, qt_shurui, qt_kkijyun, qt_title) values "
        "('0', '1', 13, '1', 'T13');");
    g_kkijyun = 1;
  }
  add_lines(22, 60);  // two pages: the page numbers show
  run(2, c.layout, 4, c.syskind);
  std::vector<tr::Record> head, cols;
  for (auto& m : recs("moji")) {
    if (tr::num(m, "by") == 1) head.push_back(m);
    if (tr::num(m, "by") == 5 && tr::num(m, "x") == 1) cols.push_back(m);
  }
  auto* t = text(head, "T13");
  ASSERT_TRUE(t);
  EXPECT_EQ(tr::num(*t, "x"), 1);
  EXPECT_EQ(tr::num(*t, "width"), c.title_w);
  std::vector<double> numbers, marks, periods;
  for (auto& m : head) {
    if (static_cast<int>(tr::num(m, "attr")) == 0x44002) numbers.push_back(tr::num(m, "x"));
    if (tr::str(m, "text") == "PG") marks.push_back(tr::num(m, "x"));
    if (tr::num(m, "y") == 4 && tr::num(m, "place") == 8 && tr::num(m, "x") == 1)
      periods.push_back(tr::num(m, "width"));
  }
  EXPECT_EQ(numbers, (std::vector<double>{1.0 * c.number_x, 1.0 * c.number_x}));
  EXPECT_EQ(marks, (std::vector<double>{c.number_x + 5.0, c.number_x + 5.0}));
  EXPECT_EQ(periods, (std::vector<double>{1.0 * c.period_w, 1.0 * c.period_w}));
  ASSERT_FALSE(cols.empty());
  for (auto& col : cols) EXPECT_EQ(tr::num(col, "width"), c.colhead_w);
  // the title underline follows the title width
  std::vector<double> under;
  for (auto& k : recs("keisen"))
    if (tr::num(k, "by") == 1 && tr::num(k, "y1") == 2 && tr::num(k, "weight") == 8)
      under.push_back(tr::num(k, "x1") + (tr::num(k, "x2") - tr::num(k, "x1")) / 2);
  ASSERT_FALSE(under.empty());
  for (double mid : under) EXPECT_DOUBLE_EQ(mid, c.title_w / 2.0 + 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, Rv6240HeadSpan,
    ::testing::Values(HeadSpanCase{0, 11, 89, 83, 30, 89}, HeadSpanCase{1, 11, 107, 101, 41, 107},
                      HeadSpanCase{2, 11, 89, 83, 30, 89}, HeadSpanCase{3, 11, 107, 101, 41, 107},
                      HeadSpanCase{0, 12, 89, 83, 30, 74}, HeadSpanCase{1, 12, 107, 101, 41, 91}));

TEST_F(Rv6240, CorporationStyleThreeMovesTheBalanceSheetUp) {
  setting(3660, 3);
  add_lines(1, 2);
  run(5);
  bool body4 = false;
  for (auto& o : recs("origin"))
    if (tr::num(o, "y") == 576 + 4 * 120) body4 = true;
  EXPECT_TRUE(body4);
}

// The header items that the style moves up move once per call, from the
// untouched template, however often the module runs.
TEST_F(Rv6240, CorporationStyleThreeMovesTheHeaderOncePerCall) {
  setting(3660, 3);
  setting(3910, 2);
  add_lines(1, 2);
  int r = 4;
  for (int call = 0; call < 3; ++call) r = run(5, 0, r);
  std::vector<double> ys;
  for (auto& m : recs("moji"))
    if (tr::str(m, "text") == "SYS") ys.push_back(tr::num(m, "y"));
  EXPECT_EQ(ys, (std::vector<double>{3, 3, 3}));
}

// A report row outside the five statements is logged and printed with the
// first statement's positions.
TEST_F(Rv6240, ReportRowOutsideTheTablesIsTakenAsTheFirst) {
  int r = 4;
  for (int bad : {9, -1}) {
    SCOPED_TRACE(bad);
    exec("delete from dbr_kskamoku;");
    jun_ = 0;
    Row line{1, 11, "A", bad > 0 ? 1234.0 : 5678.0, 0, 0};
    line.pos = "2";
    add(line);
    row_override_ = bad;
    r = run(5, 0, r);  // the balance sheet's report code and mask
    row_override_ = 0;
    auto m = body_moji();
    // statement 0's width (15, not 18) and column 2 (61, not 64)
    auto* a = text(m, "  " + std::string(15 - 5, ' ') + (bad > 0 ? "1,234" : "5,678"));
    ASSERT_TRUE(a);
    EXPECT_EQ(tr::num(*a, "x"), 61);
  }
  std::string log = fx.log_text();
  EXPECT_NE(log.find("rv6240_main"), std::string::npos) << log;
}

TEST_F(Rv6240, CorporationAndSystemNamesByStyle) {
  setting(3660, 1);
  setting(3910, 2);
  add_lines(22, 2);
  run(2);
  auto m = recs("moji");
  auto* c = text(m, "CORP");
  auto* s = text(m, "SYS");
  ASSERT_TRUE(c && s);
  EXPECT_EQ(tr::num(*c, "x"), 1);
  EXPECT_EQ(tr::num(*c, "place"), 0);
  EXPECT_EQ(tr::num(*s, "x"), 29);
  EXPECT_EQ(tr::num(*s, "width"), 40);
}

TEST_F(Rv6240, SystemKind12IncomeForProgram6000) {
  // corporation name from setting 3780 (not 3660), system name hidden
  setting(3660, 0);
  setting(3780, 1);
  setting(3910, 1);
  exec("insert or replace into ks_midasi (md_set, md_code, md_text) values (6050, 101, 'H6050');");
  exec("insert or replace into ks_midasi (md_set, md_code, md_text) values (5071, 101, 'H5071');");
  exec(
      "insert or replace into dbr_kstitle (qt_type, qt_ptrcode, qt_shurui, qt_kkijyun, qt_title) values "
      "('0', '1', 13, '1', 'T13K');");
  g_kkijyun = 1;
  add_lines(22, 2);
  run(2, 1, 4, 12, 6000);
  auto m = recs("moji");
  EXPECT_TRUE(text(m, "H6050"));
  auto* c = text(m, "CORP");
  ASSERT_TRUE(c);
  EXPECT_EQ(tr::num(*c, "y"), 3);
  EXPECT_FALSE(text(m, "SYS"));
}

TEST_F(Rv6240, SystemKind12ColumnSettingThree) {
  add(Row{22, 11, "A", 111, 222, 333});
  g_kkijyun = 1;
  run(2, 0, 4, 12, 5010, 0, 3);  // report 5071
  auto m = body_moji();
  auto* a2 = text(m, "  " + std::string(15 - 3, ' ') + "222");
  ASSERT_TRUE(a2);
  EXPECT_EQ(tr::num(*a2, "x"), 61);
  EXPECT_FALSE(text(m, "  " + std::string(15 - 3, ' ') + "111"));
  EXPECT_FALSE(text(m, "  " + std::string(15 - 3, ' ') + "333"));
}

TEST_F(Rv6240, FailedTitleReadPrintsNoTitle) {
  exec("delete from dbr_kstitle where qt_shurui = 13;");
  add_lines(21, 2);
  add_lines(22, 2);
  int r = run(1);  // the budget has its title
  run(2, 0, r);    // the income statement has none: not the budget's
  std::vector<std::string> titles;
  for (auto& m : recs("moji"))
    if (tr::num(m, "font") == 2 && !tr::str(m, "text").empty()) titles.push_back(tr::str(m, "text"));
  EXPECT_EQ(titles, std::vector<std::string>{"T12"});
  EXPECT_NE(fx.log_text().find("RdbGetKsTitle"), std::string::npos);
}

struct FootCase {
  int syskind, pgm;
  const char* table;  // footnote table the line reads
};

class Rv6240Foot : public Rv6240, public ::testing::WithParamInterface<FootCase> {};

TEST_P(Rv6240Foot, FootnoteLineReadsItsTable) {
  const FootCase c = GetParam();
  exec("insert into dat_kskyaku (ky_no, ky_text) values (3, 'KYAKU3');");
  exec("insert into dat_kssokya (ky_no, ky_text) values (3, 'SOKYA3');");
  g_kkijyun = 1;
  add_lines(22, 2);
  Row f{32, 81, "", 0, 0, 0, "0", "0", "0", "0", "K", "3"};
  add(f);
  Row missing{32, 81, "", 0, 0, 0, "0", "0", "0", "0", "K", "9"};
  add(missing);
  run(2, 0, 4, c.syskind, c.pgm);
  auto m = recs("moji");
  auto* t = text(m, std::string(c.table) == "dat_kssokya" ? "SOKYA3" : "KYAKU3");
  ASSERT_TRUE(t);
  EXPECT_EQ(tr::num(*t, "x"), 2);
  EXPECT_EQ(tr::num(*t, "width"), 104);
  EXPECT_EQ(static_cast<int>(tr::num(*t, "attr")), 0x688001);
  // a footnote that cannot be read is logged and prints an empty text
  std::string label = std::string(c.table) == "dat_kssokya" ? "RdbGetKsSokya" : "RdbGetKsKyaku";
  EXPECT_NE(fx.log_text().find(label), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Tables, Rv6240Foot,
                         ::testing::Values(FootCase{11, 5010, "dat_kskyaku"},
                                           FootCase{12, 5010, "dat_kskyaku"},
                                           FootCase{12, 6000, "dat_kssokya"}));

// A statement's footnote with a group key of its own is counted with the
// statement (the stretched pitch makes room for it) and stays on its page;
// with a blank key it is a trailing block on a page of its own, at line 0
// and the normal pitch.
struct FootPlaceCase {
  const char* key;
  int pitch;      // stretched body pitch of the statement
  int ejects;     // sheets ejected within the pass
  bool own_page;  // the footnote starts a page of its own
};

class Rv6240FootPlace : public Rv6240, public ::testing::WithParamInterface<FootPlaceCase> {};

TEST_P(Rv6240FootPlace, FootnoteAfterTheStatement) {
  const FootPlaceCase c = GetParam();
  exec("insert into dat_kskyaku (ky_no, ky_text) values (12, 'NOTE12');");
  add_lines(22, 30);
  Row f{32, 81, "", 0, 0, 0, "0", "0", "0", "0", c.key, "12"};
  add(f);
  EXPECT_EQ(run(2), 2);
  EXPECT_EQ(static_cast<int>(recs("newpage").size()), c.ejects);
  EXPECT_EQ(heads(), 1);
  bool stretched = false;
  for (auto& p : recs("pitch"))
    if (tr::num(p, "v") == c.pitch) stretched = true;
  EXPECT_TRUE(stretched) << c.pitch;
  auto m = recs("moji");
  auto* note = text(m, "NOTE12");
  ASSERT_TRUE(note);
  auto* last = text(m, "L29");
  ASSERT_TRUE(last);
  EXPECT_EQ(tr::num(*note, "sheet"), c.own_page ? 2 : 1);
  if (c.own_page) {
    EXPECT_EQ(tr::num(*note, "dy"), 576);  // line 0, no header
  } else {
    // the row after the statement's last line, at the statement's pitch
    EXPECT_EQ(tr::num(*note, "by"), tr::num(*last, "by") + 1);
    EXPECT_EQ(tr::num(*note, "dy") - tr::num(*last, "dy"), c.pitch);
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, Rv6240FootPlace,
                         ::testing::Values(FootPlaceCase{"12", 48 * 120 / 31, 0, false},
                                           FootPlaceCase{"", 48 * 120 / 30, 1, true}));

// A footnote whose key names no line of the pass ends its group itself: on
// the last body line it stays, and the statement that fits one page prints
// on one page.
TEST_F(Rv6240, FootnoteOnTheLastBodyLineStays) {
  exec("insert into dat_kskyaku (ky_no, ky_text) values (12, 'NOTE12');");
  add_lines(22, 47);
  Row f{32, 81, "", 0, 0, 0, "0", "0", "0", "0", "K", "12"};
  add(f);
  EXPECT_EQ(run(2), 2);
  EXPECT_TRUE(recs("newpage").empty());
  EXPECT_EQ(heads(), 1);
  auto m = recs("moji");
  auto* note = text(m, "NOTE12");
  ASSERT_TRUE(note);
  EXPECT_EQ(tr::num(*note, "sheet"), 1);
  EXPECT_EQ(tr::num(*note, "by"), 48);  // the 48th body row
}

TEST_F(Rv6240, LastDataLineClosesWithTheHeavyRule) {
  add_lines(22, 3);
  Row t{32, 71, "TOTAL", 5000, 0, 0};
  t.key = "K";
  add(t);
  run(2);
  // the heavy rule at the bottom of the third line, none under the others
  std::vector<double> rows;
  for (auto& k : recs("keisen"))
    if (tr::num(k, "weight") == 8 && tr::num(k, "y1") == 2 && tr::num(k, "y2") == 2 &&
        tr::num(k, "x1") == 1 && tr::num(k, "x2") == 108)
      rows.push_back(tr::num(k, "by"));
  EXPECT_EQ(rows, std::vector<double>{3});
  // the total line: its name and amount, no column rules, only its underline
  auto m = body_moji();
  auto* a = text(m, "  " + std::string(15 - 5, ' ') + "5,000");
  ASSERT_TRUE(a);
  EXPECT_EQ(tr::num(*a, "x"), 42);
  for (auto& k : recs("keisen"))
    if (tr::num(k, "by") == tr::num(*a, "by") && !(tr::num(k, "x1") == 44 && tr::num(k, "x2") == 59))
      ADD_FAILURE() << "rule on the total line at " << tr::num(k, "x1");
}

TEST_F(Rv6240, BalanceSheetTotalUnderlineAndHundredths) {
  Row t{2, 71, "SUM", 123456, 0, 0};
  add(t);
  Row h{2, 72, "RATE", 123405, 0, 0};
  add(h);
  exec("insert or replace into ks_midasi (md_set, md_code, md_text) values (5020, 202, 'A');");
  exec("insert or replace into ks_midasi (md_set, md_code, md_text) values (5020, 203, 'B');");
  run(5);
  auto m = body_moji();
  EXPECT_TRUE(text(m, "  " + std::string(18 - 7, ' ') + "123,456"));
  EXPECT_TRUE(text(m, "  " + std::string(14 - 5, ' ') + "1,234A 5B"));
  bool underline = false;
  for (auto& k : recs("keisen"))
    if (tr::num(k, "x1") == 44 && tr::num(k, "x2") == 62 && tr::num(k, "y1") == 2) underline = true;
  EXPECT_TRUE(underline);
}

// A kind-71 total is underlined in every report, the fund statements too,
// whose row rules are hidden: columns 44 to 59 on 5080 and 5070, 44 to 62 on
// the others; kind 72 has none.
struct TotalLineCase {
  int row, syskind, part;
  double x2;
};

class Rv6240TotalLine : public Rv6240, public ::testing::WithParamInterface<TotalLineCase> {};

TEST_P(Rv6240TotalLine, UnderlineUnderTheTotal) {
  const TotalLineCase c = GetParam();
  add(Row{c.part, 11, "LINE", 1000, 900, 100});
  add(Row{c.part, 71, "SUM", 1000, 0, 0});
  add(Row{c.part, 72, "RATE", 12345, 0, 0});
  run(c.row, 0, 4, c.syskind);
  std::vector<std::pair<double, double>> under;  // (x1, x2) of rules at a line's bottom
  for (auto& k : recs("keisen"))
    if (tr::num(k, "y1") == 2 && tr::num(k, "y2") == 2 && tr::num(k, "x1") == 44)
      under.emplace_back(44, tr::num(k, "x2"));
  EXPECT_EQ(under, (std::vector<std::pair<double, double>>{{44, c.x2}}));
}

INSTANTIATE_TEST_SUITE_P(Reports, Rv6240TotalLine,
                         ::testing::Values(TotalLineCase{1, 11, 21, 59}, TotalLineCase{2, 11, 22, 59},
                                           TotalLineCase{5, 11, 2, 62}, TotalLineCase{2, 12, 22, 59}));

// Display columns of a UTF-8 text of ASCII and full-width characters.
int columns(const std::string& u) {
  int n = 0;
  for (size_t i = 0; i < u.size();) {
    unsigned char c = static_cast<unsigned char>(u[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    n += len == 1 ? 1 : 2;
    i += static_cast<size_t>(len);
  }
  return n;
}

TEST_F(Rv6240, UnitCaptionStandsClearOfThePeriod) {
  setting(1010, 1);
  setting(3910, 2);
  add_lines(22, 2);
  run(2);
  const std::string caption =
      "\xef\xbc\x88\xe5\x8d\x98\xe4\xbd\x8d\xef\xbc\x9a\xe5\x86\x86\xef\xbc\x89";  // （単位：円）
  std::vector<tr::Record> head;
  for (auto& r : recs("moji"))
    if (tr::num(r, "by") == 1 && tr::num(r, "dy") < 1056 && !tr::str(r, "text").empty()) head.push_back(r);
  const tr::Record* unit = text(head, caption);
  ASSERT_TRUE(unit);
  // the printed extent of an item: [left, right) in columns
  auto extent = [](const tr::Record& r) {
    double w = tr::num(r, "width"), x = tr::num(r, "x");
    double c = columns(tr::str(r, "text"));
    double place = tr::num(r, "place");
    double left = place == 8 ? x + w - c : place == 4 ? x + (w - c) / 2 : x;
    return std::make_pair(left, left + c);
  };
  auto u = extent(*unit);
  // The unit-caption overlap rule: the period-to text ends at the page's
  // column 89 on line 4, over the caption's place (69 to 85), so the caption
  // moves to the nearest line above with room, flush right with the period.
  EXPECT_EQ(tr::num(*unit, "x"), 1);
  EXPECT_EQ(tr::num(*unit, "width"), 89);
  EXPECT_EQ(tr::num(*unit, "place"), 8);
  EXPECT_LT(tr::num(*unit, "y"), 4);
  for (auto& r : head) {
    if (&r == unit || tr::num(r, "y") != tr::num(*unit, "y")) continue;
    auto o = extent(r);
    EXPECT_TRUE(o.second <= u.first || u.second <= o.first) << tr::str(r, "text");
  }
}

struct SetCase {
  int syskind, pgm, layout, row;
  int set;  // heading set whose texts head the columns
};

class Rv6240Sets : public Rv6240, public ::testing::WithParamInterface<SetCase> {};

TEST_P(Rv6240Sets, HeadingSetByKindAndProgram) {
  const SetCase c = GetParam();
  for (int set : {5070, 5370, 5080, 5920, 5960, 5970, 6020, 6060, 6070, 5100, 5200})
    exec("insert or replace into ks_midasi (md_set, md_code, md_text) values (" + std::to_string(set) +
         ", 101, 'S" + std::to_string(set) + "');");
  static const int parts[] = {0, 21, 22, 23, 24, 1};
  g_kkijyun = 1;
  add_lines(parts[c.row], 2);
  run(c.row, c.layout, 4, c.syskind, c.pgm);
  EXPECT_TRUE(text(recs("moji"), "S" + std::to_string(c.set))) << c.set;
}

INSTANTIATE_TEST_SUITE_P(Sets, Rv6240Sets,
                         ::testing::Values(SetCase{11, 5010, 0, 2, 5070}, SetCase{11, 5810, 3, 2, 5370},
                                           SetCase{11, 5010, 0, 1, 5080}, SetCase{12, 5010, 0, 2, 5070},
                                           SetCase{12, 5110, 1, 4, 5200}, SetCase{12, 5900, 1, 5, 5920},
                                           SetCase{12, 5900, 1, 1, 5960}, SetCase{12, 5900, 1, 4, 5970},
                                           SetCase{12, 6000, 1, 5, 6020}, SetCase{12, 6000, 1, 1, 6060},
                                           SetCase{12, 6000, 1, 4, 6070}));

struct ColHeadCase {
  int row, syskind, kkijyun, variant;
  std::vector<std::pair<int, int>> expect;  // (code, column) of each column heading
};

class Rv6240ColHeads : public Rv6240, public ::testing::WithParamInterface<ColHeadCase> {};

TEST_P(Rv6240ColHeads, VisibleHeadingsAndColumns) {
  const ColHeadCase& c = GetParam();
  static const short sets[] = {0, 5080, 5070, 5090, 5100, 5020};
  for (int code = 101; code <= 107; ++code)
    exec("insert or replace into ks_midasi (md_set, md_code, md_text) values (" +
         std::to_string(sets[c.row]) + ", " + std::to_string(code) + ", 'H" + std::to_string(code) + "');");
  static const int parts[] = {0, 21, 22, 23, 24, 1};
  g_kkijyun = static_cast<short>(c.kkijyun);
  add_lines(parts[c.row], 2);
  run(c.row, 0, 4, c.syskind, 5010, c.variant);
  std::vector<std::pair<int, int>> got;
  for (auto& m : recs("moji")) {
    std::string t = tr::str(m, "text");
    if (tr::num(m, "by") == 5 && t.size() == 4 && t[0] == 'H' && tr::num(m, "x") > 1)
      got.emplace_back(std::stoi(t.substr(1)), static_cast<int>(tr::num(m, "x")));
  }
  EXPECT_EQ(got, c.expect);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, Rv6240ColHeads,
    ::testing::Values(ColHeadCase{1, 11, 1, 0, {{102, 42}, {103, 61}, {104, 80}, {105, 99}}},
                      ColHeadCase{2, 11, 1, 1, {{102, 42}, {103, 61}, {104, 80}, {105, 99}}},
                      ColHeadCase{2, 11, 1, 0, {{103, 61}, {106, 42}, {107, 80}, {105, 99}}},
                      ColHeadCase{5, 11, 1, 0, {{102, 64}, {103, 84}}},
                      ColHeadCase{4, 12, 1, 1, {{102, 42}, {103, 64}, {104, 86}}},
                      ColHeadCase{4, 12, 2, 1, {{105, 42}, {106, 64}, {107, 86}}}));

}  // namespace
