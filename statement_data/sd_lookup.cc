// Lookup queries that single callers outside the library use: the printed
// line count of a statement part, the name of a print pattern and the title
// rows of a print pattern. Each runs on the current connection.
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "novodbc.h"
#include "novrsb.h"
#include "sd_core.h"

namespace {

// GetPtrName returns this buffer itself, so a pointer from an earlier call shows the new name
// after a later successful call.
char qp_name[49] = "";

}  // namespace

int CountKsKamokuF(const char* type, const char* pattern, int part) {
  int handle = 0;
  SqlGetHandle(0, &handle);
  // The parameter is passed by address as a short, so the int is first narrowed into a local that
  // lives until the query is done.
  short part16 = static_cast<short>(part);
  SqlParamChar(handle, type, 2, 0);
  SqlParamChar(handle, pattern, 2, 0);
  SqlParamShort(handle, &part16, 0);
  int rc =
      SqlSelect(handle,
                "select count(*) from dbr_kskamoku where qk_type = ? and qk_ptrcode = ? and qk_chohyo = ? "
                "and qk_mout = '1' and qk_out = '1' ",
                "CountKsKamokuF:1540");
  // A failed select is only logged. The fetch below still runs, and its return code alone decides
  // between the count and 0.
  if (rc != 0) sd_log("CountKsKamokuF", "SqlSelect", rc);
  long count = 0;
  SqlBindLong(handle, &count);
  rc = SqlFetchOnce(handle);
  // The handle is freed before rc is tested, so the failure return and the normal return both
  // release it.
  SqlFreeHandle(handle);
  if (rc != 0) {
    sd_log("CountKsKamokuF", "SqlFetchOnce", rc);
    return 0;
  }
  return static_cast<int>(count);
}

char* GetPtrName(const char* type, const char* pattern) {
  int handle = 0;
  SqlGetHandle(0, &handle);
  SqlParamChar(handle, type, 2, 0);
  SqlParamChar(handle, pattern, 2, 0);
  int rc = SqlSelect(handle, "select qp_name from dbr_ksshuptr where qp_type = ? and qp_ptrcode = ? ",
                     "GetPtrName:1578");
  if (rc != 0) sd_log("GetPtrName", "SqlSelect", rc);
  // Fetched into a scratch buffer so that a missing row keeps the old name.
  char name[sizeof qp_name] = "";
  SqlBindChar(handle, name, sizeof name);
  rc = SqlFetchOnce(handle);
  SqlFreeHandle(handle);
  // Only a successful fetch reaches the copy into qp_name. Any other code, including the one for
  // no row, is logged and the old text is returned.
  if (rc != 0)
    sd_log("GetPtrName", "SqlFetchOnce", rc);
  else
    std::memcpy(qp_name, name, sizeof qp_name);
  return qp_name;
}

int get_title(char type, char pattern, DAT_KSTITLE** rows, char standard) {
  // The query parameters are passed as texts, so each single character gets its own terminated
  // two-byte array.
  const char type_text[2] = {type, '\0'};
  const char ptr_text[2] = {pattern, '\0'};
  const char std_text[2] = {standard, '\0'};
  int handle = 0;
  SqlGetHandle(0, &handle);
  SqlParamChar(handle, type_text, 2, 0);
  SqlParamChar(handle, ptr_text, 2, 0);
  SqlParamChar(handle, std_text, 2, 0);
  int rc = SqlSelect(handle,
                     "select qt_type, qt_ptrcode, qt_shurui, qt_title from dbr_kstitle where qt_type = ? and "
                     "(qt_ptrcode = ? or qt_ptrcode = '0') and qt_kkijyun = ? order by qt_jun ",
                     "Sqlru808k:448");
  if (rc != 0) RcmPutLog("Sqlru808k", "get_title", "SqlSelect", rc);

  DAT_KSTITLE* list = nullptr;
  int count = 0;
  for (;;) {
    DAT_KSTITLE row;
    // The row is cleared on each pass, and its columns are bound again because the variable
    // belongs to the loop body.
    std::memset(&row, 0, sizeof row);
    SqlBindChar(handle, row.qt_type, sizeof row.qt_type);
    SqlBindChar(handle, row.qt_ptrcode, sizeof row.qt_ptrcode);
    SqlBindShort(handle, &row.qt_shurui);
    SqlBindChar(handle, row.qt_title, sizeof row.qt_title);
    rc = SqlFetch(handle);
    // Code 100 is the normal end of the rows and is not logged. Other nonzero codes are logged and
    // end the loop too, and the rows read so far are still returned.
    if (rc == 100) break;
    if (rc != 0) {
      RcmPutLog("Sqlru808k", "get_title", "SqlFetch", rc);
      break;
    }
    // The list must grow before the row is stored, because count is also the index of the next
    // free slot. It goes up only after the store, so a row that found no room is not counted.
    if (!novik::list_grow(&list, count, "realloc")) {
      RcmPutLog("Sqlru808k", "get_title", "realloc", errno);
      break;
    }
    list[count++] = row;
  }
  SqlFreeHandle(handle);
  *rows = list;
  return count;
}
