// Golden print traces: every run of the demo list (demo/runs.list) and the
// end-to-end runs that print, run through novik-print on a fixture
// corporation holding the demo data. Each run's trace, with the fields that
// change from run to run left out, must equal its file under tests/golden.
//
// A golden file changes only on purpose: run this test with
// NOVIK_GOLDEN_UPDATE=1 to rewrite the files, look at the pages, and commit
// the new files saying why the print changed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_util.h"
#include "fixture.h"

namespace {

const std::string kDemo = std::string(NOVIK_SOURCE_DIR) + "/demo";
const std::string kGolden = std::string(NOVIK_SOURCE_DIR) + "/tests/golden";

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l)) out.push_back(l);
  return out;
}

// The entries of a one-a-line list file (blank lines and # comments skipped).
std::vector<std::string> list_file(const std::string& path) {
  std::vector<std::string> out;
  for (std::string l : lines_of(e2e::read_file(path))) {
    while (!l.empty() && (l.back() == ' ' || l.back() == '\r')) l.pop_back();
    if (!l.empty() && l[0] != '#') out.push_back(l);
  }
  return out;
}

// The demo runs: the condition files of demo/runs.list.
std::vector<std::string> demo_runs() {
  return list_file(kDemo + "/runs.list");
}

// Every owner of the demo source.
std::vector<std::string> demo_owners() {
  return list_file(std::string(NOVIK_SOURCE_DIR) + "/db/owners.txt");
}

// The trace without what differs between runs of the same conditions (the
// process id, the fixture's directory in any text, the time and process id
// in the generated PDF names) and without the call numbers, which the line
// order already gives, so that one more call does not renumber the rest.
// A child program's lines may interleave with its caller's while both
// print: each process's lines are kept together, in the order the processes
// first wrote.
std::string normalise(const std::string& trace, const std::string& dir) {
  static const std::regex pid("\"seq\":[0-9]+,\"pid\":([0-9]+),");
  static const std::regex stamp("-[0-9]{8}-[0-9]{6}-[0-9]+\\.pdf");
  std::vector<std::pair<std::string, std::string>> by_pid;  // pid, its lines
  for (const std::string& l : lines_of(trace)) {
    if (l.empty()) continue;
    std::smatch m;
    const std::string who = std::regex_search(l, m, pid) ? m[1].str() : "";
    std::string n = std::regex_replace(std::regex_replace(l, pid, ""), stamp, ".pdf");
    for (size_t p; (p = n.find(dir)) != std::string::npos;) n.replace(p, dir.size(), "$DIR");
    auto it = by_pid.begin();
    while (it != by_pid.end() && it->first != who) ++it;
    if (it == by_pid.end()) it = by_pid.insert(by_pid.end(), {who, ""});
    it->second += n + "\n";
  }
  std::string out;
  for (auto& [who, text] : by_pid) out += text;
  return out;
}

// First differing line of two texts, for the failure message.
std::string first_difference(const std::string& want, const std::string& got) {
  std::vector<std::string> a = lines_of(want), b = lines_of(got);
  for (size_t i = 0; i < a.size() || i < b.size(); ++i) {
    const std::string x = i < a.size() ? a[i] : "(end)";
    const std::string y = i < b.size() ? b[i] : "(end)";
    if (x != y) return "line " + std::to_string(i + 1) + "\n  golden: " + x + "\n  now:    " + y;
  }
  return "";
}

class GoldenRun {
 public:
  explicit GoldenRun(bool standin_children) {
    novik::fixture::Options opt;
    opt.demo_data = true;
    opt.owners = demo_owners();
    fx = std::make_unique<novik::fixture::Corp>(opt);
    if (!fx->ok()) return;
    if (standin_children) {
      // the real programs, stand-ins for the children (as the end-to-end tests)
      std::string progs = fx->dir() + "/programs";
      mkdir(progs.c_str(), 0700);
      for (const char* p : {"rv4100", "rw3150", "rw3250"})
        (void)!symlink((std::string(NOVIK_BIN_DIR) + "/" + p).c_str(), (progs + "/" + p).c_str());
      for (const char* p : {"rv4100n", "rv4100s", "rv4100t"})
        (void)!symlink((std::string(NOVIK_STANDIN_BIN) + "/" + p).c_str(), (progs + "/" + p).c_str());
      fx->set_extra_conf("[paths]\nprograms = " + progs + "\n");
      standins = fx->dir() + "/standins";
      mkdir(standins.c_str(), 0700);
    }
  }

  // Runs the conditions and returns the normalised trace.
  std::string print(const std::string& conditions, std::vector<std::string> env = {}) {
    const std::string cond = fx->dir() + "/run.cond";
    std::ofstream(cond) << conditions;
    const std::string trace = fx->dir() + "/trace.jsonl";
    unlink(trace.c_str());
    env.push_back("NOVIK_PRINT_TRACE=" + trace);
    if (!standins.empty()) env.push_back("NOVIK_STANDIN_DIR=" + standins);
    last = e2e::run(NOVIK_BIN_DIR "/novik-print", {"--conf", fx->conf_path(), cond}, env);
    return normalise(e2e::read_file(trace), fx->dir());
  }

  std::unique_ptr<novik::fixture::Corp> fx;
  std::string standins;
  e2e::Run last;
};

void compare(const std::string& name, const std::string& got) {
  const std::string path = kGolden + "/" + name + ".trace";
  const char* update = std::getenv("NOVIK_GOLDEN_UPDATE");
  if (update && *update == '1') {
    std::ofstream(path, std::ios::binary) << got;
    return;
  }
  std::ifstream probe(path);
  ASSERT_TRUE(probe.good()) << path << " missing: record it with NOVIK_GOLDEN_UPDATE=1";
  const std::string want = e2e::read_file(path);
  EXPECT_TRUE(want == got) << name << ": the print trace differs from its golden file\n"
                           << first_difference(want, got);
}

class GoldenDemo : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenDemo, TraceEqualsGolden) {
  const std::string file = GetParam();
  GoldenRun run(false);
  ASSERT_TRUE(run.fx->ok()) << run.fx->error();
  std::string text = e2e::read_file(kDemo + "/" + file);
  ASSERT_FALSE(text.empty()) << file;
  // the demo office, in the fixture's source
  text = std::regex_replace(text, std::regex("@demo\\b"), "@fx");
  std::string got = run.print(text);
  EXPECT_NE(run.last.status, -1) << run.last.err;
  compare("demo-" + file.substr(0, file.rfind('.')), got);
}

INSTANTIATE_TEST_SUITE_P(Runs, GoldenDemo, ::testing::ValuesIn(demo_runs()),
                         [](const ::testing::TestParamInfo<std::string>& i) {
                           std::string n;
                           for (char c : i.param.substr(0, i.param.rfind('.')))
                             n += isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return n;
                         });

// The end-to-end runs that print (tests/e2e/rv4100_run_test.cc), with the
// stand-in children.
struct E2eRun {
  const char* name;
  int company;
  int title;
  std::vector<std::string> items;
  std::vector<std::string> env;
};

class GoldenE2e : public ::testing::TestWithParam<E2eRun> {};

TEST_P(GoldenE2e, TraceEqualsGolden) {
  const E2eRun& c = GetParam();
  GoldenRun run(true);
  ASSERT_TRUE(run.fx->ok()) << run.fx->error();
  std::ostringstream cond;
  cond << "acm = dbacm\ndcm = dbdcm\noffice = ofc01@fx\ncompany = " << c.company << "\ntitle = " << c.title
       << "\ncorporation = 1\n230 = 12\n530/0 = \"20240401\"\n530/1 = \"20250331\"\n3200 = 1\n4170 = 1\n";
  for (const std::string& i : c.items) cond << i << "\n";
  std::string got = run.print(cond.str(), c.env);
  EXPECT_NE(run.last.status, -1) << run.last.err;
  compare(std::string("e2e-") + c.name, got);
}

INSTANTIATE_TEST_SUITE_P(Runs, GoldenE2e,
                         ::testing::Values(E2eRun{"kind11-sequence",
                                                  1,
                                                  1,
                                                  {"4200/0 = 1", "4200/1 = 1", "4200/2 = 1", "4200/3 = 1",
                                                   "4200/4 = 1", "4200/5 = 1", "4200/6 = 1", "4200/7 = 1"},
                                                  {}},
                                           E2eRun{"kind12-cover-child420",
                                                  2,
                                                  1,
                                                  {"4200/0 = 1", "4200/2 = 1"},
                                                  {"NOVIK_STANDIN_RV4100S_KEEP=1",
                                                   "NOVIK_STANDIN_RV4100S_EXIT=420"}}),
                         [](const ::testing::TestParamInfo<E2eRun>& i) {
                           std::string n;
                           for (const char* p = i.param.name; *p; ++p)
                             n += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return n;
                         });

}  // namespace
