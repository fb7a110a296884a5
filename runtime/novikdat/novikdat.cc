// Amount editing by DAT_EDIT: digits of the whole absolute amount, grouped
// by three, right-aligned in the width. The printers add signs, brackets and
// captions themselves.
#include "novikdat.h"

#include <cmath>
#include <cstdio>
#include <cstring>

int DatEditValue(const DAT_EDIT* edit, char* out) {
  if (out == nullptr) return -1;
  out[0] = '\0';
  if (edit == nullptr || edit->value == nullptr) return -1;

  double v = std::fabs(*edit->value);
  if (!std::isfinite(v)) v = 0.0;
  v = std::nearbyint(v);

  char digits[400];
  std::snprintf(digits, sizeof digits, "%.0f", v);
  size_t nd = std::strlen(digits);

  // Grouped form, built from the right.
  char grouped[DAT_EDIT_OUT];
  size_t ng = nd + (nd - 1) / 3;
  if (ng >= sizeof grouped) {
    // Larger than any amount the statements hold; keep it whole but bounded.
    std::snprintf(out, DAT_EDIT_OUT, "%.*s", DAT_EDIT_OUT - 1, digits);
    return 0;
  }
  grouped[ng] = '\0';
  size_t g = ng;
  for (size_t i = 0; i < nd; ++i) {
    if (i > 0 && i % 3 == 0) grouped[--g] = ',';
    grouped[--g] = digits[nd - 1 - i];
  }

  int width = edit->width;
  if (width > DAT_EDIT_OUT - 1) width = DAT_EDIT_OUT - 1;
  size_t pad = width > 0 && static_cast<size_t>(width) > ng ? static_cast<size_t>(width) - ng : 0;
  std::memset(out, ' ', pad);
  std::memcpy(out + pad, grouped, ng + 1);
  return 0;
}
