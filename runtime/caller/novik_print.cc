// novik-print [--conf FILE] CONDITIONS
//
// The calling package program: stores the print conditions of CONDITIONS as
// a TMP_SITEI record in the temporary parameter store, starts rv4100 with
// its seven arguments, waits, and reports rv4100's full exit code and the
// PDF files that the run wrote. Bad input is reported as FILE:LINE and
// rv4100 is then not started (exit code 2).
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "conditions.h"
#include "novik_conf.h"
#include "noviksys.h"
#include "novrsb.h"

namespace {

constexpr int EXIT_USAGE = 2;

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
  return !path.empty() && stat(path.c_str(), &st) == 0 ? st.st_size : 0;
}

// *.pdf files of a directory with their modification times.
std::map<std::string, long long> pdf_files(const std::string& dir) {
  std::map<std::string, long long> out;
  DIR* d = dir.empty() ? nullptr : opendir(dir.c_str());
  if (!d) return out;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n.size() < 5 || n.compare(n.size() - 4, 4, ".pdf") != 0) continue;
    std::string p = dir + "/" + n;
    struct stat st;
    if (stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode))
      out[p] = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  }
  closedir(d);
  return out;
}

// Paths that the print service logged ("pdf: PATH" labels) after offset.
std::vector<std::string> logged_pdfs(const std::string& log, off_t offset) {
  std::vector<std::string> out;
  std::ifstream f(log, std::ios::binary);
  if (!f) return out;
  f.seekg(offset);
  std::string line;
  std::set<std::string> seen;
  while (std::getline(f, line)) {
    // time, pid, module, function, label, code
    size_t pos = 0;
    for (int field = 0; field < 4 && pos != std::string::npos; ++field) {
      pos = line.find('\t', pos);
      if (pos != std::string::npos) ++pos;
    }
    if (pos == std::string::npos) continue;
    size_t end = line.find('\t', pos);
    if (end == std::string::npos) continue;
    std::string label = line.substr(pos, end - pos);
    if (label.compare(0, 5, "pdf: ") != 0) continue;
    std::string path = label.substr(5);
    if (!path.empty() && seen.insert(path).second) out.push_back(path);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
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

  std::string log = novik::conf::path("paths", "log");
  std::string output = novik::conf::path("paths", "output");
  off_t log_start = file_size(log);
  auto before = pdf_files(output);

  std::vector<std::string> args = {cond.acm,   cond.dcm, cond.pass2,  cond.office,
                                   cond.pass4, key_text, cond.company};
  std::vector<char*> argp;
  for (auto& a : args) argp.push_back(a.data());
  argp.push_back(nullptr);
  int rc = LsCreateProcessWait(program.c_str(), argp.data());
  // Nobody reads the record after the run.
  unlink(key_text.c_str());

  printf("rv4100: exit code %d\n", rc);
  std::vector<std::string> pdfs = logged_pdfs(log, log_start);
  if (pdfs.empty()) {
    for (auto& [path, mtime] : pdf_files(output)) {
      auto it = before.find(path);
      if (it == before.end() || it->second != mtime) pdfs.push_back(path);
    }
  }
  for (auto& p : pdfs) printf("pdf: %s\n", p.c_str());
  fflush(stdout);
  LsExitProcess(rc);
}
