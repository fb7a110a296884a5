/*
 * Starts a program as a child process and collects its whole output and exit status, with small
 * file helpers beside it. run() builds the argument and environment arrays before it forks, then
 * drains both pipes until end of file, and only then reaps the child.
 */
#include "e2e_util.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

extern char** environ;

namespace e2e {

Run run(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& env,
        long fsize_limit) {
  Run r;
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return r;

  std::vector<std::string> envs;
  for (char** e = environ; e && *e; ++e) envs.push_back(*e);
  for (const std::string& e : env) {
    // The key keeps its "=", so "A=1" replaces an inherited "A=0" but leaves "AB=0" alone.
    std::string key = e.substr(0, e.find('=') + 1);
    for (auto it = envs.begin(); it != envs.end();)
      it = it->compare(0, key.size(), key) == 0 ? envs.erase(it) : it + 1;
    envs.push_back(e);
  }
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  // These pointers reach into envs, so envs must not change from here until execve.
  for (std::string& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = fork();
  if (pid == 0) {
    // dup2 clears close-on-exec on the copies; the original pipe ends close at execve.
    dup2(out[1], 1);
    dup2(err[1], 2);
    // The program starts as from a shell: no signal blocked.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (fsize_limit > 0) {
      rlimit rl = {static_cast<rlim_t>(fsize_limit), static_cast<rlim_t>(fsize_limit)};
      setrlimit(RLIMIT_FSIZE, &rl);
    }
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  // While the parent holds a write end, its reads would never see end of file.
  close(out[1]);
  close(err[1]);
  if (pid < 0) {
    close(out[0]);
    close(err[0]);
    return r;
  }
  // Both pipes are polled together, since a child blocked on one full pipe would never finish the
  // other.
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open_fds = 2;
  while (open_fds > 0) {
    if (poll(fds, 2, -1) < 0) break;
    for (pollfd& p : fds) {
      if (p.fd < 0 || !(p.revents & (POLLIN | POLLHUP))) continue;
      std::string& into = p.fd == out[0] ? r.out : r.err;
      char buf[4096];
      ssize_t n = read(p.fd, buf, sizeof buf);
      if (n > 0) {
        into.append(buf, static_cast<size_t>(n));
      } else {
        close(p.fd);
        p.fd = -1;
        --open_fds;
      }
    }
  }
  int st = 0;
  waitpid(pid, &st, 0);
  // Exit code 3 stays 3; death by SIGTERM (15) gives 143.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return r;
}

bool link_programs(const std::string& dir, const std::string& from, const std::vector<std::string>& names) {
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  for (const std::string& n : names)
    if (symlink((from + "/" + n).c_str(), (dir + "/" + n).c_str()) != 0) return false;
  return true;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string make_temp_dir(const char* tag) {
  std::string t = std::string("/tmp/") + tag + "-XXXXXX";
  // mkdtemp overwrites the X's in place, so it needs a writable, NUL-terminated copy.
  std::vector<char> buf(t.begin(), t.end());
  buf.push_back('\0');
  const char* d = mkdtemp(buf.data());
  return d ? d : "";
}

}  // namespace e2e
