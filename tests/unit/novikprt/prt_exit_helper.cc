// A program that ends in the middle of a print job: one finished sheet, one
// open sheet with items, no PrtEnd. With the argument "exit" it ends through
// the C library's exit instead of the system's exit call.
#include <cstdlib>
#include <cstring>

#include "novikprt.h"
#include "noviksys.h"

int main(int argc, char** argv) {
  PrtInit();
  PRT_JOB_INFO job{4, 1, "DISPLAY", 0, "0", "", 0};
  PrtOpenJob(&job);
  static char t1[] = "\x8e\xfb\x8e\x78\x8c\x76\x8e\x5a\x8f\x91";  // 収支計算書
  static char t2[] = "page 2";
  PRT_MOJI m{};
  m.x = 2;
  m.y = 1;
  m.font = 1;
  m.attr = 0x8001;
  m.text = t1;
  PrtPutMoji(1.0f, 1.0f, 1, &m);
  PrtNewPage();
  m.text = t2;
  PrtPutMoji(1.0f, 1.0f, 1, &m);
  if (argc > 1 && std::strcmp(argv[1], "exit") == 0) std::exit(3);
  LsExitProcess(420);
}
