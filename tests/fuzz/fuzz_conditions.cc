// The print-condition file reader and the record built from what it accepts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "conditions.h"
#include "fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::env();
  caller::Conditions c;
  std::string err;
  std::string text(reinterpret_cast<const char*>(data), size);
  if (caller::parse("fuzz.cond", text, c, err)) {
    std::vector<char> rec = caller::build_record(c);
    if (rec.size() < 164) __builtin_trap();
    caller::check_names("fuzz.cond", c, err, false);
  }
  fuzz::trim_log();
  return 0;
}
