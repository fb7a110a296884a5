// Records that the package database service fills for the driver and the
// printers. The bytes that the system reads sit at fixed offsets (checked
// below); the other bytes belong to the service. Texts are CP932,
// NUL-terminated, cut at a character boundary by the service.
#pragma once

#include <cstddef>

// Title record (RdbGetTitle): names the print job, carries the requesting
// program id.
struct DAT_TITLE {
  int tt_key;         // 0   title key
  char tt_code[9];    // 4   not read
  char tt_title[81];  // 13  title text
  short tt_pgm_id;    // 94  requesting program id P (5710, 5810, 6000, ...)
  char tt_fill[32];   // 96  not read
};
static_assert(offsetof(DAT_TITLE, tt_title) == 13);
static_assert(offsetof(DAT_TITLE, tt_pgm_id) == 94);
static_assert(sizeof(DAT_TITLE) == 128);

// Office record (RdbGetJimusho, dbacm): its text is printed on the cover.
struct DAT_JIMUSHO {
  char jm_text[81];  // 0
};
static_assert(sizeof(DAT_JIMUSHO) == 81);

// Company record (RdbGetKaisha, office database).
struct DAT_KAISHA {
  short ka_kisu;           // 0   term number
  char ka_code[9];         // 2   company code, not read
  char ka_fill1[9];        // 11  not read
  char ka_name[81];        // 20  company name
  char ka_fill2[135];      // 101 not read
  char ka_yosan_from[21];  // 236 budget period, from (date text "YYYYMMDD")
  char ka_fill3[228];      // 257 not read
  char ka_yosan_to[21];    // 485 budget period, to (date text)
  char ka_fill4[8];        // 506 not read
};
static_assert(offsetof(DAT_KAISHA, ka_name) == 20);
static_assert(offsetof(DAT_KAISHA, ka_yosan_from) == 236);
static_assert(offsetof(DAT_KAISHA, ka_yosan_to) == 485);
static_assert(sizeof(DAT_KAISHA) == 514);

// System record (RdmGetCKaisha, through the office shared memory).
struct DAT_CKAISHA {
  int ck_kaid;        // 0   company number
  char ck_code[9];    // 4   not read
  char ck_name[81];   // 13  name text
  char ck_fill[174];  // 94  not read
  short ck_syskind;   // 268 system kind 11, 12 or 31
  char ck_fill2[2];   // 270
};
static_assert(offsetof(DAT_CKAISHA, ck_name) == 13);
static_assert(offsetof(DAT_CKAISHA, ck_syskind) == 268);
static_assert(sizeof(DAT_CKAISHA) == 272);

// Corporation record (RdmGetHojin, through the office shared memory).
struct DAT_HOJIN {
  int hn_hoid;       // 0   corporation id
  char hn_code[9];   // 4   corporation code text
  char hn_name[81];  // 13  corporation name
  char hn_fill[22];  // 94  not read
};
static_assert(offsetof(DAT_HOJIN, hn_code) == 4);
static_assert(offsetof(DAT_HOJIN, hn_name) == 13);
static_assert(sizeof(DAT_HOJIN) == 116);

// Name widths (RdbGetPbksOut): four shorts.
struct DAT_PBKSOUT {
  short pb_kamoku;      // account-line name width
  short pb_goukei;      // total-line name width
  short pb_sou_kamoku;  // the same two for the summary column
  short pb_sou_goukei;
};
static_assert(sizeof(DAT_PBKSOUT) == 8);

// Office shared-memory context of RdmGetCKaisha and RdmGetHojin.
struct OFC_SHM {
  char* os_name;   // office connection name
  long os_handle;  // from RshmGetOffice, 0 when none
};

// One summary unit of the corporation (RdbGetSokatu, dbdcm).
struct DBC_SOKATU {
  int ss_hoid;       // 0  corporation id
  int ss_shuyaku;    // 4  summary-unit key; 0 = not a unit
  short ss_out;      // 8  output position
  char ss_name[82];  // 10 unit name
};
static_assert(offsetof(DBC_SOKATU, ss_shuyaku) == 4);
static_assert(offsetof(DBC_SOKATU, ss_out) == 8);
static_assert(offsetof(DBC_SOKATU, ss_name) == 10);
static_assert(sizeof(DBC_SOKATU) == 92);

// Company record of RdbGetHjkanri (dbdcm), 12 bytes.
struct DBC_HJKANRI {
  int hj_hoid;     // 0 first value (corporation id), not read
  int hj_kaid;     // 4 company id
  int hj_shuyaku;  // 8 summary-unit key; 0 = no unit
};
static_assert(sizeof(DBC_HJKANRI) == 12);

// Company database record of RdbGetKaiKanri (dbdcm), 16 bytes.
struct DBC_KAIKANRI {
  int ka_id;           // 0 company id
  char ka_dbname[12];  // 4 database name (owner part), up to 11 characters
};
static_assert(offsetof(DBC_KAIKANRI, ka_dbname) == 4);
static_assert(sizeof(DBC_KAIKANRI) == 16);

// One company of the corporation in the driver's list (inside one process).
struct HJ {
  int hj_hoid;     // first value of the company record (not read)
  int hj_kaid;     // company id
  int hj_shuyaku;  // summary-unit key
  char* hj_conn;   // connection name of the company's database (heap, owned by the entry)
};

// Setting record (RdbGetUNaiyo): the value is the short at byte 12.
struct DAT_UNAIYO {
  short un_code;     // 0  item code
  char un_fill[10];  // 2  not read
  short un_value;    // 12 the setting's value
  char un_fill2[2];  // 14
};
static_assert(offsetof(DAT_UNAIYO, un_value) == 12);
static_assert(sizeof(DAT_UNAIYO) == 16);

// Title row of a print pattern (RdbGetKsTitle, RdbGetKsTitle2, get_title).
struct DAT_KSTITLE {
  char qt_type[2];     // 0 statement type
  char qt_ptrcode[2];  // 2 pattern code; "0" rows serve every pattern
  short qt_shurui;     // 4 report kind 11..20
  char qt_title[81];   // 6 title text
  char qt_fill[1];     // 87 padding
};
static_assert(offsetof(DAT_KSTITLE, qt_shurui) == 4);
static_assert(offsetof(DAT_KSTITLE, qt_title) == 6);
static_assert(sizeof(DAT_KSTITLE) == 88);

// Print settings of a pattern (RdbGetKsShuPrt).
struct DAT_KSSHUPTR {
  char qp_type[2];     // 0
  char qp_ptrcode[2];  // 2
  char qp_name[49];    // 4  pattern name
  char qp_fill[1];     // 53
  short qp_keta;       // 54 number of low digits dropped from amounts
  char qp_fill2[8];    // 56
};
static_assert(offsetof(DAT_KSSHUPTR, qp_name) == 4);
static_assert(offsetof(DAT_KSSHUPTR, qp_keta) == 54);
static_assert(sizeof(DAT_KSSHUPTR) == 64);

// Balance record (RdbGetZandaka): 15 pairs of doubles from byte 24.
struct DAT_ZANDAKA {
  char zn_kind[2];         // 0  record kind ("$")
  short zn_level;          // 2  1 main account, 2 sub-account
  char zn_mcode[7];        // 4  main-account code
  char zn_scode[7];        // 11 sub-account code
  char zn_fill[6];         // 18
  double zan_pair[15][2];  // 24 pair i at 24 + 16 i: first, second
};
static_assert(offsetof(DAT_ZANDAKA, zan_pair) == 24);
static_assert(sizeof(DAT_ZANDAKA) == 264);

// Department of an office (RdbGetBumonMap department array).
struct DAT_BUMON {
  int bm_shuyaku;    // 0  summary-unit key of the office
  int bm_code;       // 4  department code
  int bm_hoid;       // 8  corporation id, not read
  char bm_name[92];  // 12 department name
};
static_assert(offsetof(DAT_BUMON, bm_code) == 4);
static_assert(offsetof(DAT_BUMON, bm_name) == 12);
static_assert(sizeof(DAT_BUMON) == 104);

// Department map entry (RdbGetBumonMap map array).
struct DAT_BUMON_MAP {
  int bp_shuyaku;     // 0  summary-unit key
  int bp_code;        // 4  department code (DAT_BUMON bm_code)
  int bp_kaid;        // 8  company id
  char bp_bmcode[7];  // 12 department code of the amount table (ql_bmcode)
  char bp_fill[45];   // 19
  int bp_hoid;        // 64 corporation id, not read
};
static_assert(offsetof(DAT_BUMON_MAP, bp_kaid) == 8);
static_assert(offsetof(DAT_BUMON_MAP, bp_bmcode) == 12);
static_assert(sizeof(DAT_BUMON_MAP) == 68);

// Audit record (RdbGetKsKansa).
struct DAT_KSKANSA {
  int kn_key;            // 0    not read
  char kn_fill[319];     // 4    not read
  char kn_body[8][89];   // 323  body lines
  char kn_names[4][89];  // 1035 name lines
  char kn_remark[1801];  // 1391 remark text
  char kn_date[9];       // 3192 audit date text "YYYYMMDD"
  char kn_fill2[3];      // 3201
};
static_assert(offsetof(DAT_KSKANSA, kn_body) == 323);
static_assert(offsetof(DAT_KSKANSA, kn_names) == 1035);
static_assert(offsetof(DAT_KSKANSA, kn_remark) == 1391);
static_assert(offsetof(DAT_KSKANSA, kn_date) == 3192);
static_assert(sizeof(DAT_KSKANSA) == 3204);
