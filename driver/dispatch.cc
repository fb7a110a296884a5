// Report rows and dispatch tables.
#include "dispatch.h"

#include <cstring>

namespace {

// Maps a report row, 0 to 9, to its codes, names, print-job group and printer entry; the row
// tables share this one index, so a row must be changed in all of them together. The report loop
// finds its printer in table A for system kinds 11 and 12 and in table C for the others. Both
// tables and the report rows are writable and are filled from constant copies by
// reset_dispatch_tables, which runs during static initialisation and again on request. Table B is
// constant and takes effect once copy_func_b_to_a has put it over table A.
constexpr PRT_ENTRY E6140 = rv6140_main;
constexpr PRT_ENTRY E6240 = rv6240_main;
constexpr PRT_ENTRY E6340 = rv6340_main;
constexpr PRT_ENTRY E6440 = rv6440_main;
constexpr PRT_ENTRY E6540 = rv6540_main;
constexpr PRT_ENTRY E6540M = rv6540m_main;
constexpr PRT_ENTRY E6540N = rv6540n_main;
constexpr PRT_ENTRY E6740 = rv6740_main;
constexpr PRT_ENTRY E6940 = RV6940_main;

// Report names, CP932.
char n_empty[] = "";
char n_yosan[] = "\x8e\xfb\x8e\x78\x97\x5c\x8e\x5a\x8f\x91";   // 収支予算書
char n_keisan[] = "\x8e\xfb\x8e\x78\x8c\x76\x8e\x5a\x8f\x91";  // 収支計算書
// 正味財産増減計算書（ｽﾄｯｸ式）
char n_stock[] =
    "\x90\xb3\x96\xa1\x8d\xe0\x8e\x59\x91\x9d\x8c\xb8\x8c\x76\x8e\x5a\x8f\x91\x81\x69\xbd\xc4\xaf\xb8\x8e\xae"
    "\x81\x6a";
// 正味財産増減計算書（ﾌﾛｰ式）
char n_flow[] =
    "\x90\xb3\x96\xa1\x8d\xe0\x8e\x59\x91\x9d\x8c\xb8\x8c\x76\x8e\x5a\x8f\x91\x81\x69\xcc\xdb\xb0\x8e\xae\x81"
    "\x6a";
char n_taisyaku[] = "\x91\xdd\x8e\xd8\x91\xce\x8f\xc6\x95\x5c";  // 貸借対照表
char n_mokuroku[] = "\x8d\xe0\x8e\x59\x96\xda\x98\x5e";          // 財産目録
// 正味財産増減計算書
char n_shomi[] = "\x90\xb3\x96\xa1\x8d\xe0\x8e\x59\x91\x9d\x8c\xb8\x8c\x76\x8e\x5a\x8f\x91";
char n_s_yosan[] = "\x8e\x91\x8b\xe0\x8e\xfb\x8e\x78\x97\x5c\x8e\x5a\x8f\x91";   // 資金収支予算書
char n_s_keisan[] = "\x8e\x91\x8b\xe0\x8e\xfb\x8e\x78\x8c\x76\x8e\x5a\x8f\x91";  // 資金収支計算書
// 事業活動収支計算書
char n_jigyo[] = "\x8e\x96\x8b\xc6\x8a\x88\x93\xae\x8e\xfb\x8e\x78\x8c\x76\x8e\x5a\x8f\x91";

// Codes 5020 and 5100 each stand in two rows, so ct_code does not identify a row, while ct_shurui
// does. Masks overlap as well: rows 5 and 8 share 0x0300, so masks must be combined with OR;
// 0x0700 and 0x4300 give 0x4700, where adding would give 0x4a00.
const CHOHYO_TBL chohyo_tbl_init[CHOHYO_ROWS] = {
    {5010, 0x0000, 11, {0, 0}, {3550, 4280}, n_empty},
    {5080, 0x0003, 12, {3680, 3800}, {3730, 3860}, n_yosan},
    {5070, 0x000c, 13, {3690, 3810}, {3740, 3870}, n_keisan},
    {5090, 0x0030, 14, {3700, 3820}, {3750, 3880}, n_stock},
    {5100, 0x00c0, 15, {3710, 3830}, {3760, 3890}, n_flow},
    {5020, 0x0700, 16, {3720, 3840}, {3560, 3900}, n_taisyaku},
    {5110, 0x3800, 18, {4500, 4510}, {0, 0}, n_mokuroku},
    {5060, 0x0000, 17, {0, 0}, {3770, 3770}, n_empty},
    {5020, 0x4300, 20, {0, 7020}, {0, 0}, n_empty},
    {5100, 0x8040, 19, {0, 7010}, {0, 0}, n_empty},
};

const PRT_ENTRY chohyo_func_a_init[CHOHYO_ROWS][2] = {
    {E6140, nullptr}, {E6240, E6740}, {E6240, E6740},   {E6240, E6740},     {E6240, E6740},
    {E6240, E6740},   {E6440, E6440}, {E6340, nullptr}, {nullptr, nullptr}, {nullptr, nullptr},
};

// The last index is 0 for form mode 1 and 1 otherwise: row 1 gives E6540M in form mode 1 and E6540
// in mode 2, in either column.
const PRT_ENTRY chohyo_func_c_init[CHOHYO_ROWS][2][2] = {
    {{E6140, E6140}, {E6140, E6140}},         {{E6540M, E6540}, {E6540M, E6540}},
    {{E6540M, E6540}, {E6540M, E6540}},       {{E6540M, E6540}, {E6540M, E6540}},
    {{E6540M, E6540}, {E6540M, E6540}},       {{E6540N, E6540}, {E6540N, E6540}},
    {{E6440, E6440}, {E6440, E6440}},         {{E6340, E6340}, {nullptr, nullptr}},
    {{nullptr, nullptr}, {nullptr, nullptr}}, {{nullptr, nullptr}, {nullptr, nullptr}},
};

}  // namespace

CHOHYO_TBL chohyo_tbl[CHOHYO_ROWS];

char* const chohyo_name_12[CHOHYO_ROWS] = {
    n_empty, n_yosan, n_keisan, n_empty, n_shomi, n_taisyaku, n_mokuroku, n_empty, n_taisyaku, n_shomi,
};

char* const chohyo_name_31[CHOHYO_ROWS] = {
    n_empty, n_s_yosan, n_s_keisan, n_jigyo, n_empty, n_empty, n_mokuroku, n_empty, n_empty, n_empty,
};

// Rows 1 to 5 have group 2 and can share one job; going on from row 5 to row 6 changes 2 to 3 and
// re-opens it.
const CHOHYO_GRP chohyo_grp_tbl[CHOHYO_ROWS] = {
    {1, 1}, {0, 2}, {0, 2}, {0, 2}, {0, 2}, {0, 2}, {0, 3}, {1, 4}, {0, 5}, {0, 5},
};

const short layout_ofs_tbl[4] = {0, 100, 200, 300};

PRT_ENTRY chohyo_func_a[CHOHYO_ROWS][2];

// Must keep the shape of table A, because the copy takes its byte count from table A.
const PRT_ENTRY chohyo_func_b[CHOHYO_ROWS][2] = {
    {nullptr, E6140},                                      // cover
    {E6240, E6240},   {E6240, E6240}, {nullptr, nullptr},  // no stock-form statement
    {E6240, E6240},   {E6240, E6240}, {nullptr, nullptr},  // the inventory goes to its own program
    {nullptr, E6340},                                      // audit report
    {nullptr, E6940},                                      // breakdown tables
    {nullptr, E6940},
};

PRT_ENTRY chohyo_func_c[CHOHYO_ROWS][2][2];

void copy_func_b_to_a() {
  std::memcpy(chohyo_func_a, chohyo_func_b, sizeof chohyo_func_a);
}

// Copies the name pointers, not the texts, so characters changed inside a name array stay changed.
// Before the first call the three tables are all zero, and a lookup finds null entries.
void reset_dispatch_tables() {
  std::memcpy(chohyo_tbl, chohyo_tbl_init, sizeof chohyo_tbl);
  std::memcpy(chohyo_func_a, chohyo_func_a_init, sizeof chohyo_func_a);
  std::memcpy(chohyo_func_c, chohyo_func_c_init, sizeof chohyo_func_c);
}

namespace {
// The writable tables start from their pristine copies.
[[maybe_unused]] const bool tables_ready = (reset_dispatch_tables(), true);
}  // namespace
