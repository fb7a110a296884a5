// The print-condition file of novik-print: parsing and the TMP_SITEI record
// built from it.
//
//   # comment                 blank lines are ignored; "#" starts a comment
//   acm = dbacm               command-line position 0
//   dcm = dbdcm               position 1
//   office = ofc01@demo       position 3 (owner@source or a connection name)
//   company = 1               position 6
//   pass2 = ""  pass4 = ""    positions 2 and 4, passed on as they are
//   printer = ""              header: printer text
//   word_a = 0  word_b = 0    header words A and B
//   title = 1                 header: title key
//   corporation = 1           header: corporation id
//   230 = 12                  an item: CODE = VALUE (index 0)
//   530/0 = "20240401"        CODE/INDEX = "TEXT"
//   2010/1 = 1                CODE/INDEX = VALUE "TEXT" (either part may go)
//
// The file is UTF-8; texts are stored in CP932.
#pragma once

#include <string>
#include <vector>

namespace caller {

struct Item {
  int code = 0;
  int index = 0;
  int value = 0;
  std::string text;  // CP932, at most 11 bytes
  int line = 0;      // line of the file
};

struct Conditions {
  std::string acm, dcm, office, company = "1", pass2, pass4;  // UTF-8 as written
  std::string printer;                                        // CP932, at most 127 bytes
  int word_a = 0, word_b = 0, title = 0, corporation = 0;
  std::vector<Item> items;
  // Lines of the connection names, for messages about them.
  int acm_line = 0, dcm_line = 0, office_line = 0;
};

// Parses the text of a print-condition file. On failure returns false with
// err = "FILE:LINE: message" (or "FILE: message" for what is missing).
bool parse(const std::string& file, const std::string& text, Conditions& out, std::string& err);

// Reads and parses the file.
bool parse_file(const std::string& file, Conditions& out, std::string& err);

// Checks the three database names against the configuration in force:
// a name with an at-sign needs a valid owner and a source of [sources],
// a name without one must be a connection of [connections] (the office may
// also be a bare owner of the first source); with need_files the database
// file must exist.
bool check_names(const std::string& file, const Conditions& c, std::string& err, bool need_files = true);

// The TMP_SITEI record: the 164-byte header, then the items in file order.
std::vector<char> build_record(const Conditions& c);

}  // namespace caller
