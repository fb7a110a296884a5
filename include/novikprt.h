// NOVIKPRT, the print service: text and rule items drawn on the sheets of a
// print job, written as one PDF document per program run (PNG pages and a
// JSON trace on request).
//
// Geometry: the device unit is 1/720 inch. An item lands at
//   device x = origin x + (block x + item x - 2) * column
//   device y = origin y + (block y + item y - 2) * pitch
// with the origin, pitch and fonts in force when the item is put. The column
// is 40 units unless [print] column says otherwise.
//
// No call returns anything the callers rely on; every call made with no open
// job is logged and dropped.
#pragma once

#include <cstddef>

// One text item. Field order as the printers know it; the pointer is native.
struct PRT_MOJI {
  float x;      // column; below 0 hides the item
  float y;      // line within the printed block
  int font;     // stored font 1 to 4
  int attr;     // 0x8001 text, 0x4002 number; high half: widest the text may be, in columns
  int rsv1;     // 0
  int num_flg;  // 0x8000 with a number item, else 0
  char* text;   // NUL-terminated CP932 text, or an int* for a number item
  int place;    // 0 left, 2 fitted to width, 4 centred in width, 8 right end of width
  int option;   // 3 or 0
  int rsv2;     // 0; an amount item's edit width, for the trace only
  int rsv3;     // 0
  int width;    // box width in columns; 0 the text's own width
};
static_assert(sizeof(PRT_MOJI) == 56, "PRT_MOJI layout");
static_assert(offsetof(PRT_MOJI, text) == 24 && offsetof(PRT_MOJI, place) == 32 &&
                  offsetof(PRT_MOJI, width) == 48,
              "PRT_MOJI field offsets");

// One rule item: line (16), frame (32) or shading box (33).
struct PRT_KEISEN {
  int kind;       // 16 line, 32 frame from corner 1 to corner 2, 33 shading box
  int sub;        // shading pattern 2 or 3 for kind 33, else 0
  float x1;       // column of the first end; below 0 hides the item
  float y1;       // line of the first end
  float x2;       // column of the second end
  float y2;       // line of the second end
  int weight;     // 1 thin, 8 heavy, 0 for shading
  int count;      // parallel copies of a line (0 draws nothing), 0 for shading
  float spacing;  // distance between copies (lines below, columns to the right)
  int rsv;        // 0
};
static_assert(sizeof(PRT_KEISEN) == 40, "PRT_KEISEN layout");
static_assert(offsetof(PRT_KEISEN, weight) == 24 && offsetof(PRT_KEISEN, spacing) == 32,
              "PRT_KEISEN field offsets");

// Rule kinds.
enum : int { PRT_KEISEN_LINE = 16, PRT_KEISEN_FRAME = 32, PRT_KEISEN_AMI = 33 };

// Opening a print job (the statement service's RsbPrtOpen calls this).
struct PRT_JOB_INFO {
  int paper;            // 3 A3, 4 A4, 20 B4, 21 B5
  int orient;           // 1 portrait, 2 landscape
  const char* dest;     // "DISPLAY" or "PRINTER" (CP932); empty or null counts as "PRINTER"
  int cont;             // 0 first open, 1 continued (same document, same open sheet)
  const char* job;      // the job argument as text (recorded only); may be null
  const char* printer;  // printer text of the print conditions (CP932; recorded, never a path)
  int item1130;         // item-1130 value (recorded)
};

// 0 when the job is open.
int PrtOpenJob(const PRT_JOB_INFO* info);

// Starts printing for the process (once, before the first job is opened).
int PrtInit(void);
// Ends printing: the open sheet (when it has items) is kept, the document is
// finished and written, PNG pages and the printer hand-over follow.
int PrtEnd(void);
// Ends the current sheet; an empty sheet makes no page.
int PrtNewPage(void);

int PrtSetOrigin(int x, int y);
int PrtSetPitch(int pitch);

// Font definition on the working slot (3): sizes in device units,
// vertical offset of the text in its line, width and height percent.
int PrtSetFont(int slot, int full_size, int half_size, int a, int b);
int PrtSetFontSpace(int slot, int a, int b, int offset);
int PrtSetFontScale(int slot, int width_pct, int height_pct);
// Stores the working definition as font n (1 to 4).
int PrtMakeFont(int n);
int PrtSelectFont(int n);
int PrtSetMode(int mode);

// Items in array order relative to the block (x, y); hidden items skipped.
int PrtPutMoji(float x, float y, int count, const PRT_MOJI* items);
int PrtPutKeisen(float x, float y, int count, const PRT_KEISEN* items);

// Our own, for the trace only (nothing is drawn): a printer module starts a
// page of the report code and heading set given.
int PrtTracePage(const char* module, int report, int heading_set);

// Our own: path of the PDF document of this run ("" before the first open).
const char* PrtDocumentPath(void);
