// Records its command line and the print-condition record it was given into
// $STUB_OUT, writes a PDF into [paths] output and logs it as the print
// service does, then exits with $STUB_EXIT.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "novik_conf.h"
#include "noviksys.h"
#include "novrsb.h"
#include "sitei.h"

int main(int argc, char** argv) {
  char** list = nullptr;
  int count = 0;
  LsSplitCmdLine(argc, argv, &list, &count);
  std::ofstream out(getenv("STUB_OUT") ? getenv("STUB_OUT") : "/dev/null");
  out << "count " << count << "\n";
  for (int i = 0; i < count; ++i) out << "arg" << i << " [" << list[i] << "]\n";
  int size = 0;
  if (count > 5 && LsGetTempSize(list[5], &size) == 0) {
    const char* rec = static_cast<const char*>(LsGetTemp(list[5]));
    TMP_SITEI h;
    memcpy(&h, rec, sizeof h);
    out << "size " << size << " items " << h.ts_cnt << " title " << h.ts_title_key << " hoid " << h.ts_hoid
        << "\n";
    for (int i = 0; i < h.ts_cnt && tmp_sitei_size(i + 1) <= size; ++i) {
      TMP_ITEM it = tmp_item_at(rec, i);
      out << "item " << it.ti_code << "/" << it.ti_index << " " << it.ti_value << " [" << it.ti_text << "]\n";
    }
  }
  out.close();
  std::string pdf = novik::conf::path("paths", "output") + "/stub-1.pdf";
  std::ofstream(pdf) << "%PDF-1.4\n";
  RcmPutLog("novikprt", "PrtEnd", ("pdf: " + pdf).c_str(), 0);
  const char* code = getenv("STUB_EXIT");
  LsExitProcess(code ? atoi(code) : 0);
}
