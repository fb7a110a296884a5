// novik-print [--conf FILE] CONDITIONS
//
// The calling package program: stores the print conditions of CONDITIONS as
// a TMP_SITEI record in the temporary parameter store, starts rv4100 with
// its seven arguments, waits, and reports what its own run did: rv4100's
// full exit code, the PDF files that the run wrote, the failures that cost
// output (on stderr), and a line when no page was printed. Bad input is
// reported as FILE:LINE and rv4100 is then not started (exit code 2).
//
// Exit code: rv4100's, except 3 when rv4100 ended with 0 but the run lost
// output (a database that could not be opened or read, an output that could
// not be written, a failed printer command, fonts not found).
//
// SIGTERM, SIGINT and SIGHUP go on to rv4100, which closes its print job;
// the record is removed and the run reported as usual.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "conditions.h"
#include "file_read.h"
#include "novik_conf.h"
#include "noviksys.h"
#include "novrsb.h"
#include "run_report.h"

namespace {

constexpr int EXIT_USAGE = 2;
constexpr int EXIT_LOST_OUTPUT = 3;        // rv4100 ended with 0, but output was lost
constexpr size_t kMaxLogRead = 64u << 20;  // of the log appended during one run

// The stored record, removed however this process ends.
std::string g_key;
void remove_record() {
  if (!g_key.empty()) unlink(g_key.c_str());
  g_key.clear();
}

void usage(FILE* f) {
  fprintf(f,
          "usage: novik-print [--conf FILE] CONDITIONS\n"
          "  Prints the statement set that the print-condition file CONDITIONS describes.\n"
          "  The configuration is FILE, else $NOVIK_CONF, else ./package.conf, else\n"
          "  package.conf beside the programs.\n");
}

[[noreturn]] void fail(const std::string& msg) {
  fprintf(stderr, "novik-print: %s\n", msg.c_str());
  LsExitProcess(EXIT_USAGE);
}

off_t file_size(const std::string& path) {
  struct stat st;
  return !path.empty() && lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? st.st_size : 0;
}

// The log appended since offset: a regular file, never through a link, at
// most kMaxLogRead bytes.
std::string log_since(const std::string& log, off_t offset, std::string& why) {
  std::string text;
  novik::file::ReadOptions opt;
  opt.max = kMaxLogRead;
  opt.cut = true;
  opt.follow = false;
  opt.offset = offset;
  if (!novik::file::read_regular(log, text, why, opt)) return "";
  why.clear();
  return text;
}

// The log line as a person reads it: its fields with blanks between.
std::string shown(const caller::LogLine& l) {
  return l.module + " " + l.function + ": " + l.label + " (code " + std::to_string(l.code) + ")";
}

}  // namespace

int main(int argc, char** argv) {
  // Before any thread: a signal goes on to the program we start.
  LsWatchSignals(LS_SIGNALS_FORWARD);
  std::string conf_file, cond_file;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      usage(stdout);
      LsExitProcess(0);
    } else if (a == "--conf") {
      if (i + 1 >= argc) fail("--conf needs a file");
      conf_file = argv[++i];
    } else if (a.compare(0, 7, "--conf=") == 0) {
      conf_file = a.substr(7);
    } else if (a.size() > 1 && a[0] == '-' && cond_file.empty()) {
      usage(stderr);
      fail("unknown option " + a);
    } else if (cond_file.empty()) {
      cond_file = a;
    } else {
      usage(stderr);
      fail("one print-condition file only");
    }
  }
  if (cond_file.empty()) {
    usage(stderr);
    LsExitProcess(EXIT_USAGE);
  }

  if (!conf_file.empty()) {
    if (!novik::conf::load(conf_file)) fail("configuration " + conf_file + ": " + novik::conf::error());
  } else {
    novik::conf::get("paths", "store");  // finds the file
    if (!novik::conf::loaded()) {
      std::string why = novik::conf::error();
      fail(
          "no configuration file (set NOVIK_CONF, use --conf FILE, or put package.conf in the working "
          "directory)" +
          (why.empty() ? std::string() : ": " + why));
    }
  }

  caller::Conditions cond;
  std::string err;
  if (!caller::parse_file(cond_file, cond, err)) fail(err);
  if (!caller::check_names(cond_file, cond, err)) fail(err);

  char* exe = RcmGetExePath("rv4100");
  if (!exe) fail("cannot name the program rv4100");
  std::string program = exe;
  free(exe);
  if (access(program.c_str(), X_OK) != 0) fail("cannot run " + program + ": " + strerror(errno));

  std::vector<char> rec = caller::build_record(cond);
  char* key = LsPutTemp(rec.data(), static_cast<int>(rec.size()));
  if (!key) {
    std::string problem = LsTempDirProblem();
    fail("cannot store the print conditions: " +
         (problem.empty() ? std::string(LsTempDir()) + ": " + strerror(errno) : problem));
  }
  std::string key_text = key;
  free(key);
  g_key = key_text;
  LsRegisterExitHook(remove_record);

  std::string log = novik::conf::path("paths", "log");
  off_t log_start = file_size(log);

  std::vector<std::string> args = {cond.acm,   cond.dcm, cond.pass2,  cond.office,
                                   cond.pass4, key_text, cond.company};
  std::vector<char*> argp;
  for (auto& a : args) argp.push_back(a.data());
  argp.push_back(nullptr);
  int rc = LsCreateProcessWait(program.c_str(), argp.data());
  // Nobody reads the record after the run.
  remove_record();

  printf("rv4100: exit code %d\n", rc);
  std::string why;
  std::string text = log.empty() ? std::string() : log_since(log, log_start, why);
  caller::RunReport run = caller::read_run(text, static_cast<long>(getpid()));
  for (auto& p : run.pdfs) printf("pdf: %s\n", p.c_str());
  if (run.interrupted) printf("interrupted: %s\n", shown(run.interrupt).c_str());
  if (run.pdfs.empty()) {
    // Why we know: the line of the log that says so, or that there is none.
    if (log.empty())
      printf("no pages were printed that this run can tell of: no [paths] log is set\n");
    else if (!why.empty())
      printf("no pages were printed that this run can tell of: log %s: %s\n", log.c_str(), why.c_str());
    else if (!run.no_pages.empty())
      printf("no pages were printed: %s\n", shown(run.no_pages.back()).c_str());
    else
      printf("no pages were printed: the log %s has no pdf line of this run\n", log.c_str());
    for (const caller::LogLine& l : run.skipped) printf("  %s\n", shown(l).c_str());
  }
  fflush(stdout);
  for (int k = 0; k < caller::LOSS_KINDS; ++k) {
    const caller::Loss& l = run.losses[k];
    if (l.count == 0) continue;
    fprintf(stderr, "novik-print: %s: %s%s\n", caller::loss_words(static_cast<caller::LossKind>(k)),
            shown(l.first).c_str(),
            l.count > 1 ? (" and " + std::to_string(l.count - 1) + " more in the log").c_str() : "");
  }
  if (rc == 0 && run.any_loss) {
    fprintf(stderr, "novik-print: completed with failures (exit code %d); see %s\n", EXIT_LOST_OUTPUT,
            log.c_str());
    LsExitProcess(EXIT_LOST_OUTPUT);
  }
  LsExitProcess(rc);
}
