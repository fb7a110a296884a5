// A quiet place for the fuzz targets: a temporary configuration whose log
// is a file (never a terminal full of lines), made once per process.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

#include "novik_conf.h"

namespace fuzz {

// The directory of the configuration; extra is appended to package.conf.
inline const std::string& env(const std::string& extra = "") {
  static std::string dir = [&] {
    char tmpl[] = "/tmp/novik-fuzz-XXXXXX";
    std::string d = mkdtemp(tmpl) ? tmpl : "/tmp";
    std::ofstream(d + "/package.conf") << "[paths]\nlog = novik.log\nstore = store\noutput = out\n" << extra;
    novik::conf::load(d + "/package.conf");
    return d;
  }();
  return dir;
}

// Keeps the log from growing over a long run.
inline void trim_log() {
  static int calls = 0;
  if (++calls % 4096 == 0) std::ofstream(env() + "/novik.log", std::ios::trunc);
}

}  // namespace fuzz
