// CP932 (Shift-JIS) at the runtime boundary: the system keeps its texts in
// CP932, the databases, the log and the PDF speak UTF-8.
#pragma once

#include <cstddef>
#include <string>

#include "novik_util.h"  // is_lead, cut_len, copy_field

namespace novik::cp932 {

// Converts n bytes (stopping early at a NUL). False on an invalid sequence;
// out then holds what converted before it.
bool to_utf8(const char* s, size_t n, std::string& out);
bool from_utf8(const std::string& u, std::string& out);

// True when the n bytes form well-formed CP932 (NUL ends the text).
bool valid(const char* s, size_t n);

// True when s is well-formed UTF-8 (the encoding of our files and the log).
bool valid_utf8(const std::string& s);

}  // namespace novik::cp932
