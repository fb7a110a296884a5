// The main program's print job and report loop: the page set-up by program
// id, the first open of the print job, the walk over the report rows in
// print order with re-opens by job group, and the end of the job.
#pragma once

#include "dispatch.h"
#include "prt_param.h"

extern int g_layout;     // page layout 0 to 3
extern int g_paper;      // paper code of the print job
extern int g_orient;     // orientation code of the print job
extern int g_first_row;  // first selected report row (0 when none is)

// Layout, paper and orientation of a requesting program id.
struct PAGE_SETUP {
  int layout;
  int paper;
  int orient;
};
PAGE_SETUP page_setup(int pgm_id);

// True when report row `row` is selected for the main program's own loop.
bool row_selected(int row);

// Sets the page layout and, when the main program prints itself, starts
// the print service, opens the first job and defines the fixed fonts.
void prt_open(void* hinst, int pgm_id);

// Walks the report rows in print order and calls their printer entries;
// returns the last printer result (4 when nothing printed).
int chohyo_tsk(void* hinst, const char* dbdcm, const char* ofc);

// The report loop through the program's own name for it.
int main_shori(void* hinst, const char* dbdcm, const char* ofc, const char* company_no);

// Builds the print-condition block and the report context of one row.
void build_prt_param(int row, int column, const char* dbdcm, const char* ofc, PRT_PARAM* pp);
void build_prt_chohyo(int row, int prev, PRT_CHOHYO* pc);

// The entry that the dispatch tables give a row (null: the row is skipped).
PRT_ENTRY chohyo_entry(int row, int column);

// Ends the print job (the main program's own): a half-used sheet (rc 2 or
// 3) is ejected first.
void prt_end(int rc);

// Frees the driver's lists, commits the current connection's work and
// releases it.
void final_shori(int rc);

// Everything after the set-up, whose result is rc: the report loop (when rc
// is 0), the clean-up, the child programs, the end of the own print job and
// the wait for the children. Ends the process with its exit code.
[[noreturn]] void finish_run(void* hinst, char** cmd, int rc);

// Start values of this module's state (tests).
void reset_loop();
