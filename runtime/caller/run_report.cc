/*
 * Turns the log text of one run into a RunReport. read_run splits the text with split_line,
 * collects the process ids that descend from the caller, and then sorts the lines of those
 * processes into PDF paths, the interrupt, empty-run and skipped notes, and losses. loss_of picks
 * the loss kind. Nothing is kept between calls.
 */
#include "run_report.h"

#include <cstdlib>
#include <set>
#include <sstream>

namespace caller {

namespace {

bool starts(const std::string& s, const char* prefix) {
  return s.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

bool db_module(const std::string& m) {
  return m == "novodbc" || m == "novrdb" || m == "novrps";
}

// Calls of the database services, as the programs log them.
bool db_call(const std::string& name) {
  for (const char* p : {"Sql", "Rdb", "Rdm", "Rshm", "RsbKsTenkai", "RsbCommitWork"})
    if (starts(name, p)) return true;
  return false;
}

// Which loss a line tells of, or LOSS_KINDS for none.
LossKind loss_of(const LogLine& l) {
  // These labels count as losses even with code 0, so they are tested before the zero-code return
  // below. Only "printer: " also needs a nonzero code.
  if (l.module == "novik") {
    for (const char* p : {"pdf write failed", "png write failed", "cannot create pdf", "cannot start pdf",
                          "cannot create output directory", "trace write failed", "cannot open trace"})
      if (starts(l.label, p)) return LOSS_OUTPUT;
    if (starts(l.label, "cannot start printer command")) return LOSS_PRINTER;
    if (starts(l.label, "printer: ") && l.code != 0) return LOSS_PRINTER;
    if (starts(l.label, "font ") && l.label.find(" not found") != std::string::npos) return LOSS_FONTS;
  }
  if (l.code == 0) return LOSS_KINDS;
  // Must come before the read test, which would also match novodbc and the "Rdb" prefix.
  if ((l.module == "novodbc" && (l.function == "connect" || l.function == "attach")) ||
      starts(l.label, "RdbConnect"))
    return LOSS_DB_OPEN;
  if (db_module(l.module) || db_call(l.label) || db_call(l.function)) return LOSS_DB_READ;
  return LOSS_KINDS;
}

}  // namespace

// Empty fields are kept, but a tab inside the label gives a seventh field and the line is refused.
// On false, out.pid and out.code may already be overwritten.
bool split_line(const std::string& line, LogLine& out) {
  std::vector<std::string> f;
  size_t b = 0;
  for (;;) {
    size_t e = line.find('\t', b);
    f.push_back(line.substr(b, e == std::string::npos ? std::string::npos : e - b));
    if (e == std::string::npos) break;
    b = e + 1;
  }
  if (f.size() != 6) return false;
  char* end = nullptr;
  out.pid = std::strtol(f[1].c_str(), &end, 10);
  // Trailing text such as "12x" fails on *end. An empty field needs its own test, since strtol
  // leaves *end at the NUL there.
  if (f[1].empty() || *end) return false;
  out.code = std::strtol(f[5].c_str(), &end, 10);
  if (f[5].empty() || *end) return false;
  out.text = line;
  out.module = f[2];
  out.function = f[3];
  out.label = f[4];
  return true;
}

RunReport read_run(const std::string& log_text, long self) {
  std::vector<LogLine> lines;
  std::istringstream in(log_text);
  for (std::string s; std::getline(in, s);) {
    LogLine l;
    if (split_line(s, l)) lines.push_back(l);
  }
  // The tree first: a child may log before its parent's "started:" line.
  std::set<long> tree = {self};
  // Repeats until a pass adds no pid. With self 100 and the lines "200 started 300", "100 started
  // 200", pass one adds 200, pass two adds 300 and pass three ends the loop.
  for (bool grew = true; grew;) {
    grew = false;
    for (const LogLine& l : lines)
      if (l.module == "noviksys" && l.function == "spawn" && starts(l.label, "started: ") &&
          tree.count(l.pid) && tree.insert(l.code).second)
        grew = true;
  }
  RunReport r;
  std::set<std::string> seen;
  for (const LogLine& l : lines) {
    if (!tree.count(l.pid)) continue;
    if (starts(l.label, "pdf: ")) {
      std::string path = l.label.substr(5);
      if (!path.empty() && seen.insert(path).second) r.pdfs.push_back(path);
      continue;
    }
    // Only the first signal line is kept. There is no continue from here on, so one line can be a
    // note and a loss too.
    if (l.function == "signal" && (starts(l.label, "interrupted") || starts(l.label, "parent lost")) &&
        !r.interrupted) {
      r.interrupted = true;
      r.interrupt = l;
    }
    if (l.module == "novik" && (l.label == "no pages printed" || l.label == "no print job"))
      r.no_pages.push_back(l);
    if (starts(l.label, "printer module not built") ||
        (l.module == "noviksys" && l.function == "LsCreateProcessWait" && starts(l.label, "cannot start ")))
      r.skipped.push_back(l);
    LossKind k = loss_of(l);
    if (k == LOSS_KINDS) continue;
    if (r.losses[k].count++ == 0) r.losses[k].first = l;
    r.any_loss = true;
  }
  return r;
}

const char* loss_words(LossKind k) {
  switch (k) {
    case LOSS_DB_OPEN:
      return "a database could not be opened";
    case LOSS_DB_READ:
      return "a database could not be read";
    case LOSS_OUTPUT:
      return "an output could not be written";
    case LOSS_PRINTER:
      return "the printer command failed";
    case LOSS_FONTS:
      return "fonts not found";
    default:
      return "";
  }
}

}  // namespace caller
