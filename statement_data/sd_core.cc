// Shared helpers of the statement data library: database names, table-set
// registration, amount arithmetic, trimming, display width and freeing.
#include "sd_core.h"

#include <cstdio>
#include <cstring>

#include "novrps.h"
#include "novrsb.h"

namespace {

// One table of a set: prefix kind (0 none, 1 owner of name A, 2 of name B).
struct USE_TABLE {
  int kind;
  char name[20];
};

struct USE_TABLE_SET {
  int count;
  USE_TABLE table[4];
};

// The position in this array is the set number that callers pass to set_use_table. Set 2, for
// example, holds dbc_kaisha alone, and count says how many of the four slots are filled.
const USE_TABLE_SET use_table_set[5] = {
    {1, {{0, "dbc_ckaisha"}}},  {2, {{0, "dbc_kaisha"}, {0, "dbr_kskamoku"}}}, {1, {{0, "dbc_kaisha"}}},
    {1, {{0, "dbr_kskamoku"}}}, {2, {{0, "dbr_kamoku"}, {0, "dbr_jnshohyo"}}},
};

char schema_prefix[SD_OWNER_LEN + 256];

}  // namespace

void sd_log(const char* function, const char* label, int code) {
  RcmPutLog("rv4100", function, label, code);
}

void split_dbname(const char* name, char* source, size_t source_size, char* owner, size_t owner_size) {
  if (name == nullptr) name = "";
  const char* at = std::strchr(name, '@');
  if (at == nullptr) {
    sd_copy(owner, owner_size, name);
    sd_copy(source, source_size, "");
    return;
  }
  sd_copy_n(owner, owner_size, name, static_cast<size_t>(at - name));
  sd_copy(source, source_size, at + 1);
}

const char* get_schema_prefix(const char* name) {
  schema_prefix[0] = '\0';
  if (name == nullptr) return schema_prefix;
  const char* at = std::strchr(name, '@');
  if (at == nullptr) return schema_prefix;
  // The copy is bounded one byte short of the buffer, so n is at most sizeof schema_prefix - 2 and
  // both the dot and the new terminator still fit. For "ABC@src" n is 3 and the result is "ABC.".
  size_t n = sd_copy_n(schema_prefix, sizeof schema_prefix - 1, name, static_cast<size_t>(at - name));
  schema_prefix[n] = '.';
  schema_prefix[n + 1] = '\0';
  return schema_prefix;
}

bool sd_owner_valid(const char* owner) {
  if (owner == nullptr) return false;
  size_t n = 0;
  for (; owner[n] != '\0'; ++n) {
    char c = owner[n];
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    // Index 11 would be a twelfth character, so the scan stops there and a long text is not read
    // to its end.
    if (!ok || n >= SD_OWNER_MAX) return false;
  }
  return n >= 1;
}

int sd_owner_of(const char* name, char* owner, const char* function) {
  owner[0] = '\0';
  if (name == nullptr) name = "";
  const char* at = std::strchr(name, '@');
  size_t n = at ? static_cast<size_t>(at - name) : std::strlen(name);
  char buf[SD_OWNER_LEN + 1];
  // The length is checked before the copy so that buf cannot overflow. The copy itself is needed
  // because sd_owner_valid expects a terminated text, while the owner part of name ends at the
  // at-sign.
  if (n <= SD_OWNER_MAX) {
    std::memcpy(buf, name, n);
    buf[n] = '\0';
    if (sd_owner_valid(buf)) {
      std::memcpy(owner, buf, n + 1);
      return 0;
    }
  }
  sd_log(function, "owner", -1);
  return -1;
}

void set_use_table(int set, const char* dba, const char* dbb) {
  if (set < 0 || set > 4) return;
  const USE_TABLE_SET& ts = use_table_set[set];
  for (int i = 0; i < ts.count; ++i) {
    const USE_TABLE& t = ts.table[i];
    const char* prefix = "";
    if (t.kind == 1) prefix = get_schema_prefix(dba);
    if (t.kind == 2) prefix = get_schema_prefix(dbb);
    char table[256];
    std::snprintf(table, sizeof table, "%s%s", prefix, t.name);
    RsbSetTable(g_title, table);
  }
  if (set == 4) RsbSetPeriod(g_title, 0, static_cast<short>(g_kikan));
}

void free_ptr(void** p) {
  if (p == nullptr) return;
  std::free(*p);
  *p = nullptr;
}

int str_rtrim(char* text) {
  if (text == nullptr) return 0;
  int n = static_cast<int>(std::strlen(text));
  while (n > 0 && text[n - 1] == ' ') --n;
  text[n] = '\0';
  return n;
}

void kingaku_calc(short op, const double* a, const double* b, double* r) {
  // Starting from a nonzero code sends an unknown op down the failure path below, which sets *r to
  // zero. Op -1 clears the code and so keeps *r.
  int code = 1;
  switch (op) {
    case 0:
      code = RcmNumAdd(a, b, r);
      break;
    case 1:
      code = RcmNumSub(a, b, r);
      break;
    case 2:
      code = RcmNumMul(a, b, r);
      break;
    case 3: {
      double zero = RcmNumSet(0);
      // A zero divisor never reaches RcmNumDiv. It gets a failure code instead, so the quotient
      // becomes 0.0.
      if (RcmNumCmp(b, &zero) == 0)
        code = -1202;
      else
        code = RcmNumDiv(a, b, r);
      break;
    }
    case -1:
      code = 0;
      break;
    default:
      break;
  }
  if (code != 0) *r = RcmNumSet(0);
}

int sjis_len(const char* text) {
  if (text == nullptr) return 0;
  int width = 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != 0) {
    if (novik::cp932::is_lead(*p)) {
      width += 2;
      // A lead byte right before the terminator still counts two columns, but the loop must end
      // here, since p += 2 would step past the end of the text.
      if (p[1] == 0) break;
      p += 2;
    } else {
      width += 1;
      p += 1;
    }
  }
  return width;
}
