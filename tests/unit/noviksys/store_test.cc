/*
 * Exercises the temp store: LsPutTemp writes bytes to a new file below LsTempDir() and returns its
 * path as the key, by which the other calls read the record back. The tests cover sizes and
 * padding, keys that lead out of the store, the checks on a directory that already exists, the
 * creation of a missing one, and puts from several threads. Each test names its own store through
 * a TempConf, which must be in place before the first put.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <vector>

#include "noviksys.h"
#include "temp_conf.h"

namespace {
// Returns the permission bits alone, or -1 if stat fails, which matches no expected mode. stat
// follows symbolic links.
int mode_of(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}
// The returned key belongs to the caller and is freed here; a put that fails with null shows as an
// empty string.
std::string put(const std::string& bytes) {
  char* k = LsPutTemp(bytes.data(), static_cast<int>(bytes.size()));
  std::string s = k ? k : "";
  free(k);
  return s;
}
}  // namespace

TEST(TempStore, PutThenGetWithSize) {
  TempConf conf("[paths]\nstore = run/store\nlog = novik.log\n");
  std::string rec(740, '\0');
  // The values wrap at 256, so zero bytes turn up inside the record, at 0 and 256 for example. A
  // copy that stopped at a zero would fail the memcmp below.
  for (size_t i = 0; i < rec.size(); ++i) rec[i] = static_cast<char>(i * 7);
  std::string key = put(rec);
  ASSERT_FALSE(key.empty());
  std::string dir = LsTempDir();
  EXPECT_EQ(0700, mode_of(dir));
  // Compares dir.size() + 1 characters, so the slash after the directory must match too and a
  // sibling with a longer name would not pass.
  EXPECT_EQ(0, key.compare(0, dir.size() + 1, dir + "/"));
  EXPECT_EQ(0600, mode_of(key));

  int size = -1;
  EXPECT_EQ(0, LsGetTempSize(key.c_str(), &size));
  EXPECT_EQ(740, size);
  const char* p = static_cast<const char*>(LsGetTemp(key.c_str()));
  ASSERT_NE(nullptr, p);
  EXPECT_EQ(0, memcmp(p, rec.data(), rec.size()));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(0, p[740 + i]);  // zero bytes after the record
  EXPECT_EQ(p, LsGetTemp(key.c_str()));                  // kept, not read again

  char small[100];
  // The call with a buffer returns the number of bytes copied, the smaller of record and buffer:
  // 100 here, 740 for the buffer of 1000.
  EXPECT_EQ(100, LsGetTemp(key.c_str(), small, sizeof small));  // never more than asked
  EXPECT_EQ(0, memcmp(small, rec.data(), sizeof small));
  std::vector<char> big(1000);
  EXPECT_EQ(740, LsGetTemp(key.c_str(), big.data(), static_cast<int>(big.size())));  // never past the record

  std::string marker = put("rv4100s");  // a marker: exactly its 7 bytes
  EXPECT_EQ("rv4100s", conf.read(marker));
  EXPECT_TRUE(LsIsTempKey(marker.c_str()));
}

TEST(TempStore, RefusesKeysOutsideTheStore) {
  TempConf conf("[paths]\nstore = store\nlog = novik.log\n");
  std::string key = put("inside");
  ASSERT_FALSE(key.empty());
  std::string outside = conf.dir + "/outside.bin";
  std::ofstream(outside) << "secret";
  // The link's name lies inside the store but its target does not, so comparing the path's
  // beginning is not enough to refuse it.
  std::string link = std::string(LsTempDir()) + "/link";
  ASSERT_EQ(0, symlink(outside.c_str(), link.c_str()));
  // This path also begins with the store's directory, yet the ".." leads out of it.
  std::string dotdot = std::string(LsTempDir()) + "/../outside.bin";
  std::string missing = std::string(LsTempDir()) + "/missing";

  const char* bad[] = {outside.c_str(), link.c_str(), dotdot.c_str(),  "/etc/passwd",
                       LsTempDir(),     "",           "relative-name", missing.c_str()};
  for (const char* k : bad) {
    EXPECT_EQ(nullptr, LsGetTemp(k)) << k;
    // Starts at 5 so that the 0 expected below shows that the failed call has set it.
    int size = 5;
    EXPECT_EQ(-1, LsGetTempSize(k, &size)) << k;
    EXPECT_EQ(0, size);
    char buf[16];
    EXPECT_EQ(-1, LsGetTemp(k, buf, sizeof buf)) << k;
    EXPECT_FALSE(LsIsTempKey(k));
  }
  EXPECT_EQ(nullptr, LsGetTemp(nullptr));
  EXPECT_NE(std::string::npos, conf.read("novik.log").find("key outside the store"));
  EXPECT_NE(nullptr, LsGetTemp(key.c_str()));
}

// An existing store is used as it is, never chmod-ed; one that is not a real
// directory of ours, writable by nobody else, is refused naming its path.
TEST(TempStore, AnExistingStoreIsCheckedNeverTakenOver) {
  struct Case {
    const char* what;
    // Prepares what stands at path before the store is first used and returns 0 on success; dir
    // takes whatever else the row needs.
    int (*make)(const std::string& path, const std::string& dir);
    const char* problem;  // nullptr: used
    int mode_after;       // mode that the directory keeps (-1: not checked)
  };
  const Case cases[] = {
      {"ours 0755",
       [](const std::string& p, const std::string&) {
         return mkdir(p.c_str(), 0755) | chmod(p.c_str(), 0755);
       },
       nullptr, 0755},
      {"group-writable",
       [](const std::string& p, const std::string&) {
         // mkdir alone would lose the group's write bit under a umask such as 022, where 0770
         // becomes 0750.
         return mkdir(p.c_str(), 0770) | chmod(p.c_str(), 0770);
       },
       "is writable by other users", 0770},
      {"world-writable",
       [](const std::string& p, const std::string&) {
         return mkdir(p.c_str(), 0777) | chmod(p.c_str(), 0777);
       },
       "is writable by other users", 0777},
      {"a link to a directory",
       [](const std::string& p, const std::string& d) {
         return mkdir((d + "/real").c_str(), 0700) | symlink((d + "/real").c_str(), p.c_str());
       },
       "is a symbolic link, not a directory", -1},
      {"a regular file",
       [](const std::string& p, const std::string&) { return std::ofstream(p) << "x" ? 0 : -1; },
       "is a regular file, not a directory", -1},
      {"another user's",
       [](const std::string& p, const std::string&) {
         return mkdir(p.c_str(), 0700) | chown(p.c_str(), 65534, 65534);
       },
       "belongs to another user", 0700},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempConf conf("[paths]\nstore = the-store\nlog = novik.log\n");
    std::string path = conf.dir + "/the-store";
    if (c.make(path, conf.dir) != 0) {
      // chown needs root; the other rows do not.
      EXPECT_STREQ("another user's", c.what);
      continue;
    }
    std::string key = put("x");
    if (!c.problem) {
      EXPECT_FALSE(key.empty());
      EXPECT_STREQ("", LsTempDirProblem());
    } else {
      EXPECT_TRUE(key.empty());
      std::string problem = LsTempDirProblem();
      // A position of 0 means that the message starts with the store's path and the reason, not
      // just that it contains them.
      EXPECT_EQ(0u, problem.find("store " + path + ": " + c.problem)) << problem;
      EXPECT_NE(std::string::npos, conf.read("novik.log").find(problem)) << conf.read("novik.log");
      EXPECT_FALSE(std::filesystem::exists(conf.dir + "/real/" + "tmp"))
          << "nothing written through the link";
    }
    // Holds for used and refused directories alike: neither outcome may change the permissions.
    if (c.mode_after >= 0) {
      EXPECT_EQ(c.mode_after, mode_of(path));
    }
  }
}

TEST(TempStore, AMissingStoreIsMadePrivate) {
  TempConf conf("[paths]\nstore = a/b/store\nlog = novik.log\n");
  EXPECT_FALSE(put("x").empty());
  // The parents a and a/b are missing as well, so the put has to make the whole path; only the
  // mode of the last directory is checked.
  EXPECT_EQ(0700, mode_of(conf.dir + "/a/b/store"));
}

TEST(TempStore, ConcurrentPutsGetTheirOwnFiles) {
  TempConf conf("[paths]\nstore = store\nlog = novik.log\n");
  // Sized before the threads start. Each thread appends only to its own keys[t], so no lock is
  // needed.
  std::vector<std::vector<std::string>> keys(8);
  std::vector<std::thread> th;
  for (int t = 0; t < 8; ++t)
    th.emplace_back([t, &keys] {
      // The text, such as t3i17, is different for each put, so a file overwritten by another
      // thread shows up when it is read back.
      for (int i = 0; i < 40; ++i) keys[t].push_back(put("t" + std::to_string(t) + "i" + std::to_string(i)));
    });
  for (auto& x : th) x.join();
  std::set<std::string> all;
  for (int t = 0; t < 8; ++t)
    for (int i = 0; i < 40; ++i) {
      ASSERT_FALSE(keys[t][i].empty());
      all.insert(keys[t][i]);
      EXPECT_EQ("t" + std::to_string(t) + "i" + std::to_string(i), conf.read(keys[t][i]));
    }
  // The set drops duplicates, so 8 * 40 = 320 entries mean that no key was given out twice.
  EXPECT_EQ(320u, all.size());
}
