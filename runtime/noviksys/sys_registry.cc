// Registry values: the [registry] section of the configuration stands in for
// the registry. A key is looked up as "subkey\name", then as name alone.
#include <cstring>
#include <string>

#include "novik_conf.h"
#include "noviksys.h"
#include "novrsb.h"

int LsRegGetValue(NOVIK_HKEY root, const char* subkey, const char* name, int* type, char* buf, int* size) {
  (void)root;  // one registry: the configuration file
  int cap = size ? *size : 0;
  if (size) *size = 0;
  if (buf && cap > 0) buf[0] = '\0';
  if (!name || !*name || !buf || cap <= 0) return -1;

  std::string full = subkey && *subkey ? std::string(subkey) + "\\" + name : std::string(name);
  std::string key;
  if (novik::conf::has("registry", full)) {
    key = full;
  } else if (novik::conf::has("registry", name)) {
    key = name;
  } else {
    return 2;  // no such value
  }
  std::string value = novik::conf::get("registry", key);
  // A value that names a directory or file is resolved like every other
  // path of the configuration.
  if (!value.empty()) value = novik::conf::path("registry", key);
  if (value.size() + 1 > static_cast<size_t>(cap)) {
    RcmPutLog("noviksys", "LsRegGetValue", key.c_str(), static_cast<int>(value.size() + 1));
    return 234;  // more data than the buffer holds
  }
  memcpy(buf, value.c_str(), value.size() + 1);
  if (type) *type = REG_SZ_TYPE;
  *size = static_cast<int>(value.size() + 1);
  return 0;
}
