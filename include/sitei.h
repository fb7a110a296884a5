// The print-condition record of the temporary parameter store: a 164-byte
// header followed by 64-byte items. It crosses processes (the calling
// program writes it for rv4100, rv4100 writes it for each child), so the
// byte layout is fixed, little-endian.
#pragma once

#include <cstddef>
#include <cstring>

struct TMP_SITEI {
  short ts_cnt;           // 0   item count n
  short ts_word_a;        // 2   header word A, passed on to the child records
  char ts_printer[128];   // 4   printer text, NUL-terminated
  short ts_word_b;        // 132 header word B, passed on to the child records
  char ts_fill1[2];       // 134 not used
  int ts_title_key;       // 136 key of the title record
  int ts_hoid;            // 140 corporation id
  unsigned char ts_b144;  // 144 not read by rv4100; 0 in the child records
  char ts_fill2[19];      // 145 not used
};

struct TMP_ITEM {
  short ti_code;     // 0  item code
  short ti_index;    // 2  index (selection items, item 530)
  char ti_text[12];  // 4  text value (item 530 only); may lack a NUL
  int ti_value;      // 16 value
  char ti_fill[44];  // 20 not used
};

static_assert(sizeof(TMP_SITEI) == 164);
static_assert(offsetof(TMP_SITEI, ts_word_a) == 2);
static_assert(offsetof(TMP_SITEI, ts_printer) == 4);
static_assert(offsetof(TMP_SITEI, ts_word_b) == 132);
static_assert(offsetof(TMP_SITEI, ts_title_key) == 136);
static_assert(offsetof(TMP_SITEI, ts_hoid) == 140);
static_assert(offsetof(TMP_SITEI, ts_b144) == 144);
static_assert(sizeof(TMP_ITEM) == 64);
static_assert(offsetof(TMP_ITEM, ti_index) == 2);
static_assert(offsetof(TMP_ITEM, ti_text) == 4);
static_assert(offsetof(TMP_ITEM, ti_value) == 16);

constexpr int TMP_SITEI_HEAD = 164;
constexpr int TMP_ITEM_SIZE = 64;

// Bytes of a record with n items.
constexpr int tmp_sitei_size(int n) {
  return TMP_SITEI_HEAD + TMP_ITEM_SIZE * n;
}

// Item i of a stored record, copied out (the store gives no alignment
// promise, so the bytes are copied rather than cast).
inline TMP_ITEM tmp_item_at(const void* rec, int i) {
  TMP_ITEM it;
  std::memcpy(&it, static_cast<const char*>(rec) + TMP_SITEI_HEAD + TMP_ITEM_SIZE * i, sizeof it);
  return it;
}

// Writes item i into a record buffer of at least tmp_sitei_size(i + 1) bytes.
inline void tmp_item_put(void* rec, int i, const TMP_ITEM& it) {
  std::memcpy(static_cast<char*>(rec) + TMP_SITEI_HEAD + TMP_ITEM_SIZE * i, &it, sizeof it);
}
