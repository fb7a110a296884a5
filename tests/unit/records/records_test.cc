// Shared records: the section-mask map, the print-condition item helpers and
// the rows that carry a statement line. Sizes and offsets are checked by the
// headers' static_asserts; these tests cover what a compiler cannot.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "list_records.h"
#include "master_records.h"
#include "sitei.h"
#include "stmt_records.h"

namespace {

// Checks the shared records by going through their helpers in both directions and by looking at
// the stored bytes. Section parts are mapped to mask bits and back, print conditions are written
// into a raw byte record and read again, and statement lines are copied into the larger rows that
// derive from them. The tests share no state and can run in any order.
TEST(SectionMask, EveryBitSelectsExactlyOnePart) {
  struct Case {
    int mask;
    short part;
  };
  const Case cases[] = {
      {SECT_P21, 21}, {SECT_P31, 31}, {SECT_P22, 22}, {SECT_P32, 32}, {SECT_P23, 23}, {SECT_P33, 33},
      {SECT_P24, 24}, {SECT_P34, 34}, {SECT_P1, 1},   {SECT_P2, 2},   {SECT_P12, 12}, {SECT_P41, 41},
      {SECT_P42, 42}, {SECT_P51, 51}, {SECT_P61, 61}, {SECT_P62, 62},
  };
  int seen = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(part_mask(c.part), c.mask) << "part " << c.part;
    // The position of the mask's single set bit is the index sect_part takes. __builtin_ctz is
    // undefined for 0, so every mask in the table must be non-zero.
    int bit = __builtin_ctz(static_cast<unsigned>(c.mask));
    EXPECT_EQ(sect_part(bit), c.part);
    EXPECT_EQ(seen & c.mask, 0) << "two parts share a bit";
    seen |= c.mask;
  }
  // Sixteen parts without a shared bit must fill all sixteen bits; a part missing from the table
  // above would leave a gap.
  EXPECT_EQ(seen, 0xFFFF);
}

TEST(SectionMask, PartsOutsideTheTableHaveNoBit) {
  // The closing row of a pass has section 0; bits above 15 are no section.
  for (int part : {0, 3, 11, 25, 43, 63, -1}) EXPECT_EQ(part_mask(part), 0) << part;
  // Both ends are tried: 16 is the first index past the table and -1 lies before it. Each gives 0,
  // which is no part.
  EXPECT_EQ(sect_part(16), 0);
  EXPECT_EQ(sect_part(-1), 0);
}

TEST(SectionMask, ReportMasksCoverTheirParts) {
  // Compared for equality, so a part too many fails just as a missing one does.
  EXPECT_EQ(MASK_5080, SECT_P21 | SECT_P31);
  EXPECT_EQ(MASK_5070, SECT_P22 | SECT_P32);
  EXPECT_EQ(MASK_5090, SECT_P23 | SECT_P33);
  EXPECT_EQ(MASK_5100, SECT_P24 | SECT_P34);
  EXPECT_EQ(MASK_5020, SECT_P1 | SECT_P2 | SECT_P12);
  EXPECT_EQ(MASK_5110, SECT_P41 | SECT_P42 | SECT_P51);
  EXPECT_EQ(MASK_UCHI_BS, SECT_P1 | SECT_P2 | SECT_P61);
  EXPECT_EQ(MASK_UCHI_SZ, SECT_P24 | SECT_P62);
}

TEST(PrintConditions, ItemsSitAtTheirOffsetsInTheStoredBytes) {
  const int n = 3;
  // A record is a head of 164 bytes followed by 64 for each item, here 164 + 3 * 64 = 356.
  std::vector<unsigned char> rec(tmp_sitei_size(n), 0);
  ASSERT_EQ(rec.size(), 164u + 3u * 64u);

  TMP_SITEI head{};
  head.ts_cnt = n;
  head.ts_title_key = 7;
  head.ts_hoid = 0x01020304;
  std::strcpy(head.ts_printer, "PRN");
  // The record is plain bytes, so the head is copied in rather than reached through a cast
  // pointer.
  std::memcpy(rec.data(), &head, sizeof head);
  for (int i = 0; i < n; ++i) {
    TMP_ITEM it{};
    it.ti_code = static_cast<short>(4200 + i);
    it.ti_index = static_cast<short>(i);
    it.ti_value = 100 + i;
    // All 12 bytes are used, so ti_text must not be read as a C string; its length is the field's
    // size.
    std::memcpy(it.ti_text, "ABCDEFGHIJKL", 12);  // a full field, no NUL
    tmp_item_put(rec.data(), i, it);
  }

  // Little-endian bytes at the documented offsets.
  EXPECT_EQ(rec[0], 3);
  EXPECT_EQ(rec[4], 'P');
  EXPECT_EQ(rec[136], 7);
  // 0x01020304 is stored low byte first: 04 at offset 140 and 01 at 143.
  EXPECT_EQ(rec[140], 0x04);
  EXPECT_EQ(rec[143], 0x01);
  // Item 2 starts at 164 + 128 = 292. Inside it the code takes bytes 0 and 1, the index starts at
  // 2, the text fills 4 to 15 and the value starts at 16.
  const unsigned char* item2 = rec.data() + 164 + 2 * 64;
  EXPECT_EQ(item2[0] | (item2[1] << 8), 4202);
  EXPECT_EQ(item2[2], 2);
  EXPECT_EQ(item2[4], 'A');
  EXPECT_EQ(item2[15], 'L');
  EXPECT_EQ(item2[16], 102);

  for (int i = 0; i < n; ++i) {
    TMP_ITEM back = tmp_item_at(rec.data(), i);
    EXPECT_EQ(back.ti_code, 4200 + i);
    EXPECT_EQ(back.ti_index, i);
    EXPECT_EQ(back.ti_value, 100 + i);
  }
}

TEST(StatementLine, FullWidthFieldsKeepTheirNeighbours) {
  DBR_KSKAMOKU line{};
  // Copies seven bytes, so the terminating NUL has to fit in the field too. If it did not, the
  // checks below would find a neighbouring field changed.
  std::memcpy(line.qk_kscode, "123456", 7);  // six characters and the NUL
  std::memset(line.qk_name, 'N', 72);
  line.qk_name[72] = '\0';
  std::strcpy(line.qk_rison, "1");
  line.qk_seisitu = KIND_TOTAL;
  EXPECT_STREQ(line.qk_kscode, "123456");
  EXPECT_STREQ(line.qk_rison, "1");
  EXPECT_EQ(std::strlen(line.qk_name), 72u);
  EXPECT_EQ(line.qk_seisitu, 71);
}

TEST(StatementLine, RowsCarryTheLineWholeAndConvertToIt) {
  DBR_KSKAMOKU line{};
  line.qk_chohyo = 24;
  line.qk_jun = 9;
  line.qk_kingaku1 = 1234.5;
  line.qk_zogen = -7.0;

  DAT_KINGAKU cells[2] = {};
  DAT_KSKAMOKU row{};
  // Assigns only the base part of the row; ks_kingaku belongs to the derived type and is set
  // separately.
  static_cast<DBR_KSKAMOKU&>(row) = line;
  row.ks_kingaku = cells;
  EXPECT_EQ(std::memcmp(static_cast<const DBR_KSKAMOKU*>(&row), &line, sizeof line), 0);

  // Note records lead with the line too, so the inventory reads both alike.
  DAT_KSZTEKI note{};
  static_cast<DBR_KSKAMOKU&>(note) = line;
  // An implicit conversion to the base, with no cast, is all that code reading lines needs.
  const DBR_KSKAMOKU* as_line = &note;
  EXPECT_EQ(as_line->qk_jun, 9);
  EXPECT_DOUBLE_EQ(as_line->qk_kingaku1, 1234.5);
}

TEST(Records, ZeroInitialisedCellsStartEmpty) {
  // Flag 0 marks a cell without an amount, which differs from a flagged amount of zero.
  DAT_KINGAKU cell{};
  EXPECT_EQ(cell.kg_flg, 0);
  EXPECT_EQ(cell.kg_kingaku, 0.0);
  DAT_UCHI_RETSU col{};
  EXPECT_EQ(col.ur_bumon, nullptr);
  EXPECT_EQ(col.ur_sokatu, nullptr);
}

}  // namespace
