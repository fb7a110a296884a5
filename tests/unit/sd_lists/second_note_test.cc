// Second-note mode (system kind 12, setting 4740 = 2) decides the note
// queries at their first prepare, so it runs in a process of its own.
#include "lists_common.h"

using namespace lists_test;
using novik::fixture::Corp;

TEST(SecondNote, NotesCarryTheirSecondText) {
  Corp fx;
  ASSERT_TRUE(fx.ok()) << fx.error();
  g_syskind = 12;
  g_kkijyun = 2;
  g_kikan = 12;
  ASSERT_TRUE(fx.exec(
      "ofc01", line(41, 1, "A1", 21, "普通預金") + note(41, "0", "A1", "", "3", "第一", "第二") +
                   main_account("112", "普通預金", 1) + account(41, "A1", "112") +
                   sub_account("112", "001", "口座") + note(41, "1", "112", "", "4", "科目一", "科目二") +
                   note(41, "2", "112", "001", "4", "補助一", "補助二  ")));
  ASSERT_EQ(RdbConnect(Corp::name("ofc01").c_str()), 0);
  DAT_KSZTEKI* lines = nullptr;
  ASSERT_EQ(Dba_kszteki_tenkai("ofc01@fx", "0", "1", &lines), 1);
  EXPECT_EQ(std::string(lines[0].qz_tekiyo2), sj("第二"));
  tekiyo_tenkai("dbdcm", "ofc01@fx", 0, 1, 5070, nullptr, 0);
  ASSERT_EQ(get_shuzai_cnt(), 1);
  EXPECT_EQ(std::string(get_shuzai_ptr()[0].qz_tekiyo2), sj("科目二"));
  ASSERT_EQ(get_hojo_cnt(), 1);
  set_hojo_tekiyo(0);
  // the second text is kept as stored, trailing blanks and all
  EXPECT_EQ(std::string(get_hojo_ptr()[0].qz_tekiyo2), sj("補助二  "));
  free_kszteki();
  free_shuzai();
  free_hozai();
  RdbRelease();
}
