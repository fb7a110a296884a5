// Records its command line and the print-condition record it was given into
// $STUB_OUT, writes a PDF into [paths] output and logs it as the print
// service does (not with $STUB_NO_PDF), logs the lines of $STUB_LOG
// ("module|function|label|code;..."), then exits with $STUB_EXIT.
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
  if (!getenv("STUB_NO_PDF")) {
    std::string pdf = novik::conf::path("paths", "output") + "/stub-1.pdf";
    std::ofstream(pdf) << "%PDF-1.4\n";
    RcmPutLog("novikprt", "PrtEnd", ("pdf: " + pdf).c_str(), 0);
  }
  std::string lines = getenv("STUB_LOG") ? getenv("STUB_LOG") : "";
  for (size_t b = 0; b < lines.size();) {
    size_t e = lines.find(';', b);
    std::string l = lines.substr(b, e == std::string::npos ? std::string::npos : e - b);
    b = e == std::string::npos ? lines.size() : e + 1;
    size_t p1 = l.find('|'), p2 = l.find('|', p1 + 1), p3 = l.find('|', p2 + 1);
    if (p3 == std::string::npos) continue;
    RcmPutLog(l.substr(0, p1).c_str(), l.substr(p1 + 1, p2 - p1 - 1).c_str(),
              l.substr(p2 + 1, p3 - p2 - 1).c_str(), atoi(l.substr(p3 + 1).c_str()));
  }
  const char* code = getenv("STUB_EXIT");
  LsExitProcess(code ? atoi(code) : 0);
}
