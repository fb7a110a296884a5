// A temporary directory with its own package.conf, loaded for one test.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "novik_conf.h"
#include "novrsb.h"

// Writes the given text as package.conf in a fresh directory and loads it for the whole process
// until destruction. The log is closed before the load and before the reset. read() takes a name
// starting with '/' as it stands.
struct TempConf {
  std::string dir;
  explicit TempConf(const std::string& body) {
    char tmpl[] = "/tmp/novik-test-XXXXXX";
    dir = mkdtemp(tmpl);
    std::ofstream(dir + "/package.conf") << body;
    RcmCloseLog();
    novik::conf::load(dir + "/package.conf");
  }
  ~TempConf() {
    RcmCloseLog();
    novik::conf::reset();
    std::filesystem::remove_all(dir);
  }
  std::string read(const std::string& name) const {
    std::ifstream f(name[0] == '/' ? name : dir + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
};
