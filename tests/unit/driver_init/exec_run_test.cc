// The statement programs run as processes: their argument vectors as the
// stand-in programs record them in the log, the double run, and a nonzero
// exit code that is logged while the run goes on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "novrsb.h"
#include "rv4100_state.h"

namespace {

// Directory of the whole suite, filled in by SetUpTestSuite. The conf file, the log and the store
// path hang on it, so log_path() has no use before that.
std::string g_dir;

std::string log_path() {
  return g_dir + "/novik.log";
}

// Closes the log before reading it back, then returns the lines that contain needle in file order.
// A log that cannot be opened gives an empty list, just like one without a match.
std::vector<std::string> log_lines(const std::string& needle) {
  RcmCloseLog();
  std::ifstream in(log_path());
  std::vector<std::string> out;
  std::string line;
  while (std::getline(in, line))
    if (line.find(needle) != std::string::npos) out.push_back(line);
  return out;
}

// "args: a|b|..." of every recorded run of a program, in order.
std::vector<std::string> runs_of(const char* program) {
  std::vector<std::string> out;
  for (const std::string& line : log_lines(std::string("\t") + program + "\tmain\targs: ")) {
    // The arguments lie between "args: " (6 characters) and the last tab of the line, because one
    // more field follows them. Searching for that tab from the end skips the tabs in front of the
    // arguments.
    size_t p = line.find("args: ");
    size_t e = line.rfind('\t');
    out.push_back(line.substr(p + 6, e - p - 6));
  }
  return out;
}

class ExecRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char tmpl[] = "/tmp/novik-exec-XXXXXX";
    // mkdtemp writes the chosen name into its argument, hence the writable array instead of a
    // string literal.
    g_dir = mkdtemp(tmpl);
    std::ofstream conf(g_dir + "/package.conf");
    conf << "[paths]\nlog = " << log_path() << "\nprograms = " << NOVIK_BIN_DIR << "\nstore = " << g_dir
         << "/store\n";
    conf.close();
    // Set only after the file is closed, so that whoever follows the variable finds complete text.
    setenv("NOVIK_CONF", (g_dir + "/package.conf").c_str(), 1);
  }
  static void TearDownTestSuite() {
    unsetenv("NOVIK_CONF");
    std::error_code ec;
    std::filesystem::remove_all(g_dir, ec);
  }

  void SetUp() override {
    unsetenv("NOVIK_RW3150_EXIT");
    RcmCloseLog();
    // Removing the log makes each test count its own runs only. It is closed first, as an open
    // handle would go on writing to the removed file.
    std::remove(log_path().c_str());
    // The reset has to come before the assignments below, which would otherwise be lost. Values
    // such as g_kikan 12 and g_item4220 10 turn up again in the expected vectors.
    reset_sitei();
    g_ptrno = 1;
    g_kikan = 12;
    g_yosan_flg = 1;
    g_item4220 = 10;
    g_item4700 = 2;
    g_retsu_sitei = 1;
    g_item8400 = 2;
    g_item8410 = 2;
    g_syskind = 11;
    g_kkijyun = 0;
    g_type = 0;
    g_pgm_id = 5110;
  }
};

TEST_F(ExecRun, DoubleRunGivesTwoVectors) {
  g_sel_flg[1] = 1;
  g_sel_flg[5] = 1;
  g_item8400 = 1;
  kskm_tsk("dbdcm", "ofc01@demo", 0);
  std::vector<std::string> runs = runs_of("rw3150");
  ASSERT_EQ(runs.size(), 2u);
  // Counting from 0, the two vectors differ in fields 10, 13, 14 and 19: the first run has 1, 0,
  // 1, 2 there and the second 0, 1, 0, 1.
  EXPECT_EQ(runs[0], "dbdcm|ofc01@demo|0|0|1|12|1|10|0|0|1|0|0|0|1|0|2|11|1|2|2");
  EXPECT_EQ(runs[1], "dbdcm|ofc01@demo|0|0|1|12|1|10|0|0|0|0|0|1|0|0|2|11|1|1|2");
  EXPECT_TRUE(log_lines("\tkskm_tsk\t").empty());
}

TEST_F(ExecRun, NoRunWithoutSelection) {
  g_sel_flg[6] = 1;
  kskm_tsk("dbdcm", "ka01@demo", 1);
  kskm_tsk("dbdcm", "ka01@demo", 3);
  EXPECT_TRUE(runs_of("rw3150").empty());
}

TEST_F(ExecRun, NonzeroExitIsLoggedAndTheRunGoesOn) {
  // SetUp unsets this variable, so the exit code does not reach the tests that run later.
  setenv("NOVIK_RW3150_EXIT", "7", 1);
  g_sel_flg[2] = 1;
  kskm_tsk("dbdcm", "ofc01@demo", 0);
  EXPECT_EQ(runs_of("rw3150").size(), 1u);
  std::vector<std::string> lines = log_lines("\trv4100\tkskm_tsk\tLsCreateProcessWait\t7");
  EXPECT_EQ(lines.size(), 1u);
}

TEST_F(ExecRun, Rw3250Vector) {
  g_syskind = 31;
  g_pgm_id = 5810;
  g_sel_flg[4] = 1;
  kskm_tsk2("dbdcm", "ofc01@demo");
  EXPECT_TRUE(runs_of("rw3250").empty());  // row 4 alone does not count
  g_sel_flg[6] = 1;
  kskm_tsk2("dbdcm", "ofc01@demo");
  // The log is not cleared between the two calls, so exactly one run also confirms that the first
  // call started none.
  std::vector<std::string> runs = runs_of("rw3250");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0], "dbdcm|ofc01@demo|1|0|1|12|1|10|0|0|0|0|0|0|0|1|2");
}

}  // namespace
