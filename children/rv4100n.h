// rv4100n, the child program of the fixed-form balance sheet: the driver
// functions over the child-driver core (the program is WinMain over them).
#pragma once

#include "child_core.h"
#include "prt_param.h"

constexpr int RV4100N_RW3250_ARGS = 15;

// The one report row (the balance sheet) and its dispatch row: the printer
// entry of column 0 and column 1 (tests may replace them).
extern const CHILD_CHOHYO rv4100n_chohyo;
extern PRT_ENTRY rv4100n_func[2];

// Column of a requesting program id: 1 for 5710 and 5810 only.
int rv4100n_column(int pgm_id);

// Set-up: print conditions, connection sequence, rw3250, print job.
// Returns 4 for 5710 or 5810 without summary units or companies, else 0.
int initial_shori(void* hinst, const char* dbacm, const char* dbdcm, const char* ofc, const char* key,
                  const char* company_no);
// The argument texts of the one rw3250 run.
void kskm2_args(char args[RV4100N_RW3250_ARGS][CHILD_ARG_LEN]);
void kskm_tsk2(const char* dbdcm, const char* ofc);
// Prints the balance sheet; always 0.
int chohyo_tsk(void* hinst, const char* dbdcm, const char* ofc, const char* company_no);
// Frees, commits, releases and ends the print job (the printer ends its own
// sheet).
void final_shori(int rc);
