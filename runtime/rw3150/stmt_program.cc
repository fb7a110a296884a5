/*
 * Joins the arguments with '|' into one log line before their count is checked, so that a call
 * with the wrong count still leaves its arguments in the log.
 */
#include "stmt_program.h"

#include <cstdlib>
#include <string>

#include "noviksys.h"
#include "novrsb.h"

int stmt_program_run(const char* name, int argc, char** argv, int want, const char* exit_env) {
  char** list = nullptr;
  int count = 0;
  LsSplitCmdLine(argc, argv, &list, &count);
  std::string line = "args: ";
  for (int i = 0; i < count; ++i) {
    if (i) line += '|';
    line += list[i];
  }
  RcmPutLog(name, "main", line.c_str(), count);
  if (argc != want) {
    RcmPutLog(name, "main", "argc", argc);
    LsExitProcess(2);
  }
  int code = 0;
  const char* v = getenv(exit_env);
  // An unset or empty variable keeps 0; atoi also gives 0 for text without a leading number.
  if (v && *v) code = atoi(v);
  LsExitProcess(code);
}
