// Inner parts of the print service: the display list of one sheet and the
// painter that turns it into PDF and PNG pages. The call side (novikprt.cc)
// resolves every item into device units when it is put; the painter only
// draws what the list holds, so every output shows the same sheet.
#pragma once

#include <cairo.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace novik::prt {

// Typefaces the service embeds.
enum Face : int { FACE_MINCHO = 0, FACE_GOTHIC = 1, FACE_COUNT = 2 };

// One character cell of a text item, in device units.
struct Cell {
  std::string utf8;  // the character; empty or a blank draws nothing
  double x = 0;      // left edge of the cell
  double w = 0;      // width of the cell
  int cols = 1;      // 1 for a single-byte character, 2 for a double-byte one
};

enum class DrawKind { Text, Line, Frame, Shade };

// One resolved drawing operation.
struct Draw {
  DrawKind kind = DrawKind::Line;
  // Text: the glyph box starts at top and is size high; glyphs are
  // size * xscale wide per em before they are fitted into their cells.
  std::vector<Cell> cells;
  double top = 0;
  double size = 0;
  double xscale = 1;
  int face = FACE_MINCHO;
  // Rules: end points or corners, stroke width; shading grey level.
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  double lw = 0;
  double grey = 0;
};

// One sheet: its paper in device units and what lies on it.
struct Sheet {
  double width = 0;   // paper width, device units
  double height = 0;  // paper height
  bool sized = false;
  std::vector<Draw> draws;
  double max_x = 0;  // extent of the items
  double max_y = 0;
  bool empty() const { return draws.empty(); }
  // Scale that brings every item onto the paper (1 when they fit).
  double fit_scale() const;
};

// Paper code and orientation to device units (1/720 inch). False for an
// unknown paper code (A4 is given then).
bool paper_size(int paper, int orient, double* w, double* h);

// Typeface names, taken from the configuration at job start.
void set_face_names(const std::string& mincho, const std::string& gothic);
// The typeface asked for, and the family fontconfig matched for it ("" when
// nothing matched).
std::string face_name(int face);
std::string face_family(int face);

// Paints the sheet on cr; cr's user space must be device units. Shading
// first, then rules and texts in the order they were put.
void paint_sheet(cairo_t* cr, const Sheet& s);

// Releases the cached faces (end of a document).
void release_faces();

// The write call behind the PDF, the PNG pages and the trace (the print
// service's own, so that a test can make them fail and still read the log).
// Null restores the runtime table's write.
using WriteFn = ssize_t (*)(int fd, const void* buf, size_t n);
void set_write_fn(WriteFn fn);

// The cairo calls whose failure the print service reports, behind one table
// so that tests can make a document fail to start or to finish.
struct CairoCalls {
  cairo_surface_t* (*pdf_surface_create_for_stream)(cairo_write_func_t write, void* closure, double width,
                                                    double height);
  cairo_surface_t* (*image_surface_create)(cairo_format_t format, int width, int height);
  cairo_status_t (*surface_status)(cairo_surface_t* surface);
  void (*surface_finish)(cairo_surface_t* surface);
  cairo_status_t (*surface_write_to_png_stream)(cairo_surface_t* surface, cairo_write_func_t write,
                                                void* closure);
  ssize_t (*write)(int fd, const void* buf, size_t n);  // set_write_fn
};
CairoCalls& cairo_calls();
void reset_cairo_calls();

}  // namespace novik::prt
