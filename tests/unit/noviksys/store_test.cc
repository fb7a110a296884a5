#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "noviksys.h"
#include "temp_conf.h"

namespace {
int mode_of(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}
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
  for (size_t i = 0; i < rec.size(); ++i) rec[i] = static_cast<char>(i * 7);
  std::string key = put(rec);
  ASSERT_FALSE(key.empty());
  std::string dir = LsTempDir();
  EXPECT_EQ(0700, mode_of(dir));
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
  std::string link = std::string(LsTempDir()) + "/link";
  ASSERT_EQ(0, symlink(outside.c_str(), link.c_str()));
  std::string dotdot = std::string(LsTempDir()) + "/../outside.bin";
  std::string missing = std::string(LsTempDir()) + "/missing";

  const char* bad[] = {outside.c_str(), link.c_str(), dotdot.c_str(),  "/etc/passwd",
                       LsTempDir(),     "",           "relative-name", missing.c_str()};
  for (const char* k : bad) {
    EXPECT_EQ(nullptr, LsGetTemp(k)) << k;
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

TEST(TempStore, ExistingStoreIsTightenedTo0700) {
  TempConf conf("[paths]\nstore = open\nlog = novik.log\n");
  mkdir((conf.dir + "/open").c_str(), 0755);
  chmod((conf.dir + "/open").c_str(), 0755);
  EXPECT_FALSE(put("x").empty());
  EXPECT_EQ(0700, mode_of(conf.dir + "/open"));
}

TEST(TempStore, ConcurrentPutsGetTheirOwnFiles) {
  TempConf conf("[paths]\nstore = store\nlog = novik.log\n");
  std::vector<std::vector<std::string>> keys(8);
  std::vector<std::thread> th;
  for (int t = 0; t < 8; ++t)
    th.emplace_back([t, &keys] {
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
  EXPECT_EQ(320u, all.size());
}
