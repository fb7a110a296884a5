// Small helpers of the printer tests: trace records of one call kind, SQL
// text literals and settings for fixture rows, a fixture of one office.
#pragma once

#include <string>
#include <vector>

#include "fixture.h"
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

// A print setting (code = value) of the office.
inline std::string setting_sql(int code, int value) {
  return "insert or replace into dat_unaiyo (un_code, un_value) values (" + std::to_string(code) + ", " +
         std::to_string(value) + ");";
}

// Fixture options of one office (owner) alone.
inline novik::fixture::Options one_office(const std::string& owner) {
  novik::fixture::Options o;
  o.owners = {owner};
  return o;
}

}  // namespace printers_test
