// Fixture corporation of the summary and breakdown tests: an office that is
// also a company of the corporation, three more companies, summary units,
// departments and statement lines in every company database.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cp932.h"
#include "fixture.h"
#include "statement_data.h"

namespace uchi_test {

// Calls to the services and library steps, in order, as "what:args"
// (filled only by the binary that links the call trace).
std::vector<std::string>& trace();
void clear_trace();

// When set, the traced department-map read fails without touching its
// outputs (only the binary that links the call trace).
bool& bumonmap_fail();

// The CP932 form of a UTF-8 text.
inline std::string sj(const std::string& utf8) {
  std::string out;
  novik::cp932::from_utf8(utf8, out);
  return out;
}

// A statement line of type "0", pattern "1".
inline std::string line(int part, int jun, const std::string& code, double k1, double k2,
                        const std::string& out = "1", const std::string& mout = "1") {
  return "insert into dbr_kskamoku (qk_type, qk_ptrcode, qk_chohyo, qk_jun, qk_kscode, qk_rison, qk_name, "
         "qk_out, qk_mout, qk_kingaku1, qk_kingaku2) values ('0', '1', " +
         std::to_string(part) + ", " + std::to_string(jun) + ", '" + code + "', '0', '" + code + "', '" +
         out + "', '" + mout + "', " + std::to_string(k1) + ", " + std::to_string(k2) + ");\n";
}

inline std::string kamoji(int part, const std::string& code, const std::string& bmcode, double amount) {
  return "insert into dbr_kskamoji (ql_chohyo, ql_kscode, ql_bmcode, ql_kingaku) values (" +
         std::to_string(part) + ", '" + code + "', '" + bmcode + "', " + std::to_string(amount) + ");\n";
}

constexpr int kHoid = 7;

// Units 10 and 20 have companies, unit 30 has none; unit 40 is not a
// unit of the list (its company is the unlisted one).
struct Corp {
  novik::fixture::Corp fx;
  std::vector<DBC_SOKATU> units;
  std::vector<HJ> hj;
  std::vector<std::string> conns;

  Corp() : fx(options()) {
    EXPECT_TRUE(fx.ok()) << fx.error();
    add_unit(10, "本部");
    add_unit(20, "支部");
    add_unit(30, "会社のない支部");
    add_company(1, 10, "ofc01");
    add_company(2, 10, "ka01");
    add_company(3, 20, "ka02");
    add_company(4, 40, "ka03");
  }

  static novik::fixture::Options options() {
    novik::fixture::Options o;
    o.owners = {"acm", "dcm", "ofc01", "ka01", "ka02", "ka03"};
    return o;
  }

  void add_unit(int key, const std::string& name) {
    DBC_SOKATU u{};
    u.ss_hoid = kHoid;
    u.ss_shuyaku = key;
    u.ss_out = static_cast<short>(units.size() + 1);
    sd_fcopy(u.ss_name, sj(name).c_str());
    units.push_back(u);
  }

  // Connection names live in conns; hj keeps pointers into them.
  void add_company(int kaid, int key, const std::string& owner) {
    conns.reserve(16);
    conns.push_back(novik::fixture::Corp::name(owner));
    HJ c{};
    c.hj_hoid = kHoid;
    c.hj_kaid = kaid;
    c.hj_shuyaku = key;
    c.hj_conn = conns.back().data();
    hj.push_back(c);
  }

  std::string ofc() const { return novik::fixture::Corp::name("ofc01"); }
};

// Log lines of the module/function/label (tab-separated in the log).
// The log lines of the system itself: the runtime's own lines (module
// "novik": connections, message boxes, output) left out.
inline std::string system_lines(const std::string& all) {
  std::string out;
  size_t pos = 0;
  while (pos < all.size()) {
    size_t end = all.find('\n', pos);
    end = end == std::string::npos ? all.size() : end + 1;
    std::string line = all.substr(pos, end - pos);
    if (line.find("\tnovik\t") == std::string::npos) out += line;
    pos = end;
  }
  return out;
}

inline int count_log(const std::string& log, const std::string& needle) {
  int n = 0;
  for (size_t p = log.find(needle); p != std::string::npos; p = log.find(needle, p + 1)) ++n;
  return n;
}

// The row of a line code and part, or null.
inline DAT_KSKAMOKU* row_of(DAT_KSKAMOKU* rows, int cnt, int part, const char* code) {
  for (int i = 0; i < cnt; ++i)
    if (rows[i].qk_chohyo == part && std::strcmp(rows[i].qk_kscode, code) == 0) return &rows[i];
  return nullptr;
}

inline void free_rows(DAT_KSKAMOKU*& rows, int& cnt) {
  for (int i = 0; rows != nullptr && i < cnt; ++i) free_ptr(&rows[i].ks_kingaku);
  free_ptr(&rows);
  cnt = 0;
}

}  // namespace uchi_test
