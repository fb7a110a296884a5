/*
 * Runs the real novik-print as a child process, with a stub in the place of rv4100, and checks its
 * exit status, both output streams and what the stub wrote down. A Site comes first in each test:
 * it lays out the directories and the configuration and resets the STUB_ variables, so a test sets
 * its own only afterwards. The child inherits these through the environment. Where stub.txt does
 * not exist, rv4100 was never started.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "novik_conf.h"
#include "noviksys.h"
#include "novrsb.h"

extern char** environ;

namespace {

// status stays -1 when the program could not be started or was ended by a signal, so neither can
// pass for a real exit code.
struct Result {
  int status = -1;  // the shell's view: low 8 bits
  std::string out, err;
};

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// A corporation directory with a configuration whose rv4100 is the stub.
struct Site {
  std::string dir;
  Site() {
    char tmpl[] = "/tmp/novik-print-test-XXXXXX";
    dir = mkdtemp(tmpl);
    std::filesystem::create_directories(dir + "/bin");
    std::filesystem::create_directories(dir + "/out");
    std::filesystem::create_directories(dir + "/db");
    // Empty files are enough, since novik-print is only expected to find that a database exists.
    // ka09 is left out on purpose and serves as the missing one below.
    for (const char* owner : {"acm", "dcm", "ofc01"}) std::ofstream(dir + "/db/" + owner + ".db");
    // The configuration names bin as the directory of programs, so a start of rv4100 ends up at
    // the stub.
    std::filesystem::create_symlink(STUB_RV4100, dir + "/bin/rv4100");
    std::ofstream(dir + "/package.conf") << "[sources]\ndemo = sqlite:db\n"
                                            "[connections]\ndbacm = demo/acm\ndbdcm = demo/dcm\n"
                                            "[paths]\nstore = run/store\nlog = run/novik.log\n"
                                            "output = out\nprograms = bin\n";
    // The path is absolute, so it holds whatever directory the stub runs in.
    setenv("STUB_OUT", (dir + "/stub.txt").c_str(), 1);
    // Variables set by an earlier test live on in this process and would steer the stub of the
    // next one.
    unsetenv("STUB_EXIT");
    unsetenv("STUB_LOG");
    unsetenv("STUB_NO_PDF");
  }
  ~Site() {
    RcmCloseLog();
    novik::conf::reset();
    std::filesystem::remove_all(dir);
  }
  std::string cond(const std::string& name, const std::string& body) {
    std::ofstream(dir + "/" + name) << body;
    return dir + "/" + name;
  }
  // Runs novik-print with stdout and stderr caught.
  Result run(std::vector<std::string> args) {
    Result r;
    // The pointers refer to the strings of args, which is a copy of the caller's and lives until
    // the child has ended. The list has to end with a null pointer.
    std::vector<char*> v;
    v.push_back(const_cast<char*>(NOVIK_PRINT));
    for (auto& a : args) v.push_back(a.data());
    v.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    std::string o = dir + "/stdout.txt", e = dir + "/stderr.txt";
    // Output goes to files and not to pipes, so a child that writes a lot cannot block while the
    // test waits for it. O_TRUNC clears what an earlier run on the same Site left.
    posix_spawn_file_actions_addopen(&fa, 1, o.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, e.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid;
    // posix_spawn returns an error number, with 0 for success; on failure pid is not set and must
    // not be waited for.
    if (posix_spawn(&pid, NOVIK_PRINT, &fa, nullptr, v.data(), environ) == 0) {
      int st = 0;
      waitpid(pid, &st, 0);
      r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    posix_spawn_file_actions_destroy(&fa);
    r.out = slurp(o);
    r.err = slurp(e);
    return r;
  }
};

// Three items, so the record the stub reports is 164 + 3 * 64 = 356 bytes. A test that changes
// these lines has to change the expected sizes and items too.
const std::string GOOD =
    "acm = dbacm\ndcm = dbdcm\noffice = ofc01@demo\ncompany = 1\n"
    "title = 3\ncorporation = 9\n230 = 12\n530/0 = \"20240401\"\n4200/5 = 1\n";

}  // namespace

TEST(NovikPrint, StoresTheRecordStartsRv4100AndListsThePdfs) {
  Site site;
  std::string cond = site.cond("good.cond", GOOD);
  Result r = site.run({"--conf", site.dir + "/package.conf", cond});
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_EQ("rv4100: exit code 0\npdf: " + site.dir + "/out/stub-1.pdf\n", r.out);

  // The stub's notes show what rv4100 was given. Arguments without a value arrive as empty strings
  // and are not dropped, which keeps the count at 7 and the later ones in their places.
  std::string got = slurp(site.dir + "/stub.txt");
  EXPECT_NE(std::string::npos,
            got.find("count 7\narg0 [dbacm]\narg1 [dbdcm]\narg2 []\narg3 [ofc01@demo]\narg4 []\n"))
      << got;
  EXPECT_NE(std::string::npos, got.find("arg6 [1]\n"));
  EXPECT_NE(std::string::npos, got.find("size 356 items 3 title 3 hoid 9\n")) << got;
  EXPECT_NE(std::string::npos, got.find("item 230/0 12 []\nitem 530/0 0 [20240401]\nitem 4200/5 1 []\n"));

  // The key is a file of the store, removed once rv4100 has ended.
  size_t k = got.find("arg5 [");
  ASSERT_NE(std::string::npos, k);
  // "arg5 [" is six characters long, so the key starts at k + 6 and runs up to the next bracket.
  std::string key = got.substr(k + 6, got.find(']', k) - k - 6);
  // The store is given as a relative path in the configuration; canonical makes it absolute and
  // resolves links, so that it compares with the key as a prefix.
  EXPECT_EQ(0u, key.find(std::filesystem::canonical(site.dir + "/run/store").string() + "/"));
  EXPECT_FALSE(std::filesystem::exists(key));
}

TEST(NovikPrint, PassesOnTheFullExitCode) {
  Site site;
  std::string cond = site.cond("good.cond", GOOD);
  // Above 255 on purpose: 419 - 256 = 163 is all that a plain wait status keeps, while the printed
  // line and LsCreateProcessWait must still tell 419.
  setenv("STUB_EXIT", "419", 1);
  Result r = site.run({"--conf", site.dir + "/package.conf", cond});
  EXPECT_EQ(419 & 0xFF, r.status);  // a shell sees 163
  EXPECT_EQ(0u, r.out.find("rv4100: exit code 419\n"));

  std::string conf = site.dir + "/package.conf";
  std::vector<std::string> args = {"--conf", conf, cond};
  // Unlike in Site::run, the program name is not put first, since LsCreateProcessWait takes it as
  // a separate argument.
  std::vector<char*> v;
  for (auto& a : args) v.push_back(a.data());
  v.push_back(nullptr);
  EXPECT_EQ(419, LsCreateProcessWait(NOVIK_PRINT, v.data()));  // a caller of ours sees it whole
  // A second code shows that the result follows the child that just ended and is not left over
  // from the run before.
  setenv("STUB_EXIT", "420", 1);
  EXPECT_EQ(420, LsCreateProcessWait(NOVIK_PRINT, v.data()));
  unsetenv("STUB_EXIT");
}

TEST(NovikPrint, BadInputStartsNothing) {
  Site site;
  std::string conf = site.dir + "/package.conf";
  // The first body also lacks dcm and office, yet the bad line is what gets reported. The others
  // parse well and fail on a name, with the line that gave it: 1 for acm, 3 for office.
  struct {
    std::string body;
    std::string want;
  } cases[] = {
      {"acm = dbacm\n230 = x\n", "bad.cond:2: item value 'x' is not a number"},
      {"acm = nosuch\ndcm = dbdcm\noffice = ofc01@demo\n",
       "bad.cond:1: unknown connection name 'nosuch' for acm"},
      {"acm = dbacm\ndcm = dbdcm\noffice = ofc01@elsewhere\n",
       "bad.cond:3: office 'ofc01@elsewhere': unknown source"},
      {"acm = dbacm\ndcm = dbdcm\noffice = ofc-01@demo\n", "bad.cond:3: office 'ofc-01@demo': owner must be"},
      {"acm = dbacm\ndcm = dbdcm\noffice = ka09@demo\n",
       "bad.cond:3: office 'ka09@demo': database " + site.dir + "/db/ka09.db does not exist"},
  };
  for (auto& c : cases) {
    std::string cond = site.cond("bad.cond", c.body);
    Result r = site.run({"--conf", conf, cond});
    EXPECT_EQ(2, r.status) << c.body;
    EXPECT_NE(std::string::npos, r.err.find(site.dir + "/" + c.want)) << r.err;
    EXPECT_EQ("", r.out);
    EXPECT_FALSE(std::filesystem::exists(site.dir + "/stub.txt")) << c.body;
  }
}

TEST(NovikPrint, MissingFilesGetAClearMessage) {
  Site site;
  std::string cond = site.cond("good.cond", GOOD);
  Result r = site.run({"--conf", site.dir + "/none.conf", cond});
  EXPECT_EQ(2, r.status);
  EXPECT_NE(std::string::npos, r.err.find("novik-print: configuration " + site.dir + "/none.conf")) << r.err;

  r = site.run({"--conf", site.dir + "/package.conf", site.dir + "/missing.cond"});
  EXPECT_EQ(2, r.status);
  EXPECT_NE(std::string::npos, r.err.find("missing.cond: cannot read the print-condition file")) << r.err;

  // No arguments at all is a usage error with the same status 2 as a file that cannot be read.
  r = site.run({});
  EXPECT_EQ(2, r.status);
  EXPECT_NE(std::string::npos, r.err.find("usage: novik-print"));
  EXPECT_FALSE(std::filesystem::exists(site.dir + "/stub.txt"));
}

// What novik-print tells of its own run: the failures that cost output on
// stderr, exit 3 when the program itself ended with 0, and a line when no
// page was printed, with the log line it knows it from.
TEST(NovikPrint, TellsTheFailuresAndTheRunWithoutPages) {
  // STUB_LOG holds log lines parted by ';', each as module|function|label|code. The database case
  // has two of one kind: the first is told in full, with code 26, and the second only as "and 1
  // more". The last case keeps 420 & 0xFF = 164, since 3 replaces nothing but an exit code of 0.
  struct Case {
    const char* what;
    const char* exit;  // STUB_EXIT
    bool pdf;
    const char* log;  // STUB_LOG
    int status;
    const char* out;  // in stdout
    const char* err;  // in stderr ("" none expected)
  } cases[] = {
      {"clean", "0", true, "", 0, "pdf: ", ""},
      {"nothing selected", "0", false, "novik|PrtEnd|no pages printed|0", 0,
       "no pages were printed: novik PrtEnd: no pages printed (code 0)", ""},
      {"no log line at all", "0", false, "", 0, "no pages were printed: the log ", ""},
      {"output lost", "0", true, "novik|PrtEnd|pdf write failed: /x.pdf: No space left on device|28", 3, "",
       "novik-print: an output could not be written: novik PrtEnd: pdf write failed: /x.pdf: No space left "
       "on "
       "device (code 28)\nnovik-print: completed with failures (exit code 3)"},
      {"database", "0", false,
       "novodbc|connect|file is not a database|26;rv4100|initial_shori|RdbConnect[ofc]|-26", 3,
       "no pages were printed",
       "novik-print: a database could not be opened: novodbc connect: file is not a database (code 26) and 1 "
       "more"},
      {"printer", "0", true, "novik|PrtEnd|printer: /x.pdf|1", 3, "", "the printer command failed"},
      {"fonts", "0", true, "novik|PrtNewPage|font IPAexMincho not found, printing with no font|1", 3, "",
       "fonts not found"},
      {"the program's own code stays", "420", true, "novik|PrtEnd|pdf write failed: /x.pdf: x|28", 420 & 0xFF,
       "rv4100: exit code 420", "an output could not be written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new Site for each case gives it an empty log and clears STUB_NO_PDF, which would otherwise
    // stay set after the first case without a PDF.
    Site site;
    std::string cond = site.cond("good.cond", GOOD);
    setenv("STUB_EXIT", c.exit, 1);
    setenv("STUB_LOG", c.log, 1);
    if (!c.pdf) setenv("STUB_NO_PDF", "1", 1);
    Result r = site.run({"--conf", site.dir + "/package.conf", cond});
    EXPECT_EQ(c.status, r.status) << r.err;
    // An empty c.out is found in any text, so such a case leaves stdout unchecked; an empty c.err,
    // on the other hand, demands an empty stderr.
    EXPECT_NE(std::string::npos, r.out.find(c.out)) << r.out;
    if (*c.err)
      EXPECT_NE(std::string::npos, r.err.find(c.err)) << r.err;
    else
      EXPECT_EQ("", r.err);
  }
}

// Only regular files are read, of the configuration as of the conditions.
TEST(NovikPrint, RefusesADirectoryOrFifoForItsFiles) {
  Site site;
  std::string cond = site.cond("good.cond", GOOD);
  Result r = site.run({"--conf", site.dir, cond});
  EXPECT_EQ(2, r.status);
  EXPECT_NE(std::string::npos, r.err.find("a directory, not a file")) << r.err;
  std::string fifo = site.dir + "/fifo.cond";
  // Nobody writes to this FIFO, so a program that opened it in the ordinary way would wait and the
  // test would never end.
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  r = site.run({"--conf", site.dir + "/package.conf", fifo});
  EXPECT_EQ(2, r.status);
  EXPECT_NE(std::string::npos,
            r.err.find("fifo.cond: cannot read the print-condition file: not a regular file"))
      << r.err;
  EXPECT_FALSE(std::filesystem::exists(site.dir + "/stub.txt"));
}
