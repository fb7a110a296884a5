// Small helpers that every layer of the system shares, each written once:
// the CP932 lead-byte test, the bounded CP932 copy, the allocation hook and
// the growth of a list by one element. Implemented in runtime/common.
#pragma once

#include <cstddef>

namespace novik::cp932 {

// First byte of a CP932 double-byte character.
inline bool is_lead(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Longest prefix of s (n bytes, stops at a NUL) of at most max bytes made of
// whole characters: a double-byte character that would not fit, or whose
// second byte lies past the bytes read, is left out.
size_t cut_len(const char* s, size_t n, size_t max);

// Copies at most src_len bytes of src (stops at a NUL) into a field of
// dst_size bytes, NUL-terminated, cut as cut_len cuts. A null src gives "".
// Returns the bytes copied (without the NUL). dst and src may overlap.
size_t copy_field(char* dst, size_t dst_size, const char* src, size_t src_len);

}  // namespace novik::cp932

namespace novik {

// The allocations whose failure the system logs go through these two, under
// the label of that log line, so that a test can make any one of them fail:
// when alloc_fail is set and answers true for the label, the call fails.
extern bool (*alloc_fail)(const char* label);
// Zero-filled; a block of 0 bytes is still a valid block (1 byte).
void* alloc(size_t size, const char* label);
// realloc; at least 1 byte. On failure nullptr, and block stays valid.
void* grow(void* block, size_t size, const char* label);

// The one way to grow a list read row by row: *list grown to count + 1
// elements. True on success; on failure *list is unchanged (the caller logs
// label and frees it as its Part says).
template <class T>
bool list_grow(T** list, int count, const char* label) {
  void* p = grow(*list, sizeof(T) * static_cast<size_t>(count + 1), label);
  if (p == nullptr) return false;
  *list = static_cast<T*>(p);
  return true;
}

}  // namespace novik
