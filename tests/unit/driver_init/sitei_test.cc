// Print conditions: defaults, item overrides, bounds of the stored record.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "noviksys.h"
#include "rv4100_state.h"
#include "temp_conf.h"

namespace {

// An item as a test writes it. A null text leaves the text field of the record zero.
struct Item {
  short code;
  short index;
  int value;
  const char* text;
};

// A stored record with the given items; `count` overrides the item count.
std::vector<char> record(const std::vector<Item>& items, int count = -1, const char* printer = "PRN1") {
  // The size follows the items really given and not `count`, so an overridden count announces more
  // than the record holds.
  std::vector<char> rec(tmp_sitei_size(static_cast<int>(items.size())), 0);
  TMP_SITEI head = {};
  head.ts_cnt = static_cast<short>(count >= 0 ? count : static_cast<int>(items.size()));
  head.ts_word_a = 7;
  head.ts_word_b = 9;
  std::snprintf(head.ts_printer, sizeof head.ts_printer, "%s", printer);
  head.ts_title_key = 3;
  head.ts_hoid = 42;
  std::memcpy(rec.data(), &head, sizeof head);
  for (size_t i = 0; i < items.size(); ++i) {
    TMP_ITEM it = {};
    it.ti_code = items[i].code;
    it.ti_index = items[i].index;
    it.ti_value = items[i].value;
    // Copies at most the size of the field and adds no terminator, so a text of 12 characters
    // fills it completely. The date test relies on this.
    if (items[i].text) std::memcpy(it.ti_text, items[i].text, strnlen(items[i].text, sizeof it.ti_text));
    tmp_item_put(rec.data(), static_cast<int>(i), it);
  }
  return rec;
}

class Sitei : public ::testing::Test {
 protected:
  void SetUp() override { reset_sitei(); }
  // Passes the true size of the buffer, against which apply_sitei can check the announced item
  // count.
  bool apply(const std::vector<char>& rec) { return apply_sitei(rec.data(), static_cast<int>(rec.size())); }
};

TEST_F(Sitei, EmptyRecordGivesDefaults) {
  // A record without items is valid: the header fields are taken over and the items keep their
  // defaults, several of which are not 0.
  ASSERT_TRUE(apply(record({})));
  EXPECT_EQ(g_form_mode, 2);
  EXPECT_EQ(g_item4220, 10);
  EXPECT_EQ(g_item8400, 2);
  EXPECT_EQ(g_item8410, 2);
  EXPECT_EQ(g_item4700, 2);
  EXPECT_EQ(g_retsu_sitei, 1);
  EXPECT_EQ(g_yosan_flg, 1);
  EXPECT_STREQ(g_dest, "");
  EXPECT_EQ(g_kikan, 0);
  EXPECT_EQ(g_ptrno, 0);
  EXPECT_EQ(g_ptr_item, 0);
  for (int v : g_sel_flg) EXPECT_EQ(v, 0);
  EXPECT_STREQ(g_printer, "PRN1");
  EXPECT_EQ(g_title_key, 3);
  EXPECT_EQ(g_hoid, 42);
  EXPECT_EQ(g_word_a, 7);
  EXPECT_EQ(g_word_b, 9);
}

TEST_F(Sitei, ItemsOverrideDefaults) {
  ASSERT_TRUE(apply(record({{230, 0, 12, nullptr},
                            {530, 0, 0, "20240401"},
                            {530, 1, 0, "20250331"},
                            {1130, 0, 5, nullptr},
                            {2010, 0, 2, nullptr},
                            {2020, 0, 1, nullptr},
                            {2030, 0, 3, nullptr},
                            {4220, 0, 7, nullptr},
                            {4240, 0, 1, nullptr},
                            {4260, 0, 4, nullptr},
                            {4700, 0, 1, nullptr},
                            {4940, 0, 1, nullptr},
                            {8370, 0, 2, nullptr},
                            {8400, 0, 1, nullptr},
                            {8410, 0, 3, nullptr}})));
  EXPECT_EQ(g_kikan, 12);
  EXPECT_STREQ(g_from_date, "20240401");
  EXPECT_STREQ(g_to_date, "20250331");
  EXPECT_EQ(g_item1130, 5);
  EXPECT_EQ(g_kingaku_retsu, 2);
  EXPECT_EQ(g_sen_level0, 1);
  EXPECT_EQ(g_sen_level1, 3);
  // The expected g_item4220, g_item4700, g_form_mode, g_retsu_sitei, g_item8400 and g_item8410
  // differ from the defaults checked above, so an item that was skipped would show.
  EXPECT_EQ(g_item4220, 7);
  EXPECT_EQ(g_variant_flg, 1);
  EXPECT_EQ(g_item4260, 4);
  EXPECT_EQ(g_item4700, 1);
  EXPECT_EQ(g_form_mode, 1);
  EXPECT_EQ(g_retsu_sitei, 2);
  EXPECT_EQ(g_item8400, 1);
  EXPECT_EQ(g_item8410, 3);
}

TEST_F(Sitei, DestinationOnlyOneIsDisplay) {
  const struct {
    int value;
    const char* dest;
  } cases[] = {{1, "DISPLAY"}, {2, "PRINTER"}, {0, "PRINTER"}, {-1, "PRINTER"}};
  for (const auto& c : cases) {
    // Without the reset a case that set nothing could pass on the destination left by the case
    // before it.
    reset_sitei();
    ASSERT_TRUE(apply(record({{3200, 0, c.value, nullptr}})));
    EXPECT_STREQ(g_dest, c.dest) << c.value;
  }
}

TEST_F(Sitei, PatternItemsAndLaterItemWins) {
  ASSERT_TRUE(apply(record({{4250, 0, 1, nullptr}})));
  // Item 4250 adds 3 to its value, so 1 gives pattern 4, while g_ptr_value keeps the 1 as stored.
  // Item 4170 below is taken as it is.
  EXPECT_EQ(g_ptrno, 4);
  EXPECT_EQ(g_ptr_item, 4250);
  EXPECT_EQ(g_ptr_value, 1);

  reset_sitei();
  ASSERT_TRUE(apply(record({{4250, 0, 1, nullptr}, {4170, 0, 2, nullptr}})));
  EXPECT_EQ(g_ptrno, 2);
  EXPECT_EQ(g_ptr_item, 4170);

  reset_sitei();
  // Items 4210 and 5020 write the same flag, as do 5030 and 4240 further down; the one stored
  // later decides.
  ASSERT_TRUE(apply(record({{4210, 0, 0, nullptr}, {5020, 0, 3, nullptr}})));
  EXPECT_EQ(g_yosan_flg, 3);
  reset_sitei();
  ASSERT_TRUE(apply(record({{5030, 0, 1, nullptr}, {4240, 0, 0, nullptr}})));
  EXPECT_EQ(g_variant_flg, 0);
}

TEST_F(Sitei, SelectionByIndexWhateverTheCode) {
  ASSERT_TRUE(apply(record({{5010, 3, 1, nullptr},
                            {8390, 9, 1, nullptr},
                            {4200, 0, 2, nullptr},
                            {4280, 10, 1, nullptr},
                            {5310, -1, 1, nullptr},
                            {9999, 5, 1, nullptr}})));
  // The value is stored unchanged, so index 0 holds 2. Indexes 10 and -1 lie outside the ten
  // positions, and 9999 is not a selection code, so position 5 stays 0.
  const int expect[10] = {2, 0, 0, 1, 0, 0, 0, 0, 0, 1};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(g_sel_flg[i], expect[i]) << i;
}

TEST_F(Sitei, DateTextBounded) {
  // A 12-byte text without a terminator gives its first 8 characters;
  // an index other than 0 or 1 is ignored.
  ASSERT_TRUE(apply(record({{530, 0, 0, "123456789012"}, {530, 2, 0, "20240401"}})));
  EXPECT_STREQ(g_from_date, "12345678");
  EXPECT_STREQ(g_to_date, "");

  // A double-byte character across the 8-byte limit is left out whole.
  reset_sitei();
  ASSERT_TRUE(apply(record({{530, 1, 0, "1234567\x82\xa0"}})));
  // Seven single bytes and one double-byte character would need 9 bytes; cutting at 8 would leave
  // half a character.
  EXPECT_STREQ(g_to_date, "1234567");
}

TEST_F(Sitei, PrinterTextBounded) {
  std::vector<char> rec = record({});
  // The printer field starts at byte 4 of the record and is 128 bytes long, so this fills it to
  // the last byte.
  std::memset(rec.data() + 4, 'P', 128);  // no terminator in the field
  ASSERT_TRUE(apply(rec));
  // One of the 128 bytes goes to the terminator.
  EXPECT_EQ(std::strlen(g_printer), 127u);

  // ... and a double-byte character in bytes 126 and 127 is not split.
  reset_sitei();
  rec[4 + 126] = '\x82';
  rec[4 + 127] = '\xa0';
  ASSERT_TRUE(apply(rec));
  // Byte 126 is the first half of a character whose second half would be cut off, so the text ends
  // before it.
  EXPECT_EQ(std::strlen(g_printer), 126u);
}

TEST_F(Sitei, ItemCountCutToStoredRecord) {
  // Five items announced, one stored.
  ASSERT_TRUE(apply(record({{230, 0, 6, nullptr}}, 5)));
  EXPECT_EQ(g_kikan, 6);
  EXPECT_EQ(g_form_mode, 2);

  // A negative count is refused like a short record (the run then ends with 2).
  reset_sitei();
  // -3 + 65536 is 65533, which record() takes as a given count because it is not negative; the
  // cast to short turns it back into -3.
  EXPECT_FALSE(apply(record({{230, 0, 6, nullptr}}, -3 + 65536)));  // negative as a short
  EXPECT_EQ(g_kikan, 0);
  EXPECT_EQ(g_form_mode, 2);
}

TEST_F(Sitei, ShortOrMissingRecordStillSetsDefaults) {
  std::vector<char> rec = record({});
  // 100 bytes cannot hold the header. The defaults are set all the same, and g_hoid stays 0
  // instead of 42, so nothing was taken from the record.
  EXPECT_FALSE(apply_sitei(rec.data(), 100));
  EXPECT_EQ(g_form_mode, 2);
  EXPECT_EQ(g_hoid, 0);
  EXPECT_STREQ(g_printer, "");
  reset_sitei();
  EXPECT_FALSE(apply_sitei(nullptr, 0));
  EXPECT_EQ(g_item4220, 10);
}

TEST(SiteiDeathTest, MissingRecordEndsWithCode2) {
  // The threadsafe style starts the test program again for the child, which is fine here because
  // no prepared store or log is needed.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(get_sitei("/nonexistent/key"), ::testing::ExitedWithCode(2), "");
}

// apply_sitei accepts a record with any of these patterns; the range 0 to 9 is checked separately
// by sitei_pattern_ok on the final value. For item 4250 the values -3 and 6 are the limits, giving
// 0 and 9. The largest int stays as it is, since adding 3 would overflow.
TEST_F(Sitei, PatternMustBeOneDigit) {
  struct {
    std::vector<Item> items;
    int pattern;
    bool ok;
  } cases[] = {
      {{}, 0, true},
      {{{4170, 0, 9, nullptr}}, 9, true},
      {{{4250, 0, 6, nullptr}}, 9, true},
      {{{4250, 0, -3, nullptr}}, 0, true},
      {{{4250, 0, 7, nullptr}}, 10, false},
      {{{4170, 0, -1, nullptr}}, -1, false},
      {{{4170, 0, 10, nullptr}}, 10, false},
      {{{4250, 0, 7, nullptr}, {4170, 0, 1, nullptr}}, 1, true},  // the later item wins
      {{{4250, 0, 0x7fffffff, nullptr}}, 0x7fffffff, false},      // no overflow past the int
  };
  for (auto& c : cases) {
    reset_sitei();
    ASSERT_TRUE(apply(record(c.items)));
    EXPECT_EQ(g_ptrno, c.pattern);
    EXPECT_EQ(sitei_pattern_ok(), c.ok) << c.pattern;
  }
}

TEST(SiteiDeathTest, PatternOfTwoDigitsEndsWithCode2) {
  // forked as it stands: the child uses this test's store and log
  GTEST_FLAG_SET(death_test_style, "fast");
  TempConf conf("[paths]\nstore = store\nlog = novik.log\n");
  std::vector<char> rec = record({{4250, 0, 7, nullptr}});
  char* key = LsPutTemp(rec.data(), static_cast<int>(rec.size()));
  // A store that cannot be written says nothing about the pattern check, so the test is skipped
  // and not failed.
  if (key == nullptr) GTEST_SKIP() << "no parameter store";
  std::string k = key;
  std::free(key);
  EXPECT_EXIT(get_sitei(k.c_str()), ::testing::ExitedWithCode(2), "");
  // The child wrote this line, and the parent can read it because both use the same directory. The
  // 10 is 7 + 3.
  EXPECT_NE(conf.read("novik.log").find("\trv4100\tget_sitei\tpattern\t10\n"), std::string::npos)
      << conf.read("novik.log");
}

// Takes the whole way through the store: the record is written under a key, and get_sitei reads it
// back by that key and applies it.
TEST(SiteiStore, StoredRecordIsRead) {
  TempConf conf("[paths]\nstore = store\nlog = novik.log\n");
  std::vector<char> rec = record({{230, 0, 9, nullptr}, {4170, 0, 1, nullptr}});
  char* key = LsPutTemp(rec.data(), static_cast<int>(rec.size()));
  if (key == nullptr) GTEST_SKIP() << "no parameter store";
  reset_sitei();
  get_sitei(key);
  EXPECT_EQ(g_kikan, 9);
  EXPECT_EQ(g_ptrno, 1);
  EXPECT_EQ(g_hoid, 42);
  // The key serves as the path of the stored file, which is removed before the key's own memory is
  // freed.
  std::remove(key);
  std::free(key);
}

}  // namespace
