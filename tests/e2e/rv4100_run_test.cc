// rv4100 run through novik-print on a fixture corporation holding the demo
// data, with stand-ins for the three child programs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_util.h"
#include "fixture.h"
#include "noviksys.h"
#include "sitei.h"

namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l))
    if (!l.empty()) out.push_back(l);
  return out;
}

class Rv4100Run : public ::testing::Test {
 protected:
  void SetUp() override {
    novik::fixture::Options opt;
    opt.demo_data = true;
    fx = std::make_unique<novik::fixture::Corp>(opt);
    ASSERT_TRUE(fx->ok()) << fx->error();
    // the real programs, but stand-ins for the children
    progs = fx->dir() + "/programs";
    ASSERT_TRUE(e2e::link_programs(progs, NOVIK_BIN_DIR, {"rv4100", "rw3150", "rw3250"}));
    ASSERT_TRUE(e2e::link_programs(progs, NOVIK_STANDIN_BIN, {"rv4100n", "rv4100s", "rv4100t"}));
    ASSERT_TRUE(fx->set_extra_conf("[paths]\nprograms = " + progs + "\n"));
    standins = fx->dir() + "/standins";
    ASSERT_EQ(mkdir(standins.c_str(), 0700), 0);
    trace = fx->dir() + "/trace.jsonl";
  }

  // Runs novik-print on a print-condition file of the given lines.
  e2e::Run print(int company, int title, const std::vector<std::string>& items,
                 std::vector<std::string> env = {}) {
    std::string cond = fx->dir() + "/run.cond";
    std::ofstream f(cond);
    f << "acm = dbacm\ndcm = dbdcm\noffice = " << office << "@fx\ncompany = " << company
      << "\ntitle = " << title
      << "\ncorporation = 1\n230 = 12\n530/0 = \"20240401\"\n530/1 = \"20250331\"\n3200 = 1\n4170 = 1\n";
    for (const std::string& i : items) f << i << "\n";
    f.close();
    env.push_back("NOVIK_STANDIN_DIR=" + standins);
    env.push_back("NOVIK_PRINT_TRACE=" + trace);
    return e2e::run(NOVIK_BIN_DIR "/novik-print", {"--conf", fx->conf_path(), cond}, env);
  }

  std::vector<std::string> events() { return lines_of(e2e::read_file(standins + "/events")); }
  std::vector<std::string> args(const char* child) {
    std::istringstream in(e2e::read_file(standins + "/" + child + ".args"));
    std::vector<std::string> out;
    std::string l;
    while (std::getline(in, l)) out.push_back(l);
    return out;
  }
  std::vector<std::string> trace_calls(const std::string& call) {
    std::vector<std::string> out;
    for (const std::string& l : lines_of(e2e::read_file(trace)))
      if (l.find("\"call\":\"" + call + "\"") != std::string::npos) out.push_back(l);
    return out;
  }
  // rv4100's own log lines
  std::vector<std::string> main_log() {
    std::vector<std::string> out;
    for (const std::string& l : lines_of(fx->log_text()))
      if (l.find("\trv4100\t") != std::string::npos) out.push_back(l);
    return out;
  }

  // The office database of the runs; ofc31 is the demo's system-kind-31 office.
  bool use_office(const std::string& owner) {
    office = owner;
    // the demo's owners are in every fixture already
    if (std::filesystem::exists(fx->db_path(owner))) return true;
    return fx->add_owner(owner) && fx->load_demo(owner);
  }

  std::unique_ptr<novik::fixture::Corp> fx;
  std::string progs, standins, trace;
  std::string office = "ofc01";
};

TEST_F(Rv4100Run, Kind11RunsItsWholeSequenceToZero) {
  e2e::Run r = print(1, 1,
                     {"4200/0 = 1", "4200/1 = 1", "4200/2 = 1", "4200/3 = 1", "4200/4 = 1", "4200/5 = 1",
                      "4200/6 = 1", "4200/7 = 1"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("rv4100: exit code 0"), std::string::npos) << r.out;
  std::string log = fx->log_text();
  // the statement program ran for the office with the mode-0 vector
  EXPECT_NE(log.find("args: dbdcm|ofc01@fx|0|0|1|12|1|10|0|0|1|1|1|1|1|1|2|11|1|2|2"), std::string::npos)
      << log;
  for (const std::string& l : main_log()) {
    EXPECT_EQ(l.find("RdbConnect"), std::string::npos) << l;
    EXPECT_EQ(l.find("RdbRelease"), std::string::npos) << l;
    EXPECT_EQ(l.find("LsForkWait"), std::string::npos) << l;
  }
  // one print job: first open (program 5110: A4 portrait), re-opens by group, one end
  std::vector<std::string> opens = trace_calls("open");
  ASSERT_GE(opens.size(), 1u);
  EXPECT_NE(opens[0].find("\"cont\":0"), std::string::npos) << opens[0];
  EXPECT_NE(opens[0].find("\"paper\":4,\"orient\":1"), std::string::npos) << opens[0];
  for (size_t i = 1; i < opens.size(); ++i) EXPECT_NE(opens[i].find("\"cont\":1"), std::string::npos);
  EXPECT_EQ(opens.size(), 4u);  // groups 1 (cover), 2 (statements), 3 (inventory), 4 (audit)
  EXPECT_EQ(trace_calls("end").size(), 1u);
  EXPECT_TRUE(events().empty());
}

TEST_F(Rv4100Run, Kind12InventoryGoesToItsChild) {
  e2e::Run r = print(2, 1, {"4200/2 = 1"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(events(), (std::vector<std::string>{"rv4100s start", "rv4100s marker gone", "rv4100s end"}));
  std::vector<std::string> a = args("rv4100s");
  ASSERT_EQ(a.size(), 8u);
  EXPECT_EQ(a[0], "dbacm");
  EXPECT_EQ(a[1], "dbdcm");
  EXPECT_EQ(a[3], "ofc01@fx");
  EXPECT_EQ(a[6], "2");
  EXPECT_EQ(e2e::read_file(standins + "/rv4100s.marker"), "rv4100s");
  std::string rec = e2e::read_file(standins + "/rv4100s.sitei");
  ASSERT_EQ(rec.size(), 740u);
  EXPECT_EQ(tmp_item_at(rec.data(), 0).ti_code, 4170);
  EXPECT_EQ(tmp_item_at(rec.data(), 0).ti_value, 1);
  EXPECT_EQ(tmp_item_at(rec.data(), 1).ti_value, 12);
  EXPECT_STREQ(tmp_item_at(rec.data(), 2).ti_text, "20240401");
  EXPECT_EQ(tmp_item_at(rec.data(), 4).ti_value, 1);
  EXPECT_EQ(tmp_item_at(rec.data(), 6).ti_code, 2020);
  // everything was handed off: the main program opened no print job
  EXPECT_TRUE(trace_calls("open").empty());
}

TEST_F(Rv4100Run, Kind31FixedFormBalanceSheetGoesToItsChild) {
  // ofc31's company 1 is system kind 31; raw position 4 is the balance sheet there
  ASSERT_TRUE(use_office("ofc31")) << fx->error();
  e2e::Run r = print(1, 1, {"4940 = 1", "4200/4 = 1"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(events(), (std::vector<std::string>{"rv4100n start", "rv4100n end"}));
  std::vector<std::string> a = args("rv4100n");
  ASSERT_EQ(a.size(), 7u);  // no marker file
  EXPECT_EQ(a[3], "ofc31@fx");
  EXPECT_EQ(a[6], "1");
  std::string rec = e2e::read_file(standins + "/rv4100n.sitei");
  ASSERT_EQ(rec.size(), 612u);
  TMP_SITEI head;
  std::memcpy(&head, rec.data(), sizeof head);
  EXPECT_EQ(head.ts_cnt, 6);
  // the main program prints nothing itself: no job of its own
  EXPECT_TRUE(trace_calls("open").empty());
  EXPECT_TRUE(trace_calls("init").empty());
}

TEST_F(Rv4100Run, ChildEndingWith420Gives419WithoutOwnPrintJob) {
  e2e::Run r =
      print(2, 1, {"4200/2 = 1"}, {"NOVIK_STANDIN_RV4100S_KEEP=1", "NOVIK_STANDIN_RV4100S_EXIT=420"});
  EXPECT_NE(r.out.find("rv4100: exit code 419"), std::string::npos) << r.out << r.err;
  EXPECT_EQ(r.status, 419 & 0xff);
  EXPECT_EQ(events(), (std::vector<std::string>{"rv4100s start", "rv4100s end"}));
}

TEST_F(Rv4100Run, ChildEndingWith420WithOwnPrintJobEndsWithZero) {
  e2e::Run r = print(2, 1, {"4200/0 = 1", "4200/2 = 1"},
                     {"NOVIK_STANDIN_RV4100S_KEEP=1", "NOVIK_STANDIN_RV4100S_EXIT=420"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  for (const std::string& l : main_log()) EXPECT_EQ(l.find("LsCreateProcessWait"), std::string::npos) << l;
}

TEST_F(Rv4100Run, PatternThatIsNotOneDigitIsRefusedBeforeAnyConnection) {
  // novik-print refuses the file, naming the line, and starts nothing
  e2e::Run r = print(1, 1, {"4200/0 = 1", "4250 = 7"});
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_NE(r.err.find("run.cond:13: pattern number 10 (item 4250)"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("rv4100: exit code"), std::string::npos) << r.out;
  EXPECT_TRUE(main_log().empty());

  // rv4100 handed such a record directly: logged, exit 2, nothing connected
  // or printed
  std::vector<char> rec(static_cast<size_t>(tmp_sitei_size(2)), '\0');
  TMP_SITEI head{};
  head.ts_cnt = 2;
  head.ts_title_key = 1;
  head.ts_hoid = 1;
  std::memcpy(rec.data(), &head, sizeof head);
  TMP_ITEM sel{}, pattern{};
  sel.ti_code = 4200;
  sel.ti_value = 1;
  pattern.ti_code = 4250;
  pattern.ti_value = 7;
  tmp_item_put(rec.data(), 0, sel);
  tmp_item_put(rec.data(), 1, pattern);
  char* key = LsPutTemp(rec.data(), static_cast<int>(rec.size()));
  ASSERT_NE(key, nullptr);
  std::string k = key;
  std::free(key);
  r = e2e::run(NOVIK_BIN_DIR "/rv4100", {"dbacm", "dbdcm", "", "ofc01@fx", "", k, "1"},
               {"NOVIK_CONF=" + fx->conf_path(), "NOVIK_PRINT_TRACE=" + trace});
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  std::vector<std::string> log = main_log();
  ASSERT_EQ(log.size(), 1u) << fx->log_text();
  EXPECT_NE(log[0].find("\trv4100\tget_sitei\tpattern\t10"), std::string::npos) << log[0];
  EXPECT_EQ(fx->log_text().find("novodbc"), std::string::npos) << fx->log_text();
  EXPECT_TRUE(lines_of(e2e::read_file(trace)).empty());
  EXPECT_TRUE(events().empty());
}

// Program 6000 in system kind 12: the corporation has one summary unit and
// two companies, one of them outside every unit.
class Rv4100Breakdown : public Rv4100Run {
 protected:
  void SetUp() override {
    Rv4100Run::SetUp();
    ASSERT_TRUE(
        fx->exec("dcm",
                 // in place of the demo corporation's units and companies
                 "delete from dbc_sokatu; delete from dbc_hjkanri; delete from dbc_kaikanri;"
                 "insert into dbc_sokatu (ss_hoid, ss_shuyaku, ss_out, ss_name) values (1, 10, 1, 'unit');"
                 "insert into dbc_hjkanri (hj_hoid, hj_kaid, hj_shuyaku) values (1, 1, 10), (1, 2, 0);"
                 "insert into dbc_kaikanri (ka_id, ka_dbname) values (1, 'ka01'), (2, 'ka02');"))
        << fx->error();
  }
};

TEST_F(Rv4100Breakdown, CancelOnTheBusinessBreakdownBoxEndsWithOne) {
  e2e::Run r = print(2, 4, {"4200/3 = 1", "4200/4 = 1"}, {"NOVIK_ANSWERS=2"});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(fx->log_text().find("\u78ba  \u8a8d"), std::string::npos);  // the box was shown
  EXPECT_TRUE(events().empty());
  EXPECT_TRUE(trace_calls("open").empty());
}

TEST_F(Rv4100Breakdown, OkGoesOnAndHandsTheNetAssetBreakdownOff) {
  // setting 7040 is 1 (the main program prints the balance-sheet
  // breakdown), 7030 is 2 (the net-asset breakdown goes to rv4100t)
  e2e::Run r = print(2, 4, {"4200/3 = 1", "4200/4 = 1"}, {"NOVIK_ANSWERS=1"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(events(), (std::vector<std::string>{"rv4100t start", "rv4100t marker gone", "rv4100t end"}));
  std::string rec = e2e::read_file(standins + "/rv4100t.sitei");
  ASSERT_EQ(rec.size(), 740u);
  EXPECT_EQ(tmp_item_at(rec.data(), 6).ti_code, 8380);
  EXPECT_EQ(tmp_item_at(rec.data(), 6).ti_value, 0);
  EXPECT_EQ(tmp_item_at(rec.data(), 7).ti_index, 1);
  EXPECT_EQ(tmp_item_at(rec.data(), 7).ti_value, 1);
  std::string log = fx->log_text();
  EXPECT_NE(log.find("\u78ba  \u8a8d"), std::string::npos) << log;  // the box was shown and logged
}

}  // namespace
