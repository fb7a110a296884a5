/*
 * Checks how RcmGetExePath turns a bare program name into a full path: it puts the programs
 * directory in front, drops an .exe suffix in either case, and refuses names with a path or with
 * nothing left.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "temp_conf.h"

namespace {
// The one-argument form hands over a string the caller must free; a refusal is null, shown here as
// "(null)".
std::string exe(const char* name) {
  char* p = RcmGetExePath(name);
  std::string s = p ? p : "(null)";
  free(p);
  return s;
}
}  // namespace

TEST(RcmGetExePath, ProgramsDirectoryAndExeSuffix) {
  TempConf conf("[paths]\nprograms = bin/\nlog = novik.log\n");
  EXPECT_EQ(conf.dir + "/bin/rw3150", exe("rw3150"));
  EXPECT_EQ(conf.dir + "/bin/rv4100n", exe("rv4100n.exe"));
  EXPECT_EQ(conf.dir + "/bin/rv4100t", exe("rv4100t.EXE"));
  char buf[8];
  // "/bin/rv4100s" alone takes 12 characters, more than the buffer's 8.
  EXPECT_EQ(-1, RcmGetExePath("rv4100s.exe", buf, sizeof buf));  // too small, refused
  char big[512];
  EXPECT_EQ(0, RcmGetExePath("rv4100s.exe", big, sizeof big));
  EXPECT_EQ(conf.dir + "/bin/rv4100s", big);
}

TEST(RcmGetExePath, RefusesPathsAndEmptyNames) {
  TempConf conf("[paths]\nprograms = bin\nlog = novik.log\n");
  EXPECT_EQ("(null)", exe("../rw3150"));
  EXPECT_EQ("(null)", exe("/usr/bin/rw3150"));
  EXPECT_EQ("(null)", exe(""));
  EXPECT_EQ("(null)", exe(".exe"));
  EXPECT_NE(std::string::npos, conf.read("novik.log").find("RcmGetExePath"));
}

TEST(RcmGetExePath, DefaultsToTheRunningProgramsDirectory) {
  TempConf conf("[paths]\nlog = novik.log\n");
  char self[4096];
  // readlink writes no terminator, so one byte is kept free for it.
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  self[n] = '\0';
  std::string dir = self;
  dir.resize(dir.rfind('/'));
  EXPECT_EQ(dir + "/rw3250", exe("rw3250"));
}
