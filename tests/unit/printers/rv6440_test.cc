// The inventory-of-property module on small fixture offices, read back from
// the print trace and the log.
#include "rv6440.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cp932.h"
#include "fixture.h"
#include "master_records.h"
#include "novikprt.h"
#include "novrdb.h"
#include "prt_param.h"
#include "statement_data.h"
#include "trace_calls.h"
#include "trace_read.h"

namespace tr = novik::trace;
using novik::fixture::Corp;

namespace {

// The tests hold their texts in UTF-8, but the report name given to the module is a CP932 byte
// string, so name_ is filled through this.
std::string sj(const std::string& utf8) {
  std::string out;
  novik::cp932::from_utf8(utf8, out);
  return out;
}

const std::string kMokuroku = "財産目録";

// One statement line of the inventory.
struct L {
  // The cases fill this struct by position, so the order of the fields counts: a new field in the
  // middle would shift the strings after it into other table columns.
  int part;
  int kind;
  std::string name;
  double k1 = 0;
  std::string pos = "1";  // amount position
  std::string gakuout = "1";
  std::string outsen = "0";
  // With "1" the line becomes a group total, and k2 is printed one column to the right of k1: 500
  // at x 42 and 900 at x 64 in the GT case.
  std::string oshokei = "0";
  std::string key = "";
  // Left empty, add() makes one up. The footnote lines (kind 81) carry the number of their text
  // here: "3" goes with ky_no 3.
  std::string code = "";
  double k2 = 0;
  int kakko = 0;
};

// How one entry call is made.
struct Opt {
  int syskind = 11;
  // With 1 the module is called for the summary column, under program 5710 and setting code 4510
  // in place of 5110 and 4500.
  int column = 0;
  int retsu = 1;  // item 2010
  int l0 = 0, l1 = 0;
  int layout = 0;
  // Goes in as pc_prev, and comes back as the result when nothing is printed.
  int prev = 4;
};

// A test writes its lines, notes and settings to the office first, then calls run(), then reads
// the trace. The lists are built inside run(), so rows added later would not reach the page.
class Rv6440 : public ::testing::Test {
 protected:
  // The pattern and title rows carry type '0' and code '1', the pair that run() puts in pp_type
  // and pp_ptrcode, and shurui 18 is its pp_shurui. The three have to change together.
  void SetUp() override {
    ASSERT_TRUE(fx.ok()) << fx.error();
    trace_ = fx.dir() + "/trace.jsonl";
    setenv("NOVIK_PRINT_TRACE", trace_.c_str(), 1);
    exec("insert into dbr_ksshuptr (qp_type, qp_ptrcode, qp_name) values ('0', '1', 'p1');");
    exec(
        "insert into dbr_kstitle (qt_type, qt_ptrcode, qt_shurui, qt_title, qt_kkijyun) values ('0', '1', "
        "18, "
        "'" +
        kMokuroku + "', '1');");
    std::strcpy(name_, sj(kMokuroku).c_str());
  }
  // Runs after a failed assertion too. The environment belongs to the process, so answers set by
  // one test would otherwise be there for the next one.
  void TearDown() override {
    PrtEnd();
    RdbRelease();
    free_shuzai();
    free_hozai();
    unsetenv("NOVIK_PRINT_TRACE");
    unsetenv("NOVIK_ANSWERS");
  }

  // A failed assertion leaves this function but not the calling test, which goes on without the
  // row and is still reported as failed.
  void exec(const std::string& sql) { ASSERT_TRUE(fx.exec("ofc01", sql)) << fx.error() << sql; }
  void setting(int code, int value) { exec(printers_test::setting_sql(code, value)); }
  // Returns the line's code.
  std::string add(const L& l) {
    ++jun_;
    // The counter runs on across the parts, so made-up codes do not collide: the third line added
    // gets "C3" whatever its part.
    std::string code = l.code.empty() ? "C" + std::to_string(jun_) : l.code;
    // The strings go into the statement as they are, so a name or key here must not contain a
    // single quote.
    exec(
        "insert into dbr_kskamoku (qk_chohyo, qk_jun, qk_kscode, qk_name, qk_seisitu, qk_gakuout, "
        "qk_gakuichi, qk_outsen, qk_oshokei, qk_kaipage, qk_gakukak, qk_kingaku1, qk_kingaku2) values (" +
        std::to_string(l.part) + ", " + std::to_string(jun_) + ", '" + code + "', '" + l.name + "', " +
        std::to_string(l.kind) + ", '" + l.gakuout + "', '" + l.pos + "', '" + l.outsen + "', '" + l.oshokei +
        "', '" + l.key + "', " + std::to_string(l.kakko) + ", " + std::to_string(l.k1) + ", " +
        std::to_string(l.k2) + ");");
    return code;
  }
  void add_lines(int part, int n) {
    for (int i = 0; i < n; ++i) add(L{part, 21, "L" + std::to_string(part) + "_" + std::to_string(i), 1000});
  }
  // A main account with a balance under the statement line of the code (the
  // line's note lets its accounts in).
  void add_account(int part, const std::string& kscode, const std::string& mcode, double balance) {
    // Five rows are tied together by two codes: kscode links the note and the assignment to the
    // statement line, and mcode links the assignment to the account, its order and its balance.
    // The account prints under the name "A" plus mcode, such as A111.
    exec(
        "insert into dbr_kszteki (qz_type, qz_ptrcode, qz_chohyo, qz_kamoku, qz_kmcode, qz_kscode, "
        "qz_outflg, "
        "qz_tekiflg, qz_tekiyo) values ('0', '1', " +
        std::to_string(part) + ", '0', '" + kscode + "', '', '2', '0', '');" +
        "insert into dbr_kamoku (km_kamoku, km_mcode, km_scode, km_name, km_siyo, km_karikasi) values ('a', "
        "'" +
        mcode + "', NULL, 'A" + mcode + "', '0', '1');" +
        "insert into dbr_jnshohyo (js_kamoku, js_mcode, js_jun) values ('a', '" + mcode + "', 1);" +
        "insert into dbr_ksshuyak (qs_type, qs_ptrcode, qs_chohyo, qs_kscode, qs_kamoku, qs_mcode) values "
        "('0', "
        "'1', " +
        std::to_string(part) + ", '" + kscode + "', 'a', '" + mcode + "');" +
        "insert into dat_zandaka (zn_kind, zn_level, zn_mcode, zn_scode, zn_pair, zn_first, zn_second) "
        "values "
        "('$', 1, '" +
        mcode + "', '', 0, " + std::to_string(balance) + ", 0);");
  }

  // One call of the module, with the library's lists built as the driver
  // builds them when the inventory is selected.
  int run(const Opt& o = Opt{}) {
    // A fatal assertion needs a void function, so a failed connection is recorded here and the
    // call goes on.
    if (RdbConnect(Corp::name("ofc01").c_str()) != 0) ADD_FAILURE() << "connect";
    if (!opened_) {
      PrtInit();
      PRT_JOB_INFO info{o.layout >= 2 ? 3 : 4, o.layout >= 2 ? 2 : 1, "DISPLAY", 0, "0", "", 0};
      PrtOpenJob(&info);
      opened_ = true;
    }
    // These globals outlive a test, so they are set afresh here, before the lists are built, and
    // the system kind is repeated in the parameter block below.
    g_syskind = o.syskind;
    g_kkijyun = 1;
    g_kikan = 12;
    const int pgm = o.column == 1 ? 5710 : 5110;
    tekiyo_tenkai("dbdcm", "ofc01@fx", 0, 1, pgm, nullptr, 0);
    set_zandaka("ofc01@fx");
    PRT_PARAM pp{};
    // A local array gives the parameter block a writable string that lives until the module
    // returns.
    char ofc[] = "ofc01@fx";
    pp.pp_ofc = ofc;
    pp.pp_sou_flg = static_cast<short>(o.column);
    pp.pp_ckaisha.ck_syskind = static_cast<short>(o.syskind);
    std::strcpy(pp.pp_ckaisha.ck_name, "SYS");
    std::strcpy(pp.pp_hojin.hn_name, "CORP");
    pp.pp_pbksout = DAT_PBKSOUT{30, 24, 30, 24};
    std::strcpy(pp.pp_type, "0");
    std::strcpy(pp.pp_ptrcode, "1");
    pp.pp_chohyo_mask = 0x3800;
    pp.pp_shurui = 18;
    pp.pp_kingaku_retsu = o.retsu;
    pp.pp_sen_level0 = o.l0;
    pp.pp_sen_level1 = o.l1;
    // Names the setting that decides the passes. For the office column the tests store it under
    // 4500: 0 gives one pass without a question, 1 one pass that may ask, and 2 separate passes
    // for assets and liabilities.
    pp.a_code = static_cast<short>(o.column == 1 ? 4510 : 4500);
    pp.pp_chohyo_name = name_;
    PRT_CHOHYO pc{};
    pc.pc_chohyo_cd = 5110;
    pc.pc_layout_ofs = static_cast<short>(o.layout * 100);
    pc.pc_prev = o.prev;
    pc.pc_layout = o.layout;
    pc.pc_row = 6;
    pc.pc_pgm_id = static_cast<short>(pgm);
    char from[] = "20240401", to[] = "20250331";
    int r = rv6440_main(&pp, &pc, from, to);
    RdbRelease();
    return r;
  }

  std::vector<tr::Record> recs(const std::string& call) const { return printers_test::calls(trace_, call); }
  const tr::Record* moji(const std::string& text) const {
    // The returned pointer refers to this static list, which the next call of moji() replaces,
    // also when on_row() makes it. Read what you need from one record before looking up another.
    static std::vector<tr::Record> keep;
    keep = recs("moji");
    for (auto& r : keep)
      if (tr::str(r, "text") == text) return &r;
    return nullptr;
  }
  // Items printed on the row (block line) of the line named name.
  std::vector<tr::Record> on_row(const std::string& call, const std::string& name) const {
    std::vector<tr::Record> out;
    const tr::Record* m = moji(name);
    // A name that was not printed gives an empty result, the same as a row without items, so
    // callers expecting nothing must check the name itself first.
    if (!m) return out;
    const double by = tr::num(*m, "by"), sheet = tr::num(*m, "sheet"), dy = tr::num(*m, "dy");
    for (auto& r : recs(call))
      if (tr::num(r, "by") == by && tr::num(r, "sheet") == sheet &&
          (call != "moji" || tr::num(r, "dy") == dy))
        out.push_back(r);
    return out;
  }
  // Columns (x) of the amount texts on the line's row.
  std::set<int> amount_columns(const std::string& name) const {
    std::set<int> out;
    for (auto& r : on_row("moji", name)) {
      std::string t = tr::str(r, "text");
      // The name stands at x 2 and may hold digits itself, as "P2" does, so texts that far left
      // are not counted as amounts.
      if (tr::num(r, "x") > 2 && t.find_first_of("0123456789") != std::string::npos)
        out.insert(static_cast<int>(tr::num(r, "x")));
    }
    return out;
  }
  // Underlines (x1, x2, y) under the line's amounts.
  std::set<std::pair<std::pair<int, int>, int>> underlines(const std::string& name) const {
    std::set<std::pair<std::pair<int, int>, int>> out;
    // Keeps thin horizontal lines and turns y into whole tenths, so that positions compare
    // exactly: 1.9 becomes 19 and 2.0 becomes 20.
    for (auto& r : on_row("keisen", name))
      if (tr::num(r, "weight") == 1 && tr::num(r, "y1") == tr::num(r, "y2") &&
          tr::num(r, "x1") != tr::num(r, "x2"))
        out.insert({{static_cast<int>(tr::num(r, "x1")), static_cast<int>(tr::num(r, "x2"))},
                    static_cast<int>(tr::num(r, "y1") * 10 + 0.5)});
    return out;
  }
  int heads_on(int sheet) const {
    int n = 0;
    for (auto& r : recs("moji"))
      if (tr::num(r, "font") == 2 && tr::num(r, "sheet") == sheet) ++n;
    return n;
  }
  std::vector<std::string> page_numbers() const {
    std::vector<std::string> out;
    for (auto& r : recs("moji"))
      if (tr::num(r, "num") == 1) out.push_back(tr::str(r, "text"));
    return out;
  }
  int asked() const {
    std::string log = fx.log_text();
    int n = 0;
    // The tabs on both sides match the call name as a whole log field, and the step past each hit
    // keeps the search from finding it again.
    for (size_t p = 0; (p = log.find("\tRsbAskMsg\t", p)) != std::string::npos; ++p) ++n;
    return n;
  }

  Corp fx{printers_test::one_office("ofc01")};
  std::string trace_;
  bool opened_ = false;
  int jun_ = 0;
  char name_[64] = "";
};

// ---------------------------------------------------------------------------
// Line items
// ---------------------------------------------------------------------------

struct ItemCase {
  const char* what;
  L line;
  // A second line is needed where rule 2 is tested, because its underline reaches as far as the
  // amount column of the line that follows.
  std::string next_pos;  // amount position of a following line; empty: none
  std::set<int> amounts;
  // The amount columns start at 42, 64 and 86 and are 22 wide. Rule 3 draws two lines, at 19 and
  // 20; a total line's rule is drawn in by 2 on both sides, from 44 to 62.
  std::set<std::pair<std::pair<int, int>, int>> under;  // (x1, x2), y * 10
};

class Rv6440Items : public Rv6440, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(Rv6440Items, AmountsAndUnderlines) {
  const ItemCase c = GetParam();
  SCOPED_TRACE(c.what);
  add(c.line);
  if (!c.next_pos.empty()) add(L{41, 21, "NEXT", 7, c.next_pos});
  run();
  // Stops here if the name is not on the page; otherwise the cases that expect no amounts and no
  // rules would pass on an empty row.
  ASSERT_NE(moji(c.line.name), nullptr);
  EXPECT_EQ(amount_columns(c.line.name), c.amounts);
  EXPECT_EQ(underlines(c.line.name), c.under);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Lines, Rv6440Items, ::testing::Values(
    ItemCase{"position 2: column 2 only", L{41, 21, "P2", 500, "2"}, "", {64}, {}},
    ItemCase{"group total one column right", L{41, 21, "GT", 500, "1", "1", "0", "1", "", "", 900}, "",
             {42, 64}, {}},
    ItemCase{"no amount position", L{41, 21, "NP", 500, " "}, "", {}, {}},
    ItemCase{"double rule under column 2", L{41, 21, "DR", 500, "2", "1", "3"}, "", {64},
             {{{64, 86}, 19}, {{64, 86}, 20}}},
    ItemCase{"group total, rule 2, next in column 1", L{41, 21, "T2", 500, "1", "1", "2", "1"}, "1", {42, 64},
             {{{42, 64}, 20}, {{64, 86}, 20}}},
    ItemCase{"no amounts, rule 2, next in column 1", L{41, 21, "B2", 500, "1", "0", "2"}, "1", {},
             {{{42, 64}, 20}, {{64, 86}, 20}}},
    ItemCase{"no amounts, rule 2, next in column 3", L{41, 21, "B3", 500, "1", "0", "2"}, "3", {},
             {{{42, 64}, 20}, {{64, 86}, 20}, {{86, 108}, 20}}},
    ItemCase{"detail, rule 2, next in column 1", L{41, 21, "D2", 500, "1", "1", "2"}, "1", {42},
             {{{42, 64}, 20}}},
    ItemCase{"rule 1 under its own column", L{41, 21, "R1", 500, "3", "1", "1"}, "", {86}, {{{86, 108}, 20}}},
    ItemCase{"total line", L{41, 71, "TOTAL", 1234, "1", "1", "1"}, "", {42}, {{{44, 62}, 20}}},
    ItemCase{"total with two decimals", L{41, 72, "HASU", 123456, "1", "1", "1"}, "", {42}, {}}));
// clang-format on

TEST_F(Rv6440, BracketsOnTheOwnAmountOnly) {
  // The line has its own amount of -500 in column 1 and a group total of 900 in column 2. Brackets
  // belong at 42 and 62; the same places one column on, 64 and 84, must stay free.
  add(L{41, 21, "GT", -500, "1", "1", "0", "1", "", "", 900, 501});
  run();
  std::vector<std::string> texts;
  for (auto& r : on_row("moji", "GT"))
    texts.push_back(tr::str(r, "text") + "@" + std::to_string(int(tr::num(r, "x"))));
  auto has = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
  EXPECT_TRUE(has("（@42")) << ::testing::PrintToString(texts);
  EXPECT_TRUE(has("）@62")) << ::testing::PrintToString(texts);
  EXPECT_FALSE(has("（@64"));
  EXPECT_FALSE(has("）@84"));
  // the total in column 2 has no minus style of its own
  bool total = false;
  for (auto& r : on_row("moji", "GT"))
    if (tr::num(r, "x") == 64) total = tr::str(r, "text").find("900") != std::string::npos;
  EXPECT_TRUE(total);
}

TEST_F(Rv6440, TotalWithTwoDecimalsUsesTheReportCaptions) {
  // The last two digits are printed as decimals: 123456 comes out as 1,234 followed by .56 and the
  // percent sign.
  add(L{41, 72, "HASU", 123456});
  run();
  bool found = false;
  for (auto& r : on_row("moji", "HASU")) {
    std::string t = tr::str(r, "text");
    if (t.find("1,234") != std::string::npos) {
      found = true;
      EXPECT_NE(t.find(".56％"), std::string::npos) << t;
      EXPECT_EQ(tr::num(r, "x"), 42);
    }
  }
  EXPECT_TRUE(found);
}

TEST_F(Rv6440, OneAmountColumnAndTheWideName) {
  // This line is marked as a group total with 900 in k2, yet with two as the column setting it
  // gets no second amount column.
  add(L{41, 21, "ONE", 500, "1", "1", "0", "1", "", "", 900});
  add(L{41, 21, "TWO", 600, "2"});
  run(Opt{.retsu = 2});
  // no group total column: everything in the one column at 86
  EXPECT_EQ(amount_columns("ONE"), std::set<int>{86});
  EXPECT_EQ(amount_columns("TWO"), std::set<int>{86});
  const tr::Record* name = moji("ONE");
  ASSERT_TRUE(name);
  EXPECT_EQ(tr::num(*name, "width"), 80);
  // the column headings over the wide name column and the one amount column
  for (auto& [text, x] : std::vector<std::pair<std::string, int>>{{"科", 35}, {"額", 100}}) {
    // This lookup replaces the records behind name, which is why its width was checked before the
    // loop.
    const tr::Record* h = moji(text);
    ASSERT_TRUE(h) << text;
    EXPECT_EQ(static_cast<int>(tr::num(*h, "x")), x);
  }
}

TEST_F(Rv6440, AmountColumnSetWithoutTablesPrintsAsOneColumn) {
  add(L{41, 21, "X", 500, "1"});
  run(Opt{.retsu = 0});
  EXPECT_EQ(amount_columns("X"), std::set<int>{86});
  EXPECT_NE(fx.log_text().find("rv6440\tinitial_shori\t2010\t0"), std::string::npos) << fx.log_text();
}

TEST_F(Rv6440, DescriptionInPlaceOfTheName) {
  std::string code = add(L{41, 21, "NAME", 500});
  exec(
      "insert into dbr_kszteki (qz_type, qz_ptrcode, qz_chohyo, qz_kamoku, qz_kmcode, qz_kscode, qz_outflg, "
      "qz_tekiflg, qz_tekiyo) values ('0', '1', 41, '0', '" +
      code + "', '', '1', '1', '運転資金として保有する預金であり、その全額が流動資産に属する   ');");
  run();
  EXPECT_EQ(moji("NAME"), nullptr);
  // The stored text ends in three blanks and the lookup wants an exact match, so this also shows
  // that trailing blanks are cut.
  const tr::Record* d = moji("運転資金として保有する預金であり、その全額が流動資産に属する");
  ASSERT_TRUE(d);
  EXPECT_EQ(static_cast<int>(tr::num(*d, "attr")), 0x508001);
  EXPECT_EQ(tr::num(*d, "x"), 2);
  EXPECT_EQ(tr::num(*d, "width"), 36);  // cut at the name width, not fitted
  EXPECT_EQ(tr::num(*d, "place"), 0);
}

TEST_F(Rv6440, NeverShaded) {
  add(L{41, 21, "A", 500});
  // add() does not write qk_ami, so the shading flag is set on the stored lines afterwards, before
  // the call.
  exec("update dbr_kskamoku set qk_ami = '1';");
  run();
  for (auto& k : recs("keisen")) EXPECT_NE(tr::num(k, "kind"), 33);
}

// ---------------------------------------------------------------------------
// Passes and the overflow question
// ---------------------------------------------------------------------------

TEST_F(Rv6440, SplitPassesEachFromANewSheet) {
  setting(4500, 2);
  setenv("NOVIK_ANSWERS", "1 1 1 1", 1);
  add_lines(41, 60);
  add_lines(42, 60);
  add(L{51, 81, "", 0, "0", "0", "0", "0", "K", "3"});
  // two-up, large pages: the assets fill the first sheet, the liabilities
  // start on a second one
  EXPECT_EQ(run(Opt{.layout = 3}), 3);
  EXPECT_EQ(recs("newpage").size(), 1u);
  EXPECT_EQ(page_numbers(), (std::vector<std::string>{"1", "2", "1", "2"}));
  std::vector<int> xs;
  for (auto& o : recs("origin"))
    if (tr::num(o, "y") == 576 + 5 * 120) xs.push_back(static_cast<int>(tr::num(o, "x")));
  EXPECT_EQ(xs, (std::vector<int>{576, 6158, 576, 6158}));
  // each pass asked with its own caption
  std::string log = fx.log_text();
  EXPECT_NE(log.find("財産目録　資産の部"), std::string::npos);
  EXPECT_NE(log.find("財産目録　負債の部"), std::string::npos);
  EXPECT_EQ(asked(), 2);
}

TEST_F(Rv6440, QuestionWhenTheListDoesNotFit) {
  setting(4500, 1);
  setenv("NOVIK_ANSWERS", "1", 1);
  add_lines(41, 50);
  EXPECT_EQ(run(), 2);
  EXPECT_EQ(asked(), 1);
  // The counts take 4 + 2 + 2 + 4 + 2 = 14 bytes in CP932, which leaves 10 blanks before them in
  // the 24-byte field.
  std::string log = fx.log_text();
  // the counts right-aligned in 24 bytes after the name (14 bytes of CP932)
  EXPECT_NE(log.find("\\n" + kMokuroku + std::string(24 - 14, ' ') + "  50行／  48行\\n"), std::string::npos)
      << log;
  EXPECT_EQ(heads_on(1) + heads_on(2), 2);
}

TEST_F(Rv6440, OneAccountLineKeepsTheQuestionAway) {
  setting(4500, 1);
  std::string code = add(L{41, 21, "WITH", 1000});
  add_account(41, code, "111", 300);
  // With this there are 51 statement lines, more than the 48 of a page, so it is the account under
  // the first one that keeps the question away.
  add_lines(41, 50);
  run();
  EXPECT_EQ(asked(), 0);
  EXPECT_NE(moji("A111"), nullptr);
}

TEST_F(Rv6440, DeclinedQuestionEndsWithAnswerLessOne) {
  // In this style the child process runs the test again from its start, set-up included. Answer 2
  // must end it with code 1; code 99 would mean that the module had returned.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  setting(4500, 1);
  add_lines(41, 50);
  EXPECT_EXIT(
      {
        setenv("NOVIK_ANSWERS", "2", 1);
        run();
        std::_Exit(99);
      },
      ::testing::ExitedWithCode(1), "");
}

TEST_F(Rv6440, SplitAsksOnlyThePassWithoutAccounts) {
  setting(4500, 2);
  // One answer more than is asked for. The asset pass has an account and stays silent, so the
  // single question comes from the liabilities.
  setenv("NOVIK_ANSWERS", "1 1", 1);
  std::string code = add(L{41, 21, "ASSET", 1000});
  add_account(41, code, "111", 300);
  add_lines(41, 60);
  add_lines(42, 60);
  run();
  EXPECT_EQ(asked(), 1);
  std::string log = fx.log_text();
  EXPECT_EQ(log.find("財産目録　資産の部"), std::string::npos);
  EXPECT_NE(log.find("財産目録　負債の部"), std::string::npos);
}

TEST_F(Rv6440, SplitSettingZeroIsOnePassWithoutQuestion) {
  setting(4500, 0);
  add_lines(41, 30);
  add_lines(42, 30);
  run();
  EXPECT_EQ(asked(), 0);
  EXPECT_EQ(recs("newpage").size(), 1u);  // 60 lines: two pages
}

// ---------------------------------------------------------------------------
// Page header and page tops
// ---------------------------------------------------------------------------

TEST_F(Rv6440, HeaderStyleThreeStartsTheBodyOnLineFour) {
  // With this style the body moves up one line, from y 1176 to 576 + 4 * 120 = 1056, and the
  // header shows SYS and leaves out CORP.
  setting(3660, 3);
  setting(3910, 2);
  add_lines(41, 3);
  run();
  bool body4 = false;
  for (auto& o : recs("origin"))
    if (tr::num(o, "y") == 576 + 4 * 120) body4 = true;
  EXPECT_TRUE(body4);
  EXPECT_EQ(moji("CORP"), nullptr);
  const tr::Record* sys = moji("SYS");
  ASSERT_TRUE(sys);
  EXPECT_EQ(tr::num(*sys, "y"), 3);
}

TEST_F(Rv6440, SummaryColumnOfKindTwelve) {
  setting(3780, 2);
  setting(3910, 2);
  setting(4530, 2);
  exec("insert or replace into ks_midasi (md_set, md_code, md_text) values (5770, 101, 'S5770');");
  add_lines(41, 3);
  run(Opt{.syskind = 12, .column = 1});
  const tr::Record* corp = moji("CORP");
  ASSERT_TRUE(corp);
  EXPECT_EQ(tr::num(*corp, "y"), 3);
  EXPECT_EQ(moji("SYS"), nullptr);  // never in the summary column
  EXPECT_NE(moji("S5770"), nullptr);
}

TEST_F(Rv6440, KindTwelveCentresTheDateOverTheWidePage) {
  setting(4520, 2);
  add_lines(41, 3);
  run(Opt{.syskind = 12});
  for (auto& r : recs("moji"))
    if (tr::str(r, "text").find("3月31日") != std::string::npos) {
      EXPECT_EQ(tr::num(r, "place"), 4);
      EXPECT_EQ(tr::num(r, "width"), 107);
      // The first text with the end date decides the test; reaching the end of the loop means that
      // none was printed.
      return;
    }
  ADD_FAILURE() << "no date";
}

TEST_F(Rv6440, NotesOnAPageOfTheirOwnStartAtLineZero) {
  add_lines(41, 3);
  add(L{51, 81, "", 0, "0", "0", "0", "0", "", "3"});  // no key: a page of its own
  exec("insert into dat_kskyaku (ky_no, ky_text) values (3, 'NOTE3');");
  run();
  const tr::Record* note = moji("NOTE3");
  ASSERT_TRUE(note);
  EXPECT_EQ(tr::num(*note, "sheet"), 2);
  EXPECT_EQ(tr::num(*note, "x"), 2);
  EXPECT_EQ(tr::num(*note, "width"), 104);
  EXPECT_EQ(heads_on(2), 0);
  bool line0 = false;
  for (auto& o : recs("origin"))
    if (tr::num(o, "y") == 576) line0 = true;
  EXPECT_TRUE(line0);
}

TEST_F(Rv6440, SummaryColumnReadsTheOtherFootnotes) {
  add_lines(41, 2);
  // Number 4 is stored in both footnote tables with different texts, so the printed text tells
  // which table was read.
  add(L{51, 81, "", 0, "0", "0", "0", "0", "K", "4"});
  exec(
      "insert into dat_kssokya (ky_no, ky_text) values (4, 'SOKYA4');"
      "insert into dat_kskyaku (ky_no, ky_text) values (4, 'KYAKU4');");
  run(Opt{.column = 1});
  EXPECT_NE(moji("SOKYA4"), nullptr);
  EXPECT_EQ(moji("KYAKU4"), nullptr);
}

// The sheet position is fixed at 1: after a report that left the first half
// of a two-up sheet in use, the inventory starts a new sheet.
TEST_F(Rv6440, NeverStartsInTheFreeHalfOfASheet) {
  setting(4500, 0);
  add_lines(41, 3);
  // Three lines need one page, so the single new sheet comes from the change of sheet before the
  // inventory, and the body starts at the left edge, x 576.
  EXPECT_EQ(run(Opt{.layout = 2, .prev = 2}), 2);
  EXPECT_EQ(recs("newpage").size(), 1u);
  for (auto& o : recs("origin")) {
    if (tr::num(o, "y") == 576 + 5 * 120) {
      EXPECT_EQ(tr::num(o, "x"), 576);
    }
  }
  // the date alone: no period-from text in the header
  for (auto& r : recs("moji")) EXPECT_EQ(tr::str(r, "text").find("4月"), std::string::npos);
}

TEST_F(Rv6440, NothingToPrintKeepsThePreviousResult) {
  EXPECT_EQ(run(Opt{.layout = 2, .prev = 3}), 3);
  EXPECT_TRUE(recs("newpage").empty());
}

TEST_F(Rv6440, ListsAreFreedAfterTheCall) {
  std::string code = add(L{41, 21, "WITH", 1000});
  add_account(41, code, "111", 300);
  run();
  // The printed account proves that the lists were filled during the call; without it the null
  // pointers below would say nothing.
  EXPECT_NE(moji("A111"), nullptr);
  const rv6440::Inventory& inv = rv6440::module_inventory();
  EXPECT_EQ(inv.list, nullptr);
  EXPECT_EQ(inv.count, 0);
  EXPECT_EQ(inv.notes, nullptr);
  EXPECT_EQ(get_shuzai_ptr(), nullptr);
  EXPECT_EQ(get_hojo_ptr(), nullptr);
}

}  // namespace
