// Builds a large synthetic corporation for benchmarks:
//
//   gen_corp OUTDIR [--companies N] [--lines M] [--schema DIR] [--programs DIR]
//
// OUTDIR/db holds acm, dcm, the office ofc01 and the companies ka0001 ...
// (N of them, default 20). Each is loaded with the schema files of db/ and
// the demo's master records (titles, company, system and corporation
// records, settings, footnotes, headings: db/demo/ofc01.* for the office,
// ka01.* for every company), then its statement data is replaced by M
// generated lines (default 400) spread over the statement parts, shaped as
// real statements are: section and group headings, indented accounts,
// subtotals with rules, shading, totals, negative amounts and footnotes,
// with notes, accounts and department amounts; the office holds the sums of
// the companies. OUTDIR/package.conf names the source "bench" and the
// programs' directory; OUTDIR/all.cond prints the office's statement set.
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

// Statement parts with amounts, in print order, and the footnote part that
// follows each statement.
const int kParts[] = {21, 22, 23, 24, 1, 2, 41, 42};
// The two inventory parts, 41 and 42, get no generated footnotes.
const int kFootParts[] = {31, 32, 33, 34, 12};

// Statement data that the generated lines replace.
const char kClear[] =
    "delete from dbr_kskamoku; delete from dbr_kszteki; delete from dbr_kskamoji; "
    "delete from dbr_ksshuyak; delete from dbr_kamoku; delete from dbr_jnshohyo; "
    "delete from dat_zandaka;";

// One statement line without its amounts, which are kept apart by line index because they differ
// for each company. The kinds made here are 51 section heading, 11 group heading, 21 account, 31
// subtotal, 71 total and 81 footnote. The char pointers must point to literals, since nothing
// copies or frees them.
struct Line {
  int part = 0;
  int jun = 0;
  std::string code;
  std::string name;
  int kind = 0;
  int level = 3;
  int michi = 2;
  const char* gakuout = "1";
  const char* gakuichi = "1";
  const char* outsen = "0";
  const char* ami = "0";
  std::string key;  // keep-together group
  // Turns only the first amount negative; main applies it when it draws the amounts.
  bool negative = false;
};

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Runs any number of statements in one string and stops at the first that fails, so a transaction
// whose commit stands last in the string stays uncommitted on an error.
bool exec(sqlite3* db, const std::string& sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "gen_corp: %s\n", err ? err : sqlite3_errmsg(db));
    sqlite3_free(err);
    return false;
  }
  return true;
}

// Starts from an empty file, so that a second run into the same directory doesn't meet the tables
// of the first. The caller owns the handle and closes it; on failure it is closed here and null
// comes back.
sqlite3* create_db(const std::string& path, const std::vector<std::string>& schemas) {
  fs::remove(path);
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
    std::fprintf(stderr, "gen_corp: cannot create %s\n", path.c_str());
    // SQLite usually hands out a handle even when opening fails, and it has to be closed all the
    // same.
    sqlite3_close(db);
    return nullptr;
  }
  // Not waiting for the disk makes the load fast, and a database lost in a crash can simply be
  // generated again. The WAL mode stays with the file, while the synchronous setting ends with
  // this connection.
  exec(db, "pragma journal_mode=wal; pragma synchronous=off;");
  // The order of the list matters: the schemas must come before the demo records that go into
  // their tables.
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
  // Both ends are included and hi must not be below lo. The state wraps modulo 2^64, which
  // unsigned arithmetic allows, and the shift drops the low bits, the least random ones of such a
  // generator. For 0 to 50000000 the remainder is taken by 50000001.
  long long next(long long lo, long long hi) {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return lo + static_cast<long long>((s >> 33) % static_cast<unsigned long long>(hi - lo + 1));
  }
};

// One group: a heading, nine accounts and their subtotal with a rule; every
// fourth group closes its section with a total; every third subtotal is
// shaded; every seventh account is negative. Each part starts with a section
// heading.
Line mk(int part, int jun, std::string code, std::string name, int kind, int level = 3, int michi = 2,
        const char* gakuout = "1") {
  // Fields that are not parameters keep their defaults: no rule, no shading, no key, not negative.
  // Callers set them afterwards.
  Line l;
  l.part = part;
  l.jun = jun;
  l.code = std::move(code);
  l.name = std::move(name);
  l.kind = kind;
  l.level = level;
  l.michi = michi;
  l.gakuout = gakuout;
  return l;
}

// Builds the list once for all databases. Its order is part of the data: amounts are stored by
// index, and the sums in main look backwards from a subtotal or total to the lines before it.
std::vector<Line> make_lines(int m) {
  std::vector<Line> lines;
  // A part's share of the lines, at which no further group is begun. Groups are not cut, so the
  // result runs over: 400 / 8 = 50 gives five groups and 57 lines a part, and with the 15
  // footnotes 471 lines in all. The minimum of 13 yields two groups.
  int per = std::max(13, m / static_cast<int>(std::size(kParts)));
  for (int part : kParts) {
    char code[16];
    // j counts the lines of this part and feeds both the codes and the order numbers.
    int j = 0, group = 0;
    auto next_code = [&](char c) {
      // One letter and five digits made of part and position: the account at j = 2 of part 21 is
      // A21002, and in part 1 it is A01002.
      std::snprintf(code, sizeof code, "%c%05d", c, part * 1000 + j);
      return std::string(code, 6);
    };
    // The arguments are evaluated before j goes up, so (j + 1) * 10 and next_code both see the
    // position of the line being added. Order numbers run 10, 20, 30.
    auto add = [&](Line l) {
      lines.push_back(std::move(l));
      ++j;
    };
    add(mk(part, (j + 1) * 10, next_code('H'), "Ⅰ　区分" + std::to_string(part), 51, 1, 0, "0"));
    while (j < per) {
      ++group;
      std::string gname = std::to_string(part) + "-" + std::to_string(group);
      add(mk(part, (j + 1) * 10, next_code('G'), "１．科目群" + gname, 11, 2, 1, "0"));
      std::snprintf(code, sizeof code, "S%05d", part * 100 + group % 100);
      // Taken before the accounts are added, because they need it as their key. It therefore
      // carries the number of the first account under another letter: S21002 beside A21002.
      std::string sub_code = next_code('S');
      for (int k = 1; k <= 9; ++k) {
        Line l = mk(part, (j + 1) * 10, next_code('A'), "科目" + gname + "-" + std::to_string(k), 21);
        l.key = sub_code;
        l.negative = (j % 7) == 3;
        add(std::move(l));
      }
      Line t = mk(part, (j + 1) * 10, sub_code, "科目群" + gname + "計", 31, 3, 3);
      t.gakuichi = "2";
      t.outsen = "1";
      t.ami = group % 3 == 0 ? "1" : "0";
      // The subtotal shares the key of its nine accounts and so belongs to their keep-together
      // group; the group heading has no key.
      t.key = sub_code;
      add(std::move(t));
      // Groups after the last multiple of four get no total: with five groups, only the first four
      // are totalled.
      if (group % 4 == 0) {
        Line tt = mk(part, (j + 1) * 10, next_code('T'), "区分" + gname + "合計", 71, 1, 0);
        tt.gakuichi = "3";
        tt.outsen = "3";
        add(std::move(tt));
      }
    }
  }
  // three footnotes after each statement, keyed to themselves
  for (int fp : kFootParts)
    for (int k = 1; k <= 3; ++k) {
      // The code 1 to 3 is the number by which the note text is looked up in dat_kskyaku, so the
      // name stays empty.
      Line f = mk(fp, k * 10, std::to_string(k), "", 81, 9, 0, "0");
      f.gakuichi = "0";
      f.key = std::to_string(k);
      lines.push_back(std::move(f));
    }
  return lines;
}

// Writes one database. A company from 0 up selects its own row of amounts; -1 stands for the
// office and adds up the first ncomp companies line by line. Line i has its two amounts at 2i and
// 2i + 1.
bool fill(sqlite3* db, const std::vector<Line>& lines, const std::vector<std::vector<double>>& amounts,
          int company, int ncomp) {
  // One transaction around all the inserts spares a commit for each row. The last line of the
  // function closes it.
  exec(db, "begin");
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "insert into dbr_kskamoku (qk_chohyo, qk_jun, qk_kscode, qk_name, qk_seisitu, qk_gakuichi, "
      "qk_kingaku1, qk_kingaku2, qk_zogen, qk_golevel, qk_michi, qk_gakuout, qk_outsen, qk_ami, "
      "qk_kaipage) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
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
    // These point to literals that live as long as the program, so SQLite need not copy them.
    sqlite3_bind_text(st, 6, l.gakuichi, -1, SQLITE_STATIC);
    sqlite3_bind_double(st, 7, k1);
    sqlite3_bind_double(st, 8, k2);
    sqlite3_bind_double(st, 9, k1 - k2);
    sqlite3_bind_int(st, 10, l.level);
    sqlite3_bind_int(st, 11, l.michi);
    sqlite3_bind_text(st, 12, l.gakuout, -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 13, l.outsen, -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 14, l.ami, -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 15, l.key.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(st) != SQLITE_DONE) {
      std::fprintf(stderr, "gen_corp: %s\n", sqlite3_errmsg(db));
      return false;
    }
    sqlite3_reset(st);
    // Only companies get department amounts, and only for these three parts. Headings and totals
    // get rows as well, not just accounts.
    if (company >= 0 && (l.part == 24 || l.part == 1 || l.part == 2)) {
      // The first department gets half, cut to a whole number, and the second the remainder, so
      // the two always add up to the line: 7 splits into 3 and 4, -7 into -3 and -4.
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
    // i is the index in the whole list, so which accounts of part 41 are picked depends on how
    // many lines the earlier parts have.
    if (l.part != 41 || l.kind != 21 || i % 3 != 0) continue;
    // An account's code starts with A already, so the account code equals the line code. It holds
    // just a letter and digits and can go into the SQL without escaping.
    std::string mcode = "A" + l.code.substr(1);
    // Each picked line gets an account without a subcode, the same account with subcode 01, a
    // place in the order, the link from the line to the account, and a note.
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
  // The commit runs only if the inserts went through.
  return exec(db, sql) && exec(db, "commit");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: gen_corp OUTDIR [--companies N] [--lines M] [--schema DIR] [--programs DIR]\n");
    return 2;
  }
  std::string out = argv[1];
  int n = 20, m = 400;
  std::string schema_dir = std::string(NOVIK_SOURCE_DIR) + "/db";
  std::string programs = NOVIK_BIN_DIR;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--companies"))
      n = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--lines"))
      m = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--schema"))
      schema_dir = argv[i + 1];
    else if (!std::strcmp(argv[i], "--programs"))
      programs = argv[i + 1];
    else {
      std::fprintf(stderr, "gen_corp: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  // Four digits is all that the ka0001 names have room for. An option value that is not a number
  // is read as 0 and refused here too.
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
  // A directory is listed in no particular order, so sorting makes the schema files load in the
  // order of their names.
  std::sort(schema_files.begin(), schema_files.end());
  std::vector<std::string> schemas;
  for (auto& f : schema_files) schemas.push_back(read_all(f));

  // Also creates OUTDIR itself, which must exist before the two text files are opened in it.
  fs::create_directories(out + "/db");
  std::ofstream conf(out + "/package.conf");
  conf << "[sources]\nbench = sqlite:db\n\n[connections]\ndbacm = bench/acm\ndbdcm = bench/dcm\n\n"
          "[paths]\nstore = store\nlog = novik.log\noutput = output\nprograms = "
       << programs << "\n\n[registry]\nTempPath = output/csv\n\n[answers]\ndefault = 1\n";
  conf.close();
  // the office's statement set: the five account statements and the inventory
  std::ofstream cond(out + "/all.cond");
  cond << "acm = dbacm\ndcm = dbdcm\noffice = ofc01@bench\ncompany = 1\ntitle = 1\ncorporation = 1\n"
          "230 = 12\n530/0 = \"20240401\"\n530/1 = \"20250331\"\n3200 = 1\n4940 = 2\n4170 = 1\n";
  for (int row = 1; row <= 6; ++row) cond << "4200/" << row << " = 1\n";
  cond.close();

  std::vector<Line> lines = make_lines(m);
  // The fixed seed gives the same amounts for the same options on each run, so timings can be
  // compared.
  Rng rng{42};
  // All companies are computed before anything is written, since the office is filled first and
  // needs their sums.
  std::vector<std::vector<double>> amounts(n, std::vector<double>(lines.size() * 2));
  for (int c = 0; c < n; ++c) {
    // Going forwards means that the accounts a subtotal adds, and the subtotals a total adds,
    // already have their amounts.
    for (size_t i = 0; i < lines.size(); ++i) {
      const Line& l = lines[i];
      double s1 = 0, s2 = 0;
      if (l.kind == 31 || l.kind == 71) {
        // a subtotal sums the accounts since the group heading; a total
        // sums the subtotals of its section
        const int want = l.kind == 31 ? 21 : 31;
        // Walks back from the line before i and ends at another part, a section heading or the
        // previous line of the same kind. The subtotal of group 5 passes its accounts, its heading
        // and the total of group 4, and stops at the subtotal of group 4. Testing k before the
        // decrement ends the walk at index 0.
        for (size_t k = i;
             k-- > 0 && lines[k].part == l.part && lines[k].kind != l.kind && lines[k].kind != 51;) {
          if (lines[k].kind != want) continue;
          s1 += amounts[c][k * 2];
          s2 += amounts[c][k * 2 + 1];
        }
      } else if (l.kind == 21) {
        s1 = static_cast<double>(rng.next(0, 50000000));
        s2 = static_cast<double>(rng.next(0, 50000000));
        // The second amount stays positive, so the difference of such a line is zero or below.
        if (l.negative) s1 = -s1;
      }
      amounts[c][i * 2] = s1;
      amounts[c][i * 2 + 1] = s2;
    }
  }

  // master records from the demo; the generated lines replace its statements
  const std::string demo = schema_dir + "/demo/";
  // Returns the schemas followed by the owner's demo files in name order. The dot in the prefix
  // keeps ka01 from matching a longer owner name. Without a demo directory the schemas alone are
  // returned.
  auto demo_files = [&](const std::string& owner) {
    std::vector<std::string> files;
    if (fs::is_directory(demo))
      for (auto& e : fs::directory_iterator(demo)) {
        std::string f = e.path().filename().string();
        if (f.rfind(owner + ".", 0) == 0 && e.path().extension() == ".sql")
          files.push_back(e.path().string());
      }
    std::sort(files.begin(), files.end());
    std::vector<std::string> sql = schemas;
    for (auto& f : files) sql.push_back(read_all(f));
    return sql;
  };
  const std::vector<std::string> office_sql = demo_files("ofc01");
  const std::vector<std::string> company_sql = demo_files("ka01");

  std::string dcm_sql = "begin;";
  for (const char* owner : {"acm", "dcm", "ofc01"}) {
    const bool office = !std::strcmp(owner, "ofc01");
    sqlite3* db = create_db(out + "/db/" + owner + ".db", office ? office_sql : demo_files(owner));
    if (!db) return 1;
    // The demo's statement rows were loaded with its master records, so they must be deleted
    // before the generated ones go in.
    if (office && !(exec(db, kClear) && fill(db, lines, amounts, -1, n))) return 1;
    if (!std::strcmp(owner, "dcm")) {
      // Replaces the demo's companies by the generated ones, each with a unit of its own under the
      // same number. The names in dbc_kaikanri are what bench_read uses as table owners, so they
      // must match the database files made below.
      dcm_sql +=
          "delete from dbc_hjkanri; delete from dbc_sokatu; delete from dbc_ckaisha; delete from "
          "dbc_kaikanri;";
      for (int c = 1; c <= n; ++c) {
        char owner_name[16];
        std::snprintf(owner_name, sizeof owner_name, "ka%04d", c);
        std::string id = std::to_string(c);
        dcm_sql += "insert into dbc_hjkanri values (1, " + id + ", " + id + ");";
        dcm_sql += "insert into dbc_sokatu values (1, " + id + ", " + id + ", '事業" + id + "');";
        dcm_sql += "insert into dbc_ckaisha values (" + id + ", '" + owner_name + "', '会計" + id + "');";
        dcm_sql += "insert into dbc_kaikanri values (" + id + ", '" + owner_name + "');";
      }
      // The text opens with begin, so all the records go in as one transaction.
      if (!exec(db, dcm_sql + "commit;")) return 1;
    }
    sqlite3_close(db);
  }
  for (int c = 0; c < n; ++c) {
    char owner_name[12];
    // Amounts are indexed from 0 but companies are named from 1: row 0 goes to ka0001.
    std::snprintf(owner_name, sizeof owner_name, "ka%04d", c + 1);
    sqlite3* db = create_db(out + "/db/" + owner_name + ".db", company_sql);
    if (!db || !exec(db, kClear) || !fill(db, lines, amounts, c, n)) return 1;
    sqlite3_close(db);
  }
  // The count includes the footnotes and the overrun of the last groups, so the default of 400
  // reports 471.
  std::printf("%s: %d companies, %zu statement lines each\n", out.c_str(), n, lines.size());
  return 0;
}
