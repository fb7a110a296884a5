// A print job in a temporary directory with the trace switched on, for tests
// that call the print helpers directly.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "novik_conf.h"
#include "novikprt.h"
#include "novrsb.h"
#include "temp_dirs.h"
#include "trace_read.h"

namespace printers_test {

class TraceSession {
 public:
  explicit TraceSession(int paper = 4, int orient = 1) {
    dir_ = test_support::make_temp_dir("/tmp/pftest-XXXXXX");
    conf_ = dir_ + "/package.conf";
    trace_ = dir_ + "/trace.jsonl";
    std::ofstream(conf_) << "[paths]\noutput = " << dir_ << "\nlog = " << dir_
                         << "/novik.log\nstore = " << dir_ << "/store\n[answers]\ndefault = 1\n";
    setenv("NOVIK_CONF", conf_.c_str(), 1);
    setenv("NOVIK_PRINT_TRACE", trace_.c_str(), 1);
    RcmCloseLog();
    novik::conf::reset();
    novik::conf::load(conf_);
    PrtInit();
    PRT_JOB_INFO info{paper, orient, "DISPLAY", 0, "0", "", 0};
    PrtOpenJob(&info);
  }
  ~TraceSession() {
    PrtEnd();
    RcmCloseLog();
    unsetenv("NOVIK_PRINT_TRACE");
    test_support::remove_temp_dir(dir_);
  }
  // Records written so far with the call name given (all when empty).
  std::vector<novik::trace::Record> records(const std::string& call = "") const {
    std::vector<novik::trace::Record> out;
    for (auto& r : novik::trace::read_file(trace_))
      if (call.empty() || novik::trace::str(r, "call") == call) out.push_back(r);
    return out;
  }
  const std::string& dir() const { return dir_; }
  std::string log_text() const {
    std::ifstream in(dir_ + "/novik.log");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::string dir_, conf_, trace_;
};

}  // namespace printers_test
