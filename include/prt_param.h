// Print-condition block and report context handed to every printer entry,
// and the entries themselves. Both records live on the report loop's stack
// for one printer call, so their pointers are native.
#pragma once

#include "list_records.h"
#include "master_records.h"
#include "stmt_records.h"

// Large enough for "%d" of any int, so no value passed on is cut.
constexpr int PRT_NUMTEXT_LEN = 12;

struct PRT_PARAM {
  char* pp_dbdcm;          // dbdcm connection name (command line position 1)
  char* pp_ofc;            // office connection name (position 3)
  short pp_sou_flg;        // column: 1 for the summary programs, else 0
  DAT_JIMUSHO pp_jimusho;  // office record
  DAT_CKAISHA pp_ckaisha;  // system record with the system kind
  DAT_HOJIN pp_hojin;      // corporation record
  DBC_SOKATU* pp_ss_bs;    // summary column list
  int pp_ss_bs_cnt;
  HJ* pp_hj;  // company list
  int pp_hj_cnt;
  DAT_UCHI_RETSU* pp_uchi_retsu;  // breakdown columns (report kinds 19, 20), else null
  int pp_uchi_retsu_cnt;
  DAT_KAISHA pp_kaisha;       // company record
  DAT_KSKAMOKU* pp_kskamoku;  // summary or breakdown rows
  int pp_kskamoku_cnt;
  DAT_PBKSOUT pp_pbksout;            // name widths
  char pp_type[PRT_NUMTEXT_LEN];     // statement type as decimal text ("0")
  char pp_ptrcode[PRT_NUMTEXT_LEN];  // print pattern number as decimal text
  int pp_kikan;                      // period (item 230)
  int pp_chohyo_mask;                // the row's section mask
  short pp_shurui;                   // the row's report kind
  int pp_yosan_flg;                  // budget-period switch (items 4210/5020)
  int pp_variant_flg;                // item 8400 (kind 12, report kind 15) or 4240/5030
  int pp_kingaku_retsu;              // amount column set (item 2010)
  int pp_sen_level0;                 // level-0 amount rule (item 2020)
  int pp_sen_level1;                 // level-1 amount rule (item 2030)
  int pp_retsu_sitei;                // column setting (item 8370)
  short a_code;                      // item code of the one-page or split setting
  short b_code;                      // item code of the sheet-position setting
  char* pp_chohyo_name;              // report name (may be empty)
};

struct PRT_CHOHYO {
  short pc_chohyo_cd;   // report code of the row
  short pc_layout_ofs;  // layout offset (0, 100, 200, 300)
  int pc_prev;          // previous printer result; 4 at the first call
  int pc_layout;        // layout 0 to 3
  int pc_row;           // report row 0 to 9
  short pc_pgm_id;      // requesting program id
};

// Printer result (sheet-slot protocol): last used slot + 2, i.e.
// 2 first half / one-up page in use, 3 second half in use, 4 no sheet open;
// 1 stops the report loop.
typedef int (*PRT_ENTRY)(PRT_PARAM* param, PRT_CHOHYO* chohyo, char* from_date, char* to_date);

int rv6140_main(PRT_PARAM* param, PRT_CHOHYO* chohyo, char* from_date, char* to_date);
int rv6240_main(PRT_PARAM* param, PRT_CHOHYO* chohyo, char* from_date, char* to_date);
int rv6340_main(PRT_PARAM* param, PRT_CHOHYO* chohyo, char* from_date, char* to_date);
int rv6440_main(PRT_PARAM* param, PRT_CHOHYO* chohyo, char* from_date, char* to_date);
int rv6540_main(PRT_PARAM* param, PRT_CHOHYO* chohyo, char* from_date, char* to_date);
int rv6540m_main(PRT_PARAM* param, PRT_CHOHYO* chohyo, char* from_date, char* to_date);
int rv6540n_main(PRT_PARAM* param, PRT_CHOHYO* chohyo, char* from_date, char* to_date);
int rv6740_main(PRT_PARAM* param, PRT_CHOHYO* chohyo, char* from_date, char* to_date);
int RV6940_main(PRT_PARAM* param, PRT_CHOHYO* chohyo, char* from_date, char* to_date);
