// rv4100 started with too few command-line strings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "e2e_util.h"

namespace {

TEST(Rv4100CommandLine, FewerThanSevenStringsEndWithTwo) {
  std::string dir = e2e::make_temp_dir("rv4100-cmdline");
  ASSERT_FALSE(dir.empty());
  {
    std::ofstream conf(dir + "/package.conf");
    conf << "[paths]\nstore = store\nlog = novik.log\noutput = out\n";
  }
  for (int n : {0, 3, 6}) {
    std::vector<std::string> args;
    for (int i = 0; i < n; ++i) args.push_back("a" + std::to_string(i));
    e2e::Run r = e2e::run(NOVIK_BIN_DIR "/rv4100", args, {"NOVIK_CONF=" + dir + "/package.conf"});
    EXPECT_EQ(r.status, 2) << n;
    EXPECT_NE(r.err.find("rv4100"), std::string::npos) << n;
    std::string log = e2e::read_file(dir + "/novik.log");
    EXPECT_NE(log.find("\trv4100\tWinMain\tLsSplitCmdLine\t" + std::to_string(n) + "\n"), std::string::npos)
        << log;
  }
  // A company number that is not a whole number is refused the same way.
  for (const char* company : {"2x", "", " 1", "1.5", "12345678901"}) {
    std::vector<std::string> args = {"dbacm", "dbdcm", "", "ofc01", "", "key", company};
    e2e::Run r = e2e::run(NOVIK_BIN_DIR "/rv4100", args, {"NOVIK_CONF=" + dir + "/package.conf"});
    EXPECT_EQ(r.status, 2) << company;
    EXPECT_NE(r.err.find("is not a whole number"), std::string::npos) << company << r.err;
  }
  // nothing else was touched: no print output, no store records
  std::ifstream out(dir + "/out");
  EXPECT_FALSE(out.good());
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
