// CP932 (Shift-JIS) at the runtime boundary: the system keeps its texts in
// CP932, the databases, the log and the PDF speak UTF-8.
#pragma once

#include <cstddef>
#include <string>

namespace novik::cp932 {

// Lead byte of a double-byte character.
bool is_lead(unsigned char c);

// Converts n bytes (stopping early at a NUL). False on an invalid sequence;
// out then holds what converted before it.
bool to_utf8(const char* s, size_t n, std::string& out);
bool from_utf8(const std::string& u, std::string& out);

// Longest prefix of s (n bytes, stops at a NUL) of at most max bytes that
// does not split a double-byte character.
size_t cut_len(const char* s, size_t n, size_t max);

// Copies src into a fixed field of dst_size bytes, NUL-terminated, cut at a
// character boundary. Returns the bytes copied (without the NUL).
size_t copy_field(char* dst, size_t dst_size, const char* src, size_t src_len);

// True when the n bytes form well-formed CP932 (NUL ends the text).
bool valid(const char* s, size_t n);

// True when s is well-formed UTF-8 (the encoding of our files and the log).
bool valid_utf8(const std::string& s);

}  // namespace novik::cp932
