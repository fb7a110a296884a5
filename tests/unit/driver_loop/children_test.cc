// Child programs of rv4100: records, start conditions and order, marker
// files and the exit requests, with stand-in child programs.
#include "children.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "loop_env.h"
#include "noviksys.h"
#include "rv4100_loop.h"
#include "rv4100_state.h"
#include "sitei.h"

using namespace looptest;

namespace {

// Writable arrays, since the command array takes char*. The values also probe the hand-over: a2
// holds a space and must arrive as one argument, a4 is empty and must still keep its place.
char a0[] = "dbacm", a1[] = "dbdcm", a2[] = "pass two", a3[] = "ofc01@fx", a4[] = "", a5[] = "main-key",
     a6[] = "3";
char* g_cmd[] = {a0, a1, a2, a3, a4, a5, a6, nullptr};

// TearDown unsets each pairing of these two lists. A setting or child name passed to set() but not
// listed here would stay in the environment and change the children of later tests.
const char* const kSettings[] = {"SLEEP", "TAIL", "KEEP", "EXIT"};
const char* const kNames[] = {"RV4100N", "RV4100S", "RV4100T"};

// Keeps empty lines, because an empty argument comes back as one: dropping it would turn the eight
// arguments of rv4100s into seven and shift those behind it.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l)) out.push_back(l);
  return out;
}

class Children : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_driver();
    g_poll_ms = 50;
    const ::testing::TestInfo* ti = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = root() + "/children-" + ti->name();
    mkdir(dir.c_str(), 0700);
    setenv("NOVIK_STANDIN_DIR", dir.c_str(), 1);
    // The log is one file for the whole test program, so log() must look only at what is appended
    // after this point. Otherwise a LsCreateProcessWait line of an earlier test would break the
    // checks that expect none.
    log_mark = log_size();
    // print conditions that go into the child records
    g_word_a = 11;
    g_word_b = 22;
    std::strcpy(g_printer, "printer-1");
    g_title_key = 5;
    g_hoid = 9;
    g_ptr_item = 4250;
    g_ptr_value = 1;
    g_kikan = 12;
    std::strcpy(g_from_date, "20240401");
    std::strcpy(g_to_date, "20250331");
    std::strcpy(g_dest, "DISPLAY");
    g_item1130 = 3;
    g_sen_level0 = 1;
    g_sen_level1 = 2;
  }
  void TearDown() override {
    reset_children();
    unsetenv("NOVIK_STANDIN_DIR");
    for (const char* n : kNames)
      for (const char* s : kSettings) unsetenv((std::string("NOVIK_STANDIN_") + n + "_" + s).c_str());
  }
  void set(const char* name, const char* what, const std::string& v) {
    setenv((std::string("NOVIK_STANDIN_") + name + "_" + what).c_str(), v.c_str(), 1);
  }
  // Both halves of the child handling as the main program runs them.
  int run_children() {
    // A nonzero code from the start half skips the wait half, so 419 can come from either. Tests
    // that care which one gave it call the two functions themselves.
    int code = start_children(g_cmd);
    if (code != 0) return code;
    return wait_children();
  }
  std::vector<std::string> events() { return lines_of(read_file(dir + "/events")); }
  std::vector<std::string> args(const char* child) {
    return lines_of(read_file(dir + "/" + child + ".args"));
  }
  std::string record(const char* child) { return read_file(dir + "/" + child + ".sitei"); }
  std::string log() { return log_text(log_mark); }

  std::string dir;
  size_t log_mark = 0;
};

void kind12_handoff(bool mokuroku, bool uchi_bs, bool uchi_sz) {
  g_syskind = 12;
  g_kkijyun = 2;
  g_exec_mokuroku = mokuroku;
  g_exec_uchi_bs = uchi_bs;
  g_exec_uchi_sz = uchi_sz;
}

// A record too short for the head yields an all-zero head, so the count check fails instead of the
// copy running past the string.
TMP_SITEI head_of(const std::string& rec) {
  TMP_SITEI h;
  std::memset(&h, 0, sizeof h);
  if (rec.size() >= sizeof h) std::memcpy(&h, rec.data(), sizeof h);
  return h;
}

// ---------------------------------------------------------------------------

TEST_F(Children, RecordsOfTheThreeChildren) {
  // One flag on and the other off, so the two 8380 items of rv4100t differ: index 0 carries 1,
  // index 1 carries 0.
  g_exec_uchi_bs = 1;
  g_exec_uchi_sz = 0;
  // The sizes fit a head of 164 bytes and items of 64: 164 + 7 * 64 = 612 and 164 + 9 * 64 = 740.
  // The count is one less than the slots, 6 of 7 and 8 of 9, and the spare slot must have code 0.
  struct Case {
    int child;
    size_t size;
    short count;
    short code7, index7;
    int value7;
    short code8, index8;
    int value8;
  } cases[] = {
      {CHILD_N, 612, 6, 0, 0, 0, 0, 0, 0},
      {CHILD_S, 740, 8, 2020, 0, 1, 2030, 0, 2},
      {CHILD_T, 740, 8, 8380, 0, 1, 8380, 1, 0},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> rec = child_sitei(c.child);
    ASSERT_EQ(rec.size(), c.size) << c.child;
    TMP_SITEI h;
    std::memcpy(&h, rec.data(), sizeof h);
    EXPECT_EQ(h.ts_cnt, c.count);
    EXPECT_EQ(h.ts_word_a, 11);
    EXPECT_EQ(h.ts_word_b, 22);
    EXPECT_STREQ(h.ts_printer, "printer-1");
    EXPECT_EQ(h.ts_title_key, 5);
    EXPECT_EQ(h.ts_hoid, 9);
    EXPECT_EQ(h.ts_b144, 0);
    TMP_ITEM it[9];
    // Reading slot 7 or 8 of the rv4100n record would go past its 612 bytes. Those two entries
    // stay unset for it, which is why its branch below continues before they are compared.
    for (int i = 0; i < (c.child == CHILD_N ? 7 : 9); ++i) it[i] = tmp_item_at(rec.data(), i);
    EXPECT_EQ(it[0].ti_code, 4250);
    EXPECT_EQ(it[0].ti_value, 1);
    EXPECT_EQ(it[1].ti_code, 230);
    EXPECT_EQ(it[1].ti_value, 12);
    EXPECT_EQ(it[2].ti_code, 530);
    EXPECT_EQ(it[2].ti_index, 0);
    EXPECT_STREQ(it[2].ti_text, "20240401");
    EXPECT_EQ(it[3].ti_code, 530);
    EXPECT_EQ(it[3].ti_index, 1);
    EXPECT_STREQ(it[3].ti_text, "20250331");
    EXPECT_EQ(it[4].ti_code, 3200);
    EXPECT_EQ(it[4].ti_value, 1);
    EXPECT_EQ(it[5].ti_code, 1130);
    EXPECT_EQ(it[5].ti_value, 3);
    if (c.child == CHILD_N) {
      EXPECT_EQ(it[6].ti_code, 0);  // room for a seventh item, left empty
      continue;
    }
    EXPECT_EQ(it[6].ti_code, c.code7);
    EXPECT_EQ(it[6].ti_index, c.index7);
    EXPECT_EQ(it[6].ti_value, c.value7);
    EXPECT_EQ(it[7].ti_code, c.code8);
    EXPECT_EQ(it[7].ti_index, c.index8);
    EXPECT_EQ(it[7].ti_value, c.value8);
    EXPECT_EQ(it[8].ti_code, 0);
  }
}

TEST_F(Children, DestinationOtherThanDisplayIsTwo) {
  for (const char* d : {"PRINTER", ""}) {
    std::strcpy(g_dest, d);
    std::vector<unsigned char> rec = child_sitei(CHILD_S);
    EXPECT_EQ(tmp_item_at(rec.data(), 4).ti_value, 2) << d;
  }
}

TEST_F(Children, NoChildWhenTheRunNeedsNone) {
  struct Case {
    int syskind, kkijyun, form;
    bool row5, mokuroku, uchi;
  } cases[] = {
      {11, 0, 1, true, true, true},  // kind 11 hands nothing off
      {12, 1, 2, true, true, true},  // standard 1
      {12, 2, 2, false, false, false},
      {31, 0, 2, true, false, false},  // ordinary forms print the balance sheet themselves
      {31, 0, 1, false, false, false},
  };
  // The cases share one directory, so a child started in any of them leaves an events file and
  // fails the check after the loop. Both end flags must read 1 even though nothing ran.
  for (const Case& c : cases) {
    g_syskind = c.syskind;
    g_kkijyun = static_cast<short>(c.kkijyun);
    g_form_mode = c.form;
    g_sel_flg[5] = c.row5;
    g_exec_mokuroku = c.mokuroku;
    g_exec_uchi_bs = c.uchi;
    EXPECT_EQ(run_children(), 0);
    EXPECT_EQ(g_end_flg1.load(), 1);
    EXPECT_EQ(g_end_flg2.load(), 1);
  }
  EXPECT_FALSE(file_exists(dir + "/events"));
}

TEST_F(Children, InventoryThenBreakdownsAfterTheMarkerIsGone) {
  kind12_handoff(true, true, true);
  set("RV4100S", "SLEEP", "400");
  set("RV4100S", "TAIL", "1200");
  EXPECT_EQ(run_children(), 0);

  // rv4100t starts once the marker of rv4100s is gone, while rv4100s still runs
  std::vector<std::string> ev = events();
  // A missing event gets the position ev.size(). With the size fixed at 6 by the next check, "less
  // than 6" below means only that the event took place: which child ends first is left open.
  auto at = [&](const std::string& e) { return std::find(ev.begin(), ev.end(), e) - ev.begin(); };
  ASSERT_EQ(ev.size(), 6u);
  EXPECT_EQ(at("rv4100s start"), 0);
  EXPECT_EQ(at("rv4100s marker gone"), 1);
  EXPECT_EQ(at("rv4100t start"), 2);
  EXPECT_LT(at("rv4100s end"), 6);
  EXPECT_LT(at("rv4100t end"), 6);
  std::vector<std::string> s = args("rv4100s");
  ASSERT_EQ(s.size(), 8u);
  EXPECT_EQ(s[0], "dbacm");
  EXPECT_EQ(s[1], "dbdcm");
  EXPECT_EQ(s[2], "pass two");
  EXPECT_EQ(s[3], "ofc01@fx");
  EXPECT_EQ(s[4], "");
  EXPECT_NE(s[5], "main-key");  // its own record
  EXPECT_EQ(s[6], "3");
  EXPECT_EQ(s[7], g_execfname1);
  std::vector<std::string> t = args("rv4100t");
  ASSERT_EQ(t.size(), 8u);
  EXPECT_EQ(t[7], g_execfname2);
  EXPECT_NE(t[5], s[5]);
  EXPECT_EQ(read_file(dir + "/rv4100s.marker"), "rv4100s");
  EXPECT_EQ(read_file(dir + "/rv4100t.marker"), "rv4100t");
  EXPECT_TRUE(LsIsTempKey(s[5].c_str()));

  std::string rs = record("rv4100s"), rt = record("rv4100t");
  ASSERT_EQ(rs.size(), 740u);
  ASSERT_EQ(rt.size(), 740u);
  EXPECT_EQ(tmp_item_at(rs.data(), 6).ti_code, 2020);
  EXPECT_EQ(tmp_item_at(rt.data(), 6).ti_code, 8380);
  EXPECT_EQ(tmp_item_at(rt.data(), 6).ti_value, 1);
  EXPECT_EQ(tmp_item_at(rt.data(), 7).ti_value, 1);
  EXPECT_EQ(log().find("LsCreateProcessWait"), std::string::npos);
}

TEST_F(Children, SecondChildWaitsForTheWorkerWhenTheMarkerStays) {
  kind12_handoff(true, false, true);
  set("RV4100S", "KEEP", "1");
  EXPECT_EQ(run_children(), 0);
  // With the marker kept, the end of rv4100s is what lets rv4100t start, so the whole order is
  // fixed here, unlike in the case above.
  EXPECT_EQ(events(), (std::vector<std::string>{"rv4100s start", "rv4100s end", "rv4100t start",
                                                "rv4100t marker gone", "rv4100t end"}));
  // the stand-in kept its marker and ended with 0: nobody deletes it
  EXPECT_TRUE(file_exists(g_execfname1));
}

TEST_F(Children, FailedChildIsLoggedAndItsMarkerDeleted) {
  kind12_handoff(true, true, false);
  set("RV4100S", "KEEP", "1");
  set("RV4100S", "EXIT", "3");
  EXPECT_EQ(run_children(), 0);
  EXPECT_FALSE(file_exists(g_execfname1));
  EXPECT_NE(log().find("\tProcExec2\tLsCreateProcessWait\t3\n"), std::string::npos);
  EXPECT_EQ(events().back(), "rv4100t end");
}

TEST_F(Children, Exit420WithoutOwnPrintJobEndsWith419BeforeTheSecondChild) {
  kind12_handoff(true, true, false);
  g_prt_flg = 0;
  set("RV4100S", "KEEP", "1");
  set("RV4100S", "EXIT", "420");
  // start_children is called alone because it must already give the code: 420 from rv4100s turns
  // into 419 before rv4100t is started. No failure line is logged for it, but the kept marker is
  // deleted all the same.
  EXPECT_EQ(start_children(g_cmd), 419);
  EXPECT_EQ(events(), (std::vector<std::string>{"rv4100s start", "rv4100s end"}));
  EXPECT_FALSE(file_exists(g_execfname1));
  EXPECT_EQ(log().find("LsCreateProcessWait"), std::string::npos);
}

TEST_F(Children, Exit420WithOwnPrintJobGoesOn) {
  kind12_handoff(true, true, false);
  g_prt_flg = 1;
  set("RV4100S", "KEEP", "1");
  set("RV4100S", "EXIT", "420");
  EXPECT_EQ(run_children(), 0);
  EXPECT_EQ(events().back(), "rv4100t end");
  EXPECT_EQ(log().find("LsCreateProcessWait"), std::string::npos);
}

TEST_F(Children, Exit420OfTheBreakdownChild) {
  kind12_handoff(false, false, true);
  g_prt_flg = 0;
  set("RV4100T", "KEEP", "1");
  set("RV4100T", "EXIT", "420");
  EXPECT_EQ(run_children(), 419);
  EXPECT_FALSE(file_exists(g_execfname2));
}

TEST_F(Children, FixedFormBalanceSheetChildIsAwaitedOnlyAtTheEnd) {
  g_syskind = 31;
  g_form_mode = 1;
  g_sel_flg[5] = 1;
  g_exec_uchi_bs = 1;  // never a breakdown child in kind 31
  set("RV4100N", "SLEEP", "300");
  EXPECT_EQ(start_children(g_cmd), 0);
  EXPECT_EQ(g_end_flg2.load(), 1);
  EXPECT_EQ(wait_children(), 0);
  EXPECT_EQ(events(), (std::vector<std::string>{"rv4100n start", "rv4100n end"}));
  std::vector<std::string> n = args("rv4100n");
  ASSERT_EQ(n.size(), 7u);
  EXPECT_EQ(n[6], "3");
  std::string rn = record("rv4100n");
  EXPECT_EQ(rn.size(), 612u);
  EXPECT_EQ(head_of(rn).ts_cnt, 6);
  EXPECT_FALSE(file_exists(dir + "/rv4100n.marker"));
}

TEST_F(Children, FixedFormChildEndingWith420IsSeenInTheFinalPoll) {
  g_syskind = 31;
  g_form_mode = 1;
  g_sel_flg[5] = 1;
  g_prt_flg = 0;
  set("RV4100N", "SLEEP", "200");
  set("RV4100N", "EXIT", "420");
  // start_children does not wait for rv4100n, so the 420 is not known yet and the result is 0.
  // wait_children picks it up and gives 419.
  EXPECT_EQ(start_children(g_cmd), 0);
  EXPECT_EQ(wait_children(), 419);
}

TEST_F(Children, WaitExecfileReturnsWhenTheMarkerIsMissing) {
  // Flag 0 stands for a worker still running, so only the missing marker can end the wait. There
  // is no value to compare: a wrong wait would hang and SUCCEED would not be reached.
  g_end_flg1.store(0);
  wait_execfile((dir + "/no-such-marker").c_str(), 1);
  g_end_flg1.store(1);
  SUCCEED();
}

}  // namespace
