// The report loop, the dispatch tables and the print job of rv4100.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "dispatch.h"
#include "loop_env.h"
#include "novikprt.h"
#include "readers.h"
#include "rv4100_loop.h"
#include "rv4100_state.h"
#include "statement_data.h"

using namespace looptest;

namespace {

// ---------------------------------------------------------------------------
// Test printer entries: one per table cell, each recording its call.
// Cells 0-19 are table A/B [row][column], 20-59 table C [row][column][form].
// ---------------------------------------------------------------------------

struct Call {
  // The parameter blocks are copied by value during the call, so a test can check them after the
  // loop has moved on to other rows. Pointers inside the copies still refer to the driver's
  // memory, so text that may not outlive the call is copied into the strings.
  int cell;
  int opens_before;  // print-job opens in the trace when the entry ran
  PRT_PARAM pp;
  PRT_CHOHYO pc;
  std::string from, to, name, ptrcode, type;
};

std::vector<Call> g_calls;
// A test that leaves this empty gets 2 from every entry, a result with which the loop goes on to
// the next row.
std::vector<int> g_results;  // results in call order; 2 once they run out
size_t g_trace_mark = 0;

// Counts from the test's own mark, so opens of earlier tests do not enter. Called from inside an
// entry, it tells whether the loop re-opened the job before or after that report.
int count_opens() {
  int n = 0;
  for (const std::string& l : trace_lines(g_trace_mark))
    if (call_of(l) == "open") ++n;
  return n;
}

// The call is stored first and its index then picks the result, so the first call gets
// g_results[0]. With {3, 4, 2} a fourth call gets the default 2.
int record(int cell, PRT_PARAM* pp, PRT_CHOHYO* pc, char* from, char* to) {
  Call c{cell,           count_opens(), *pp, *pc, from, to, pp->pp_chohyo_name ? pp->pp_chohyo_name : "",
         pp->pp_ptrcode, pp->pp_type};
  g_calls.push_back(c);
  size_t i = g_calls.size() - 1;
  return i < g_results.size() ? g_results[i] : 2;
}

// The number is a template argument because the printer signature has no room for it. Each
// instantiation is a function of its own, so the recorded number shows which table cell the loop
// went through.
template <int ID>
int cell_entry(PRT_PARAM* pp, PRT_CHOHYO* pc, char* from, char* to) {
  return record(ID, pp, pc, from, to);
}

template <int... I>
constexpr std::array<PRT_ENTRY, sizeof...(I)> make_cells(std::integer_sequence<int, I...>) {
  return {cell_entry<I>...};
}

const std::array<PRT_ENTRY, 60> kCells = make_cells(std::make_integer_sequence<int, 60>());

// Two columns per row: row 5, column 1 gives 11. The highest cell, row 9, column 1, is 19, just
// below the first number of table C.
int cell_a(int row, int col) {
  return row * 2 + col;
}
// Four cells per row, starting at 20. The form is 1 or 2 here, while the table index is 0 or 1:
// row 5, column 0, form 2 gives 20 + 20 + 0 + 1 = 41, and the last cell is 59.
int cell_c(int row, int col, int form) {
  return 20 + row * 4 + col * 2 + (form - 1);
}

// Module of each cell as the tables assign it; "" = no entry.
const char* const kTableA[10][2] = {
    {"rv6140", ""},
    {"rv6240", "rv6740"},
    {"rv6240", "rv6740"},
    {"rv6240", "rv6740"},
    {"rv6240", "rv6740"},
    {"rv6240", "rv6740"},
    {"rv6440", "rv6440"},
    {"rv6340", ""},
    {"", ""},
    {"", ""},
};
// Differs from table A above all in rows 8 and 9, which have an entry in column 1 here and none
// there. Row 3 is empty in both columns.
const char* const kTableB[10][2] = {
    {"", "rv6140"}, {"rv6240", "rv6240"}, {"rv6240", "rv6240"},
    {"", ""},       {"rv6240", "rv6240"}, {"rv6240", "rv6240"},
    {"", ""},       {"", "rv6340"},       {"", "RV6940"},
    {"", "RV6940"},
};
// The innermost index is the form, form 1 first. The form changes the module only in rows 1 to 5,
// where row 5 has a form-1 module of its own.
const char* const kTableC[10][2][2] = {
    {{"rv6140", "rv6140"}, {"rv6140", "rv6140"}},
    {{"rv6540m", "rv6540"}, {"rv6540m", "rv6540"}},
    {{"rv6540m", "rv6540"}, {"rv6540m", "rv6540"}},
    {{"rv6540m", "rv6540"}, {"rv6540m", "rv6540"}},
    {{"rv6540m", "rv6540"}, {"rv6540m", "rv6540"}},
    {{"rv6540n", "rv6540"}, {"rv6540n", "rv6540"}},
    {{"rv6440", "rv6440"}, {"rv6440", "rv6440"}},
    {{"rv6340", "rv6340"}, {"", ""}},
    {{"", ""}, {"", ""}},
    {{"", ""}, {"", ""}},
};

// The entry of a module.
PRT_ENTRY module_entry(const std::string& m) {
  // An empty name matches nothing and gives a null pointer, which is just what an empty cell must
  // hold, so filled and empty cells are checked by the same comparison. The match is
  // case-sensitive.
  static const std::pair<const char*, PRT_ENTRY> entries[] = {
      {"rv6140", rv6140_main},   {"rv6240", rv6240_main}, {"rv6340", rv6340_main},
      {"rv6440", rv6440_main},   {"rv6540", rv6540_main}, {"rv6540m", rv6540m_main},
      {"rv6540n", rv6540n_main}, {"rv6740", rv6740_main}, {"RV6940", RV6940_main},
  };
  for (auto& [name, entry] : entries)
    if (m == name) return entry;
  return nullptr;
}

// Test entries in every cell that the given layout fills; nulls elsewhere.
void fill_a(const char* const layout[10][2]) {
  // The layout is a parameter because the loop reads table A even when the run works with table
  // B's contents: a test for that run passes kTableB here, in place of copy_func_b_to_a().
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 2; ++c) chohyo_func_a[r][c] = *layout[r][c] ? kCells[cell_a(r, c)] : nullptr;
}

void fill_c() {
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 2; ++c)
      for (int f = 0; f < 2; ++f)
        chohyo_func_c[r][c][f] = *kTableC[r][c][f] ? kCells[cell_c(r, c, f + 1)] : nullptr;
}

// Clears the earlier selection first, so a test can call it again inside a loop without rows of
// the previous round staying selected.
void select_rows(std::initializer_list<int> rows) {
  for (int& s : g_sel_flg) s = 0;
  for (int r : rows) g_sel_flg[r] = 1;
}

std::vector<int> cells_called() {
  std::vector<int> out;
  for (const Call& c : g_calls) out.push_back(c.cell);
  return out;
}

struct Open {
  long cont;
  std::string job;
  long paper, orient;
};

std::vector<Open> opens() {
  std::vector<Open> out;
  for (const std::string& l : trace_lines(g_trace_mark))
    if (call_of(l) == "open")
      out.push_back(
          {field_int(l, "cont"), field_str(l, "job"), field_int(l, "paper"), field_int(l, "orient")});
  return out;
}

std::vector<std::string> trace_calls(const std::string& kind) {
  std::vector<std::string> out;
  for (const std::string& l : trace_lines(g_trace_mark))
    if (call_of(l) == kind) out.push_back(l);
  return out;
}

// Replaces the real printer modules with recording entries while keeping the layout of filled and
// empty cells, so the tests see the loop's choice of row, column and form without printing a
// report. Results are scripted through g_results, and print-job calls are read from the trace.
class Loop : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_driver();
    g_calls.clear();
    g_results.clear();
    // Must follow reset_driver(), which restores the real modules in the dispatch tables and would
    // overwrite the test entries.
    fill_a(kTableA);
    fill_c();
    g_trace_mark = trace_size();
    log_mark = log_size();
  }
  void TearDown() override {
    // Ends a job that the test left open, so the next test's first open does not meet it. The real
    // modules go back into the tables, because the table tests compare against them.
    PrtEnd();
    reset_dispatch_tables();
  }
  // prt_open, then the loop; returns the loop's result.
  int run(int pgm_id) {
    // Both the global and the argument are set: prt_open takes the program id as a parameter,
    // while chohyo_tsk is not given one, and the id still has to turn up in pc_pgm_id.
    g_pgm_id = static_cast<short>(pgm_id);
    prt_open(nullptr, pgm_id);
    return chohyo_tsk(nullptr, "dbdcm", "ofc01@fx");
  }
  size_t log_mark = 0;
};

// ---------------------------------------------------------------------------

TEST(DispatchTables, CellsHoldTheirModulesEntryOrNull) {
  reset_dispatch_tables();
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 2; ++c) {
      EXPECT_EQ(chohyo_func_a[r][c], module_entry(kTableA[r][c])) << "A " << r << "," << c;
      EXPECT_EQ(chohyo_func_b[r][c], module_entry(kTableB[r][c])) << "B " << r << "," << c;
      for (int f = 0; f < 2; ++f)
        EXPECT_EQ(chohyo_func_c[r][c][f], module_entry(kTableC[r][c][f]))
            << "C " << r << "," << c << "," << f;
    }
  copy_func_b_to_a();
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 2; ++c) EXPECT_EQ(chohyo_func_a[r][c], module_entry(kTableB[r][c])) << r << "," << c;
  reset_dispatch_tables();
  // Column 1 of row 8 is filled in table B and empty in table A, so a null here shows that the
  // copy was undone.
  EXPECT_EQ(chohyo_func_a[8][1], nullptr);
}

TEST(DispatchTables, ReportRowsAndGroups) {
  reset_dispatch_tables();
  const short codes[10] = {5010, 5080, 5070, 5090, 5100, 5020, 5110, 5060, 5020, 5100};
  // Rows 1 to 6 have masks without a common bit. Rows 8 and 9 share bits with the rows that have
  // the same report code: 0x4300 and 0x700 meet in 0x300, 0x8040 and 0xc0 in 0x40.
  const int masks[10] = {0, 0x3, 0xc, 0x30, 0xc0, 0x700, 0x3800, 0, 0x4300, 0x8040};
  const short kinds[10] = {11, 12, 13, 14, 15, 16, 18, 17, 20, 19};
  // Rows with the same group print into the job as it is, and a change of group re-opens it. Going
  // from row 1 to row 5 therefore needs no new open, but going on to row 6 does.
  const int groups[10] = {1, 2, 2, 2, 2, 2, 3, 4, 5, 5};
  const int jobs[10] = {1, 0, 0, 0, 0, 0, 0, 1, 0, 0};
  for (int r = 0; r < 10; ++r) {
    EXPECT_EQ(chohyo_tbl[r].ct_code, codes[r]) << r;
    EXPECT_EQ(chohyo_tbl[r].ct_mask, masks[r]) << r;
    EXPECT_EQ(chohyo_tbl[r].ct_shurui, kinds[r]) << r;
    EXPECT_EQ(chohyo_grp_tbl[r].group, groups[r]) << r;
    EXPECT_EQ(chohyo_grp_tbl[r].job_arg, jobs[r]) << r;
  }
  EXPECT_EQ(chohyo_tbl[5].b_code[0], 3560);
  EXPECT_EQ(chohyo_tbl[9].a_code[1], 7010);
  // 貸借対照表 in CP932
  EXPECT_STREQ(chohyo_tbl[5].ct_name, "\x91\xdd\x8e\xd8\x91\xce\x8f\xc6\x95\x5c");
  EXPECT_STREQ(chohyo_name_12[8], chohyo_tbl[5].ct_name);
  EXPECT_STREQ(chohyo_name_12[3], "");
  EXPECT_STREQ(chohyo_name_31[5], "");
}

TEST(PageSetup, ByProgramId) {
  // The ids 0 and 7777 get the same setup as 5810: an id without a setup of its own falls back to
  // layout 3 rather than failing.
  struct Case {
    int pgm, layout, paper, orient;
  } cases[] = {
      {5010, 0, 21, 1}, {5110, 1, 4, 1}, {5710, 1, 4, 1}, {5900, 1, 4, 1}, {6000, 1, 4, 1},
      {5210, 2, 20, 2}, {5810, 3, 3, 2}, {0, 3, 3, 2},    {7777, 3, 3, 2},
  };
  for (const Case& c : cases) {
    PAGE_SETUP ps = page_setup(c.pgm);
    EXPECT_EQ(ps.layout, c.layout) << c.pgm;
    EXPECT_EQ(ps.paper, c.paper) << c.pgm;
    EXPECT_EQ(ps.orient, c.orient) << c.pgm;
  }
}

TEST_F(Loop, NoSelectedRowOpensRowZerosJobAndCallsNothing) {
  // The result starts at 4 and no entry changes it. The job is opened all the same, with the
  // argument of row 0, because prt_open runs before the loop knows that nothing is to be printed.
  EXPECT_EQ(run(5010), 4);
  EXPECT_TRUE(g_calls.empty());
  std::vector<Open> o = opens();
  ASSERT_EQ(o.size(), 1u);
  EXPECT_EQ(o[0].cont, 0);
  EXPECT_EQ(o[0].job, "1");
  EXPECT_EQ(o[0].paper, 21);
  EXPECT_EQ(o[0].orient, 1);
  EXPECT_EQ(g_first_row, 0);
  EXPECT_EQ(trace_calls("init").size(), 1u);
}

TEST_F(Loop, FirstOpenUsesTheFirstSelectedRowsJob) {
  select_rows({2, 7});
  run(5110);
  EXPECT_EQ(g_first_row, 2);
  std::vector<Open> o = opens();
  ASSERT_GE(o.size(), 1u);
  EXPECT_EQ(o[0].job, "0");
  EXPECT_EQ(o[0].cont, 0);
  // row 7 is another group: re-opened with its argument, continued
  ASSERT_EQ(o.size(), 2u);
  EXPECT_EQ(o[1].job, "1");
  EXPECT_EQ(o[1].cont, 1);
}

TEST_F(Loop, WithoutOwnPrintJobNothingIsOpenedFirst) {
  g_prt_flg = 0;
  select_rows({1});
  g_pgm_id = 5010;
  prt_open(nullptr, 5010);
  EXPECT_TRUE(trace_calls("init").empty());
  EXPECT_TRUE(opens().empty());
  // The first row and the layout are worked out even though no job is opened, since the loop still
  // needs them.
  EXPECT_EQ(g_first_row, 1);
  EXPECT_EQ(g_layout, 0);
}

TEST_F(Loop, Kind11SummaryProgramUsesColumnOne) {
  select_rows({0, 1, 5, 7});
  EXPECT_EQ(run(5710), 2);
  // Program 5710 selects column 1, where table A has no entry for rows 0 and 7. They are selected
  // but not called, so only rows 1 and 5 show up.
  EXPECT_EQ(cells_called(), (std::vector<int>{cell_a(1, 1), cell_a(5, 1)}));
  for (const Call& c : g_calls) {
    EXPECT_EQ(c.pp.pp_sou_flg, 1);
    EXPECT_EQ(c.pc.pc_layout, 1);
    // The offset is the layout times 100: layout 1 gives 100 here, and layout 2 gives 200 in the
    // parameter test below.
    EXPECT_EQ(c.pc.pc_layout_ofs, 100);
    EXPECT_EQ(c.pc.pc_pgm_id, 5710);
  }
  EXPECT_EQ(g_calls[0].pp.a_code, 3800);
  EXPECT_EQ(g_calls[1].pp.b_code, 3900);
  // the cover (group 1) opens the job; rows 1 and 7 re-open it, row 7
  // although it has no entry
  std::vector<Open> o = opens();
  ASSERT_EQ(o.size(), 3u);
  EXPECT_EQ(o[0].job, "1");
  EXPECT_EQ(o[1].job, "0");
  EXPECT_EQ(o[1].cont, 1);
  EXPECT_EQ(o[2].job, "1");
  EXPECT_EQ(g_calls[0].opens_before, 2);
  EXPECT_EQ(g_calls[1].opens_before, 2);
}

TEST_F(Loop, Kind12StandardTwoBreakdownRowThroughTableB) {
  g_syskind = 12;
  g_kkijyun = 2;
  fill_a(kTableB);
  select_rows({1, 8});
  DAT_UCHI_RETSU cols[3] = {};
  // The driver globals are pointed at a local array for this run. They have to be put back before
  // the test returns, or they would refer to a stack frame that is gone.
  DAT_UCHI_RETSU* saved = g_uchi_ofc;
  int saved_cnt = g_uchi_ofc_cnt;
  g_uchi_ofc = cols;
  g_uchi_ofc_cnt = 3;
  run(6000);
  g_uchi_ofc = saved;
  g_uchi_ofc_cnt = saved_cnt;

  ASSERT_EQ(cells_called(), (std::vector<int>{cell_a(1, 1), cell_a(8, 1)}));
  EXPECT_EQ(g_calls[1].pp.pp_uchi_retsu, cols);
  EXPECT_EQ(g_calls[1].pp.pp_uchi_retsu_cnt, 3);
  EXPECT_EQ(g_calls[1].pp.a_code, 7020);
  EXPECT_EQ(g_calls[0].pp.pp_uchi_retsu, nullptr);
  // Row 1 ran out of scripted results and returned the default 2, which reaches row 8 as the
  // previous sheet result.
  EXPECT_EQ(g_calls[1].pc.pc_prev, 2);
  std::vector<Open> o = opens();
  ASSERT_EQ(o.size(), 2u);
  EXPECT_EQ(o[0].job, "0");
  EXPECT_EQ(o[1].job, "0");
  EXPECT_EQ(o[1].cont, 1);
  EXPECT_EQ(g_calls[0].opens_before, 1);
  EXPECT_EQ(g_calls[1].opens_before, 2);
}

TEST_F(Loop, Kind31FixedFormReopensBeforeEveryReportFromTheStatementsOn) {
  g_syskind = 31;
  g_form_mode = 1;
  select_rows({0, 2, 5, 6});
  run(5110);
  // row 5 goes to the fixed-form balance-sheet program
  EXPECT_EQ(cells_called(), (std::vector<int>{cell_c(0, 0, 1), cell_c(2, 0, 1), cell_c(6, 0, 1)}));
  std::vector<Open> o = opens();
  ASSERT_EQ(o.size(), 3u);
  EXPECT_EQ(o[0].job, "1");
  EXPECT_EQ(o[0].cont, 0);
  EXPECT_EQ(o[1].cont, 1);
  EXPECT_EQ(o[2].cont, 1);
  EXPECT_EQ(g_calls[0].opens_before, 1);
  EXPECT_EQ(g_calls[1].opens_before, 2);
  EXPECT_EQ(g_calls[2].opens_before, 3);
}

TEST_F(Loop, Kind31FixedFormSameGroupStillReopened) {
  g_syskind = 31;
  g_form_mode = 1;
  // Both rows belong to group 2, so the group rule alone would leave it at one open. The count of
  // three can come only from the forced re-open.
  select_rows({1, 2});
  run(5110);
  EXPECT_EQ(cells_called(), (std::vector<int>{cell_c(1, 0, 1), cell_c(2, 0, 1)}));
  // first open, then a forced re-open before each of rows 1 and 2
  EXPECT_EQ(opens().size(), 3u);
}

TEST_F(Loop, Kind31FirstRowSkipsTheHandedOffBalanceSheet) {
  g_syskind = 31;
  g_form_mode = 1;
  select_rows({5, 7});
  run(5110);
  // Row 5 is passed over already in the search for the first row, so the first open takes the
  // argument of row 7. Row 7 then needs no second open, unlike rows 1 and 2 in the test above.
  EXPECT_EQ(g_first_row, 7);
  std::vector<Open> o = opens();
  ASSERT_EQ(o.size(), 1u);
  EXPECT_EQ(o[0].job, "1");
  EXPECT_EQ(cells_called(), (std::vector<int>{cell_c(7, 0, 1)}));
}

TEST_F(Loop, FormModeOtherThanOneUsesFormTwoEntries) {
  // Only the value 1 means the fixed form. Row 5 is printed by the loop here, whatever the other
  // value is, and its entry is cell 41.
  for (int form : {2, 0, 7}) {
    g_calls.clear();
    g_syskind = 31;
    g_form_mode = form;
    select_rows({5});
    run(5110);
    EXPECT_EQ(cells_called(), (std::vector<int>{cell_c(5, 0, 2)})) << form;
    PrtEnd();
  }
}

TEST_F(Loop, SheetResultTravelsAndNullEntryKeepsIt) {
  select_rows({0, 1, 2, 3, 7, 8});
  chohyo_func_a[2][0] = nullptr;
  // The previous result starts at 4 and becomes 3 after row 0 and 4 after row 1. Row 2 has no
  // entry and passes the 4 on to row 3, which returns 2 for row 7. Row 8 has no entry in column 0
  // either, so the loop ends with 2.
  g_results = {3, 4, 2};
  EXPECT_EQ(run(5110), 2);
  EXPECT_EQ(cells_called(), (std::vector<int>{cell_a(0, 0), cell_a(1, 0), cell_a(3, 0), cell_a(7, 0)}));
  EXPECT_EQ(g_calls[0].pc.pc_prev, 4);
  EXPECT_EQ(g_calls[1].pc.pc_prev, 3);
  EXPECT_EQ(g_calls[2].pc.pc_prev, 4);  // row 2 had no entry
  EXPECT_EQ(g_calls[3].pc.pc_prev, 2);
}

// A report routed to a printer module that has no layout for it (the
// fixed-form printer and the balance sheet) prints nothing, and the sheet
// result goes on unchanged.
TEST_F(Loop, ModuleWithoutALayoutKeepsTheResult) {
  select_rows({1, 2, 8});
  // A real module is put into the cell instead of a test entry, so its call is not recorded and
  // shows only through the unchanged result.
  chohyo_func_a[8][0] = rv6540m_main;
  g_results = {3, 2};
  EXPECT_EQ(run(5110), 2);  // the breakdown table kept the result before it
  EXPECT_EQ(cells_called(), (std::vector<int>{cell_a(1, 0), cell_a(2, 0)}));
}

TEST_F(Loop, StopResults) {
  // The scripted result comes from the second of three rows, so row 4 must not be called. 1 is an
  // ordinary stop and is not logged; 0, 5 and -1 also stop the loop but leave a line with the
  // value. 2, 3 and 4 let the loop go on in the other tests.
  struct Case {
    int result;
    bool logged;
  } cases[] = {{1, false}, {0, true}, {5, true}, {-1, true}};
  for (const Case& c : cases) {
    g_calls.clear();
    select_rows({1, 2, 4});
    g_results = {3, c.result};
    size_t mark = log_size();
    EXPECT_EQ(run(5110), c.result);
    EXPECT_EQ(cells_called(), (std::vector<int>{cell_a(1, 0), cell_a(2, 0)})) << c.result;
    std::string line = "\tchohyo_tsk\tLsForkWait\t" + std::to_string(c.result) + "\n";
    EXPECT_EQ(log_text(mark).find(line) != std::string::npos, c.logged) << c.result;
    PrtEnd();
  }
}

TEST_F(Loop, PrintOrderAndRepeatedRows) {
  g_syskind = 12;
  g_kkijyun = 1;
  select_rows({1, 5, 6});
  // Entries of -1 are skipped and do not end the list, since row 1 after the first -1 still
  // prints. Row 3 is listed but not selected and is left out, and row 6 is listed twice and prints
  // twice.
  int jun[10] = {5, -1, 1, 3, 6, 6, -1, -1, -1, -1};
  std::memcpy(g_chohyo_jun, jun, sizeof jun);
  run(5110);
  EXPECT_EQ(cells_called(), (std::vector<int>{cell_a(5, 0), cell_a(1, 0), cell_a(6, 0), cell_a(6, 0)}));
  // group 2, then 3; the second visit of row 6 stays in its group
  EXPECT_EQ(opens().size(), 2u);
}

TEST_F(Loop, Kind12SummaryProgramsReopenBeforeTheInventory) {
  for (int pgm : {5710, 5810}) {
    g_calls.clear();
    g_trace_mark = trace_size();
    g_syskind = 12;
    g_kkijyun = 1;
    select_rows({6});
    int jun[10] = {6, 6, -1, -1, -1, -1, -1, -1, -1, -1};
    std::memcpy(g_chohyo_jun, jun, sizeof jun);
    run(pgm);
    EXPECT_EQ(cells_called(), (std::vector<int>{cell_a(6, 1), cell_a(6, 1)})) << pgm;
    // One first open and one forced re-open before each of the two visits of row 6. By group alone
    // it would stay at one, as the second visit in the test above shows with program 5110.
    EXPECT_EQ(opens().size(), 3u) << pgm;
    PrtEnd();
  }
}

TEST_F(Loop, VariantFlagOfTheFlowStatementInKind12) {
  g_syskind = 12;
  g_kkijyun = 1;
  // The item is on while the general flag is off, so a 1 can come only from the item. It reaches
  // row 4 in kind 12, but neither row 1 nor row 4 in kind 11.
  g_item8400 = 1;
  g_variant_flg = 0;
  select_rows({1, 4});
  run(5110);
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[0].pp.pp_variant_flg, 0);
  EXPECT_EQ(g_calls[1].pp.pp_variant_flg, 1);

  g_calls.clear();
  g_syskind = 11;
  select_rows({4});
  run(5110);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].pp.pp_variant_flg, 0);
}

TEST_F(Loop, ParamCarriesTheRunsValues) {
  // The values differ from one another where the types allow it, so that two swapped fields would
  // be noticed. The number also has to arrive as the text "123456789".
  g_ptrno = 123456789;
  g_kikan = 12;
  g_yosan_flg = 1;
  g_kingaku_retsu = 2;
  g_sen_level0 = 3;
  g_sen_level1 = 4;
  g_retsu_sitei = 5;
  std::strcpy(g_from_date, "20240401");
  std::strcpy(g_to_date, "20250331");
  std::strcpy(g_jimusho.jm_text, "office");
  g_kaisha.ka_kisu = 7;
  g_pbksout.pb_goukei = 30;
  select_rows({6});
  run(5210);
  ASSERT_EQ(g_calls.size(), 1u);
  const Call& c = g_calls[0];
  EXPECT_STREQ(c.pp.pp_dbdcm, "dbdcm");
  EXPECT_STREQ(c.pp.pp_ofc, "ofc01@fx");
  EXPECT_EQ(c.type, "0");
  EXPECT_EQ(c.ptrcode, "123456789");
  EXPECT_EQ(c.pp.pp_kikan, 12);
  // Mask, kind and codes come from row 6 of the report table, not from the program id 5210, which
  // decides only the layout.
  EXPECT_EQ(c.pp.pp_chohyo_mask, 0x3800);
  EXPECT_EQ(c.pp.pp_shurui, 18);
  EXPECT_EQ(c.pp.pp_yosan_flg, 1);
  EXPECT_EQ(c.pp.pp_kingaku_retsu, 2);
  EXPECT_EQ(c.pp.pp_sen_level0, 3);
  EXPECT_EQ(c.pp.pp_sen_level1, 4);
  EXPECT_EQ(c.pp.pp_retsu_sitei, 5);
  EXPECT_EQ(c.pp.a_code, 4500);
  EXPECT_EQ(c.pp.b_code, 0);
  EXPECT_STREQ(c.pp.pp_jimusho.jm_text, "office");
  EXPECT_EQ(c.pp.pp_kaisha.ka_kisu, 7);
  EXPECT_EQ(c.pp.pp_pbksout.pb_goukei, 30);
  EXPECT_EQ(c.name, "\x8d\xe0\x8e\x59\x96\xda\x98\x5e");  // 財産目録
  EXPECT_EQ(c.from, "20240401");
  EXPECT_EQ(c.to, "20250331");
  EXPECT_EQ(c.pc.pc_chohyo_cd, 5110);
  EXPECT_EQ(c.pc.pc_row, 6);
  EXPECT_EQ(c.pc.pc_layout, 2);
  EXPECT_EQ(c.pc.pc_layout_ofs, 200);
  // These structures are zeroed by hand so that the office and company data of this test does not
  // carry over into later ones.
  std::memset(&g_jimusho, 0, sizeof g_jimusho);
  std::memset(&g_kaisha, 0, sizeof g_kaisha);
  std::memset(&g_pbksout, 0, sizeof g_pbksout);
}

TEST_F(Loop, BreakdownColumnsByReportKind) {
  DAT_UCHI_RETSU ofc[2] = {}, bumon[4] = {};
  DAT_UCHI_RETSU* so = g_uchi_ofc;
  DAT_UCHI_RETSU* sb = g_uchi_bumon;
  int soc = g_uchi_ofc_cnt, sbc = g_uchi_bumon_cnt;
  g_uchi_ofc = ofc;
  g_uchi_ofc_cnt = 2;
  g_uchi_bumon = bumon;
  g_uchi_bumon_cnt = 4;
  PRT_PARAM pp;
  build_prt_param(8, 1, "a", "b", &pp);
  EXPECT_EQ(pp.pp_uchi_retsu, ofc);
  EXPECT_EQ(pp.pp_uchi_retsu_cnt, 2);
  build_prt_param(9, 1, "a", "b", &pp);
  EXPECT_EQ(pp.pp_uchi_retsu, bumon);
  EXPECT_EQ(pp.pp_uchi_retsu_cnt, 4);
  // The same parameter block is used again on purpose. It still holds the four columns of the call
  // before, so null and 0 show that a row without breakdown columns has them cleared.
  build_prt_param(5, 1, "a", "b", &pp);
  EXPECT_EQ(pp.pp_uchi_retsu, nullptr);
  EXPECT_EQ(pp.pp_uchi_retsu_cnt, 0);
  g_uchi_ofc = so;
  g_uchi_bumon = sb;
  g_uchi_ofc_cnt = soc;
  g_uchi_bumon_cnt = sbc;
}

TEST_F(Loop, FontSequencesOfTheFirstOpen) {
  struct Case {
    int syskind, form, pgm;
    std::vector<std::string> fonts;
  };
  const std::vector<std::string> a = {"PrtSetFont[3,90,45,1,1]", "PrtSetFontSpace[3,0,0,12]",
                                      "PrtSetFontScale[3,100,100]", "PrtMakeFont[3]", "PrtSelectFont[1]"};
  const std::vector<std::string> b = {
      "PrtSetFont[3,90,45,1,1]", "PrtSetFontSpace[3,0,0,12]",  "PrtSetFontScale[3,100,100]",
      "PrtMakeFont[3]",          "PrtSetFontScale[3,200,100]", "PrtMakeFont[4]",
      "PrtSelectFont[1]"};
  std::vector<std::string> ab = a;
  ab.insert(ab.end(), b.begin(), b.end());
  // Form 1 brings sequence a, and kind 12 with program 5710 or 6000 brings sequence b. Where both
  // apply, a comes first and b follows in full, repeating the calls they share. Program 6000 in
  // kind 11 with form 2 sets no fonts at all.
  const Case cases[] = {
      {11, 2, 5110, {}}, {11, 1, 5110, a},  {12, 2, 5710, b},  {12, 2, 6000, b},
      {12, 2, 5810, {}}, {12, 1, 6000, ab}, {11, 2, 6000, {}},
  };
  for (const Case& c : cases) {
    g_trace_mark = trace_size();
    g_syskind = c.syskind;
    g_form_mode = c.form;
    prt_open(nullptr, c.pgm);
    std::vector<std::string> got;
    // Joins the name with the bracketed argument list. "args": is 7 characters long, so the text
    // starts at the opening bracket, and the length, counted up to the closing bracket and less 6,
    // takes that bracket in too.
    for (const std::string& l : trace_calls("font"))
      got.push_back(
          field_str(l, "name") +
          l.substr(l.find("\"args\":") + 7, l.find(']', l.find("\"args\":")) - l.find("\"args\":") - 6));
    EXPECT_EQ(got, c.fonts) << c.syskind << " " << c.form << " " << c.pgm;
    PrtEnd();
  }
}

TEST_F(Loop, PrtEndEjectsAHalfUsedSheet) {
  struct Case {
    int prt_flg, rc;
    size_t newpages, ends;
  } cases[] = {{1, 2, 1, 1}, {1, 3, 1, 1}, {1, 4, 0, 1}, {1, 1, 0, 1}, {0, 2, 0, 0}};
  for (const Case& c : cases) {
    // The job is always opened with the flag on and the case's value is set only afterwards.
    // Otherwise the last case would have no open job, and the missing end would prove nothing.
    g_prt_flg = 1;
    prt_open(nullptr, 5110);
    g_prt_flg = c.prt_flg;
    g_trace_mark = trace_size();
    prt_end(c.rc);
    EXPECT_EQ(trace_calls("newpage").size(), c.newpages) << c.prt_flg << " " << c.rc;
    EXPECT_EQ(trace_calls("end").size(), c.ends) << c.prt_flg << " " << c.rc;
    // In the last case prt_end left the job open, so it is ended here before the next test.
    PrtEnd();
  }
}

}  // namespace

namespace {

TEST(FinalShori, FreesEveryListOnceAlsoWhenTheColumnsAreTheUnitList) {
  for (bool alias : {true, false}) {
    g_ss_list = static_cast<DBC_SOKATU*>(std::calloc(2, sizeof(DBC_SOKATU)));
    g_ss_cnt = 2;
    // In the alias round both globals hold the same block, which must be freed once. In the other
    // round they are two blocks and both must go, so the clean-up has to compare the pointers.
    g_ss_bs = alias ? g_ss_list : static_cast<DBC_SOKATU*>(std::calloc(3, sizeof(DBC_SOKATU)));
    g_ss_bs_cnt = alias ? 2 : 3;
    g_hj_list = static_cast<HJ*>(std::calloc(1, sizeof(HJ)));
    // The connection text and the amount arrays below are owned by their list elements. They have
    // to be freed before the lists, and strdup and calloc make them fit for free().
    g_hj_list[0].hj_conn = strdup("ka01@fx");
    g_hj_cnt = 1;
    g_kskamoku_list = static_cast<DAT_KSKAMOKU*>(std::calloc(2, sizeof(DAT_KSKAMOKU)));
    g_kskamoku_list[0].ks_kingaku = static_cast<DAT_KINGAKU*>(std::calloc(4, sizeof(DAT_KINGAKU)));
    g_kskamoku_list[1].ks_kingaku = static_cast<DAT_KINGAKU*>(std::calloc(4, sizeof(DAT_KINGAKU)));
    g_kskamoku_cnt = 2;
    final_shori(4);  // the sanitizer build catches a double or a missed free
    EXPECT_EQ(g_ss_list, nullptr);
    EXPECT_EQ(g_ss_bs, nullptr);
    EXPECT_EQ(g_hj_list, nullptr);
    EXPECT_EQ(g_hj_cnt, 0);
    EXPECT_EQ(g_kskamoku_list, nullptr);
    EXPECT_EQ(g_kskamoku_cnt, 0);
  }
}

}  // namespace
