// The run under faults, through novik-print on the demo corporation: each row
// breaks one thing and checks the exit codes of rv4100 and novik-print, the
// log line, what novik-print says, and that every PDF left behind passes
// `qpdf --check` (and no partial file remains).
//
// A full output directory is a 40 KiB tmpfs when the test may mount one
// (root); otherwise the same failure comes from a 40 KiB RLIMIT_FSIZE on the
// run. A read-only database lies on a tmpfs remounted read-only (root only).
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "e2e_util.h"
#include "fixture.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int NOT_STARTED = -99;

// Files of a directory tree whose name ends with suffix.
std::vector<std::string> files_ending(const std::string& dir, const std::string& suffix) {
  std::vector<std::string> out;
  std::error_code ec;
  if (!fs::exists(dir, ec)) return out;
  for (auto& e : fs::recursive_directory_iterator(dir, ec)) {
    std::string p = e.path().string();
    if (p.size() >= suffix.size() && p.compare(p.size() - suffix.size(), suffix.size(), suffix) == 0)
      out.push_back(p);
  }
  return out;
}

// rv4100's code as novik-print reports it; NOT_STARTED when it was not.
int rv4100_code(const std::string& out) {
  std::smatch m;
  if (std::regex_search(out, m, std::regex("rv4100: exit code (-?[0-9]+)"))) return std::stoi(m[1]);
  return NOT_STARTED;
}

// Every PDF passes qpdf --check; no partial file is left.
void check_pdfs(const std::string& dir) {
  for (const std::string& p : files_ending(dir, ".pdf")) {
    e2e::Run q = e2e::run("/usr/bin/qpdf", {"--check", p});
    EXPECT_EQ(0, q.status) << p << "\n" << q.out << q.err;
  }
  EXPECT_TRUE(files_ending(dir, ".part").empty()) << "a partial file is left in " << dir;
}

bool mount_tmpfs(const std::string& dir, const char* opts) {
  return mount("tmpfs", dir.c_str(), "tmpfs", 0, opts) == 0;
}

class Fault : public ::testing::Test {
 public:
  void SetUp() override {
    novik::fixture::Options opt;
    opt.demo_data = true;
    fx = std::make_unique<novik::fixture::Corp>(opt);
    ASSERT_TRUE(fx->ok()) << fx->error();
    progs = fx->dir() + "/programs";
    ASSERT_TRUE(e2e::link_programs(progs, NOVIK_BIN_DIR, {"rv4100", "rw3150", "rw3250"}));
    ASSERT_TRUE(conf(""));
  }
  void TearDown() override {
    for (auto it = mounts.rbegin(); it != mounts.rend(); ++it) umount2(it->c_str(), MNT_DETACH);
  }

  bool conf(const std::string& extra) {
    return fx->set_extra_conf("[paths]\nprograms = " + progs + "\n" + extra);
  }

  std::string cond(const std::vector<std::string>& items) {
    std::string path = fx->dir() + "/run-" + std::to_string(++conds) + ".cond";
    std::ofstream f(path);
    f << "acm = dbacm\ndcm = dbdcm\noffice = ofc01@fx\ncompany = 1\ntitle = 1\ncorporation = 1\n"
         "230 = 12\n530/0 = \"20240401\"\n530/1 = \"20250331\"\n4170 = 1\n";
    for (const std::string& i : items) f << i << "\n";
    return path;
  }

  e2e::Run print(const std::vector<std::string>& items, long fsize_limit = 0) {
    return e2e::run(NOVIK_BIN_DIR "/novik-print", {"--conf", fx->conf_path(), cond(items)}, {}, fsize_limit);
  }

  std::unique_ptr<novik::fixture::Corp> fx;
  std::string progs;
  std::vector<std::string> mounts;
  int conds = 0;
};

// The statements of company 1 on DISPLAY, and the same to the printer.
const std::vector<std::string> kStatements = {"3200 = 1",   "4200/1 = 1", "4200/2 = 1",
                                              "4200/3 = 1", "4200/4 = 1", "4200/5 = 1"};

struct Row {
  const char* name;
  // Breaks one thing; returns "" or why the row cannot run here. May set
  // the file-size limit of the run.
  std::function<std::string(Fault&, long& fsize)> setup;
  std::vector<std::string> items;
  int rv4100;       // rv4100's code as novik-print reports it (NOT_STARTED)
  int status;       // novik-print's status as a shell sees it
  const char* log;  // in the log ("" none)
  const char* out;  // in novik-print's stdout ("" nothing checked)
  const char* err;  // in its stderr ("" nothing checked)
  bool pdf;         // a PDF is listed
};

void corrupt(const std::string& path) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  for (int i = 0; i < 4096; ++i) f.put(static_cast<char>((i * 7919) & 0xFF));
}

const Row kRows[] = {
    {"clean run", [](Fault&, long&) { return std::string(); }, kStatements, 0, 0, "\tpdf: ", "pdf: ", "",
     true},
    {"output directory full",
     [](Fault& t, long& fsize) {
       std::string out = t.fx->output_dir();
       fs::create_directories(out);
       if (mount_tmpfs(out, "size=40k")) {
         t.mounts.push_back(out);
       } else {
         fsize = 40 * 1024;  // no tmpfs without root: a size limit fails the same way
       }
       return std::string();
     },
     kStatements, 0, 3, "pdf write failed: ", "no pages were printed", "an output could not be written",
     false},
    {"output directory unwritable (a file stands in its path)",
     [](Fault& t, long&) {
       std::ofstream(t.fx->dir() + "/blocker") << "x";
       t.conf("output = " + t.fx->dir() + "/blocker/out\n");
       return std::string();
     },
     kStatements, 0, 3, "cannot create output directory: ", "no pages were printed",
     "an output could not be written", false},
    {"output directory missing (made)",
     [](Fault& t, long&) {
       t.conf("output = " + t.fx->dir() + "/new/out\n");
       return std::string();
     },
     kStatements, 0, 0, "\tpdf: ", "pdf: ", "", true},
    {"output path not ASCII",
     [](Fault& t, long&) {
       t.conf("output = " + t.fx->dir() + "/caf\xC3\xA9 \xE5\x87\xBA\xE5\x8A\x9B\n");
       return std::string();
     },
     kStatements, 0, 0, "/caf\xC3\xA9 \xE5\x87\xBA\xE5\x8A\x9B/rv4100-", "pdf: ", "", true},
    {"database missing",
     [](Fault& t, long&) {
       fs::remove(t.fx->db_path("ofc01"));
       return std::string();
     },
     kStatements, NOT_STARTED, 2, "", "", "does not exist", false},
    {"database empty",
     [](Fault& t, long&) {
       std::ofstream(t.fx->db_path("ofc01"), std::ios::trunc).close();
       return std::string();
     },
     kStatements, 0, 3, "no such table", "no pages were printed", "a database could not be read", false},
    {"database corrupt",
     [](Fault& t, long&) {
       corrupt(t.fx->db_path("ofc01"));
       return std::string();
     },
     kStatements, 0, 3, "file is not a database", "no pages were printed", "a database could not be opened",
     false},
    {"database missing a table",
     [](Fault& t, long&) {
       return t.fx->exec("ofc01", "drop table dbr_kskamoku") ? std::string() : t.fx->error();
     },
     kStatements, 0, 3, "RsbKsTenkai2", "no pages were printed", "a database could not be read", false},
    {"database on read-only media",
     [](Fault& t, long&) {
       std::string ro = t.fx->dir() + "/ro";
       fs::create_directories(ro);
       if (!mount_tmpfs(ro, "size=16m")) return std::string("needs root to mount a tmpfs");
       t.mounts.push_back(ro);
       for (auto& e : fs::directory_iterator(t.fx->db_dir()))
         if (e.path().extension() == ".db") fs::copy_file(e.path(), ro + "/" + e.path().filename().string());
       if (mount("tmpfs", ro.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=16m") != 0)
         return std::string("cannot remount read-only");
       t.conf("[sources]\nfx = sqlite:" + ro + "\n");
       return std::string();
     },
     kStatements, 0, 0, "read-only: ", "pdf: ", "", true},
    {"fonts missing",
     [](Fault& t, long&) {
       t.conf("[print]\nmincho_face = NoSuchFaceAnywhere\ngothic_face = NoSuchFaceAnywhere\n");
       return std::string();
     },
     kStatements, 0, 3, "font NoSuchFaceAnywhere not found", "pdf: ", "fonts not found", true},
    {"printer command failing",
     [](Fault& t, long&) {
       t.conf("[print]\nprinter_command = /bin/false\n");
       return std::string();
     },
     {"3200 = 2", "4200/5 = 1"},
     0,
     3,
     "\tprinter: ",
     "pdf: ",
     "the printer command failed",
     true},
    {"nothing selected",
     [](Fault&, long&) { return std::string(); },
     {"3200 = 1"},
     0,
     0,
     "no pages printed",
     "no pages were printed: novik PrtEnd: no pages printed",
     "",
     false},
};

class FaultRow : public Fault, public ::testing::WithParamInterface<int> {};

TEST_P(FaultRow, IsToldAndLeavesOnlyValidPdfs) {
  const Row& row = kRows[GetParam()];
  SCOPED_TRACE(row.name);
  long fsize = 0;
  std::string skip = row.setup(*this, fsize);
  if (!skip.empty()) GTEST_SKIP() << skip;
  fx->clear_log();

  e2e::Run r = print(row.items, fsize);
  std::string log = fx->log_text();
  EXPECT_EQ(row.rv4100, rv4100_code(r.out)) << r.out << r.err;
  EXPECT_EQ(row.status, r.status) << r.out << r.err;
  auto has = [](const std::string& text, const char* want) {
    return !*want || text.find(want) != std::string::npos;
  };
  EXPECT_TRUE(has(log, row.log)) << row.log << "\n" << log;
  EXPECT_TRUE(has(r.out, row.out)) << row.out << "\n" << r.out;
  EXPECT_TRUE(has(r.err, row.err)) << row.err << "\n" << r.err;
  EXPECT_TRUE(row.status != 0 || r.err.find("novik-print:") == std::string::npos) << r.err;
  EXPECT_EQ(row.pdf, r.out.find("\npdf: ") != std::string::npos) << r.out;
  // Every PDF listed exists; none is listed that this run did not write.
  std::smatch m;
  std::string rest = r.out;
  while (std::regex_search(rest, m, std::regex("pdf: ([^\\n]+)"))) {
    EXPECT_TRUE(fs::exists(m[1].str())) << m[1];
    rest = m.suffix();
  }
  check_pdfs(fx->dir());
}

INSTANTIATE_TEST_SUITE_P(Rows, FaultRow, ::testing::Range(0, static_cast<int>(std::size(kRows))),
                         [](const ::testing::TestParamInfo<int>& i) {
                           std::string n;
                           for (const char* c = kRows[i.param].name; *c && *c != '('; ++c)
                             n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           while (!n.empty() && n.back() == '_') n.pop_back();
                           return n;
                         });

// A database that a writer holds: WAL lets the run read it all the same.
TEST_F(Fault, ADatabaseLockedByAWriterIsStillRead) {
  sqlite3* w = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open(fx->db_path("ofc01").c_str(), &w));
  sqlite3_exec(w, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  ASSERT_EQ(SQLITE_OK, sqlite3_exec(w, "BEGIN IMMEDIATE; CREATE TABLE held(a);", nullptr, nullptr, nullptr));
  fx->clear_log();
  e2e::Run r = print(kStatements);
  sqlite3_exec(w, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(w);
  EXPECT_EQ(0, rv4100_code(r.out)) << r.out << r.err;
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_NE(std::string::npos, r.out.find("pdf: ")) << r.out;
  check_pdfs(fx->dir());
}

// Two runs at once sharing one log and one store: each lists its own PDF
// only, and both PDFs are whole.
TEST_F(Fault, TwoRunsAtOnceEachTellTheirOwn) {
  e2e::Run a, b;
  std::string ca = cond(kStatements), cb = cond({"3200 = 1", "4200/5 = 1"});
  std::thread ta([&] { a = e2e::run(NOVIK_BIN_DIR "/novik-print", {"--conf", fx->conf_path(), ca}); });
  std::thread tb([&] { b = e2e::run(NOVIK_BIN_DIR "/novik-print", {"--conf", fx->conf_path(), cb}); });
  ta.join();
  tb.join();
  for (e2e::Run* r : {&a, &b}) {
    EXPECT_EQ(0, r->status) << r->out << r->err;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r->out, m, std::regex("pdf: ([^\\n]+)"))) << r->out;
    EXPECT_EQ(1u, static_cast<size_t>(std::count(r->out.begin(), r->out.end(), '\n')) - 1) << r->out;
  }
  EXPECT_NE(a.out.substr(a.out.find("pdf: ")), b.out.substr(b.out.find("pdf: ")));
  EXPECT_EQ(2u, files_ending(fx->output_dir(), ".pdf").size());
  // Both records were removed from the shared store.
  EXPECT_TRUE(fs::is_empty(fx->store_dir()));
  check_pdfs(fx->dir());
}

// A run of a few hundred pages (the synthetic corporation) ended by a signal
// mid-way: rv4100 closes its PDF whole, logs the interruption and ends with
// 128 + the signal; novik-print passes the code on and removes its record.
// Killed itself, novik-print leaves no rv4100 behind.
class Interrupted : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = e2e::make_temp_dir("novik-interrupt");
    ASSERT_FALSE(dir.empty());
    e2e::Run g = e2e::run(NOVIK_BIN_DIR "/gen_corp",
                          {dir, "--companies", "1", "--lines", "20000", "--schema",
                           std::string(NOVIK_SOURCE_DIR) + "/db", "--programs", NOVIK_BIN_DIR});
    ASSERT_EQ(0, g.status) << g.out << g.err;
  }
  void TearDown() override { fs::remove_all(dir); }

  // Starts novik-print on the corpus, waits until its PDF is being written,
  // sends sig; returns novik-print's wait status.
  int run_and_signal(int sig, std::string& out) {
    std::string conf = dir + "/package.conf", cond = dir + "/all.cond", o = dir + "/stdout";
    std::vector<std::string> a = {NOVIK_BIN_DIR "/novik-print", "--conf", conf, cond};
    std::vector<char*> argv;
    for (auto& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, o.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    EXPECT_EQ(0, posix_spawn(&pid, argv[0], &fa, &attr, argv.data(), environ));
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (files_ending(dir + "/output", ".pdf.part").empty() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // some sheets on
    kill(pid, sig);
    int st = 0;
    waitpid(pid, &st, 0);
    out = e2e::read_file(o);
    return st;
  }

  std::string dir;
};

TEST_F(Interrupted, ASignalClosesTheJobAsAValidPdf) {
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    for (auto& p : files_ending(dir + "/output", ".pdf")) fs::remove(p);
    std::ofstream(dir + "/novik.log", std::ios::trunc).close();
    std::string out;
    int st = run_and_signal(sig, out);
    ASSERT_TRUE(WIFEXITED(st)) << st;
    EXPECT_EQ(128 + sig, WEXITSTATUS(st)) << out;
    EXPECT_EQ(128 + sig, rv4100_code(out)) << out;
    EXPECT_NE(std::string::npos, out.find("interrupted: rv4100 signal: interrupted by SIG")) << out;
    std::string log = e2e::read_file(dir + "/novik.log");
    EXPECT_NE(std::string::npos, log.find("\trv4100\tsignal\tinterrupted by SIG")) << log;
    std::vector<std::string> pdfs = files_ending(dir + "/output", ".pdf");
    ASSERT_EQ(1u, pdfs.size()) << "the sheets drawn so far are kept";
    EXPECT_NE(std::string::npos, out.find("pdf: " + pdfs[0])) << out;
    e2e::Run info = e2e::run("/usr/bin/qpdf", {"--show-npages", pdfs[0]});
    EXPECT_GT(std::atoi(info.out.c_str()), 1) << info.out << info.err;
    check_pdfs(dir);
    EXPECT_TRUE(fs::is_empty(dir + "/store"));
  }
}

TEST_F(Interrupted, AKilledCallerLeavesNoProgramRunning) {
  std::string out;
  int st = run_and_signal(SIGKILL, out);
  EXPECT_TRUE(WIFSIGNALED(st));
  // rv4100 notices that its parent is gone and closes its job the same way.
  std::string log;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  do {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    log = e2e::read_file(dir + "/novik.log");
  } while (
      (log.find("\trv4100\tsignal\t") == std::string::npos || log.find("\tpdf: ") == std::string::npos) &&
      std::chrono::steady_clock::now() < until);
  EXPECT_NE(std::string::npos, log.find("\trv4100\tsignal\t")) << log;
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  check_pdfs(dir);
  EXPECT_EQ(1u, files_ending(dir + "/output", ".pdf").size());
}

}  // namespace
