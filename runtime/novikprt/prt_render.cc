// The painter of the print service: typefaces through fontconfig, and one
// function that draws a sheet's display list on any cairo surface (the PDF
// document and the PNG pages share it).
#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "prt_internal.h"

namespace novik::prt {

namespace {

// Where the baseline sits in the glyph box (the faces' ideographic ascent).
constexpr double kAscent = 0.88;
// Unprintable strip at the paper's edge, device units (5 mm).
constexpr double kEdgeMargin = 144;

struct GlyphInfo {
  unsigned long index = 0;
  double advance = 0;  // per em
};

struct FaceCache {
  std::string name;    // asked for
  std::string family;  // matched
  cairo_font_face_t* face = nullptr;
  cairo_scaled_font_t* probe = nullptr;  // 1000-unit font for glyph lookups
  std::unordered_map<std::string, GlyphInfo> glyphs;
};

FaceCache g_faces[FACE_COUNT] = {{"IPAexMincho", "", nullptr, nullptr, {}},
                                 {"IPAexGothic", "", nullptr, nullptr, {}}};

cairo_font_options_t* font_options() {
  static cairo_font_options_t* opts = [] {
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
    return o;
  }();
  return opts;
}

FaceCache& load_face(int which) {
  if (which < 0 || which >= FACE_COUNT) which = FACE_MINCHO;
  FaceCache& fc = g_faces[which];
  if (fc.face) return fc;
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(fc.name.c_str()));
  if (pat) {
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &res);
    if (match) {
      FcChar8* fam = nullptr;
      if (FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch && fam)
        fc.family = reinterpret_cast<const char*>(fam);
      fc.face = cairo_ft_font_face_create_for_pattern(match);
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
  }
  if (!fc.face)
    fc.face = cairo_toy_font_face_create("serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_matrix_t fm, ctm;
  cairo_matrix_init_scale(&fm, 1000, 1000);
  cairo_matrix_init_identity(&ctm);
  fc.probe = cairo_scaled_font_create(fc.face, &fm, &ctm, font_options());
  return fc;
}

GlyphInfo glyph_of(FaceCache& fc, const std::string& ch) {
  auto it = fc.glyphs.find(ch);
  if (it != fc.glyphs.end()) return it->second;
  GlyphInfo gi;
  cairo_glyph_t* glyphs = nullptr;
  int n = 0;
  if (cairo_scaled_font_text_to_glyphs(fc.probe, 0, 0, ch.data(), static_cast<int>(ch.size()), &glyphs, &n,
                                       nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
      n > 0) {
    gi.index = glyphs[0].index;
    cairo_text_extents_t ext;
    cairo_scaled_font_glyph_extents(fc.probe, glyphs, 1, &ext);
    gi.advance = ext.x_advance / 1000.0;
  }
  cairo_glyph_free(glyphs);
  fc.glyphs.emplace(ch, gi);
  return gi;
}

bool is_blank(const std::string& ch) {
  return ch.empty() || ch == " " || ch == "\xE3\x80\x80";
}

// One run of glyphs that share a horizontal scale. The run's text goes into
// the PDF as one cluster, blanks included, so that a reader gets the text
// back as it was written although the glyphs stand in fixed cells.
struct Run {
  double xs = 0;
  std::string utf8;
  std::vector<cairo_glyph_t> glyphs;
};

void flush_run(cairo_t* cr, FaceCache& fc, const Draw& d, Run& run) {
  if (run.glyphs.empty()) return;
  cairo_set_font_face(cr, fc.face);
  cairo_matrix_t fm;
  cairo_matrix_init(&fm, d.size * run.xs, 0, 0, d.size, 0, 0);
  cairo_set_font_matrix(cr, &fm);
  cairo_text_cluster_t cl;
  cl.num_bytes = static_cast<int>(run.utf8.size());
  cl.num_glyphs = static_cast<int>(run.glyphs.size());
  cairo_show_text_glyphs(cr, run.utf8.data(), cl.num_bytes, run.glyphs.data(), cl.num_glyphs, &cl, 1,
                         static_cast<cairo_text_cluster_flags_t>(0));
  run = Run{};
}

void paint_text(cairo_t* cr, const Draw& d) {
  if (d.size <= 0) return;
  FaceCache& fc = load_face(d.face);
  const double base = d.top + kAscent * d.size;
  // One horizontal scale per kind of cell, narrow enough for the widest
  // glyph of that kind: a wide Latin capital must not narrow the ideographs
  // of its item, and an item stays one run (one text for a reader) unless
  // the two kinds need different scales.
  double xs[3] = {d.xscale, d.xscale, d.xscale};
  auto kind = [](const Cell& c) { return c.cols == 2 ? 2 : 1; };
  for (const Cell& c : d.cells) {
    if (is_blank(c.utf8)) continue;
    GlyphInfo gi = glyph_of(fc, c.utf8);
    double& k = xs[kind(c)];
    double drawn = gi.advance * d.size * k;
    if (gi.advance > 0 && drawn > c.w + 0.01) k *= c.w / drawn;
  }
  Run run;
  std::vector<const Cell*> blanks;  // blanks waiting for the next glyph
  // A glyph stands in the middle of its cell; a blank at its cell's right
  // end, so that the next glyph follows it without a gap.
  auto put = [&](const Cell& c, double k) {
    GlyphInfo gi = glyph_of(fc, c.utf8);
    cairo_glyph_t g;
    g.index = gi.index;
    double room = c.w - gi.advance * d.size * k;
    g.x = c.x + (is_blank(c.utf8) ? room : room / 2);
    g.y = base;
    run.glyphs.push_back(g);
    run.utf8 += c.utf8;
  };
  for (const Cell& c : d.cells) {
    if (is_blank(c.utf8)) {
      if (!run.glyphs.empty()) blanks.push_back(&c);
      continue;
    }
    const double k = xs[kind(c)];
    if (run.glyphs.empty()) {
      run.xs = k;
    } else if (k != run.xs) {
      // Blanks between two runs are drawn as glyphs, so a reader finds them
      // in the text and no gap of its own to fill.
      for (const Cell* b : blanks) put(*b, run.xs);
      blanks.clear();
      flush_run(cr, fc, d, run);
      run.xs = k;
    }
    for (const Cell* b : blanks) run.utf8 += b->utf8;
    blanks.clear();
    put(c, k);
  }
  flush_run(cr, fc, d, run);
}

}  // namespace

double Sheet::fit_scale() const {
  // Items must keep clear of the edge that printers cannot reach.
  const double m = kEdgeMargin;
  double s = 1.0;
  if (width > m && max_x > width - m) s = std::min(s, (width - m) / max_x);
  if (height > m && max_y > height - m) s = std::min(s, (height - m) / max_y);
  return s;
}

bool paper_size(int paper, int orient, double* w, double* h) {
  double mw = 210, mh = 297;  // millimetres, portrait
  bool known = true;
  switch (paper) {
    case 3:
      mw = 297, mh = 420;
      break;  // A3
    case 4:
      mw = 210, mh = 297;
      break;  // A4
    case 20:
      mw = 257, mh = 364;
      break;  // B4 (JIS)
    case 21:
      mw = 182, mh = 257;
      break;  // B5 (JIS)
    default:
      known = false;
      break;
  }
  double pw = mw / 25.4 * 720.0;
  double ph = mh / 25.4 * 720.0;
  if (orient == 2) std::swap(pw, ph);
  *w = pw;
  *h = ph;
  return known;
}

void set_face_names(const std::string& mincho, const std::string& gothic) {
  const std::string names[FACE_COUNT] = {mincho.empty() ? "IPAexMincho" : mincho,
                                         gothic.empty() ? "IPAexGothic" : gothic};
  for (int i = 0; i < FACE_COUNT; ++i) {
    if (g_faces[i].name == names[i]) continue;
    if (g_faces[i].face) {
      cairo_scaled_font_destroy(g_faces[i].probe);
      cairo_font_face_destroy(g_faces[i].face);
    }
    g_faces[i] = FaceCache{};
    g_faces[i].name = names[i];
  }
}

std::string face_name(int face) {
  return g_faces[face >= 0 && face < FACE_COUNT ? face : 0].name;
}

std::string face_family(int face) {
  return load_face(face).family;
}

void release_faces() {
  for (auto& fc : g_faces) {
    if (!fc.face) continue;
    cairo_scaled_font_destroy(fc.probe);
    cairo_font_face_destroy(fc.face);
    fc.face = nullptr;
    fc.probe = nullptr;
    fc.family.clear();
    fc.glyphs.clear();
  }
}

namespace {

// The rules of a sheet as few paths as the picture allows: one path per
// stroke width, horizontal and vertical segments that touch or overlap on
// one line merged into one (the square caps make the union the same).
void paint_rules(cairo_t* cr, const Sheet& s) {
  struct Seg {
    double lw, at, a, b;  // width; the fixed coordinate; the span on the other axis
  };
  std::vector<Seg> hs, vs, other;
  std::vector<const Draw*> frames;
  for (const Draw& d : s.draws) {
    if (d.kind == DrawKind::Frame) {
      frames.push_back(&d);
    } else if (d.kind == DrawKind::Line) {
      if (d.y1 == d.y2)
        hs.push_back({d.lw, d.y1, std::min(d.x1, d.x2), std::max(d.x1, d.x2)});
      else if (d.x1 == d.x2)
        vs.push_back({d.lw, d.x1, std::min(d.y1, d.y2), std::max(d.y1, d.y2)});
    }
  }
  auto merge = [](std::vector<Seg>& v) {
    std::sort(v.begin(), v.end(), [](const Seg& p, const Seg& q) {
      if (p.lw != q.lw) return p.lw < q.lw;
      if (p.at != q.at) return p.at < q.at;
      return p.a < q.a;
    });
    std::vector<Seg> out;
    for (const Seg& g : v) {
      if (!out.empty() && out.back().lw == g.lw && out.back().at == g.at && g.a <= out.back().b + 1e-6)
        out.back().b = std::max(out.back().b, g.b);
      else
        out.push_back(g);
    }
    v.swap(out);
  };
  merge(hs);
  merge(vs);
  std::vector<double> widths;
  for (const Seg& g : hs) widths.push_back(g.lw);
  for (const Seg& g : vs) widths.push_back(g.lw);
  for (const Draw* f : frames) widths.push_back(f->lw);
  for (const Draw& d : s.draws)
    if (d.kind == DrawKind::Line && d.x1 != d.x2 && d.y1 != d.y2) widths.push_back(d.lw);
  std::sort(widths.begin(), widths.end());
  widths.erase(std::unique(widths.begin(), widths.end()), widths.end());
  for (double lw : widths) {
    cairo_new_path(cr);
    for (const Seg& g : hs)
      if (g.lw == lw) {
        cairo_move_to(cr, g.a, g.at);
        cairo_line_to(cr, g.b, g.at);
      }
    for (const Seg& g : vs)
      if (g.lw == lw) {
        cairo_move_to(cr, g.at, g.a);
        cairo_line_to(cr, g.at, g.b);
      }
    for (const Draw& d : s.draws)
      if (d.kind == DrawKind::Line && d.lw == lw && d.x1 != d.x2 && d.y1 != d.y2) {
        cairo_move_to(cr, d.x1, d.y1);
        cairo_line_to(cr, d.x2, d.y2);
      }
    for (const Draw* f : frames)
      if (f->lw == lw)
        cairo_rectangle(cr, std::min(f->x1, f->x2), std::min(f->y1, f->y2), std::fabs(f->x2 - f->x1),
                        std::fabs(f->y2 - f->y1));
    cairo_set_line_width(cr, lw);
    cairo_stroke(cr);
  }
}

}  // namespace

void paint_sheet(cairo_t* cr, const Sheet& s) {
  cairo_save(cr);
  cairo_set_font_options(cr, font_options());
  // Shading lies beneath everything else of the sheet: a row's box starts on
  // the rule of the row above and must not cover it.
  for (const Draw& d : s.draws) {
    if (d.kind != DrawKind::Shade) continue;
    cairo_set_source_rgb(cr, d.grey, d.grey, d.grey);
    cairo_rectangle(cr, std::min(d.x1, d.x2), std::min(d.y1, d.y2), std::fabs(d.x2 - d.x1),
                    std::fabs(d.y2 - d.y1));
    cairo_fill(cr);
  }
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  // rules and text are all black: the order between them shows nowhere
  paint_rules(cr, s);
  for (const Draw& d : s.draws)
    if (d.kind == DrawKind::Text) paint_text(cr, d);
  cairo_restore(cr);
}

}  // namespace novik::prt
