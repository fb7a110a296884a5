/*
 * Drives the log writer through RcmPutLog and RcmPutLogUtf8 and reads back what reached the
 * configured file or stderr. A test sets up a TempConf, makes its calls, then takes the output
 * apart with lines_of and fields into six columns: time, process id, the three texts and the
 * number. RcmPutLog gets its label in CP932 and writes it as UTF-8, so expectations are in UTF-8.
 * The log's open state belongs to the process, which matters for the fork test and for the notices
 * given once.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "cp932.h"
#include "temp_conf.h"

namespace {

// getline drops the line ends, so "a\nb\n" gives two entries with no empty third, and an empty
// text gives none.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l)) out.push_back(l);
  return out;
}

// Empty fields are kept: "a\t\tb" gives "a", "" and "b", and an empty line gives one empty field.
// A stray tab therefore shows up as a wrong field count.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> f;
  size_t b = 0;
  for (;;) {
    size_t e = line.find('\t', b);
    f.push_back(line.substr(b, e == std::string::npos ? std::string::npos : e - b));
    if (e == std::string::npos) break;
    b = e + 1;
  }
  return f;
}

// A failed conversion marks the test as failed but does not stop it.
std::string sjis(const std::string& utf8) {
  std::string out;
  EXPECT_TRUE(novik::cp932::from_utf8(utf8, out));
  return out;
}

}  // namespace

TEST(RcmPutLog, WritesOneTabSeparatedUtf8Line) {
  TempConf conf("[paths]\nlog = logs/novik.log\n");
  std::string label = sjis("財産目録");
  ASSERT_EQ(0, RcmPutLog("rv4100", "get_sitei", label.c_str(), -1202));
  ASSERT_EQ(0, RcmPutLog("rv6240", "prn\tkessan", "two\nlines", 0));  // no field may break the line
  auto lines = lines_of(conf.read("logs/novik.log"));
  ASSERT_EQ(2u, lines.size());
  auto f = fields(lines[0]);
  ASSERT_EQ(6u, f.size());
  EXPECT_TRUE(std::regex_match(f[0], std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})"))) << f[0];
  EXPECT_EQ(std::to_string(getpid()), f[1]);
  EXPECT_EQ("rv4100", f[2]);
  EXPECT_EQ("get_sitei", f[3]);
  EXPECT_EQ("財産目録", f[4]);
  EXPECT_EQ("-1202", f[5]);
  auto g = fields(lines[1]);
  ASSERT_EQ(6u, g.size());
  // The tab and the newline each came out as one blank, which keeps the six columns and the line
  // count.
  EXPECT_EQ("prn kessan", g[3]);
  EXPECT_EQ("two lines", g[4]);
}

TEST(RcmPutLog, WithoutALogPathWritesToStderr) {
  TempConf conf("[paths]\nstore = s\n");
  testing::internal::CaptureStderr();
  RcmPutLog("rw3150", "main", "argc", 3);
  std::string err = testing::internal::GetCapturedStderr();
  auto f = fields(err.substr(0, err.find('\n')));
  ASSERT_EQ(6u, f.size());
  EXPECT_EQ("rw3150", f[2]);
  EXPECT_EQ("3", f[5]);
}

// When the log cannot go where the configuration says, stderr says why
// before the first line.
TEST(RcmPutLog, AMissingConfigurationOrLogFileIsNamedOnStderr) {
  {
    TempConf conf("[paths]\nstore = s\n");
    // The load has to fail: with the same text and no failed load, the test above finds its own
    // line first on stderr, without a notice before it.
    ASSERT_FALSE(novik::conf::load(conf.dir + "/no-such.conf"));
    testing::internal::CaptureStderr();
    RcmPutLog("rv4100", "main", "first", 1);
    RcmPutLog("rv4100", "main", "second", 2);
    auto lines = lines_of(testing::internal::GetCapturedStderr());
    // One notice and two log lines: the second call does not repeat the notice.
    ASSERT_EQ(3u, lines.size());
    auto f = fields(lines[0]);
    ASSERT_EQ(6u, f.size());
    EXPECT_EQ("configuration", f[3]);
    EXPECT_NE(f[4].find(conf.dir + "/no-such.conf"), std::string::npos) << f[4];
    EXPECT_EQ("first", fields(lines[1])[4]);
  }
  {
    TempConf conf("[paths]\nlog = .\n");  // a directory, not a file
    testing::internal::CaptureStderr();
    RcmPutLog("rv4100", "main", "first", 1);
    auto lines = lines_of(testing::internal::GetCapturedStderr());
    ASSERT_EQ(2u, lines.size());
    // Position 0 means the label starts with this text; the reason after the colon is left open.
    EXPECT_EQ(0u, fields(lines[0])[4].find("cannot open " + conf.dir + "/.: ")) << lines[0];
    EXPECT_EQ("first", fields(lines[1])[4]);
  }
}

// The log never goes through a final link nor into a FIFO, and a log that
// cannot be written says so once on stderr while the lines go on there.
// (Once per process: one case a test, ctest runs each test on its own.)
void refused_log(void (*make)(const std::string& path, const std::string& dir), const char* cause) {
  TempConf conf("[paths]\nlog = the.log\n");
  // The link or FIFO must be in place before the first log call, which is the one that tries to
  // open the path.
  make(conf.dir + "/the.log", conf.dir);
  testing::internal::CaptureStderr();
  RcmPutLog("rv4100", "main", "first", 1);
  RcmPutLog("rv4100", "main", "second", 2);
  auto lines = lines_of(testing::internal::GetCapturedStderr());
  // Opening through the link with creation allowed would have made this file.
  EXPECT_FALSE(std::filesystem::exists(conf.dir + "/victim"));
  ASSERT_EQ(3u, lines.size());
  EXPECT_EQ(0u, fields(lines[0])[4].find("cannot open " + conf.dir + "/the.log: " + cause)) << lines[0];
  EXPECT_EQ("first", fields(lines[1])[4]);
  EXPECT_EQ("second", fields(lines[2])[4]);
}

// The link dangles, since nothing creates its target. The expected cause is the system's text for
// ELOOP, which open reports for a final link under O_NOFOLLOW.
TEST(RcmPutLog, RefusesALinkAndSaysSoOnce) {
  refused_log(
      [](const std::string& p, const std::string& d) { (void)symlink((d + "/victim").c_str(), p.c_str()); },
      "Too many levels of symbolic links");
}

TEST(RcmPutLog, RefusesAFifoAndSaysSoOnce) {
  // Nobody reads from this FIFO, so a plain blocking open for writing would hang the test.
  refused_log([](const std::string& p, const std::string&) { mkfifo(p.c_str(), 0600); },
              "not a regular file");
}

// Paths are UTF-8 as they are; only package texts pass through CP932.
TEST(RcmPutLog, Utf8LabelsAreWrittenAsTheyAre) {
  TempConf conf("[paths]\nlog = novik.log\n");
  RcmPutLogUtf8("novik", "PrtEnd", "pdf: /srv/caf\xC3\xA9/a.pdf", 0);
  // 0xFF occurs in no valid UTF-8 text; that one byte becomes a question mark and its neighbours
  // stay.
  RcmPutLogUtf8("novik", "PrtEnd", "bad \xFF byte", 0);
  auto lines = lines_of(conf.read("novik.log"));
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ("pdf: /srv/caf\xC3\xA9/a.pdf", fields(lines[0])[4]);
  EXPECT_EQ("bad ? byte", fields(lines[1])[4]);
}

// Long lines from many writers must come out whole, one per call.
constexpr int LINE_PAD = 900;

// The label repeats the number after the padding, so the call with 7 must give 900 times x, then
// "7", and 7 in the last field. Mixed writes would break the field count or this match. The order
// of lines between writers is not checked.
void check_whole_lines(const std::string& text, size_t want, const std::set<std::string>& modules) {
  auto lines = lines_of(text);
  ASSERT_EQ(want, lines.size());
  std::string pad(LINE_PAD, 'x');
  for (auto& l : lines) {
    auto f = fields(l);
    ASSERT_EQ(6u, f.size()) << l.substr(0, 80);
    EXPECT_TRUE(modules.count(f[2])) << f[2];
    EXPECT_EQ(pad + f[5], f[4]);
  }
}

TEST(RcmPutLog, ConcurrentThreadsNeverInterleave) {
  TempConf conf("[paths]\nlog = novik.log\n");
  std::vector<std::thread> threads;
  std::set<std::string> modules;
  for (int t = 0; t < 8; ++t) {
    modules.insert("thread" + std::to_string(t));
    // t is captured by value because the loop goes on changing it while the thread runs.
    threads.emplace_back([t] {
      std::string module = "thread" + std::to_string(t);
      for (int i = 0; i < 400; ++i) {
        std::string label = std::string(LINE_PAD, 'x') + std::to_string(i);
        RcmPutLog(module.c_str(), "worker", label.c_str(), i);
      }
    });
  }
  // All writers must be done before the file is read and counted.
  for (auto& th : threads) th.join();
  check_whole_lines(conf.read("novik.log"), 8 * 400, modules);
}

TEST(RcmPutLog, ConcurrentProcessesNeverInterleave) {
  TempConf conf("[paths]\nlog = novik.log\n");
  // Label and number follow the same pattern as the children's lines, so this line passes
  // check_whole_lines too.
  RcmPutLog("parent", "main", (std::string(LINE_PAD, 'x') + "0").c_str(),
            0);  // the parent's descriptor is open
  std::vector<pid_t> kids;
  for (int p = 0; p < 4; ++p) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Children 1 and 3 drop the inherited descriptor and reopen the log by path; 0 and 2 go on
      // sharing the parent's open file.
      if (p % 2) RcmCloseLog();  // half of them open the file themselves
      std::string module = "proc" + std::to_string(p);
      for (int i = 0; i < 300; ++i)
        RcmPutLog(module.c_str(), "child", (std::string(LINE_PAD, 'x') + std::to_string(i)).c_str(), i);
      // _exit keeps the child from running the rest of the test and the exit handlers and
      // destructors that belong to the parent.
      _exit(0);
    }
    kids.push_back(pid);
  }
  for (pid_t k : kids) {
    int st = 0;
    ASSERT_EQ(k, waitpid(k, &st, 0));
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  }
  check_whole_lines(conf.read("novik.log"), 1 + 4 * 300, {"parent", "proc0", "proc1", "proc2", "proc3"});
}

TEST(RcmPutLog, FollowsANewlyLoadedConfiguration) {
  TempConf conf("[paths]\nlog = first.log\n");
  RcmPutLog("rv4100", "one", "a", 1);
  std::filesystem::create_directories(conf.dir + "/other");
  // The temporary stream is closed at the end of this statement, so the file is complete before it
  // is loaded.
  std::ofstream(conf.dir + "/other/package.conf") << "[paths]\nlog = second.log\n";
  ASSERT_TRUE(novik::conf::load(conf.dir + "/other/package.conf"));  // no RcmCloseLog in between
  RcmPutLog("rv4100", "two", "b", 2);
  EXPECT_EQ(1u, lines_of(conf.read("first.log")).size());
  // A relative log path counts from the directory of the loaded file, hence other/second.log.
  auto lines = lines_of(conf.read("other/second.log"));
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ("two", fields(lines[0])[3]);
}
