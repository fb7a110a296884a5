// The command line: the program's argv as the package's positions
// (position 0 is argv[1]); empty arguments survive as empty strings.
#include <string>
#include <vector>

#include "noviksys.h"

namespace {
std::vector<std::string> g_args;  // copies, kept until the process ends
std::vector<char*> g_list;
}  // namespace

int LsSplitCmdLine(int argc, char** argv, char*** list, int* count) {
  // The first call of every package program: from here on a signal ends
  // the run cleanly.
  LsWatchSignals(LS_SIGNALS_END);
  g_args.clear();
  for (int i = 1; i < argc && argv && argv[i]; ++i) g_args.emplace_back(argv[i]);
  g_list.clear();
  for (auto& a : g_args) g_list.push_back(a.data());
  g_list.push_back(nullptr);
  if (list) *list = g_list.data();
  if (count) *count = static_cast<int>(g_args.size());
  return 0;
}
