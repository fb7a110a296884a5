// Call trace of the summary and breakdown tests: the linker routes the
// builders' calls to the services through these wrappers (see the
// CMakeLists), which record them and then make the real call.
#include <cstdio>
#include <string>
#include <vector>

#include "uchi_common.h"

namespace uchi_test {

// One list for the whole process, created on first use, so a wrapper can append to it at any time;
// it keeps growing until clear_trace.
std::vector<std::string>& trace() {
  static std::vector<std::string> t;
  return t;
}

void clear_trace() {
  trace().clear();
}

// Returned by reference as a switch: set to true, it makes every department map read fail until
// the test sets it back.
bool& bumonmap_fail() {
  static bool fail = false;
  return fail;
}

}  // namespace uchi_test

using uchi_test::trace;

namespace {
// "ofc01@fx" gives "ofc01"; a name without '@' is kept whole, and null gives an empty string.
std::string owner_of(const char* name) {
  std::string s = name != nullptr ? name : "";
  return s.substr(0, s.find('@'));
}
}  // namespace

extern "C" {
// The linker's wrap option pairs __wrap_ and __real_ names with the mangled name of a service.
// extern "C" keeps them from being mangled again, so a change to a service's parameters means new
// names here as well.
int __real__Z10RdbConnectPKc(const char* name);
int __real__Z10RdbReleasev();
int __real__Z13RsbCommitWorkv();
int __real__Z12RsbKsTenkai2PP12DBR_KSKAMOKUPiPKcS4_ii(DBR_KSKAMOKU** rows, int* count, const char* type,
                                                      const char* pattern, int mask, int flag);
void __real__Z13set_use_tableiPKcS0_(int set, const char* a, const char* b);
void __real__Z11set_zandakaPKc(const char* name);
int __real__Z14RdbGetBumonMapiiPiPP13DAT_BUMON_MAPS_PP9DAT_BUMON(int mode, int hoid, int* map_cnt,
                                                                 DAT_BUMON_MAP** map, int* bumon_cnt,
                                                                 DAT_BUMON** bumon);

// The entry is added before the real call, so a connection that fails is in the trace too.
int __wrap__Z10RdbConnectPKc(const char* name) {
  trace().push_back("connect:" + owner_of(name));
  return __real__Z10RdbConnectPKc(name);
}

int __wrap__Z10RdbReleasev() {
  trace().push_back("release");
  return __real__Z10RdbReleasev();
}

int __wrap__Z13RsbCommitWorkv() {
  trace().push_back("commit");
  return __real__Z13RsbCommitWorkv();
}

// With type 0, pattern 1, mask 0x703 and flag 1 the entry reads "expand:0:1:0x703:1".
int __wrap__Z12RsbKsTenkai2PP12DBR_KSKAMOKUPiPKcS4_ii(DBR_KSKAMOKU** rows, int* count, const char* type,
                                                      const char* pattern, int mask, int flag) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "expand:%s:%s:0x%x:%d", type, pattern, static_cast<unsigned>(mask), flag);
  trace().push_back(buf);
  return __real__Z12RsbKsTenkai2PP12DBR_KSKAMOKUPiPKcS4_ii(rows, count, type, pattern, mask, flag);
}

// Only the set number and the second name go into the entry.
void __wrap__Z13set_use_tableiPKcS0_(int set, const char* a, const char* b) {
  trace().push_back("set" + std::to_string(set) + ":" + owner_of(b));
  (void)a;
  __real__Z13set_use_tableiPKcS0_(set, a, b);
}

void __wrap__Z11set_zandakaPKc(const char* name) {
  trace().push_back("zandaka:" + owner_of(name));
  __real__Z11set_zandakaPKc(name);
}

int __wrap__Z14RdbGetBumonMapiiPiPP13DAT_BUMON_MAPS_PP9DAT_BUMON(int mode, int hoid, int* map_cnt,
                                                                 DAT_BUMON_MAP** map, int* bumon_cnt,
                                                                 DAT_BUMON** bumon) {
  trace().push_back("bumonmap:" + std::to_string(mode) + ":" + std::to_string(hoid));
  // The forced failure skips the real call, so the output parameters stay as the caller left them.
  if (uchi_test::bumonmap_fail()) return -1;
  return __real__Z14RdbGetBumonMapiiPiPP13DAT_BUMON_MAPS_PP9DAT_BUMON(mode, hoid, map_cnt, map, bumon_cnt,
                                                                      bumon);
}
}
