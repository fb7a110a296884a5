// The print-job open of the statement service, seen through the print
// service's trace.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "novik_conf.h"
#include "novikprt.h"
#include "novrps.h"

namespace {

TEST(RsbPrtOpen, FirstAndContinuedOpensReachThePrintService) {
  char tmpl[] = "/tmp/novrps_open.XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  std::ofstream(dir + "/package.conf") << "[paths]\nlog = novik.log\noutput = out\n";
  ASSERT_TRUE(novik::conf::load(dir + "/package.conf"));
  // Set before PrtInit and removed after PrtEnd, so that the trace covers this job and does not
  // leak into other tests.
  setenv("NOVIK_PRINT_TRACE", (dir + "/trace.jsonl").c_str(), 1);

  PrtInit();
  // The flag passed by pointer comes out as cont in the trace: 0 for a first open, 1 for a
  // continued one. A null pointer counts as 0.
  short first = 0, later = 1;
  RsbPrtOpen(nullptr, "t", "t", "", "", 4, 1, 1, 0, &first);
  // The blanks around DISPLAY are ignored. An empty, null or lower-case printer destination
  // becomes PRINTER, as the other three calls show.
  RsbPrtOpen(nullptr, "t", "t", " DISPLAY ", "prn", 3, 2, 0, 5, &later);
  RsbPrtOpen(nullptr, "t", "t", "printer", "", 21, 1, 2, 0, &later);
  RsbPrtOpen(nullptr, "t", "t", nullptr, nullptr, 20, 2, 0, 0, nullptr);
  PrtEnd();
  unsetenv("NOVIK_PRINT_TRACE");

  std::ifstream in(dir + "/trace.jsonl");
  std::vector<std::string> opens;
  // Only the open records are kept, in call order, so that the i-th one can be compared with
  // want[i].
  for (std::string l; std::getline(in, l);)
    if (l.find("\"call\":\"open\"") != std::string::npos) opens.push_back(l);
  ASSERT_EQ(opens.size(), 4u);
  struct Want {
    const char* parts[6];
  } want[] = {
      {{"\"paper\":4", "\"orient\":1", "\"dest\":\"PRINTER\"", "\"cont\":0", "\"job\":\"1\"",
        "\"item1130\":0"}},
      {{"\"paper\":3", "\"orient\":2", "\"dest\":\"DISPLAY\"", "\"cont\":1", "\"printer\":\"prn\"",
        "\"item1130\":5"}},
      {{"\"paper\":21", "\"orient\":1", "\"dest\":\"PRINTER\"", "\"cont\":1", "\"job\":\"2\"",
        "\"item1130\":0"}},
      {{"\"paper\":20", "\"orient\":2", "\"dest\":\"PRINTER\"", "\"cont\":0", "\"job\":\"0\"",
        "\"printer\":\"\""}},
  };
  // Each fragment is searched for on its own, so the order of the fields within a record does not
  // matter.
  for (size_t i = 0; i < opens.size(); ++i)
    for (const char* p : want[i].parts)
      EXPECT_NE(opens[i].find(p), std::string::npos) << p << " in " << opens[i];

  novik::conf::reset();
  std::filesystem::remove_all(dir);
}

}  // namespace
