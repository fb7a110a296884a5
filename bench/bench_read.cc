// Reads every statement line of every company of a generated corporation
// through the ODBC layer from the office connection (owner.table across the
// attach limit), as the breakdown build does, and reports the time.
//
//   bench_read OUTDIR [--rounds R]     (OUTDIR made by gen_corp)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "novik_conf.h"
#include "novik_conn.h"
#include "novodbc.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_read OUTDIR [--rounds R]\n");
    return 2;
  }
  int rounds = 3;
  if (argc >= 4 && !std::strcmp(argv[2], "--rounds")) rounds = std::atoi(argv[3]);
  std::string dir = argv[1];
  if (!novik::conf::load(dir + "/package.conf")) {
    std::fprintf(stderr, "bench_read: %s\n", novik::conf::error().c_str());
    return 1;
  }
  if (novik::conn::connect("dbdcm") != 0) return 1;
  int h = 0;
  SqlGetHandle(0, &h);
  SqlSelect(h, "select ka_dbname from dbc_kaikanri order by ka_id", "bench:1");
  std::vector<std::string> owners;
  char name[12];  // ka_dbname: up to 11 characters and the NUL
  while (true) {
    SqlBindChar(h, name, sizeof name);
    if (SqlFetch(h) != 0) break;
    owners.push_back(name);
  }
  novik::conn::release();
  if (novik::conn::connect("ofc01@bench") != 0) return 1;

  long rows = 0;
  double sum = 0;
  auto t0 = std::chrono::steady_clock::now();
  for (int r = 0; r < rounds; ++r) {
    for (auto& o : owners) {
      std::string sql = "select qk_chohyo, qk_kscode, qk_name, qk_kingaku1 from " + o +
                        ".dbr_kskamoku where qk_type = ? and qk_ptrcode = ? order by qk_chohyo, qk_jun";
      SqlGetHandle(0, &h);
      SqlAllocSt(h, sql.c_str(), "bench:2");
      SqlParamChar(h, "0", 2, 0);
      SqlParamChar(h, "1", 2, 0);
      if (SqlExecute(h, "bench:3") != 0) {
        std::fprintf(stderr, "bench_read: %s failed\n", o.c_str());
        return 1;
      }
      short part;
      char code[7], lname[73];
      double k1;
      while (true) {
        SqlBindShort(h, &part);
        SqlBindChar(h, code, sizeof code);
        SqlBindChar(h, lname, sizeof lname);
        SqlBindDouble(h, &k1);
        if (SqlFetchPrep(h) != 0) break;
        ++rows;
        sum += k1;
      }
      SqlFreeHandle(h);
    }
  }
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  std::printf("%zu companies x %d rounds: %ld rows in %.1f ms (%.2f us/row), sum %.0f\n", owners.size(),
              rounds, rows, ms, rows ? ms * 1000 / rows : 0.0, sum);
  novik::conn::release();
  return 0;
}
