/*
 * Checks RicChkPath, which judges a path, and RicMakePath, which creates the missing directories
 * on it, in a scratch directory made anew for each test. Results are compared only as zero or
 * non-zero. The last test swaps two entries of the novik::sys call table for versions that judge
 * mode bits alone, and has to restore the table before it goes on to real system calls.
 */
#include "novric.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "novik_sys.h"

namespace fs = std::filesystem;

namespace {

class RicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/novric_test.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
  }
  void TearDown() override { fs::remove_all(root_); }
  std::string root_;
};

TEST_F(RicTest, MakesMissingDirectoriesPrivate) {
  std::string p = root_ + "/a/b/c";
  EXPECT_EQ(RicChkPath(p.c_str()), 0);
  ASSERT_EQ(RicMakePath(p.c_str()), 0);
  // The levels in between are checked as well as the last one, since 0700 has to hold for whatever
  // was created on the way.
  for (const std::string& d : {root_ + "/a", root_ + "/a/b", p}) {
    struct stat st;
    ASSERT_EQ(stat(d.c_str(), &st), 0) << d;
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u) << d;
  }
  // An existing directory is fine again, with or without a trailing slash.
  EXPECT_EQ(RicMakePath(p.c_str()), 0);
  EXPECT_EQ(RicMakePath((p + "/").c_str()), 0);
}

TEST_F(RicTest, RefusesSymbolicLinks) {
  fs::create_directory(root_ + "/real");
  fs::create_directory_symlink(root_ + "/real", root_ + "/link");
  // In the second path the link is not the last component, so looking at the final name alone
  // would miss it.
  for (const std::string& p : {root_ + "/link", root_ + "/link/sub"}) {
    EXPECT_NE(RicChkPath(p.c_str()), 0) << p;
    EXPECT_NE(RicMakePath(p.c_str()), 0) << p;
  }
  EXPECT_FALSE(fs::exists(root_ + "/real/sub"));
}

TEST_F(RicTest, RefusesFilesAndEmptyPaths) {
  std::string f = root_ + "/file";
  FILE* fp = std::fopen(f.c_str(), "w");
  ASSERT_NE(fp, nullptr);
  std::fclose(fp);
  EXPECT_NE(RicChkPath(f.c_str()), 0);
  EXPECT_NE(RicMakePath(f.c_str()), 0);
  EXPECT_NE(RicMakePath((f + "/x").c_str()), 0);
  EXPECT_NE(RicChkPath(""), 0);
  EXPECT_NE(RicMakePath(""), 0);
  EXPECT_NE(RicChkPath(nullptr), 0);
  EXPECT_EQ(RicChkPath("\\"), 0);
  EXPECT_EQ(RicChkPath("/"), 0);
}

// The file-system calls judged by the mode bits alone, as for a user who
// owns the directory but is not root (root would write anywhere).
int owner_access(const char* path, int how) {
  struct stat st;
  if (stat(path, &st) != 0) return -1;
  // R_OK is not judged. A directory at 0500 fails for W_OK but passes for X_OK alone.
  if (((how & W_OK) && !(st.st_mode & S_IWUSR)) || ((how & X_OK) && !(st.st_mode & S_IXUSR))) {
    errno = EACCES;
    return -1;
  }
  return 0;
}

int owner_mkdir(const char* path, mode_t mode) {
  // A new entry is written into its parent, so for ro/sub the bits of ro decide.
  std::string parent = fs::path(path).parent_path().string();
  if (owner_access(parent.c_str(), W_OK | X_OK) != 0) return -1;
  return mkdir(path, mode);
}

TEST_F(RicTest, UnwritableDirectoryFails) {
  std::string p = root_ + "/ro";
  fs::create_directory(p);
  chmod(p.c_str(), 0500);
  novik::sys::calls().access = owner_access;
  novik::sys::calls().mkdir = owner_mkdir;
  // Nothing has to be created here, yet an existing directory that cannot be written counts as a
  // failure.
  EXPECT_NE(RicMakePath(p.c_str()), 0);
  EXPECT_NE(RicMakePath((p + "/sub").c_str()), 0);
  EXPECT_FALSE(fs::exists(p + "/sub"));
  chmod(p.c_str(), 0700);
  EXPECT_EQ(RicMakePath((p + "/sub").c_str()), 0);  // writable again
  // The table is shared by the whole process, so the replacements would otherwise stay in force
  // for later tests.
  novik::sys::reset_calls();
  // A place where no user, root included, may make a directory.
  EXPECT_NE(RicMakePath("/proc/novric-test/sub"), 0);
}

}  // namespace
