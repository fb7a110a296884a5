// rv4100n's driver in process on a fixture holding the kind-31 office, with
// the real stand-in rw3250 (it logs its vector) and a printer entry that
// records what it was handed.
#include "rv4100n.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fixture.h"
#include "noviksys.h"
#include "readers.h"
#include "sitei.h"
#include "sitei_record.h"
#include "statement_data.h"
#include "trace_read.h"

namespace tr = novik::trace;

namespace {

// Structure copies taken by capture, so the tests can check them after the driver has returned.
// Pointers inside them are copied as pointers and should only be compared with null, not followed.
PRT_PARAM g_pp;
PRT_CHOHYO g_pc;
std::string g_from, g_to;
int g_calls = 0;

// Takes the place of the printer entry: it keeps what the driver handed over and counts the call.
// Its result 2 lies within 1 to 4, so the driver has nothing to log; a test that wants the log
// entry installs another function.
int capture(PRT_PARAM* pp, PRT_CHOHYO* pc, char* from, char* to) {
  g_pp = *pp;
  g_pc = *pc;
  g_from = from;
  g_to = to;
  ++g_calls;
  return 2;
}

using child_test::Item;

class Rv4100n : public ::testing::Test {
 protected:
  void SetUp() override {
    novik::fixture::Options opt;
    opt.owners = {"acm", "dcm", "ofc31"};
    opt.demo_data = true;
    fx = std::make_unique<novik::fixture::Corp>(opt);
    ASSERT_TRUE(fx->ok()) << fx->error();
    // Adds titles whose program ids steer the driver: 20 leads to 5810, 21 to 6000 and 22 to 5710.
    // The tests refer to them by these keys.
    ASSERT_TRUE(
        fx->exec("ofc31",
                 "insert into dat_title (tt_key, tt_code, tt_title, tt_pgm_id) values "
                 "(20, 'T20', 'summary', 5810), (21, 'T21', 'summary', 6000), (22, 'T22', 'five', 5710);"))
        << fx->error();
    trace = fx->dir() + "/trace.jsonl";
    // The driver runs inside this process, so the trace path goes into the test's own environment
    // and TearDown takes it out again.
    setenv("NOVIK_PRINT_TRACE", trace.c_str(), 1);
    // Both entries are replaced, so the call is captured whichever one the driver takes. This is
    // repeated for each test, which also undoes a function that an earlier test installed.
    rv4100n_func[0] = rv4100n_func[1] = capture;
    g_calls = 0;
  }
  void TearDown() override { unsetenv("NOVIK_PRINT_TRACE"); }

  // Stores a record with the given title key, hoid 1 and an empty printer name, and returns its
  // key; the string from LsPutTemp is freed after copying.
  std::string key(int title, const std::vector<Item>& items) {
    std::vector<unsigned char> rec = child_test::sitei_record(title, 1, "", items);
    char* k = LsPutTemp(rec.data(), static_cast<int>(rec.size()));
    std::string s = k ? k : "";
    std::free(k);
    return s;
  }

  // The driver's steps as its WinMain runs them; the set-up's result.
  int run(const std::string& k) {
    // The driver keeps its state in globals, so it is reset before each run. The report step runs
    // only after a set-up result of 0, but final_shori is called in both cases with that result,
    // so a job opened by a failed set-up is still ended.
    child_reset(child_tbl[CHILD_ROW_N]);
    const std::string ofc = novik::fixture::Corp::name("ofc31");
    const int rc = initial_shori(nullptr, "dbacm", "dbdcm", ofc.c_str(), k.c_str(), "1");
    if (rc == 0) chohyo_tsk(nullptr, "dbdcm", ofc.c_str(), "1");
    final_shori(rc);
    return rc;
  }
  // Returns the argument vector that rw3250 logged, from behind "args: " up to the next tab, or an
  // empty string if it never ran. Only the first entry is found, so a test with several runs must
  // clear the log between them.
  std::string rw3250_args() {
    std::string log = fx->log_text();
    size_t p = log.find("rw3250\tmain\targs: ");
    if (p == std::string::npos) return "";
    p += std::strlen("rw3250\tmain\targs: ");
    return log.substr(p, log.find('\t', p) - p);
  }
  std::vector<tr::Record> recs(const std::string& call) {
    std::vector<tr::Record> out;
    for (auto& r : tr::read_file(trace))
      if (tr::str(r, "call") == call) out.push_back(r);
    return out;
  }

  std::unique_ptr<novik::fixture::Corp> fx;
  std::string trace;
};

// The order matters: PatternDestinationAndResultLog replaces entries 3 (item 3200) and 4 (item
// 4170) by position.
const std::vector<Item> base = {{230, 0, 12, nullptr}, {530, 0, 0, "20240401"}, {530, 1, 0, "20250331"},
                                {3200, 0, 1, nullptr}, {4170, 0, 1, nullptr},   {1130, 0, 0, nullptr}};

// Programs 5810 and 5710 (titles 20 and 22) get the column, with codes 3840 and 3900 and a leading
// 1 in the rw3250 vector. Program 6000 and title 1 get 3720 and 3560 with a leading 0. The
// remaining printer arguments must be the same for all four titles.
TEST_F(Rv4100n, ColumnVectorAndPrinterArgumentsByProgram) {
  struct Case {
    int title;
    int column;
    const char* s0;
  } cases[] = {{1, 0, "0"}, {20, 1, "1"}, {22, 1, "1"}, {21, 0, "0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    fx->clear_log();
    g_calls = 0;
    EXPECT_EQ(run(key(c.title, base)), 0);
    ASSERT_EQ(g_calls, 1);
    EXPECT_EQ(g_pp.pp_sou_flg, c.column);
    EXPECT_EQ(g_pp.a_code, c.column ? 3840 : 3720);
    EXPECT_EQ(g_pp.b_code, c.column ? 3900 : 3560);
    EXPECT_EQ(g_pp.pp_chohyo_mask, 0x700);
    EXPECT_EQ(g_pp.pp_shurui, 16);
    EXPECT_STREQ(g_pp.pp_type, "0");
    EXPECT_STREQ(g_pp.pp_ptrcode, "1");
    EXPECT_EQ(g_pp.pp_kikan, 12);
    EXPECT_EQ(g_pp.pp_ckaisha.ck_syskind, 31);
    EXPECT_EQ(g_pp.pp_ss_bs, nullptr);
    EXPECT_EQ(g_pp.pp_kskamoku, nullptr);
    EXPECT_EQ(g_pc.pc_chohyo_cd, 5020);
    EXPECT_EQ(g_pc.pc_layout_ofs, 100);
    EXPECT_EQ(g_pc.pc_prev, 4);
    EXPECT_EQ(g_pc.pc_layout, 1);
    EXPECT_EQ(g_pc.pc_row, 0);
    EXPECT_EQ(g_from, "20240401");
    EXPECT_EQ(g_to, "20250331");
    EXPECT_EQ(rw3250_args(), std::string("dbdcm|ofc31@fx|") + c.s0 + "|0|1|12|1|10|1|1|0|0|0|0|1|0|0");
    // the result 2 is within 1 to 4: nothing logged
    EXPECT_EQ(fx->log_text().find("LsForkWait"), std::string::npos);
  }
}

// With dbc_sokatu empty, title 20 (program 5810) makes the set-up return 4. That happens after the
// print job was opened, so the trace holds one open and one end but no text, and the printer entry
// is not called.
TEST_F(Rv4100n, SummaryProgramWithoutUnitsEndsAfterTheJobOpened) {
  ASSERT_TRUE(fx->exec("dcm", "delete from dbc_sokatu;"));
  EXPECT_EQ(run(key(20, base)), 4);
  EXPECT_EQ(g_calls, 0);
  EXPECT_EQ(recs("open").size(), 1u);
  EXPECT_EQ(recs("end").size(), 1u);
  EXPECT_TRUE(recs("moji").empty());
}

// Item 4250 = 2 stands in for 4170, so the pattern is 2 + 3 = 5 both in pp_ptrcode and in the
// fifth field of the rw3250 vector. Item 3200 = 2 sends the job to PRINTER.
TEST_F(Rv4100n, PatternDestinationAndResultLog) {
  std::vector<Item> items = base;
  items[3] = {3200, 0, 2, nullptr};
  items[4] = {4250, 0, 2, nullptr};
  // Returns 7, outside 1 to 4, so the driver must log it. The lambda captures nothing, as it has
  // to convert to a plain function pointer, and therefore reports through the globals.
  rv4100n_func[0] = [](PRT_PARAM* pp, PRT_CHOHYO*, char*, char*) {
    g_pp = *pp;
    ++g_calls;
    return 7;
  };
  EXPECT_EQ(run(key(1, items)), 0);
  EXPECT_STREQ(g_pp.pp_ptrcode, "5");
  EXPECT_EQ(rw3250_args(), "dbdcm|ofc31@fx|0|0|5|12|1|10|1|1|0|0|0|0|1|0|0");
  std::vector<tr::Record> open = recs("open");
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(tr::str(open[0], "dest"), "PRINTER");
  EXPECT_EQ(tr::num(open[0], "paper"), 4);
  EXPECT_EQ(tr::num(open[0], "orient"), 2);
  EXPECT_NE(fx->log_text().find("rv4100n\tchohyo_tsk\tLsForkWait\t7"), std::string::npos) << fx->log_text();
}

}  // namespace
