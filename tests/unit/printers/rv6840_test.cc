// The description-column inventory on small fixture corporations, read
// back from the print trace: continuation lines, the fitting on its
// 37-line page, the items and rules of a line, the backwards-pass rule and
// the declined question.
#include "rv6840.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lists_common.h"
#include "novikprt.h"
#include "novrdb.h"
#include "prt_param.h"
#include "statement_data.h"
#include "trace_calls.h"
#include "trace_read.h"

namespace tr = novik::trace;
using namespace lists_test;
using novik::fixture::Corp;

namespace {

// A statement line with the fields the printer reads.
struct L {
  int part;
  int jun;
  std::string code;
  std::string name;
  int kind = 41;
  double k1 = 1000;
  int michi = 0;
  std::string outsen = "0";
  std::string ami = "0";
  std::string sen = "0";
  int level = 3;
};

std::string stmt(const L& l) {
  return "insert into dbr_kskamoku (qk_chohyo, qk_jun, qk_kscode, qk_name, qk_seisitu, qk_golevel, qk_out, "
         "qk_gakuout, qk_michi, qk_outsen, qk_ami, qk_sen, qk_kingaku1) values (" +
         std::to_string(l.part) + ", " + std::to_string(l.jun) + ", '" + l.code + "', '" + l.name + "', " +
         std::to_string(l.kind) + ", " + std::to_string(l.level) + ", '1', '1', " + std::to_string(l.michi) +
         ", '" + l.outsen + "', '" + l.ami + "', '" + l.sen + "', " + std::to_string(l.k1) + ");\n";
}

std::string rep(int n, const char* unit = "あ") {
  std::string s;
  for (int i = 0; i < n; ++i) s += unit;
  return s;
}
// A text w columns wide: a half-width letter, then double-byte characters
// (and a letter when w is even), so that 41 columns fall on a character.
std::string cols(int w) {
  return "a" + rep((w - 1) / 2) + ((w - 1) % 2 ? "a" : "");
}

class Rv6840 : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fx.ok()) << fx.error();
    trace_ = fx.dir() + "/trace.jsonl";
    setenv("NOVIK_PRINT_TRACE", trace_.c_str(), 1);
    exec(
        "insert into dbr_ksshuptr (qp_type, qp_ptrcode, qp_name) values ('0', '1', 'p1');"
        "insert into dbr_kstitle (qt_type, qt_ptrcode, qt_shurui, qt_kkijyun, qt_title) values "
        "('0', '1', 18, '2', '財産目録');");
    g_syskind = 12;
    g_kkijyun = 2;
    g_kikan = 12;
  }
  void TearDown() override {
    PrtEnd();
    RdbRelease();
    unsetenv("NOVIK_PRINT_TRACE");
    unsetenv("NOVIK_ANSWERS");
  }
  void exec(const std::string& sql) { ASSERT_TRUE(fx.exec("ofc01", sql)) << fx.error() << sql; }
  void setting(int code, int value) { exec(printers_test::setting_sql(code, value)); }
  int run(int split = 0) {
    setting(4500, split);
    EXPECT_EQ(RdbConnect(Corp::name("ofc01").c_str()), 0);
    tekiyo_tenkai("dbdcm", "ofc01@fx", 0, 1, 0, nullptr, 0);
    set_zandaka("ofc01@fx");
    PrtInit();
    PRT_JOB_INFO info{4, 2, "DISPLAY", 0, "0", "", 0};
    PrtOpenJob(&info);
    PRT_PARAM pp{};
    pp.pp_ofc = const_cast<char*>("ofc01@fx");
    pp.pp_ckaisha.ck_syskind = 12;
    std::strcpy(pp.pp_hojin.hn_name, "CORP");
    pp.pp_pbksout.pb_kamoku = 30;
    pp.pp_pbksout.pb_goukei = 30;
    std::strcpy(pp.pp_type, "0");
    std::strcpy(pp.pp_ptrcode, "1");
    pp.pp_chohyo_mask = 0x3800;
    pp.pp_shurui = 18;
    pp.a_code = 4500;
    pp.pp_chohyo_name = name_;
    PRT_CHOHYO pc{};
    pc.pc_chohyo_cd = 5110;
    char from[] = "20240401", to[] = "20250331";
    return rv6840_main(&pp, &pc, from, to);
  }
  std::vector<tr::Record> recs(const std::string& call) const { return printers_test::calls(trace_, call); }
  // A new trace file for the next run.
  void fresh() {
    trace_ = fx.dir() + "/trace" + std::to_string(++traces_) + ".jsonl";
    setenv("NOVIK_PRINT_TRACE", trace_.c_str(), 1);
  }
  std::vector<tr::Record> body(double x) const {
    std::vector<tr::Record> out;
    for (auto& r : recs("moji"))
      if (tr::num(r, "x") == x && tr::num(r, "dy") > 1100) out.push_back(r);
    return out;
  }
  Corp fx;
  std::string trace_;
  int traces_ = 0;
  char name_[16] = "INV";
};

// One part-41 line whose note has both texts.
TEST_F(Rv6840, ContinuationLines) {
  struct Case {
    int w1, w2;
    std::vector<std::string> first, second;  // the texts at x 65 and 106, line by line
  } cases[] = {
      {50, 10, {cols(41), rep(4) + "a"}, {cols(10), ""}},
      {41, 41, {cols(41)}, {cols(41)}},
      {82, 10, {cols(41), rep(20) + "a"}, {cols(10), ""}},
      {100, 10, {cols(41), rep(20), rep(9) + "a"}, {cols(10), "", ""}},
      {10, 56, {cols(10), ""}, {cols(41), rep(7) + "a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w1) + "/" + std::to_string(c.w2));
    ASSERT_TRUE(fx.exec("ofc01", "delete from dbr_kskamoku; delete from dbr_kszteki;"));
    fresh();
    exec(stmt({41, 1, "L1", "土地", 41, 500}) + note(41, "0", "L1", "", "1", cols(c.w1), cols(c.w2)));
    fresh();
    run();
    std::vector<std::string> t1, t2;
    for (auto& r : body(65)) t1.push_back(tr::str(r, "text"));
    for (auto& r : body(106)) t2.push_back(tr::str(r, "text"));
    EXPECT_EQ(t1, c.first);
    EXPECT_EQ(t2, c.second);
    // the name and the amount only on the line itself
    int names = 0, amounts = 0;
    for (auto& r : recs("moji")) {
      if (tr::str(r, "text") == "土地") ++names;
      if (tr::str(r, "text").find("500") != std::string::npos) ++amounts;
    }
    EXPECT_EQ(names, 1);
    EXPECT_EQ(amounts, 1);
    PrtEnd();
    RdbRelease();
  }
}

TEST_F(Rv6840, FittingOnThirtySevenLines) {
  struct Case {
    int lines;      // statement lines of section 41
    int continued;  // of which with a continuation line
    int pages;
    bool page_number;
  } cases[] = {{32, 5, 1, false}, {33, 5, 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    ASSERT_TRUE(fx.exec("ofc01", "delete from dbr_kskamoku; delete from dbr_kszteki;"));
    std::string sql;
    for (int i = 0; i < c.lines; ++i) {
      std::string code = "L" + std::to_string(i);
      sql += stmt({41, i + 1, code, "N" + std::to_string(i)});
      sql += note(41, "0", code, "", "1", i < c.continued ? cols(60) : "");
    }
    exec(sql);
    fresh();
    run();
    PrtEnd();
    EXPECT_EQ(static_cast<int>(recs("newpage").size()), c.pages) << "pages ejected";
    bool number = false;
    for (auto& r : recs("moji"))
      if (tr::num(r, "x") == 161 && tr::num(r, "num") == 1) number = true;
    EXPECT_EQ(number, c.page_number);
    RdbRelease();
  }
  // 20 lines stretch over the 37 body lines
  ASSERT_TRUE(fx.exec("ofc01", "delete from dbr_kskamoku; delete from dbr_kszteki;"));
  std::string sql;
  for (int i = 0; i < 20; ++i)
    sql +=
        stmt({41, i + 1, "P" + std::to_string(i), "N"}) + note(41, "0", "P" + std::to_string(i), "", "1", "");
  exec(sql);
  fresh();
  run();
  bool stretched = false;
  for (auto& r : recs("pitch"))
    if (tr::num(r, "v") == 222) stretched = true;
  EXPECT_TRUE(stretched);
}

TEST_F(Rv6840, LineItemsAndRules) {
  exec(stmt({41, 1, "A", "見出し", 41, 100, 0, "0", "3"}) +
       stmt({41, 2, "B", "区切り", 21, 100, 2, "0", "7", "2", 22}) +
       stmt({41, 3, "C", "列", 21, 100, 2, "0", "0", "2", 21}) + stmt({41, 4, "T", "合計", 71, 300}) +
       main_account("M1", rep(20), 1) + account(41, "B", "M1") + note(41, "1", "M1", "", "4", "") +
       balance(1, "M1", "", 0, 70, 0) + note(41, "0", "A", "", "1", "") + note(41, "0", "B", "", "2", "") +
       note(41, "0", "C", "", "1", "") + note(41, "0", "T", "", "1", ""));
  run();
  PrtEnd();
  // the kind-41 name at column 1, the account name cut to 36 - indent at 29 + indent
  bool head = false, acct = false;
  for (auto& r : body(1))
    if (tr::str(r, "text") == "見出し") head = true;
  for (auto& r : recs("moji"))
    if (tr::num(r, "x") == 29 + 4 && tr::str(r, "text") == rep(16)) acct = true;
  EXPECT_TRUE(head);
  EXPECT_TRUE(acct);
  // shading code 3 from 147 to 169 with pattern 2, code 7 none
  int shades = 0;
  for (auto& r : recs("keisen"))
    if (tr::num(r, "kind") == 33) {
      ++shades;
      EXPECT_EQ(tr::num(r, "x1"), 147);
      EXPECT_EQ(tr::num(r, "x2"), 169);
      EXPECT_EQ(tr::num(r, "sub"), 2);
    }
  EXPECT_EQ(shades, 1);
  // the total: amount at 42 and its underline from 44 to 62
  bool total = false, underline = false;
  for (auto& r : body(42))
    if (tr::str(r, "text").find("300") != std::string::npos) total = true;
  for (auto& r : recs("keisen"))
    if (tr::num(r, "x1") == 44 && tr::num(r, "x2") == 62) underline = true;
  EXPECT_TRUE(total);
  EXPECT_TRUE(underline);
  // rows: A 1, B 2, its account 3, C 4: the level-22 line with rule code 2
  // has no separators at 29, 65, 106; the level-21 one keeps 65
  auto vertical_at = [&](double x, double row) {
    for (auto& r : recs("keisen"))
      if (tr::num(r, "kind") == 16 && tr::num(r, "x1") == x && tr::num(r, "x2") == x &&
          tr::num(r, "by") == row)
        return true;
    return false;
  };
  EXPECT_FALSE(vertical_at(29, 2));
  EXPECT_FALSE(vertical_at(65, 2));
  EXPECT_FALSE(vertical_at(106, 2));
  EXPECT_TRUE(vertical_at(147, 2));
  EXPECT_FALSE(vertical_at(29, 4));
  EXPECT_TRUE(vertical_at(65, 4));
}

TEST_F(Rv6840, DeclinedQuestionEndsWith420) {
  std::string sql;
  for (int i = 0; i < 45; ++i)
    sql +=
        stmt({41, i + 1, "L" + std::to_string(i), "N"}) + note(41, "0", "L" + std::to_string(i), "", "1", "");
  exec(sql);
  setenv("NOVIK_ANSWERS", "2", 1);
  EXPECT_EXIT(run(1), ::testing::ExitedWithCode(420 & 0xff), "");
}

}  // namespace
