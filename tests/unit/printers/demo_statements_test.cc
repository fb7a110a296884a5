// The five account statements of the demo corporation printed end to end
// through novik-print: the PDF holds each statement's title and its amounts.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "fixture.h"

using novik::fixture::Corp;

namespace {

std::string run_capture(const std::string& cmd, int* rc) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) {
    *rc = -1;
    return out;
  }
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int st = pclose(p);
  *rc = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}

std::vector<std::string> pdfs_in(const std::string& dir) {
  std::vector<std::string> out;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n.size() > 4 && n.compare(n.size() - 4, 4, ".pdf") == 0) out.push_back(dir + "/" + n);
    }
    closedir(d);
  }
  return out;
}

// Thousands separators, as the statements print whole amounts.
// The text without blanks (ASCII and full-width).
std::string squeeze(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == ' ' || s[i] == '\n' || s[i] == '\f') continue;
    if (s.compare(i, 3, "\xe3\x80\x80") == 0) {
      i += 2;
      continue;
    }
    out += s[i];
  }
  return out;
}

std::string grouped(long v) {
  std::string d = std::to_string(v < 0 ? -v : v), out;
  for (size_t i = 0; i < d.size(); ++i) {
    if (i && (d.size() - i) % 3 == 0) out += ',';
    out += d[i];
  }
  return out;
}

TEST(DemoStatements, FiveStatementsThroughNovikPrint) {
  novik::fixture::Options opt;
  opt.demo_data = true;
  Corp fx(opt);
  ASSERT_TRUE(fx.ok()) << fx.error();
  if (fx.query("ofc01", "select count(*) from dbr_kskamoku") == "0")
    GTEST_SKIP() << "the demo corporation has no statement lines";
  const std::string cond = fx.dir() + "/statements.cond";
  std::ofstream(cond) << "acm = dbacm\ndcm = dbdcm\noffice = ofc01@fx\ncompany = 1\n"
                         "title = 1\ncorporation = 1\n"
                         "230 = 12\n530/0 = \"20240401\"\n530/1 = \"20250331\"\n"
                         "3200 = 1\n4940 = 2\n4170 = 1\n"
                         "4200/0 = 0\n4200/1 = 1\n4200/2 = 1\n4200/3 = 1\n4200/4 = 1\n"
                         "4200/5 = 1\n4200/6 = 0\n4200/7 = 0\n4200/8 = 0\n4200/9 = 0\n";
  int rc = 0;
  std::string out = run_capture(
      std::string(NOVIK_BIN_DIR) + "/novik-print --conf '" + fx.conf_path() + "' '" + cond + "' 2>&1", &rc);
  ASSERT_EQ(rc, 0) << out << fx.log_text();
  auto pdfs = pdfs_in(fx.output_dir());
  ASSERT_EQ(pdfs.size(), 1u) << out;
  std::string text = run_capture("pdftotext -layout '" + pdfs[0] + "' -", &rc);
  ASSERT_EQ(rc, 0);
  const std::string squeezed = squeeze(text);
  // titles as the title rows name them
  for (int kind = 12; kind <= 16; ++kind) {
    std::string title =
        fx.query("ofc01", "select qt_title from dbr_kstitle where qt_type = '0' and qt_shurui = " +
                              std::to_string(kind) + " order by qt_ptrcode = '1' desc, qt_jun limit 1");
    if (title.empty()) continue;
    // the whole title, whatever blanks the text extraction puts between
    // the double-width characters
    EXPECT_NE(squeezed.find(squeeze(title)), std::string::npos) << title;
  }
  std::string k =
      fx.query("ofc01", "select qp_keta from dat_ksshuptr where qp_type = '0' and qp_ptrcode = '1'");
  const int keta = k.empty() ? 0 : std::stoi(k);
  // the balance sheet's largest amounts, and the income statement's
  for (const char* part : {"1", "2", "22"}) {
    std::string v = fx.query("ofc01",
                             "select cast(max(qk_kingaku1) as integer) from dbr_kskamoku where "
                             "qk_gakuout = '1' and qk_chohyo = " +
                                 std::string(part));
    if (v.empty() || v == "0") continue;
    long amount = std::stol(v);
    for (int i = 0; i < keta; ++i) amount /= 10;  // the digits the pattern drops
    EXPECT_NE(text.find(grouped(amount)), std::string::npos) << part << " " << v;
  }
}

// Every demo statement fits its page with its footnote: one page each on the
// one-up A4 layout, two statements a sheet on the two-up A3 layout; the
// balance-sheet notes take a page of their own. The stock-form title is read
// in system kind 11 but belongs to no kind-12 print order.
struct DemoLayout {
  int title;  // title record: requesting program, and so the layout
  int pages;
  const char* size;  // page size as pdfinfo prints it
};

class DemoPages : public ::testing::TestWithParam<DemoLayout> {};

TEST_P(DemoPages, EachStatementOnItsPage) {
  const DemoLayout c = GetParam();
  novik::fixture::Options opt;
  opt.demo_data = true;
  Corp fx(opt);
  ASSERT_TRUE(fx.ok()) << fx.error();
  if (fx.query("ofc01", "select count(*) from dbr_kskamoku") == "0")
    GTEST_SKIP() << "the demo corporation has no statement lines";
  EXPECT_EQ(
      fx.query("ofc01", "select count(*) from dbr_kstitle where qt_shurui = 14 and qt_kkijyun in ('1', '2')"),
      "0");
  const std::string cond = fx.dir() + "/pages.cond";
  std::ofstream(cond) << "acm = dbacm\ndcm = dbdcm\noffice = ofc01@fx\ncompany = 1\n"
                         "title = "
                      << c.title
                      << "\ncorporation = 1\n"
                         "230 = 12\n530/0 = \"20240401\"\n530/1 = \"20250331\"\n"
                         "3200 = 1\n4940 = 2\n4170 = 1\n"
                         "4200/0 = 0\n4200/1 = 1\n4200/2 = 1\n4200/3 = 1\n4200/4 = 1\n"
                         "4200/5 = 1\n4200/6 = 0\n4200/7 = 0\n4200/8 = 0\n4200/9 = 0\n";
  int rc = 0;
  std::string out = run_capture(
      std::string(NOVIK_BIN_DIR) + "/novik-print --conf '" + fx.conf_path() + "' '" + cond + "' 2>&1", &rc);
  ASSERT_EQ(rc, 0) << out << fx.log_text();
  auto pdfs = pdfs_in(fx.output_dir());
  ASSERT_EQ(pdfs.size(), 1u) << out;
  std::string info = run_capture("pdfinfo '" + pdfs[0] + "'", &rc);
  ASSERT_EQ(rc, 0);
  EXPECT_NE(info.find("Pages:           " + std::to_string(c.pages) + "\n"), std::string::npos) << info;
  EXPECT_NE(info.find(c.size), std::string::npos) << info;
  // each statement's footnote on the statement's own page
  for (int page = 1; page < c.pages; ++page) {
    std::string text = run_capture(
        "pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + pdfs[0] + "' -", &rc);
    EXPECT_NE(text.find("\xe7\xa7\x91"), std::string::npos) << "page " << page << " has no statement";  // 科
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, DemoPages,
                         ::testing::Values(DemoLayout{1, 6, "595.276 x 841.89"},
                                           DemoLayout{5, 3, "1190.55 x 841.89"}));

}  // namespace
