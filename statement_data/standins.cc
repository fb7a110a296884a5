// Stand-ins for the list, summary and breakdown functions whose real
// modules are not part of the build yet. Each answers as if there were
// nothing to read: counts 0, empty lists, no rows. A real module replaces
// them by deleting its stand-ins here, one small function at a time.
#include "statement_data.h"

// --- Breakdown columns and amounts ---

DAT_UCHI_RETSU* g_uchi_ofc = nullptr;
int g_uchi_ofc_cnt = 0;
DAT_UCHI_RETSU* g_uchi_bumon = nullptr;
int g_uchi_bumon_cnt = 0;

void uchi_ofc_tenkai() {}

void uchi_bumon_tenkai() {}

int get_uchi_data(const char*, const char*, DBC_SOKATU*, int, HJ*, int, int, int, int, int, KSKM_FUNC,
                  DAT_KSKAMOKU**, int*) {
  return 4;
}

int find_dat_kskamoku(DAT_KSKAMOKU**, DAT_KSKAMOKU*, int, const DBR_KSKAMOKU*) {
  return 1;
}

void jigyo_shukei(int, int, short, const char*, DAT_UCHI_RETSU*, int, DAT_KSKAMOKU*) {}

// --- Summary data ---

int get_sou_data(const char*, const char*, const SD_SOU_ARGS* args) {
  // No rows: the report loop still runs for the summary programs.
  if (args != nullptr) {
    if (args->ss_bs != nullptr) *args->ss_bs = nullptr;
    if (args->ss_bs_cnt != nullptr) *args->ss_bs_cnt = 0;
    if (args->rows != nullptr) *args->rows = nullptr;
    if (args->row_cnt != nullptr) *args->row_cnt = 0;
  }
  return 0;
}

void get_sou_zandaka(const char*, const char*, HJ*, int, const char*, int) {}
