// The driver core of the three child programs rv4100n (fixed-form balance
// sheet), rv4100s (inventory of property) and rv4100t (breakdown tables).
// Each child is the main program's driver cut down to its report; what the
// three share is here, steered by one table row per child. Each program
// keeps only its own steps: the statement-program run, the report loop and
// the additions to its set-up and clean-up.
#pragma once

#include "master_records.h"
#include "prt_param.h"
#include "stmt_records.h"

// ---------------------------------------------------------------------------
// One row per child
// ---------------------------------------------------------------------------

constexpr int CHILD_ITEMS_MAX = 8;
constexpr int CHILD_PROGRAM_LEN = 7;  // "rv4100s": the marker's whole content

struct CHILD_ROW {
  const char* program;           // program id, 7 bytes: the marker file's content
  const char* module;            // module id of the driver's log lines
  int args;                      // command-line strings (position 7 the marker when 8)
  short items[CHILD_ITEMS_MAX];  // print-condition item codes kept (0 ends the list)
  int paper;                     // print-job paper code
  int orient;                    // print-job orientation code
  int layout;                    // page layout (its offset goes to PRT_CHOHYO)
  bool marker;                   // deletes its marker file at the end
  bool result_log;               // logs a printer result outside 1 to 4
  bool jimusho;                  // reads the office record on dbacm
  short list_pgm[2];             // program ids that read the units and companies
  bool hjkanri_tenkai;           // also the company records (Hjkanri_tenkai)
  bool eject_at_end;             // ejects a half-used sheet (rc 2 or 3) at the end
};

enum : int { CHILD_ROW_N = 0, CHILD_ROW_S = 1, CHILD_ROW_T = 2 };
extern const CHILD_ROW child_tbl[3];

// A report row of a child, laid out as the main program's report rows.
struct CHILD_CHOHYO {
  short ct_code;        // report code
  int ct_mask;          // section mask
  short ct_shurui;      // report kind
  short a_code[2];      // item code of the one-page or split setting, by column
  short b_code[2];      // item code of the sheet-position setting, by column
  const char* ct_name;  // report name, CP932 (may be null)
};

// Layout offsets of layouts 0 to 3, as the main program's.
extern const short child_layout_ofs[4];

// ---------------------------------------------------------------------------
// State of the running child (written on its one thread)
// ---------------------------------------------------------------------------

constexpr int CHILD_DATE_LEN = 9;  // a date text holds at most 8 characters
constexpr int CHILD_PRINTER_LEN = 128;
constexpr int CHILD_DEST_LEN = 8;

struct CHILD_STATE {
  const CHILD_ROW* row;  // this program's row

  // Print conditions (no defaults: values 0, texts empty). The period and
  // the corporation id are the library's run values g_kikan and g_hoid.
  char printer[CHILD_PRINTER_LEN];  // header: printer text
  int title_key;                    // header: key of the title record
  char from_date[CHILD_DATE_LEN];   // item 530/0
  char to_date[CHILD_DATE_LEN];     // item 530/1
  int item1130;                     // item 1130, passed to the print-job open
  char dest[CHILD_DEST_LEN];        // item 3200: "DISPLAY" for 1, else "PRINTER"
  int ptrno;                        // pattern: item 4170, or item 4250 + 3
  int sen_level0;                   // item 2020
  int sen_level1;                   // item 2030
  int uchi_flg[2];                  // item 8380/0 (balance sheet), 8380/1 (net assets)

  // Master records.
  DAT_TITLE title_rec;
  short pgm_id;  // requesting program id P of the title record
  DAT_JIMUSHO jimusho;
  DAT_KAISHA kaisha;
  DAT_PBKSOUT pbksout;
  int company_no;  // command-line position 6
  int type;        // statement type, always 0

  // Lists the driver owns besides the readers' units and companies.
  DBC_SOKATU* ss_bs;  // summary column list (may be the unit list itself)
  int ss_bs_cnt;
  DAT_KSKAMOKU* rows;  // summary or breakdown rows with their cells
  int row_cnt;
};

extern CHILD_STATE g_child;

// Starts a run of the child of row: every value to its start value.
void child_reset(const CHILD_ROW& row);

// One log line under the child's module id.
void child_log(const char* function, const char* label, int code);

// ---------------------------------------------------------------------------
// Steps
// ---------------------------------------------------------------------------

// The command line as positions. Fewer strings than the row needs: a
// message on standard error, ("WinMain", "LsSplitCmdLine", count) and exit
// code 2, before any service is started.
char** child_cmdline(int argc, char** argv);

// Applies a print-condition record of size bytes over the row's items;
// false when it is missing or shorter than its header (nothing applied).
bool child_apply_sitei(const void* rec, int size);
// Reads the child's print-condition record; a missing or short one is
// logged ("get_sitei", "LsGetTemp", 0) and a pattern outside 0 to 9
// ("get_sitei", "pattern", value): both end the process with exit code 2.
void get_sitei(const char* key);

// The connection sequence of the set-up: title record (office), office
// record (dbacm, when the row reads it), table set 0 with the units and
// companies for the row's program ids (dbdcm), then the office again with
// table sets 2 and 4, the company record, the system and corporation
// records and the name widths. Failures are logged under "initial_shori"
// and the set-up goes on. The office connection stays open.
void child_connect(const char* dbacm, const char* dbdcm, const char* ofc, const char* company_no);

// True when the requesting program id reads the units and companies.
bool child_list_pgm(int pgm_id);

// Starts the print service and opens the child's print job on the row's
// paper and orientation. No fonts are defined here (the printer does).
void prt_open(void* hinst);

// Runs a statement program with {dbdcm, conn, args..., null} and waits;
// a nonzero code is logged ("kskm_tsk", "LsCreateProcessWait", code).
constexpr int CHILD_ARG_LEN = 12;  // "%d" of any int
void child_run_program(const char* name, const char* dbdcm, const char* conn,
                       const char (*args)[CHILD_ARG_LEN], int nargs);

// The print-condition block of a report: cleared, then the connection
// names, column, master records, type and pattern texts, period, the row's
// mask, kind, codes and name, the summary column list, the companies and
// the summary or breakdown rows. The rest stays 0 for the child to fill.
void child_prt_param(const CHILD_CHOHYO& rep, int column, const char* dbdcm, const char* ofc, PRT_PARAM* pp);

// Logs a printer result outside 1 to 4 ("chohyo_tsk", "LsForkWait") when
// the row does.
void child_log_result(int result);

// Deletes the marker only when it lies inside the temporary parameter store
// and holds exactly the program id; otherwise logs ("final_shori",
// "DeleteFile", 0) and leaves it. Returns true when it was deleted.
bool child_delete_marker(const char* path);

// The common end: frees the lists, commits and releases the connection
// (each failure logged), deletes the marker (rows with one), ejects a
// half-used sheet (rows that do, rc 2 or 3) and ends the print job.
void child_final(int rc, const char* marker);
