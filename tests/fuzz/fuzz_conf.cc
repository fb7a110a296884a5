// The configuration reader and the lookups the runtime makes on it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "novik_conf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  if (novik::conf::load_text("/tmp/fuzz/package.conf", text)) {
    novik::conf::get("paths", "log");
    novik::conf::path("paths", "store");
    novik::conf::path("sources", "demo", "x");
    for (auto& kv : novik::conf::section("sources")) novik::conf::has("connections", kv.first);
  }
  novik::conf::error();
  return 0;
}
