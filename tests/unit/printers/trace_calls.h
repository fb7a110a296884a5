// Small helpers of the printer tests: trace records of one call kind and SQL
// text literals for fixture rows.
#pragma once

#include <string>
#include <vector>

#include "trace_read.h"

namespace printers_test {

// Trace records of one call kind, in order (an empty kind: every record).
inline std::vector<novik::trace::Record> calls(const std::string& trace, const std::string& call) {
  std::vector<novik::trace::Record> out;
  for (auto& r : novik::trace::read_file(trace))
    if (call.empty() || novik::trace::str(r, "call") == call) out.push_back(r);
  return out;
}

// A text as an SQL literal.
inline std::string sql_text(const std::string& s) {
  std::string o = "'";
  for (char c : s) {
    if (c == '\'') o += '\'';
    o += c;
  }
  return o + "'";
}

}  // namespace printers_test
