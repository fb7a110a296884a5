// Summary data and breakdown data across the companies of the corporation.
// The builders move the one open connection from company to company and
// always end on the office connection again. The driver's lists are passed
// in, so that every program (the main program and its children) can link
// them.
#pragma once

#include "sd_core.h"

// --- Breakdown columns ------------------------------------------------------

// Column lists left by get_uchi_data; they stay until the process ends.
extern DAT_UCHI_RETSU* g_uchi_ofc;  // offices (sections 1, 2, 61)
extern int g_uchi_ofc_cnt;
extern DAT_UCHI_RETSU* g_uchi_bumon;  // departments (sections 24, 62)
extern int g_uchi_bumon_cnt;

// Column builders over the lists that get_uchi_data keeps (called by it).
void uchi_ofc_tenkai();
void uchi_bumon_tenkai();

// State of the breakdown module that get_uchi_data keeps for the column
// builders and jigyo_shukei: the lists of the current call and the
// department tables of the corporation (the service's arrays, valid to the
// end of the process).
namespace uchi {
extern DBC_SOKATU* units;
extern int unit_cnt;
extern HJ* hj;
extern int hj_cnt;
extern int map_cnt;
extern DAT_BUMON_MAP* map;
extern int bumon_cnt;
extern DAT_BUMON* bumon;

// The two constant records of the total columns (kind 4 and kind 5).
extern DBC_SOKATU total4;
extern DBC_SOKATU total5;

// The connection name of a company entry ("" when it has none).
const char* conn_of(const HJ& c);
// Index of the unit with key shuyaku in units, or -1.
int unit_index(const DBC_SOKATU* units, int cnt, int shuyaku);
// Moves the one open connection to a company's database, committing the
// work done on the current one first; failures are logged under function.
void to_company(const char* module, const char* function, const char* conn);
// Moves it back to the office and registers table sets 1 and 4 there.
void back_to_office(const char* module, const char* function, const char* dbdcm, const char* ofc);
}  // namespace uchi

// --- Breakdown amounts ------------------------------------------------------

// Builds the breakdown rows over every company. ofc is the open connection
// on entry and again on a 0 result. callback is the driver's kskm_tsk
// (mode 3). *rows and *count are set only on a 0 result; 4 = nothing built.
int get_uchi_data(const char* dbdcm, const char* ofc, DBC_SOKATU* units, int unit_cnt, HJ* hj, int hj_cnt,
                  int ofc_flg, int bumon_flg, int type, int pattern, KSKM_FUNC callback, DAT_KSKAMOKU** rows,
                  int* count);

// 0 and *found = the first row matching line on part, order, code and the
// first character of qk_rison; 1 when none does.
int find_dat_kskamoku(DAT_KSKAMOKU** found, DAT_KSKAMOKU* rows, int count, const DBR_KSKAMOKU* line);

// Spreads the department amounts of one line of one company over the
// department columns of row.
void jigyo_shukei(int kaid, int shuyaku, short chohyo, const char* kscode, DAT_UCHI_RETSU* cols, int col_cnt,
                  DAT_KSKAMOKU* row);

// --- Summary data -------------------------------------------------------------

// What the summary step reads from the driver and where it leaves its lists.
struct SD_SOU_ARGS {
  DBC_SOKATU* units;  // summary units (g_ss_list) and their count
  int unit_cnt;
  HJ* hj;  // companies (g_hj_list) and their count
  int hj_cnt;
  int mask;  // summary section mask of the selected rows (without 5110)
  int type;  // statement type and pattern number ("%d" to the service)
  int pattern;
  KSKM_FUNC callback;  // the driver's kskm_tsk (mode 1)
  DBC_SOKATU** ss_bs;  // out: summary column list (units + 2)
  int* ss_bs_cnt;
  DAT_KSKAMOKU** rows;  // out: summary rows
  int* row_cnt;
};

// Summary columns and rows over every company: 0 prepared, 4 nothing to
// print (no unit, or mask 0 without the inventory, or a failed allocation).
int get_sou_data(const char* dbdcm, const char* ofc, const SD_SOU_ARGS* args);

// Balances only: adds the note balances of every company to the note lists.
// module is the id of the calling program's log lines; with check_notes
// the step runs only when the notes flag g_tekiyo_flg is 1.
void get_sou_zandaka(const char* dbdcm, const char* ofc, HJ* hj, int hj_cnt, const char* module,
                     int check_notes);
