// The print service. Divided into: settings and small helpers; the trace;
// the document (file, PDF surface, PNG pages, printer hand-over); the job and
// font state; the item calls that resolve text and rules into the open
// sheet's display list.
//
// Every call resolves its items at once with the origin, pitch and fonts in
// force, so a later change never moves what is already on the sheet. Sheets
// go to the PDF as they are ended; the document is finished by PrtEnd or, when
// the process ends first, by an exit hook.
#include "novikprt.h"

#include <cairo-pdf.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "cp932.h"
#include "novik_conf.h"
#include "novik_sys.h"
#include "noviksys.h"
#include "novrsb.h"
#include "prt_internal.h"

extern char** environ;

namespace novik::prt {
namespace {

constexpr const char* kModule = "novik";
constexpr int kDefaultPitch = 120;
constexpr size_t kMaxText = 4096;   // longest text item read
constexpr int kMaxItems = 1 << 20;  // longest item array taken in one call
constexpr int kMaxCopies = 1000;    // copies of one rule

ssize_t sys_write(int fd, const void* p, size_t n) {
  return novik::sys::calls().write(fd, p, n);
}

CairoCalls real_cairo_calls() {
  return CairoCalls{cairo_pdf_surface_create_for_stream,
                    cairo_image_surface_create,
                    cairo_surface_status,
                    cairo_surface_finish,
                    cairo_surface_write_to_png_stream,
                    sys_write};
}
CairoCalls g_cairo = real_cairo_calls();

ssize_t g_write(int fd, const void* p, size_t n) {
  return g_cairo.write(fd, p, n);
}

// ---------------------------------------------------------------- helpers

// Our labels and the paths in them are UTF-8 and are logged as they are.
void log(const char* function, const std::string& label, int code) {
  RcmPutLogUtf8(kModule, function, label.c_str(), code);
}

// "PATH: cause" of a failed write: the errno text, else cairo's.
std::string cause(int err, cairo_status_t status = CAIRO_STATUS_SUCCESS) {
  if (err) return std::strerror(err);
  if (status != CAIRO_STATUS_SUCCESS) return cairo_status_to_string(status);
  return "unknown cause";
}

// Opens a file that only this run writes: created new (never through a file
// or link that is already there), private, a regular file.
int create_new(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
}

std::string to_utf8(const char* s, size_t n) {
  std::string out;
  if (!s) return out;
  n = strnlen(s, n);
  if (!novik::cp932::to_utf8(s, n, out)) {
    // Keep what converted and mark the rest, never drop the text silently.
    out += "\xEF\xBF\xBD";
  }
  return out;
}

std::string trim_blanks(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return s.substr(i);
}

bool yes(const std::string& v) {
  return v == "1" || v == "yes" || v == "true" || v == "on" || v == "YES" || v == "Yes" || v == "TRUE";
}

int to_int(const std::string& v, int dflt) {
  if (v.empty()) return dflt;
  char* end = nullptr;
  long n = std::strtol(v.c_str(), &end, 10);
  if (end == v.c_str() || *end != '\0') return dflt;
  return static_cast<int>(n);
}

// Creates DIR and its missing parents (mode 0700).
bool make_dirs(const std::string& dir) {
  return novik::sys::make_dirs(dir) == 0;
}

std::string program_name() {
  std::string n = program_invocation_short_name ? program_invocation_short_name : "novik";
  std::string out;
  for (char c : n) {
    bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    out += ok ? c : '_';
  }
  if (out.empty()) out = "novik";
  return out.substr(0, 40);
}

bool exists(const std::string& p) {
  struct stat st;
  return novik::sys::calls().lstat(p.c_str(), &st) == 0;
}

// ---------------------------------------------------------------- state

struct FontDef {
  int full = 90;     // full-width size, device units
  int half = 45;     // half-width size (recorded)
  int a = 1, b = 1;  // a = 2 asks for the gothic face
  int offset = 12;   // top of the glyph box below the line's top
  int wpct = 100;    // width percent: 200 is double width
  int hpct = 100;    // height percent
};

struct Job {
  int paper = 4;
  int orient = 1;
  std::string dest = "PRINTER";  // UTF-8, trimmed
  bool to_printer = true;
  std::string job;
  std::string printer;  // UTF-8, recorded only
  int item1130 = 0;
};

struct Doc {
  bool open = false;
  std::string path;  // final path of the PDF
  std::string part;  // the file being written, renamed to path when finished
  int fd = -1;
  cairo_surface_t* pdf = nullptr;
  bool failed = false;  // nothing more is written once set
  int err = 0;          // errno of the first failed write
  int pages = 0;        // sheets written
  bool to_printer = false;
  pid_t owner = 0;  // process that opened it (a forked child must not finish it)
  Sheet sheet;      // the open sheet
};

struct State {
  bool inited = false;
  bool hooked = false;
  bool closed_at_exit = false;  // the process end closed the job
  long seq = 0;
  int doc_seq = 0;
  // settings
  int column = 40;
  bool png = false;
  int png_dpi = 150;
  int face = FACE_MINCHO;
  std::string printer_command;
  std::string output_dir;
  std::string trace_path;
  int trace_fd = -1;
  // job and drawing state
  Job job;
  Doc doc;
  std::string last_path;
  int ox = 576, oy = 576;
  int pitch = kDefaultPitch;
  FontDef work;
  FontDef fonts[5];
  int selected = 1;
  int mode = 0;
};

// Left to the process end on purpose: the exit hook runs after static
// objects may be gone.
State& st() {
  static State* s = new State;
  return *s;
}
std::recursive_mutex& mu() {
  static std::recursive_mutex* m = new std::recursive_mutex;
  return *m;
}

void default_fonts(State& s) {
  s.work = FontDef{};
  for (int i = 1; i <= 4; ++i) {
    s.fonts[i] = FontDef{};
    if (i == 2 || i == 4) s.fonts[i].wpct = 200;
  }
  s.selected = 1;
}

// ---------------------------------------------------------------- trace

// One JSON object, built field by field.
class Line {
 public:
  explicit Line(const char* call) {
    State& s = st();
    ++s.seq;
    on_ = s.trace_fd >= 0;  // nothing is built when no trace is asked for
    if (on_)
      out_ = "{\"seq\":" + std::to_string(s.seq) + ",\"pid\":" + std::to_string(getpid()) + ",\"call\":\"" +
             call + "\"";
  }
  Line& i(const char* k, long v) {
    if (!on_) return *this;
    key(k);
    out_ += std::to_string(v);
    return *this;
  }
  Line& d(const char* k, double v) {
    if (!on_) return *this;
    key(k);
    num(v);
    return *this;
  }
  Line& b(const char* k, bool v) {
    if (!on_) return *this;
    key(k);
    out_ += v ? "true" : "false";
    return *this;
  }
  Line& s(const char* k, const std::string& v) {
    if (!on_) return *this;
    key(k);
    str(v);
    return *this;
  }
  Line& raw(const char* k, const std::string& json) {
    if (!on_) return *this;
    key(k);
    out_ += json;
    return *this;
  }
  void emit() {
    State& s = st();
    if (!on_ || s.trace_fd < 0) return;
    out_ += "}\n";
    const char* p = out_.data();
    size_t n = out_.size();
    // One write on an O_APPEND descriptor keeps lines of several processes whole.
    ssize_t w = g_write(s.trace_fd, p, n);
    if (w != static_cast<ssize_t>(n)) {
      int e = w < 0 ? errno : ENOSPC;
      novik::sys::calls().close(s.trace_fd);
      s.trace_fd = -1;
      log("PrtTrace", "trace write failed: " + s.trace_path + ": " + cause(e), e);
    }
  }
  static void num_to(std::string& out, double v) {
    if (!std::isfinite(v)) {
      out += "null";
      return;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", v);
    out += buf;
  }

 private:
  void key(const char* k) {
    out_ += ",\"";
    out_ += k;
    out_ += "\":";
  }
  void num(double v) { num_to(out_, v); }
  void str(const std::string& v) {
    out_ += '"';
    for (unsigned char c : v) {
      switch (c) {
        case '"':
          out_ += "\\\"";
          break;
        case '\\':
          out_ += "\\\\";
          break;
        case '\n':
          out_ += "\\n";
          break;
        case '\r':
          out_ += "\\r";
          break;
        case '\t':
          out_ += "\\t";
          break;
        default:
          if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out_ += buf;
          } else {
            out_ += static_cast<char>(c);
          }
      }
    }
    out_ += '"';
  }
  std::string out_;
  bool on_ = false;
};

void open_trace(State& s) {
  const char* env = std::getenv("NOVIK_PRINT_TRACE");
  std::string path = (env && *env) ? std::string(env) : novik::conf::path("print", "trace");
  if (path == s.trace_path && s.trace_fd >= 0) return;
  if (s.trace_fd >= 0) novik::sys::calls().close(s.trace_fd);
  s.trace_fd = -1;
  s.trace_path = path;
  if (path.empty()) return;
  // Appended to by every program of a run; never through a final link and
  // only a regular file (a FIFO would block the run).
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  struct stat sb;
  if (fd >= 0 && (fstat(fd, &sb) != 0 || !S_ISREG(sb.st_mode))) {
    novik::sys::calls().close(fd);
    log("PrtInit", "cannot open trace: " + path + ": not a regular file", EINVAL);
    return;
  }
  if (fd < 0) {
    int e = errno;
    // ENXIO: a FIFO that nobody reads.
    log("PrtInit", "cannot open trace: " + path + ": " + (e == ENXIO ? "not a regular file" : cause(e)), e);
    return;
  }
  fcntl(fd, F_SETFL, O_WRONLY | O_APPEND);
  s.trace_fd = fd;
}

// ---------------------------------------------------------------- document

// Write callback of the PDF and PNG streams.
cairo_status_t stream_write(void* closure, const unsigned char* data, unsigned int len) {
  Doc* d = static_cast<Doc*>(closure);
  while (len > 0) {
    ssize_t w = g_write(d->fd, data, len);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      if (!d->failed) d->err = w < 0 ? errno : ENOSPC;
      d->failed = true;
      return CAIRO_STATUS_WRITE_ERROR;
    }
    data += w;
    len -= static_cast<unsigned int>(w);
  }
  return CAIRO_STATUS_SUCCESS;
}

// Names the document: program, run time and process, never a text of the
// print conditions.
void name_document(State& s) {
  std::time_t now = std::time(nullptr);
  struct tm tmv;
  localtime_r(&now, &tmv);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tmv);
  std::string base = s.output_dir + "/" + program_name() + "-" + stamp + "-" + std::to_string(getpid());
  for (int n = s.doc_seq;; ++n) {
    std::string p = base + (n > 1 ? "-" + std::to_string(n) : "") + ".pdf";
    if (!exists(p) && !exists(p + ".part")) {
      s.doc.path = p;
      s.doc.part = p + ".part";
      return;
    }
  }
}

// Opens the PDF file and surface on the first sheet that goes out.
bool ensure_pdf(State& s, const Sheet& first) {
  Doc& d = s.doc;
  if (d.pdf) return true;
  if (d.failed) return false;
  if (!make_dirs(s.output_dir)) {
    d.failed = true;
    d.err = errno;
    log("PrtNewPage", "cannot create output directory: " + s.output_dir + ": " + cause(d.err), d.err);
    return false;
  }
  d.fd = create_new(d.part);
  if (d.fd < 0) {
    d.failed = true;
    d.err = errno;
    log("PrtNewPage", "cannot create pdf: " + d.part + ": " + cause(d.err), d.err);
    return false;
  }
  d.pdf = g_cairo.pdf_surface_create_for_stream(stream_write, &d, first.width / 10.0, first.height / 10.0);
  if (g_cairo.surface_status(d.pdf) != CAIRO_STATUS_SUCCESS) {
    d.failed = true;
    log("PrtNewPage", "cannot start pdf: " + d.part + ": " + cause(0, g_cairo.surface_status(d.pdf)), -1);
    return false;
  }
  cairo_pdf_surface_restrict_to_version(d.pdf, CAIRO_PDF_VERSION_1_5);
  auto loose = [](std::string v) {
    std::string o;
    for (char c : v)
      if (c != ' ') o += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return o;
  };
  std::string want = face_name(s.face), got = face_family(s.face);
  // A statement in a substitute face may not fit its columns: a failure
  // of the run, not a remark.
  if (loose(want) != loose(got))
    log("PrtNewPage",
        "font " + want + " not found, printing with " + (got.empty() ? std::string("no font") : got), 1);
  return true;
}

std::string png_path(const State& s, int page) {
  std::string base = s.doc.path;
  if (base.size() > 4 && base.compare(base.size() - 4, 4, ".pdf") == 0) base.resize(base.size() - 4);
  char num[24];
  std::snprintf(num, sizeof num, "-p%03d.png", page);
  return base + num;
}

void write_png(State& s, const Sheet& sh, double scale, int page, const char* fn) {
  if (!make_dirs(s.output_dir)) return;  // already logged for the PDF
  double k = s.png_dpi / 720.0;
  int w = static_cast<int>(std::ceil(sh.width * k));
  int h = static_cast<int>(std::ceil(sh.height * k));
  cairo_surface_t* img = g_cairo.image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(img);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_scale(cr, k * scale, k * scale);
  paint_sheet(cr, sh);
  cairo_destroy(cr);
  std::string p = png_path(s, page);
  // Written whole under a temporary name like the PDF, then renamed; a
  // failed page leaves nothing behind.
  std::string part = p + ".part";
  Doc out;
  out.fd = exists(p) ? -1 : create_new(part);
  cairo_status_t rc = CAIRO_STATUS_WRITE_ERROR;
  if (out.fd < 0) {
    out.err = exists(p) ? EEXIST : errno;
  } else {
    rc = g_cairo.surface_write_to_png_stream(img, stream_write, &out);
    if (novik::sys::calls().close(out.fd) != 0 && rc == CAIRO_STATUS_SUCCESS) {
      rc = CAIRO_STATUS_WRITE_ERROR;
      out.err = errno;
    }
    if (rc == CAIRO_STATUS_SUCCESS && novik::sys::calls().rename(part.c_str(), p.c_str()) != 0) {
      rc = CAIRO_STATUS_WRITE_ERROR;
      out.err = errno;
    }
    if (rc != CAIRO_STATUS_SUCCESS) novik::sys::calls().unlink(part.c_str());
  }
  out.fd = -1;
  cairo_surface_destroy(img);
  if (rc == CAIRO_STATUS_SUCCESS)
    log(fn, "png: " + p, 0);
  else
    log(fn, "png write failed: " + p + ": " + cause(out.err, rc), out.err ? out.err : -1);
}

// Puts the open sheet on a page of every output and starts an empty one.
void emit_sheet(State& s, const char* fn) {
  Sheet& sh = s.doc.sheet;
  double scale = sh.fit_scale();
  int page = s.doc.pages + 1;
  if (ensure_pdf(s, sh)) {
    cairo_pdf_surface_set_size(s.doc.pdf, sh.width / 10.0, sh.height / 10.0);
    cairo_t* cr = cairo_create(s.doc.pdf);
    cairo_scale(cr, 0.1 * scale, 0.1 * scale);
    paint_sheet(cr, sh);
    cairo_show_page(cr);
    cairo_destroy(cr);
  }
  if (s.png) write_png(s, sh, scale, page, fn);
  Line("page").i("sheet", page).d("scale", scale).d("width", sh.width).d("height", sh.height).emit();
  s.doc.pages = page;
  sh = Sheet{};
}

// Hands the finished PDF to the printer command: an argument vector, no shell.
void hand_to_printer(State& s, const std::string& pdf) {
  if (s.printer_command.empty()) {
    log("PrtEnd", "no printer is set; pdf kept: " + pdf, 0);
    return;
  }
  std::vector<std::string> words;
  std::istringstream in(s.printer_command);
  for (std::string w; in >> w;) words.push_back(w);
  words.push_back(pdf);
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  // The printer command is no package program: it gets no status pipe
  // name, which would make it write into whatever that descriptor is.
  const std::string fd_key = std::string(LS_STATUS_FD_ENV) + "=";
  const std::string parent_key = std::string(LS_PARENT_PID_ENV) + "=";
  std::vector<char*> envp;
  for (char** e = environ; e && *e; ++e)
    if (std::strncmp(*e, fd_key.c_str(), fd_key.size()) != 0 &&
        std::strncmp(*e, parent_key.c_str(), parent_key.size()) != 0)
      envp.push_back(*e);
  envp.push_back(nullptr);
  pid_t pid = 0;
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  LsSpawnSignalDefaults(&attr);
  int rc = words[0].find('/') == std::string::npos
               ? posix_spawnp(&pid, argv[0], nullptr, &attr, argv.data(), envp.data())
               : posix_spawn(&pid, argv[0], nullptr, &attr, argv.data(), envp.data());
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    log("PrtEnd", "cannot start printer command: " + words[0] + ": " + cause(rc), rc);
    return;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  log("PrtEnd", "printer: " + pdf, code);
}

// Ends the document: the open sheet when it has items, then the file.
void finish_document(State& s, bool at_exit) {
  Doc& d = s.doc;
  if (!d.open) return;
  if (!d.sheet.empty()) emit_sheet(s, "PrtEnd");
  // The finish writes the fonts and the cross-reference: the document's
  // state is read only after it.
  cairo_status_t status = CAIRO_STATUS_SUCCESS;
  if (d.pdf) {
    g_cairo.surface_finish(d.pdf);
    status = g_cairo.surface_status(d.pdf);
    cairo_surface_destroy(d.pdf);
    d.pdf = nullptr;
  }
  bool ok = !d.failed && status == CAIRO_STATUS_SUCCESS;
  if (d.fd >= 0) {
    if (novik::sys::calls().fsync(d.fd) != 0 && errno != EINVAL && errno != EROFS) {
      ok = false;
      if (!d.err) d.err = errno;
    }
    if (novik::sys::calls().close(d.fd) != 0) {
      ok = false;
      if (!d.err) d.err = errno;
    }
    d.fd = -1;
    if (ok && novik::sys::calls().rename(d.part.c_str(), d.path.c_str()) != 0) {
      ok = false;
      d.err = errno;
    }
    if (ok) {
      log("PrtEnd", "pdf: " + d.path, 0);
      s.last_path = d.path;
      // Sheets already printed go out even when the run ends early.
      if (d.to_printer) hand_to_printer(s, d.path);
    } else {
      log("PrtEnd", "pdf write failed: " + d.path + ": " + cause(d.err, status), d.err ? d.err : -1);
      novik::sys::calls().unlink(d.part.c_str());
    }
  } else if (d.pages == 0 && !d.failed) {
    log("PrtEnd", "no pages printed", 0);
  }
  Line("end").i("sheets", d.pages).s("pdf", ok && d.pages > 0 ? d.path : "").b("exit", at_exit).emit();
  d = Doc{};
}

void exit_hook() {
  std::lock_guard<std::recursive_mutex> lk(mu());
  State& s = st();
  if (s.doc.open && s.doc.owner == getpid()) {
    finish_document(s, true);
    s.closed_at_exit = true;
  }
}

void read_settings(State& s) {
  s.column = to_int(novik::conf::get("print", "column"), 40);
  if (s.column <= 0 || s.column > 1000) s.column = 40;
  s.png = yes(novik::conf::get("print", "png"));
  s.png_dpi = to_int(novik::conf::get("print", "png_dpi"), 150);
  if (s.png_dpi < 10 || s.png_dpi > 1200) s.png_dpi = 150;
  s.printer_command = trim_blanks(novik::conf::get("print", "printer_command"));
  std::string face = novik::conf::get("print", "font");
  s.face = (face == "gothic" || face == "Gothic") ? FACE_GOTHIC : FACE_MINCHO;
  set_face_names(novik::conf::get("print", "mincho_face"), novik::conf::get("print", "gothic_face"));
  s.output_dir = novik::conf::path("paths", "output");
  if (s.output_dir.empty()) s.output_dir = "novik-output";
  if (s.output_dir[0] != '/') {
    // Logged paths must stand on their own.
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) s.output_dir = std::string(cwd) + "/" + s.output_dir;
  }
  while (s.output_dir.size() > 1 && s.output_dir.back() == '/') s.output_dir.pop_back();
  open_trace(s);
}

void init(State& s) {
  read_settings(s);
  if (!s.hooked) {
    s.hooked = true;
    LsRegisterExitHook(exit_hook);
    std::atexit(exit_hook);
  }
  s.inited = true;
  Line("init").i("column", s.column).s("output", s.output_dir).emit();
}

// A call with no open job: logged and dropped.
bool no_job(State& s, const char* fn) {
  if (s.doc.open) return false;
  // The job was closed by the process end (a signal): the drawing that
  // goes on meanwhile is dropped without a word.
  if (s.closed_at_exit) return true;
  if (!s.inited) open_trace(s);
  log(fn, "no print job", 0);
  Line("drop").s("name", fn).emit();
  return true;
}

void font_line(const char* name, std::initializer_list<long> args) {
  std::string a = "[";
  bool first = true;
  for (long v : args) {
    if (!first) a += ",";
    first = false;
    a += std::to_string(v);
  }
  a += "]";
  Line("font").s("name", name).raw("args", a).emit();
}

// ---------------------------------------------------------------- items

struct Char {
  std::string utf8;
  int cols;  // 1 for a single byte, 2 for a double-byte character
};

std::vector<Char> split_text(const char* t) {
  std::vector<Char> out;
  if (!t) return out;
  size_t n = strnlen(t, kMaxText);
  for (size_t i = 0; i < n;) {
    unsigned char c = static_cast<unsigned char>(t[i]);
    size_t len = (novik::cp932::is_lead(c) && i + 1 < n) ? 2 : 1;
    std::string u;
    if (!novik::cp932::to_utf8(t + i, len, u) || u.empty()) u = "\xEF\xBF\xBD";
    out.push_back({u, static_cast<int>(len)});
    i += len;
  }
  return out;
}

double line_width(int weight) {
  if (weight >= 8) return 10.0;  // 1 pt
  if (weight <= 1) return 2.5;   // 0.25 pt
  return 2.5 + (weight - 1) * (7.5 / 7.0);
}

void size_sheet(State& s) {
  Sheet& sh = s.doc.sheet;
  if (sh.sized) return;
  if (!paper_size(s.job.paper, s.job.orient, &sh.width, &sh.height))
    log("PrtOpenJob", "unknown paper code, A4 used", s.job.paper);
  sh.sized = true;
}

void extend(Sheet& sh, double x, double y) {
  if (x > sh.max_x) sh.max_x = x;
  if (y > sh.max_y) sh.max_y = y;
}

void put_moji(State& s, float bx, float by, int index, const PRT_MOJI& m) {
  const bool number = (m.attr & 0xffff) == 0x4002 || m.num_flg == 0x8000;
  const int attr_max = static_cast<int>(static_cast<unsigned>(m.attr) >> 16);
  std::string sj;
  if (number) {
    if (m.text) {
      int v = 0;
      std::memcpy(&v, m.text, sizeof v);
      sj = std::to_string(v);
    }
  } else if (m.text) {
    sj.assign(m.text, strnlen(m.text, kMaxText));
  }
  std::vector<Char> chars = split_text(sj.c_str());
  const FontDef& f = (m.font >= 1 && m.font <= 4) ? s.fonts[m.font] : s.fonts[s.selected];
  const double wf = f.wpct > 0 ? f.wpct / 100.0 : 1.0;
  int ncols = 0;
  std::string utf8;
  for (auto& c : chars) {
    ncols += c.cols;
    utf8 += c.utf8;
  }
  const double text_cols = ncols * wf;
  // The box the text must keep to: its width, else the widest the
  // attributes allow.
  double box = m.width > 0 ? m.width : attr_max;
  double cond = 1.0;
  bool condensed = false;
  if (box > 0 && text_cols > box + 1e-9) {
    cond = box / text_cols;
    condensed = true;
  }
  const double shown = text_cols * cond;
  double left = m.x;
  if (m.width > 0) {
    if (m.place == 4) left += (m.width - shown) / 2;
    if (m.place == 8) left += m.width - shown;
  } else if (number && attr_max > 0) {
    left += attr_max - shown;  // page numbers stand right-aligned in their digits
  }
  const double C = s.column;
  const double x0 = s.ox + (bx + left - 2) * C;
  const double line_top = s.oy + (by + m.y - 2) * static_cast<double>(s.pitch);
  const double size = f.full * (f.hpct > 0 ? f.hpct : 100) / 100.0;
  const double top = line_top + f.offset;
  Sheet& sh = s.doc.sheet;
  if (!chars.empty() && size > 0 && std::isfinite(x0) && std::isfinite(top)) {
    size_sheet(s);
    Draw d;
    d.kind = DrawKind::Text;
    d.top = top;
    d.size = size;
    d.xscale = 2 * C * wf * cond / size;
    d.face = f.a == 2 ? FACE_GOTHIC : s.face;
    double x = x0;
    for (auto& c : chars) {
      double w = c.cols * wf * cond * C;
      d.cells.push_back({c.utf8, x, w, c.cols});
      x += w;
    }
    extend(sh, x, top + size);
    sh.draws.push_back(std::move(d));
  }
  Line line("moji");
  line.i("sheet", s.doc.pages + 1)
      .i("i", index)
      .d("bx", bx)
      .d("by", by)
      .d("x", m.x)
      .d("y", m.y)
      .i("font", m.font)
      .i("attr", m.attr)
      .i("num", number ? 1 : 0)
      .i("place", m.place)
      .i("option", m.option)
      .i("width", m.width)
      .s("text", utf8)
      .d("cols", text_cols)
      .b("condensed", condensed)
      .d("cond", cond)
      .d("dx", x0)
      .d("dy", line_top)
      .d("dw", shown * C);
  if (m.rsv2 > 0) line.i("amount", m.rsv2);  // an amount's edit width
  line.emit();
}

void put_keisen(State& s, float bx, float by, int index, const PRT_KEISEN& k) {
  const double C = s.column;
  const double P = s.pitch;
  auto X = [&](double c) { return s.ox + (bx + c - 2) * C; };
  auto Y = [&](double l) { return s.oy + (by + l - 2) * P; };
  double x1 = X(k.x1), y1 = Y(k.y1), x2 = X(k.x2), y2 = Y(k.y2);
  std::vector<Draw> shapes;
  const bool finite = std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2) &&
                      std::isfinite(k.spacing);
  if (!finite) {
    log("PrtPutKeisen", "rule with a bad coordinate", index);
  } else if (k.kind == PRT_KEISEN_LINE) {
    int n = k.count > kMaxCopies ? kMaxCopies : k.count;
    bool zero = x1 == x2 && y1 == y2;
    bool vertical = k.x1 == k.x2;
    for (int c = 0; c < n && !zero; ++c) {
      Draw d;
      d.kind = DrawKind::Line;
      d.lw = line_width(k.weight);
      double dxs = vertical ? c * k.spacing * C : 0;
      double dys = vertical ? 0 : c * k.spacing * P;
      d.x1 = x1 + dxs, d.x2 = x2 + dxs, d.y1 = y1 + dys, d.y2 = y2 + dys;
      shapes.push_back(d);
    }
  } else if (k.kind == PRT_KEISEN_FRAME) {
    if (k.count != 0 && x1 != x2 && y1 != y2) {
      Draw d;
      d.kind = DrawKind::Frame;
      d.lw = line_width(k.weight);
      d.x1 = x1, d.y1 = y1, d.x2 = x2, d.y2 = y2;
      shapes.push_back(d);
    }
  } else if (k.kind == PRT_KEISEN_AMI) {
    if (x1 != x2 && y1 != y2) {
      Draw d;
      d.kind = DrawKind::Shade;
      d.grey = k.sub == 3 ? 0.72 : 0.86;
      d.x1 = x1, d.y1 = y1, d.x2 = x2, d.y2 = y2;
      shapes.push_back(d);
    }
  } else {
    log("PrtPutKeisen", "unknown rule kind", k.kind);
  }
  // the shapes' text only when a trace is written
  const bool tracing = s.trace_fd >= 0;
  std::string js = "[";
  Sheet& sh = s.doc.sheet;
  if (!shapes.empty()) size_sheet(s);
  for (size_t i = 0; i < shapes.size(); ++i) {
    const Draw& d = shapes[i];
    double half = d.lw / 2;
    extend(sh, std::max(d.x1, d.x2) + half, std::max(d.y1, d.y2) + half);
    sh.draws.push_back(d);
    if (!tracing) continue;
    if (i) js += ",";
    js += "[";
    Line::num_to(js, d.x1);
    js += ",";
    Line::num_to(js, d.y1);
    js += ",";
    Line::num_to(js, d.x2);
    js += ",";
    Line::num_to(js, d.y2);
    js += "]";
  }
  js += "]";
  Line("keisen")
      .i("sheet", s.doc.pages + 1)
      .i("i", index)
      .d("bx", bx)
      .d("by", by)
      .i("kind", k.kind)
      .i("sub", k.sub)
      .d("x1", k.x1)
      .d("y1", k.y1)
      .d("x2", k.x2)
      .d("y2", k.y2)
      .i("weight", k.weight)
      .i("count", k.count)
      .d("spacing", k.spacing)
      .d("dx", x1)
      .d("dy", y1)
      .i("n", static_cast<long>(shapes.size()))
      .raw("shapes", js)
      .emit();
}

}  // namespace

void set_write_fn(WriteFn fn) {
  std::lock_guard<std::recursive_mutex> lk(mu());
  g_cairo.write = fn ? fn : sys_write;
}

CairoCalls& cairo_calls() {
  return g_cairo;
}
void reset_cairo_calls() {
  g_cairo = real_cairo_calls();
}

}  // namespace novik::prt

using namespace novik::prt;

int PrtInit(void) {
  std::lock_guard<std::recursive_mutex> lk(mu());
  init(st());
  return 0;
}

int PrtOpenJob(const PRT_JOB_INFO* info) {
  std::lock_guard<std::recursive_mutex> lk(mu());
  State& s = st();
  if (!s.inited) init(s);
  if (!info) {
    log("PrtOpenJob", "no job information", 0);
    return -1;
  }
  Job j;
  j.paper = info->paper;
  j.orient = info->orient;
  std::string dest = info->dest ? trim_blanks(to_utf8(info->dest, 64)) : "";
  if (dest.empty()) dest = "PRINTER";
  j.dest = dest;
  j.to_printer = dest == "PRINTER";
  if (!j.to_printer && dest != "DISPLAY") log("PrtOpenJob", "unknown destination, shown as DISPLAY", 0);
  j.job = info->job ? to_utf8(info->job, 64) : "";
  j.printer = info->printer ? to_utf8(info->printer, 256) : "";
  j.item1130 = info->item1130;
  s.job = j;
  if (!s.doc.open) {
    s.doc = Doc{};
    s.doc.open = true;
    s.doc.owner = getpid();
    ++s.doc_seq;
    name_document(s);
    s.ox = 576;
    s.oy = 576;
  }
  // Any later open decides where the document goes.
  s.doc.to_printer = j.to_printer;
  // A module that sets no pitch or font (the cover) must not inherit the
  // last report's stretched pitch.
  s.pitch = kDefaultPitch;
  default_fonts(s);
  Line("open")
      .i("paper", j.paper)
      .i("orient", j.orient)
      .s("dest", j.dest)
      .i("cont", info->cont)
      .s("job", j.job)
      .s("printer", j.printer)
      .i("item1130", j.item1130)
      .i("column", s.column)
      .s("pdf", s.doc.path)
      .emit();
  return 0;
}

int PrtEnd(void) {
  std::lock_guard<std::recursive_mutex> lk(mu());
  State& s = st();
  if (!s.doc.open) {
    if (!s.inited) log("PrtEnd", "no print job", 0);
    Line("end").i("sheets", 0).s("pdf", "").b("exit", false).emit();
  } else {
    finish_document(s, false);
  }
  s.inited = false;
  return 0;
}

int PrtNewPage(void) {
  std::lock_guard<std::recursive_mutex> lk(mu());
  State& s = st();
  if (no_job(s, "PrtNewPage")) return -1;
  int sheet = s.doc.pages + 1;
  bool empty = s.doc.sheet.empty();
  Line("newpage").i("sheet", sheet).b("empty", empty).emit();
  if (!empty) emit_sheet(s, "PrtNewPage");
  return 0;
}

int PrtTracePage(const char* module, int report, int heading_set) {
  std::lock_guard<std::recursive_mutex> lk(mu());
  State& s = st();
  if (no_job(s, "PrtTracePage")) return -1;
  Line("pagestart")
      .i("sheet", s.doc.pages + 1)
      .s("module", module ? module : "")
      .i("report", report)
      .i("set", heading_set)
      .emit();
  return 0;
}

int PrtSetOrigin(int x, int y) {
  std::lock_guard<std::recursive_mutex> lk(mu());
  State& s = st();
  if (no_job(s, "PrtSetOrigin")) return -1;
  s.ox = x;
  s.oy = y;
  Line("origin").i("x", x).i("y", y).emit();
  return 0;
}

int PrtSetPitch(int pitch) {
  std::lock_guard<std::recursive_mutex> lk(mu());
  State& s = st();
  if (no_job(s, "PrtSetPitch")) return -1;
  if (pitch <= 0) {
    log("PrtSetPitch", "bad pitch", pitch);
    return -1;
  }
  s.pitch = pitch;
  Line("pitch").i("v", pitch).emit();
  return 0;
}

int PrtSetFont(int slot, int full_size, int half_size, int a, int b) {
  std::lock_guard<std::recursive_mutex> lk(mu());
  State& s = st();
  if (no_job(s, "PrtSetFont")) return -1;
  font_line("PrtSetFont", {slot, full_size, half_size, a, b});
  if (full_size <= 0) {
    log("PrtSetFont", "bad font size", full_size);
    return -1;
  }
  s.work.full = full_size;
  s.work.half = half_size;
  s.work.a = a;
  s.work.b = b;
  return 0;
}

int PrtSetFontSpace(int slot, int a, int b, int offset) {
  std::lock_guard<std::recursive_mutex> lk(mu());
  State& s = st();
  if (no_job(s, "PrtSetFontSpace")) return -1;
  font_line("PrtSetFontSpace", {slot, a, b, offset});
  s.work.offset = offset;
  return 0;
}

int PrtSetFontScale(int slot, int width_pct, int height_pct) {
  std::lock_guard<std::recursive_mutex> lk(mu());
  State& s = st();
  if (no_job(s, "PrtSetFontScale")) return -1;
  font_line("PrtSetFontScale", {slot, width_pct, height_pct});
  if (width_pct <= 0 || height_pct <= 0) {
    log("PrtSetFontScale", "bad font scale", width_pct <= 0 ? width_pct : height_pct);
    return -1;
  }
  s.work.wpct = width_pct;
  s.work.hpct = height_pct;
  return 0;
}

int PrtMakeFont(int n) {
  std::lock_guard<std::recursive_mutex> lk(mu());
  State& s = st();
  if (no_job(s, "PrtMakeFont")) return -1;
  font_line("PrtMakeFont", {n});
  if (n < 1 || n > 4) {
    log("PrtMakeFont", "bad font number", n);
    return -1;
  }
  s.fonts[n] = s.work;
  return 0;
}

int PrtSelectFont(int n) {
  std::lock_guard<std::recursive_mutex> lk(mu());
  State& s = st();
  if (no_job(s, "PrtSelectFont")) return -1;
  font_line("PrtSelectFont", {n});
  if (n < 1 || n > 4) {
    log("PrtSelectFont", "bad font number", n);
    return -1;
  }
  s.selected = n;
  return 0;
}

int PrtSetMode(int mode) {
  std::lock_guard<std::recursive_mutex> lk(mu());
  State& s = st();
  if (no_job(s, "PrtSetMode")) return -1;
  s.mode = mode;
  Line("mode").i("v", mode).emit();
  return 0;
}

int PrtPutMoji(float x, float y, int count, const PRT_MOJI* items) {
  std::lock_guard<std::recursive_mutex> lk(mu());
  State& s = st();
  if (no_job(s, "PrtPutMoji")) return -1;
  if (!items || count <= 0) return 0;
  if (count > kMaxItems) count = kMaxItems;
  for (int i = 0; i < count; ++i) {
    // Any x below 0 (the printers write -1.0) hides the item; so does NaN.
    if (!(items[i].x >= 0)) continue;
    put_moji(s, x, y, i, items[i]);
  }
  return 0;
}

int PrtPutKeisen(float x, float y, int count, const PRT_KEISEN* items) {
  std::lock_guard<std::recursive_mutex> lk(mu());
  State& s = st();
  if (no_job(s, "PrtPutKeisen")) return -1;
  if (!items || count <= 0) return 0;
  if (count > kMaxItems) count = kMaxItems;
  for (int i = 0; i < count; ++i) {
    if (!(items[i].x1 >= 0)) continue;
    put_keisen(s, x, y, i, items[i]);
  }
  return 0;
}

const char* PrtDocumentPath(void) {
  std::lock_guard<std::recursive_mutex> lk(mu());
  State& s = st();
  return s.doc.open ? s.doc.path.c_str() : s.last_path.c_str();
}

// Under the leak checker: fontconfig keeps a block of its configuration
// parse unreachable for the life of the process. Every program that prints
// loads fontconfig, so the suppression travels with the print service. Weak,
// so a program's own list wins.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
