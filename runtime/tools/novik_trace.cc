// novik-trace TRACEFILE [--rules]: the print trace as a readable listing.
// Per process and sheet, every text item in reading order with its line and
// column on the sheet (counted from the page-head origin 576, 576 at line 1,
// column 1), and with --rules the rule items too.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "noviksys.h"
#include "trace_read.h"

namespace {

// Position in the trace's own units; seq decides only between items at the same position.
struct Entry {
  double dy, dx;
  long seq;
  std::string text;
};

// The scale is shown in the sheet heading only; the positions are listed unscaled.
struct Sheet {
  std::vector<Entry> entries;
  double scale = 1;
};

// column is the width of one text column in dx units, 40 until an init or open record gives
// another. The map lists the sheets by number, whatever order they were traced in.
struct Process {
  double column = 40;
  std::string pdf;
  std::map<long, Sheet> sheets;
};

int usage() {
  std::fprintf(stderr, "usage: novik-trace TRACEFILE [--rules]\n");
  return 2;
}

int run(int argc, char** argv) {
  const char* file = nullptr;
  bool rules = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rules") == 0)
      rules = true;
    else if (!file)
      file = argv[i];
    else
      return usage();
  }
  if (!file) return usage();
  // read_file returns an empty list for a file it cannot open, the same as for an empty trace;
  // this probe tells the two apart.
  FILE* probe = std::fopen(file, "r");
  if (!probe) {
    std::fprintf(stderr, "novik-trace: cannot read %s\n", file);
    return 1;
  }
  std::fclose(probe);

  using novik::trace::num;
  using novik::trace::str;
  std::vector<std::pair<long, Process>> procs;  // in order of appearance
  // Finds or adds the process. The reference is good only until the next push_back, which may move
  // the elements, so the loop below fetches it anew for each record.
  auto proc = [&](long pid) -> Process& {
    for (auto& p : procs)
      if (p.first == pid) return p.second;
    procs.push_back({pid, Process{}});
    return procs.back().second;
  };
  for (const auto& r : novik::trace::read_file(file)) {
    long pid = static_cast<long>(num(r, "pid"));
    std::string call = str(r, "call");
    Process& p = proc(pid);
    if (call == "init" || call == "open") {
      // A record without a column keeps the width known so far.
      p.column = num(r, "column", p.column);
      if (!str(r, "pdf").empty()) p.pdf = str(r, "pdf");
    } else if (call == "page") {
      // This also creates the sheet, so a page without any items still gets its heading.
      p.sheets[static_cast<long>(num(r, "sheet"))].scale = num(r, "scale", 1);
    } else if (call == "moji" || (rules && call == "keisen")) {
      Entry e;
      // A rule item is placed by its dx and dy like a text; its end points appear only in the text
      // made below.
      e.dx = num(r, "dx");
      e.dy = num(r, "dy");
      e.seq = static_cast<long>(num(r, "seq"));
      if (call == "moji") {
        e.text = str(r, "text");
        if (r.count("condensed") && r.at("condensed").b) e.text += "  [condensed]";
      } else {
        char buf[160];
        std::snprintf(buf, sizeof buf, "<rule kind %g: %g,%g - %g,%g weight %g count %g>", num(r, "kind"),
                      num(r, "x1"), num(r, "y1"), num(r, "x2"), num(r, "y2"), num(r, "weight"),
                      num(r, "count"));
        e.text = buf;
      }
      p.sheets[static_cast<long>(num(r, "sheet"))].entries.push_back(e);
    }
  }
  // Printing waits for the end of the trace: records of several processes may be mixed, and the
  // last column width read for a process applies to all its sheets.
  for (auto& [pid, p] : procs) {
    std::printf("process %ld%s%s\n", pid, p.pdf.empty() ? "" : ": ", p.pdf.c_str());
    for (auto& [no, sh] : p.sheets) {
      if (sh.scale != 1)
        std::printf("sheet %ld (scaled %.3f)\n", no, sh.scale);
      else
        std::printf("sheet %ld\n", no);
      std::stable_sort(sh.entries.begin(), sh.entries.end(), [](const Entry& a, const Entry& b) {
        if (a.dy != b.dy) return a.dy < b.dy;
        if (a.dx != b.dx) return a.dx < b.dx;
        return a.seq < b.seq;
      });
      std::printf("  %7s %7s  %s\n", "line", "col", "text");
      for (const Entry& e : sh.entries)
        std::printf("  %7.2f %7.2f  %s\n", (e.dy - 576) / 120.0 + 1, (e.dx - 576) / p.column + 1,
                    e.text.c_str());
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int rc = run(argc, argv);
  // Flushed here so that the listing does not depend on LsExitProcess flushing stdio.
  std::fflush(stdout);
  LsExitProcess(rc);
}
