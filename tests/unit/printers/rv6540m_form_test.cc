// Matching statements against the fixed form: acceptance and refusal, the
// occurrence counters, filler lines, the spread of the vertical headings,
// the rules closing the heading columns and the 指導指針 pattern.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fixture.h"
#include "novrdb.h"
#include "novrps.h"
#include "rv6540m.h"
#include "trace_session.h"

namespace tr = novik::trace;
using namespace rv6540m;

namespace {

DBR_KSKAMOKU line(int kind, int level, int part = 22, const char* outsen = "0") {
  DBR_KSKAMOKU l{};
  l.qk_type[0] = '0';
  l.qk_ptrcode[0] = '1';
  l.qk_chohyo = static_cast<short>(part);
  l.qk_seisitu = static_cast<short>(kind);
  l.qk_golevel = static_cast<short>(level);
  l.qk_out[0] = '1';
  l.qk_mout[0] = '1';
  l.qk_outsen[0] = outsen[0];
  l.qk_michi = 5;
  snprintf(l.qk_kaipage, sizeof l.qk_kaipage, "K%d", kind);
  return l;
}

DBR_KSKAMOKU acct() {
  return line(11, 0);
}

// One section of 5070: account, (61, 9), account, (61, 9), (61, 12).
void section(std::vector<DBR_KSKAMOKU>& v) {
  v.push_back(acct());
  v.push_back(line(61, 9));
  v.push_back(acct());
  v.push_back(line(61, 9));
  v.push_back(line(61, 12));
}

std::vector<DBR_KSKAMOKU> fund_statement(int sections) {
  std::vector<DBR_KSKAMOKU> v;
  for (int i = 0; i < sections; ++i) section(v);
  v.push_back(line(61, 14));
  v.push_back(line(61, 16));
  v.push_back(line(81, 0, 32));
  return v;
}

// A heading table of the service's two-character heading at every index
// (the texts themselves are the service's).
struct Headings {
  TATE_MIDASI t[11];
  Headings(bool outer_too) {
    const TATE_MIDASI* s = RsbGetTateMidasi();
    for (int i = 0; i < 11; ++i) {
      t[i] = s[0];
      if (!outer_too && i >= 2) t[i] = TATE_MIDASI{const_cast<char*>(""), 0};
    }
  }
};

struct Matched {
  int rc;
  Form f;
};

Matched check(std::vector<DBR_KSKAMOKU>& lines, int report, int setting, const TATE_MIDASI* tate,
              int shido = 0) {
  Matched m{};
  set_form(m.f, report, setting, shido, tate);
  m.f.lines = lines.data();
  m.f.count = static_cast<int>(lines.size());
  m.rc = chk_kotei_form(m.f);
  return m;
}

TEST(FixedFormMatch, AcceptsOrRefusesByTheLandmarks) {
  Headings h(true);
  struct Case {
    const char* name;
    int sections;
    bool drop_first_balance;
    int setting;
    int rc;
  } cases[] = {
      {"four sections from entry 0", 4, false, 2, KOTEI_BUILT},
      {"first section balance missing", 4, true, 2, KOTEI_REFUSED},
      {"three sections from entry 3", 3, false, 1, KOTEI_BUILT},
      {"three sections from entry 0", 3, false, 2, KOTEI_REFUSED},
  };
  for (const Case& c : cases) {
    auto lines = fund_statement(c.sections);
    if (c.drop_first_balance) lines.erase(lines.begin() + 4);
    Matched m = check(lines, 5070, c.setting, h.t);
    EXPECT_EQ(m.rc, c.rc) << c.name;
    if (c.rc == KOTEI_BUILT) {
      ASSERT_NE(m.f.prn, nullptr) << c.name;
      // the sentinel after the last print line
      EXPECT_EQ(m.f.prn[m.f.prn_count].line.qk_seisitu, 0) << c.name;
      int matched = 0;
      for (int i = 0; i < m.f.prn_count; ++i) matched += m.f.prn[i].gyo.entry >= 0;
      EXPECT_EQ(matched, c.setting == 2 ? 14 : 11) << c.name;
    } else {
      EXPECT_EQ(m.f.prn, nullptr) << c.name;
    }
    free_print_lines(m.f);
  }
}

TEST(FixedFormMatch, ThirdLevelNineBeforeTheBalanceStaysUnmatched) {
  Headings h(true);
  std::vector<DBR_KSKAMOKU> v;
  v.push_back(line(61, 9));
  v.push_back(line(61, 9));
  v.push_back(line(61, 9, 22, "3"));  // the third one
  v.push_back(line(61, 12));
  for (int i = 0; i < 3; ++i) section(v);
  v.push_back(line(61, 14));
  v.push_back(line(61, 16));
  Matched m = check(v, 5070, 2, h.t);
  ASSERT_EQ(m.rc, KOTEI_BUILT);
  std::vector<int> entries;
  std::vector<char> flags;
  for (int i = 0; i < m.f.prn_count; ++i) {
    if (m.f.prn[i].line.qk_seisitu == KIND_RULE) continue;  // fillers
    entries.push_back(m.f.prn[i].gyo.entry);
    flags.push_back(m.f.prn[i].gyo.rule_flag[0]);
  }
  ASSERT_GE(entries.size(), 4u);
  EXPECT_EQ(entries[0], 0);
  EXPECT_EQ(entries[1], 1);
  EXPECT_EQ(entries[2], -1);
  EXPECT_EQ(flags[2], '3');  // its own rule flag
  EXPECT_EQ(entries[3], 2);
  EXPECT_EQ(flags[3], '2');  // matched
  free_print_lines(m.f);
}

TEST(FixedFormMatch, LevelOutsideTheCountersNeverMatches) {
  Headings h(true);
  auto lines = fund_statement(4);
  lines.insert(lines.begin(), line(61, 25));
  lines.insert(lines.begin(), line(61, -3));
  Matched m = check(lines, 5070, 2, h.t);
  EXPECT_EQ(m.rc, KOTEI_BUILT);
  EXPECT_EQ(m.f.prn[0].gyo.entry, -1);
  free_print_lines(m.f);
}

// Block 0 from entry 3: a bare inner group (rows 1), an inner group of ten
// rows, then two more short sections. Heading 0 and 1 have two characters,
// the outer headings none.
std::vector<DBR_KSKAMOKU> filler_statement() {
  std::vector<DBR_KSKAMOKU> v;
  v.push_back(line(61, 9));
  for (int i = 0; i < 9; ++i) v.push_back(acct());
  v.push_back(line(61, 9));
  v.push_back(line(61, 12));
  for (int s = 0; s < 2; ++s) {
    v.push_back(acct());
    v.push_back(acct());
    v.push_back(line(61, 9));
    v.push_back(acct());
    v.push_back(acct());
    v.push_back(line(61, 9));
    v.push_back(line(61, 12));
  }
  v.push_back(line(61, 14));
  v.push_back(line(61, 16));
  return v;
}

TEST(FixedFormMatch, FillersAndHeadingSpread) {
  Headings h(false);
  auto lines = filler_statement();
  Matched m = check(lines, 5070, 1, h.t);
  ASSERT_EQ(m.rc, KOTEI_BUILT);
  Form& f = m.f;
  // one filler before the bare group's line, with the walk's rule x
  ASSERT_GE(f.prn_count, 2);
  EXPECT_EQ(f.prn[0].line.qk_seisitu, KIND_RULE);
  EXPECT_EQ(f.prn[0].gyo.entry, -1);
  EXPECT_EQ(f.prn[0].gyo.print_flag[0], '1');
  EXPECT_EQ(f.prn[0].line.qk_chohyo, 22);
  EXPECT_DOUBLE_EQ(f.prn[0].gyo.rule_x, 8.0);
  EXPECT_EQ(f.prn[1].gyo.entry, 3);
  const KOTEI_FORM* T = f.tbl[0];
  EXPECT_EQ(T[3].rows, 2);
  EXPECT_EQ(T[3].gap, 0);
  EXPECT_EQ(T[3].top, 0);
  EXPECT_EQ(T[4].rows, 10);
  EXPECT_EQ(T[4].gap, 2);
  EXPECT_EQ(T[4].top, 3);
  // the line after an inner landmark starts right of the outer column
  EXPECT_DOUBLE_EQ(f.prn[2].gyo.rule_x, 4.5);
  // group keys of lines below kind 71 are emptied
  EXPECT_EQ(f.prn[2].line.qk_kaipage[0], 0);
  // indentation is qk_michi - 3
  EXPECT_EQ(f.prn[2].gyo.indentation, 2);

  printers_test::TraceSession ts;
  for (int i = 0; i < f.prn_count; ++i) prn_kotei_sen(f, f.prn[i], LinePos{2.0f + i, 4.0f + i, 1000.0f});
  std::vector<double> inner_rows;
  for (auto& r : ts.records("moji"))
    if (tr::num(r, "x") == 4.5) inner_rows.push_back(tr::num(r, "by"));
  // group 1 (rows 2, 3): C = 0, 1; group 2 (rows 4 to 13): C = 3, 6
  ASSERT_GE(inner_rows.size(), 4u);
  EXPECT_EQ(inner_rows[0], 2.0);
  EXPECT_EQ(inner_rows[1], 3.0);
  EXPECT_EQ(inner_rows[2], 7.0);
  EXPECT_EQ(inner_rows[3], 10.0);
  // the inner column closes at each inner landmark, from its start row
  std::vector<std::pair<double, double>> inner_rules;
  for (auto& r : ts.records("keisen"))
    if (tr::num(r, "x1") == 8.0) inner_rules.push_back({tr::num(r, "y1"), tr::num(r, "y2")});
  ASSERT_GE(inner_rules.size(), 2u);
  EXPECT_EQ(inner_rules[0], std::make_pair(2.0, 4.0));
  EXPECT_EQ(inner_rules[1], std::make_pair(4.0, 14.0));
  free_print_lines(f);
}

// Entries 1 and 2 share their target: the outer heading's fillers go before
// the same line as the inner one's.
TEST(FixedFormMatch, SharedTargetTakesBothFillers) {
  const TATE_MIDASI* tate = RsbGetTateMidasi();
  const int inner = tate[1].count, outer = tate[2].count;
  ASSERT_GT(outer, 3 + 2 * inner);
  std::vector<DBR_KSKAMOKU> v;
  v.push_back(line(61, 9));
  v.push_back(line(61, 9));
  v.push_back(line(61, 12));
  for (int i = 0; i < 3; ++i) section(v);
  v.push_back(line(61, 14));
  v.push_back(line(61, 16));
  Matched m = check(v, 5070, 2, tate);
  ASSERT_EQ(m.rc, KOTEI_BUILT);
  // the blank lines right before entry 1's line
  int fillers_before_e1 = 0;
  int i1 = 0;
  while (m.f.prn[i1].gyo.entry != 1) ++i1;
  for (int i = i1 - 1; i >= 0 && m.f.prn[i].line.qk_seisitu == KIND_RULE; --i) ++fillers_before_e1;
  const int inner_fill = tate[1].count - 1;
  const int outer_rows = 1 + (1 + tate[0].count - 1) + (1 + inner_fill);
  EXPECT_EQ(fillers_before_e1, inner_fill + (outer - outer_rows));
  EXPECT_EQ(m.f.tbl[0][2].rows, outer);
  free_print_lines(m.f);
}

TEST(FixedFormMatch, PageEndClosesTheOpenColumns) {
  Headings h(false);
  auto lines = filler_statement();
  Matched m = check(lines, 5070, 1, h.t);
  ASSERT_EQ(m.rc, KOTEI_BUILT);
  printers_test::TraceSession ts;
  // the third print line (an account inside the second inner group) ends the page
  prn_kotei_sen(m.f, m.f.prn[0], LinePos{2.0f, 59.0f, 62.0f});
  prn_kotei_sen(m.f, m.f.prn[1], LinePos{3.0f, 60.0f, 62.0f});
  prn_kotei_sen(m.f, m.f.prn[2], LinePos{4.0f, 61.0f, 62.0f});
  auto rules = ts.records("keisen");
  // inner at the landmark (row 3), then inner and outer at the page end (row 4)
  ASSERT_EQ(rules.size(), 3u);
  EXPECT_EQ(tr::num(rules[1], "x1"), 8.0);
  EXPECT_EQ(tr::num(rules[1], "y1"), 4.0);
  EXPECT_EQ(tr::num(rules[1], "y2"), 5.0);
  EXPECT_EQ(tr::num(rules[2], "x1"), 4.5);
  EXPECT_EQ(tr::num(rules[2], "y1"), 2.0);
  new_page_rows(m.f);
  EXPECT_EQ(m.f.outer_row, 2.0f);
  EXPECT_EQ(m.f.inner_row, 2.0f);
  free_print_lines(m.f);
}

TEST(FixedFormMatch, ExpectedEntryPastTheBlockIsLogged) {
  Headings h(true);
  printers_test::TraceSession ts;
  Form f{};
  set_form(f, 5070, 2, 0, h.t);
  f.expected = 17;
  KOTEI_LINE p{};
  p.gyo.entry = -1;
  prt_tate_midasi(f, p, 2.0f);
  EXPECT_NE(ts.log_text().find("rv6540m\tprt_tate_midasi\tidx"), std::string::npos);
  EXPECT_TRUE(ts.records("moji").empty());
}

TEST(FixedFormMatch, GetMojiN) {
  const std::string two = "\x8e\xfb\x93\xfc";  // 収入
  struct Case {
    std::string text;
    int n;
    std::string want;
  } cases[] = {
      {two, 2, "\x93\xfc"},
      {two, 3, ""},
      {"\x82\x60"
       "B",
       2, "B"},  // ＡB
      {"\x82\x60"
       "B",
       1, "\x82\x60"},
      {"", 1, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(get_moji_n(c.text.c_str(), c.n), c.want) << c.n;
}

// Block 1 (5090) with a (61, 17) line between entries 13 and 14.
std::vector<DBR_KSKAMOKU> stock_statement() {
  std::vector<DBR_KSKAMOKU> v;
  for (int s = 0; s < 3; ++s) {
    v.push_back(line(61, 9, 23));
    v.push_back(line(61, 9, 23));
    v.push_back(line(61, 12, 23));
  }
  v.push_back(line(61, 14, 23));
  v.push_back(line(61, 9, 23));
  v.push_back(line(61, 9, 23));
  v.push_back(line(61, 12, 23));
  v.push_back(line(61, 15, 23));
  v.push_back(line(21, 0, 23));
  v.push_back(line(61, 17, 23));
  v.push_back(line(61, 18, 23));
  return v;
}

TEST(FixedFormMatch, GuidelinePattern) {
  novik::fixture::Corp fx;
  ASSERT_TRUE(fx.ok()) << fx.error();
  // 指導指針 in the name of pattern 1, not in pattern 2
  ASSERT_TRUE(fx.exec("ofc01",
                      "insert into dbr_ksshuptr (qp_type, qp_ptrcode, qp_name) values "
                      "('0', '1', '新公益法人会計基準（指導指針）'), ('0', '2', '標準');"));
  ASSERT_EQ(RdbConnect(novik::fixture::Corp::name("ofc01").c_str()), 0);
  EXPECT_EQ(chk_shido_shishin("0", "1"), 1);
  EXPECT_EQ(chk_shido_shishin("0", "2"), 0);
  RdbRelease();

  Headings h(true);
  for (int shido : {1, 0}) {
    auto lines = stock_statement();
    Matched m = check(lines, 5090, 2, h.t, shido);
    ASSERT_EQ(m.rc, KOTEI_BUILT) << shido;
    bool seen17 = false;
    char between = 0;
    for (int i = 0; i < m.f.prn_count; ++i) {
      const KOTEI_LINE& p = m.f.prn[i];
      if (p.line.qk_seisitu == KIND_61 && p.line.qk_golevel == 17) {
        seen17 = true;
        EXPECT_EQ(p.gyo.rule_flag[0], '2');
      }
      if (p.line.qk_seisitu == 21) between = p.gyo.rule_flag[0];
    }
    EXPECT_EQ(seen17, shido == 0);
    EXPECT_EQ(between, shido ? '1' : '0');
    EXPECT_EQ(m.f.tbl[1][14].flag, shido ? 3 : 2);
    free_print_lines(m.f);
  }
}

}  // namespace
