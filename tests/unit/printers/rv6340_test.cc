// The audit report page on a small fixture office, read back from the print
// trace and the log.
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

// One row of dat_kskansa. audit() turns each vector index into a column number without checking
// it, so keeping within 8 body lines and 4 names is up to the caller. Trace records are a
// different type and need the tr:: prefix.
struct Record {
  std::vector<std::string> body;   // up to 8
  std::vector<std::string> names;  // up to 4
  std::string remark;
  // Written as yyyymmdd, for example 20250520; an empty string stands for a record without a date.
  std::string date;
};

// A test stores its settings and its audit record first, then calls run(), which prints the page,
// and only then reads the trace or the log through the helpers below.
class Rv6340 : public printers_test::OfficeRun {
 protected:
  void SetUp() override {
    OfficeRun::SetUp();
    // Pattern code '1' is the one run() asks for. The failed-reads test deletes this row to make
    // RdbGetKsShuPrt fail.
    exec("insert into dbr_ksshuptr (qp_type, qp_ptrcode, qp_name) values ('0', '1', 'p1');");
    // the audit page takes pattern 0's title, whatever the pattern
    for (const char* k : {"0", "2"}) {
      // The expected title, stored alike under both qt_kkijyun values; run() works with g_kkijyun
      // 2.
      exec(
          std::string("insert into dbr_kstitle (qt_type, qt_ptrcode, qt_shurui, qt_title, qt_kkijyun) values "
                      "('0', '0', 17, '監査報告書', '") +
          k + "');");
      // A decoy under pattern '1', the very pattern run() requests. If the title were looked up by
      // the requested pattern, OTHER would print and the title checks would fail.
      exec(
          std::string("insert into dbr_kstitle (qt_type, qt_ptrcode, qt_shurui, qt_title, qt_kkijyun) values "
                      "('0', '1', 17, 'OTHER', '") +
          k + "');");
    }
  }

  void audit(const Record& r) {
    // The key is 1 on every call, so a test describes a single audit record.
    std::string cols = "kn_key", vals = "1";
    for (size_t i = 0; i < r.body.size(); ++i) {
      // Index 0 becomes kn_body1. Entries beyond the vector's end are left out of the insert
      // altogether, whereas an empty string inside the vector still names its column; the
      // blank-first-line case depends on that difference.
      cols += ", kn_body" + std::to_string(i + 1);
      vals += ", " + sql_text(r.body[i]);
    }
    for (size_t i = 0; i < r.names.size(); ++i) {
      cols += ", kn_name" + std::to_string(i + 1);
      vals += ", " + sql_text(r.names[i]);
    }
    exec("insert into dat_kskansa (" + cols + ", kn_remark, kn_date) values (" + vals + ", " +
         sql_text(r.remark) + ", " + sql_text(r.date) + ");");
  }

  // Returns the result of rv6340_main; the tests expect 2 or 3. The defaults are layout 0, prev 4
  // and syskind 11.
  int run(const std::string& corp, int layout = 0, int prev = 4, int syskind = 11) {
    begin(layout);
    // The system kind is set twice, here in the global and below in ck_syskind, and the two must
    // agree.
    g_syskind = syskind;
    g_kkijyun = 2;
    PRT_PARAM pp{};
    pp.pp_ckaisha.ck_syskind = static_cast<short>(syskind);
    std::string c;
    novik::cp932::from_utf8(corp, c);
    // The structure starts out zeroed and the copy stops one byte short of the field, so the CP932
    // name stays terminated even when it is cut.
    std::strncpy(pp.pp_hojin.hn_name, c.c_str(), sizeof pp.pp_hojin.hn_name - 1);
    std::strcpy(pp.pp_type, "0");
    std::strcpy(pp.pp_ptrcode, "1");
    pp.pp_shurui = 17;
    pp.b_code = 3770;
    pp.pp_chohyo_name = name_;
    PRT_CHOHYO pc{};
    pc.pc_chohyo_cd = 5060;
    // The offset follows the layout in steps of 100: layout 0 gives 0, layout 3 gives 300.
    pc.pc_layout_ofs = static_cast<short>(layout * 100);
    pc.pc_prev = prev;
    pc.pc_layout = layout;
    pc.pc_row = 7;
    pc.pc_pgm_id = 5110;
    char from[] = "20240401", to[] = "20250331";
    int res = rv6340_main(&pp, &pc, from, to);
    RdbRelease();
    return res;
  }

  // Body text items (font 1) in order.
  std::vector<tr::Record> lines() const {
    // The title is drawn in font 2 and is therefore left out. That is why the empty record expects
    // no lines here although its title prints.
    std::vector<tr::Record> out;
    for (auto& r : recs("moji"))
      if (tr::num(r, "font") == 1) out.push_back(r);
    return out;
  }
  int body_pitch() const {
    // Each pitch record overwrites the one before, so the page head's pitch is dropped. Without
    // any pitch record the result is 0, which matches no expected value.
    int v = 0;
    for (auto& r : recs("pitch")) v = static_cast<int>(tr::num(r, "v"));
    return v;  // the last pitch set: the body's
  }
  bool logged(const std::string& function, const std::string& label) const {
    for (auto& l : log_labels("rv6340", function))
      if (l == label) return true;
    return false;
  }

  char name_[8] = "";
};

// ---------------------------------------------------------------------------
// One audit record per case -> the printed lines (column, display width) and
// the body pitch
// ---------------------------------------------------------------------------

struct Line {
  // Counted from zero, while the trace counts from one: column 9 is expected as bx 10, and column
  // 55 as bx 56.
  int column;
  int cols;  // display width; -1 any
};

// date_style goes into setting 1010: 1 expects the era form of the date, 2 the western form. The
// text in what only labels failures.
struct AuditCase {
  const char* what;
  std::string corp;
  Record rec;
  int date_style;
  std::vector<Line> printed;
  int pitch;
  std::string date_text;  // text of the column-55 line after a date, when any
};

class Rv6340Lines : public Rv6340, public ::testing::WithParamInterface<AuditCase> {};

TEST_P(Rv6340Lines, PrintedLines) {
  const AuditCase& c = GetParam();
  setting(1010, c.date_style);
  // The same number that run() passes as b_code. It stays at 1 for this table; the slot table
  // varies it.
  setting(3770, 1);
  audit(c.rec);
  EXPECT_EQ(run(c.corp), 2) << c.what;
  auto got = lines();
  // Must stop the test on a mismatch, since the loop indexes c.printed by the position in got.
  ASSERT_EQ(got.size(), c.printed.size()) << c.what;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(tr::num(got[i], "bx"), 1 + c.printed[i].column) << c.what << " line " << i;
    // Rows run from 1 without gaps. Blank lines count too: they are traced as items of width 0,
    // such as the {9, 0} entries in the table.
    EXPECT_EQ(tr::num(got[i], "by"), static_cast<double>(i + 1)) << c.what << " line " << i;
    if (c.printed[i].cols >= 0) {
      EXPECT_EQ(tr::num(got[i], "cols"), c.printed[i].cols) << c.what << " line " << i;
    }
  }
  EXPECT_EQ(body_pitch(), c.pitch) << c.what;
  if (!c.date_text.empty()) {
    bool found = false;
    // Other text may stand in the same column, such as the corporation name after the date, so
    // column and text must both match.
    for (auto& g : got)
      if (tr::num(g, "bx") == 56 && tr::str(g, "text") == c.date_text) found = true;
    EXPECT_TRUE(found) << c.what;
  }
  // the title and its underline on every case
  auto moji = recs("moji");
  ASSERT_FALSE(moji.empty());
  EXPECT_EQ(tr::str(moji[0], "text"), "監査報告書");
  // Exactly one ruled line is allowed on the page, the underline of the title.
  EXPECT_EQ(recs("keisen").size(), 1u);
}

const std::vector<std::string> kBody3 = {"BODY1", "BODY2", "BODY3"};
const std::vector<std::string> kNames2 = {"NAME1", "NAME2"};

// ASCII letters, one display column each, so the argument is both the length and the printed
// width. 250 columns wrap into lines of 90, 90 and 70.
std::string remark(int cols) {
  std::string s;
  for (int i = 0; i < cols; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}

// The expected pitch is 6000 divided by a line count and cut to a whole number: twelve lines give
// 500. The count can exceed the lines printed, as the 250-column remark prints six lines but
// divides by 7, giving 857. Of the 1000-column remark, ten lines of 90 print and the last 100
// columns are dropped. A blank first body line takes no row: that case expects the same four lines
// as a record holding only BODY1.
INSTANTIATE_TEST_SUITE_P(Table, Rv6340Lines,
                         ::testing::Values(AuditCase{"twelve lines",
                                                     "CORP",
                                                     {kBody3, kNames2, "", "20250520"},
                                                     1,
                                                     {{9, 4},
                                                      {9, 0},
                                                      {7, 5},
                                                      {7, 5},
                                                      {7, 5},
                                                      {9, 0},
                                                      {9, 0},
                                                      {55, -1},
                                                      {55, 4},
                                                      {9, 0},
                                                      {53, 5},
                                                      {53, 5}},
                                                     500,
                                                     "令和  ７年  ５月２０日"},
                                           AuditCase{"remark of 250 columns",
                                                     "",
                                                     {{"BODY1"}, {}, remark(250), ""},
                                                     1,
                                                     {{7, 5}, {9, 0}, {9, 0}, {7, 90}, {7, 90}, {7, 70}},
                                                     6000 / 7,
                                                     ""},
                                           AuditCase{"remark over 900 columns",
                                                     "",
                                                     {{"BODY1"}, {}, remark(1000), ""},
                                                     1,
                                                     {{7, 5},
                                                      {9, 0},
                                                      {9, 0},
                                                      {7, 90},
                                                      {7, 90},
                                                      {7, 90},
                                                      {7, 90},
                                                      {7, 90},
                                                      {7, 90},
                                                      {7, 90},
                                                      {7, 90},
                                                      {7, 90},
                                                      {7, 90}},
                                                     6000 / 14,
                                                     ""},
                                           AuditCase{"blank body line 1",
                                                     "CORP",
                                                     {{"", "BODY2"}, {}, "", ""},
                                                     1,
                                                     {{9, 4}, {9, 0}, {7, 5}, {55, 4}},
                                                     1500,
                                                     ""},
                                           AuditCase{"no date, a corporation name",
                                                     "CORP",
                                                     {{"BODY1"}, {}, "", ""},
                                                     1,
                                                     {{9, 4}, {9, 0}, {7, 5}, {55, 4}},
                                                     1500,
                                                     ""},
                                           AuditCase{"empty record", "", {{}, {}, "", ""}, 1, {}, 120, ""},
                                           AuditCase{"date alone, era style",
                                                     "",
                                                     {{}, {}, "", "20250520"},
                                                     1,
                                                     {{55, -1}},
                                                     2000,
                                                     "令和  ７年  ５月２０日"},
                                           AuditCase{"date alone, western style",
                                                     "",
                                                     {{}, {}, "", "20250520"},
                                                     2,
                                                     {{55, -1}},
                                                     2000,
                                                     "２０２５年  ５月２０日"}));

TEST_F(Rv6340, TitleOfPatternZeroUnderlinedOnTheLargePage) {
  // With a corporation name this record prints four lines: the name, a blank, the body line and
  // the name again. Four is the divisor of the pitch checked at the end, 59 * 120 / 4 = 1770.
  audit({{"BODY1"}, {}, "", ""});
  run("CORP", 1);
  auto moji = recs("moji");
  ASSERT_FALSE(moji.empty());
  EXPECT_EQ(tr::str(moji[0], "text"), "監査報告書");
  EXPECT_EQ(tr::num(moji[0], "width"), 103);
  EXPECT_EQ(tr::num(moji[0], "font"), 2);
  auto k = recs("keisen");
  ASSERT_EQ(k.size(), 1u);
  // title width 103, five characters in the double-width font: w = 20
  EXPECT_NEAR(tr::num(k[0], "x1"), 51.5 - 10 - 2, 1e-4);
  // The underline runs from 39.5 to 65.5, a length of 26. It reaches 2 beyond the title's left
  // edge and 4 beyond its right, so it is not centred under the text.
  EXPECT_NEAR(tr::num(k[0], "x2"), 51.5 - 10 - 2 + 20 + 6, 1e-4);
  EXPECT_EQ(tr::num(k[0], "weight"), 8);
  // body from line 3: 59 lines of capacity for 4 lines
  EXPECT_EQ(body_pitch(), 59 * 120 / 4);
}

// No audit record is stored, the pattern row is deleted and syskind is 12 instead of 11, so one
// run covers three failing reads.
TEST_F(Rv6340, FailedReadsAreLoggedAndTheTitleStillPrints) {
  exec("delete from dbr_ksshuptr;");
  run("", 0, 4, 12);
  EXPECT_TRUE(logged("cnt_kskansa", "RdbGetKsKansa"));
  EXPECT_TRUE(logged("initial_shori", "RdbGetKsShuPrt"));
  EXPECT_TRUE(logged("get_unaiyo", "RdbGetUNaiyo"));
  // The title rows from SetUp are still there, so this read has to succeed even though the pattern
  // read before it failed.
  EXPECT_FALSE(logged("initial_shori", "RdbGetKsTitle2"));
  auto moji = recs("moji");
  ASSERT_EQ(moji.size(), 1u);
  EXPECT_EQ(tr::str(moji[0], "text"), "監査報告書");
  // The same 120 as for the empty record, since there are no body lines to spread over the page.
  EXPECT_EQ(body_pitch(), 120);
}

TEST_F(Rv6340, PitchCallsBracketedByFontSelection) {
  audit({{"BODY1"}, {}, "", ""});
  run("CORP");
  std::vector<std::string> names;
  // Reads the whole trace instead of one kind of record, because the order between pitch and font
  // calls is what is tested.
  for (auto& r : tr::read_file(trace_)) {
    std::string call = tr::str(r, "call");
    // Pitch records are listed under a fixed word and font records under the name of the function
    // called; all other calls are skipped.
    if (call == "pitch") names.push_back("pitch");
    if (call == "font") names.push_back(tr::str(r, "name"));
  }
  const std::vector<std::string> one = {"PrtSelectFont",   "pitch",       "PrtSetFontSpace",
                                        "PrtSetFontScale", "PrtMakeFont", "PrtSelectFont"};
  std::vector<std::string> both = one;
  both.insert(both.end(), one.begin(), one.end());  // page head, then body
  // An exact comparison of twelve entries, so one extra, missing or swapped font call fails the
  // test.
  EXPECT_EQ(names, both);
}

// s is the value of setting 3770 and prev goes to pc_prev. ejects counts the newpage records, and
// result is what rv6340_main returns.
struct SlotCase {
  int layout, s, prev;
  int ejects;
  int origin_x;
  int result;
};

class Rv6340Slots : public Rv6340, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(Rv6340Slots, FamilySheetSlots) {
  const SlotCase c = GetParam();
  setting(3770, c.s);
  audit({{"BODY1"}, {}, "", ""});
  EXPECT_EQ(run("CORP", c.layout, c.prev), c.result);
  EXPECT_EQ(static_cast<int>(recs("newpage").size()), c.ejects);
  bool body = false, head = false;
  for (auto& o : recs("origin")) {
    // Checked for every origin in the trace, so head and body must lie on the same half of the
    // sheet.
    EXPECT_EQ(tr::num(o, "x"), c.origin_x);
    if (tr::num(o, "y") == 576) head = true;
    // The body starts three lines of 120 below the head, at y 936. If no origin were traced, both
    // flags would stay false and the test would fail.
    if (tr::num(o, "y") == 576 + 3 * 120) body = true;
  }
  EXPECT_TRUE(head);
  EXPECT_TRUE(body);
}

// The first two rows differ only in s: with 3 the page goes to x 5328 without an eject and returns
// 3, with 1 it ejects once, starts at 576 and returns 2. In the last two rows the one-up page
// ejects after prev 2 but not after prev 4. Result 3 goes with the rows whose origin is not 576.
INSTANTIATE_TEST_SUITE_P(Table, Rv6340Slots,
                         ::testing::Values(SlotCase{2, 3, 2, 0, 5328, 3},   // continues on the free half
                                           SlotCase{2, 1, 2, 1, 576, 2},    // a new sheet
                                           SlotCase{3, 2, 4, 0, 6158, 3},   // second half of a new sheet
                                           SlotCase{0, 1, 2, 1, 576, 2},    // one-up after a page
                                           SlotCase{1, 3, 4, 0, 576, 2}));  // one-up, no sheet open

}  // namespace
