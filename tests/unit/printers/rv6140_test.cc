// The cover page on a small fixture office, read back from the print trace
// and the log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cp932.h"
#include "fixture.h"
#include "master_records.h"
#include "novikprt.h"
#include "novrdb.h"
#include "novrsb.h"
#include "office_run.h"
#include "prt_param.h"
#include "statement_data.h"
#include "trace_read.h"

namespace tr = novik::trace;
using printers_test::sql_text;

namespace {

// Joins n copies of s; n of 0 gives an empty string. The CP932 widths in the text cases are built
// from this: 20 copies of a two-byte kana make a 40-byte name.
std::string times(const std::string& s, int n) {
  std::string o;
  for (int i = 0; i < n; ++i) o += s;
  return o;
}

// Byte length of a UTF-8 text once in CP932 (kana and kanji 2, ASCII 1).
int cp932_len(const std::string& u) {
  // Walks the text one character at a time, taking the step from the lead byte, so the input must
  // be well-formed UTF-8. For "あA" the lead byte 0xE3 adds 2 and skips 3 bytes, then the ASCII
  // letter adds 1, giving 3.
  int n = 0;
  for (size_t i = 0; i < u.size();) {
    unsigned char c = static_cast<unsigned char>(u[i]);
    if (c < 0x80) {
      n += 1, i += 1;
    } else {
      n += 2;
      i += c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : 2;
    }
  }
  return n;
}

// Inputs of one run, with defaults for a plain one-up cover: no sheet open yet (prev 4), a
// two-digit term and a one-year period. A test changes just the fields it is about, so changing a
// default here shifts the expected texts and positions of the tests that rely on it.
struct Cond {
  int layout = 0;
  int prev = 4;
  int syskind = 11;
  int pgm = 5110;
  short b_code = 3550;
  short term = 15;
  std::string company = "COMPANY";
  std::string from = "20240401";
  std::string to = "20250331";
};

class Rv6140 : public printers_test::OfficeRun {
 protected:
  // The base set-up must come first, because it checks that the fixture office is usable before
  // title() writes rows into it.
  void SetUp() override {
    OfficeRun::SetUp();
    title("TITLE");
  }

  // The cover's title row, for both accounting standards and any standard.
  void title(const std::string& t) {
    // Old rows go first, so a test can call title() again after SetUp and still leave one row per
    // standard. The frame cases depend on this to swap "TITLE" for a title of a chosen width.
    exec("delete from dbr_kstitle where qt_shurui = 11;");
    for (const char* k : {"0", "1", "2"})
      exec(
          "insert into dbr_kstitle (qt_type, qt_ptrcode, qt_shurui, qt_title, qt_kkijyun) values "
          "('0', '1', 11, " +
          sql_text(t) + ", '" + k + "');");
  }
  void midasi(int set, int code, const std::string& text) {
    // Replaces a heading that is already stored under the same set and code, so a test may
    // override one without deleting it first.
    exec("insert or replace into ks_midasi (md_set, md_code, md_text) values (" + std::to_string(set) + ", " +
         std::to_string(code) + ", " + sql_text(text) + ");");
  }

  // Prints one cover and returns the result of rv6140_main. It may be called several times in a
  // test: begin() connects afresh on each call but opens the print job just once, so trace and log
  // go on growing across the runs.
  int run(const Cond& r) {
    begin(r.layout);
    // These globals outlive a single run, so both are set each time before the printer entry is
    // called.
    g_syskind = r.syskind;
    g_kkijyun = 2;
    PRT_PARAM pp{};
    pp.pp_ckaisha.ck_syskind = static_cast<short>(r.syskind);
    std::strcpy(pp.pp_hojin.hn_name, "CORP");
    std::strcpy(pp.pp_jimusho.jm_text, "OFFICE");
    pp.pp_kaisha.ka_kisu = r.term;
    std::string name;
    novik::cp932::from_utf8(r.company, name);
    // Copies at most one byte less than the field holds; pp was zero-initialised, so the name
    // stays terminated even when it fills the field. The conversion above comes first because the
    // line limits are counted in CP932 bytes, not UTF-8 bytes.
    std::strncpy(pp.pp_kaisha.ka_name, name.c_str(), sizeof pp.pp_kaisha.ka_name - 1);
    std::strcpy(pp.pp_type, "0");
    std::strcpy(pp.pp_ptrcode, "1");
    pp.pp_shurui = 11;
    pp.b_code = r.b_code;
    pp.pp_chohyo_name = name_;
    PRT_CHOHYO pc{};
    pc.pc_chohyo_cd = 5010;
    pc.pc_layout_ofs = static_cast<short>(r.layout * 100);
    // The result of the page before: 2 after a first half or a one-up page, 3 after a second half,
    // 4 when no sheet is open.
    pc.pc_prev = r.prev;
    pc.pc_layout = r.layout;
    pc.pc_row = 0;
    pc.pc_pgm_id = static_cast<short>(r.pgm);
    // The entry takes writable char pointers, so it gets copies and the test's own values stay
    // unchanged. An empty string still passes a valid pointer to a terminator, which the empty
    // from date cases use.
    std::string from = r.from, to = r.to;
    int res = rv6140_main(&pp, &pc, from.data(), to.data());
    // Drops the connection that begin() made; the print job stays open for a later run and is
    // ended in TearDown.
    RdbRelease();
    return res;
  }

  // The printed text item i of the cover (null when hidden).
  const tr::Record* item(int i) {
    // Reads the trace again on each call, so a pointer returned by an earlier call is no longer
    // valid after the next one. The first match wins: after two runs in one test, this still finds
    // the item of the first page.
    items_ = recs("moji");
    for (auto& r : items_)
      if (tr::num(r, "i") == i) return &r;
    return nullptr;
  }
  std::string text(int i) {
    const tr::Record* r = item(i);
    // Keeps a hidden item apart from one printed with empty text. Term 0 gives "<hidden>" for item
    // 1, while an unused second company line gives "".
    return r ? tr::str(*r, "text") : "<hidden>";
  }
  std::vector<std::string> log_labels(const std::string& function) const {
    return OfficeRun::log_labels("rv6140", function);
  }

  char name_[8] = "";
  std::vector<tr::Record> items_;
};

// ---------------------------------------------------------------------------
// Sheet slots: (layout, previous result, start-half value) -> eject, origin, result
// ---------------------------------------------------------------------------

struct SlotCase {
  // The value stored for setting 3550; -1 leaves the setting unwritten.
  int layout, prev, half;  // half -1: no setting
  int ejects;
  int origin_x;
  int result;
};

class Rv6140Slots : public Rv6140, public ::testing::WithParamInterface<SlotCase> {};

// Checks that the page start picks the half sheet from layout, previous result and setting, and
// ejects just when no free place is left on the open sheet.
TEST_P(Rv6140Slots, PageGoesWhereTheSheetIsFree) {
  const SlotCase c = GetParam();
  if (c.half >= 0) setting(3550, c.half);
  Cond r;
  r.layout = c.layout;
  r.prev = c.prev;
  EXPECT_EQ(run(r), c.result);
  EXPECT_EQ(static_cast<int>(recs("newpage").size()), c.ejects);
  auto origins = recs("origin");
  // Must stop the test on a mismatch, since the lines below index the first record.
  ASSERT_EQ(origins.size(), 1u);  // the page start sets the origin itself
  EXPECT_EQ(tr::num(origins[0], "x"), c.origin_x);
  EXPECT_EQ(tr::num(origins[0], "y"), 576);
  EXPECT_TRUE(recs("pitch").empty());  // no pitch or font of its own
  EXPECT_TRUE(recs("font").empty());
}

// The result of one page is the prev of the next. With layout 2, prev 2 means the first half is
// taken, so the page goes to x 5375 without an eject and returns 3. With prev 3 the sheet is full,
// so one eject comes first and the setting again chooses between x 576 and x 6158.
INSTANTIATE_TEST_SUITE_P(Table, Rv6140Slots,
                         ::testing::Values(SlotCase{3, 4, 2, 0, 6158, 3},    // new sheet, second half
                                           SlotCase{3, 4, 0, 0, 6158, 3},    // failed read: second half
                                           SlotCase{3, 4, 1, 0, 576, 2},     // new sheet, first half
                                           SlotCase{2, 2, 1, 0, 5375, 3},    // free half whatever the setting
                                           SlotCase{0, 2, -1, 1, 576, 2},    // one-up: a new sheet
                                           SlotCase{3, 3, 1, 1, 576, 2},     // sheet full: new sheet
                                           SlotCase{3, 3, 2, 1, 6158, 3},    // sheet full, second half
                                           SlotCase{1, 4, -1, 0, 576, 2}));  // one-up, no sheet open

// ---------------------------------------------------------------------------
// Form code and settings: which codes are read, in order, and which heading set
// ---------------------------------------------------------------------------

struct FormCase {
  int syskind, pgm;
  short b_code;
  // Matched exactly, so an added, dropped or reordered read fails the case.
  std::vector<std::string> labels;  // the failed reads, logged in order
  std::string set;                  // heading set of headings 2 and 3
};

class Rv6140Form : public Rv6140, public ::testing::WithParamInterface<FormCase> {};

TEST_P(Rv6140Form, SettingsAndHeadingSet) {
  const FormCase c = GetParam();
  // Each set gets texts that carry its own number, so the printed item shows which set was read.
  // "A5850" can come from set 5850 alone.
  for (int set : {0, 5110, 5310, 5850, 6010}) {
    midasi(set, 2, "A" + std::to_string(set));
    midasi(set, 3, "B" + std::to_string(set));
  }
  Cond r;
  r.syskind = c.syskind;
  r.pgm = c.pgm;
  r.b_code = c.b_code;
  // A one-digit term fixes the padding around the number in the expected item 1.
  r.term = 1;
  EXPECT_EQ(run(r), 2);
  // No setting is stored in this test, so each read fails and logs its code. The log thus serves
  // as a record of which settings were read and in what order.
  EXPECT_EQ(log_labels("get_unaiyou"), c.labels);
  // Item 1 is heading 2, the padded full-width term number and heading 3 joined together, as in
  // "A5850    １    B5850".
  EXPECT_EQ(text(1), "A" + c.set + "    １    B" + c.set);
  EXPECT_EQ(text(0), "TITLE");  // the title of the system kind's read
  EXPECT_TRUE(log_labels("initial_shori").empty());
  // every setting failed: frame style 0, no frame
  EXPECT_TRUE(recs("keisen").empty());
}

// The second code read is the b_code passed in, except for system kind 31, where 4280 is passed
// and 3550 is read. Programs 5010 and 5710 have no heading set of their own here and fall back to
// set 0. Kind 12 appears with programs 6000 and 5310 because the two lead to different first and
// last reads.
INSTANTIATE_TEST_SUITE_P(
    Table, Rv6140Form,
    ::testing::Values(
        FormCase{31,
                 5110,
                 4280,
                 {"RdbGetUNaiyo(4270)", "RdbGetUNaiyo(3550)", "RdbGetUNaiyo(1010)", "RdbGetUNaiyo(3790)"},
                 "5850"},
        FormCase{12,
                 6000,
                 4280,
                 {"RdbGetUNaiyo(7000)", "RdbGetUNaiyo(4280)", "RdbGetUNaiyo(1010)", "RdbGetUNaiyo(3790)"},
                 "6010"},
        FormCase{11,
                 5110,
                 3550,
                 {"RdbGetUNaiyo(3530)", "RdbGetUNaiyo(3550)", "RdbGetUNaiyo(1010)", "RdbGetUNaiyo(3670)"},
                 "5110"},
        FormCase{12,
                 5310,
                 3550,
                 {"RdbGetUNaiyo(3530)", "RdbGetUNaiyo(3550)", "RdbGetUNaiyo(1010)", "RdbGetUNaiyo(3670)"},
                 "5310"},
        FormCase{11,
                 5010,
                 3550,
                 {"RdbGetUNaiyo(3530)", "RdbGetUNaiyo(3550)", "RdbGetUNaiyo(1010)", "RdbGetUNaiyo(3670)"},
                 "0"},
        FormCase{11,
                 5710,
                 4280,
                 {"RdbGetUNaiyo(3530)", "RdbGetUNaiyo(4280)", "RdbGetUNaiyo(1010)", "RdbGetUNaiyo(3670)"},
                 "0"}));

TEST_F(Rv6140, FailedTitleReadIsLoggedAndPrintsNoTitle) {
  // Removes the rows that SetUp stored, so the title read finds nothing.
  exec("delete from dbr_kstitle;");
  Cond r;
  EXPECT_EQ(run(r), 2);
  EXPECT_EQ(log_labels("initial_shori"), std::vector<std::string>{"RdbGetKsTitle"});
  // The title item is still printed, with empty text, and the run still returns 2. This must be
  // checked before the second run adds its own records to the trace.
  EXPECT_EQ(text(0), "");
  r.syskind = 12;
  run(r);
  // The log keeps the first run's line, so the expected list holds both labels: kind 11 reads
  // through one call, kind 12 through the other.
  EXPECT_EQ(log_labels("initial_shori"), (std::vector<std::string>{"RdbGetKsTitle", "RdbGetKsTitle2"}));
}

// ---------------------------------------------------------------------------
// Texts: term number, company name, period
// ---------------------------------------------------------------------------

struct TextCase {
  const char* what;
  short term;
  std::string company;
  // Stored as settings 1010 and 3670. Date style 1 gives era years and 2 western years; shorten 1
  // drops the leading 自 and 至 and puts から and まで after the dates.
  int date_style, shorten;
  std::string from;
  // expected
  std::string ki;  // item 1
  std::string line1, line2;
  std::string from_text, to_text;
  // Number of log lines written when a company name is too long for two lines; 0 when all of it
  // fits.
  int cut_logs;
};

class Rv6140Texts : public Rv6140, public ::testing::WithParamInterface<TextCase> {};

TEST_P(Rv6140Texts, ItemTexts) {
  const TextCase c = GetParam();
  setting(3530, 1);
  setting(1010, c.date_style);
  setting(3670, c.shorten);
  Cond r;
  r.term = c.term;
  r.company = c.company;
  r.from = c.from;
  EXPECT_EQ(run(r), 2) << c.what;
  EXPECT_EQ(text(1), c.ki) << c.what;
  EXPECT_EQ(text(5), c.line1) << c.what;
  EXPECT_EQ(text(6), c.line2) << c.what;
  EXPECT_EQ(text(2), c.from_text) << c.what;
  EXPECT_EQ(text(3), c.to_text) << c.what;
  // A line holds at most 33 columns. Both items must exist even when the second line is empty,
  // because the record is dereferenced here without a null check.
  for (int i : {5, 6}) EXPECT_LE(tr::num(*item(i), "cols"), 33) << c.what;
  EXPECT_EQ(static_cast<int>(log_labels("edit_ki_hojin").size()), c.cut_logs) << c.what;
  EXPECT_EQ(text(4), "CORP");
  EXPECT_EQ(text(7), "OFFICE");
}

const std::string kA = "あ";
// Era years count from 2018, so 2024 is year 6 and 2025 is year 7. A full-width digit takes two
// columns, so a missing tens digit is filled with two plain spaces and the columns of both dates
// line up.
const std::string kFrom1 = "自  令和  ６年  ４月  １日";
const std::string kTo1 = "至  令和  ７年  ３月３１日";

// The term number is centred in 10 columns: ５ takes 2 with 4 spaces on each side, １５ takes 4 with
// 3 on each side. Two-byte names break after 16 characters, since a 17th would need 34 columns
// against the limit of 33. With no from date the text is empty, but the shortened form still adds
// から.
INSTANTIATE_TEST_SUITE_P(
    Table, Rv6140Texts,
    ::testing::Values(
        TextCase{"term 5", 5, "NAME", 1, 0, "20240401", "第    ５    期", "NAME", "", kFrom1, kTo1, 0},
        TextCase{"term 15", 15, "NAME", 1, 0, "20240401", "第   １５   期", "NAME", "", kFrom1, kTo1, 0},
        TextCase{"term 0", 0, "NAME", 1, 0, "20240401", "<hidden>", "NAME", "", kFrom1, kTo1, 0},
        TextCase{"33-byte name", 1, std::string(33, 'N'), 1, 0, "20240401", "第    １    期",
                 std::string(33, 'N'), "", kFrom1, kTo1, 0},
        // 40 bytes: 16 characters (32 columns) and 4, padded to the first line
        TextCase{"40-byte name", 1, times(kA, 20), 1, 0, "20240401", "第    １    期", times(kA, 16),
                 times(kA, 4) + std::string(24, ' '), kFrom1, kTo1, 0},
        // 80 bytes: two lines of 16 characters, the other 8 left out and logged
        TextCase{"80-byte name", 1, times(kA, 40), 1, 0, "20240401", "第    １    期", times(kA, 16),
                 times(kA, 16), kFrom1, kTo1, 1},
        TextCase{"shortened, era date", 1, "N", 1, 1, "20240401", "第    １    期", "N", "",
                 "令和  ６年  ４月  １日から", "令和  ７年  ３月３１日まで", 0},
        TextCase{"western date", 1, "N", 2, 0, "20240401", "第    １    期", "N", "",
                 "自      ２０２４年  ４月  １日", "至      ２０２５年  ３月３１日", 0},
        TextCase{"shortened, western date", 1, "N", 2, 1, "20240401", "第    １    期", "N", "",
                 "２０２４年  ４月  １日から", "２０２５年  ３月３１日まで", 0},
        TextCase{"empty from date", 1, "N", 1, 0, "", "第    １    期", "N", "", "", kTo1, 0},
        TextCase{"empty from date, shortened", 1, "N", 1, 1, "", "第    １    期", "N", "", "から",
                 "令和  ７年  ３月３１日まで", 0}));

TEST_F(Rv6140, CompanyLinesStartInOneColumn) {
  Cond r;
  // Ten kana take 20 columns and the 20 letters another 20, so the name exceeds 33 columns and
  // must wrap. The test compares the padded lengths and the printed positions of the two lines
  // without fixing where the break falls.
  r.company = times(kA, 10) + "ABCDEFGHIJKLMNOPQRST";  // 40 bytes, mixed widths
  run(r);
  std::string l1 = text(5), l2 = text(6);
  EXPECT_EQ(cp932_len(l1), cp932_len(l2));
  EXPECT_EQ(tr::num(*item(5), "dx"), tr::num(*item(6), "dx"));
}

// ---------------------------------------------------------------------------
// Frames: style, title width and page size -> rules
// ---------------------------------------------------------------------------

struct FrameCase {
  const char* what;
  int style;
  int layout;
  int title_cols;  // display width of the title
  int n_rules;
  float x1, x2;     // rules 0 and 1
  // Rule 2 is vertical, so one x serves for both of its ends.
  float vx, vspan;  // rule 2 and its spacing
  float y1, y2;     // rule 0
};

class Rv6140Frame : public Rv6140, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(Rv6140Frame, Rules) {
  const FrameCase c = GetParam();
  setting(3530, c.style);
  // Two-column characters make up the even part of the width and a single T adds the odd column:
  // 45 becomes 22 characters and one T.
  std::string t = times("表", c.title_cols / 2) + (c.title_cols % 2 ? "T" : "");
  title(t);
  Cond r;
  r.layout = c.layout;
  run(r);
  auto k = recs("keisen");
  // Has to be an assertion, because rules 0 to 2 are indexed below.
  ASSERT_EQ(static_cast<int>(k.size()), c.n_rules) << c.what;
  // the office text keeps its place inside the frame
  const tr::Record* office = item(7);
  ASSERT_NE(office, nullptr);
  // Where the office text starts depends on style and page size. Styles with no frame share the
  // position of the page frame, so this is checked before the early return for cases without
  // rules.
  float ox = c.style == 2 ? (c.layout == 1 ? 56 : 42) : (c.layout == 1 ? 60 : 44);
  EXPECT_EQ(tr::num(*office, "x"), ox) << c.what;
  if (c.n_rules == 0) return;
  EXPECT_EQ(tr::num(k[0], "kind"), 32);
  // Expected values are floats such as 17.8f, which have no exact binary form, so they are
  // compared with a tolerance.
  EXPECT_NEAR(tr::num(k[0], "x1"), c.x1, 1e-4) << c.what;
  EXPECT_NEAR(tr::num(k[0], "x2"), c.x2, 1e-4) << c.what;
  EXPECT_NEAR(tr::num(k[0], "y1"), c.y1, 1e-4) << c.what;
  EXPECT_NEAR(tr::num(k[0], "y2"), c.y2, 1e-4) << c.what;
  // Rule 1 spans the same x range as rule 0.
  EXPECT_NEAR(tr::num(k[1], "x1"), c.x1, 1e-4) << c.what;
  EXPECT_NEAR(tr::num(k[1], "x2"), c.x2, 1e-4) << c.what;
  EXPECT_EQ(tr::num(k[1], "count"), 2);
  EXPECT_NEAR(tr::num(k[2], "x1"), c.vx, 1e-4) << c.what;
  EXPECT_NEAR(tr::num(k[2], "x2"), c.vx, 1e-4) << c.what;
  // The spacing leads from the left vertical to a point 0.3 inside the right end: 17.8 + 53.4 =
  // 71.2 against an x2 of 71.5.
  EXPECT_NEAR(tr::num(k[2], "spacing"), c.vspan, 1e-4) << c.what;
}

// The title frame widens by 2 for each title column: width 20 spans 54, so width 34 spans 54 + 28
// = 82. Width 36 would need 86 and takes the page frame's 84 instead. On the large page width 45
// still gets its 104, while 46 would need 106 and drops to the page frame's 99. These pairs pin
// both sides of each limit.
INSTANTIATE_TEST_SUITE_P(
    Table, Rv6140Frame,
    ::testing::Values(
        FrameCase{"title frame, width 20", 2, 0, 20, 3, 17.5f, 71.5f, 17.8f, 53.4f, 7.5f, 13.5f},
        FrameCase{"title frame, width 34", 2, 0, 34, 3, 3.5f, 85.5f, 3.8f, 81.4f, 7.5f, 13.5f},
        FrameCase{"title frame, width 36", 2, 0, 36, 3, 2.5f, 86.5f, 2.8f, 83.4f, 7.5f, 13.5f},
        FrameCase{"large page, width 45", 2, 1, 45, 3, 0.5f, 104.5f, 0.8f, 103.4f, 7.5f, 13.5f},
        FrameCase{"large page, width 46", 2, 1, 46, 3, 2.5f, 101.5f, 2.8f, 98.4f, 7.5f, 13.5f},
        FrameCase{"page frame", 1, 0, 20, 3, 2.5f, 86.5f, 2.8f, 83.4f, 2.5f, 52.5f},
        FrameCase{"page frame, large page", 1, 1, 20, 3, 2.5f, 101.5f, 2.8f, 98.4f, 2.5f, 61.5f},
        FrameCase{"no frame", 0, 0, 20, 0, 0, 0, 0, 0, 0, 0},
        FrameCase{"unknown style", 5, 1, 20, 0, 0, 0, 0, 0, 0, 0}));

// The pitch that the report before stretched does not reach the cover: the
// continued open of the next job group resets it.
TEST_F(Rv6140, ContinuedOpenGivesTheCoverTheNormalPitch) {
  exec("insert into dbr_ksshuptr (qp_type, qp_ptrcode, qp_name) values ('0', '1', 'p1');");
  exec(
      "insert into dbr_kstitle (qt_type, qt_ptrcode, qt_shurui, qt_title) values ('0', '1', 13, "
      "'STATEMENT');");
  // Twenty-four account lines are half of the 48 the body holds, which makes the statement stretch
  // its pitch.
  for (int i = 1; i <= 24; ++i)
    exec(
        "insert into dbr_kskamoku (qk_type, qk_ptrcode, qk_chohyo, qk_jun, qk_kscode, qk_name, qk_seisitu, "
        "qk_gakuout, qk_gakuichi, qk_kingaku1, qk_kingaku2) values ('0', '1', 22, " +
        std::to_string(i) + ", 'C" + std::to_string(i) + "', 'L', 11, '1', '1', 1000, 1000);");
  begin(0);
  g_syskind = 11;
  PRT_PARAM pp{};
  pp.pp_ckaisha.ck_syskind = 11;
  pp.pp_pbksout.pb_kamoku = pp.pp_pbksout.pb_goukei = 30;
  std::strcpy(pp.pp_type, "0");
  std::strcpy(pp.pp_ptrcode, "1");
  pp.pp_chohyo_mask = 0xc;
  pp.pp_shurui = 13;
  pp.a_code = 3690;
  pp.b_code = 3740;
  pp.pp_chohyo_name = name_;
  PRT_CHOHYO pc{5070, 0, 4, 0, 2, 5110};
  // Writable arrays, as the entry takes non-const pointers.
  char from[] = "20240401", to[] = "20250331";
  ASSERT_EQ(rv6240_main(&pp, &pc, from, to), 2);
  RdbRelease();
  auto pitches = recs("pitch");
  ASSERT_FALSE(pitches.empty());
  // Half as many lines as the body holds doubles the normal pitch of 120. Without this check the
  // test could pass on a statement that had not stretched anything.
  EXPECT_EQ(tr::num(pitches.back(), "v"), 240);  // 24 lines on a body of 48

  // The fourth field is 1 here where begin() passes 0, which marks the open as a continued one.
  // The job is not ended in between, and begin() inside run() will not open it again because
  // opened_ is already set.
  PRT_JOB_INFO next{4, 1, "DISPLAY", 1, "1", "", 0};
  PrtOpenJob(&next);
  Cond r;
  // The result the statement returned, so the one-up cover ejects and starts on sheet 2.
  r.prev = 2;
  EXPECT_EQ(run(r), 2);
  const tr::Record* title = nullptr;
  items_ = recs("moji");
  // Searches by text, because the statement's items are in the same trace and item(0) would return
  // the first record with that index, whichever report printed it.
  for (auto& m : items_)
    if (tr::str(m, "text") == "TITLE") title = &m;
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(tr::num(*title, "y"), 10);
  EXPECT_EQ(tr::num(*title, "sheet"), 2);
  EXPECT_EQ(tr::num(*title, "dy"), 576 + 9 * 120);  // line 10 at the pitch of 120
}

TEST_F(Rv6140, ItemsByPageSize) {
  Cond r;
  r.layout = 1;
  run(r);
  // Expected values by item number, title first and office text last. All eight items must be
  // visible, so the run keeps the default term and dates; term 0 would hide item 1.
  const float y[8] = {10, 20, 22, 24, 48, 50, 51, 62};
  const int w[8] = {103, 103, 103, 103, 103, 103, 103, 40};
  for (int i = 0; i < 8; ++i) {
    const tr::Record* m = item(i);
    ASSERT_NE(m, nullptr) << i;
    EXPECT_EQ(tr::num(*m, "y"), y[i]) << i;
    EXPECT_EQ(tr::num(*m, "width"), w[i]) << i;
    // The office text differs from the other items in place and width, and the title differs in
    // font.
    EXPECT_EQ(tr::num(*m, "place"), i == 7 ? 8 : 4) << i;
    EXPECT_EQ(tr::num(*m, "font"), i == 0 ? 2 : 1) << i;
  }
}

}  // namespace
