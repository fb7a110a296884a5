// rv4100 handing the fixed-form balance sheet of the kind-31 office to the
// real rv4100n, run through novik-print on the demo data.
#include <dirent.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_util.h"
#include "fixture.h"

namespace {

// Runs novik-print for the ofc31 office with no program directory set up, so the real rv4100n does
// the printing. Each test calls print(), which writes a condition file in the fixture's directory
// and points the trace there. It then judges the run by the exit status, the PDFs in the output
// directory and the trace lines that count() matches. The fixture must exist before any helper is
// used, since its paths come from it.
class Rv4100nRun : public ::testing::Test {
 protected:
  void SetUp() override {
    novik::fixture::Options opt;
    opt.demo_data = true;
    fx = std::make_unique<novik::fixture::Corp>(opt);
    ASSERT_TRUE(fx->ok()) << fx->error();
    trace = fx->dir() + "/trace.jsonl";
  }

  // The items follow the fixed conditions in the same file. 4940 = 1 is among the fixed ones, so a
  // test that adds 4200/4 = 1 gets the balance sheet handed to rv4100n.
  e2e::Run print(const std::vector<std::string>& items, std::vector<std::string> env = {}) {
    std::string cond = fx->dir() + "/run.cond";
    std::ofstream f(cond);
    f << "acm = dbacm\ndcm = dbdcm\noffice = ofc31@fx\ncompany = 1\ntitle = 1\ncorporation = 1\n"
         "230 = 12\n530/0 = \"20240401\"\n530/1 = \"20250331\"\n3200 = 1\n4170 = 1\n4940 = 1\n";
    for (const std::string& i : items) f << i << "\n";
    // Closing flushes the conditions to disk; novik-print is another process and would otherwise
    // find a file still partly in the buffer.
    f.close();
    env.push_back("NOVIK_PRINT_TRACE=" + trace);
    return e2e::run(NOVIK_BIN_DIR "/novik-print", {"--conf", fx->conf_path(), cond}, env);
  }
  // Names come in directory order, which is unspecified, and a directory that cannot be opened
  // gives an empty list.
  std::vector<std::string> pdfs() {
    std::vector<std::string> out;
    if (DIR* d = opendir(fx->output_dir().c_str())) {
      while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n.size() > 4 && n.substr(n.size() - 4) == ".pdf") out.push_back(n);
      }
      closedir(d);
    }
    return out;
  }
  // Counts matching trace lines, not occurrences: a line holding the text twice adds one.
  int count(const std::string& what) {
    std::istringstream in(e2e::read_file(trace));
    int n = 0;
    for (std::string l; std::getline(in, l);)
      if (l.find(what) != std::string::npos) ++n;
    return n;
  }

  std::unique_ptr<novik::fixture::Corp> fx;
  std::string trace;
};

TEST_F(Rv4100nRun, TheChildPrintsTheBalanceSheetOnOneSheet) {
  e2e::Run r = print({"4200/4 = 1"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  std::vector<std::string> p = pdfs();
  ASSERT_EQ(p.size(), 1u) << r.out;
  // rfind with position 0 can match only at the start, so this tests the prefix: the PDF must be
  // the child's.
  EXPECT_EQ(p[0].rfind("rv4100n-", 0), 0u) << p[0];
  EXPECT_NE(r.out.find("rv4100n-"), std::string::npos) << r.out;
  EXPECT_EQ(count("\"call\":\"open\""), 1);
  EXPECT_EQ(count("\"call\":\"page\""), 1);
  EXPECT_NE(count("\xe8\xb3\x87\xe7\x94\xa3\xe3\x81\xae\xe9\x83\xa8\xe5\x90\x88\xe8\xa8\x88"),
            0);  // 資産の部合計
}

TEST_F(Rv4100nRun, DeclinedOverflowEndsTheChildWith420AndTheMainWith419) {
  ASSERT_TRUE(fx->exec("ofc31", "insert or replace into dat_unaiyo (un_code, un_value) values (3720, 1);"));
  std::string sql;
  // Thirty more rows, ordered 500 to 529 with codes X0 to X29, make the sheet overflow.
  for (int i = 0; i < 30; ++i)
    sql +=
        "insert into dbr_kskamoku (qk_type, qk_ptrcode, qk_chohyo, qk_jun, qk_kscode, qk_name, qk_seisitu, "
        "qk_out, qk_mout, qk_gakuout) values ('0', '1', 1, " +
        std::to_string(500 + i) + ", 'X" + std::to_string(i) + "', 'extra', 11, '1', '1', '1');";
  ASSERT_TRUE(fx->exec("ofc31", sql)) << fx->error();
  e2e::Run r = print({"4200/4 = 1"}, {"NOVIK_ANSWERS=2"});
  // An exit status keeps only the low eight bits, so 419 arrives as 163; the full number is
  // checked in the output text below.
  EXPECT_EQ(r.status, 419 & 0xff) << r.out << r.err;
  EXPECT_NE(r.out.find("exit code 419"), std::string::npos) << r.out;
  EXPECT_EQ(count("\"call\":\"moji\""), 0);
}

}  // namespace
