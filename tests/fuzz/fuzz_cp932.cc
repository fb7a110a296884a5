// The CP932 converter both ways, and the bounded copies over it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "cp932.h"

// Passes raw input through the converters and the bounded cut and copy, trapping on converted text
// that is not valid UTF-8, a cut beyond its limit or a field without its terminator.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* s = reinterpret_cast<const char*>(data);
  std::string u;
  bool ok = novik::cp932::to_utf8(s, size, u);
  if (ok && !novik::cp932::valid_utf8(u)) __builtin_trap();
  std::string back;
  novik::cp932::from_utf8(std::string(s, size), back);
  novik::cp932::valid(s, size);
  for (size_t max : {size_t{0}, size_t{1}, size_t{11}, size / 2}) {
    size_t n = novik::cp932::cut_len(s, size, max);
    if (n > max) __builtin_trap();
  }
  // Twelve bytes leave room for eleven of text and the terminator.
  char field[12];
  size_t n = novik::cp932::copy_field(field, sizeof field, s, size);
  if (n >= sizeof field || field[n] != '\0') __builtin_trap();
  return 0;
}
