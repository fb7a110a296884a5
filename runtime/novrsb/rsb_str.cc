// Text routines on CP932 texts in NUL-terminated fields. A double-byte
// character counts two display columns and is never split.
#include <cstring>

#include "cp932.h"
#include "novrsb.h"

int RcmStrIsBlank(const char* text) {
  if (!text) return 1;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    if (*p == ' ') {
      ++p;
    } else if (p[0] == 0x81 && p[1] == 0x40) {  // full-width blank
      p += 2;
    } else {
      return 0;
    }
  }
  return 1;
}

int RcmStrCmp(const char* a, const char* b) {
  return strcmp(a ? a : "", b ? b : "");
}

int RcmStrCut(char* text, int columns) {
  if (!text) return 0;
  size_t n = strlen(text);
  if (columns < 0) columns = 0;
  if (n <= static_cast<size_t>(columns)) return static_cast<int>(n);
  size_t keep = novik::cp932::cut_len(text, n, static_cast<size_t>(columns));
  text[keep] = '\0';
  return static_cast<int>(keep);
}

char* RcmStrRTrim(char* text) {
  if (!text) return text;
  size_t n = strlen(text);
  while (n > 0 && text[n - 1] == ' ') --n;
  text[n] = '\0';
  return text;
}

int RcmStrConv(int mode, char* text, int size) {
  if (mode != 1) return -1;
  if (!text) return 0;
  size_t n = strlen(text);
  size_t cap = size > 0 ? static_cast<size_t>(size) : n + 1;
  size_t i = 0;
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (novik::cp932::is_lead(c) && i + 1 < n) {
      i += 2;  // trail bytes may equal ',' and are left alone
      continue;
    }
    if (c == '\r' || c == '\n' || c == '\t') {
      text[i] = ' ';
    } else if (c == ',') {
      if (n + 2 <= cap) {                            // room for one more byte and the NUL
        memmove(text + i + 2, text + i + 1, n - i);  // moves the NUL too
        text[i] = static_cast<char>(0x81);
        text[i + 1] = static_cast<char>(0x43);
        ++n;
        ++i;
      } else {
        text[i] = ' ';
      }
    }
    ++i;
  }
  return 0;
}
