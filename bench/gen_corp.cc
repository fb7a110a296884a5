// Builds a large synthetic corporation for benchmarks:
//
//   gen_corp OUTDIR [--companies N] [--lines M] [--schema DIR]
//
// OUTDIR/db holds acm, dcm, the office ofc01 and the companies ka0001 ...
// (N of them, default 20), each loaded with the schema files of db/ and M
// statement lines (default 400) spread over the statement parts, with notes,
// accounts and department amounts; the office holds the sums of the
// companies. OUTDIR/package.conf names the source "bench".
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Statement parts with amounts, in print order.
const int kParts[] = {21, 22, 23, 24, 1, 2, 41, 42};

struct Line {
  int part;
  int jun;
  std::string code;
  std::string name;
  int kind;
};

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool exec(sqlite3* db, const std::string& sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "gen_corp: %s\n", err ? err : sqlite3_errmsg(db));
    sqlite3_free(err);
    return false;
  }
  return true;
}

sqlite3* create_db(const std::string& path, const std::vector<std::string>& schemas) {
  fs::remove(path);
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
    std::fprintf(stderr, "gen_corp: cannot create %s\n", path.c_str());
    sqlite3_close(db);
    return nullptr;
  }
  exec(db, "pragma journal_mode=wal; pragma synchronous=off;");
  for (auto& s : schemas)
    if (!exec(db, s)) {
      sqlite3_close(db);
      return nullptr;
    }
  return db;
}

// Deterministic amounts (a small linear congruential generator).
struct Rng {
  unsigned long long s;
  long long next(long long lo, long long hi) {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return lo + static_cast<long long>((s >> 33) % static_cast<unsigned long long>(hi - lo + 1));
  }
};

std::vector<Line> make_lines(int m) {
  std::vector<Line> lines;
  int per = std::max(1, m / static_cast<int>(std::size(kParts)));
  for (int part : kParts) {
    for (int j = 1; j <= per; ++j) {
      char code[8];
      std::snprintf(code, sizeof code, "%c%05d", part < 10 ? 'B' : 'L', part * 1000 + j);
      // Every 10th line is a subtotal of the nine before it.
      bool total = j % 10 == 0;
      lines.push_back(Line{part, j * 10, std::string(code, 6),
                           (total ? "小計" : "科目") + std::to_string(part) + "-" + std::to_string(j),
                           total ? 31 : 21});
    }
  }
  return lines;
}

bool fill(sqlite3* db, const std::vector<Line>& lines, const std::vector<std::vector<double>>& amounts,
          int company, int ncomp) {
  exec(db, "begin");
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "insert into dbr_kskamoku (qk_chohyo, qk_jun, qk_kscode, qk_name, qk_seisitu, qk_gakuichi, "
      "qk_kingaku1, qk_kingaku2, qk_zogen) values (?, ?, ?, ?, ?, ?, ?, ?, ?)",
      -1, &st, nullptr);
  sqlite3_stmt* dep = nullptr;
  sqlite3_prepare_v2(
      db, "insert into dbr_kskamoji (ql_chohyo, ql_kscode, ql_bmcode, ql_kingaku) values (?, ?, ?, ?)", -1,
      &dep, nullptr);
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    double k1 = 0, k2 = 0;
    if (company >= 0) {
      k1 = amounts[company][i * 2];
      k2 = amounts[company][i * 2 + 1];
    } else {
      for (int c = 0; c < ncomp; ++c) {
        k1 += amounts[c][i * 2];
        k2 += amounts[c][i * 2 + 1];
      }
    }
    sqlite3_bind_int(st, 1, l.part);
    sqlite3_bind_int(st, 2, l.jun);
    sqlite3_bind_text(st, 3, l.code.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, l.name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 5, l.kind);
    sqlite3_bind_text(st, 6, l.kind == 31 ? "2" : "1", -1, SQLITE_STATIC);
    sqlite3_bind_double(st, 7, k1);
    sqlite3_bind_double(st, 8, k2);
    sqlite3_bind_double(st, 9, k1 - k2);
    if (sqlite3_step(st) != SQLITE_DONE) {
      std::fprintf(stderr, "gen_corp: %s\n", sqlite3_errmsg(db));
      return false;
    }
    sqlite3_reset(st);
    if (company >= 0 && (l.part == 24 || l.part == 1 || l.part == 2)) {
      double d1 = static_cast<double>(static_cast<long long>(k1 * 0.5));
      const double parts[2] = {d1, k1 - d1};
      for (int d = 0; d < 2; ++d) {
        sqlite3_bind_int(dep, 1, l.part);
        sqlite3_bind_text(dep, 2, l.code.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(dep, 3, d == 0 ? "001" : "002", -1, SQLITE_STATIC);
        sqlite3_bind_double(dep, 4, parts[d]);
        sqlite3_step(dep);
        sqlite3_reset(dep);
      }
    }
  }
  sqlite3_finalize(st);
  sqlite3_finalize(dep);
  // A few accounts under the inventory lines, with notes.
  std::string sql;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    if (l.part != 41 || l.kind != 21 || i % 3 != 0) continue;
    std::string mcode = "A" + l.code.substr(1);
    sql += "insert into dbr_kamoku (km_mcode, km_scode, km_name) values ('" + mcode + "', NULL, '口座" +
           mcode + "');";
    sql += "insert into dbr_kamoku (km_mcode, km_scode, km_name) values ('" + mcode + "', '01', '補助" +
           mcode + "');";
    sql += "insert into dbr_jnshohyo (js_mcode, js_jun) values ('" + mcode + "', " + std::to_string(i) + ");";
    sql += "insert into dbr_ksshuyak (qs_chohyo, qs_kscode, qs_mcode) values (41, '" + l.code + "', '" +
           mcode + "');";
    sql +=
        "insert into dbr_kszteki (qz_chohyo, qz_kamoku, qz_kmcode, qz_outflg, qz_tekiflg, qz_tekiyo) values "
        "(41, '1', '" +
        mcode + "', '4', '1', '摘要" + mcode + "');";
  }
  sql += "insert into dbr_ksshuptr (qp_ptrcode, qp_name) values ('1', '公益法人会計基準');";
  return exec(db, sql) && exec(db, "commit");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: gen_corp OUTDIR [--companies N] [--lines M] [--schema DIR]\n");
    return 2;
  }
  std::string out = argv[1];
  int n = 20, m = 400;
  std::string schema_dir = std::string(NOVIK_SOURCE_DIR) + "/db";
  for (int i = 2; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--companies"))
      n = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--lines"))
      m = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--schema"))
      schema_dir = argv[i + 1];
    else {
      std::fprintf(stderr, "gen_corp: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  if (n < 1 || n > 9999 || m < 1) {
    std::fprintf(stderr, "gen_corp: companies 1..9999 and lines >= 1\n");
    return 2;
  }
  std::vector<std::string> schema_files;
  for (auto& e : fs::directory_iterator(schema_dir)) {
    std::string f = e.path().filename().string();
    if (f.rfind("schema", 0) == 0 && e.path().extension() == ".sql")
      schema_files.push_back(e.path().string());
  }
  std::sort(schema_files.begin(), schema_files.end());
  std::vector<std::string> schemas;
  for (auto& f : schema_files) schemas.push_back(read_all(f));

  fs::create_directories(out + "/db");
  std::ofstream conf(out + "/package.conf");
  conf << "[sources]\nbench = sqlite:db\n\n[connections]\ndbacm = bench/acm\ndbdcm = bench/dcm\n\n"
          "[paths]\nstore = store\nlog = novik.log\noutput = output\n\n[answers]\ndefault = 1\n";
  conf.close();

  std::vector<Line> lines = make_lines(m);
  Rng rng{42};
  std::vector<std::vector<double>> amounts(n, std::vector<double>(lines.size() * 2));
  for (int c = 0; c < n; ++c) {
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].kind == 31) {
        // A subtotal is the sum of the lines since the previous subtotal.
        double s1 = 0, s2 = 0;
        for (size_t k = i; k-- > 0 && lines[k].kind != 31 && lines[k].part == lines[i].part;) {
          s1 += amounts[c][k * 2];
          s2 += amounts[c][k * 2 + 1];
        }
        amounts[c][i * 2] = s1;
        amounts[c][i * 2 + 1] = s2;
      } else {
        amounts[c][i * 2] = static_cast<double>(rng.next(0, 50000000));
        amounts[c][i * 2 + 1] = static_cast<double>(rng.next(0, 50000000));
      }
    }
  }

  std::string dcm_sql = "begin;";
  for (const char* owner : {"acm", "dcm", "ofc01"}) {
    sqlite3* db = create_db(out + "/db/" + owner + ".db", schemas);
    if (!db) return 1;
    if (!std::strcmp(owner, "ofc01") && !fill(db, lines, amounts, -1, n)) return 1;
    if (!std::strcmp(owner, "dcm")) {
      for (int c = 1; c <= n; ++c) {
        char owner_name[12];
        std::snprintf(owner_name, sizeof owner_name, "ka%04d", c);
        std::string id = std::to_string(c);
        dcm_sql += "insert into dbc_hjkanri values (1, " + id + ", " + id + ");";
        dcm_sql += "insert into dbc_sokatu values (1, " + id + ", " + id + ", '事業" + id + "');";
        dcm_sql += "insert into dbc_ckaisha values (" + id + ", '" + owner_name + "', '会計" + id + "');";
        dcm_sql += "insert into dbc_kaikanri values (" + id + ", '" + owner_name + "');";
      }
      if (!exec(db, dcm_sql + "commit;")) return 1;
    }
    sqlite3_close(db);
  }
  for (int c = 0; c < n; ++c) {
    char owner_name[12];
    std::snprintf(owner_name, sizeof owner_name, "ka%04d", c + 1);
    sqlite3* db = create_db(out + "/db/" + owner_name + ".db", schemas);
    if (!db || !fill(db, lines, amounts, c, n)) return 1;
    sqlite3_close(db);
  }
  std::printf("%s: %d companies, %zu statement lines each\n", out.c_str(), n, lines.size());
  return 0;
}
