// A fixture office (owner ofc01 alone) with the print trace switched on, for
// tests that call one printer entry and read back its trace and log lines.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fixture.h"
#include "novikprt.h"
#include "novrdb.h"
#include "trace_calls.h"
#include "trace_read.h"

namespace printers_test {

class OfficeRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fx.ok()) << fx.error();
    trace_ = fx.dir() + "/trace.jsonl";
    setenv("NOVIK_PRINT_TRACE", trace_.c_str(), 1);
  }
  void TearDown() override {
    if (opened_) PrtEnd();
    RdbRelease();
    unsetenv("NOVIK_PRINT_TRACE");
  }

  void exec(const std::string& sql) { ASSERT_TRUE(fx.exec("ofc01", sql)) << fx.error() << sql; }
  void setting(int code, int value) { exec(setting_sql(code, value)); }

  // Connects to the office and opens the print job once (A3 landscape for
  // the two-up layouts, else A4 portrait).
  void begin(int layout) {
    if (RdbConnect(novik::fixture::Corp::name("ofc01").c_str()) != 0) ADD_FAILURE() << "connect";
    if (opened_) return;
    PrtInit();
    PRT_JOB_INFO info{layout >= 2 ? 3 : 4, layout >= 2 ? 2 : 1, "DISPLAY", 0, "1", "", 0};
    PrtOpenJob(&info);
    opened_ = true;
  }

  // Trace records of one call kind, in order.
  std::vector<novik::trace::Record> recs(const std::string& call) const { return calls(trace_, call); }

  // Labels of the log lines of one module and function, in order.
  std::vector<std::string> log_labels(const std::string& module, const std::string& function) const {
    std::vector<std::string> out;
    const std::string log = fx.log_text();
    size_t p = 0;
    while (p < log.size()) {
      size_t e = log.find('\n', p);
      if (e == std::string::npos) e = log.size();
      const std::string line = log.substr(p, e - p);
      p = e + 1;
      std::vector<std::string> f;
      size_t a = 0;
      for (size_t b; (b = line.find('\t', a)) != std::string::npos; a = b + 1)
        f.push_back(line.substr(a, b - a));
      f.push_back(line.substr(a));
      if (f.size() >= 6 && f[2] == module && f[3] == function) out.push_back(f[4]);
    }
    return out;
  }

  novik::fixture::Corp fx{one_office("ofc01")};
  std::string trace_;
  bool opened_ = false;
};

}  // namespace printers_test
