// A small corporation for the database-service tests: a temporary directory
// with its own package.conf (source "fx") and one SQLite file per owner,
// built from the schema files of db/ and filled by the test.
#pragma once

#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "novik_conf.h"

namespace rdbtest {

inline std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class Corp {
 public:
  Corp() {
    char tmpl[] = "/tmp/novrdb-test-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
    dir_ = tmpl;
    std::filesystem::create_directories(dir_ + "/db");
    std::ofstream conf(dir_ + "/package.conf");
    conf << "[sources]\nfx = sqlite:db\n"
         << "[connections]\ndbacm = fx/acm\ndbdcm = fx/dcm\n"
         << "[paths]\nlog = novik.log\nstore = store\noutput = out\n";
    conf.close();
    novik::conf::reset();
    if (!novik::conf::load(dir_ + "/package.conf")) throw std::runtime_error(novik::conf::error());
    setenv("NOVIK_CONF", (dir_ + "/package.conf").c_str(), 1);
  }
  ~Corp() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  Corp(const Corp&) = delete;
  Corp& operator=(const Corp&) = delete;

  // Creates OWNER.db with every schema file of db/ (skipping those that
  // do not exist yet).
  void owner(const std::string& name) {
    std::string all;
    for (const char* f : {"schema.sql", "schema_records.sql", "schema_headings.sql"}) {
      std::string p = std::string(NOVIK_SOURCE_DIR) + "/db/" + f;
      if (std::filesystem::exists(p)) all += slurp(p) + "\n";
    }
    exec(name, all);
  }

  // Runs SQL on OWNER.db.
  void exec(const std::string& owner, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string path = dir_ + "/db/" + owner + ".db";
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) throw std::runtime_error("open " + path);
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    std::string msg = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    if (rc != SQLITE_OK) throw std::runtime_error(owner + ": " + msg);
  }

  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

}  // namespace rdbtest
