// The breakdown text export: records O, T, H1, H2 (5100 only), P, then M
// for the rows of the data parts and K1, K2, K3 for totals and footnotes.
// Fields are separated by commas with no quoting, so every text that may
// hold one goes through the package's conversion first.
#include "RV6940_export.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "noviksys.h"
#include "novrdb.h"
#include "novrsb.h"
#include "statement_data.h"

namespace RV6940 {

namespace {

constexpr const char kModule[] = "RV6940";
constexpr const char kRegKey[] = "SOFTWARE\\NOVIK\\LEDGRA";
constexpr int kPathMax = 260;
// 貸借対照表内訳表( / 正味財産内訳表(
constexpr const char kPrefix5020[] = "\x91\xdd\x8e\xd8\x91\xce\x8f\xc6\x95\x5c\x93\xe0\x96\xf3\x95\x5c(";
constexpr const char kPrefixOther[] = "\x90\xb3\x96\xa1\x8d\xe0\x8e\x59\x93\xe0\x96\xf3\x95\x5c(";
// 科　　　　目
constexpr const char kKamoku[] = "\x89\xc8\x81\x40\x81\x40\x81\x40\x81\x40\x96\xda";

// Reads at most N bytes, so a fixed field filled to its last byte without a NUL still gives a
// bounded string; a shorter text ends at its NUL.
template <size_t N>
std::string field(const char (&f)[N]) {
  return std::string(f, strnlen(f, N));
}

// A text through the package's conversion, on a copy with room for it.
std::string conv(const std::string& s) {
  if (s.empty()) return s;
  // The conversion works in place, so the buffer gives each byte room to become two, plus a NUL: 5
  // bytes of text get 11.
  std::string buf(2 * s.size() + 1, '\0');
  memcpy(buf.data(), s.data(), s.size());
  RcmStrConv(1, buf.data(), static_cast<int>(buf.size()));
  // The unused tail of the buffer is still zero bytes; cutting at the first NUL keeps them out of
  // the record.
  buf.resize(strlen(buf.c_str()));
  return buf;
}

// A null pointer is treated as an empty text, which leaves its field blank instead of failing.
std::string conv(const char* s) {
  return conv(std::string(s ? s : ""));
}

// A whole amount: "-0" would read as a sign without a value.
std::string whole(double v) {
  char b[64];
  snprintf(b, sizeof b, "%.0f", v == 0.0 ? 0.0 : v);
  return b;
}

// Scales an amount to the unit of the statement and rounds to no decimals: 1234000 with unit 1000
// gives "1234".
std::string divided(double amount, double unit) {
  double q = 0.0;
  kingaku_calc(3, &amount, &unit, &q);
  RcmNumRound(&q, 0);
  return whole(q);
}

int get_temp_path(char* out) {
  int type = REG_SZ_TYPE;
  int size = kPathMax;
  char buf[kPathMax] = "";
  int rc = LsRegGetValue(HKEY_LOCAL_MACHINE, kRegKey, "TempPath", &type, buf, &size);
  // Success is judged by the returned size, not by rc; if the size is 0 while rc is 0, -1 is
  // logged so that the entry still shows a failure.
  if (size <= 0) {
    RcmPutLog(kModule, "edittxt_open", "LsRegGetValue", rc != 0 ? rc : -1);
    return -1;
  }
  // The size is taken to count the terminator, so a size of 8 puts the NUL at index 7. A size of
  // 260 or more puts it in the last byte of the buffer.
  buf[size < kPathMax ? size - 1 : kPathMax - 1] = '\0';
  if (!buf[0]) {
    // the root of the file system is no place for an export
    RcmPutLog(kModule, "edittxt_open", "LsRegGetValue", -1);
    return -1;
  }
  // Copies the whole buffer, so out must hold at least kPathMax bytes, as dir in edittxt_open
  // does.
  memcpy(out, buf, kPathMax);
  return 0;
}

int chk_temp_dir(const char* path) {
  int rc = RicChkPath(path[0] ? path : "\\");
  if (rc != 0) {
    RcmPutLog(kModule, "edittxt_open", "RicChkPath", rc);
    return -1;
  }
  rc = RicMakePath(path);
  if (rc != 0) {
    RcmPutLog(kModule, "edittxt_open", "RicMakePath", rc);
    return -1;
  }
  return 0;
}

int txt_fopen(const char* path, RIC_FILE** f) {
  *f = RicOpenText(path);
  if (!*f) {
    RcmPutLog(kModule, "edittxt_open", "fopen", errno);
    return -1;
  }
  return 0;
}

// The record is passed by value, so the line end is added to a private copy and text and line end
// go out in one write.
int txt_fputs(RIC_FILE* f, std::string record) {
  record += "\r\n";
  if (RicWriteText(f, record.data(), record.size()) != 0) {
    RcmPutLog(kModule, "edittxt_write", "fputs", errno);
    return -1;
  }
  return 0;
}

std::string edittxt_dbofc(const ExportPass& p) {
  return std::string("O,") + (p.ofc ? p.ofc : "");
}

// Commas are written even where a value is missing, so the fields keep their positions; the start
// date is filled on 5100 only.
std::string edittxt_title(const ExportPass& p) {
  std::string r = "T,";
  r += conv(p.title);
  r += ",";
  if (p.hojin) r += field(p.hojin->hn_code);
  r += ",";
  if (p.hojin) r += conv(field(p.hojin->hn_name));
  r += ",";
  r += p.unit_caption ? p.unit_caption : "";
  r += ",";
  if (p.report == 5100 && p.from_text) r += p.from_text;
  r += ",";
  r += p.to_text ? p.to_text : "";
  return r;
}

// The comma comes before the tests, so a column without a name still takes its field and the
// amounts of the M records stay aligned. Department columns repeat their office's name here.
std::string edittxt_header1(const ExportPass& p) {
  std::string r = "H1,";
  r += kKamoku;
  for (int i = 0; i < p.col_count; ++i) {
    const DAT_UCHI_RETSU& c = p.cols[i];
    r += ",";
    if (c.ur_kind == URETSU_TOTAL1)
      r += conv(p.mid103);
    else if (c.ur_kind == URETSU_TOTAL2)
      r += conv(p.mid102);
    else if (c.ur_sokatu)
      r += conv(field(c.ur_sokatu->ss_name));
  }
  return r;
}

// The blanks hold the place of the line-name heading in H1. Office and total columns stay empty,
// as H1 already names them.
std::string edittxt_header2(const ExportPass& p) {
  std::string r = "H2,            ";
  for (int i = 0; i < p.col_count; ++i) {
    const DAT_UCHI_RETSU& c = p.cols[i];
    r += ",";
    if (c.ur_kind == URETSU_BUMON && c.ur_bumon)
      r += conv(field(c.ur_bumon->bm_name));
    else if (c.ur_kind == URETSU_OFC_BUMON)
      r += conv(p.mid104);
  }
  return r;
}

bool data_part(int part) {
  return part == 1 || part == 2 || part == 24;
}

std::string edittxt_meisai(const ExportPass& p, const DAT_KSKAMOKU& row) {
  std::string r = "M,";
  if (row.qk_seisitu != KIND_RULE) {
    r += std::to_string(row.qk_chohyo);
    r += ",";
    r += field(row.qk_kscode);
    r += ",";
    r += conv(field(row.qk_name));
  } else {
    // A rule-only line has no texts, but its two commas keep the first amount in the fourth
    // comma-separated position after the tag, as on other lines.
    r += ",,";
  }
  for (int i = 0; i < p.col_count; ++i) {
    r += ",";
    if (row.qk_gakuout[0] == '1' && row.ks_kingaku && row.ks_kingaku[i].kg_flg)
      r += divided(row.ks_kingaku[i].kg_kingaku, p.unit);
  }
  return r;
}

std::string edittxt_kyaku1(const ExportPass& p, const DAT_KSKAMOKU& row) {
  return "K1," + conv(field(row.qk_name)) + "," + divided(row.qk_kingaku1, p.unit);
}

// Splits an amount with two implied decimals: 12345 gives quotient 123, 123 * 100 = 12300 and
// remainder 45, written "123.45". 12300 leaves no remainder and is written "123".
std::string edittxt_kyaku2(const DAT_KSKAMOKU& row) {
  const double hundred = 100.0;
  double amount = row.qk_kingaku1;
  double q = 0.0, qh = 0.0, r = 0.0;
  kingaku_calc(3, &amount, &hundred, &q);
  RcmNumRound(&q, 0);
  kingaku_calc(2, &q, &hundred, &qh);
  kingaku_calc(1, &amount, &qh, &r);
  std::string out = "K2," + conv(field(row.qk_name)) + ",";
  char b[64];
  snprintf(b, sizeof b, "%.0f", q);
  out += b;
  const double zero = 0.0;
  if (RcmNumCmp(&r, &zero) != 0) {
    long rl = RcmNumToLong(&r);
    // The quotient already carries the sign, so the remainder of a negative amount is written
    // without one.
    if (rl < 0) rl = -rl;
    snprintf(b, sizeof b, ".%2hd", static_cast<short>(rl));
    out += b;
  }
  return out;
}

// The line holds only the footnote number, so the text is looked up here. A failed lookup is
// logged and gives a K3 record with empty text; the export goes on.
std::string edittxt_kyaku3(const DAT_KSKAMOKU& row) {
  DAT_KSSOKYA rec{};
  int rc = RdbGetKsSokya(&rec, atol(field(row.qk_kscode).c_str()));
  std::string text;
  if (rc != 0)
    RcmPutLog(kModule, "edittxt_kyaku3", "RdbGetKsSokya", rc);
  else
    text = field(rec.ky_text);
  return "K3," + conv(text);
}

}  // namespace

int is_kanji1(unsigned char c) {
  return sd_is_lead(c) ? 1 : 0;
}

// Filters in place, which works because the write position never passes the read position. Digits,
// letters, single-byte katakana and double-byte characters stay; other bytes go, so "A/ B.1"
// becomes "AB1".
void edit_file_name(char* name) {
  unsigned char* s = reinterpret_cast<unsigned char*>(name);
  size_t o = 0;
  for (size_t i = 0; s[i];) {
    const unsigned char c = s[i];
    if (is_kanji1(c)) {
      const unsigned char t = s[i + 1];
      if (!t) break;  // a lead byte at the end: dropped
      // only a real trail byte stays with it, so no '/' or NUL gets in
      const bool trail = (t >= 0x40 && t <= 0x7e) || (t >= 0x80 && t <= 0xfc);
      // Pairs are judged whole because a trail byte may equal an ASCII character such as 0x5c. The
      // double-byte space 0x8140 is dropped like the single-byte one.
      if (trail && !(c == 0x81 && t == 0x40)) {
        s[o++] = c;
        s[o++] = t;
      }
      i += 2;
      continue;
    }
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
        (c >= 0xa1 && c <= 0xdf))
      s[o++] = c;
    i += 1;
  }
  s[o] = '\0';
}

// The path depends only on directory, report and corporation name, so a repeated run forms the
// same path.
std::string edit_txt_name(int report, const char* dir, const char* hojin_name) {
  char name[sizeof DAT_HOJIN::hn_name + 1] = "";
  sd_copy(name, sizeof name, hojin_name ? hojin_name : "");
  edit_file_name(name);
  return std::string(dir) + "/" + (report == 5020 ? kPrefix5020 : kPrefixOther) + name + ").txt";
}

// Clears the caller's handle, so a second close does nothing and print_shori can close after a
// failed open or write.
void txt_fclose(RIC_FILE*& f, bool keep) {
  if (!f) return;
  RicCloseText(f, keep ? 1 : 0);
  f = nullptr;
}

namespace {

// Writes one pass as a complete block with its own headings and stops at the first failed write. A
// pass without rows still gets its headings.
int write_block(RIC_FILE* f, const ExportPass& p, const char* pattern) {
  if (txt_fputs(f, edittxt_dbofc(p)) || txt_fputs(f, edittxt_title(p)) || txt_fputs(f, edittxt_header1(p)))
    return -1;
  if (p.report == 5100 && txt_fputs(f, edittxt_header2(p))) return -1;
  if (txt_fputs(f, std::string("P,") + (pattern ? pattern : ""))) return -1;
  for (int i = 0; i < p.count && p.rows; ++i) {
    const DAT_KSKAMOKU& row = p.rows[i];
    std::string rec;
    // The part is tested before the kind, so a total line inside a data part becomes an M record
    // with column amounts, not K1 or K2.
    if (data_part(row.qk_chohyo))
      rec = edittxt_meisai(p, row);
    else if (row.qk_seisitu == KIND_TOTAL)
      rec = edittxt_kyaku1(p, row);
    else if (row.qk_seisitu == KIND_TOTAL2)
      rec = edittxt_kyaku2(row);
    else if (row.qk_seisitu == KIND_FOOTNOTE)
      rec = edittxt_kyaku3(row);
    else
      continue;
    if (txt_fputs(f, rec)) return -1;
  }
  return 0;
}

}  // namespace

// On failure f is null afterwards, which makes print_shori skip the export of later passes while
// printing continues.
int edittxt_write(RIC_FILE*& f, const ExportPass& p, const char* pattern) {
  if (!f) return -1;
  if (write_block(f, p, pattern) == 0) return 0;
  // no partial export stays behind
  txt_fclose(f, false);
  return -1;
}

RIC_FILE* edittxt_open(const ExportPass& p, const char* pattern) {
  char dir[kPathMax] = "";
  if (get_temp_path(dir) != 0 || chk_temp_dir(dir) != 0) return nullptr;
  const std::string path = edit_txt_name(p.report, dir, p.hojin ? field(p.hojin->hn_name).c_str() : "");
  RIC_FILE* f = nullptr;
  if (txt_fopen(path.c_str(), &f) != 0) return nullptr;
  // The first pass is written here, so the caller must not write it again. The result needs no
  // test: a failed write has already set f to null, and that is what is returned.
  edittxt_write(f, p, pattern);
  return f;
}

}  // namespace RV6940
