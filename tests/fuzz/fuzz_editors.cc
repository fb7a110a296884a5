// The amount, bracket and period editors of the print family, on amounts
// and texts of any value.
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_env.h"
#include "novrdb.h"
#include "print_family.h"

namespace {

// An office with bracket texts, so that the bracket editor reads them once.
void connect_office() {
  // The static initialiser runs once per process, so later inputs reuse the same database and
  // connection.
  static bool done = [] {
    // The extra text is written only on the first call of env(), so this call must come before any
    // other, or the fz source would be absent from the configuration.
    const std::string& dir = fuzz::env("[sources]\nfz = sqlite:db\n");
    std::string db = dir + "/db";
    mkdir(db.c_str(), 0700);
    sqlite3* h = nullptr;
    sqlite3_open((db + "/ofc.db").c_str(), &h);
    sqlite3_exec(h,
                 "CREATE TABLE ks_midasi(md_set INTEGER, md_code INTEGER, md_text TEXT);"
                 "INSERT INTO ks_midasi VALUES (0, 1, '()'), (0, 2, '[ ]'), (0, 3, '〔〕'), (0, 4, 'x');",
                 nullptr, nullptr, nullptr);
    sqlite3_close(h);
    RdbConnect("ofc@fz");
    return true;
  }();
  (void)done;
}

// Reads a value off the front of the input. When fewer bytes remain than the type needs, the rest
// stay zero: with 3 bytes left, a double takes those 3, keeps 5 zero bytes and leaves nothing for
// the next call.
template <class T>
T take(const uint8_t*& p, size_t& left) {
  T v{};
  size_t n = left < sizeof v ? left : sizeof v;
  std::memcpy(&v, p, n);
  p += n;
  left -= n;
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  connect_office();
  const uint8_t* p = data;
  size_t left = size;
  double amount = take<double>(p, left);
  uint8_t digits = take<uint8_t>(p, left);
  uint8_t width = take<uint8_t>(p, left);
  char flag = take<char>(p, left);
  short bracket = take<short>(p, left);
  short style = take<short>(p, left);
  std::string rest(reinterpret_cast<const char*>(p), left);

  static const pf::Module mod = [] {
    pf::Module m;
    m.id = "fuzz";
    return m;
  }();
  pf::State st(mod);
  // The remainder keeps the digit setting within 0 to 9.
  pf::set_amount_consts(st, digits % 10);
  char out[pf::TEXT_LEN];
  // Widths run from 0 to 39; an input byte of 85 gives 5.
  int w = width % 40;
  pf::edit_kingaku(st, out, amount, st.unit, w, flag);
  pf::edit_kingaku2(st, out, amount, st.unit, w, flag);
  pf::edit_kingaku_hasu(st, out, amount, w, "\x89\x7e", "\x91\x4b");

  DBR_KSKAMOKU line{};
  line.qk_gakukak = bracket;
  PRT_MOJI items[10] = {};
  char lbuf[pf::TEXT_LEN], rbuf[pf::TEXT_LEN];
  for (int c = 0; c <= 4; ++c) pf::set_kakko(st, line, items, c, lbuf, rbuf);

  // The remaining bytes are halved, so 7 bytes give a start of 3 and an end of 4. Passed through
  // c_str(), each text stops at its first zero byte.
  std::string from = rest.substr(0, rest.size() / 2), to = rest.substr(rest.size() / 2);
  char f[64], t[64];
  pf::edit_kikan(from.c_str(), to.c_str(), f, t, style);
  // A period may come without a start, so the null pointer is tried as well.
  pf::edit_kikan(nullptr, to.c_str(), f, t, style);
  fuzz::trim_log();
  return 0;
}
