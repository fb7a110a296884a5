// Small fixture corporation for the note, account and company lists.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cp932.h"
#include "fixture.h"
#include "novrdb.h"
#include "statement_data.h"

namespace lists_test {

// The CP932 form of a UTF-8 text, as the lists hold it.
inline std::string sj(const std::string& utf8) {
  std::string out;
  // from_utf8 fills out; its return value is not looked at.
  novik::cp932::from_utf8(utf8, out);
  return out;
}

// A statement line of type "0", pattern "1".
inline std::string line(int part, int jun, const std::string& code, int kind, const std::string& name) {
  // The statement ends with a semicolon and a line break, as the others here do, so several can be
  // joined into one script. Texts go between the quotes unchanged and must not contain a single
  // quote. The amount is always 1000.
  return "insert into dbr_kskamoku (qk_type, qk_ptrcode, qk_chohyo, qk_jun, qk_kscode, qk_rison, qk_name, "
         "qk_seisitu, qk_kingaku1) values ('0', '1', " +
         std::to_string(part) + ", " + std::to_string(jun) + ", '" + code + "', '0', '" + name + "', " +
         std::to_string(kind) + ", 1000);\n";
}

// A note of kind (0 own, 1 main account, 2 sub-account).
inline std::string note(int part, const std::string& kind, const std::string& kmcode,
                        const std::string& kscode, const std::string& outflg, const std::string& text,
                        const std::string& text2 = "") {
  // Kind goes into qz_kamoku as text, and qz_tekiflg is fixed at '1'. Without text2 the second
  // text is stored as an empty string, not as NULL.
  return "insert into dbr_kszteki (qz_type, qz_ptrcode, qz_chohyo, qz_kamoku, qz_kmcode, qz_kscode, "
         "qz_outflg, "
         "qz_tekiflg, qz_tekiyo, qz_tekiyo2) values ('0', '1', " +
         std::to_string(part) + ", '" + kind + "', '" + kmcode + "', '" + kscode + "', '" + outflg +
         "', '1', '" + text + "', '" + text2 + "');\n";
}

// A main account summed into a statement line.
inline std::string account(int part, const std::string& kscode, const std::string& mcode) {
  // The account is entered under 'a', the same value main_account uses, so both rows name the same
  // account when mcode agrees.
  return "insert into dbr_ksshuyak (qs_type, qs_ptrcode, qs_chohyo, qs_kscode, qs_kamoku, qs_mcode) values "
         "('0', "
         "'1', " +
         std::to_string(part) + ", '" + kscode + "', 'a', '" + mcode + "');\n";
}

// A main account with its place in the account order.
inline std::string main_account(const std::string& mcode, const std::string& name, int jun,
                                const std::string& karikasi = "1", const std::string& siyo = "0") {
  // Writes two rows, the account with a NULL km_scode and its position jun. The optional arguments
  // come in the opposite order to their columns: karikasi first, then siyo.
  return "insert into dbr_kamoku (km_kamoku, km_mcode, km_scode, km_name, km_siyo, km_karikasi) values ('a', "
         "'" +
         mcode + "', NULL, '" + name + "', '" + siyo + "', '" + karikasi + "');\n" +
         "insert into dbr_jnshohyo (js_kamoku, js_mcode, js_jun) values ('a', '" + mcode + "', " +
         std::to_string(jun) + ");\n";
}

// Differs from a main account by having a km_scode. It adds no row to dbr_jnshohyo, so a test that
// needs the order enters the main account as well.
inline std::string sub_account(const std::string& mcode, const std::string& scode, const std::string& name) {
  return "insert into dbr_kamoku (km_kamoku, km_mcode, km_scode, km_name, km_siyo, km_karikasi) values ('a', "
         "'" +
         mcode + "', '" + scode + "', '" + name + "', '0', '1');\n";
}

// Adds a balance row of kind '$'. std::to_string writes the two amounts with six decimals, so 1000
// is stored from the literal 1000.000000 and anything finer is rounded away.
inline std::string balance(int level, const std::string& mcode, const std::string& scode, int pair,
                           double first, double second) {
  return "insert into dat_zandaka (zn_kind, zn_level, zn_mcode, zn_scode, zn_pair, zn_first, zn_second) "
         "values "
         "('$', " +
         std::to_string(level) + ", '" + mcode + "', '" + scode + "', " + std::to_string(pair) + ", " +
         std::to_string(first) + ", " + std::to_string(second) + ");\n";
}

}  // namespace lists_test
