// Running the programs as processes in the end-to-end tests.
#pragma once

#include <string>
#include <vector>

namespace e2e {

struct Run {
  int status = -1;  // exit status (low 8 bits), 128 + signal, -1 not started
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs program with args (no shell) and the extra environment entries;
// with fsize_limit > 0 under that RLIMIT_FSIZE (bytes).
Run run(const std::string& program, const std::vector<std::string>& args,
        const std::vector<std::string>& env = {}, long fsize_limit = 0);

std::string read_file(const std::string& path);

// Links the programs `names` of directory from into dir (made when
// missing): a programs directory of exactly those. False on a failure.
bool link_programs(const std::string& dir, const std::string& from, const std::vector<std::string>& names);
std::string make_temp_dir(const char* tag);

}  // namespace e2e
