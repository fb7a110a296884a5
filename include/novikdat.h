// NOVIKDAT, data editing: an amount to its printed digits by an edit
// descriptor.
#pragma once

#include <cstddef>
#include <cstdint>

// Edit descriptor. Field order as the printers know it; the pointer is native.
struct DAT_EDIT {
  int16_t type;      // 0x6010: whole amount with thousands separators
  int16_t width;     // columns of the printed field
  int16_t reserved;  // 0
  char filler[2];    // not used
  int32_t flags;     // 0xe8000, or 0xe9000 for an amount shown with the minus mark
  double* value;     // the amount, already made whole
};
static_assert(sizeof(DAT_EDIT) == 24, "DAT_EDIT layout");
static_assert(offsetof(DAT_EDIT, width) == 2 && offsetof(DAT_EDIT, flags) == 8 &&
                  offsetof(DAT_EDIT, value) == 16,
              "DAT_EDIT field offsets");

// Size of the caller's output buffer.
constexpr int DAT_EDIT_OUT = 256;

// The digits of the absolute value (rounded to whole), grouped by three with
// commas and right-aligned with blanks in the width; 0 prints as "0"; when
// the grouped digits need more columns than the width, all of them are
// printed. out holds DAT_EDIT_OUT bytes. Returns 0, or nonzero (out empty)
// for a null descriptor or value.
int DatEditValue(const DAT_EDIT* edit, char* out);
