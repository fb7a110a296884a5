// The print service seen from its outputs: the trace, the PDF (through the
// poppler tools) and the PNG pages.
#include <cairo.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cp932.h"
#include "novik_conf.h"
#include "novikprt.h"
#include "novrsb.h"
#include "prt_internal.h"
#include "trace_read.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn, so the helper process
// sees the variables that the tests set with setenv.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using novik::trace::num;
using novik::trace::Record;
using novik::trace::str;

// The literals here are UTF-8 while the print calls take CP932. A text that cannot be converted
// fails the test at this point, not later as a puzzling mismatch in the output.
std::string sj(const std::string& utf8) {
  std::string out;
  EXPECT_TRUE(novik::cp932::from_utf8(utf8, out)) << utf8;
  return out;
}

// A file that cannot be opened gives an empty string, so a search in a log that was not written
// simply finds nothing.
std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Output of a command run through popen (test inputs only: our own paths).
std::string run(const std::string& cmd) {
  std::string out;
  // Standard error is folded into the result, so a tool's complaint shows up in the failure
  // message. The exit status is dropped; callers judge by the text alone.
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// Gives -1 when pdfinfo reports no page count, for example for an unreadable file, so that
// comparing with an expected count fails without throwing.
int pdf_pages(const std::string& pdf) {
  std::smatch m;
  std::string info = run("pdfinfo " + pdf);
  std::regex re("Pages:\\s+(\\d+)");
  if (!std::regex_search(info, m, re)) return -1;
  return std::stoi(m[1]);
}

// A text item as the printers' templates hold them.
struct Moji {
  std::string text;  // CP932
  PRT_MOJI m{};
  Moji(float x, float y, const std::string& cp932_text, int place = 0, int width = 0, int font = 1)
      : text(cp932_text) {
    m.x = x;
    m.y = y;
    m.font = font;
    m.attr = 0x8001;
    m.place = place;
    m.width = width;
    // Points into this object's own string, so the Moji has to outlive each call that reads
    // m.text, also when m was copied into an array.
    m.text = text.data();
  }
  // A copied m.text would still point into the source object's string, and would dangle once that
  // is gone. Deleting the copy constructor rules out implicit moves as well.
  Moji(const Moji&) = delete;
};

PRT_KEISEN rule(int kind, float x1, float y1, float x2, float y2, int weight = 1, int count = 1,
                float spacing = 0, int sub = 0) {
  PRT_KEISEN k{};
  k.kind = kind;
  k.sub = sub;
  k.x1 = x1;
  k.y1 = y1;
  k.x2 = x2;
  k.y2 = y2;
  k.weight = weight;
  k.count = count;
  k.spacing = spacing;
  return k;
}

// Gives each test a temporary directory holding its configuration, documents, trace and log. A
// test puts items through the Prt calls, then compares the trace records with computed device
// coordinates or inspects the finished files. SetUp loads a configuration, but calling PrtInit and
// opening a job are left to the test.
class Prt : public ::testing::Test {
 protected:
  std::string dir, out, trace, logfile;

  void SetUp() override {
    // A writable array, because mkdtemp replaces the X characters in place with the name it has
    // chosen.
    char tmpl[] = "/tmp/novikprt-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    // Only the path is composed here. Creating the directory is left to the print service, and one
    // test checks the mode it gets.
    out = dir + "/out/pdf";
    trace = dir + "/trace.jsonl";
    logfile = dir + "/novik.log";
    setenv("NOVIK_PRINT_TRACE", trace.c_str(), 1);
    configure("");
  }
  void TearDown() override {
    // A test can leave early through a fatal assertion, so everything is undone here whatever its
    // state. The replaced write function goes first, before PrtEnd may still write a document, and
    // the directory is removed last, after the log in it is closed.
    novik::prt::set_write_fn(nullptr);
    PrtEnd();
    unsetenv("NOVIK_PRINT_TRACE");
    novik::conf::reset();
    RcmCloseLog();
    fs::remove_all(dir);
  }
  // Writes and loads the configuration with extra [print] lines.
  void configure(const std::string& print_lines) {
    std::ofstream c(dir + "/package.conf");
    // The [print] header comes last so that the caller's lines fall into that section. The
    // relative paths are expected to resolve against the directory of this file, which is where
    // out and logfile point.
    c << "[paths]\noutput = out/pdf\nlog = novik.log\nstore = store\n[print]\n" << print_lines << "\n";
    // Closed before the load, since the text could otherwise still sit in the stream's buffer.
    c.close();
    ASSERT_TRUE(novik::conf::load(dir + "/package.conf")) << novik::conf::error();
    RcmCloseLog();
  }
  void open(int paper = 4, int orient = 1, int cont = 0, const char* dest = "DISPLAY",
            const char* printer = "") {
    PRT_JOB_INFO j{paper, orient, dest, cont, "0", printer, 1};
    // A fatal assertion in a helper returns from the helper only. The calling test goes on, and
    // its own checks then report the missing job too.
    ASSERT_EQ(PrtOpenJob(&j), 0);
  }
  // Reads the whole trace afresh and keeps the order of the calls. Many tests use it while the job
  // is still open, so they also depend on a record being in the file as soon as its call returns.
  // Records of earlier jobs in the same test are included.
  std::vector<Record> records(const std::string& call) {
    std::vector<Record> v;
    for (auto& r : novik::trace::read_file(trace))
      if (str(r, "call") == call) v.push_back(r);
    return v;
  }
  std::string log_text() { return slurp(logfile); }
  // Ends the job before the path is used, because the PDF tools need the completed file. The
  // service still reports the path of a document after PrtEnd.
  std::string finish() {
    std::string path = PrtDocumentPath();
    PrtEnd();
    return PrtDocumentPath();
  }
  void put(Moji& m, float bx = 1.0f, float by = 1.0f) { PrtPutMoji(bx, by, 1, &m.m); }
};

TEST_F(Prt, HiddenItemsAreNeitherTracedNorDrawn) {
  PrtInit();
  open();
  // A negative x hides an item, even one as small as -0.01; it is not rounded to column 0.
  Moji shown(2, 1, "shown"), hidden(-1, 1, "hidden"), slightly(-0.01f, 1, "below zero");
  PRT_MOJI arr[3] = {hidden.m, shown.m, slightly.m};
  PrtPutMoji(1.0f, 1.0f, 3, arr);
  PRT_KEISEN ks[2] = {rule(16, -1, 1, 10, 1), rule(16, 1, 2, 10, 2)};
  PrtPutKeisen(1.0f, 1.0f, 2, ks);
  auto moji = records("moji");
  ASSERT_EQ(moji.size(), 1u);
  EXPECT_EQ(str(moji[0], "text"), "shown");
  // The index is the position in the caller's array, not a count of the printed items: the hidden
  // item at 0 is skipped and the shown one keeps 1.
  EXPECT_EQ(num(moji[0], "i"), 1);
  auto keisen = records("keisen");
  ASSERT_EQ(keisen.size(), 1u);
  EXPECT_EQ(num(keisen[0], "i"), 1);
  std::string pdf = finish();
  std::string text = run("pdftotext " + pdf + " -");
  EXPECT_NE(text.find("shown"), std::string::npos);
  EXPECT_EQ(text.find("hidden"), std::string::npos);
  EXPECT_EQ(text.find("below"), std::string::npos);
}

// Column 40, origin 576: device x = 576 + (1 + left - 2) * 40.
TEST_F(Prt, PlacementsPutTheTextInItsBox) {
  // A byte takes one column, or two in a double width font. "ABC" in a width of 10 from column 5
  // leaves 7 columns free: centred it starts at 5 + 3.5 = 8.5, at the right end at 5 + 7 = 12. A
  // text longer than its width is condensed: nine ideographs need 18 columns, get 9, and so
  // measure 9 * 40 = 360.
  struct Case {
    const char* name;
    std::string text;
    int place, width, font;
    double left;  // expected left column of the text
    bool condensed;
    double dw;  // expected device width
  } cases[] = {
      {"left", "ABC", 0, 10, 1, 5, false, 120},
      {"centred", "ABC", 4, 10, 1, 8.5, false, 120},
      {"right end", "ABC", 8, 10, 1, 12, false, 120},
      {"fitted", "ABC", 2, 10, 1, 5, false, 120},
      {"centred without width", "ABC", 4, 0, 1, 5, false, 120},
      {"double-byte right end", sj("収支"), 8, 10, 1, 11, false, 160},
      {"double width font", "AB", 8, 10, 2, 11, false, 160},
      {"font 3 normal by default", "AB", 8, 10, 3, 13, false, 80},
      {"font 4 double width by default", "AB", 8, 10, 4, 11, false, 160},
      {"condensed into width", "ABCD", 0, 2, 1, 5, true, 80},
      {"fitted and condensed", sj("正味財産増減計算書"), 2, 9, 1, 5, true, 360},
      {"centred and condensed", "ABCDEF", 4, 3, 1, 5, true, 120},
  };
  PrtInit();
  open();
  for (auto& c : cases) {
    Moji m(5, 1, c.text, c.place, c.width, c.font);
    put(m);
  }
  auto moji = records("moji");
  // Fatal, because the loop below pairs records with cases by index and would read past the end of
  // a shorter list.
  ASSERT_EQ(moji.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    // The base column of 1 is already folded in: 1 + left - 2 is left - 1. A left of 8.5 gives 576
    // + 7.5 * 40 = 876.
    EXPECT_DOUBLE_EQ(num(moji[i], "dx"), 576 + (cases[i].left - 1) * 40);
    EXPECT_DOUBLE_EQ(num(moji[i], "dw"), cases[i].dw);
    EXPECT_EQ(moji[i].at("condensed").b, cases[i].condensed);
    EXPECT_DOUBLE_EQ(num(moji[i], "dy"), 576);
  }
  // Condensed texts are printed whole, never cut.
  std::string text = run("pdftotext " + finish() + " -");
  EXPECT_NE(text.find("ABCDEF"), std::string::npos);
  EXPECT_NE(text.find("正味財産増減計算書"), std::string::npos);
}

TEST_F(Prt, NumberItemsPrintTheirIntRightAlignedInTheirDigits) {
  PrtInit();
  open();
  int page = 12;
  PRT_MOJI m{};
  m.x = 80;
  m.y = 1;
  m.font = 1;
  m.attr = 0x44002;
  m.num_flg = 0x8000;
  // For a number item the text pointer carries the address of an int instead of characters, so
  // page has to stay alive during the call.
  m.text = reinterpret_cast<char*>(&page);
  PrtPutMoji(1.0f, 1.0f, 1, &m);
  auto moji = records("moji");
  ASSERT_EQ(moji.size(), 1u);
  EXPECT_EQ(str(moji[0], "text"), "12");
  EXPECT_EQ(num(moji[0], "num"), 1);
  // Two blank columns come before the two digits, so "12" ends a field of four columns that starts
  // at 80: 576 + 81 * 40 = 3816.
  EXPECT_DOUBLE_EQ(num(moji[0], "dx"), 576 + (80 + 2 - 1) * 40);
}

TEST_F(Prt, RulesDrawTheirCopiesAtTheirSpacing) {
  // Copies step sideways for a vertical rule and downwards for a horizontal one, and spacing is
  // counted in the matching unit: 19 columns are 19 * 40 = 760, 1.5 lines are 1.5 * 120 = 180. The
  // weight does not move the coordinates. A count of 0 suppresses a rule of kind 16, yet the
  // shading box of kind 33 is drawn with it.
  struct Case {
    const char* name;
    PRT_KEISEN k;
    std::vector<std::vector<double>> shapes;  // device x1, y1, x2, y2 per copy
  } cases[] = {
      {"vertical copies",
       rule(16, 42, 1, 42, 2, 1, 4, 19),
       {{2216, 576, 2216, 696}, {2976, 576, 2976, 696}, {3736, 576, 3736, 696}, {4496, 576, 4496, 696}}},
      {"horizontal copies",
       rule(16, 1, 2, 108, 2, 8, 3, 1.5f),
       {{576, 696, 4856, 696}, {576, 876, 4856, 876}, {576, 1056, 4856, 1056}}},
      {"single line", rule(16, 1, 2, 108, 2, 1, 1, 0), {{576, 696, 4856, 696}}},
      {"count 0 draws nothing", rule(16, 1, 2, 108, 2, 1, 0, 0), {}},
      {"zero length draws nothing", rule(16, 5, 2, 5, 2, 1, 1, 0), {}},
      {"frame", rule(32, 2.5f, 2.5f, 86.5f, 52.5f, 1, 1, 0), {{636, 756, 3996, 6756}}},
      {"shading box", rule(33, 42, 1, 108, 2, 0, 0, 0, 2), {{2216, 576, 4856, 696}}},
  };
  PrtInit();
  open();
  for (auto& c : cases) PrtPutKeisen(1.0f, 1.0f, 1, &c.k);
  auto keisen = records("keisen");
  ASSERT_EQ(keisen.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const auto& shapes = keisen[i].at("shapes").arr;
    // An item that draws nothing still leaves its record, with n at 0 and no shapes, so records
    // and cases stay in step.
    EXPECT_EQ(num(keisen[i], "n"), static_cast<double>(cases[i].shapes.size()));
    ASSERT_EQ(shapes.size(), cases[i].shapes.size());
    for (size_t s = 0; s < shapes.size(); ++s)
      for (size_t j = 0; j < 4; ++j)
        EXPECT_DOUBLE_EQ(shapes[s].arr[j].num, cases[i].shapes[s][j]) << s << "," << j;
  }
}

TEST_F(Prt, OriginPitchAndFontsAreTakenWhenTheItemIsPut) {
  PrtInit();
  open();
  Moji a(1, 2, "A"), b(1, 2, "B"), c(1, 2, "C"), d(1, 2, "D");
  PrtSetOrigin(1000, 2000);
  put(a, 1.0f, 3.0f);  // y = 2000 + (3 + 2 - 2) * 120
  PrtSetPitch(150);
  put(b, 1.0f, 3.0f);  // the new pitch for this item only
  PrtSetFontScale(3, 200, 100);
  PrtMakeFont(1);
  put(d);  // font 1 remade as double width: 2 columns per byte
  // Every open resets the pitch and the fonts, not the origin.
  open(4, 1, 1);
  put(c, 1.0f, 3.0f);
  // The records follow the order of the puts, which is A, B, D, C. Index 2 is therefore the double
  // width "D", and index 3 is "C" after the reopening: pitch back at 120, origin still at 2000,
  // which makes 2360.
  auto moji = records("moji");
  ASSERT_EQ(moji.size(), 4u);
  EXPECT_DOUBLE_EQ(num(moji[0], "dy"), 2000 + 3 * 120);
  EXPECT_DOUBLE_EQ(num(moji[0], "dx"), 1000);
  EXPECT_DOUBLE_EQ(num(moji[1], "dy"), 2000 + 3 * 150);
  EXPECT_DOUBLE_EQ(num(moji[2], "dw"), 80);
  EXPECT_DOUBLE_EQ(num(moji[3], "dy"), 2000 + 3 * 120);
}

TEST_F(Prt, AContinuedOpenGoesOnOnTheSameSheet) {
  PrtInit();
  open(3, 2, 0);
  Moji a(2, 1, "first report"), b(2, 3, "second report");
  put(a);
  PrtSelectFont(1);
  // The third argument asks to continue: no new document starts, and the printer text may differ
  // from the first open. Both items have to end up on sheet 1, since no PrtNewPage comes between
  // them.
  open(3, 2, 1, "DISPLAY", "office printer");
  put(b);
  PrtNewPage();
  auto opens = records("open");
  ASSERT_EQ(opens.size(), 2u);
  EXPECT_EQ(num(opens[1], "cont"), 1);
  EXPECT_EQ(str(opens[1], "printer"), "office printer");
  EXPECT_EQ(num(opens[1], "item1130"), 1);
  auto moji = records("moji");
  ASSERT_EQ(moji.size(), 2u);
  EXPECT_EQ(num(moji[0], "sheet"), 1);
  EXPECT_EQ(num(moji[1], "sheet"), 1);
  std::string pdf = finish();
  EXPECT_EQ(pdf_pages(pdf), 1);
  // The name says program, time and process; never the printer text.
  std::string name = fs::path(pdf).filename();
  // The optional last number leaves room for a second document of the same process within one
  // second, when date, time and process id would all repeat.
  EXPECT_TRUE(std::regex_match(
      name, std::regex("novikprt_test-\\d{8}-\\d{6}-" + std::to_string(getpid()) + "(-\\d+)?\\.pdf")))
      << name;
  EXPECT_NE(log_text().find("pdf: " + pdf), std::string::npos);
}

TEST_F(Prt, EjectingAnEmptySheetMakesNoPage) {
  PrtInit();
  open();
  PrtNewPage();  // nothing on the sheet yet
  Moji a(2, 1, "one"), b(2, 1, "two");
  put(a);
  PrtNewPage();
  PrtNewPage();  // ejected twice, as the fixed-form printer does
  put(b);
  PrtNewPage();
  PRT_KEISEN none = rule(16, 1, 2, 108, 2, 1, 0, 0);
  PrtPutKeisen(1.0f, 1.0f, 1, &none);  // draws nothing, so the sheet stays empty
  PrtNewPage();
  // A record is written for each of the five ejects, also for those that make no page. Only the
  // second and the fourth find something on the sheet, so "two" lands on sheet 2 although three
  // ejects came before it.
  auto np = records("newpage");
  ASSERT_EQ(np.size(), 5u);
  std::vector<bool> empty;
  for (auto& r : np) empty.push_back(r.at("empty").b);
  EXPECT_EQ(empty, (std::vector<bool>{true, false, true, false, true}));
  EXPECT_EQ(num(records("moji")[1], "sheet"), 2);
  EXPECT_EQ(pdf_pages(finish()), 2);
}

TEST_F(Prt, PagesTakeTheirSizeFromPaperAndOrientation) {
  // Points are millimetres / 25.4 * 72: the 182 mm side of B5 gives 515.906. Orientation 2 swaps
  // the sides, so the longer one comes first.
  struct Case {
    int paper, orient;
    const char* size;  // as pdfinfo prints it, in points
  } cases[] = {{4, 1, "595.276 x 841.89"},
               {4, 2, "841.89 x 595.276"},
               {3, 2, "1190.55 x 841.89"},
               {20, 2, "1031.81 x 728.504"},
               {21, 1, "515.906 x 728.504"}};
  PrtInit();
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Only the first open starts a document. The later ones continue it on an empty sheet, which
    // takes the new paper and orientation, so a single PDF holds all five sizes.
    open(cases[i].paper, cases[i].orient, i == 0 ? 0 : 1);
    Moji m(2, 1, "page");
    put(m);
    PrtNewPage();
  }
  // With a page range pdfinfo prints one size line for each page, which the expression below picks
  // out by page number.
  std::string info = run("pdfinfo -f 1 -l 5 " + finish());
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].size);
    std::regex re("Page +" + std::to_string(i + 1) + " size: +([0-9.]+ x [0-9.]+)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(info, m, re)) << info;
    EXPECT_EQ(m[1].str(), cases[i].size);
  }
}

TEST_F(Prt, ASheetPastThePaperEdgeIsScaledDownWhole) {
  PrtInit();
  open(21, 1);  // B5 portrait: 5159 x 7285 units
  Moji top(2, 1, "top line"), bottom(2, 62, "bottom line");
  put(top);
  put(bottom, 1.0f, 4.0f);  // 576 + 64 * 120 + glyphs: past 7285
  PrtNewPage();
  Moji fits(2, 1, "fits");
  put(fits);
  std::string pdf = finish();
  // Read after finish(), because the second sheet is closed only by PrtEnd.
  auto pages = records("page");
  ASSERT_EQ(pages.size(), 2u);
  double scale = num(pages[0], "scale");
  // Fitting 8256 plus one line of 120 into 7285 needs a factor of about 0.87. The bounds leave
  // room around that without fixing the exact margin.
  EXPECT_LT(scale, 1.0);
  EXPECT_GT(scale, 0.8);
  // The scale belongs to one sheet: the next one, whose text fits, is back at full size.
  EXPECT_DOUBLE_EQ(num(pages[1], "scale"), 1.0);
  // Nothing is cut off: the bottom line is still in the PDF.
  std::string text = run("pdftotext -f 1 -l 1 " + pdf + " -");
  EXPECT_NE(text.find("bottom line"), std::string::npos);
}

TEST_F(Prt, JapaneseTextComesBackOutOfThePdfWithEmbeddedFonts) {
  PrtInit();
  open();
  Moji title(30, 1, sj("収支計算書"), 4, 30, 2);
  Moji name(2, 3, sj("事業活動収入　会費収入"));
  Moji kana(2, 4, sj("正味財産増減計算書（ｽﾄｯｸ式）"));
  Moji amount(42, 3, "1,234,567", 8, 19);
  // Mixed texts, whose half-width glyphs are narrowed apart from the
  // ideographs beside them.
  Moji date(2, 8, sj("自  令和 6年 4月 1日から"));
  Moji latin(2, 9, sj("NPO法人　ABC  DEF 財団"));
  Moji blanks(2, 10, sj("財団　WWW 123　収入"));
  for (Moji* m : {&title, &name, &kana, &amount, &date, &latin, &blanks}) put(*m);
  // The gothic face, asked for through the font definition.
  PrtSetFont(3, 90, 45, 2, 1);
  // Has to come between the definition and the put, as an item takes its font at the moment it is
  // put. The texts put above keep the face they had.
  PrtMakeFont(3);
  Moji gothic(2, 6, sj("注記"), 0, 0, 3);
  put(gothic);
  std::string pdf = finish();
  // The layout mode keeps runs of blanks, which some of the expected texts contain.
  std::string text = run("pdftotext -layout " + pdf + " -");
  for (const char* want :
       {"収支計算書", "事業活動収入　会費収入", "正味財産増減計算書（ｽﾄｯｸ式）", "1,234,567", "注記",
        "自  令和 6年 4月 1日から", "NPO法人　ABC  DEF 財団", "財団　WWW 123　収入"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
  std::string fonts = run("pdffonts " + pdf);
  std::istringstream lines(fonts);
  std::string line;
  int count = 0;
  bool mincho = false, gothic_seen = false;
  std::getline(lines, line);  // header
  std::getline(lines, line);  // dashes
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    ++count;
    // Searched for within the line, since the name of a subset font carries a prefix before the
    // face name.
    mincho |= line.find("IPAexMincho") != std::string::npos;
    gothic_seen |= line.find("IPAexGothic") != std::string::npos;
    // The two required "yes" columns say that the font is embedded and that it is a subset. The
    // third, about a Unicode map, may be either; the two numbers at the end are the font's object
    // id.
    EXPECT_TRUE(std::regex_search(line, std::regex("\\s+yes\\s+yes\\s+(yes|no)\\s+\\d+\\s+\\d+\\s*$")))
        << line;
  }
  EXPECT_GE(count, 2) << fonts;
  EXPECT_TRUE(mincho) << fonts;
  EXPECT_TRUE(gothic_seen) << fonts;
}

// Pixel of a PNG page (RGB24), its grey level.
int grey_at(cairo_surface_t* img, int x, int y) {
  unsigned char* data = cairo_image_surface_get_data(img);
  // Rows may be padded, so a row is stride bytes long and not width * 4. Coordinates are not
  // checked here and must lie within the image.
  int stride = cairo_image_surface_get_stride(img);
  uint32_t px = *reinterpret_cast<uint32_t*>(data + y * stride + x * 4);
  // Takes the green channel alone, which equals the grey level for the black, grey and white that
  // these pages contain.
  return static_cast<int>((px >> 8) & 0xff);
}

TEST_F(Prt, ShadingLiesBeneathRulesAndTextPutBeforeIt) {
  configure("png = yes\npng_dpi = 72");  // one pixel = 10 device units
  PrtInit();
  open();
  // A heavy rule along the line boundary at y 2.0, then the box of the next
  // line that starts on it, as a statement line prints them.
  PRT_KEISEN heavy = rule(16, 1, 2, 108, 2, 8, 1, 0);
  PrtPutKeisen(1.0f, 1.0f, 1, &heavy);
  PRT_KEISEN box = rule(33, 1, 1, 108, 2, 0, 0, 0, 3);
  PrtPutKeisen(1.0f, 2.0f, 1, &box);
  std::string pdf = finish();
  // Page images share the document's name: the four characters of ".pdf" give way to a page number
  // of three digits.
  std::string png = pdf.substr(0, pdf.size() - 4) + "-p001.png";
  ASSERT_TRUE(fs::exists(png));
  EXPECT_NE(log_text().find("png: " + png), std::string::npos);
  cairo_surface_t* img = cairo_image_surface_create_from_png(png.c_str());
  ASSERT_EQ(cairo_surface_status(img), CAIRO_STATUS_SUCCESS);
  // A started pixel counts as a whole one: 595.276 points at 72 dpi become 596.
  EXPECT_EQ(cairo_image_surface_get_width(img), 596);
  // Rule at device y 696 (pixel 69.6), box from 696 to 816.
  EXPECT_LT(grey_at(img, 200, 69), 80);   // the rule stays black
  // Pixel 76 covers device y 760 to 770, inside the box and clear of the rule.
  EXPECT_GT(grey_at(img, 200, 76), 150);  // the box is grey ...
  EXPECT_LT(grey_at(img, 200, 76), 230);  // ... not white
  EXPECT_EQ(grey_at(img, 200, 90), 255);  // below it white paper
  cairo_surface_destroy(img);
}

TEST_F(Prt, PngPagesOnlyWhenAskedAt150DpiByDefault) {
  struct Case {
    const char* conf;
    // A4 is 595.276 points wide: at 150 dpi that is 1240.2 and so 1241 pixels, at 100 dpi 826.8
    // and so 827.
    int width;  // of page 1 in pixels, 0 when no PNG is written
  } cases[] = {{"", 0}, {"png = no", 0}, {"png = yes", 1241}, {"png = yes\npng_dpi = 100", 827}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.conf);
    configure(c.conf);
    PrtInit();
    open(4, 1);
    Moji m(2, 1, "page");
    put(m);
    std::string pdf = finish();
    std::string png = pdf.substr(0, pdf.size() - 4) + "-p001.png";
    // Checked in both directions: without the setting, the file must not be there either.
    ASSERT_EQ(fs::exists(png), c.width > 0);
    if (c.width == 0) continue;
    cairo_surface_t* img = cairo_image_surface_create_from_png(png.c_str());
    EXPECT_EQ(cairo_image_surface_get_width(img), c.width);
    cairo_surface_destroy(img);
  }
}

// Left and right end of the ink between device x0 and x1 on one text line
// of a PNG page at 72 dpi (one pixel = 10 device units).
std::pair<int, int> ink(cairo_surface_t* img, int line_top, int x0, int x1) {
  // Both stay at -1 when no pixel is darker than 128, which the caller checks before it compares
  // positions.
  int lo = -1, hi = -1;
  for (int y = line_top / 10; y < (line_top + 120) / 10; ++y)
    for (int x = x0 / 10; x < x1 / 10; ++x)
      if (grey_at(img, x, y) < 128) {
        if (lo < 0 || x < lo) lo = x;
        if (x > hi) hi = x;
      }
  return {lo, hi};
}

TEST_F(Prt, WideHalfWidthGlyphsDoNotNarrowTheIdeographsBesideThem) {
  configure("png = yes\npng_dpi = 72");
  PrtInit();
  open();
  Moji alone(2, 1, sj("収支計算書")), mixed(2, 3, sj("収支計算書WM"));
  put(alone);
  put(mixed);
  std::string pdf = finish();
  cairo_surface_t* img =
      cairo_image_surface_create_from_png((pdf.substr(0, pdf.size() - 4) + "-p001.png").c_str());
  ASSERT_EQ(cairo_surface_status(img), CAIRO_STATUS_SUCCESS);
  // The five ideographs take columns 2 to 11: device x 616 to 1016.
  auto a = ink(img, 576, 616, 1016), m = ink(img, 816, 616, 1016);
  cairo_surface_destroy(img);
  ASSERT_GE(a.first, 0);
  EXPECT_NEAR(m.first, a.first, 1);
  EXPECT_NEAR(m.second, a.second, 1);
  EXPECT_GT(a.second - a.first, 34);  // nearly the whole 40 pixels
}

TEST_F(Prt, CallsWithoutAnOpenJobAreDroppedAndLogged) {
  Moji m(2, 1, "lost");
  PRT_KEISEN k = rule(16, 1, 2, 10, 2);
  // Nothing has been initialised at this point. The calls have to report failure by a nonzero
  // result and leave no item behind for a job opened later.
  EXPECT_NE(PrtPutMoji(1.0f, 1.0f, 1, &m.m), 0);
  EXPECT_NE(PrtPutKeisen(1.0f, 1.0f, 1, &k), 0);
  EXPECT_NE(PrtNewPage(), 0);
  EXPECT_NE(PrtSetPitch(150), 0);
  PrtInit();
  EXPECT_NE(PrtPutMoji(1.0f, 1.0f, 1, &m.m), 0);  // initialised, but no job yet
  PrtEnd();
  EXPECT_EQ(records("moji").size(), 0u);
  EXPECT_GE(records("drop").size(), 4u);
  EXPECT_NE(log_text().find("PrtPutMoji\tno print job"), std::string::npos);
  // The directory may be missing or present but empty. The existence test comes first because
  // fs::is_empty throws for a missing path.
  EXPECT_FALSE(fs::exists(out) && !fs::is_empty(out));
  // Bad arguments of an open job are refused without a crash.
  PrtInit();
  open();
  // A null array or a negative count on an open job is taken as nothing to print: the result is 0
  // and no record is written.
  EXPECT_EQ(PrtPutMoji(1.0f, 1.0f, 1, nullptr), 0);
  EXPECT_EQ(PrtPutMoji(1.0f, 1.0f, -3, &m.m), 0);
  EXPECT_NE(PrtMakeFont(7), 0);
  EXPECT_NE(PrtOpenJob(nullptr), 0);
  PRT_MOJI nul{};
  nul.x = 1;
  nul.y = 1;
  nul.font = 9;  // no such font: the selected one
  PrtPutMoji(1.0f, 1.0f, 1, &nul);
  // Only the last item counts. Its null text and unknown font do not keep it from being traced,
  // while the two refused calls before it added nothing.
  EXPECT_EQ(records("moji").size(), 1u);
}

TEST_F(Prt, TheConfigurationCanAskForTheTraceAndTheFace) {
  // SetUp has set the variable; without it the trace setting in the configuration decides.
  unsetenv("NOVIK_PRINT_TRACE");
  configure("trace = conf-trace.jsonl\nmincho_face = NoSuchFaceAnywhere");
  PrtInit();
  open();
  Moji m(2, 1, "traced");
  put(m);
  PrtEnd();
  // Points records() to the file named in the configuration, for this test only.
  trace = dir + "/conf-trace.jsonl";
  auto moji = records("moji");
  ASSERT_EQ(moji.size(), 1u);
  EXPECT_EQ(str(moji[0], "text"), "traced");
  // A face that fontconfig cannot find is said in the log, and a stand-in prints.
  EXPECT_NE(log_text().find("font NoSuchFaceAnywhere not found"), std::string::npos) << log_text();
}

TEST_F(Prt, AnOutputDirectoryIsCreatedPrivate) {
  PrtInit();
  open();
  Moji m(2, 1, "x");
  put(m);
  std::string pdf = finish();
  ASSERT_FALSE(pdf.empty());
  struct stat st;
  ASSERT_EQ(stat(out.c_str(), &st), 0);
  // Masked to the permission bits: the owner has full access, group and others have none.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(fs::path(pdf).parent_path(), fs::path(out));
  // No half-written file is left beside it.
  for (auto& e : fs::directory_iterator(out)) EXPECT_EQ(e.path().extension(), ".pdf") << e.path();
}

ssize_t failing_write(int, const void*, size_t) {
  // The cause goes into errno, as a failing system write would leave it, so the service has one to
  // report.
  errno = ENOSPC;
  return -1;
}

TEST_F(Prt, AFailedWriteIsLoggedAndLeavesNoFile) {
  // The log carries over from one pass to the next, so the pass without PNG has to come first. In
  // the other order, the PNG failure of the earlier pass would still be found when none is
  // expected.
  for (const char* conf : {"", "png = yes"}) {
    SCOPED_TRACE(conf);
    configure(conf);
    PrtInit();
    open();
    Moji m(2, 1, "x");
    put(m);
    novik::prt::set_write_fn(failing_write);
    PrtNewPage();
    PrtEnd();
    novik::prt::set_write_fn(nullptr);
    std::string log = log_text();
    EXPECT_NE(log.find("pdf write failed"), std::string::npos) << log;
    EXPECT_EQ(log.find("png write failed") != std::string::npos, *conf != '\0') << log;
    EXPECT_TRUE(fs::is_empty(out));
  }
}

// cairo failing to start a document, to finish it or to write a PNG page,
// made to happen through the print service's cairo table.
TEST_F(Prt, CairoFailuresAreLoggedAndLeaveNoFile) {
  struct {
    const char* conf;
    // A plain function pointer, so the lambdas cannot capture anything and change the global cairo
    // table directly.
    void (*fail)();
    const char* logged;
  } cases[] = {
      {"",
       [] {
         novik::prt::cairo_calls().surface_status = [](cairo_surface_t*) { return CAIRO_STATUS_NO_MEMORY; };
       },
       "cannot start pdf"},
      {"",
       [] {
         // Fails in two stages. The real finish still runs and releases what it must, and only
         // then is the status call replaced, so the start of the document succeeds and the error
         // appears at its end.
         novik::prt::cairo_calls().surface_finish = [](cairo_surface_t* sf) {
           cairo_surface_finish(sf);
           novik::prt::cairo_calls().surface_status = [](cairo_surface_t*) {
             return CAIRO_STATUS_WRITE_ERROR;
           };
         };
       },
       "pdf write failed"},
      {"png = yes",
       [] {
         novik::prt::cairo_calls().surface_write_to_png_stream =
             [](cairo_surface_t*, cairo_write_func_t, void*) { return CAIRO_STATUS_WRITE_ERROR; };
       },
       "png write failed"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.logged);
    configure(c.conf);
    PrtInit();
    open();
    Moji m(2, 1, "x");
    put(m);
    // Runs after the put and before the eject. That this can still provoke "cannot start pdf"
    // shows that the document is not started before its first page is written out.
    c.fail();
    PrtNewPage();
    PrtEnd();
    // TearDown does not restore this table, so it is done here, before the checks, and no fatal
    // assertion may be added in between.
    novik::prt::reset_cairo_calls();
    std::string log = log_text();
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    for (auto& e : fs::directory_iterator(out)) EXPECT_NE(e.path().extension(), ".part") << e.path();
  }
}

// Writes that run out part-way: at once, in the middle, in the last bytes
// that the finish writes (fonts, cross-reference). None leaves a file.
size_t g_budget = 0;
ssize_t budget_write(int fd, const void* p, size_t n) {
  // A write larger than the remaining budget is refused whole, not shortened, so a document may
  // stop some way before the budget is used up.
  if (n > g_budget) {
    errno = ENOSPC;
    return -1;
  }
  g_budget -= n;
  return ::write(fd, p, n);
}

TEST_F(Prt, AWriteThatFailsAnywhereUpToTheFinishLeavesNoFile) {
  unsetenv("NOVIK_PRINT_TRACE");  // only the document's own bytes count
  PrtInit();
  open();
  Moji m(2, 1, "whole");
  put(m);
  std::string good = finish();
  ASSERT_FALSE(good.empty());
  // The size of a complete document of the same content, from which the points of failure are
  // derived.
  const size_t total = fs::file_size(good);
  fs::remove(good);
  for (size_t budget : {size_t{0}, total / 2, total - 16}) {
    SCOPED_TRACE(budget);
    // Empties the log in each pass. The line "pdf: " of the successful document would otherwise
    // break the check that no success is reported.
    std::ofstream(logfile, std::ios::trunc).close();
    PrtInit();
    open();
    // Taken while the job is open, to compare with the name in the failure message.
    std::string pdf = PrtDocumentPath();
    put(m);
    // Set before the write function is installed, as the counter is used up by each pass.
    g_budget = budget;
    novik::prt::set_write_fn(budget_write);
    PrtEnd();
    novik::prt::set_write_fn(nullptr);
    EXPECT_NE(log_text().find("pdf write failed: " + pdf + ": " + std::strerror(ENOSPC)), std::string::npos)
        << log_text();
    EXPECT_EQ(log_text().find("\tpdf: "), std::string::npos) << log_text();
    EXPECT_TRUE(fs::is_empty(out));
  }
}

// The trace is appended to only as a regular file, never through a link.
TEST_F(Prt, ATraceThatIsALinkOrAFifoIsRefusedAndSaid) {
  struct Case {
    const char* what;
    bool fifo;
    const char* cause;
  } cases[] = {{"link", false, "Too many levels of symbolic links"}, {"fifo", true, "not a regular file"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the link itself and not its target, and clears the way for the next kind of file.
    fs::remove(trace);
    std::string victim = dir + "/victim";
    fs::remove(victim);
    if (c.fifo)
      ASSERT_EQ(0, mkfifo(trace.c_str(), 0600));
    else
      fs::create_symlink(victim, trace);
    std::ofstream(logfile, std::ios::trunc).close();
    PrtInit();
    open();
    Moji m(2, 1, "x");
    put(m);
    PrtEnd();
    EXPECT_NE(log_text().find("cannot open trace: " + trace + ": " + c.cause), std::string::npos)
        << log_text();
    // The link points to a name that does not exist. Had the open followed it and created the
    // file, the target would now be there.
    EXPECT_FALSE(fs::exists(victim));
    novik::prt::set_write_fn(nullptr);
  }
}

TEST_F(Prt, APngPathThatIsAlreadyTakenIsNotWrittenThrough) {
  configure("png = yes");
  PrtInit();
  open();
  // The name is fixed when the job is opened, which lets the link be planted at the first page's
  // image path before that page is written.
  std::string pdf = PrtDocumentPath();
  std::string png = pdf.substr(0, pdf.size() - 4) + "-p001.png";
  std::string victim = dir + "/victim";
  std::ofstream(victim) << "keep";
  fs::create_directories(out);
  fs::create_symlink(victim, png);
  Moji m(2, 1, "x");
  put(m);
  finish();
  EXPECT_EQ(slurp(victim), "keep");
  EXPECT_TRUE(fs::is_symlink(png));
  EXPECT_NE(log_text().find("png write failed: " + png), std::string::npos) << log_text();
  EXPECT_EQ(pdf_pages(pdf), 1);  // the document itself is not harmed
}

TEST_F(Prt, AnOutputPathThatIsNoDirectoryIsLogged) {
  fs::create_directories(dir + "/out");
  // A regular file takes the place of the directory, so the directory can be neither created nor
  // used.
  std::ofstream(out) << "a file";
  PrtInit();
  open();
  Moji m(2, 1, "x");
  put(m);
  PrtEnd();
  EXPECT_NE(log_text().find("cannot create output directory"), std::string::npos) << log_text();
}

TEST_F(Prt, PrinterHandsThePdfToTheCommandAsOneArgument) {
  std::string script = dir + "/lp-stub";
  std::string got = dir + "/lp-args";
  {
    std::ofstream s(script);
    // The stub records the number of its arguments and then each on a line of its own, so an
    // argument split at a blank would be noticed.
    s << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > " << got << "\n";
  }
  chmod(script.c_str(), 0700);
  configure("printer_command = " + script + " -o fit");
  PrtInit();
  open(4, 1, 0, "PRINTER", "$(touch /tmp/never); printer");
  Moji m(2, 1, "to the printer");
  put(m);
  std::string pdf = finish();
  // The command's own words are split into arguments and the PDF path follows as the last, three
  // in all. The printer text with its shell characters is not among them. Reading the file at once
  // relies on PrtEnd waiting for the command.
  EXPECT_EQ(slurp(got), "3\n-o\nfit\n" + pdf + "\n");
  EXPECT_NE(log_text().find("printer: " + pdf), std::string::npos);

  // No command configured: the PDF is kept and the log says so.
  configure("");
  PrtInit();
  open(4, 1, 0, "");  // an empty destination is PRINTER
  put(m);
  std::string kept = finish();
  EXPECT_TRUE(fs::exists(kept));
  EXPECT_NE(log_text().find("no printer is set"), std::string::npos);
}

TEST_F(Prt, AnExitInTheMiddleOfAJobLeavesAValidPdf) {
  struct Case {
    const char* how;  // argument of the helper
    // A process passes on only the low eight bits of its status: 420 & 255 = 164. The helper takes
    // the C library's exit only for the argument "exit"; the other word leads to LsExitProcess.
    int code;         // exit status the shell sees
  } cases[] = {{"exit-call", 420 & 0xff}, {"exit", 3}};
  // The helper loads no configuration of its own accord, so this variable leads it to the test's
  // file. The trace path reaches it through the environment as well.
  setenv("NOVIK_CONF", (dir + "/package.conf").c_str(), 1);
  // Both helper runs append to one log. Remembering how much was read keeps the second run from
  // finding the PDF of the first.
  size_t seen = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    char* argv[] = {const_cast<char*>(PRT_EXIT_HELPER), const_cast<char*>(c.how), nullptr};
    pid_t pid;
    ASSERT_EQ(posix_spawn(&pid, PRT_EXIT_HELPER, nullptr, nullptr, argv, environ), 0);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.code);
    std::string log = log_text().substr(seen);
    seen += log.size();
    std::smatch m;
    ASSERT_TRUE(std::regex_search(log, m, std::regex("pdf: (\\S+\\.pdf)"))) << log;
    std::string pdf = m[1];
    EXPECT_EQ(pdf_pages(pdf), 2);  // the finished sheet and the open one
    std::string text = run("pdftotext " + pdf + " -");
    EXPECT_NE(text.find("収支計算書"), std::string::npos);
    EXPECT_NE(text.find("page 2"), std::string::npos);
  }
  unsetenv("NOVIK_CONF");
  // One end record per helper run, each marked as caused by the exit, since the helper does not
  // call PrtEnd itself.
  auto ends = records("end");
  ASSERT_EQ(ends.size(), std::size(cases));
  for (auto& e : ends) EXPECT_TRUE(e.at("exit").b);
}

TEST_F(Prt, TheTraceToolListsSheetsLinesAndColumns) {
  PrtInit();
  open();
  PrtSetOrigin(576, 576);
  Moji head(10, 1, sj("収支計算書")), body(2, 1, "body text");
  put(head);
  put(body, 1.0f, 6.0f);
  PrtNewPage();
  Moji next(2, 1, "second sheet");
  put(next);
  finish();
  std::string listing = run(std::string(NOVIK_TRACE_TOOL) + " " + trace);
  EXPECT_NE(listing.find("sheet 1"), std::string::npos) << listing;
  EXPECT_NE(listing.find("sheet 2"), std::string::npos) << listing;
  EXPECT_TRUE(std::regex_search(listing, std::regex("1\\.00 +10\\.00  収支計算書"))) << listing;
  EXPECT_TRUE(std::regex_search(listing, std::regex("6\\.00 +2\\.00  body text"))) << listing;
  // The tool's complaint is found whether it goes to standard output or standard error, because
  // run() joins the two.
  EXPECT_NE(run(std::string(NOVIK_TRACE_TOOL) + " " + dir + "/missing").find("cannot read"),
            std::string::npos);
}

}  // namespace
