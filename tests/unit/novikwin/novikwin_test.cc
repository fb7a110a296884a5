/*
 * Checks how WinMsgBox picks a button: from NOVIK_ANSWERS, from the [answers] section, or from a
 * user at a terminal, and what it returns when none of these is there. It also checks the log line
 * that each box leaves. The fixture gives each test its own directory and a clean environment; a
 * test calls configure() first, then sets NOVIK_ANSWERS if it needs it, then opens boxes.
 * log_lines() reads the log back afterwards.
 */
#include "novikwin.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cp932.h"
#include "novik_conf.h"
#include "novrsb.h"

namespace fs = std::filesystem;

namespace {

// The boxes take CP932 text, while the literals in this source and the logged text are UTF-8.
std::string sjis(const std::string& u) {
  std::string s;
  novik::cp932::from_utf8(u, s);
  return s;
}

// The environment, the configuration and the log are shared by the whole process, so the fixture
// clears them to keep one test from affecting the next.
class WinMsgBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/novikwin_test.XXXXXX";
    // mkdtemp fills in the X's in place, which is why tmpl is a writable array and dir_ is set
    // afterwards.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    unsetenv("NOVIK_ANSWERS");
  }
  void TearDown() override {
    unsetenv("NOVIK_ANSWERS");
    // The log is closed and the configuration dropped before the directory that holds their files
    // is removed.
    RcmCloseLog();
    novik::conf::reset();
    fs::remove_all(dir_);
  }
  // A configuration with the log in the temp dir and the given [answers].
  void configure(const std::string& answers) {
    std::ofstream(dir_ + "/package.conf") << "[paths]\nlog = novik.log\n[answers]\n" << answers;
    ASSERT_TRUE(novik::conf::load(dir_ + "/package.conf"));
    RcmCloseLog();
    novik::win::reset();
  }
  std::vector<std::string> log_lines() {
    RcmCloseLog();
    std::ifstream in(dir_ + "/novik.log");
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  std::string dir_;
};

TEST_F(WinMsgBoxTest, AnswersFromTheEnvironmentInOrderThenTheDefault) {
  configure("sequence = 1 1 1\ndefault = 1\n");
  // The environment wins over the configured sequence, which would have answered 1 to the first
  // box. The word cancel counts as 2.
  setenv("NOVIK_ANSWERS", "2 1 cancel", 1);
  EXPECT_EQ(WinMsgBox(nullptr, "a", "c", 0x131), 2);
  EXPECT_EQ(WinMsgBox(nullptr, "b", "c", 0x131), 1);
  EXPECT_EQ(WinMsgBox(nullptr, "c", "c", 0x131), 2);
  // Exhausted: the configured default.
  EXPECT_EQ(WinMsgBox(nullptr, "d", "c", 0x131), 1);
}

TEST_F(WinMsgBoxTest, AnswersFromTheConfiguration) {
  configure("sequence = 2 1\ndefault = 2\n");
  EXPECT_EQ(WinMsgBox(nullptr, "a", "c", 0x131), 2);
  EXPECT_EQ(WinMsgBox(nullptr, "b", "c", 0x131), 1);
  // The two entries of the sequence are used up, so this box and the next get the default.
  EXPECT_EQ(WinMsgBox(nullptr, "c", "c", 0x131), 2);
  EXPECT_EQ(WinMsgBox(nullptr, "d", "c", 0x131), 2);
}

TEST_F(WinMsgBoxTest, SingleButtonBoxesTakeNoAnswer) {
  configure("");
  setenv("NOVIK_ANSWERS", "2", 1);
  // This box returns 1 and leaves the 2 in the queue for the next one.
  EXPECT_EQ(WinMsgBox(nullptr, "note", "c", 0x30), 1);
  EXPECT_EQ(WinMsgBox(nullptr, "ask", "c", 0x131), 2);
}

TEST_F(WinMsgBoxTest, AnswerThatNamesNoButtonGoesOn) {
  configure("");
  // The first box uses up the 7 although it has no such button, and returns 1; yes and no are left
  // for the two boxes after it.
  setenv("NOVIK_ANSWERS", "7 yes no", 1);
  EXPECT_EQ(WinMsgBox(nullptr, "a", "c", 0x131), 1);
  EXPECT_EQ(WinMsgBox(nullptr, "b", "c", 0x4), WIN_IDYES);
  EXPECT_EQ(WinMsgBox(nullptr, "c", "c", 0x4), WIN_IDNO);
}

TEST_F(WinMsgBoxTest, NoAnswersAndNoTerminalGoesOn) {
  configure("");
  // Replaces stdin, since a run from a shell would otherwise have a terminal there and the box
  // could wait for a user.
  ASSERT_NE(std::freopen("/dev/null", "r", stdin), nullptr);
  EXPECT_EQ(WinMsgBox(nullptr, "a", "c", 0x131), 1);
}

// With no answers configured and a terminal on stdin, the user answers.
TEST_F(WinMsgBoxTest, TerminalAnswersWhenNothingIsConfigured) {
  configure("");
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) GTEST_SKIP() << "no pseudo-terminal here";
  // The child has the pseudo-terminal as its stdin and hands the answer back as its exit status.
  // _exit keeps it from running the rest of the tests and the fixture's cleanup.
  if (pid == 0) _exit(WinMsgBox(nullptr, "text", "caption", 0x131));
  const char answer[] = "2\n";
  // Sends the digit and the newline but not the string's terminator; the newline completes the
  // input line.
  ASSERT_EQ(write(master, answer, 2), 2);
  int status = 0;
  // master stays open until the child has ended, because closing it earlier would hang up the
  // child's terminal.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  close(master);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
}

TEST_F(WinMsgBoxTest, EveryBoxIsLogged) {
  configure("default = 1\n");
  setenv("NOVIK_ANSWERS", "2", 1);
  std::string caption = sjis("確  認");
  std::string text = sjis("内訳表に出力しない事業が存在します。\n続行しますか。");
  EXPECT_EQ(WinMsgBox(nullptr, text.c_str(), caption.c_str(), 0x131), 2);
  EXPECT_EQ(novik::win::box("RsbShowMsg", "", "x", 0), 1);
  std::vector<std::string> lines = log_lines();
  ASSERT_EQ(lines.size(), 2u);
  std::vector<std::string> f;
  std::stringstream ss(lines[0]);
  for (std::string t; std::getline(ss, t, '\t');) f.push_back(t);
  // Six fields separated by tabs. The last four are checked below: program, function, caption with
  // text, and answer.
  ASSERT_EQ(f.size(), 6u) << lines[0];
  EXPECT_EQ(f[2], "novik");
  EXPECT_EQ(f[3], "WinMsgBox");
  // the break is an escape; the second byte 0x5C of 表 stays as it is
  EXPECT_EQ(f[4], "確  認: 内訳表に出力しない事業が存在します。\\n続行しますか。");
  EXPECT_EQ(f[5], "2");
  EXPECT_NE(lines[1].find("\tnovik\tRsbShowMsg\t: x\t1"), std::string::npos) << lines[1];
}

TEST_F(WinMsgBoxTest, LoggedTextEscapesBreaksTabsAndBackslashes) {
  configure("default = 1\n");
  struct {
    const char* text;
    const char* logged;
  } cases[] = {
      {"a\nb", "a\\nb"},           {"a\n\nb", "a\\n\\nb"}, {"a b", "a b"},
      {"tab\there", "tab\\there"}, {"cr\r\n", "cr\\r\\n"}, {"C:\\dir", "C:\\\\dir"},
  };
  for (auto& c : cases) novik::win::box("RsbShowMsg", "cap\ntion", c.text, 0);
  std::vector<std::string> lines = log_lines();
  // A raw line break would split an entry and raise the count, and the loop below relies on line i
  // belonging to case i.
  ASSERT_EQ(lines.size(), std::size(cases));
  // The tabs are part of the search, so the text has to fill its field exactly, with the answer
  // right after it.
  for (size_t i = 0; i < lines.size(); ++i)
    EXPECT_NE(lines[i].find(std::string("\tRsbShowMsg\tcap\\ntion: ") + cases[i].logged + "\t1"),
              std::string::npos)
        << lines[i];
}

}  // namespace
