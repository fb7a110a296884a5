// What novik-print reads of its own run in a log that other runs share.
#include "run_report.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds one log line: time, pid, module, function, label and code, parted by tabs. The time is
// the same in each line, so the tests rest on the pids and on the order of the lines.
std::string line(long pid, const std::string& module, const std::string& function, const std::string& label,
                 long code) {
  return "2026-12-19 01:02:03.456\t" + std::to_string(pid) + "\t" + module + "\t" + function + "\t" + label +
         "\t" + std::to_string(code) + "\n";
}

// The parent writes this line, so its pid stands in the pid column and the child's in the code
// column. Such lines are what ties a child to its parent.
std::string started(long parent, long child) {
  return line(parent, "noviksys", "spawn", "started: /bin/x", child);
}

}  // namespace

// Since 12 logs its PDF before the line that ties it to 11, the tree has to be known before a line
// is judged. The PDFs keep the order of the log, and main.pdf, logged twice, is listed once. The
// database failure of 21 must not count as a loss, and the broken line is passed over.
TEST(RunReport, OnlyTheOwnProcessTreeCounts) {
  // 10 is us; 11 our rv4100, 12 its child (which logs before its parent's
  // line); 20 and 21 another run sharing the log.
  std::string log = line(12, "novik", "PrtEnd", "pdf: /out/child.pdf", 0) + started(10, 11) +
                    started(20, 21) + started(11, 12) +
                    line(21, "novik", "PrtEnd", "pdf: /out/other.pdf", 0) +
                    line(21, "novodbc", "connect", "file is not a database", 26) +
                    line(11, "novik", "PrtEnd", "pdf: /out/main.pdf", 0) +
                    line(11, "novik", "PrtEnd", "pdf: /out/main.pdf", 0) + "a broken line\n";
  caller::RunReport r = caller::read_run(log, 10);
  EXPECT_EQ((std::vector<std::string>{"/out/child.pdf", "/out/main.pdf"}), r.pdfs);
  EXPECT_FALSE(r.any_loss);
}

TEST(RunReport, FailuresThatCostOutputAreSorted) {
  // LOSS_KINDS is one past the last kind and stands for no loss. The code matters as well as the
  // label: "printer: /o/a.pdf" is a loss with 1 and none with 0. A code other than 0 is not enough
  // by itself, as the LsCreateProcessWait line with -1 shows.
  struct Case {
    std::string line;
    int kind;  // caller::LossKind, LOSS_KINDS for none
  } cases[] = {
      {line(11, "novodbc", "connect", "file is not a database", 26), caller::LOSS_DB_OPEN},
      {line(11, "rv4100", "initial_shori", "RdbConnect[ofc]", -26), caller::LOSS_DB_OPEN},
      {line(11, "novrps", "RsbKsTenkai2", "prepare", -1), caller::LOSS_DB_READ},
      {line(11, "rv6240", "get_kskamoku", "RsbKsTenkai2", -1), caller::LOSS_DB_READ},
      {line(11, "rv4100", "Dba_cnt_kszteki", "SqlSelect", -1001), caller::LOSS_DB_READ},
      {line(11, "novik", "PrtEnd", "pdf write failed: /o/a.pdf: No space left on device", 28),
       caller::LOSS_OUTPUT},
      {line(11, "novik", "PrtNewPage", "png write failed: /o/a-p001.png: File too large", 27),
       caller::LOSS_OUTPUT},
      {line(11, "novik", "PrtNewPage", "cannot create pdf: /o/a.pdf.part: Permission denied", 13),
       caller::LOSS_OUTPUT},
      {line(11, "novik", "PrtTrace", "trace write failed: /t: No space left on device", 28),
       caller::LOSS_OUTPUT},
      {line(11, "novik", "PrtEnd", "printer: /o/a.pdf", 1), caller::LOSS_PRINTER},
      {line(11, "novik", "PrtEnd", "cannot start printer command: lpx: No such file or directory", 2),
       caller::LOSS_PRINTER},
      {line(11, "novik", "PrtNewPage", "font IPAexMincho not found, printing with DejaVu Sans", 1),
       caller::LOSS_FONTS},
      // not a loss
      {line(11, "novik", "PrtEnd", "printer: /o/a.pdf", 0), caller::LOSS_KINDS},
      {line(11, "novik", "RdbConnect", "connect: ofc01", 0), caller::LOSS_KINDS},
      {line(11, "novik", "PrtEnd", "no pages printed", 0), caller::LOSS_KINDS},
      {line(11, "rv4100", "ProcExec2", "LsCreateProcessWait", -1), caller::LOSS_KINDS},
  };
  for (const Case& c : cases) {
    // The start line makes 11 a child of 10; without it c.line would belong to a stranger and be
    // ignored.
    caller::RunReport r = caller::read_run(started(10, 11) + c.line, 10);
    EXPECT_EQ(c.kind != caller::LOSS_KINDS, r.any_loss) << c.line;
    // Looking at each kind, not just the expected one, catches a line that is counted twice. The
    // kept text is the whole log line without its line end, hence the "\n" added below.
    for (int k = 0; k < caller::LOSS_KINDS; ++k) {
      EXPECT_EQ(k == c.kind ? 1 : 0, r.losses[k].count) << c.line << " kind " << k;
      if (k == c.kind) {
        EXPECT_EQ(c.line, r.losses[k].first.text + "\n");
      }
    }
  }
}

TEST(RunReport, NoPagesAndInterruptionsAreTold) {
  // 143 is 128 + 15, the usual exit code for SIGTERM. The three lines go to three separate places:
  // the interruption, the skipped modules and the runs without pages.
  std::string log = started(10, 11) + line(11, "rv4100", "signal", "interrupted by SIGTERM", 143) +
                    line(11, "rv4100", "chohyo_tsk", "printer module not built: rv6140", 5010) +
                    line(11, "novik", "PrtEnd", "no pages printed", 0);
  caller::RunReport r = caller::read_run(log, 10);
  EXPECT_TRUE(r.pdfs.empty());
  ASSERT_TRUE(r.interrupted);
  EXPECT_EQ(143, r.interrupt.code);
  // ASSERT and not EXPECT, because reading element 0 of an empty list would be undefined.
  ASSERT_EQ(1u, r.no_pages.size());
  EXPECT_EQ("no pages printed", r.no_pages[0].label);
  ASSERT_EQ(1u, r.skipped.size());
  EXPECT_EQ(5010, r.skipped[0].code);
}
