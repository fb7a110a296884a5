/*
 * Converts text between CP932 and UTF-8 through iconv, and cuts CP932 text without splitting a
 * character. Both directions go through convert, which copies ASCII directly and otherwise uses a
 * descriptor kept per thread. copy_field relies on cut_len for its limit, while valid_utf8 checks
 * the bytes itself.
 */
#include "cp932.h"

#include <errno.h>
#include <iconv.h>

#include <cstring>
#include <vector>

#include "novik_sys.h"

namespace novik::cp932 {
namespace {

size_t bounded_len(const char* s, size_t n) {
  return strnlen(s, n);
}

// One descriptor per direction and thread, opened on first use: opening one
// per text costs more than the conversion itself.
struct Descriptor {
  iconv_t cd = reinterpret_cast<iconv_t>(-1);
  ~Descriptor() {
    if (cd != reinterpret_cast<iconv_t>(-1)) novik::sys::calls().iconv_close(cd);
  }
};

iconv_t descriptor(bool to_utf8) {
  thread_local Descriptor d[2];
  Descriptor& e = d[to_utf8 ? 1 : 0];
  // A failed open leaves the -1 in place, so the next call tries again.
  if (e.cd == reinterpret_cast<iconv_t>(-1))
    e.cd = to_utf8 ? novik::sys::calls().iconv_open("UTF-8", "CP932")
                   : novik::sys::calls().iconv_open("CP932", "UTF-8");
  return e.cd;
}

bool ascii(const char* s, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
  return true;
}

bool convert(bool to_utf8, const char* s, size_t n, std::string& out) {
  // out must not be the string that s points into, because it is emptied before s is read.
  out.clear();
  // ASCII reads the same in both
  if (ascii(s, n)) {
    out.assign(s, n);
    return true;
  }
  iconv_t cd = descriptor(to_utf8);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  novik::sys::Calls& sys = novik::sys::calls();
  sys.iconv(cd, nullptr, nullptr, nullptr, nullptr);  // a fresh shift state
  char local[512];
  std::vector<char> big;
  char* buf = local;
  size_t cap = sizeof local;
  // 124 input bytes need 512 and stay in the local buffer; 125 need 516 and go to the heap.
  if (n * 4 + 16 > cap) {
    big.resize(n * 4 + 16);
    buf = big.data();
    cap = big.size();
  }
  char* in = const_cast<char*>(s);
  size_t inleft = n;
  char* o = buf;
  size_t oleft = cap;
  bool ok = true;
  while (inleft > 0) {
    size_t r = sys.iconv(cd, &in, &inleft, &o, &oleft);
    if (r == static_cast<size_t>(-1)) {
      // iconv has already moved in and o past what it converted, so the loop keeps those bytes,
      // doubles the buffer and goes on from there. buf and o must be set again because the storage
      // changed.
      if (errno == E2BIG) {
        size_t used = static_cast<size_t>(o - buf);
        std::vector<char> grown(cap * 2);
        std::memcpy(grown.data(), buf, used);
        big.swap(grown);
        buf = big.data();
        cap = big.size();
        o = buf + used;
        oleft = cap - used;
        continue;
      }
      // An invalid or incomplete sequence ends the loop, and the part converted so far is still
      // handed out below.
      ok = false;
      break;
    }
  }
  out.assign(buf, static_cast<size_t>(o - buf));
  return ok;
}

}  // namespace

bool to_utf8(const char* s, size_t n, std::string& out) {
  if (!s) {
    out.clear();
    return true;
  }
  return convert(true, s, bounded_len(s, n), out);
}

bool from_utf8(const std::string& u, std::string& out) {
  return convert(false, u.data(), bounded_len(u.data(), u.size()), out);
}

size_t cut_len(const char* s, size_t n, size_t max) {
  if (!s) return 0;
  size_t len = bounded_len(s, n);
  size_t i = 0;
  while (i < len) {
    // With "a" plus a two-byte character and max 2, i stops at 1 because 1 + 2 exceeds 2. A lead
    // byte at the very end is dropped the same way.
    size_t w = is_lead(static_cast<unsigned char>(s[i])) ? 2 : 1;
    if (i + w > max || i + w > len) break;
    i += w;
  }
  return i;
}

size_t copy_field(char* dst, size_t dst_size, const char* src, size_t src_len) {
  if (!dst || dst_size == 0) return 0;
  // One byte is held back for the NUL, which the returned length does not count.
  size_t k = src ? cut_len(src, src_len, dst_size - 1) : 0;
  if (k) std::memmove(dst, src, k);
  dst[k] = '\0';
  return k;
}

bool valid(const char* s, size_t n) {
  std::string tmp;
  return to_utf8(s, n, tmp);
}

// Well-formed in the strict sense: no overlong form, no surrogate, nothing
// past U+10FFFF (iconv refuses those, and they must be called not UTF-8).
bool valid_utf8(const std::string& s) {
  size_t i = 0, n = s.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // Continuation bytes, C0, C1 and F5 upwards cannot start a character and get length 0.
    size_t len = c < 0x80                   ? 1
                 : (c >= 0xC2 && c <= 0xDF) ? 2
                 : (c >> 4) == 14           ? 3
                 : (c >= 0xF0 && c <= 0xF4) ? 4
                                            : 0;
    if (len == 0 || i + len > n) return false;
    for (size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    unsigned char d = len > 1 ? static_cast<unsigned char>(s[i + 1]) : 0;
    // The second byte settles the rest: E0 and F0 with a low one are overlong, ED above 9F is a
    // surrogate (ED A0 80 would be U+D800), and F4 above 8F passes U+10FFFF.
    if ((c == 0xE0 && d < 0xA0) || (c == 0xED && d > 0x9F) || (c == 0xF0 && d < 0x90) ||
        (c == 0xF4 && d > 0x8F))
      return false;
    i += len;
  }
  return true;
}

}  // namespace novik::cp932
