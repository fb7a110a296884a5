/*
 * Checks two library calls: one splits an argument vector, the other looks up registry values in
 * the [registry] section of the configuration. A registry lookup needs a live TempConf, whose file
 * holds the values and whose directory relative ones are joined to.
 */
#include <gtest/gtest.h>

#include <string>

#include "noviksys.h"
#include "temp_conf.h"

TEST(LsSplitCmdLine, PositionZeroIsTheFirstArgumentAndEmptiesSurvive) {
  const char* argv[] = {"/x/rv4100", "dbacm", "dbdcm", "", "ofc01@demo", "", "/s/key", "1", nullptr};
  char** list = nullptr;
  int count = -1;
  // The 8 leaves out the closing nullptr; dropping the program name then gives 7 entries.
  EXPECT_EQ(0, LsSplitCmdLine(8, const_cast<char**>(argv), &list, &count));
  ASSERT_EQ(7, count);
  const char* want[] = {"dbacm", "dbdcm", "", "ofc01@demo", "", "/s/key", "1"};
  for (int i = 0; i < 7; ++i) EXPECT_STREQ(want[i], list[i]) << i;
  EXPECT_EQ(nullptr, list[7]);
}

TEST(LsRegGetValue, ReadsTheRegistrySectionAsPaths) {
  TempConf conf(
      "[paths]\nlog = novik.log\n"
      "[registry]\nTempPath = out/csv\nSOFTWARE\\NOVIK\\OTHER\\TempPath = /abs/other\n");
  char buf[260];
  int type = 0, size = sizeof buf;
  EXPECT_EQ(0, LsRegGetValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\NOVIK\\LEDGRA", "TempPath", &type, buf, &size));
  EXPECT_EQ(conf.dir + "/out/csv", buf);
  EXPECT_EQ(1, type);
  // "/out/csv" has 8 characters, and the terminator makes 9.
  EXPECT_EQ(static_cast<int>(conf.dir.size() + 9), size);  // with the terminator

  // size goes in as the capacity and comes out as the length, so it must be set again before each
  // call.
  size = sizeof buf;
  EXPECT_EQ(0, LsRegGetValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\NOVIK\\OTHER", "TempPath", &type, buf, &size));
  EXPECT_STREQ("/abs/other", buf);  // the full key path wins

  size = sizeof buf;
  EXPECT_NE(0, LsRegGetValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\NOVIK\\LEDGRA", "Missing", &type, buf, &size));
  EXPECT_EQ(0, size);
  EXPECT_STREQ("", buf);

  char tiny[4];
  size = sizeof tiny;
  EXPECT_NE(0, LsRegGetValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\NOVIK\\LEDGRA", "TempPath", &type, tiny, &size));
  EXPECT_EQ(0, size);  // a caller that trusts the size never reads past the buffer
}
