// Statement-line records: the 168-byte line that the statement and database
// services fill, the section mask that selects statement parts, the line
// kinds, the summary/breakdown row with its amount cells, and the footnote
// record. DBR_KSKAMOKU crosses the service boundary, so its layout is fixed
// byte for byte; the row and cell records stay inside one process.
#pragma once

#include <cstddef>
#include <cstdint>

// One statement line (a row of dbr_kskamoku). Texts are CP932,
// NUL-terminated; a char[2] field holds one character.
struct DBR_KSKAMOKU {
  char qk_type[2];      // 0   statement type ("0")
  char qk_ptrcode[2];   // 2   print pattern code
  short qk_chohyo;      // 4   statement part
  short qk_jun;         // 6   order within the part
  char qk_kscode[7];    // 8   line code; footnote number on kind 81
  char qk_rison[2];     // 15  line variant "0", "1"; "2" = name for a negative amount
  char qk_name[73];     // 17  line name, up to 72 bytes
  short qk_seisitu;     // 90  line kind
  short qk_golevel;     // 92
  char qk_sakujof[2];   // 94
  char qk_tuikaf[2];    // 96
  char qk_karikasi[2];  // 98
  char qk_kasan[7];     // 100
  char qk_out[2];       // 107 "1" printed, "0" not printed
  char qk_mout[2];      // 109 second print flag
  char qk_gakuout[2];   // 111 "1" = the line shows its amount
  char qk_fill1[1];     // 113 padding, carries no data
  short qk_michi;       // 114 indentation of the name; 99 = centred
  short qk_ryotan;      // 116 width of the name field
  char qk_gakuichi[2];  // 118 amount column "1".."3"
  char qk_outgaku[2];   // 120
  char qk_sen[2];       // 122
  char qk_outsen[2];    // 124 rule code
  char qk_ami[2];       // 126 shading code, "0" none
  char qk_sankaku[2];   // 128
  short qk_gakukak;     // 130 bracket code, 0 none
  char qk_shokei[2];    // 132
  char qk_oshokei[2];   // 134 "1" = second amount in the next column
  char qk_kaipage[7];   // 136 keep-together group key
  char qk_fill2[1];     // 143 padding, carries no data
  double qk_kingaku1;   // 144 amount 1
  double qk_kingaku2;   // 152 amount 2
  double qk_zogen;      // 160 amount 3 (difference column)
};

static_assert(sizeof(DBR_KSKAMOKU) == 168);
static_assert(offsetof(DBR_KSKAMOKU, qk_ptrcode) == 2);
static_assert(offsetof(DBR_KSKAMOKU, qk_chohyo) == 4);
static_assert(offsetof(DBR_KSKAMOKU, qk_jun) == 6);
static_assert(offsetof(DBR_KSKAMOKU, qk_kscode) == 8);
static_assert(offsetof(DBR_KSKAMOKU, qk_rison) == 15);
static_assert(offsetof(DBR_KSKAMOKU, qk_name) == 17);
static_assert(offsetof(DBR_KSKAMOKU, qk_seisitu) == 90);
static_assert(offsetof(DBR_KSKAMOKU, qk_golevel) == 92);
static_assert(offsetof(DBR_KSKAMOKU, qk_sakujof) == 94);
static_assert(offsetof(DBR_KSKAMOKU, qk_tuikaf) == 96);
static_assert(offsetof(DBR_KSKAMOKU, qk_karikasi) == 98);
static_assert(offsetof(DBR_KSKAMOKU, qk_kasan) == 100);
static_assert(offsetof(DBR_KSKAMOKU, qk_out) == 107);
static_assert(offsetof(DBR_KSKAMOKU, qk_mout) == 109);
static_assert(offsetof(DBR_KSKAMOKU, qk_gakuout) == 111);
static_assert(offsetof(DBR_KSKAMOKU, qk_michi) == 114);
static_assert(offsetof(DBR_KSKAMOKU, qk_ryotan) == 116);
static_assert(offsetof(DBR_KSKAMOKU, qk_gakuichi) == 118);
static_assert(offsetof(DBR_KSKAMOKU, qk_outgaku) == 120);
static_assert(offsetof(DBR_KSKAMOKU, qk_sen) == 122);
static_assert(offsetof(DBR_KSKAMOKU, qk_outsen) == 124);
static_assert(offsetof(DBR_KSKAMOKU, qk_ami) == 126);
static_assert(offsetof(DBR_KSKAMOKU, qk_sankaku) == 128);
static_assert(offsetof(DBR_KSKAMOKU, qk_gakukak) == 130);
static_assert(offsetof(DBR_KSKAMOKU, qk_shokei) == 132);
static_assert(offsetof(DBR_KSKAMOKU, qk_oshokei) == 134);
static_assert(offsetof(DBR_KSKAMOKU, qk_kaipage) == 136);
static_assert(offsetof(DBR_KSKAMOKU, qk_kingaku1) == 144);
static_assert(offsetof(DBR_KSKAMOKU, qk_kingaku2) == 152);
static_assert(offsetof(DBR_KSKAMOKU, qk_zogen) == 160);

// Section mask: bit n selects exactly one statement part (qk_chohyo).
constexpr int SECT_P21 = 0x0001;  // budget statement lines (5080)
constexpr int SECT_P31 = 0x0002;  // footnotes of 5080
constexpr int SECT_P22 = 0x0004;  // income and expenditure statement lines (5070)
constexpr int SECT_P32 = 0x0008;  // footnotes of 5070
constexpr int SECT_P23 = 0x0010;  // net assets, stock form (5090)
constexpr int SECT_P33 = 0x0020;  // footnotes of 5090
constexpr int SECT_P24 = 0x0040;  // net assets, flow form (5100)
constexpr int SECT_P34 = 0x0080;  // footnotes of 5100
constexpr int SECT_P1 = 0x0100;   // balance sheet, assets (5020)
constexpr int SECT_P2 = 0x0200;   // balance sheet, liabilities and net assets
constexpr int SECT_P12 = 0x0400;  // balance sheet footnotes
constexpr int SECT_P41 = 0x0800;  // inventory of property, assets (5110)
constexpr int SECT_P42 = 0x1000;  // inventory of property, liabilities
constexpr int SECT_P51 = 0x2000;  // inventory of property, note rows
constexpr int SECT_P61 = 0x4000;  // footnotes of the balance-sheet breakdown
constexpr int SECT_P62 = 0x8000;  // footnotes of the net-assets breakdown

// The part that mask bit n (0..15) selects.
constexpr short SECT_PART[16] = {21, 31, 22, 32, 23, 33, 24, 34, 1, 2, 12, 41, 42, 51, 61, 62};

// Statement section of bit n, or 0 for a bit outside 0..15.
constexpr short sect_part(int bit) {
  return (bit >= 0 && bit < 16) ? SECT_PART[bit] : 0;
}

// Mask bit of a statement part, or 0 when the part has none.
constexpr int part_mask(int part) {
  for (int b = 0; b < 16; ++b)
    if (SECT_PART[b] == part) return 1 << b;
  return 0;
}

// Masks of the report rows.
constexpr int MASK_5080 = 0x0003;
constexpr int MASK_5070 = 0x000C;
constexpr int MASK_5090 = 0x0030;
constexpr int MASK_5100 = 0x00C0;
constexpr int MASK_5020 = 0x0700;
constexpr int MASK_5110 = 0x3800;
constexpr int MASK_UCHI_BS = 0x4300;  // balance-sheet breakdown by office
constexpr int MASK_UCHI_SZ = 0x8040;  // net-assets breakdown by department

// Line kinds (qk_seisitu) that the code distinguishes.
constexpr short KIND_RULE = 1;  // rule-only line, no texts
constexpr short KIND_6 = 6;
constexpr short KIND_7 = 7;
constexpr short KIND_21 = 21;
constexpr short KIND_31 = 31;
constexpr short KIND_51 = 51;
constexpr short KIND_61 = 61;
constexpr short KIND_TOTAL = 71;     // total line: name and amount
constexpr short KIND_TOTAL2 = 72;    // total with two implied decimals
constexpr short KIND_FOOTNOTE = 81;  // footnote line: qk_kscode is the number

// One amount cell of a summary or breakdown row.
struct DAT_KINGAKU {
  uint8_t kg_flg;     // 0 or 1 (a number): 1 once a value to show arrived
  double kg_kingaku;  // the amount, starts at 0.0
};

// One row of the summary or breakdown data: the statement line it stands
// for (copied whole, amounts included) and one cell per column of its list.
// The line comes first, so a row converts to its DBR_KSKAMOKU.
struct DAT_KSKAMOKU : DBR_KSKAMOKU {
  DAT_KINGAKU* ks_kingaku;  // cell c belongs to column c
};

// Footnote record of RdbGetKsKyaku and RdbGetKsSokya (the two footnote
// tables share it). The readers take only the text at byte 128.
struct DAT_KSKYAKU {
  int ky_no;           // 0   footnote number
  char ky_type[2];     // 4   statement type
  char ky_ptrcode[2];  // 6   print pattern code
  char ky_fill[120];   // 8   not read
  char ky_text[392];   // 128 footnote text, NUL-terminated, up to 391 bytes
};
typedef DAT_KSKYAKU DAT_KSSOKYA;

static_assert(offsetof(DAT_KSKYAKU, ky_text) == 128);
static_assert(sizeof(DAT_KSKYAKU) == 520);
