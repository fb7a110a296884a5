// The inventory print list on small fixture corporations: which statement
// lines, main accounts and sub-accounts it holds, the group marks and
// blanked amounts of the backwards pass, and the steps shared with the
// description-column inventory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lists_common.h"
#include "rv6440.h"

using namespace lists_test;
using novik::fixture::Corp;

namespace {

// A statement line of type "0", pattern "1".
struct L {
  int part;
  int jun;
  std::string code;
  std::string name;
  double k1 = 0;
  int michi = 0;
  std::string rison = "0";
  std::string out = "1";
  std::string outsen = "0";
  std::string oshokei = "0";
  std::string kaipage = "";
  int kind = 21;
  double k2 = 0;
};

std::string stmt(const L& l) {
  return "insert into dbr_kskamoku (qk_chohyo, qk_jun, qk_kscode, qk_rison, qk_name, qk_seisitu, qk_out, "
         "qk_michi, qk_outsen, qk_oshokei, qk_kaipage, qk_gakukak, qk_kingaku1, qk_kingaku2) values (" +
         std::to_string(l.part) + ", " + std::to_string(l.jun) + ", '" + l.code + "', '" + l.rison + "', '" +
         l.name + "', " + std::to_string(l.kind) + ", '" + l.out + "', " + std::to_string(l.michi) + ", '" +
         l.outsen + "', '" + l.oshokei + "', '" + l.kaipage + "', 3, " + std::to_string(l.k1) + ", " +
         std::to_string(l.k2) + ");\n";
}

// Description flag "0" on a note (the shared helper writes "1").
std::string plain_note(const std::string& kmcode, const std::string& kscode) {
  return "update dbr_kszteki set qz_tekiflg = '0' where qz_kmcode = '" + kmcode + "' and qz_kscode = '" +
         kscode + "';\n";
}

class List : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fx.ok()) << fx.error();
    g_syskind = 11;
    g_kkijyun = 1;
    g_kikan = 12;
  }
  void TearDown() override {
    rv6440::free_mokuroku(inv);
    free_shuzai();
    free_hozai();
    RdbRelease();
  }
  void exec(const std::string& sql) { ASSERT_TRUE(fx.exec("ofc01", sql)) << fx.error(); }
  // The library's lists as the driver builds them, then the print list.
  void build(int retsu = 1, int l0 = 1, int l1 = 1) {
    rv6440::free_mokuroku(inv);
    RdbRelease();
    ASSERT_EQ(RdbConnect(Corp::name("ofc01").c_str()), 0);
    tekiyo_tenkai("dbdcm", "ofc01@fx", 0, 1, 5010, nullptr, 0);
    set_zandaka("ofc01@fx");
    inv.ofc = "ofc01@fx";
    inv.pattern = "1";
    inv.kingaku_retsu = retsu;
    inv.sen_level0 = l0;
    inv.sen_level1 = l1;
    inv.main41 = inv.main_other = inv.sub41 = inv.sub_other = 0;
    rv6440::kszteki_tenkai(inv, "0");
  }
  // "level:code[/scode]" of every line.
  std::vector<std::string> shape() const {
    std::vector<std::string> out;
    for (int i = 0; i < inv.count; ++i) {
      const DAT_MOKUROKU& m = inv.list[i];
      std::string s = std::string(m.mk_level) + ":" + m.mk_code;
      if (m.mk_scode[0]) s += std::string("/") + m.mk_scode;
      out.push_back(s);
    }
    return out;
  }
  const DAT_MOKUROKU& line(const std::string& level, const std::string& code,
                           const std::string& scode = "") const {
    for (int i = 0; i < inv.count; ++i)
      if (level == inv.list[i].mk_level && code == inv.list[i].mk_code && scode == inv.list[i].mk_scode)
        return inv.list[i];
    ADD_FAILURE() << "no line " << level << ":" << code;
    static DAT_MOKUROKU none{};
    return none;
  }
  Corp fx;
  rv6440::Inventory inv;
};

TEST_F(List, OutputLevelsChooseTheLinesAndTheCounters) {
  exec(stmt({41, 1, "L1", "L1", 170}) + note(41, "0", "L1", "", "2", "L1 note") +
       stmt({41, 2, "L2", "L2", 40}) + note(41, "0", "L2", "", "1", "L2 alone") +
       stmt({41, 3, "L3", "L3", 9, 0, "0", "0"}) + main_account("M1", "M1", 1) + main_account("M2", "M2", 2) +
       main_account("M3", "M3", 3) + main_account("M4", "M4", 4) + main_account("M5", "M5", 5) +
       main_account("M6", "M6", 6) + account(41, "L1", "M1") + account(41, "L1", "M2") +
       account(41, "L1", "M3") + account(41, "L1", "M4") + account(41, "L2", "M5") + account(41, "L3", "M6") +
       note(41, "1", "M1", "", "4", "M1 note") + note(41, "1", "M3", "", "1", "") +
       note(41, "1", "M4", "", "2", "") + sub_account("M1", "S1", "S1") + sub_account("M1", "S2", "S2") +
       sub_account("M1", "S3", "S3") + note(41, "2", "M1", "S2", "2", "") +
       note(41, "2", "M1", "S3", "4", "") + balance(1, "M1", "", 0, 100, 0) + balance(1, "M2", "", 0, 50, 0) +
       balance(1, "M3", "", 0, 70, 0) + balance(1, "M5", "", 0, 40, 0) + balance(1, "M6", "", 0, 9, 0) +
       balance(2, "M1", "S1", 0, 10, 0) + balance(2, "M1", "S2", 0, 5, 0));
  build();
  EXPECT_EQ(shape(), (std::vector<std::string>{"0:L1", "1:M1", "2:M1/S1", "1:M2", "0:L2"}));
  EXPECT_EQ(inv.main41, 2);
  EXPECT_EQ(inv.sub41, 1);
  EXPECT_EQ(inv.main_other + inv.sub_other, 0);
  // the closing line after the last line is all zero
  ASSERT_GT(inv.capacity, inv.count);
  ASSERT_NE(inv.list[inv.count].mk_kszteki, nullptr);
  EXPECT_EQ(inv.list[inv.count].mk_kszteki->qk_chohyo, 0);
  EXPECT_STREQ(inv.list[inv.count].mk_kszteki->qk_kscode, "");
  EXPECT_EQ(inv.list[inv.count].mk_chohyo, 0);

  const DAT_MOKUROKU& m1 = line("1", "M1");
  EXPECT_DOUBLE_EQ(m1.mk_kingaku, 100);
  EXPECT_STREQ(m1.mk_outflg, "4");
  EXPECT_STREQ(m1.mk_tekiyo, "M1 note");
  EXPECT_STREQ(line("1", "M2").mk_outflg, "3");  // no note of its own
  const DAT_MOKUROKU& s1 = line("2", "M1", "S1");
  EXPECT_DOUBLE_EQ(s1.mk_kingaku, 10);
  EXPECT_STREQ(s1.mk_outflg, "0");
  // every account line points to the statement line it stands under
  EXPECT_EQ(s1.mk_kszteki, line("0", "L1").mk_kszteki);
  EXPECT_STREQ(s1.mk_kszteki->qk_kscode, "L1");
  EXPECT_STREQ(line("0", "L1").mk_tekiyo, "L1 note");
  // the library's account lists are gone after the build
  EXPECT_EQ(get_shuzai_ptr(), nullptr);
  EXPECT_EQ(get_hojo_ptr(), nullptr);
}

// One fixture for the backwards pass, the indents and the twin names.
class Marks : public List {
 protected:
  void SetUp() override {
    List::SetUp();
    exec(
        // a group with details: L1, its main account, its sub-account
        stmt({41, 1, "A1", "L1", 100, 2, "0", "1", "2", "1", "K1", 21, 100}) +
        note(41, "0", "A1", "", "2", "") + main_account("111", "M1", 1) + account(41, "A1", "111") +
        note(41, "1", "111", "", "4", "") + plain_note("111", "") + sub_account("111", "001", "S1") +
        balance(1, "111", "", 0, 100, 0) + balance(2, "111", "001", 0, 100, 0) +
        // centred line: its account's indent is raised past 99
        stmt({41, 2, "A2", "L2", 30, 99}) + main_account("112", "M2", 2) + account(41, "A2", "112") +
        balance(1, "112", "", 0, 30, 0) +
        // description flag "1": the account keeps the line's indent
        stmt({41, 3, "A3", "L3", 20, 2}) + main_account("113", "M3", 3) + account(41, "A3", "113") +
        note(41, "1", "113", "", "2", "desc") + balance(1, "113", "", 0, 20, 0) +
        // negative amounts with and without a twin
        stmt({41, 4, "A4", "Own4", -500, 0, "1"}) + stmt({41, 4, "A4", "Twin4", 0, 0, "2"}) +
        stmt({41, 5, "A5", "Own5", -300, 0, "1"}) + stmt({41, 6, "A6", "Own6", -10, 0, "0"}) +
        // a total line with an account under it is never blanked
        stmt({42, 1, "B1", "T1", 10, 0, "0", "1", "1", "1", "", 71}) + main_account("211", "M4", 4) +
        account(42, "B1", "211") + balance(1, "211", "", 0, 10, 0) +
        // a note row
        stmt({51, 1, "7", "N1", 0, 0, "0", "1", "3", "1", "KN", 81}));
  }
};

TEST_F(Marks, BackwardsPassIndentsAndTwins) {
  build(1, 2, 2);
  EXPECT_EQ(shape(), (std::vector<std::string>{"0:A1", "1:111", "2:111/001", "0:A2", "1:112", "0:A3", "1:113",
                                               "0:A4", "0:A5", "0:A6", "0:B1", "1:211", "0:7"}));
  const DAT_MOKUROKU& l1 = line("0", "A1");
  const DAT_MOKUROKU& m1 = line("1", "111");
  const DAT_MOKUROKU& s1 = line("2", "111", "001");
  // heading lines with details lose their amount; the detail keeps it
  struct {
    const DAT_MOKUROKU* m;
    const char* gakuout;
    short gakukak;
    const char* outsen;
    const char* oshokei;
    const char* kaipage;
  } want[] = {
      {&l1, "0", 0, "0", "0", ""},
      {&m1, "0", 0, "0", "0", ""},
      {&s1, "1", 3, "2", "1", "K1"},  // the group's last line carries L1's marks
  };
  for (auto& w : want) {
    EXPECT_STREQ(w.m->mk_gakuout, w.gakuout) << w.m->mk_code << w.m->mk_scode;
    EXPECT_EQ(w.m->mk_gakukak, w.gakukak) << w.m->mk_code << w.m->mk_scode;
    EXPECT_STREQ(w.m->mk_outsen, w.outsen) << w.m->mk_code << w.m->mk_scode;
    EXPECT_STREQ(w.m->mk_oshokei, w.oshokei) << w.m->mk_code << w.m->mk_scode;
    EXPECT_STREQ(w.m->mk_kaipage, w.kaipage) << w.m->mk_code << w.m->mk_scode;
  }
  // a line followed by another statement line keeps its amount
  EXPECT_STREQ(line("0", "A6").mk_gakuout, "1");
  // kind 71 with an account under it keeps its amount
  EXPECT_STREQ(line("0", "B1").mk_gakuout, "1");
  EXPECT_STREQ(line("1", "211").mk_gakuout, "1");

  // indents: +2 and +4 with description flag "0"; flag "1" keeps the line's
  EXPECT_EQ(l1.mk_michi, 2);
  EXPECT_EQ(m1.mk_michi, 4);
  EXPECT_EQ(s1.mk_michi, 6);
  EXPECT_EQ(line("1", "112").mk_michi, 101);
  EXPECT_EQ(line("1", "113").mk_michi, 2);

  // twin names: only a line with a variant and a negative amount
  EXPECT_STREQ(line("0", "A4").mk_name, "Twin4");
  EXPECT_DOUBLE_EQ(line("0", "A4").mk_kingaku, -500);
  EXPECT_STREQ(line("0", "A5").mk_name, "Own5");
  EXPECT_STREQ(line("0", "A6").mk_name, "Own6");
  std::string log = fx.log_text();
  EXPECT_NE(log.find("rv6440\tkszteki_tenkai\tRdbGetKsKamoku2"), std::string::npos) << log;

  // the note row has a statement record of its own, with its own marks
  const DAT_MOKUROKU& n1 = line("0", "7");
  EXPECT_EQ(n1.mk_chohyo, 51);
  ASSERT_NE(n1.mk_kszteki, nullptr);
  EXPECT_EQ(n1.mk_kszteki, &inv.notes[0]);
  EXPECT_EQ(n1.mk_kszteki->qk_seisitu, 81);
  EXPECT_STREQ(n1.mk_kszteki->qz_outflg, "");
  EXPECT_STREQ(n1.mk_outflg, "1");
  EXPECT_STREQ(n1.mk_tekiflg, "0");
  EXPECT_STREQ(n1.mk_outsen, "3");
  EXPECT_STREQ(n1.mk_kaipage, "KN");
  EXPECT_EQ(inv.main41, 3);
  EXPECT_EQ(inv.main_other, 1);
}

TEST_F(Marks, AmountRulesAndColumnSets) {
  // rules other than 2 blank nothing
  build(1, 1, 1);
  for (int i = 0; i < inv.count; ++i) EXPECT_STREQ(inv.list[i].mk_gakuout, "1") << i;
  // only the level-1 rule: the main account with a sub-account is blanked
  build(1, 1, 2);
  EXPECT_STREQ(line("0", "A1").mk_gakuout, "1");
  EXPECT_STREQ(line("1", "111").mk_gakuout, "0");
  EXPECT_STREQ(line("1", "112").mk_gakuout, "1");
  // with any set other than 1 no group total is flagged
  for (int retsu : {0, 2, 3}) {
    build(retsu, 2, 2);
    for (int i = 0; i < inv.count; ++i) EXPECT_STREQ(inv.list[i].mk_oshokei, "0") << retsu << " " << i;
    EXPECT_STREQ(line("2", "111", "001").mk_outsen, "2");
  }
}

TEST_F(List, SubAccountsOnceUnderEachLineOfAMainAccountInTwoLines) {
  exec(stmt({41, 1, "A1", "L1", 100}) + stmt({41, 2, "A2", "L2", 100}) + main_account("111", "M1", 1) +
       account(41, "A1", "111") + account(41, "A2", "111") + note(41, "1", "111", "", "4", "") +
       sub_account("111", "001", "S1") + sub_account("111", "002", "S2") + balance(1, "111", "", 0, 100, 0) +
       balance(2, "111", "001", 0, 60, 0) + balance(2, "111", "002", 0, 40, 0));
  build();
  EXPECT_EQ(shape(), (std::vector<std::string>{"0:A1", "1:111", "2:111/001", "2:111/002", "0:A2", "1:111",
                                               "2:111/001", "2:111/002"}));
  EXPECT_LE(inv.count + 1, inv.capacity);
  EXPECT_EQ(inv.sub41, 4);
}

TEST_F(List, FailedNoteRowsAndEmptySources) {
  // nothing at all: only the closing line
  build();
  EXPECT_EQ(inv.count, 0);
  ASSERT_NE(inv.list, nullptr);
  ASSERT_NE(inv.list[0].mk_kszteki, nullptr);
  EXPECT_EQ(inv.list[0].mk_kszteki->qk_seisitu, 0);
  // without a connection every source fails: logged, nothing built
  rv6440::free_mokuroku(inv);
  RdbRelease();
  fx.clear_log();
  rv6440::kszteki_tenkai(inv, "0");
  EXPECT_EQ(inv.count, 0);
  EXPECT_NE(fx.log_text().find("rv6440\tkszteki_tenkai\tRsbKsTenkai2"), std::string::npos) << fx.log_text();
}

// ---- the shared steps alone ---------------------------------------------------

// A stand-in store: every main account gets one continuation line.
int store_with_rest(rv6440::Inventory& inv, int i, const char* tekiyo, const char*) {
  std::snprintf(inv.list[i].mk_tekiyo, sizeof inv.list[i].mk_tekiyo, "%s", tekiyo);
  if (std::strcmp(inv.list[i].mk_level, "1") != 0) return 0;
  const DAT_KSZTEKI* rec = inv.list[i].mk_kszteki;
  short part = inv.list[i].mk_chohyo;
  int j = rv6440::add_line(inv);  // may move the list
  if (j < 0) return 0;
  DAT_MOKUROKU& c = inv.list[j];
  c.mk_chohyo = part;
  std::strcpy(c.mk_level, "9");
  std::strcpy(c.mk_tekiyo, "rest");
  std::strcpy(c.mk_outsen, "0");
  std::strcpy(c.mk_oshokei, "0");
  c.mk_kszteki = rec;
  return 1;
}
int tight(int sources) {
  return sources;  // grows at once
}
short keep99(short michi, int level, const char*) {
  return michi == 99 ? michi : static_cast<short>(michi + 2 * level);
}
const rv6440::ListHooks kStandIn = {tight, store_with_rest, keep99, true};

TEST_F(Marks, HooksOfTheDescriptionColumnInventory) {
  inv.hooks = &kStandIn;
  inv.module = "rv6840";
  build(1, 2, 2);
  EXPECT_EQ(shape(),
            (std::vector<std::string>{"0:A1", "1:111", "9:", "2:111/001", "0:A2", "1:112", "9:", "0:A3",
                                      "1:113", "9:", "0:A4", "0:A5", "0:A6", "0:B1", "1:211", "9:", "0:7"}));
  // a continuation line follows its line, shares its statement record and
  // counts with it
  EXPECT_EQ(inv.list[2].mk_kszteki, inv.list[1].mk_kszteki);
  EXPECT_STREQ(inv.list[2].mk_tekiyo, "rest");
  EXPECT_EQ(inv.main41, 6);
  EXPECT_EQ(inv.main_other, 2);
  EXPECT_LT(inv.count, inv.capacity);
  // indents by the module's rule
  EXPECT_EQ(line("1", "112").mk_michi, 99);
  EXPECT_EQ(line("2", "111", "001").mk_michi, 6);
  // group-start marks: the later group's first line when its statement line
  // has a rule or the group before has "2"; never a total flag
  for (int i = 0; i < inv.count; ++i) EXPECT_STREQ(inv.list[i].mk_oshokei, "0") << i;
  EXPECT_STREQ(inv.list[0].mk_outsen, "0");      // the first group never
  EXPECT_STREQ(line("0", "A2").mk_outsen, "1");  // after A1's "2"
  EXPECT_STREQ(line("0", "A3").mk_outsen, "0");
  EXPECT_STREQ(line("0", "B1").mk_outsen, "1");  // its own rule "1"
  EXPECT_STREQ(line("0", "7").mk_outsen, "1");   // its own rule "3"
  EXPECT_STREQ(line("2", "111", "001").mk_kaipage, "K1");
  // a continuation line is never blanked and leaves the next level alone:
  // the main account before it still has its sub-account after it
  EXPECT_STREQ(line("1", "111").mk_gakuout, "0");
  EXPECT_STREQ(inv.list[2].mk_gakuout, "");
  std::string log = fx.log_text();
  EXPECT_NE(log.find("rv6840\tkszteki_tenkai\tRdbGetKsKamoku2"), std::string::npos) << log;
}

TEST(InventorySteps, PassSelection) {
  DAT_MOKUROKU lines[5] = {};
  short parts[4] = {41, 41, 42, 51};
  for (int i = 0; i < 4; ++i) lines[i].mk_chohyo = parts[i];
  rv6440::Inventory inv;
  inv.list = lines;
  inv.count = 4;
  struct {
    int mask, first, count;
  } cases[] = {{0x800, 0, 2}, {0x3000, 2, 2}, {0x3800, 0, 4}, {0x1000, 0, 0}, {0, 0, 0}};
  for (auto& c : cases) {
    inv.pass_mask = c.mask;
    EXPECT_EQ(rv6440::sel_kskamoku(inv), c.count) << c.mask;
    EXPECT_EQ(inv.pass_first, c.first) << c.mask;
    EXPECT_EQ(inv.pass_count, c.count) << c.mask;
  }
  // no liabilities and no notes: the tail pass is empty
  inv.count = 2;
  inv.pass_mask = 0x3000;
  EXPECT_EQ(rv6440::sel_kskamoku(inv), 0);
  inv.list = nullptr;
  inv.count = 0;
}

TEST(InventorySteps, OverflowQuestionConditionsAndNames) {
  rv6440::Inventory inv;
  const std::string assets = sj("財産目録　資産の部"), liab = sj("財産目録　負債の部");
  struct {
    int split, mask, main41, sub_other;
    bool asks;
    std::string name;
  } cases[] = {
      {1, 0x3800, 0, 0, true, "R"},    {1, 0x3800, 1, 0, false, "R"}, {1, 0x3800, 0, 1, false, "R"},
      {0, 0x3800, 0, 0, false, "R"},   {3, 0x3800, 0, 0, false, "R"}, {2, 0x800, 0, 1, true, assets},
      {2, 0x800, 1, 0, false, assets}, {2, 0x3000, 1, 0, true, liab}, {2, 0x3000, 0, 1, false, liab},
  };
  for (auto& c : cases) {
    inv.pass_mask = c.mask;
    inv.main41 = c.main41;
    inv.sub_other = c.sub_other;
    EXPECT_EQ(rv6440::over_may_ask(inv, c.split), c.asks) << c.split << " " << c.mask;
    EXPECT_EQ(rv6440::over_name(inv, c.split, "R"), c.name) << c.split << " " << c.mask;
  }
}

}  // namespace
