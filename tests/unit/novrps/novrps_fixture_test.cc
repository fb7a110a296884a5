// The heading texts reach every database that the fixture builder makes,
// and the demo's statement lines find their bracket headings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "novik_conn.h"
#include "novrps.h"
#include "stmt_records.h"

namespace {

const short kGeneral[] = {2,   207, 212, 213, 208,  214,  215,  209, 216, 217, 218,
                          219, 220, 221, 222, 1301, 1302, 1303, 8,   9,   401};

// Runs without demo data: the headings have to be present in each owner's database while the
// statement-line table is still empty.
TEST(RpsFixture, EveryOwnerHasTheHeadings) {
  novik::fixture::Corp fx;
  ASSERT_TRUE(fx.ok()) << fx.error();
  for (const std::string& owner : novik::fixture::default_owners()) {
    ASSERT_EQ(novik::conn::connect(novik::fixture::Corp::name(owner).c_str()), 0) << owner;
    char out[21][RSB_MIDASI_LEN];
    EXPECT_EQ(RsbGetMidasi(0, kGeneral, 21, out), 0) << owner;
    // The expansion's query fits the package schema.
    DBR_KSKAMOKU* rows = nullptr;
    int n = -1;
    // 0xFFFF sets all sixteen part bits. On an empty table the call succeeds and replaces the -1
    // in n with 0.
    EXPECT_EQ(RsbKsTenkai2(&rows, &n, "0", "1", 0xFFFF, 0), 0) << owner;
    EXPECT_EQ(n, 0);
    std::free(rows);
    // Released before the next owner's database is connected.
    novik::conn::release();
  }
}

TEST(RpsFixture, DemoLinesExpandAndTheirBracketsAreKnown) {
  novik::fixture::Options opt;
  opt.demo_data = true;
  novik::fixture::Corp fx(opt);
  ASSERT_TRUE(fx.ok()) << fx.error();
  for (const std::string& owner : novik::fixture::default_owners()) {
    ASSERT_EQ(novik::conn::connect(novik::fixture::Corp::name(owner).c_str()), 0) << owner;
    DBR_KSKAMOKU* rows = nullptr;
    int n = 0;
    // All parts of every pattern the demo holds.
    std::string patterns = fx.query(owner, "select group_concat(distinct qk_ptrcode) from dbr_kskamoku");
    std::stringstream ss(patterns);
    for (std::string p; std::getline(ss, p, ',');) {
      ASSERT_EQ(RsbKsTenkai2(&rows, &n, "0", p.c_str(), 0xFFFF, 0), 0) << owner << " " << p;
      for (int i = 0; i < n; ++i) {
        EXPECT_NE(rows[i].qk_rison[0], '2');
        // Lines with bracket code 0 are not looked up; any other code has to exist in heading set
        // 0.
        if (rows[i].qk_gakukak == 0) continue;
        char b[1][RSB_MIDASI_LEN];
        EXPECT_EQ(RsbGetMidasi(0, &rows[i].qk_gakukak, 1, b), 0)
            << owner << " bracket code " << rows[i].qk_gakukak;
        // A left and a right bracket of two bytes each.
        EXPECT_EQ(std::strlen(b[0]), 4u);
      }
      // Each expansion hands over a new array, so it is freed before the next pattern overwrites
      // the pointer.
      std::free(rows);
      rows = nullptr;
    }
    novik::conn::release();
  }
}

}  // namespace
