// Reading the print service's trace: one flat JSON object per line, with
// numbers, strings, booleans, null and arrays. Used by novik-trace and tests.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace novik::trace {

struct Value {
  enum Type { Null, Num, Str, Bool, Arr } type = Null;
  double num = 0;
  std::string str;
  bool b = false;
  std::vector<Value> arr;
};

using Record = std::map<std::string, Value>;

// False when the line is not one JSON object.
bool parse_line(const std::string& line, Record& out);

// Every record of the file in order; lines that do not parse are skipped.
std::vector<Record> read_file(const std::string& path);

double num(const Record& r, const std::string& key, double dflt = 0);
std::string str(const Record& r, const std::string& key);
bool has(const Record& r, const std::string& key);

}  // namespace novik::trace
