// Print conditions: the TMP_SITEI record that the calling program left in
// the temporary parameter store, applied over the defaults.
#include <climits>
#include <cstring>

#include "noviksys.h"
#include "novrsb.h"
#include "rv4100_state.h"

short g_word_a = 0;
short g_word_b = 0;
char g_printer[SITEI_PRINTER_LEN] = "";
int g_title_key = 0;
char g_from_date[SITEI_DATE_LEN] = "";
char g_to_date[SITEI_DATE_LEN] = "";
int g_item1130 = 0;
int g_kingaku_retsu = 0;
int g_sen_level0 = 0;
int g_sen_level1 = 0;
char g_dest[SITEI_DEST_LEN] = "";
int g_ptrno = 0;
short g_ptr_item = 0;
int g_ptr_value = 0;
int g_sel_flg[10] = {};
int g_yosan_flg = 0;
int g_item4220 = 0;
int g_variant_flg = 0;
int g_item4260 = 0;
int g_item4700 = 0;
int g_form_mode = 0;
int g_retsu_sitei = 0;
int g_item8400 = 0;
int g_item8410 = 0;

namespace {

void set_defaults() {
  g_yosan_flg = 1;
  g_item4220 = 10;
  g_form_mode = 2;
  g_retsu_sitei = 1;
  g_item4700 = 2;
  g_item8410 = 2;
  g_item8400 = 2;
}

void apply_item(const TMP_ITEM& it) {
  switch (it.ti_code) {
    case 230:
      g_kikan = it.ti_value;
      break;
    case 530:
      // The 12-byte field need not be terminated; at most 8 characters count.
      if (it.ti_index == 0) sd_copy_n(g_from_date, sizeof g_from_date, it.ti_text, 8);
      if (it.ti_index == 1) sd_copy_n(g_to_date, sizeof g_to_date, it.ti_text, 8);
      break;
    case 1130:
      g_item1130 = it.ti_value;
      break;
    case 2010:
      g_kingaku_retsu = it.ti_value;
      break;
    case 2020:
      g_sen_level0 = it.ti_value;
      break;
    case 2030:
      g_sen_level1 = it.ti_value;
      break;
    case 3200:
      sd_fcopy(g_dest, it.ti_value == 1 ? "DISPLAY" : "PRINTER");
      break;
    case 4170:
      g_ptrno = it.ti_value;
      g_ptr_item = 4170;
      g_ptr_value = it.ti_value;
      break;
    case 4250:
      // Saturated: a value this large is refused below anyway.
      g_ptrno = it.ti_value > INT_MAX - 3 ? INT_MAX : it.ti_value + 3;
      g_ptr_item = 4250;
      g_ptr_value = it.ti_value;
      break;
    case 4200:
    case 4280:
    case 5010:
    case 5310:
    case 5320:
    case 5330:
    case 8380:
    case 8390:
      if (it.ti_index >= 0 && it.ti_index <= 9) g_sel_flg[it.ti_index] = it.ti_value;
      break;
    case 4210:
    case 5020:
      g_yosan_flg = it.ti_value;
      break;
    case 4220:
      g_item4220 = it.ti_value;
      break;
    case 4240:
    case 5030:
      g_variant_flg = it.ti_value;
      break;
    case 4260:
      g_item4260 = it.ti_value;
      break;
    case 4700:
      g_item4700 = it.ti_value;
      break;
    case 4940:
      g_form_mode = it.ti_value;
      break;
    case 8370:
      g_retsu_sitei = it.ti_value;
      break;
    case 8400:
      g_item8400 = it.ti_value;
      break;
    case 8410:
      g_item8410 = it.ti_value;
      break;
    default:
      break;
  }
}

}  // namespace

void reset_sitei() {
  g_word_a = g_word_b = 0;
  g_printer[0] = '\0';
  g_title_key = 0;
  g_hoid = 0;
  g_kikan = 0;
  g_from_date[0] = g_to_date[0] = '\0';
  g_item1130 = g_kingaku_retsu = g_sen_level0 = g_sen_level1 = 0;
  g_dest[0] = '\0';
  g_ptrno = 0;
  g_ptr_item = 0;
  g_ptr_value = 0;
  std::memset(g_sel_flg, 0, sizeof g_sel_flg);
  g_yosan_flg = g_item4220 = g_variant_flg = g_item4260 = g_item4700 = 0;
  g_form_mode = g_retsu_sitei = g_item8400 = g_item8410 = 0;
}

bool apply_sitei(const void* rec, int size) {
  if (rec == nullptr || size < TMP_SITEI_HEAD) {
    set_defaults();
    return false;
  }
  TMP_SITEI head;
  std::memcpy(&head, rec, sizeof head);
  sd_copy_n(g_printer, sizeof g_printer, head.ts_printer, sizeof head.ts_printer);
  g_title_key = head.ts_title_key;
  g_hoid = head.ts_hoid;
  g_word_a = head.ts_word_a;
  g_word_b = head.ts_word_b;

  set_defaults();

  int n = head.ts_cnt;
  if (n < 0) {
    // No count of items: as unreadable as a short record.
    RcmPutLog("rv4100", "get_sitei", "TMP_SITEI", n);
    return false;
  }
  int room = (size - TMP_SITEI_HEAD) / TMP_ITEM_SIZE;
  if (n > room) {
    // Never read past the stored record.
    RcmPutLog("rv4100", "get_sitei", "TMP_SITEI", n);
    n = room;
  }
  for (int i = 0; i < n; ++i) apply_item(tmp_item_at(rec, i));

  return true;
}

bool sitei_pattern_ok() {
  // The pattern goes on as a one-character text: the statement service and
  // the programs would read different patterns from "10".
  if (g_ptrno >= 0 && g_ptrno <= 9) return true;
  RcmPutLog("rv4100", "get_sitei", "pattern", g_ptrno);
  return false;
}

void get_sitei(const char* key) {
  int size = 0;
  const void* rec = nullptr;
  if (LsGetTempSize(key, &size) == 0) rec = LsGetTemp(key);
  if (!apply_sitei(rec, size)) {
    RcmPutLog("rv4100", "get_sitei", "LsGetTemp", 0);
    // Without print conditions there is nothing sound to print.
    LsExitProcess(2);
  }
  // A bad print condition: nothing is connected or printed.
  if (!sitei_pattern_ok()) LsExitProcess(2);
}
