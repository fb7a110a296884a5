// Report selection and print order: the package settings of system kind 12,
// the rearrangement of the raw selection positions into report rows, the
// hand-off to the child programs, the own-printing flag and the print order.
#include <cstdio>
#include <cstring>

#include "dispatch.h"
#include "noviksys.h"
#include "novikwin.h"
#include "novrdb.h"
#include "novrps.h"
#include "novrsb.h"
#include "rv4100_state.h"

// Turns the ten selection values in g_sel_flg into the rows and flags that decide what is printed
// and in which order. get_unaiyo has to run first, because set_sel_flg picks its mapping by
// g_kkijyun, g_set7030 and g_set7040. set_sel_flg rewrites g_sel_flg in place, and
// jigyo_uchi_check and set_prt_flag read the rewritten rows together with the g_exec_ flags, so
// both must follow it. set_chohyo_jun needs g_kkijyun but not the selection.
int g_exec_mokuroku = 0;
int g_exec_uchi_bs = 0;
int g_exec_uchi_sz = 0;
short g_set7030 = 0;
short g_set7040 = 0;
int g_prt_flg = 0;
int g_chohyo_jun[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
DAT_KSTITLE* g_kstitle = nullptr;
int g_kstitle_cnt = 0;

namespace {

// Only the exact value 1 counts; another nonzero value reads as not selected.
bool selected(int row) {
  return g_sel_flg[row] == 1;
}

// A failed read is logged and gives 0, which the caller cannot tell from a stored 0.
short read_setting(short code) {
  DAT_UNAIYO rec;
  std::memset(&rec, 0, sizeof rec);
  int rc = RdbGetUNaiyo(&rec, code);
  if (rc != 0) {
    RcmPutLog("rv4100", "get_unaiyo", "RdbGetUNaiyo", rc);
    std::memset(&rec, 0, sizeof rec);
  }
  return rec.un_value;
}

// Report row of a title row's report kind, -1 for none.
int row_of_shurui(short shurui) {
  // Indexed by kind minus 11. The last two pairs are crossed: kind 17 gives row 7 and 18 row 6, 19
  // gives row 9 and 20 row 8.
  static const int rows[10] = {0, 1, 2, 3, 4, 5, 7, 6, 9, 8};
  if (shurui < 11 || shurui > 20) return -1;
  return rows[shurui - 11];
}

// "事業の内訳出力設定内容に不整合があります。" / "総括表／内訳表出力設定にて事業の設定を見直してください。"
const char MSG_JIGYO_1[] =
    "\x8e\x96\x8b\xc6\x82\xcc\x93\xe0\x96\xf3\x8f\x6f\x97\xcd\x90\xdd\x92\xe8\x93\xe0\x97\x65\x82\xc9\x95\x73"
    "\x90\xae\x8d\x87\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb7\x81\x42"
    "\n"
    "\x91\x8d\x8a\x87\x95\x5c\x81\x5e\x93\xe0\x96\xf3\x95\x5c\x8f\x6f\x97\xcd\x90\xdd\x92\xe8\x82\xc9\x82\xc4"
    "\x8e\x96\x8b\xc6\x82\xcc\x90\xdd\x92\xe8\x82\xf0\x8c\xa9\x92\xbc\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3"
    "\x82\xa2\x81\x42";

// "内訳表に出力しない事業が存在します。" / "総括表／内訳表出力設定にて事業の設定を見直してください。" /
// "処理を続行した場合、残高が正しく出力されない可能性があります。"
const char MSG_JIGYO_2[] =
    "\x93\xe0\x96\xf3\x95\x5c\x82\xc9\x8f\x6f\x97\xcd\x82\xb5\x82\xc8\x82\xa2\x8e\x96\x8b\xc6\x82\xaa\x91\xb6"
    "\x8d\xdd\x82\xb5\x82\xdc\x82\xb7\x81\x42"
    "\n"
    "\x91\x8d\x8a\x87\x95\x5c\x81\x5e\x93\xe0\x96\xf3\x95\x5c\x8f\x6f\x97\xcd\x90\xdd\x92\xe8\x82\xc9\x82\xc4"
    "\x8e\x96\x8b\xc6\x82\xcc\x90\xdd\x92\xe8\x82\xf0\x8c\xa9\x92\xbc\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3"
    "\x82\xa2\x81\x42"
    "\n"
    "\x8f\x88\x97\x9d\x82\xf0\x91\xb1\x8d\x73\x82\xb5\x82\xbd\x8f\xea\x8d\x87\x81\x41\x8e\x63\x8d\x82\x82\xaa"
    "\x90\xb3\x82\xb5\x82\xad\x8f\x6f\x97\xcd\x82\xb3\x82\xea\x82\xc8\x82\xa2\x89\xc2\x94\x5c\x90\xab\x82\xaa"
    "\x82\xa0\x82\xe8\x82\xdc\x82\xb7\x81\x42";

// "確  認"
const char CAP_KAKUNIN[] = "\x8a\x6d\x20\x20\x94\x46";

}  // namespace

void reset_select() {
  g_exec_mokuroku = g_exec_uchi_bs = g_exec_uchi_sz = 0;
  g_set7030 = g_set7040 = 0;
  g_prt_flg = 0;
  for (int& j : g_chohyo_jun) j = -1;
  g_kstitle = nullptr;
  g_kstitle_cnt = 0;
}

void get_unaiyo() {
  if (g_syskind != 12) return;
  // A failed read arrives as 0 and so ends up as 2 below.
  g_kkijyun = read_setting(4740);
  g_set7030 = read_setting(7030);
  g_set7040 = read_setting(7040);
  // Every later test (selection, child start, summary step, clean-up)
  // must see the same standard, so an odd value becomes 2 here once.
  if (g_kkijyun != 1 && g_kkijyun != 2) {
    RcmPutLog("rv4100", "get_unaiyo", "4740", g_kkijyun);
    g_kkijyun = 2;
  }
}

// Must run once per raw selection, since a second call would rearrange rows already moved: for
// kind 11 and program 5710, position 0 goes to row 1 and would then go on to row 2.
void set_sel_flg(int pgm_id) {
  int pos[10];
  // Rows are overwritten while their old values are still needed, so the mappings read from this
  // copy.
  std::memcpy(pos, g_sel_flg, sizeof pos);
  int* row = g_sel_flg;
  bool p57_58 = pgm_id == 5710 || pgm_id == 5810;

  if (g_syskind == 11) {
    if (p57_58) {
      row[0] = 0;
      for (int i = 1; i <= 6; ++i) row[i] = pos[i - 1];
      row[7] = 0;
      row[8] = pos[7];
      row[9] = pos[8];
    }
    return;
  }

  if (g_syskind == 12) {
    if (g_kkijyun == 1) {
      if (p57_58) {
        const int r[10] = {0, pos[3], pos[4], 0, pos[1], pos[0], pos[2], 0, pos[8], pos[9]};
        std::memcpy(row, r, sizeof r);
      } else {
        const int r[10] = {pos[0], pos[5], pos[6], 0, pos[2], pos[1], pos[3], pos[4], pos[8], pos[9]};
        std::memcpy(row, r, sizeof r);
      }
    } else {
      if (pgm_id == 6000) {
        // Positions 3 and 4 each end up in one place. With g_set7040 at 1, position 3 becomes row
        // 8 and g_exec_uchi_bs stays 0; otherwise row 8 is 0 and the flag takes the value.
        // g_set7030 steers position 4 between row 9 and g_exec_uchi_sz likewise.
        const int r[10] = {pos[0],
                           pos[7],
                           pos[8],
                           0,
                           pos[2],
                           pos[1],
                           0,
                           pos[6],
                           g_set7040 == 1 ? pos[3] : 0,
                           g_set7030 == 1 ? pos[4] : 0};
        std::memcpy(row, r, sizeof r);
        g_exec_mokuroku = pos[5];
        g_exec_uchi_bs = g_set7040 == 1 ? 0 : pos[3];
        g_exec_uchi_sz = g_set7030 == 1 ? 0 : pos[4];
        for (CHOHYO_TBL& t : chohyo_tbl) t.a_code[0] = t.a_code[1];
      } else {
        const int r[10] = {0, pos[3], pos[4], 0, pos[1], pos[0], 0, 0, pos[8], pos[9]};
        std::memcpy(row, r, sizeof r);
        g_exec_mokuroku = pos[2];
      }
      copy_func_b_to_a();
    }
    for (int i = 0; i < CHOHYO_ROWS; ++i) chohyo_tbl[i].ct_name = chohyo_name_12[i];
    return;
  }

  // Reached by kinds other than 11 and 12. Positions 4 to 6 move up one row, while rows 0 to 3, 8
  // and 9 keep their raw values.
  row[7] = p57_58 ? 0 : pos[6];
  row[6] = pos[5];
  row[5] = pos[4];
  row[4] = 0;
  for (int i = 0; i < CHOHYO_ROWS; ++i) chohyo_tbl[i].ct_name = chohyo_name_31[i];
}

void jigyo_uchi_check() {
  if (!(selected(8) || selected(9) || g_exec_uchi_bs == 1 || g_exec_uchi_sz == 1)) return;
  int rc = RcmChkJigyoUchi(g_hoid);
  // Result 1 only shows a message and carries on; result 2 lets the user end the process.
  if (rc == 1) {
    RsbShowMsg("", MSG_JIGYO_1);
  } else if (rc == 2) {
    if (WinMsgBox(nullptr, MSG_JIGYO_2, CAP_KAKUNIN, 0x131) == 2) LsExitProcess(1);
  }
}

void set_prt_flag() {
  g_prt_flg = 1;
  if (g_syskind == 31 && g_form_mode == 1) {
    bool other = false;
    for (int i = 0; i < 10; ++i)
      if (i != 5 && selected(i)) other = true;
    // Row 5 as the sole selection turns own printing off; an empty selection leaves it on.
    if (selected(5) && !other) g_prt_flg = 0;
  }
  if (g_syskind == 12 && g_kkijyun == 2) {
    if (g_exec_mokuroku == 1 || g_exec_uchi_bs == 1 || g_exec_uchi_sz == 1) {
      bool any = false;
      for (int i = 0; i < 10; ++i)
        if (selected(i)) any = true;
      // Work for the hand-off flags alone needs no own printing, so a selected row decides.
      g_prt_flg = any ? 1 : 0;
    } else {
      g_prt_flg = 1;
    }
  }
}

// Unknown kinds keep their place as -1 instead of closing up: kinds 11, 17, 25 give 0, 7, -1, and
// the rest stay -1.
void chohyo_jun_from_titles(const DAT_KSTITLE* rows, int count, int jun[10]) {
  for (int i = 0; i < 10; ++i) jun[i] = -1;
  for (int i = 0; i < count && i < 10; ++i) jun[i] = row_of_shurui(rows[i].qt_shurui);
}

void set_chohyo_jun() {
  if (g_syskind != 12) {
    for (int k = 0; k < 10; ++k) g_chohyo_jun[k] = k;
    return;
  }
  char ptr_text[PRT_NUMTEXT_LEN];
  char std_text[PRT_NUMTEXT_LEN];
  std::snprintf(ptr_text, sizeof ptr_text, "%d", g_ptrno);
  std::snprintf(std_text, sizeof std_text, "%d", g_kkijyun);
  // Only the first character of each text is passed, so this relies on a pattern of 0 to 9 and a
  // standard of 1 or 2.
  g_kstitle_cnt = get_title('0', ptr_text[0], &g_kstitle, std_text[0]);
  chohyo_jun_from_titles(g_kstitle, g_kstitle_cnt, g_chohyo_jun);
}
