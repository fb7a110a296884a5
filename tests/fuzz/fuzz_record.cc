// The stored print-condition record as rv4100 reads it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_env.h"
#include "rv4100_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::env();
  // The store gives at least 8 zero bytes after every record.
  std::vector<char> rec(data, data + size);
  rec.resize(size + 8, '\0');
  reset_sitei();
  apply_sitei(size ? rec.data() : nullptr, static_cast<int>(size));
  fuzz::trim_log();
  return 0;
}
