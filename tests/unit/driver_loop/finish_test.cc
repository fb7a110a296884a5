// What the main program does after its set-up: the report loop, the form-1
// stop, the clean-up, the children and the exit code. Each case runs in a
// child process, since the run ends through the exit call.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "children.h"
#include "dispatch.h"
#include "loop_env.h"
#include "rv4100_loop.h"
#include "rv4100_state.h"

using namespace looptest;

namespace {

std::string g_entries;  // file that the test entry appends its rows to
int g_entry_result = 2;

int test_entry(PRT_PARAM*, PRT_CHOHYO* pc, char*, char*) {
  std::ofstream(g_entries, std::ios::app) << pc->pc_row << "\n";
  return g_entry_result;
}

char a0[] = "dbacm", a1[] = "dbdcm", a2[] = "", a3[] = "ofc01@fx", a4[] = "", a5[] = "main-key", a6[] = "1";
char* g_cmd[] = {a0, a1, a2, a3, a4, a5, a6, nullptr};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l))
    if (!l.empty()) out.push_back(l);
  return out;
}

struct Case {
  const char* name;
  int syskind;
  short kkijyun;
  int form;
  std::vector<int> rows;  // selected report rows
  int mokuroku;           // inventory handed to rv4100s
  int prt_flg;
  int setup_rc;      // result of the set-up
  int entry_result;  // what every printer entry returns
  const char* child_exit;
  int exit_code;
  std::vector<std::string> entries;  // rows printed, in order
  std::vector<std::string> events;   // stand-in children
  bool job_ended;                    // PrtEnd of the own job
  bool ejected;                      // a half-used sheet ejected first
};

const Case kCases[] = {
    // The fixed-form statement refuses: exit 0 at once, no clean-up, no child.
    {"form1_stop", 31, 0, 1, {2, 5}, 0, 1, 0, 1, "0", 0, {"2"}, {}, false, false},
    // The same run going on hands the balance sheet to rv4100n.
    {"form1_goes_on",
     31,
     0,
     1,
     {2, 5},
     0,
     1,
     0,
     2,
     "0",
     0,
     {"2"},
     {"rv4100n start", "rv4100n end"},
     true,
     true},
    // In the ordinary forms a stop only ends the loop.
    {"form2_stop", 11, 0, 2, {1, 2}, 0, 1, 0, 1, "0", 0, {"1"}, {}, true, false},
    // Set-up result 4: no loop, but the children and the job end still run.
    {"setup4_children",
     12,
     2,
     2,
     {1},
     1,
     1,
     4,
     2,
     "0",
     0,
     {},
     {"rv4100s start", "rv4100s marker gone", "rv4100s end"},
     true,
     false},
    // A child ending with 420 and no own print job: 419.
    {"child420_no_job",
     12,
     2,
     2,
     {},
     1,
     0,
     0,
     2,
     "420",
     419,
     {},
     {"rv4100s start", "rv4100s marker gone", "rv4100s end"},
     false,
     false},
    // With an own print job the same child ending changes nothing.
    {"child420_own_job",
     12,
     2,
     2,
     {1},
     1,
     1,
     0,
     4,
     "420",
     0,
     {"1"},
     {"rv4100s start", "rv4100s marker gone", "rv4100s end"},
     true,
     false},
};

class Finish : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    reset_driver();
    g_poll_ms = 20;
    dir = root() + "/finish-" + GetParam().name;
    mkdir(dir.c_str(), 0700);
    setenv("NOVIK_STANDIN_DIR", dir.c_str(), 1);
    g_entries = dir + "/entries";
  }
  void TearDown() override {
    unsetenv("NOVIK_STANDIN_DIR");
    unsetenv("NOVIK_STANDIN_RV4100S_EXIT");
    unsetenv("NOVIK_STANDIN_RV4100N_EXIT");
    reset_driver();
  }
  std::string dir;
};

// Sets the driver up as the set-up would have left it, then finishes.
[[noreturn]] void run_case(const Case& c) {
  g_syskind = c.syskind;
  g_kkijyun = c.kkijyun;
  g_form_mode = c.form;
  for (int r : c.rows) g_sel_flg[r] = 1;
  g_exec_mokuroku = c.mokuroku;
  g_prt_flg = c.prt_flg;
  g_entry_result = c.entry_result;
  for (int r = 0; r < CHOHYO_ROWS; ++r) {
    for (int col = 0; col < 2; ++col) {
      chohyo_func_a[r][col] = test_entry;
      chohyo_func_c[r][col][0] = chohyo_func_c[r][col][1] = test_entry;
    }
  }
  g_pgm_id = 5110;
  prt_open(nullptr, g_pgm_id);
  finish_run(nullptr, g_cmd, c.setup_rc);
}

TEST_P(Finish, ExitCodeChildrenAndJobEnd) {
  // forked without re-running the test, so the child writes where this test reads
  GTEST_FLAG_SET(death_test_style, "fast");
  const Case& c = GetParam();
  setenv("NOVIK_STANDIN_RV4100S_EXIT", c.child_exit, 1);
  setenv("NOVIK_STANDIN_RV4100N_EXIT", c.child_exit, 1);
  const size_t mark = trace_size();
  // a plain wait sees the low 8 bits of the code (419 as 163)
  EXPECT_EXIT(run_case(c), ::testing::ExitedWithCode(c.exit_code & 0xff), "");

  EXPECT_EQ(lines_of(read_file(g_entries)), c.entries);
  EXPECT_EQ(lines_of(read_file(dir + "/events")), c.events);
  int ends = 0, newpages = 0;
  for (const std::string& l : trace_lines(mark)) {
    // an end that the exit hook makes is not the job's own end
    if (call_of(l) == "end" && l.find("\"exit\":false") != std::string::npos) ++ends;
    if (call_of(l) == "newpage") ++newpages;
  }
  EXPECT_EQ(ends, c.job_ended ? 1 : 0);
  EXPECT_EQ(newpages, c.ejected ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Runs, Finish, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
