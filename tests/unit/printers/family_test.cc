// The print-helper family on its own: sheet slots, pitch, fitting, the line
// loop's breaks, names and amount texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "novik_util.h"
#include "novikwin.h"
#include "novrsb.h"
#include "print_family.h"
#include "trace_session.h"

using printers_test::TraceSession;
namespace tr = novik::trace;

namespace {

const std::string kMark = "\x81\xa2";  // the minus mark
const std::string kA = "\x82\xa0";     // a double-byte character

// A stand-in module shaped like the account statements, its line hooks
// recording what the loop prints.
void hook_set(pf::State&, pf::LineWork&, const pf::Line&, const pf::Line&, const pf::Line&, const pf::Line&,
              int);
void hook_prn(pf::State& st, pf::LineWork&, const pf::Line& line, int);
void hook_sen(pf::State& st, pf::LineWork&, const pf::Line& rule, const pf::Line& before);

pf::Module standin() {
  pf::Module m;
  m.id = "pftest";
  for (int l = 0; l < 2; ++l)
    for (int t = 0; t < 4; ++t) {
      m.origin_x[l][0][t] = 576;
      m.origin_x[l][1][t] = l ? (t == 2 ? 6144 : 6158) : 5328;
    }
  m.set_gyo = hook_set;
  m.prn_gyo = hook_prn;
  m.prn_sen_gyo = hook_sen;
  return m;
}
const pf::Module kStandIn = standin();

pf::State make_state(const pf::Module& m = kStandIn) {
  pf::State st(m);
  std::strcpy(st.minus, kMark.c_str());
  return st;
}

// The bottom rule of the stand-in: weight 8 from column 1 to 108.
const PRT_KEISEN kBottom{16, 0, 1.0f, 1.0f, 1.0f, 1.0f, 8, 1, 0.0f, 0};
const pf::SenIti kBottomPos[5] = {{{1, 1}, {108, 108}, {1, 1}, {0, 0}},
                                  {{1, 1}, {108, 108}, {1, 1}, {0, 0}},
                                  {{1, 1}, {108, 108}, {1, 1}, {0, 0}},
                                  {{1, 1}, {108, 108}, {1, 1}, {0, 0}},
                                  {{1, 1}, {108, 108}, {1, 1}, {0, 0}}};
pf::Module with_bottom() {
  pf::Module m = standin();
  m.bottom_tpl = &kBottom;
  m.bottom_pos = kBottomPos;
  return m;
}
const pf::Module kWithBottom = with_bottom();

DBR_KSKAMOKU make_line(short part, short kind, const char* key = "", const char* code = "") {
  DBR_KSKAMOKU l{};
  l.qk_chohyo = part;
  l.qk_seisitu = kind;
  std::strncpy(l.qk_kaipage, key, sizeof l.qk_kaipage - 1);
  std::strncpy(l.qk_kscode, code, sizeof l.qk_kscode - 1);
  return l;
}

std::string pad(const std::string& s, int w) {
  return s.size() >= static_cast<size_t>(w) ? s : std::string(w - s.size(), ' ') + s;
}

// ---------------------------------------------------------------------------
// Sheet matrix: layout x sheet-position setting x previous result
// ---------------------------------------------------------------------------

struct SheetCase {
  int layout, s, prev;
  bool eject;  // PrtNewPage before the first page
  int slot;    // first slot
  int origin;  // body origin x of the first page
};

class SheetMatrix : public ::testing::TestWithParam<SheetCase> {};

TEST_P(SheetMatrix, FirstPagePlacement) {
  const SheetCase c = GetParam();
  TraceSession ts;
  pf::State st = make_state();
  pf::set_prt_men(st, c.layout, c.prev, c.s);
  pf::set_gyo_limit(st);
  st.pages = 0;
  pf::new_page(st, 0);
  EXPECT_EQ(ts.records("newpage").size(), c.eject ? 1u : 0u);
  EXPECT_EQ(st.slot, c.slot);
  EXPECT_EQ(pf::origin_x(st), c.origin);
  EXPECT_EQ(pf::result(st), c.slot + 2);
}

INSTANTIATE_TEST_SUITE_P(Layouts, SheetMatrix,
                         ::testing::Values(
                             // one-up: the setting does not matter
                             SheetCase{0, 1, 4, false, 0, 576}, SheetCase{0, 2, 2, true, 0, 576},
                             SheetCase{1, 3, 4, false, 0, 576}, SheetCase{1, 1, 2, true, 0, 576},
                             // two-up, new sheet
                             SheetCase{2, 1, 2, true, 0, 576}, SheetCase{2, 1, 3, true, 0, 576},
                             SheetCase{2, 1, 4, false, 0, 576},
                             // two-up, always a second half
                             SheetCase{2, 2, 2, false, 1, 5328}, SheetCase{2, 2, 3, true, 1, 5328},
                             SheetCase{3, 2, 4, false, 1, 6158},
                             // two-up, the free half when there is one
                             SheetCase{3, 3, 2, false, 1, 6158}, SheetCase{3, 3, 3, true, 0, 576},
                             SheetCase{2, 3, 4, false, 0, 576}));

TEST(Sheet, ThreePagesFromTheSecondHalf) {
  TraceSession ts;
  pf::State st = make_state();
  pf::set_prt_men(st, 2, 2, 2);
  pf::set_gyo_limit(st);
  st.pages = 0;
  std::vector<int> slots;
  for (int i = 0; i < 3; ++i) {
    pf::new_page(st, 0);
    slots.push_back(st.slot);
  }
  EXPECT_EQ(slots, (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(pf::result(st), 3);
  EXPECT_EQ(ts.records("newpage").size(), 1u);
}

TEST(Sheet, OtherSettingKeepsThePreviousFlag) {
  pf::State st = make_state();
  pf::set_prt_men(st, 2, 4, 2);
  EXPECT_TRUE(st.start2);
  pf::set_prt_men(st, 2, 4, 0);
  EXPECT_TRUE(st.start2);
  pf::set_prt_men(st, 2, 4, 1);
  pf::set_prt_men(st, 2, 4, 7);
  EXPECT_FALSE(st.start2);
  pf::set_prt_men(st, 0, 4, 2);  // one-up always clears it
  EXPECT_FALSE(st.start2);
}

TEST(Sheet, BodyLimitsAndBreak) {
  for (int layout : {0, 1}) {
    TraceSession ts;
    pf::State st = make_state();
    pf::set_prt_men(st, layout, 4, 1);
    pf::set_gyo_limit(st);
    const int cap = layout == 1 ? 57 : 48;
    EXPECT_EQ(st.capacity, cap);
    st.pages = 0;
    pf::new_page(st, 0);
    for (int i = 0; i < cap - 1; ++i) pf::next_gyo(st);
    EXPECT_EQ(st.pages, 1);
    pf::next_gyo(st);  // the line after the last body line
    EXPECT_EQ(st.pages, 2);
    EXPECT_FLOAT_EQ(st.cur_line, 5.0f);
    EXPECT_FLOAT_EQ(st.row, 1.0f);
  }
}

TEST(Sheet, BodyCountingBothEnds) {
  // a body from line 8 to line 62 that holds both: 55 lines with data, a
  // page of footnotes from its line 0 holds 62
  pf::Module m = standin();
  m.first_line = 8.0f;
  m.last_line[0] = m.last_line[1] = 62.0f;
  m.capacity_extra = 1;
  pf::State st = make_state(m);
  pf::set_prt_men(st, 1, 4, 1);
  pf::set_gyo_limit(st);
  EXPECT_EQ(st.capacity, 55);
  pf::Fit fit;
  fit.data = 3;
  EXPECT_EQ(pf::pass_capacity(st, fit), 55);
  fit.data = 0;
  EXPECT_EQ(pf::pass_capacity(st, fit), 62);
}

TEST(Sheet, BottomRuleClosesThePage) {
  TraceSession ts;
  pf::State st = make_state(kWithBottom);
  pf::set_prt_men(st, 0, 4, 1);
  pf::set_gyo_limit(st);
  st.pages = 0;
  pf::new_page(st, 1);  // at the top: no rule
  EXPECT_TRUE(ts.records("keisen").empty());
  pf::next_gyo(st);
  pf::next_gyo(st);
  pf::new_page(st, 1);
  auto k = ts.records("keisen");
  ASSERT_EQ(k.size(), 1u);
  EXPECT_EQ(tr::num(k[0], "weight"), 8);
  EXPECT_EQ(tr::num(k[0], "x1"), 1);
  EXPECT_EQ(tr::num(k[0], "x2"), 108);
  EXPECT_EQ(tr::num(k[0], "y1"), 2);
  EXPECT_EQ(tr::num(k[0], "by"), 2);  // row 3 - 1
}

TEST(Pitch, FontOffsetFollowsThePitch) {
  TraceSession ts;
  pf::State st = make_state();
  for (int p : {120, 130, 150, 192}) pf::set_font_pitch(st, p);
  std::vector<int> offsets;
  for (auto& r : ts.records("font"))
    if (tr::str(r, "name") == "PrtSetFontSpace")
      offsets.push_back(static_cast<int>(r.at("args").arr.at(3).num));
  EXPECT_EQ(offsets, (std::vector<int>{12, 17, 27, 48}));
}

// Font 3's pitch calls are bracketed by selecting it and then font 1.
TEST(Pitch, FontThreeCallsInOrder) {
  TraceSession ts;
  pf::font3_pitch_calls(632);
  std::vector<std::string> names;
  for (auto& r : ts.records("font")) names.push_back(tr::str(r, "name"));
  EXPECT_EQ(names, (std::vector<std::string>{"PrtSelectFont", "PrtSetFontSpace", "PrtSetFontScale",
                                             "PrtMakeFont", "PrtSelectFont"}));
  int space = -1;
  for (auto& r : ts.records("font"))
    if (tr::str(r, "name") == "PrtSetFontSpace") space = static_cast<int>(r.at("args").arr.at(3).num);
  EXPECT_EQ(space, 268);
}

// ---------------------------------------------------------------------------
// Fitting a pass
// ---------------------------------------------------------------------------

struct FitCase {
  int data, foot, trail;
  int pitch;
  bool page_numbers;
};

class PassFitting : public ::testing::TestWithParam<FitCase> {};

TEST_P(PassFitting, StretchesShortStatements) {
  const FitCase c = GetParam();
  pf::State st = make_state();
  pf::set_prt_men(st, 0, 4, 1);
  pf::set_gyo_limit(st);
  std::vector<DBR_KSKAMOKU> lines;
  for (int i = 0; i < c.data; ++i) lines.push_back(make_line(22, 11));
  for (int i = 0; i < c.foot; ++i) lines.push_back(make_line(32, 81, "K"));
  for (int i = 0; i < c.trail; ++i) lines.push_back(make_line(32, 81));
  lines.push_back(DBR_KSKAMOKU{});
  pf::Fit fit;
  pf::Fitting f = pf::set_gyo_pitch(st, pf::line_source(lines.data(), static_cast<int>(lines.size()) - 1),
                                    fit, false, "", "");
  EXPECT_EQ(st.pitch, c.pitch);
  EXPECT_EQ(f.page_numbers, c.page_numbers);
}

INSTANTIATE_TEST_SUITE_P(Counts, PassFitting,
                         ::testing::Values(FitCase{24, 0, 0, 240, false}, FitCase{30, 0, 0, 192, false},
                                           FitCase{40, 0, 0, 144, false}, FitCase{48, 0, 0, 120, false},
                                           FitCase{60, 0, 0, 120, true}, FitCase{20, 4, 0, 240, false},
                                           // footnotes only: the body is the whole page
                                           FitCase{0, 0, 12, 530, false}, FitCase{0, 0, 0, 120, false}));

// A print list may hold elements of a data part that are no data lines (a
// total left unprinted): the source says which count.
TEST(PassFitting, DataLinesAsTheSourceNamesThem) {
  std::vector<DBR_KSKAMOKU> lines;
  for (int i = 0; i < 6; ++i) lines.push_back(make_line(22, 11, "", i % 2 ? "0" : "1"));
  lines.push_back(make_line(32, 81, "K"));
  lines.push_back(DBR_KSKAMOKU{});
  pf::LineSource src = pf::line_source(lines.data(), 7);
  src.is_data = [](const void* e) { return static_cast<const DBR_KSKAMOKU*>(e)->qk_kscode[0] == '1'; };
  pf::Fit fit;
  pf::cnt_gyo_kind(make_state(), src, fit);
  EXPECT_EQ(fit.data, 3);
  EXPECT_EQ(fit.k81, 1);
  EXPECT_EQ(fit.total, 4);
}

TEST(PassFitting, CountsStopAtTheTrailingBlankKeys) {
  std::vector<DBR_KSKAMOKU> lines = {make_line(1, 11),        make_line(2, 11),  make_line(12, 81, "K1"),
                                     make_line(12, 11, "K1"), make_line(12, 81), make_line(12, 81, "K2"),
                                     DBR_KSKAMOKU{}};
  pf::Fit fit;
  pf::cnt_gyo_kind(make_state(), pf::line_source(lines.data(), 6), fit);
  EXPECT_EQ(fit.data, 2);
  EXPECT_EQ(fit.k81, 1);
  EXPECT_EQ(fit.foot, 1);
  EXPECT_EQ(fit.trail, 2);
  EXPECT_EQ(fit.total, 4);
}

TEST(Overflow, QuestionText) {
  const std::string name = "\x8e\xfb\x8e\x78";  // 収支
  std::string t = pf::over_text(name.c_str(), 49, 48, 8);
  const std::string counts = "  49\x8d\x73\x81\x5e  48\x8d\x73";
  const std::string cols = "\x8f\x6f\x97\xcd\x8d\x73\x90\x94\x81\x5e\x82\x50\x95\xc5\x8d\x73\x90\x94";
  std::string expect_line2 = std::string(name.size() + 8, ' ') + cols + "\n";
  std::string expect_line3 = name + pad(counts, 24) + "\n";
  EXPECT_NE(t.find("\n\n" + expect_line2 + expect_line3 + "\n"), std::string::npos) << t;
  EXPECT_EQ(t.back(), '\n');
  // a percent sign in a name is text, not a directive
  std::string p = pf::over_text("%s%d", 2, 1, 8);
  EXPECT_NE(p.find("%s%d"), std::string::npos);
}

pf::LineSource pass_of(std::vector<DBR_KSKAMOKU>& lines, int n) {
  lines.assign(static_cast<size_t>(n), make_line(22, 11));
  lines.push_back(DBR_KSKAMOKU{});
  return pf::line_source(lines.data(), n);
}

// The decline policy: the family returns the answer, the module acts on it.
struct DeclineCase {
  const char* answers;
  int lines;
  pf::Decline policy;
  pf::OverAnswer::Action action;
  int code;
  bool asked;
};

class OverflowAnswer : public ::testing::TestWithParam<DeclineCase> {};

TEST_P(OverflowAnswer, ByTheModulesPolicy) {
  const DeclineCase c = GetParam();
  TraceSession ts;
  setenv("NOVIK_ANSWERS", c.answers, 1);
  novik::win::reset();
  pf::Module m = standin();
  m.decline = c.policy;
  pf::State st = make_state(m);
  pf::set_prt_men(st, 0, 4, 1);
  pf::set_gyo_limit(st);
  std::vector<DBR_KSKAMOKU> lines;
  pf::Fit fit;
  pf::Fitting f = pf::set_gyo_pitch(st, pass_of(lines, c.lines), fit, true, "x", "t");
  unsetenv("NOVIK_ANSWERS");
  EXPECT_EQ(f.over.action, c.action);
  EXPECT_EQ(f.over.code, c.code);
  EXPECT_EQ(ts.log_text().find("RsbAskMsg") != std::string::npos, c.asked);
  EXPECT_EQ(f.page_numbers, c.lines > 48);
  EXPECT_EQ(st.pitch, 120);
}

INSTANTIATE_TEST_SUITE_P(Policies, OverflowAnswer,
                         ::testing::Values(
                             // 48 lines fit: no question whatever the answer would be
                             DeclineCase{"2", 48, pf::Decline::ExitAnswer, pf::OverAnswer::GoOn, 0, false},
                             // answer 1 goes on over several pages
                             DeclineCase{"1", 49, pf::Decline::ExitAnswer, pf::OverAnswer::GoOn, 0, true},
                             DeclineCase{"1", 49, pf::Decline::EndReport, pf::OverAnswer::GoOn, 0, true},
                             // declined: answer - 1, 420, or the report loop ends
                             DeclineCase{"2", 49, pf::Decline::ExitAnswer, pf::OverAnswer::Exit, 1, true},
                             DeclineCase{"2", 49, pf::Decline::Exit420, pf::OverAnswer::Exit, 420, true},
                             DeclineCase{"2", 49, pf::Decline::EndReport, pf::OverAnswer::EndReport, 0,
                                         true}));

// ---------------------------------------------------------------------------
// The line loop: look-ahead, keep-together, footer and rule-only lines
// ---------------------------------------------------------------------------

struct Printed {
  int index;
  int page;
  float line;
  bool rule;
};
std::vector<Printed> g_printed;
const DBR_KSKAMOKU* g_base = nullptr;

void hook_set(pf::State&, pf::LineWork&, const pf::Line&, const pf::Line&, const pf::Line&, const pf::Line&,
              int) {}
void hook_prn(pf::State& st, pf::LineWork&, const pf::Line& line, int) {
  pf::page_top(st, line);
  g_printed.push_back({static_cast<int>(line.k - g_base), st.pages, st.cur_line, false});
}
std::vector<const DBR_KSKAMOKU*> g_sen_before;  // the line before each rule-only line
void hook_sen(pf::State& st, pf::LineWork&, const pf::Line& rule, const pf::Line& before) {
  g_sen_before.push_back(before.k);
  g_printed.push_back({static_cast<int>(rule.k - g_base), st.pages, st.cur_line, true});
}

std::vector<Printed> run_loop(std::vector<DBR_KSKAMOKU>& lines, TraceSession&, pf::State& st) {
  lines.push_back(DBR_KSKAMOKU{});
  g_printed.clear();
  g_sen_before.clear();
  g_base = lines.data();
  pf::set_prt_men(st, 0, 4, 1);
  pf::set_gyo_limit(st);
  st.pages = 0;
  pf::prn_kamoku_loop(st, pf::line_source(lines.data(), static_cast<int>(lines.size()) - 1));
  return g_printed;
}

const Printed* find(const std::vector<Printed>& v, int index) {
  for (auto& p : v)
    if (p.index == index) return &p;
  return nullptr;
}

TEST(LineLoop, GroupThatWouldCrossThePageEndStartsANewPage) {
  TraceSession ts;
  pf::State st = make_state(kWithBottom);
  std::vector<DBR_KSKAMOKU> lines;
  for (int i = 0; i < 40; ++i) lines.push_back(make_line(22, 11));
  for (int i = 0; i < 8; ++i) lines.push_back(make_line(22, 11, "G1"));
  lines.push_back(make_line(22, 11, "G1", "G1"));  // closes the group: would land on line 53
  lines.push_back(make_line(22, 11));
  auto p = run_loop(lines, ts, st);
  ASSERT_EQ(p.size(), 50u);
  EXPECT_EQ(find(p, 39)->page, 1);
  EXPECT_EQ(find(p, 40)->page, 2);
  EXPECT_FLOAT_EQ(find(p, 40)->line, 5.0f);
  EXPECT_EQ(find(p, 48)->page, 2);
  // the statement page closes with its bottom rule
  auto k = ts.records("keisen");
  ASSERT_EQ(k.size(), 1u);
  EXPECT_EQ(tr::num(k[0], "by"), 40);
}

TEST(LineLoop, GroupThatFitsStaysAndLongGroupFlows) {
  TraceSession ts;
  pf::State st = make_state();
  std::vector<DBR_KSKAMOKU> lines;
  for (int i = 0; i < 39; ++i) lines.push_back(make_line(22, 11));
  for (int i = 0; i < 8; ++i) lines.push_back(make_line(22, 11, "G1"));
  lines.push_back(make_line(22, 11, "G1", "G1"));                         // last body line: fits
  for (int i = 0; i < 60; ++i) lines.push_back(make_line(22, 11, "G2"));  // longer than a page
  lines.push_back(make_line(22, 11, "G2", "G2"));
  auto p = run_loop(lines, ts, st);
  EXPECT_EQ(find(p, 47)->page, 1);
  EXPECT_FLOAT_EQ(find(p, 47)->line, 52.0f);
  EXPECT_EQ(find(p, 48)->page, 2);  // the page is full anyway
  EXPECT_FLOAT_EQ(find(p, 48)->line, 5.0f);
  EXPECT_EQ(find(p, 96)->page, 3);  // the long group flows on
  EXPECT_EQ(st.pages, 3);
}

// A group without a closing line (its key names no line of the pass) ends
// on the pass's last line or on the line before a footer: it stays when
// that line is on the page, down to the last body line.
struct OpenGroupCase {
  int plain;         // ungrouped statement lines first
  int grouped;       // lines of the group "K"
  short part, kind;  // of the grouped lines
  bool footer;       // a total line with a blank key follows the group
  int page;          // page of the group's first line
};

class OpenGroup : public ::testing::TestWithParam<OpenGroupCase> {};

TEST_P(OpenGroup, StaysWhenItFits) {
  const OpenGroupCase c = GetParam();
  TraceSession ts;
  pf::State st = make_state();
  std::vector<DBR_KSKAMOKU> lines;
  for (int i = 0; i < c.plain; ++i) lines.push_back(make_line(22, 11));
  for (int i = 0; i < c.grouped; ++i) lines.push_back(make_line(c.part, c.kind, "K", "12"));
  if (c.footer) lines.push_back(make_line(22, 71));
  auto p = run_loop(lines, ts, st);
  const Printed* first = find(p, c.plain);
  const Printed* last = find(p, c.plain + c.grouped - 1);
  ASSERT_TRUE(first && last);
  EXPECT_EQ(first->page, c.page);
  EXPECT_EQ(last->page, c.page);
  if (c.page == 1) {
    EXPECT_FLOAT_EQ(last->line, 52.0f);  // the last body line
  }
  if (c.footer) {
    const Printed* f = find(p, c.plain + c.grouped);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->page, c.page + 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpenGroup,
    ::testing::Values(OpenGroupCase{47, 1, 32, 81, false, 1},  // a statement's footnote on the last body line
                      OpenGroupCase{46, 2, 22, 11, false, 1},  // the pass ends on the last body line
                      OpenGroupCase{46, 2, 22, 11, true, 1},   // the footer follows on a page of its own
                      OpenGroupCase{47, 2, 22, 11, false, 2},  // one line too many: the group moves
                      OpenGroupCase{47, 2, 22, 11, true, 2}));

TEST(LineLoop, FooterStartsItsOwnPageAtTheNormalPitch) {
  TraceSession ts;
  pf::State st = make_state();
  std::vector<DBR_KSKAMOKU> lines;
  for (int i = 0; i < 10; ++i) lines.push_back(make_line(22, 11));
  lines.push_back(make_line(32, 71));
  lines.push_back(make_line(32, 81));
  st.pitch = 400;
  auto p = run_loop(lines, ts, st);
  EXPECT_EQ(find(p, 9)->page, 1);
  EXPECT_EQ(find(p, 10)->page, 2);
  EXPECT_EQ(st.pitch, 120);
  // a footnote part at the top of a page starts at line 0
  EXPECT_FLOAT_EQ(find(p, 10)->line, 0.0f);
  EXPECT_FLOAT_EQ(find(p, 11)->line, 1.0f);
}

TEST(LineLoop, RuleOnlyLineAtTheTopOfALaterPageIsDropped) {
  TraceSession ts;
  pf::State st = make_state();
  std::vector<DBR_KSKAMOKU> lines;
  for (int i = 0; i < 48; ++i) lines.push_back(make_line(22, 11));
  lines.push_back(make_line(22, 1));  // falls on the top of page 2
  lines.push_back(make_line(22, 11));
  auto p = run_loop(lines, ts, st);
  EXPECT_EQ(find(p, 48), nullptr);
  EXPECT_EQ(find(p, 49)->page, 2);
  EXPECT_FLOAT_EQ(find(p, 49)->line, 5.0f);
}

// A module that keeps rule-only lines prints one at the top of a later page
// too, as the first line there.
TEST(LineLoop, RuleOnlyLineAtTheTopOfALaterPageKeptByPolicy) {
  TraceSession ts;
  pf::Module m = standin();
  m.rules_at_top = true;
  pf::State st = make_state(m);
  std::vector<DBR_KSKAMOKU> lines;
  for (int i = 0; i < 48; ++i) lines.push_back(make_line(22, 11));
  lines.push_back(make_line(22, 1));
  lines.push_back(make_line(22, 11));
  auto p = run_loop(lines, ts, st);
  ASSERT_NE(find(p, 48), nullptr);
  EXPECT_TRUE(find(p, 48)->rule);
  EXPECT_EQ(find(p, 48)->page, 2);
  EXPECT_EQ(find(p, 49)->page, 2);
  EXPECT_FLOAT_EQ(find(p, 49)->line, 6.0f);
}

// A rule-only line is printed from the line before it (its rule over the
// line's top depends on that line's underline), the sentinel when it opens
// the pass.
TEST(LineLoop, RuleOnlyLineGetsTheLineBeforeIt) {
  TraceSession ts;
  pf::State st = make_state();
  std::vector<DBR_KSKAMOKU> lines;
  lines.push_back(make_line(22, 1));  // opens the pass
  for (int i = 0; i < 4; ++i) lines.push_back(make_line(22, 11));
  lines.push_back(make_line(22, 1));  // index 5, in the middle
  lines.push_back(make_line(22, 11));
  lines.push_back(make_line(22, 1));  // index 7, the last line
  run_loop(lines, ts, st);
  ASSERT_EQ(g_sen_before.size(), 3u);
  EXPECT_EQ(g_sen_before[0], &lines[8]);  // the sentinel
  EXPECT_EQ(g_sen_before[1], &lines[4]);
  EXPECT_EQ(g_sen_before[2], &lines[6]);
}

TEST(LineLoop, StatementEndingOnTheLastBodyLineStartsNoPage) {
  TraceSession ts;
  pf::State st = make_state();
  std::vector<DBR_KSKAMOKU> lines;
  for (int i = 0; i < 48; ++i) lines.push_back(make_line(22, 11));
  auto p = run_loop(lines, ts, st);
  EXPECT_EQ(st.pages, 1);
  EXPECT_EQ(pf::result(st), 2);
  EXPECT_TRUE(ts.records("newpage").empty());
}

TEST(LineLoop, SingleLinePass) {
  TraceSession ts;
  pf::State st = make_state();
  std::vector<DBR_KSKAMOKU> lines = {make_line(22, 11)};
  auto p = run_loop(lines, ts, st);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].index, 0);
}

// ---------------------------------------------------------------------------
// Names
// ---------------------------------------------------------------------------

struct NameCase {
  short michi, ryotan, kind;
  bool hide7;  // the module's name rule hides kind-7 names
  int chars;   // double-byte characters in the name
  int dflt;
  float x;
  int width;
  int place;
};

class NamePlacement : public ::testing::TestWithParam<NameCase> {};

TEST_P(NamePlacement, IndentWidthAndFitting) {
  const NameCase c = GetParam();
  DBR_KSKAMOKU l = make_line(21, c.kind);
  std::string name;
  for (int i = 0; i < c.chars; ++i) name += kA;
  std::strncpy(l.qk_name, name.c_str(), sizeof l.qk_name - 1);
  l.qk_michi = c.michi;
  l.qk_ryotan = c.ryotan;
  PRT_MOJI item{2.0f, 1.0f, 1, 0x248001, 0, 0, nullptr, 0, 0, 0, 0, 0};
  char buf[pf::TEXT_LEN];
  pf::set_kamoku_name(l, item, buf, c.dflt, pf::NameRule{28, 26, 36, 36, c.hide7});
  EXPECT_FLOAT_EQ(item.x, c.x);
  if (c.x >= 0) {
    EXPECT_EQ(item.width, c.width);
    EXPECT_EQ(item.place, c.place);
    EXPECT_EQ(std::string(item.text), name);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, NamePlacement,
    ::testing::Values(NameCase{99, 0, 11, true, 10, 30, 5.0f, 26, 0},   // width 20: 3 columns right
                      NameCase{99, 0, 11, true, 15, 32, 2.0f, 26, 0},   // width 30: no move
                      NameCase{99, 0, 11, true, 12, 30, 3.0f, 26, 0},   // odd gap: whole columns
                      NameCase{2, 99, 11, true, 15, 30, 4.0f, 24, 2},   // fitted into 28 - 4
                      NameCase{0, 0, 11, true, 12, 20, 2.0f, 20, 2},    // default width
                      NameCase{3, 10, 11, true, 4, 20, 5.0f, 36, 0},    // own width, indent 3
                      NameCase{99, 99, 11, true, 5, 20, 10.0f, 28, 0},  // full width, centred in 26
                      NameCase{0, 0, 7, true, 4, 20, -1.0f, 0, 0},      // kind 7 shows no name
                      NameCase{0, 0, 7, false, 4, 20, 2.0f, 36, 0}));   // unless the module keeps it

TEST(Names, IndentOfANameItem) {
  struct {
    int michi, b;
    float x;
  } cases[] = {{0, 10, 2.0f},  {3, 10, 5.0f},  {98, 10, 100.0f}, {99, 20, 5.0f},
               {99, 21, 4.0f}, {99, 26, 2.0f}, {101, 10, 2.0f},  {-1, 10, 2.0f}};
  for (auto& c : cases) {
    PRT_MOJI item{2.0f, 1.0f, 1, 0x8001, 0, 0, nullptr, 0, 0, 0, 0, 0};
    pf::indent_name(item, c.michi, c.b, 26);
    EXPECT_FLOAT_EQ(item.x, c.x) << c.michi << " " << c.b;
  }
  PRT_MOJI hidden{-1.0f, 1.0f, 1, 0x8001, 0, 0, nullptr, 0, 0, 0, 0, 0};
  pf::indent_name(hidden, 5, 0, 26);
  EXPECT_FLOAT_EQ(hidden.x, -1.0f);  // a hidden item stays hidden
}

TEST(Items, TemplatesColumnsAndPageNumbers) {
  constexpr PRT_MOJI t = pf::moji(4, 2, pf::A_TEXT, 8, 3, 16);
  EXPECT_FLOAT_EQ(t.x, 1.0f);  // placeable
  EXPECT_FLOAT_EQ(t.y, 4.0f);
  EXPECT_EQ(t.width, 16);
  EXPECT_EQ(t.place, 8);
  constexpr PRT_KEISEN h = pf::line_h(2.0f, 8), v = pf::line_v(1);
  EXPECT_TRUE(h.y1 == 2.0f && h.y2 == 2.0f && h.weight == 8);
  EXPECT_TRUE(v.y1 == 1.0f && v.y2 == 2.0f && v.weight == 1);
  PRT_MOJI items[10];
  for (auto& m : items) m = pf::moji(1, 1, pf::A_TEXT, 0, 0);
  pf::hide_column(items, 2);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(pf::shown(items[i]), i < 4 || i > 6) << i;
  // page number and mark from rows 1 and 2 of the header table, index 1
  pf::Module m = standin();
  m.n_index = 2;
  pf::State st(m);
  st.index = 1;
  const pf::MojiIti pos[3 * 2] = {{{1, 1}, {89, 107}}, {{1, 1}, {89, 107}}, {{83, 101}, {0, 0}},
                                  {{80, 98}, {0, 0}},  {{88, 106}, {0, 0}}, {{85, 103}, {0, 0}}};
  PRT_MOJI head[3];
  for (auto& x : head) x = pf::moji(1, 1, pf::A_TEXT, 0, 0);
  pf::hide(head[1]);
  pf::show_page_number(st, head, pos, true);
  EXPECT_FLOAT_EQ(head[1].x, 80.0f);
  EXPECT_FLOAT_EQ(head[2].x, 85.0f);
  st.large = true;
  pf::show_page_number(st, head, pos, true);
  EXPECT_FLOAT_EQ(head[1].x, 98.0f);
  pf::show_page_number(st, head, pos, false);
  EXPECT_FALSE(pf::shown(head[1]) || pf::shown(head[2]));
  EXPECT_TRUE(pf::shown(head[0]));
}

TEST(Names, TitleUnderlineIsCentredOnTheTitle) {
  TraceSession ts;
  std::string title;
  for (int i = 0; i < 10; ++i) title += kA;
  PRT_KEISEN tpl{16, 0, 1.0f, 2.0f, 1.0f, 2.0f, 8, 1, 0.0f, 0};
  pf::prn_title_line(title.c_str(), 89, tpl);
  pf::prn_title_line("   ", 89, tpl);  // no title, no rule
  auto k = ts.records("keisen");
  ASSERT_EQ(k.size(), 1u);
  EXPECT_FLOAT_EQ(tr::num(k[0], "x1"), 22.5);
  EXPECT_FLOAT_EQ(tr::num(k[0], "x2"), 68.5);
}

// ---------------------------------------------------------------------------
// Amounts, brackets, periods
// ---------------------------------------------------------------------------

struct AmountCase {
  int n;
  double amount;
  char flag;
  int width;
  bool two;  // edit_kingaku2
  std::string expect;
};

class AmountEditing : public ::testing::TestWithParam<AmountCase> {};

TEST_P(AmountEditing, Text) {
  const AmountCase c = GetParam();
  pf::State st = make_state();
  pf::set_amount_consts(st, c.n);
  char out[pf::TEXT_LEN];
  if (c.two)
    pf::edit_kingaku2(st, out, c.amount, st.unit, c.width, c.flag);
  else
    pf::edit_kingaku(st, out, c.amount, st.unit, c.width, c.flag);
  EXPECT_EQ(std::string(out), c.expect);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AmountEditing,
    ::testing::Values(AmountCase{3, 1234567, '0', 15, false, "  " + pad("1,234", 15)},
                      AmountCase{3, 1234999, '0', 15, false, "  " + pad("1,234", 15)},  // cut, not rounded
                      AmountCase{3, -500, '0', 15, false, "  " + kMark + pad("0", 13)},
                      AmountCase{0, 100, '1', 15, false, "  " + kMark + pad("100", 13)},
                      AmountCase{0, -1234567, '0', 18, false, "  " + kMark + pad("1,234,567", 16)},
                      AmountCase{0, 0, '0', 15, false, "  " + pad("0", 15)},
                      AmountCase{6, 123456789, '0', 18, false, "  " + pad("123", 18)},
                      AmountCase{0, -5, '0', 15, true, kMark + pad("5", 15)},
                      AmountCase{0, 5, '0', 15, true, "  " + pad("5", 15)}));

TEST(AmountEditing, Hundredths) {
  pf::State st = make_state();
  pf::set_amount_consts(st, 3);  // the dropped digits do not apply
  const std::string a = "\x89\x7e", b = "\x91\x4b";
  struct {
    double amount;
    std::string expect;
  } cases[] = {
      {123456, "  " + pad("1,234", 11) + a + "56" + b},
      {123405, "  " + pad("1,234", 11) + a + " 5" + b},
      {123400, "  " + pad("1,234", 15) + a},
      {-123456, kMark + pad("1,234", 11) + a + "56" + b},
  };
  for (auto& c : cases) {
    char out[pf::TEXT_LEN];
    pf::edit_kingaku_hasu(st, out, c.amount, 11, a.c_str(), b.c_str());
    EXPECT_EQ(std::string(out), c.expect) << c.amount;
  }
}

TEST(AmountEditing, SignFromAnotherAmountAndHundredthsByTheMarkOnly) {
  pf::State st = make_state();
  pf::set_amount_consts(st, 0);
  char out[pf::TEXT_LEN];
  // the sign is the other amount's: a whole part of 0 still shows the mark
  pf::edit_kingaku2_fugo(st, out, 0, -34, st.one, 15, '0');
  EXPECT_EQ(std::string(out), kMark + pad("0", 15));
  pf::edit_kingaku2_fugo(st, out, 500, 500, st.one, 15, '1');
  EXPECT_EQ(std::string(out), kMark + pad("500", 15));
  const std::string a = "\x81\x44", b = "\x81\x93";  // . and %
  struct {
    double amount;
    std::string expect;
  } cases[] = {
      {1234, "  " + pad("12", 11) + a + "34" + b},
      {1200, "  " + pad("12", 15) + a},
      {-1234, kMark + pad("12", 11) + a + "34" + b},
      {-34, kMark + pad("0", 11) + a + "34" + b},
  };
  for (auto& c : cases) {
    pf::edit_kingaku_hasu2(st, out, c.amount, 11, a.c_str(), b.c_str());
    EXPECT_EQ(std::string(out), c.expect) << c.amount;
  }
}

// Amounts in hundredths beyond the editable 14 digits print as the widest
// value of their sign, logged; no number prints nothing, logged; never
// undefined behaviour (a huge negative remainder once negated LONG_MIN).
TEST(AmountEditing, HundredthsOutOfRange) {
  TraceSession ts;
  pf::State st = make_state();
  pf::set_amount_consts(st, 0);
  const std::string a = "A", b = "B";
  const std::string widest = "999,999,999,999" + a + "99" + b;
  struct {
    double amount;
    std::string expect;
    bool logged;
  } cases[] = {
      {99999999999999.0, "  " + widest, false}, {-99999999999999.0, kMark + widest, false},
      {100000000000000.0, "  " + widest, true}, {1e300, "  " + widest, true},
      {-1e300, kMark + widest, true},           {-9.3e18, kMark + widest, true},  // beyond LONG_MIN
      {-HUGE_VAL, kMark + widest, true},        {std::nan(""), "", true},
  };
  for (auto& c : cases) {
    size_t mark = ts.log_text().size();
    char out[pf::TEXT_LEN];
    pf::edit_kingaku_hasu(st, out, c.amount, 11, a.c_str(), b.c_str());
    EXPECT_EQ(std::string(out), c.expect) << c.amount;
    const bool logged =
        ts.log_text().find("\tpftest\tedit_kingaku_hasu\tamount out of range\t", mark) != std::string::npos;
    EXPECT_EQ(logged, c.logged) << c.amount;
  }
}

TEST(AmountEditing, AmountPosition) {
  DBR_KSKAMOKU l{};
  const char* in[] = {"1", "2", "3", "0", "4", ""};
  int out[] = {1, 2, 3, 0, 0, 0};
  for (int i = 0; i < 6; ++i) {
    novik::cp932::copy_field(l.qk_gakuichi, sizeof l.qk_gakuichi, in[i], 2);
    EXPECT_EQ(pf::get_kbn(l), out[i]) << in[i];
  }
}

// Period texts: the date cut out of the edited text by the date style, the
// budget period, the joined text of system kind 12.
TEST(Texts, PeriodTextsShortenedToTheirDates) {
  pf::State st = make_state();
  st.run.from = "20240401";
  st.run.to = "20250331";
  const std::string from_mark = "\x82\xa9\x82\xe7", to_mark = "\x82\xdc\x82\xc5";  // から まで
  char f[pf::PERIOD_LEN], t[pf::PERIOD_LEN], j[pf::PERIOD_JOINED_LEN];
  // date style 1: the era date follows the mark and two blanks
  pf::period_texts(st, false, false, 1, 1, from_mark.c_str(), to_mark.c_str(), f, t, j);
  char ef[pf::PERIOD_LEN], et[pf::PERIOD_LEN];
  pf::edit_kikan("20240401", "20250331", ef, et, 1);
  EXPECT_EQ(std::string(f), std::string(ef + 4) + from_mark);
  EXPECT_EQ(std::string(t), std::string(et + 4) + to_mark);
  EXPECT_EQ(std::string(j), std::string(f) + t);
  // date style 2: the western date follows the mark and four blanks, whole
  pf::period_texts(st, false, false, 2, 1, from_mark.c_str(), to_mark.c_str(), f, t, j);
  pf::edit_kikan("20240401", "20250331", ef, et, 2);
  EXPECT_EQ(std::string(f), std::string(ef + 6) + from_mark);
  EXPECT_EQ(std::string(t), std::string(et + 6) + to_mark);
  // the balance sheet: the to-text only; the joined text with a full-width blank
  pf::period_texts(st, true, false, 1, 2, from_mark.c_str(), to_mark.c_str(), f, t, j);
  EXPECT_EQ(std::string(f), "");
  EXPECT_EQ(std::string(j), std::string(t));
  pf::period_texts(st, false, false, 1, 2, from_mark.c_str(), to_mark.c_str(), f, t, j);
  EXPECT_EQ(std::string(j), std::string(f) + "\x81\x40" + t);
  // a budget report with the switch off: the company record's budget period
  std::strcpy(st.run.kaisha.ka_yosan_from, "20230401");
  std::strcpy(st.run.kaisha.ka_yosan_to, "20240331");
  pf::period_texts(st, false, true, 1, 0, "", "", f, t, j);
  pf::edit_kikan("20230401", "20240331", ef, et, 1);
  EXPECT_EQ(std::string(f), ef);
  EXPECT_EQ(std::string(t), et);
}

TEST(Texts, ShortenedTextsKeepCharactersWholeAndEmptyIsTheMarkAlone) {
  // 16 bytes from byte 4 would end inside the ninth double-byte character
  char text[pf::PERIOD_LEN] = "ab  x\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0";
  pf::shorten_text(text, "M", 1);
  EXPECT_EQ(std::string(text), "x\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0M");
  char empty[pf::PERIOD_LEN] = "";
  pf::shorten_text(empty, "M", 1);
  EXPECT_EQ(std::string(empty), "M");
  // the buffer holds the date and a mark of a whole heading
  char full[pf::PERIOD_LEN] = "ab  0123456789abcdefXYZ";
  std::string mark(pf::MIDASI_LEN - 1, 'm');
  pf::shorten_text(full, mark.c_str(), 1);
  EXPECT_EQ(std::string(full), "0123456789abcdef" + mark);
}

TEST(Texts, FullWidthDigits) {
  EXPECT_EQ(pf::cnv_zenkaku("R2 3", 4), "R\x82\x51  \x82\x52");
  // a cut double-byte character at the end is dropped
  std::string cut = std::string("1") + "\x82";
  EXPECT_EQ(pf::cnv_zenkaku(cut.c_str(), 2), "\x82\x50");
  std::string whole =
      "\x82\xa0"
      "9";
  EXPECT_EQ(pf::cnv_zenkaku(whole.c_str(), 3), "\x82\xa0\x82\x58");
  EXPECT_EQ(pf::cnv_zenkaku(whole.c_str(), 1), "");
}

TEST(Texts, BoundedCopyKeepsCharactersWhole) {
  char out[4];
  pf::copy_text(out, sizeof out, "a\x82\xa0\x82\xa0");
  EXPECT_EQ(std::string(out), "a\x82\xa0");
  pf::copy_text(out, sizeof out, "\x82\xa0\x82\xa0");
  EXPECT_EQ(std::string(out), "\x82\xa0");
}

TEST(Texts, UnitCaptionByDigitsDropped) {
  static const short codes[21] = {};
  pf::Module m = standin();
  m.general = codes;
  m.general_count = 21;
  pf::State st = make_state(m);
  for (int i = 0; i < 21; ++i) snprintf(st.general[i], pf::MIDASI_LEN, "g%d", i);
  const std::pair<int, const char*> cases[] = {{0, "g1"}, {3, "g4"}, {19, "g20"}, {20, ""}, {-1, ""}};
  for (auto& [digits, caption] : cases) {
    st.digits = digits;
    EXPECT_STREQ(pf::unit_caption(st), caption) << digits;
  }
}

// ---------------------------------------------------------------------------
// Module policies and hooks, each with a stand-in module
// ---------------------------------------------------------------------------

namespace policies {

// The overflow question's blanks before the counts caption: name bytes + pad.
TEST(ModulePolicy, OverflowPadding) {
  const std::string cols = "\x8f\x6f\x97\xcd\x8d\x73\x90\x94\x81\x5e\x82\x50\x95\xc5\x8d\x73\x90\x94";
  const std::string name = "\x91\xdd\x8e\xd8\x91\xce\x8f\xc6\x95\x5c";  // 10 bytes
  for (int pad : {8, 14}) {
    std::string t = pf::over_text(name.c_str(), 60, 58, pad);
    EXPECT_NE(t.find("\n\n" + std::string(name.size() + pad, ' ') + cols + "\n"), std::string::npos) << pad;
  }
}

// Parts that the stand-in counts as data and footnote lines.
pf::LineClass classify_41(int part) {
  if (part == 41 || part == 42) return pf::LineClass::Data;
  if (part == 51) return pf::LineClass::Foot;
  return pf::LineClass::None;
}

struct ClassCase {
  pf::Classifier classify;
  int extra;  // extra heading lines
  int data, foot, total;
  int pitch;
  bool page_numbers;
  int lines;  // data lines of each data part
};

class Classes : public ::testing::TestWithParam<ClassCase> {};

TEST_P(Classes, CountedByTheModulesClassifierAndHeadingLines) {
  const ClassCase c = GetParam();
  pf::Module m = standin();
  m.classify = c.classify;
  m.extra_heading_lines = c.extra;
  pf::State st = make_state(m);
  pf::set_prt_men(st, 0, 4, 1);
  pf::set_gyo_limit(st);
  std::vector<DBR_KSKAMOKU> lines;
  for (short part : {22, 41, 42})
    for (int i = 0; i < c.lines; ++i) lines.push_back(make_line(part, 11));
  lines.push_back(make_line(51, 11, "K"));
  lines.push_back(make_line(32, 11, "K"));
  lines.push_back(DBR_KSKAMOKU{});
  pf::Fit fit;
  pf::Fitting f = pf::set_gyo_pitch(st, pf::line_source(lines.data(), static_cast<int>(lines.size()) - 1),
                                    fit, false, "", "");
  EXPECT_EQ(fit.data, c.data);
  EXPECT_EQ(fit.foot, c.foot);
  EXPECT_EQ(fit.total, c.total);
  EXPECT_EQ(st.pitch, c.pitch);
  EXPECT_EQ(f.page_numbers, c.page_numbers);
}

INSTANTIATE_TEST_SUITE_P(Modules, Classes,
                         ::testing::Values(ClassCase{pf::classify_statement, 0, 10, 1, 11, 48 * 120 / 11,
                                                     false, 10},
                                           ClassCase{classify_41, 0, 20, 1, 21, 48 * 120 / 21, false, 10},
                                           // the heading line counts once with data lines
                                           ClassCase{classify_41, 1, 20, 1, 22, 48 * 120 / 22, false, 10},
                                           ClassCase{classify_41, 0, 48, 1, 49, 120, false, 24},
                                           ClassCase{classify_41, 1, 48, 1, 50, 120, true, 24}));

// A footnote part of the module's classes starts its page at line 0 without
// header; another line prints the header, then the after-origin hook.
std::vector<std::string> g_calls;
void head_hook(pf::State&) {
  g_calls.push_back("head");
}
void after_hook(pf::State& st, const pf::Line& line) {
  g_calls.push_back("after " + std::to_string(line.k->qk_chohyo) + " " + std::to_string(st.cur_line));
}

struct TopCase {
  short part;
  bool with_after;
  std::vector<std::string> calls;
  float first;
};

class PageTop : public ::testing::TestWithParam<TopCase> {};

TEST_P(PageTop, HeaderAndAfterOriginHook) {
  const TopCase c = GetParam();
  TraceSession ts;
  pf::Module m = standin();
  m.classify = classify_41;
  m.prn_page_head = head_hook;
  if (c.with_after) m.after_origin = after_hook;
  pf::State st = make_state(m);
  pf::set_prt_men(st, 0, 4, 1);
  pf::set_gyo_limit(st);
  pf::reset_position(st);
  g_calls.clear();
  DBR_KSKAMOKU l = make_line(c.part, 11);
  pf::page_top(st, pf::Line{&l, &l});
  EXPECT_EQ(g_calls, c.calls);
  EXPECT_FLOAT_EQ(st.first, c.first);
  auto o = ts.records("origin");
  ASSERT_FALSE(o.empty());
  EXPECT_EQ(tr::num(o.back(), "y"), 576 + static_cast<int>(c.first) * 120);
}

INSTANTIATE_TEST_SUITE_P(Modules, PageTop,
                         ::testing::Values(TopCase{41, true, {"head", "after 41 5.000000"}, 5.0f},
                                           TopCase{41, false, {"head"}, 5.0f},
                                           TopCase{51, true, {}, 0.0f},  // the module's footnote part
                                           TopCase{12, true, {"head", "after 12 5.000000"}, 5.0f}));

// A print list of the module's own records: each line reaches the hooks
// with its record, and the group key and amount position come from it.
struct PrintLine {
  int number;
  DBR_KSKAMOKU k;
  char key[8];
  int pos;
};

std::vector<std::pair<int, int>> g_seen;  // (record number, next amount position)
void rec_set(pf::State&, pf::LineWork&, const pf::Line&, const pf::Line&, const pf::Line&, const pf::Line&,
             int) {}
void rec_prn(pf::State& st, pf::LineWork&, const pf::Line& line, int next_pos) {
  pf::page_top(st, line);
  g_seen.emplace_back(line.as<PrintLine>().number, next_pos);
  g_printed.push_back({line.as<PrintLine>().number, st.pages, st.cur_line, false});
}

TEST(LineSource, PerLineRecordsKeysAndAmountPositions) {
  TraceSession ts;
  pf::Module m = standin();
  m.set_gyo = rec_set;
  m.prn_gyo = rec_prn;
  pf::State st = make_state(m);
  std::vector<PrintLine> list;
  // 40 plain lines, then a group of 10 whose key only the records carry
  for (int i = 0; i < 50; ++i) {
    PrintLine p{};
    p.number = 100 + i;
    p.k = make_line(22, 11);
    if (i >= 40) std::strcpy(p.key, "G");
    p.pos = i % 3 + 1;
    list.push_back(p);
  }
  std::strcpy(list[49].k.qk_kscode, "G");  // closes the group
  list.push_back(PrintLine{});
  pf::LineSource src = pf::line_source(list.data(), 50, &PrintLine::k);
  src.group_key = [](const void* e) { return std::string(static_cast<const PrintLine*>(e)->key); };
  src.amount_pos = [](const void* e) { return static_cast<const PrintLine*>(e)->pos; };
  EXPECT_EQ(src.line(3).qk_chohyo, 22);
  EXPECT_EQ(src.at(50).k->qk_chohyo, 0);  // the sentinel
  g_seen.clear();
  g_printed.clear();
  pf::set_prt_men(st, 0, 4, 1);
  pf::set_gyo_limit(st);
  st.pages = 0;
  pf::prn_kamoku_loop(st, src);
  ASSERT_EQ(g_seen.size(), 50u);
  EXPECT_EQ(g_seen[0], std::make_pair(100, 2));   // next line's position from its record
  EXPECT_EQ(g_seen[49], std::make_pair(149, 0));  // the last line has no next
  // the group of ten would cross line 53: it starts page 2
  EXPECT_EQ(find(g_printed, 139)->page, 1);
  EXPECT_EQ(find(g_printed, 140)->page, 2);
  EXPECT_FLOAT_EQ(find(g_printed, 140)->line, 5.0f);
}

// A print list whose lines point to their statement lines: the loop reads
// each line through its pointer, and a null pointer reads as an empty line.
struct RefLine {
  int number;
  const DBR_KSKAMOKU* k;
  char key[8];
};

TEST(LineSource, PrintLinesPointingToTheirStatementLines) {
  TraceSession ts;
  pf::Module m = standin();
  m.set_gyo = rec_set;
  m.prn_gyo = [](pf::State& st, pf::LineWork&, const pf::Line& line, int next_pos) {
    pf::page_top(st, line);
    g_seen.emplace_back(line.as<RefLine>().number, next_pos);
    g_printed.push_back({line.as<RefLine>().number, st.pages, st.cur_line, false});
  };
  pf::State st = make_state(m);
  // two statement lines shared by 50 print lines, a group of 10 at the end
  std::vector<DBR_KSKAMOKU> stmt = {make_line(22, 11), make_line(22, 11, "", "G")};
  stmt[0].qk_gakuichi[0] = '2';
  std::vector<RefLine> list;
  for (int i = 0; i < 50; ++i) {
    RefLine r{200 + i, &stmt[i < 49 ? 0 : 1], ""};
    if (i >= 40) std::strcpy(r.key, "G");
    list.push_back(r);
  }
  list.push_back(RefLine{0, nullptr, ""});
  pf::LineSource src = pf::line_source<&RefLine::k>(list.data(), 50);
  src.group_key = [](const void* e) { return std::string(static_cast<const RefLine*>(e)->key); };
  EXPECT_EQ(&src.line(3), &stmt[0]);
  EXPECT_EQ(src.at(50).k, &pf::ZERO_LINE);  // the closing line's null pointer
  EXPECT_EQ(src.at(50).k->qk_chohyo, 0);
  EXPECT_EQ(src.kbn(0), 2);  // the amount position of the line pointed to
  g_seen.clear();
  g_printed.clear();
  pf::set_prt_men(st, 0, 4, 1);
  pf::set_gyo_limit(st);
  st.pages = 0;
  pf::prn_kamoku_loop(st, src);
  ASSERT_EQ(g_seen.size(), 50u);
  EXPECT_EQ(g_seen[0], std::make_pair(200, 2));
  // the keyed group closed by the line coded G would cross line 53: page 2
  EXPECT_EQ(find(g_printed, 239)->page, 1);
  EXPECT_EQ(find(g_printed, 240)->page, 2);
}

// The font and pitch calls: the family's order, or the module's hook.
void audit_order(pf::State&, int pitch) {
  PrtSelectFont(1);
  pf::font_pitch_calls(pitch);
  PrtSelectFont(1);
}

struct FontCase {
  bool hook;
  std::vector<std::string> names;
};

class FontPitch : public ::testing::TestWithParam<FontCase> {};

TEST_P(FontPitch, OrderOfTheCalls) {
  const FontCase c = GetParam();
  TraceSession ts;
  pf::Module m = standin();
  if (c.hook) m.set_font_pitch = audit_order;
  pf::State st = make_state(m);
  pf::set_prt_men(st, 0, 4, 1);
  pf::set_gyo_limit(st);
  const size_t before = ts.records("font").size();
  pf::set_page_origin(st);
  auto f = ts.records("font");
  std::vector<std::string> names;
  for (size_t i = before; i < f.size(); ++i) names.push_back(tr::str(f[i], "name"));
  EXPECT_EQ(names, c.names);
}

INSTANTIATE_TEST_SUITE_P(Modules, FontPitch,
                         ::testing::Values(FontCase{false,
                                                    {"PrtSetFontSpace", "PrtSetFontScale", "PrtMakeFont"}},
                                           FontCase{true,
                                                    {"PrtSelectFont", "PrtSetFontSpace", "PrtSetFontScale",
                                                     "PrtMakeFont", "PrtSelectFont"}}));

// The expansion call's failure is logged with the module's label; a failed
// setting read with the module's label too.
struct LabelCase {
  pf::Expansion expand;
  bool code_in_label;
  const char* expand_label;
  const char* setting_label;
  const char* setting_function = "get_unaiyou";
};

class LogLabels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(LogLabels, ByTheModule) {
  const LabelCase c = GetParam();
  TraceSession ts;  // no database connection: both reads fail
  pf::Module m = standin();
  m.expand = c.expand;
  m.unaiyo_code_in_label = c.code_in_label;
  m.unaiyo_function = c.setting_function;
  pf::State st = make_state(m);
  pf::Pass ps;
  EXPECT_EQ(pf::get_kskamoku(st, ps, 0x100), 0);
  EXPECT_EQ(pf::get_unaiyou(st, 3660), 0);
  const std::string log = ts.log_text();
  EXPECT_NE(log.find(std::string("\tpftest\tget_kskamoku\t") + c.expand_label + "\t"), std::string::npos)
      << log;
  EXPECT_NE(log.find(std::string("\tpftest\t") + c.setting_function + "\t" + c.setting_label + "\t"),
            std::string::npos)
      << log;
  pf::free_pass(ps);
}

INSTANTIATE_TEST_SUITE_P(
    Modules, LogLabels,
    ::testing::Values(LabelCase{{2, 0, "RsbKsTenkai2"}, false, "RsbKsTenkai2", "RdbGetUNaiyo"},
                      // the format-2 module logs its RsbKsTenkai3 call as RsbKsTenkai2
                      LabelCase{{3, 0, "RsbKsTenkai2"}, false, "RsbKsTenkai2", "RdbGetUNaiyo"},
                      LabelCase{{3, 1, "RsbKsTenkai3"}, true, "RsbKsTenkai3", "RdbGetUNaiyo(3660)"},
                      // the audit page names its settings step get_unaiyo
                      LabelCase{
                          {2, 0, "RsbKsTenkai2"}, false, "RsbKsTenkai2", "RdbGetUNaiyo", "get_unaiyo"}));

// The title of another pattern than the run's, without the print settings;
// a module without a statement index logs no index.
TEST(EntrySteps, TitleAloneAndNoStatementIndex) {
  TraceSession ts;  // no database connection: the reads fail
  pf::Module m = standin();
  pf::State st = make_state(m);
  PRT_PARAM pp{};
  std::strcpy(pp.pp_type, "0");
  std::strcpy(pp.pp_ptrcode, "3");
  PRT_CHOHYO pc{};
  for (int row : {0, 7}) {
    pc.pc_row = row;
    pf::copy_run(st, &pp, &pc, "", "", -1);
    EXPECT_EQ(st.index, 0);
  }
  pf::read_ks_title(st, "0");
  std::string log = ts.log_text();
  EXPECT_EQ(log.find("\tpftest_main\tindex\t"), std::string::npos) << log;
  EXPECT_NE(log.find("\tpftest\tinitial_shori\tRdbGetKsTitle\t"), std::string::npos) << log;
  EXPECT_EQ(log.find("RdbGetKsShuPrt"), std::string::npos) << log;
  pf::read_shuprt(st);
  EXPECT_NE(ts.log_text().find("\tpftest\tinitial_shori\tRdbGetKsShuPrt\t"), std::string::npos);
  // with an index, a row outside it is logged
  pc.pc_row = 7;
  pf::copy_run(st, &pp, &pc, "", "", 4);
  EXPECT_NE(ts.log_text().find("\tpftest_main\tindex\t6"), std::string::npos);
}

// The footnote table: by the heading set, or as the module names it.
TEST(Footnotes, TableByHeadingSetOrByTheModule) {
  TraceSession ts;  // no database connection: every read fails and is logged
  pf::State st = make_state();
  char text[32] = "stale";
  st.midasi_set = 6050;
  pf::read_footnote(st, 3, text, sizeof text);
  EXPECT_STREQ(text, "");
  st.midasi_set = 5020;
  pf::read_footnote(st, 3, text, sizeof text);
  pf::read_footnote(st, true, 3, text, sizeof text);
  const std::string log = ts.log_text();
  size_t a = log.find("\tpftest\tset_kya_moji\tRdbGetKsSokya\t");
  size_t b = log.find("\tpftest\tset_kya_moji\tRdbGetKsKyaku\t");
  size_t c = log.rfind("\tpftest\tset_kya_moji\tRdbGetKsSokya\t");
  ASSERT_NE(a, std::string::npos) << log;
  ASSERT_NE(b, std::string::npos) << log;
  EXPECT_LT(a, b);
  EXPECT_GT(c, b);  // the module's own choice, whatever the heading set
}

// A typed hook receives the module's own record.
struct OwnRecord : pf::State {
  explicit OwnRecord(const pf::Module& m) : pf::State(m) {}
  int heads = 0;
};
void own_head(OwnRecord& r) {
  r.heads += 1;
}

TEST(ModuleHooks, TypedHookGetsTheModulesRecord) {
  TraceSession ts;
  pf::Module m = standin();
  m.prn_page_head = pf::hook<own_head>;
  OwnRecord r(m);
  pf::set_prt_men(r, 0, 4, 1);
  pf::set_gyo_limit(r);
  pf::reset_position(r);
  DBR_KSKAMOKU l = make_line(22, 11);
  pf::page_top(r, pf::Line{&l, &l});
  EXPECT_EQ(r.heads, 1);
}

// Split balance-sheet passes with the module's captions, else one pass.
TEST(ModulePolicy, SplitPasses) {
  pf::State st = make_state();
  st.run.mask = 0x700;
  st.run.name = "R";
  pf::PassSpec p[2];
  ASSERT_EQ(pf::split_passes(st, true, "A", "L", p), 2);
  EXPECT_EQ(p[0].mask, 0x100);
  EXPECT_STREQ(p[0].name, "A");
  EXPECT_EQ(p[1].mask, 0x600);
  EXPECT_STREQ(p[1].name, "L");
  ASSERT_EQ(pf::split_passes(st, false, "A", "L", p), 1);
  EXPECT_EQ(p[0].mask, 0x700);
  EXPECT_STREQ(p[0].name, "R");
}

// The position tables are read at the column the module names (else the
// large-page flag); the column-order option moves shown items to its x.
int second_column(const pf::State&) {
  return 1;
}

struct ColumnCase {
  bool hook;
  bool large;
  float x;  // the placed item's x
  int width;
};

class PositionColumn : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(PositionColumn, ByTheModuleOrThePageSize) {
  const ColumnCase c = GetParam();
  pf::Module m = standin();
  if (c.hook) m.position_column = second_column;
  pf::State st = make_state(m);
  pf::set_prt_men(st, c.large ? 1 : 0, 4, 1);
  st.index = 2;
  pf::MojiIti table[5] = {};
  table[2] = pf::MojiIti{{42, 61}, {18, 15}};
  PRT_MOJI item{};
  item.x = 1.0f;
  pf::set_moji_iti(st, &item, table, 1);
  EXPECT_EQ(item.x, c.x);
  EXPECT_EQ(item.width, c.width);
  pf::SenIti rules[5] = {};
  rules[2] = pf::SenIti{{42, 42}, {42, 42}, {3, 4}, {22, 19}};
  PRT_KEISEN rule{};
  rule.x1 = 1.0f;
  pf::set_sen_iti(st, &rule, rules, 1);
  EXPECT_EQ(rule.count, c.x == 61 ? 4 : 3);
}

INSTANTIATE_TEST_SUITE_P(Modules, PositionColumn,
                         ::testing::Values(ColumnCase{false, false, 42, 18}, ColumnCase{false, true, 61, 15},
                                           ColumnCase{true, false, 61, 15}));

TEST(PositionColumn, OptionMovesShownItemsOnly) {
  pf::Module m = standin();
  m.position_column = second_column;
  pf::State st = make_state(m);
  st.index = 1;
  pf::OptIti opt[3 * 5];
  for (auto& o : opt) o = pf::OptIti{{-1, -1}};
  opt[0 * 5 + 1] = pf::OptIti{{64, 61}};  // moves
  opt[1 * 5 + 1] = pf::OptIti{{-1, -1}};  // stays
  opt[2 * 5 + 1] = pf::OptIti{{64, 61}};  // hidden: stays hidden
  PRT_MOJI items[3] = {};
  items[0].x = 42.0f;
  items[1].x = 80.0f;
  items[2].x = -1.0f;
  pf::set_moji_iti_opt(st, items, opt, 3);
  EXPECT_EQ(items[0].x, 61.0f);
  EXPECT_EQ(items[1].x, 80.0f);
  EXPECT_EQ(items[2].x, -1.0f);
}

// A module with its own page start gets every page break: the loop's first
// page, the line advance and the keep-together breaks (with their
// bottom-rule argument).
struct PagedRecord : pf::State {
  explicit PagedRecord(const pf::Module& m) : pf::State(m) {}
  std::vector<int> breaks;  // bottom-rule arguments, in order
};
void own_new_page(PagedRecord& r, int bottom_rule) {
  r.breaks.push_back(bottom_rule);
  pf::reset_position(r);
}

TEST(ModuleHooks, PageBreaksGoThroughTheModulesNewPage) {
  TraceSession ts;
  pf::Module m = standin();
  m.new_page = pf::hook<own_new_page>;
  PagedRecord r(m);
  pf::set_prt_men(r, 0, 4, 1);
  pf::set_gyo_limit(r);
  std::vector<DBR_KSKAMOKU> lines;
  for (int i = 0; i < 50; ++i) lines.push_back(make_line(22, 11));
  lines.push_back(make_line(32, 71));  // the footer after statement lines
  lines.push_back(DBR_KSKAMOKU{});
  pf::prn_kamoku_loop(r, pf::line_source(lines.data(), static_cast<int>(lines.size()) - 1));
  // the first page, the line advance at line 53, the footer's break with its bottom rule
  EXPECT_EQ(r.breaks, (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(r.slot, pf::SLOT_NONE);  // the family's slots were never moved
  EXPECT_TRUE(ts.records("newpage").empty());
}

// The title query in system kind 12, by the module.
TEST(ModulePolicy, TitleQueryInKindTwelve) {
  TraceSession ts;  // no database connection: every read fails and is logged
  for (bool title2 : {true, false}) {
    pf::Module m = standin();
    m.title2_in_kind12 = title2;
    pf::State st = make_state(m);
    st.run.syskind = 12;
    pf::read_title(st);
  }
  const std::string log = ts.log_text();
  EXPECT_NE(log.find("\tpftest\tinitial_shori\tRdbGetKsTitle2\t"), std::string::npos) << log;
  EXPECT_NE(log.find("\tpftest\tinitial_shori\tRdbGetKsTitle\t"), std::string::npos) << log;
}

// The trace names what it draws: each page start carries the module, the
// report code and the heading set; an amount item carries its edit width.
TEST(TraceTags, PageStartsAndAmountWidths) {
  TraceSession ts;
  pf::State st = make_state();
  st.run.chohyo = 5070;
  st.midasi_set = 5170;
  pf::set_prt_men(st, 2, 4, 1);
  pf::set_gyo_limit(st);
  st.pages = 0;
  for (int i = 0; i < 3; ++i) pf::new_page(st, 0);
  auto pages = ts.records("pagestart");
  ASSERT_EQ(pages.size(), 3u);
  for (auto& p : pages) {
    EXPECT_EQ(tr::str(p, "module"), "pftest");
    EXPECT_EQ(tr::num(p, "report"), 5070);
    EXPECT_EQ(tr::num(p, "set"), 5170);
    EXPECT_EQ(tr::num(p, "sheet"), 1);  // no item yet: the sheets were not ejected
  }
  // an amount column: the amount item carries its width, the brackets none
  PRT_MOJI items[4] = {};
  char texts[4][pf::TEXT_LEN] = {};
  pf::LineWork w;
  w.moji = items;
  w.text = texts;
  DBR_KSKAMOKU l = make_line(22, 11);
  for (auto& m : items) m = PRT_MOJI{10.0f, 1.0f, 1, 0x8001, 0, 0, nullptr, 0, 0, 0, 0, 0};
  pf::set_amount(st, w, l, 1, 1234, 15, '0', false);
  PrtPutMoji(1.0f, 1.0f, 4, items);
  auto m = ts.records("moji");
  ASSERT_EQ(m.size(), 2u);  // items 0 and 2; the brackets are hidden
  EXPECT_FALSE(tr::has(m[0], "amount"));
  EXPECT_EQ(tr::num(m[1], "amount"), 15);
}

// Template items stand at column 1 until a position table places them.
TEST(Templates, BuildersGiveUnplacedItems) {
  constexpr PRT_MOJI m = pf::moji(3, 2, pf::A_TEXT, 4, 3, 16);
  EXPECT_EQ(m.x, 1.0f);
  EXPECT_EQ(m.y, 3.0f);
  EXPECT_EQ(m.font, 2);
  EXPECT_EQ(m.attr, 0x8001);
  EXPECT_EQ(m.place, 4);
  EXPECT_EQ(m.width, 16);
  EXPECT_EQ(pf::moji(1, 1, pf::A_NUMBER, 0, 0, 0, 0x8000).num_flg, 0x8000);
  constexpr PRT_KEISEN h = pf::line_h(2.0f, 8), v = pf::line_v(1), a = pf::ami(3);
  EXPECT_TRUE(h.y1 == 2.0f && h.y2 == 2.0f && h.weight == 8 && h.count == 1);
  EXPECT_TRUE(v.y1 == 1.0f && v.y2 == 2.0f && v.kind == PRT_KEISEN_LINE);
  EXPECT_TRUE(a.kind == PRT_KEISEN_AMI && a.sub == 3 && a.count == 0);
  EXPECT_EQ(pf::M2(42, 61, 18, 15).x[1], 61.0f);
  EXPECT_LT(pf::NO.x[0], 0.0f);
  EXPECT_LT(pf::SNO.x1[1], 0.0f);
  EXPECT_EQ(pf::S(42, 42, 3, 22).count[0], 3);
}

}  // namespace policies

}  // namespace
