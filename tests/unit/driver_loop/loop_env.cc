/*
 * Gives the driver tests a private place to run in and the means to look at what the driver left
 * there. Before the first test a temporary directory and a configuration are made and announced
 * through environment variables; log and trace then grow in that directory over the whole run.
 * Tests therefore take log_size() or trace_size() as a mark and later read only from that offset.
 * reset_driver() puts the shared driver globals back between tests.
 */
#include "loop_env.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "children.h"
#include "dispatch.h"
#include "readers.h"
#include "rv4100_loop.h"
#include "rv4100_state.h"

namespace looptest {

namespace {

std::string g_root;

class LoopEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    char tmpl[] = "/tmp/rv4100-loop-XXXXXX";
    const char* d = mkdtemp(tmpl);
    ASSERT_NE(d, nullptr);
    g_root = d;
    std::ofstream conf(g_root + "/package.conf");
    conf << "[paths]\n"
         << "store = store\n"
         << "log = novik.log\n"
         << "output = out\n"
         << "programs = " << NOVIK_STANDIN_BIN << "\n"
         << "[answers]\n"
         << "default = 1\n";
    conf.close();
    setenv("NOVIK_CONF", (g_root + "/package.conf").c_str(), 1);
    setenv("NOVIK_PRINT_TRACE", (g_root + "/trace.jsonl").c_str(), 1);
  }
  void TearDown() override {
    // With an error code remove_all does not throw, so a failed clean-up cannot bring down a
    // finished run.
    std::error_code ec;
    if (!g_root.empty() && !std::getenv("NOVIK_KEEP_FIXTURE")) std::filesystem::remove_all(g_root, ec);
  }
};

// Registered during static initialisation, before the tests run. GoogleTest takes ownership and
// deletes the object itself.
[[maybe_unused]] ::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new LoopEnvironment);

}  // namespace

const std::string& root() {
  return g_root;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool file_exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

std::string log_text(size_t from) {
  std::string all = read_file(g_root + "/novik.log");
  return from < all.size() ? all.substr(from) : std::string();
}

size_t log_size() {
  return read_file(g_root + "/novik.log").size();
}

std::vector<std::string> trace_lines(size_t from) {
  std::string all = read_file(g_root + "/trace.jsonl");
  std::vector<std::string> out;
  if (from >= all.size()) return out;
  std::istringstream in(all.substr(from));
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) out.push_back(line);
  return out;
}

size_t trace_size() {
  return read_file(g_root + "/trace.jsonl").size();
}

// Takes the first textual match: key "cont" in a line with "cont":1 gives 1. No JSON parsing is
// done, so a key nested earlier in the line would win.
long field_int(const std::string& line, const std::string& key) {
  std::string k = "\"" + key + "\":";
  size_t p = line.find(k);
  if (p == std::string::npos) return -9999;
  return std::strtol(line.c_str() + p + k.size(), nullptr, 10);
}

std::string field_str(const std::string& line, const std::string& key) {
  std::string k = "\"" + key + "\":\"";
  size_t p = line.find(k);
  if (p == std::string::npos) return "";
  size_t e = line.find('"', p + k.size());
  return line.substr(p + k.size(), e - p - k.size());
}

std::string call_of(const std::string& line) {
  return field_str(line, "call");
}

// The resets come first and the plain values after them, so the values below are the ones a test
// starts from: kind 11, form 2, own print job on, rows in order 0 to 9.
void reset_driver() {
  reset_sitei();
  reset_select();
  reset_loop();
  reset_dispatch_tables();
  reset_children();
  g_syskind = 11;
  g_kkijyun = 0;
  g_pgm_id = 0;
  g_form_mode = 2;
  g_prt_flg = 1;
  for (int i = 0; i < 10; ++i) g_chohyo_jun[i] = i;
}

}  // namespace looptest
