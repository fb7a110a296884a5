// The floor of a statement-set print: the same statements of a generated
// corporation (gen_corp) read with one prepared query each and drawn
// straight with cairo on pages of the same size and lines, with the fonts
// embedded. It is the physical limit the print run is measured against, not
// a second implementation: it knows no layout rule beyond what the pages
// need (a header, each line's name, its amounts comma-grouped and
// right-aligned in their columns, its rules, the footnotes).
//
//   bench_floor CORPDIR OUT.pdf
#include <cairo-pdf.h>
#include <cairo.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The large A4 page of the demo: 0.1 pt a unit, 40 units a column, 120 a line.
constexpr double kPageW = 595.28, kPageH = 841.89;
constexpr double kCol = 4.0, kLine = 12.0;
constexpr double kOriginX = 57.6, kOriginY = 57.6;
constexpr int kFirst = 5, kLast = 62;  // body lines of a page

// The query binds three parts for each statement, so there are three slots; -1 fills a spare one
// and matches no part that gen_corp writes.
struct Statement {
  const char* title;
  int parts[3];
};
const Statement kStatements[] = {
    {"収支予算書", {21, 31, -1}},
    {"収支計算書", {22, 32, -1}},
    {"正味財産増減計算書（ストック式）", {23, 33, -1}},
    {"正味財産増減計算書（フロー式）", {24, 34, -1}},
    {"貸借対照表", {1, 2, 12}},
    {"財産目録", {41, 42, 51}},
};

double col_x(double col) {
  return kOriginX + (col - 1.0) * kCol;
}

// Rounds to a whole number and puts a comma wherever the digits still to come are a multiple of
// three: 1234567 gets them before i = 1 and i = 4, giving 1,234,567. The sign is taken off first
// so that it can't upset that count, and a triangle marks a negative amount.
std::string grouped(double v) {
  long long n = std::llround(std::fabs(v));
  std::string d = std::to_string(n), out;
  for (size_t i = 0; i < d.size(); ++i) {
    if (i > 0 && (d.size() - i) % 3 == 0) out += ',';
    out += d[i];
  }
  return v < 0 ? "△ " + out : out;
}

// The drawing position within one statement. The page count runs on from statement to statement,
// because main copies it in and out.
struct Page {
  cairo_t* cr;
  int line = kLast;  // forces the first page start
  int pages = 0;
  const char* title = "";
};

void text(cairo_t* cr, double x, double y, const std::string& s) {
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, s.c_str());
}

// Ends the text at x_end by its advance width, not its inked width, so that the digits of a column
// line up whatever their shapes.
void right(cairo_t* cr, double x_end, double y, const std::string& s) {
  cairo_text_extents_t e;
  cairo_text_extents(cr, s.c_str(), &e);
  text(cr, x_end - e.x_advance, y, s);
}

void hline(cairo_t* cr, double c1, double c2, double y, double w) {
  cairo_set_line_width(cr, w);
  cairo_move_to(cr, col_x(c1), y);
  cairo_line_to(cr, col_x(c2), y);
  cairo_stroke(cr);
}

void start_page(Page& p) {
  // Only a page already begun has to be emitted here. The last page of the document is written out
  // when main finishes the surface.
  if (p.pages > 0) cairo_show_page(p.cr);
  p.pages += 1;
  p.line = kFirst;
  cairo_t* cr = p.cr;
  cairo_set_font_size(cr, 18);
  cairo_text_extents_t e;
  cairo_text_extents(cr, p.title, &e);
  text(cr, col_x(55) - e.x_advance / 2, kOriginY + kLine, p.title);
  hline(cr, 40, 70, kOriginY + kLine * 1.4, 0.8);
  // This size stays in the cairo context after the function returns, and draw_line depends on it
  // for the body text.
  cairo_set_font_size(cr, 9);
  text(cr, col_x(29), kOriginY + 3 * kLine, "公益法人");
  right(cr, col_x(108), kOriginY + 3 * kLine, "自 2024年 4月 1日 至 2025年 3月31日");
  // The top of the first body line, 57.6 + 5 x 12 = 117.6 pt. The column headings sit in the line
  // above it, between two rules.
  double y = kOriginY + kFirst * kLine;
  hline(cr, 1, 108, y - kLine, 0.8);
  text(cr, col_x(2), y - 2, "科　目");
  right(cr, col_x(61), y - 2, "予算額");
  right(cr, col_x(80), y - 2, "決算額");
  right(cr, col_x(99), y - 2, "差異");
  hline(cr, 1, 108, y, 0.1);
}

void draw_line(Page& p, const unsigned char* name, int kind, int michi, const char* gakuout,
               const char* outsen, const char* ami, double k1, double k2, double k3,
               const unsigned char* note) {
  if (p.line >= kLast) start_page(p);
  cairo_t* cr = p.cr;
  const double top = kOriginY + p.line * kLine;
  const double base = top + kLine - 3;
  // The shading is painted first because it would cover text and rules drawn before it. The colour
  // must go back to black, since the context keeps it for everything that follows.
  if (ami && ami[0] != '0') {
    cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
    cairo_rectangle(cr, col_x(1), top, col_x(108) - col_x(1), kLine);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
  }
  // A footnote is only its text, without amounts, frame or rule. The text is null when the join
  // found no note, and then nothing shows.
  if (kind == 81) {
    text(cr, col_x(2), base, note ? reinterpret_cast<const char*>(note) : "");
  } else {
    // qk_michi indents the name by whole columns: 2 starts it at column 4, or 69.6 pt.
    text(cr, col_x(2 + michi), base, name ? reinterpret_cast<const char*>(name) : "");
    if (gakuout && gakuout[0] == '1') {
      right(cr, col_x(61), base, grouped(k1));
      right(cr, col_x(80), base, grouped(k2));
      right(cr, col_x(99), base, grouped(k3));
    }
    // frame and column separators
    cairo_set_line_width(cr, 0.1);
    // The six separators form one path, so a single stroke draws them all.
    for (double c : {1.0, 42.0, 61.0, 80.0, 99.0, 108.0}) {
      cairo_move_to(cr, col_x(c), top);
      cairo_line_to(cr, col_x(c), top + kLine);
    }
    cairo_stroke(cr);
    if (outsen && outsen[0] != '0') hline(cr, 42, 108, top + kLine, 0.1);
  }
  p.line += 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_floor CORPDIR OUT.pdf\n");
    return 2;
  }
  sqlite3* db = nullptr;
  std::string path = std::string(argv[1]) + "/db/ofc01.db";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "bench_floor: cannot open %s\n", path.c_str());
    return 1;
  }
  sqlite3_stmt* st = nullptr;
  // Prepared once and run for each statement with other parts bound. The IN test in the ordering
  // yields 0 or 1, which puts the listed parts after the amounts, as 12 after 1 and 2. A
  // footnote's code is cast to a number to find its text.
  if (sqlite3_prepare_v2(
          db,
          "select k.qk_name, k.qk_seisitu, k.qk_michi, k.qk_gakuout, k.qk_outsen, k.qk_ami, "
          "k.qk_kingaku1, k.qk_kingaku2, k.qk_zogen, y.ky_text from dbr_kskamoku k "
          "left join dat_kskyaku y on k.qk_seisitu = 81 and y.ky_no = cast(k.qk_kscode as integer) "
          "where k.qk_type = '0' and k.qk_ptrcode = '1' and k.qk_chohyo in (?, ?, ?) "
          "order by k.qk_chohyo in (31, 32, 33, 34, 12, 51), k.qk_chohyo, k.qk_jun",
          -1, &st, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "bench_floor: %s\n", sqlite3_errmsg(db));
    return 1;
  }
  cairo_surface_t* surface = cairo_pdf_surface_create(argv[2], kPageW, kPageH);
  cairo_t* cr = cairo_create(surface);
  cairo_select_font_face(cr, "IPAexMincho", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  int pages = 0;
  for (const Statement& s : kStatements) {
    // A new Page has its line at kLast, so each statement that has rows starts on a fresh page.
    Page p{cr};
    p.title = s.title;
    p.pages = pages;
    for (int i = 0; i < 3; ++i) sqlite3_bind_int(st, i + 1, s.parts[i]);
    // The text pointers hold only until the next step or reset, so draw_line must use them at once
    // and keep none.
    while (sqlite3_step(st) == SQLITE_ROW)
      draw_line(p, sqlite3_column_text(st, 0), sqlite3_column_int(st, 1), sqlite3_column_int(st, 2),
                reinterpret_cast<const char*>(sqlite3_column_text(st, 3)),
                reinterpret_cast<const char*>(sqlite3_column_text(st, 4)),
                reinterpret_cast<const char*>(sqlite3_column_text(st, 5)), sqlite3_column_double(st, 6),
                sqlite3_column_double(st, 7), sqlite3_column_double(st, 8), sqlite3_column_text(st, 9));
    // A statement that has been stepped must be reset before new parts can be bound to it.
    sqlite3_reset(st);
    pages = p.pages;
  }
  cairo_destroy(cr);
  // Finishing writes the rest of the PDF, so the status is read after it to catch write errors
  // too, and before the surface is destroyed.
  cairo_surface_finish(surface);
  const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  sqlite3_finalize(st);
  sqlite3_close(db);
  std::printf("pages: %d\n", pages);
  return ok ? 0 : 1;
}
