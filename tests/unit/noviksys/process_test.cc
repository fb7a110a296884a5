/*
 * Runs the helper program NOVIKSYS_CHILD through LsCreateProcessWait and checks the returned
 * codes, start failures, arguments, environment, exit hooks and open descriptors. run() starts the
 * child, whose first argument picks its behaviour, and returns its code. What a child sees comes
 * back through files in the TempConf directory, read after the call has returned. The concurrent
 * test also uses files to fix the order in which its threads go on.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "noviksys.h"
#include "temp_conf.h"

namespace {

// v holds what follows the program name, which the child still receives as argv[0]. Its pointers
// lead into args, a copy that lives until the call returns.
int run(std::vector<std::string> args) {
  std::vector<char*> v;
  for (auto& a : args) v.push_back(a.data());
  v.push_back(nullptr);
  return LsCreateProcessWait(NOVIKSYS_CHILD, v.data());
}

// Pipes that this process holds open now (some come from whoever started
// the tests and are inherited by every child).
std::set<std::string> own_pipes() {
  std::set<std::string> out;
  DIR* d = opendir("/proc/self/fd");
  while (dirent* e = readdir(d)) {
    char target[256];
    std::string link = std::string("/proc/self/fd/") + e->d_name;
    // readlink writes no terminator, so one byte is kept free for it.
    ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0) continue;
    target[n] = '\0';
    // A pipe's link target looks like pipe:[12345], where the number identifies the pipe, so
    // copies of one pipe give one entry.
    if (strncmp(target, "pipe:", 5) == 0) out.insert(target);
  }
  closedir(d);
  return out;
}

void wait_for(const std::string& path) {
  while (access(path.c_str(), F_OK) != 0) usleep(10000);
}

}  // namespace

TEST(CreateProcessWait, FullExitCodesSurviveThe8BitStatus) {
  TempConf conf("[paths]\nlog = novik.log\n");
  EXPECT_EQ(0, run({"exit", "0"}));
  EXPECT_EQ(419, run({"exit", "419"}));
  EXPECT_EQ(420, run({"exit", "420"}));
  EXPECT_EQ(-1, run({"exit", "-1"}));  // the overflow answer 0 less 1
  EXPECT_EQ(3, run({"plain", "3"}));   // no exit call: the plain status
  // _exit passes on only the low 8 bits: 420 - 256 = 164.
  EXPECT_EQ(164, run({"plain", "420"}));
}

TEST(CreateProcessWait, SignalsAndProgramsThatCannotStart) {
  TempConf conf("[paths]\nlog = novik.log\n");
  // A child killed by a signal gives 128 plus its number: 143 for SIGTERM, which is 15.
  EXPECT_EQ(128 + SIGTERM, run({"signal", std::to_string(SIGTERM)}));
  EXPECT_EQ(128 + SIGKILL, run({"signal", std::to_string(SIGKILL)}));
  char* none[] = {nullptr};
  EXPECT_EQ(-1, LsCreateProcessWait((conf.dir + "/no-such-program").c_str(), none));
  EXPECT_EQ(-1, LsCreateProcessWait("", none));
  // A name alone is not looked up in PATH.
  EXPECT_EQ(-1, LsCreateProcessWait("true", none));
  // An argument vector too long for the system is logged with its cause.
  std::string huge(4u << 20, 'x');
  // The 4 MiB string is over Linux's limit for a single argument, so the exec itself fails.
  EXPECT_EQ(-1, run({"exit", "0", huge}));
  std::string log = conf.read("novik.log");
  EXPECT_NE(std::string::npos,
            log.find("cannot start " + conf.dir + "/no-such-program: No such file or directory"))
      << log.substr(0, 2000);
  EXPECT_NE(std::string::npos, log.find(": Argument list too long\t")) << log.substr(0, 2000);
}

TEST(CreateProcessWait, ArgumentsPassAsTheyAreWithoutAShell) {
  TempConf conf("[paths]\nlog = novik.log\n");
  std::string out = conf.dir + "/args.txt";
  EXPECT_EQ(0, run({"record", out, "", "a b", "$(touch x);'\"", ""}));
  std::string text = conf.read(out);
  std::string want = std::string("arg:") + NOVIKSYS_CHILD + "\narg:record\narg:" + out +
                     "\narg:\narg:a b\narg:$(touch x);'\"\narg:\n";
  // Descriptor lines depend on who started the tests, so only the text before the first one is
  // compared; without any, find gives npos and substr keeps everything.
  EXPECT_EQ(want, text.substr(0, text.find("fd:")));
}

TEST(CreateProcessWait, TheChildSeesTheConfigurationInForce) {
  TempConf conf("[paths]\nlog = novik.log\n");
  std::string out = conf.dir + "/env.txt";
  EXPECT_EQ(0, run({"env", "NOVIK_CONF", out}));
  EXPECT_EQ(conf.dir + "/package.conf", conf.read(out));
}

TEST(CreateProcessWait, ExitHooksRunLastRegisteredFirst) {
  TempConf conf("[paths]\nlog = novik.log\n");
  std::string out = conf.dir + "/hooks.txt";
  EXPECT_EQ(420, run({"hooks", out, "420"}));
  EXPECT_EQ("321", conf.read(out));
}

// Two workers spawn at once: each gets its own child's code, and neither
// child holds the other's status pipe (it would keep its parent waiting).
TEST(CreateProcessWait, TwoConcurrentSpawns) {
  TempConf conf("[paths]\nlog = novik.log\n");
  std::string flag = conf.dir + "/go";
  std::string rec = conf.dir + "/fds.txt";
  // Taken before either spawn, so that the status pipes of the children are not in it.
  std::set<std::string> before = own_pipes();
  int first = 0;
  std::thread a([&] { first = run({"wait", flag, "419"}); });
  // Once this file exists the first child is running, and it stays alive while b spawns its two.
  wait_for(flag + ".started");
  int second = 0, third = 0;
  std::thread b([&] {
    second = run({"record", rec});
    third = run({"exit", "420"});
  });
  b.join();
  // Written only after b has ended; without it the first child would never exit and a.join() would
  // block.
  std::ofstream(flag) << "go";
  a.join();
  EXPECT_EQ(419, first);
  EXPECT_EQ(0, second);
  EXPECT_EQ(420, third);
  std::istringstream fds(conf.read(rec));
  std::string line;
  while (std::getline(fds, line)) {
    size_t p = line.find("pipe:");
    if (p != std::string::npos) {
      EXPECT_TRUE(before.count(line.substr(p))) << "leaked " << line;
    }
  }
}
