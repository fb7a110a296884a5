// The breakdown tables' text export: every table the breakdown printer
// prints is also written, one block of records per pass, as a
// comma-separated CP932 file (CR LF line ends) into the "TempPath"
// directory, named after the report and the corporation.
#pragma once

#include <string>

#include "list_records.h"
#include "master_records.h"
#include "novric.h"
#include "stmt_records.h"

namespace RV6940 {

// What one pass's block is made of: the printer's rows and columns and the
// texts of its page header.
struct ExportPass {
  const DAT_KSKAMOKU* rows = nullptr;  // the pass's rows (kind-4 cells already negated)
  int count = 0;
  const DAT_UCHI_RETSU* cols = nullptr;  // the breakdown columns
  int col_count = 0;
  int report = 0;          // 5020 or 5100
  const char* title = "";  // statement title
  const DAT_HOJIN* hojin = nullptr;
  const char* unit_caption = "";
  const char* from_text = "";  // period texts of the page header
  const char* to_text = "";
  double unit = 1;          // 10 to the power of the digits dropped
  const char* mid102 = "";  // report headings 102, 103, 104
  const char* mid103 = "";
  const char* mid104 = "";
  const char* ofc = "";  // the office connection name
};

// Opens the report's file (replacing an earlier one) and writes the first
// pass's block; null when there is no export for the report (logged).
RIC_FILE* edittxt_open(const ExportPass& p, const char* pattern);
// Writes the pass's block; -1 when a record failed (logged), and then the
// file is closed, removed and f cleared.
int edittxt_write(RIC_FILE*& f, const ExportPass& p, const char* pattern);
// Closes the file once and clears the pointer; keep false removes it.
void txt_fclose(RIC_FILE*& f, bool keep = true);

// The file name's part from the corporation name, in place: blanks,
// full-width blanks and half-width signs dropped.
void edit_file_name(char* name);
// Path of the report's file in the directory (CP932).
std::string edit_txt_name(int report, const char* dir, const char* hojin_name);
int is_kanji1(unsigned char c);

}  // namespace RV6940
