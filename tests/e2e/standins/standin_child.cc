// Stand-in child program for the tests: records its arguments, its
// print-condition record and its marker file in $NOVIK_STANDIN_DIR, waits as
// told, deletes its marker (unless told to keep it) and ends with the exit
// code it is told. Settings per program, NAME being RV4100N, RV4100S or
// RV4100T:
//   NOVIK_STANDIN_NAME_SLEEP  ms before the marker is deleted
//   NOVIK_STANDIN_NAME_TAIL   ms after that, before the exit
//   NOVIK_STANDIN_NAME_KEEP   set: leave the marker
//   NOVIK_STANDIN_NAME_EXIT   exit code (default 0)
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "noviksys.h"

#ifndef STANDIN_NAME
#error STANDIN_NAME must name the program
#endif

namespace {

std::string dir;

std::string setting(const char* what) {
  std::string name = STANDIN_NAME;
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const char* v = std::getenv(("NOVIK_STANDIN_" + name + "_" + what).c_str());
  return v ? v : "";
}

int setting_int(const char* what, int dflt) {
  std::string v = setting(what);
  return v.empty() ? dflt : std::atoi(v.c_str());
}

void write_file(const std::string& path, const std::string& data, bool append) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0600);
  if (fd < 0) return;
  ssize_t w = ::write(fd, data.data(), data.size());
  (void)w;
  ::close(fd);
}

void event(const std::string& what) {
  write_file(dir + "/events", std::string(STANDIN_NAME) + " " + what + "\n", true);
}

void nap(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string read_all(const char* path) {
  std::string out;
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return out;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const char* d = std::getenv("NOVIK_STANDIN_DIR");
  if (d == nullptr || *d == '\0') LsExitProcess(0);
  dir = d;
  event("start");

  std::string args;
  for (int i = 1; i < argc; ++i) args += std::string(argv[i]) + "\n";
  write_file(dir + "/" STANDIN_NAME ".args", args, false);

  if (argc > 6) {
    int size = 0;
    if (LsGetTempSize(argv[6], &size) == 0 && size > 0) {
      std::vector<char> rec(static_cast<size_t>(size));
      int n = LsGetTemp(argv[6], rec.data(), size);
      if (n > 0)
        write_file(dir + "/" STANDIN_NAME ".sitei", std::string(rec.data(), static_cast<size_t>(n)), false);
    }
  }
  const char* marker = argc > 8 ? argv[8] : nullptr;
  if (marker != nullptr) write_file(dir + "/" STANDIN_NAME ".marker", read_all(marker), false);

  nap(setting_int("SLEEP", 0));
  if (marker != nullptr && setting("KEEP").empty()) {
    ::unlink(marker);
    event("marker gone");
  }
  nap(setting_int("TAIL", 0));
  event("end");
  LsExitProcess(setting_int("EXIT", 0));
}
