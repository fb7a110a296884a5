// Without the call trace: the trace stays empty.
#include "uchi_common.h"

namespace uchi_test {

std::vector<std::string>& trace() {
  static std::vector<std::string> t;
  return t;
}

void clear_trace() {
  trace().clear();
}

}  // namespace uchi_test
