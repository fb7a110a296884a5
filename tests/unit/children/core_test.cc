// The child-driver core, in process (print conditions) and through a test
// child built on it (command line, missing record, marker file, printer
// result, printer hand-over).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "child_core.h"
#include "e2e_util.h"
#include "fixture.h"
#include "noviksys.h"
#include "sitei.h"
#include "sitei_record.h"
#include "statement_data.h"

namespace {

using child_test::Item;

// Title 3, hoid 7 and printer PRN1 are fixed here because the first test compares against exactly
// these values. With stored_cnt left at -1 the header count equals the number of items; any value
// from 0 up makes the header claim that many while the bytes still hold only the items given.
std::vector<unsigned char> record(const std::vector<Item>& items, int stored_cnt = -1) {
  return child_test::sitei_record(3, 7, "PRN1", items, stored_cnt);
}

// One record with the items of all three rows mixed, so a row that picks up another row's item
// shows a wrong value. The first 530 text has twelve characters and must be read as 20240401, its
// first eight. The 530 item with index 2 must replace neither the start date nor the end date.
const std::vector<Item> all_items = {
    {230, 0, 12, nullptr}, {530, 0, 0, "202404019999"}, {530, 1, 0, "20250331"}, {530, 2, 0, "19990101"},
    {1130, 0, 5, nullptr}, {2020, 0, 2, nullptr},       {2030, 0, 1, nullptr},   {3200, 0, 2, nullptr},
    {4170, 0, 2, nullptr}, {8380, 0, 1, nullptr},       {8380, 1, 1, nullptr},   {8380, 2, 1, nullptr},
    {4940, 0, 1, nullptr},
};

// Each child keeps only its own items, with no defaults.
TEST(ChildSitei, EachRowKeepsItsOwnItems) {
  // Pattern comes from 4170 as stored, or from 4250 plus 3. With 4170 = 2, row N gives 2; adding
  // 4250 = 2 gives 2 + 3 = 5, so 4250 wins over 4170 here. Row T has no 4170 and stays at 0 until
  // 4250 = 1 gives 4.
  struct Case {
    int row;
    std::vector<Item> extra;
    int pattern, sen0, sen1, uchi0, uchi1;
  } cases[] = {
      {CHILD_ROW_N, {}, 2, 0, 0, 0, 0},
      {CHILD_ROW_N, {{4250, 0, 2, nullptr}}, 5, 0, 0, 0, 0},
      {CHILD_ROW_S, {}, 2, 2, 1, 0, 0},
      {CHILD_ROW_T, {}, 0, 0, 0, 1, 1},  // 4170 is not rv4100t's
      {CHILD_ROW_T, {{4250, 0, 1, nullptr}}, 4, 0, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(child_tbl[c.row].program);
    // The results land in globals that outlive a case. Without this reset the levels 2 and 1 read
    // for row S would still stand when row T, which expects 0 and 0, is checked.
    child_reset(child_tbl[c.row]);
    std::vector<Item> items = all_items;
    items.insert(items.end(), c.extra.begin(), c.extra.end());
    std::vector<unsigned char> rec = record(items);
    ASSERT_TRUE(child_apply_sitei(rec.data(), static_cast<int>(rec.size())));
    EXPECT_EQ(g_kikan, 12);
    EXPECT_STREQ(g_child.from_date, "20240401");
    EXPECT_STREQ(g_child.to_date, "20250331");
    EXPECT_EQ(g_child.item1130, 5);
    EXPECT_STREQ(g_child.dest, "PRINTER");
    EXPECT_STREQ(g_child.printer, "PRN1");
    EXPECT_EQ(g_child.title_key, 3);
    EXPECT_EQ(g_hoid, 7);
    EXPECT_EQ(g_child.ptrno, c.pattern);
    EXPECT_EQ(g_child.sen_level0, c.sen0);
    EXPECT_EQ(g_child.sen_level1, c.sen1);
    EXPECT_EQ(g_child.uchi_flg[0], c.uchi0);
    EXPECT_EQ(g_child.uchi_flg[1], c.uchi1);
  }
}

// Neither a null record nor one a byte shorter than the header may be applied, and both must leave
// dest empty. Item 3200 then decides the destination: 1 gives DISPLAY here, while the 2 in
// all_items gives PRINTER.
TEST(ChildSitei, NothingWithoutAHeaderAndDisplayForOne) {
  child_reset(child_tbl[CHILD_ROW_N]);
  std::vector<unsigned char> rec = record({{3200, 0, 1, nullptr}});
  EXPECT_FALSE(child_apply_sitei(nullptr, 0));
  // The buffer itself is complete; only the size passed is one short, so the refusal has to come
  // from the size and not from the contents.
  EXPECT_FALSE(child_apply_sitei(rec.data(), TMP_SITEI_HEAD - 1));
  EXPECT_STREQ(g_child.dest, "");
  ASSERT_TRUE(child_apply_sitei(rec.data(), static_cast<int>(rec.size())));
  EXPECT_STREQ(g_child.dest, "DISPLAY");
}

// The test child of the core, run as a process on a fixture corporation.
class ChildCore : public ::testing::Test {
 protected:
  void SetUp() override {
    fx = std::make_unique<novik::fixture::Corp>();
    ASSERT_TRUE(fx->ok()) << fx->error();
    trace = fx->dir() + "/trace.jsonl";
  }

  // Stores the bytes and returns their key as a string. The key from LsPutTemp is owned by the
  // caller and released with free, so it is copied first. A null key fails the test but does not
  // stop it, and the key is then empty.
  std::string put(const void* data, int size) {
    char* key = LsPutTemp(data, size);
    EXPECT_NE(key, nullptr);
    std::string k = key ? key : "";
    std::free(key);
    return k;
  }
  std::string put_record(const std::vector<Item>& items, int stored_cnt = -1) {
    std::vector<unsigned char> rec = record(items, stored_cnt);
    return put(rec.data(), static_cast<int>(rec.size()));
  }

  // Runs the test child as child c (n, s, t) with the given arguments.
  e2e::Run run(const char* c, std::vector<std::string> args, std::vector<std::string> env = {}) {
    // The row and the trace path are appended after the test's own variables, so a test passes
    // only what is special to it, such as NOVIK_TEST_RESULT.
    env.push_back(std::string("NOVIK_TEST_CHILD=") + c);
    env.push_back("NOVIK_PRINT_TRACE=" + trace);
    return e2e::run(CORE_CHILD, args, env);
  }
  // Builds the argument list by position: the test child reads the record key at index 5 and the
  // marker at index 7. The list starts with seven strings and resize sets the final length, so
  // count 6 drops the closing "1", 7 leaves the list as it is and 8 keeps the marker.
  std::vector<std::string> args_of(const std::string& key, int count, const std::string& marker = "") {
    std::vector<std::string> a = {"xacm", "xdcm", "", "xofc", "", key, "1"};
    if (count > 7) a.push_back(marker);
    a.resize(static_cast<size_t>(count));
    return a;
  }
  std::string log() { return fx->log_text(); }
  bool opened() { return e2e::read_file(trace).find("\"call\":\"open\"") != std::string::npos; }

  std::unique_ptr<novik::fixture::Corp> fx;
  std::string trace;
};

// Uses lstat, so a symbolic link counts as existing even when its target is gone.
bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Row N needs seven strings and rows S and T need eight, so each count in the table is exactly one
// short. The record key is valid, which leaves the count as the only reason for status 2. The log
// has to carry the count that was given, and neither a connection nor an opened print job may
// follow.
TEST_F(ChildCore, TooFewStringsEndWithTwoBeforeAnyConnection) {
  std::string key = put_record({{230, 0, 12, nullptr}});
  struct Case {
    const char* child;
    const char* module;
    int count;
  } cases[] = {{"n", "rv4100n", 6}, {"s", "rv4100s", 7}, {"t", "rv4100T", 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    // Cleared per case, because the check for the absence of RdbConnect below would otherwise also
    // cover the runs before it.
    fx->clear_log();
    e2e::Run r = run(c.child, args_of(key, c.count));
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_NE(r.err.find("arguments given"), std::string::npos) << r.err;
    std::string l = log();
    EXPECT_NE(l.find(std::string(c.module) + "\tWinMain\tLsSplitCmdLine\t" + std::to_string(c.count)),
              std::string::npos)
        << l;
    EXPECT_EQ(l.find("RdbConnect"), std::string::npos) << l;
    EXPECT_FALSE(opened());
  }
}

// A key that names nothing and a record of 100 zero bytes must end alike: LsGetTemp logged with 0,
// status 2, no connection and no job. Seven strings are given, so row N gets past its argument
// check and reaches the record.
TEST_F(ChildCore, MissingOrShortRecordEndsWithTwoWithoutJob) {
  const unsigned char shortrec[100] = {};
  std::string shortkey = put(shortrec, sizeof shortrec);
  for (const std::string& key : {fx->store_dir() + "/nosuch", shortkey}) {
    SCOPED_TRACE(key);
    fx->clear_log();
    e2e::Run r = run("n", args_of(key, 7));
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    std::string l = log();
    EXPECT_NE(l.find("rv4100n\tget_sitei\tLsGetTemp\t0"), std::string::npos) << l;
    EXPECT_EQ(l.find("RdbConnect"), std::string::npos) << l;
    EXPECT_FALSE(opened());
  }
}

// The pattern from 4250 is its value plus 3, so 7 becomes 10, which no longer fits one digit. The
// log shows the computed 10, not the stored 7, and the child stops before it connects.
TEST_F(ChildCore, PatternOutsideOneDigitEndsWithTwo) {
  std::string key = put_record({{4250, 0, 7, nullptr}});
  // Row T is given all eight strings with a proper marker, so the pattern is the only thing left
  // that can stop it.
  e2e::Run r = run("t", args_of(key, 8, put("rv4100t", 7)));
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_NE(log().find("rv4100T\tget_sitei\tpattern\t10"), std::string::npos) << log();
  EXPECT_EQ(log().find("RdbConnect"), std::string::npos) << log();
  EXPECT_FALSE(opened());
}

// A header that claims more items than the record holds does not stop the child. Both stored items
// must still be read, giving period 9 and pattern 1 + 3 = 4, and the claimed 40 is logged rather
// than the 2 really present.
TEST_F(ChildCore, ItemCountBeyondTheStoredRecordIsClamped) {
  // Two items stored, forty claimed.
  std::string key = put_record({{230, 0, 9, nullptr}, {4250, 0, 1, nullptr}}, 40);
  e2e::Run r = run("n", args_of(key, 7));
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("period=9 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("pattern=4 "), std::string::npos) << r.out;
  EXPECT_NE(log().find("rv4100n\tget_sitei\tTMP_SITEI\t40"), std::string::npos) << log();
  // the common steps ran: the failed connections are logged, the job opened
  // on A4 landscape
  EXPECT_NE(log().find("rv4100n\tinitial_shori\tRdbConnect[ofc]"), std::string::npos) << log();
  // The trace must show the job both opened and ended, although the connections failed on the way.
  std::string t = e2e::read_file(trace);
  EXPECT_NE(t.find("\"paper\":4,\"orient\":2"), std::string::npos) << t;
  EXPECT_NE(t.find("\"call\":\"end\""), std::string::npos) << t;
}

// The marker is removed only if it lies in the store and its bytes are exactly the program id of
// the running child. The outside file has the right text in the wrong place, and the stored ones
// that stay differ by program or by one extra newline byte. A marker that is not deleted leaves
// the exit status at 0.
TEST_F(ChildCore, MarkerDeletedOnlyInTheStoreWithTheProgramId) {
  std::string key = put_record({{230, 0, 12, nullptr}});
  std::string outside = fx->dir() + "/marker";
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before the first child starts.
  std::ofstream(outside) << "rv4100s";
  struct Case {
    const char* child;
    std::string marker;
    bool deleted;
  } cases[] = {
      {"s", put("rv4100s", 7), true},
      {"t", put("rv4100t", 7), true},
      {"s", outside, false},
      {"s", put("rv4100t", 7), false},    // another child's marker
      {"s", put("rv4100s\n", 8), false},  // other bytes
      {"t", fx->store_dir() + "/nosuch", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marker);
    fx->clear_log();
    e2e::Run r = run(c.child, args_of(key, 8, c.marker));
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // The nosuch path never exists, so comparing its existence with the expected result would
    // fail; for that case only the log is checked.
    if (c.marker.find("nosuch") == std::string::npos) {
      EXPECT_EQ(exists(c.marker), !c.deleted);
    }
    // Both sides must agree: the DeleteFile entry with code 0 is absent exactly when the marker
    // was deleted.
    EXPECT_EQ(log().find("\tfinal_shori\tDeleteFile\t0") == std::string::npos, c.deleted) << log();
  }
}

// Rows N and T log a printer result outside 1 to 4, here 0 and 5, and stay silent for 2 and 4. Row
// S does not log even 5. The result does not reach the exit status, which is 0 in each case.
TEST_F(ChildCore, PrinterResultLoggedByTheRowsThatDo) {
  std::string key = put_record({{230, 0, 12, nullptr}});
  struct Case {
    const char* child;
    int result;
    bool logged;
  } cases[] = {
      {"t", 5, true}, {"n", 0, true}, {"n", 2, false}, {"t", 4, false}, {"s", 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.child) + " " + std::to_string(c.result));
    fx->clear_log();
    // A fresh marker is stored per case because a successful run of S or T deletes the one it was
    // given. Row N takes seven strings and no marker.
    std::string marker = c.child[0] == 'n' ? "" : put(c.child[0] == 's' ? "rv4100s" : "rv4100t", 7);
    e2e::Run r = run(c.child, args_of(key, c.child[0] == 'n' ? 7 : 8, marker),
                     {"NOVIK_TEST_RESULT=" + std::to_string(c.result)});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(log().find("\tchohyo_tsk\tLsForkWait\t" + std::to_string(c.result)) != std::string::npos,
              c.logged)
        << log();
  }
}

// The printer command is a script that writes its own environment to a file. The child is started
// with NOVIK_STATUS_FD set, and that variable must not reach the command, while NOVIK_CONF must,
// which shows the environment is not simply emptied. Item 3200 = 2 selects the printer, so the
// command is run.
TEST_F(ChildCore, PrinterCommandGetsNoStatusPipe) {
  std::string script = fx->dir() + "/printer.sh";
  std::string envfile = fx->dir() + "/printer.env";
  std::ofstream(script) << "#!/bin/sh\nenv > " << envfile << "\n";
  // A file made by ofstream has no execute permission, so it has to be added before the child can
  // start the script.
  chmod(script.c_str(), 0700);
  ASSERT_TRUE(fx->set_extra_conf("[print]\nprinter_command = " + script + "\n"));
  std::string key = put_record({{230, 0, 12, nullptr}, {3200, 0, 2, nullptr}});
  e2e::Run r = run("n", args_of(key, 7), {"NOVIK_STATUS_FD=999"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  std::string env = e2e::read_file(envfile);
  // An empty file would mean the script never ran, and the check for the missing variable below
  // would then pass without proving anything.
  ASSERT_FALSE(env.empty()) << log();
  EXPECT_EQ(env.find("NOVIK_STATUS_FD"), std::string::npos) << env;
  EXPECT_NE(env.find("NOVIK_CONF"), std::string::npos) << env;
}

}  // namespace
