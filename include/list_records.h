// The statement data library's list records: statement lines with notes,
// main accounts, sub-accounts and their notes, the companies of the
// corporation and the breakdown columns. They stay inside one process.
#pragma once

#include "master_records.h"
#include "stmt_records.h"

// A statement line of section 41 or 42 (qk_chohyo) with its own note. The line comes
// first, so a record converts to its DBR_KSKAMOKU.
struct DAT_KSZTEKI : DBR_KSKAMOKU {
  char qz_outflg[2];     // output level "1".."4"
  char qz_tekiflg[2];    // description flag "0"/"1"
  char qz_tekiyo[161];   // description text, trailing blanks cut
  char qz_tekiyo2[161];  // second description text (second-note mode)
};

// A main account summed into a statement line of section 41 or 42.
struct DAT_SHUZAI {
  char km_mcode[7];     // main-account code
  char km_name[49];     // account name
  char km_siyo[2];      // "1" = no balance
  char km_karikasi[2];  // "1" = first minus second
  char qs_kscode[7];    // statement line the account is summed into
  short qs_chohyo;      // 41 or 42
  char qz_outflg[2];    // the account's note of kind "1"
  char qz_tekiflg[2];
  char qz_tekiyo[161];
  char qz_tekiyo2[161];
  double sz_zandaka;  // balance through the period
};

// One sub-account.
struct DAT_HOJO {
  char km_mcode[7];
  char km_scode[7];
  char km_name[49];
  short qs_chohyo;
  char qz_outflg[2];
  char qz_tekiflg[2];
  char qz_tekiyo[161];
  char qz_tekiyo2[161];
  char ho_text1[9];   // empty, not read
  char ho_text2[81];  // empty, not read
  char ho_text3[9];   // empty, not read
  char ho_owner[13];  // owner part of the database it was read from
  double ho_zandaka;  // balance through the period
};

// One sub-account note (kind "2").
struct DAT_ZAI_H {
  char qz_type[2];
  char qz_ptrcode[2];
  short qz_chohyo;
  char qz_kamoku[2];
  char qz_kmcode[7];
  char qz_kscode[7];
  char qz_outflg[2];
  char qz_tekiflg[2];
  char qz_tekiyo[161];
  char qz_tekiyo2[161];
  char zh_owner[12];  // owner part of the database it was read from
};

// One company of the corporation in the library's list.
struct DAT_HJKANRI {
  int hj_kaid;           // company id
  int hj_shuyaku;        // summary-unit key; 0 = no unit
  short ss_out;          // output position of the unit
  char ck_kaishacd[9];   // company code
  char ck_kaishanm[81];  // company name
  char ka_dbname[12];    // database name without a source part (an owner part: up to 11)
};

// Kinds of a breakdown column.
constexpr int URETSU_BUMON = 1;      // department column
constexpr int URETSU_OFC_BUMON = 2;  // office column of an office with departments
constexpr int URETSU_OFC = 3;        // office column of an office without departments
constexpr int URETSU_TOTAL1 = 4;     // first total column
constexpr int URETSU_TOTAL2 = 5;     // second total column

// One breakdown column.
struct DAT_UCHI_RETSU {
  int ur_shuyaku;         // unit key of the office; -1 for the total columns
  int ur_kind;            // URETSU_*
  DAT_BUMON* ur_bumon;    // department of a kind-1 column, else null
  DBC_SOKATU* ur_sokatu;  // the office's unit (kinds 1-3) or a total record
};
