/*
 * Starts the two statement programs as children and checks their exit codes and the line they
 * write to the log. A LogDir has to exist before a program runs, since its configuration puts the
 * log into a directory of the test's own. An environment variable for each program sets the exit
 * code of an accepted call.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "novik_conf.h"
#include "noviksys.h"
#include "novrsb.h"

namespace {

struct LogDir {
  std::string dir;
  LogDir() {
    char tmpl[] = "/tmp/stmt-program-test-XXXXXX";
    dir = mkdtemp(tmpl);
    std::ofstream(dir + "/package.conf") << "[paths]\nlog = novik.log\n";
    RcmCloseLog();
    novik::conf::load(dir + "/package.conf");
  }
  ~LogDir() {
    RcmCloseLog();
    novik::conf::reset();
    std::filesystem::remove_all(dir);
  }
  std::string log() const {
    std::ifstream f(dir + "/novik.log");
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
};

// Text 0 is first_text, text 13 is empty and the others are their own index, so a lost or swapped
// argument shows in the log and the empty one appears as "||".
int run(const char* program, int texts, const char* first_text = "2") {
  std::vector<std::string> args = {"dbdcm", "ofc01@demo"};
  for (int i = 0; i < texts; ++i) args.push_back(i == 0 ? first_text : i == 13 ? "" : std::to_string(i));
  std::vector<char*> v;
  for (auto& a : args) v.push_back(a.data());
  v.push_back(nullptr);
  return LsCreateProcessWait(program, v.data());
}

}  // namespace

TEST(StatementPrograms, LogTheirArgumentsAndExitWithTheTestsCode) {
  LogDir d;
  unsetenv("NOVIK_RW3150_EXIT");
  unsetenv("NOVIK_RW3250_EXIT");
  EXPECT_EQ(0, run(RW3150, 19));
  EXPECT_EQ(0, run(RW3250, 15, "1"));
  // The number at the end counts the arguments without the program name: 2 + 19 = 21 and 2 + 15 =
  // 17.
  std::string log = d.log();
  EXPECT_NE(
      std::string::npos,
      log.find("\trw3150\tmain\targs: dbdcm|ofc01@demo|2|1|2|3|4|5|6|7|8|9|10|11|12||14|15|16|17|18\t21\n"))
      << log;
  EXPECT_NE(std::string::npos,
            log.find("\trw3250\tmain\targs: dbdcm|ofc01@demo|1|1|2|3|4|5|6|7|8|9|10|11|12||14\t17\n"))
      << log;

  setenv("NOVIK_RW3150_EXIT", "420", 1);
  EXPECT_EQ(420, run(RW3150, 19));
  unsetenv("NOVIK_RW3150_EXIT");
  setenv("NOVIK_RW3250_EXIT", "3", 1);
  EXPECT_EQ(3, run(RW3250, 15));
  unsetenv("NOVIK_RW3250_EXIT");
}

TEST(StatementPrograms, RefuseAWrongArgumentCount) {
  LogDir d;
  // A refusal logs argc, which includes the program name: 1 + 2 + 15 = 18 here and 1 + 2 + 19 = 22
  // below.
  EXPECT_EQ(2, run(RW3150, 15));  // rw3250's count
  EXPECT_EQ(2, run(RW3250, 19));
  std::string log = d.log();
  EXPECT_NE(std::string::npos, log.find("\trw3150\tmain\targc\t18\n")) << log;
  EXPECT_NE(std::string::npos, log.find("\trw3250\tmain\targc\t22\n")) << log;
}
