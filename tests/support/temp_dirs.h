// Temporary directories of the tests. Their owner removes them; one that is
// still there when its process ends through the exit call goes too, since a
// death test's child ends there without running any destructor. Only the
// process that made a directory removes it at its exit (a forked death-test
// child shares its parent's directories).
#pragma once

#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "noviksys.h"

namespace test_support {

struct TempDirs {
  std::mutex mu;
  std::vector<std::pair<pid_t, std::string>> live;  // maker's pid, directory
};

inline TempDirs& temp_dirs() {
  static TempDirs* t = new TempDirs;  // outlives every static destructor
  return *t;
}

inline void remove_live_temp_dirs() {
  TempDirs& t = temp_dirs();
  std::lock_guard<std::mutex> lock(t.mu);
  for (auto& [pid, dir] : t.live) {
    std::error_code ec;
    if (pid == getpid()) std::filesystem::remove_all(dir, ec);
  }
  t.live.clear();
}

// Makes a directory from a mkdtemp template and tracks it; "" on failure.
inline std::string make_temp_dir(std::string tmpl) {
  if (mkdtemp(tmpl.data()) == nullptr) return "";
  TempDirs& t = temp_dirs();
  std::lock_guard<std::mutex> lock(t.mu);
  static bool hooked = false;
  if (!hooked) {
    LsRegisterExitHook(remove_live_temp_dirs);
    hooked = true;
  }
  t.live.emplace_back(getpid(), tmpl);
  return tmpl;
}

// Removes a tracked directory (and everything in it).
inline void remove_temp_dir(const std::string& dir) {
  if (dir.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  TempDirs& t = temp_dirs();
  std::lock_guard<std::mutex> lock(t.mu);
  for (size_t i = 0; i < t.live.size(); ++i)
    if (t.live[i].second == dir) {
      t.live.erase(t.live.begin() + static_cast<long>(i));
      break;
    }
}

}  // namespace test_support
