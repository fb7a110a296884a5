// What one run of novik-print did, read from the log lines that its own
// process tree wrote: the caller's pid, the programs it started ("started:"
// lines of the process start give the child's pid as their code) and
// theirs. Lines of other runs that share the log are never counted.
#pragma once

#include <string>
#include <vector>

namespace caller {

struct LogLine {
  std::string text;  // the whole line
  long pid = 0;
  std::string module, function, label;
  long code = 0;
};

// Failures that cost output, in the order the user reads them.
enum LossKind { LOSS_DB_OPEN, LOSS_DB_READ, LOSS_OUTPUT, LOSS_PRINTER, LOSS_FONTS, LOSS_KINDS };

struct Loss {
  int count = 0;
  LogLine first;  // the first line of its kind
};

struct RunReport {
  std::vector<std::string> pdfs;  // "pdf: PATH" of the run, in order, once each
  Loss losses[LOSS_KINDS];
  bool any_loss = false;
  std::vector<LogLine> no_pages;  // lines that say that nothing was printed
  std::vector<LogLine> skipped;   // reports routed to a printer not built, programs not started
  bool interrupted = false;       // a program of the run ended on a signal
  LogLine interrupt;
};

// Splits one log line (time, pid, module, function, label, code). False
// when it is not one.
bool split_line(const std::string& line, LogLine& out);

// The report of the run of process `self` in the log text that was
// appended since it started.
RunReport read_run(const std::string& log_text, long self);

// "a database could not be opened", ...
const char* loss_words(LossKind k);

}  // namespace caller
