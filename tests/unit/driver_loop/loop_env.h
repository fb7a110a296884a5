// Test environment of the driver's loop and child tests: one temporary
// corporation-less configuration (store, log, output, programs = the
// stand-in children), the print trace, and the driver state reset.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace looptest {

// Root directory of this run's files.
const std::string& root();
// Whole file, "" when missing.
std::string read_file(const std::string& path);
bool file_exists(const std::string& path);
// Log text from the offset on; log_size() for the current end.
std::string log_text(size_t from = 0);
size_t log_size();
// Trace lines from the offset on; trace_size() for the current end.
std::vector<std::string> trace_lines(size_t from);
size_t trace_size();
// Integer or text field of a trace line ("" / -9999 when missing).
long field_int(const std::string& line, const std::string& key);
std::string field_str(const std::string& line, const std::string& key);
std::string call_of(const std::string& line);

// Every driver value back to its start; the dispatch tables pristine.
void reset_driver();

}  // namespace looptest
