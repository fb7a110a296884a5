// Print-condition records for the child tests.
#pragma once

#include <cstring>
#include <vector>

#include "sitei.h"

namespace child_test {

struct Item {
  short code;
  short index;
  int value;
  const char* text;
};

// A record of the items; the header claims stored_cnt items when it is not
// negative.
inline std::vector<unsigned char> sitei_record(int title, int hoid, const char* printer,
                                               const std::vector<Item>& items, int stored_cnt = -1) {
  std::vector<unsigned char> rec(tmp_sitei_size(static_cast<int>(items.size())), 0);
  TMP_SITEI head;
  std::memset(&head, 0, sizeof head);
  head.ts_cnt = static_cast<short>(stored_cnt >= 0 ? stored_cnt : static_cast<int>(items.size()));
  std::strncpy(head.ts_printer, printer, sizeof head.ts_printer - 1);
  head.ts_title_key = title;
  head.ts_hoid = hoid;
  std::memcpy(rec.data(), &head, sizeof head);
  for (size_t i = 0; i < items.size(); ++i) {
    TMP_ITEM it;
    std::memset(&it, 0, sizeof it);
    it.ti_code = items[i].code;
    it.ti_index = items[i].index;
    it.ti_value = items[i].value;
    if (items[i].text) std::memcpy(it.ti_text, items[i].text, std::strlen(items[i].text));
    tmp_item_put(rec.data(), static_cast<int>(i), it);
  }
  return rec;
}

}  // namespace child_test
