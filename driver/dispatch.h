// Report rows, job groups, page layouts and the printer dispatch tables of
// the main program. The set-up (report selection) rewrites the names, the
// a_code pairs and table A once per run; the report loop reads them.
#pragma once

#include "prt_param.h"

constexpr int CHOHYO_ROWS = 10;

struct CHOHYO_TBL {
  short ct_code;    // report code
  int ct_mask;      // section mask of the report's statement parts
  short ct_shurui;  // report kind (qt_shurui of the title rows)
  short a_code[2];  // item code of the one-page or split setting, by column
  short b_code[2];  // item code of the sheet-position setting, by column
  char* ct_name;    // report name, CP932 (may be empty)
};

struct CHOHYO_GRP {
  int job_arg;  // print-job argument of RsbPrtOpen
  int group;    // job group; a change re-opens the job
};

extern CHOHYO_TBL chohyo_tbl[CHOHYO_ROWS];
extern char* const chohyo_name_12[CHOHYO_ROWS];  // names in system kind 12
extern char* const chohyo_name_31[CHOHYO_ROWS];  // names in the other kinds
extern const CHOHYO_GRP chohyo_grp_tbl[CHOHYO_ROWS];
extern const short layout_ofs_tbl[4];

// [row][column]: system kinds 11 and 12 (table B is copied over A in
// system kind 12 with an accounting standard other than 1).
extern PRT_ENTRY chohyo_func_a[CHOHYO_ROWS][2];
extern const PRT_ENTRY chohyo_func_b[CHOHYO_ROWS][2];
// [row][column][form mode - 1]: all other system kinds.
extern PRT_ENTRY chohyo_func_c[CHOHYO_ROWS][2][2];

// Copies table B over table A.
void copy_func_b_to_a();

// Restores every table and the report rows to their start-up contents
// (tests run several set-ups in one process).
void reset_dispatch_tables();
