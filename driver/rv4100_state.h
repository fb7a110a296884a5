// State of the main program rv4100 that its set-up fills and its report
// loop, clean-up and child starts read: the print conditions, the report
// selection and print order, the master records and the driver's lists.
// Everything here is written on the main thread before any worker starts.
#pragma once

#include "master_records.h"
#include "prt_param.h"
#include "sitei.h"
#include "statement_data.h"
#include "stmt_records.h"

// ---------------------------------------------------------------------------
// Print conditions (sitei.cc, get_sitei). g_kikan and g_hoid are run values
// of the statement data library.
// ---------------------------------------------------------------------------

constexpr int SITEI_DATE_LEN = 9;  // a date text holds at most 8 characters
constexpr int SITEI_PRINTER_LEN = 128;
constexpr int SITEI_DEST_LEN = 8;  // "DISPLAY" / "PRINTER"

extern short g_word_a;                     // header word A (child records)
extern short g_word_b;                     // header word B (child records)
extern char g_printer[SITEI_PRINTER_LEN];  // printer text of the print-job open
extern int g_title_key;                    // key of the title record
extern char g_from_date[SITEI_DATE_LEN];   // item 530/0, period-from date text
extern char g_to_date[SITEI_DATE_LEN];     // item 530/1, period-to date text
extern int g_item1130;                     // item 1130
extern int g_kingaku_retsu;                // item 2010, amount column set
extern int g_sen_level0;                   // item 2020, level-0 amount rule
extern int g_sen_level1;                   // item 2030, level-1 amount rule
extern char g_dest[SITEI_DEST_LEN];        // item 3200: "DISPLAY" for 1, else "PRINTER"; "" without it
extern int g_ptrno;                        // print pattern number (4170, or 4250 + 3)
extern short g_ptr_item;                   // 4170 or 4250: which item set the pattern; 0 when none
extern int g_ptr_value;                    // that item's value as received
extern int g_sel_flg[10];                  // raw selection positions, then the report rows (1 = selected)
extern int g_yosan_flg;                    // items 4210/5020, budget-period switch (default 1)
extern int g_item4220;                     // item 4220 (default 10; 0 for P 5710/5810)
extern int g_variant_flg;                  // items 4240/5030, variant flag
extern int g_item4260;                     // item 4260
extern int g_item4700;                     // item 4700 (default 2)
extern int g_form_mode;                    // item 4940: 1 fixed forms, 2 ordinary forms (default 2)
extern int g_retsu_sitei;                  // item 8370, column setting (default 1)
extern int g_item8400;                     // item 8400 (default 2)
extern int g_item8410;                     // item 8410 (default 2)

// Reads the print-condition record of key. A missing record, one shorter
// than its header, or a pattern number that is not a single digit ends the
// process with exit code 2.
void get_sitei(const char* key);
// Sets every print-condition value to its start value (tests).
void reset_sitei();
// Applies a record of size bytes; false when it is missing or shorter than
// its header (the defaults are set in every case).
bool apply_sitei(const void* rec, int size);
// True when the pattern number is a single digit (0 to 9); otherwise logs
// ("rv4100", "get_sitei", "pattern", the number) and returns false.
bool sitei_pattern_ok();

// ---------------------------------------------------------------------------
// Report selection and print order (select.cc). g_kkijyun is a run value.
// ---------------------------------------------------------------------------

extern int g_exec_mokuroku;     // 1 = the inventory goes to rv4100s
extern int g_exec_uchi_bs;      // 1 = the balance-sheet breakdown goes to rv4100t
extern int g_exec_uchi_sz;      // 1 = the net-asset breakdown goes to rv4100t
extern short g_set7030;         // setting 7030 (kind 12)
extern short g_set7040;         // setting 7040 (kind 12)
extern int g_prt_flg;           // 1 = the main program prints something itself
extern int g_chohyo_jun[10];    // print order: report row per position, -1 = none
extern DAT_KSTITLE* g_kstitle;  // title rows of the print order (kept to the end)
extern int g_kstitle_cnt;

// True for the summary programs 5710, 5810 and 6000.
inline bool is_sou_pgm(int p) {
  return p == 5710 || p == 5810 || p == 6000;
}

// Reads settings 4740, 7030 and 7040 (system kind 12 only) and normalises
// setting 4740 to 1 or 2.
void get_unaiyo();
// Rearranges g_sel_flg into report rows by system kind, setting 4740 and
// program id, sets the hand-off flags and rewrites the report tables.
void set_sel_flg(int pgm_id);
// Business-breakdown check (kind 12, setting 2, P 6000); Cancel ends the
// process with exit code 1.
void jigyo_uchi_check();
void set_prt_flag();
// Print order; in system kind 12 from the title rows of the print pattern.
void set_chohyo_jun();
// The order of the given title rows (kind 12).
void chohyo_jun_from_titles(const DAT_KSTITLE* rows, int count, int jun[10]);
void reset_select();

// ---------------------------------------------------------------------------
// Master records and lists (rv4100_init.cc; the lists in readers.h).
// ---------------------------------------------------------------------------

extern DAT_TITLE g_title_rec;
extern short g_pgm_id;  // requesting program id P of the title record
extern DAT_JIMUSHO g_jimusho;
extern DAT_KAISHA g_kaisha;
extern DAT_PBKSOUT g_pbksout;
extern int g_type;        // statement type, always 0
extern int g_company_no;  // company number (command line position 6)

extern DBC_SOKATU* g_ss_bs;  // summary column list (== g_ss_list in kind 12, setting 2)
extern int g_ss_bs_cnt;
extern DAT_KSKAMOKU* g_kskamoku_list;  // summary or breakdown rows
extern int g_kskamoku_cnt;

// The set-up of the main program: 0 go on, 4 nothing for the report loop.
int initial_shori(void* hinst, const char* dbacm, const char* dbdcm, const char* ofc, const char* key,
                  const char* company_no);

// Summary section mask: the OR of the masks of the selected rows except 5110.
int sou_mask();

// ---------------------------------------------------------------------------
// Statement programs (exec_prog.cc)
// ---------------------------------------------------------------------------

constexpr int KSKM_ARG_LEN = 12;  // "%d" of any int
constexpr int RW3150_ARGS = 19;
constexpr int RW3250_ARGS = 15;

// rw3150 for the database pair in mode 0 to 3 (others count as 3).
void kskm_tsk(const char* dbdcm, const char* conn, int mode);
// rw3250 for the database pair.
void kskm_tsk2(const char* dbdcm, const char* conn);

// Whether kskm_tsk runs in this mode, and whether it runs twice.
bool kskm_runs(int mode);
bool kskm_double(int mode);
// Argument texts of rw3150 run 1 or 2 (2 only on a double run).
void kskm_args(int mode, int run, char args[RW3150_ARGS][KSKM_ARG_LEN]);
bool kskm2_runs();
void kskm2_args(char args[RW3250_ARGS][KSKM_ARG_LEN]);

// ---------------------------------------------------------------------------
// Print job (the report loop's module)
// ---------------------------------------------------------------------------

// Opens the main program's print job (chooses the layout first).
void prt_open(void* hinst, int pgm_id);
