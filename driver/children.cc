// Child programs: print-condition records, marker files and worker threads.
#include "children.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>

#include "noviksys.h"
#include "novrsb.h"
#include "rv4100_loop.h"
#include "rv4100_state.h"
#include "sitei.h"
#include "statement_data.h"

// Runs up to two child print programs beside the main program and brings back an exit request from
// them. start_children picks the children, writes a marker file for those that use one and starts
// a worker thread for each; the worker stores the record built by child_sitei, runs the program
// and sets its done flag last. The main thread polls markers and flags, and wait_children then
// joins the threads. The atomics carry results between threads, so every way out of a worker has
// to set its flag or the main thread would poll forever.
std::atomic<int> g_end_flg1{1};
std::atomic<int> g_end_flg2{1};
std::atomic<int> g_exit_request{0};
char* g_execfname1 = nullptr;
char* g_execfname2 = nullptr;
int g_poll_ms = 1000;

namespace {

constexpr const char* MODULE = "rv4100";

// Worker threads; heap objects so that a process exit never destroys a
// joinable thread.
std::thread* g_worker1 = nullptr;
std::thread* g_worker2 = nullptr;

void sleep_poll() {
  std::this_thread::sleep_for(std::chrono::milliseconds(g_poll_ms));
}

// Clearing the whole struct first puts zeros in the text and any padding, since the item is copied
// into the record as raw bytes.
TMP_ITEM item(short code, short index, int value) {
  TMP_ITEM it;
  std::memset(&it, 0, sizeof it);
  it.ti_code = code;
  it.ti_index = index;
  it.ti_value = value;
  return it;
}

TMP_ITEM text_item(short code, short index, const char* text) {
  TMP_ITEM it = item(code, index, 0);
  sd_fcopy(it.ti_text, text);
  return it;
}

// rv4100n and rv4100s can share one done flag because start_children starts at most one of them in
// a run.
struct ChildSpec {
  const char* function;  // the worker's log name
  const char* program;   // program file name
  std::atomic<int>* done;
  char** marker;  // marker path, or null for rv4100n
};

ChildSpec spec_of(int child) {
  switch (child) {
    case CHILD_N:
      return {"ProcExec", "rv4100n.exe", &g_end_flg1, nullptr};
    case CHILD_S:
      return {"ProcExec2", "rv4100s.exe", &g_end_flg1, &g_execfname1};
    default:
      return {"ProcExec3", "rv4100t.exe", &g_end_flg2, &g_execfname2};
  }
}

void remove_marker(const char* path) {
  if (path != nullptr) unlink(path);
}

void run_worker(int child, char** cmd) {
  const ChildSpec cs = spec_of(child);
  const char* marker = cs.marker ? *cs.marker : nullptr;
  const bool own_job = g_prt_flg != 0;

  std::vector<unsigned char> rec;
  try {
    // An exception leaving a thread procedure would terminate the process, so running out of
    // memory here is turned into a log line and a finished worker.
    rec = child_sitei(child);
  } catch (const std::bad_alloc&) {
    RcmPutLog(MODULE, cs.function, "malloc", ENOMEM);
    remove_marker(marker);
    cs.done->store(1);
    return;
  }
  char* key = LsPutTemp(rec.data(), static_cast<int>(rec.size()));
  if (key == nullptr) {
    RcmPutLog(MODULE, cs.function, "LsPutTemp", errno);
    remove_marker(marker);
    cs.done->store(1);
    return;
  }
  if (marker != nullptr) {
    // rv4100s and rv4100t keep their own copy of the record's key.
    char* copy = strdup(key);
    std::free(key);
    key = copy;
    if (key == nullptr) {
      RcmPutLog(MODULE, cs.function, "malloc name1", errno);
      remove_marker(marker);
      cs.done->store(1);
      return;
    }
  }

  char* path = RcmGetExePath(cs.program);
  // The child gets the main program's strings with position 5 replaced by its own record key.
  // Position 7 holds the marker path or the null that ends the list, so rv4100n sees 7 strings and
  // the other two see 8.
  char* argv[9] = {cmd[0], cmd[1], cmd[2], cmd[3], cmd[4], key, cmd[6], nullptr, nullptr};
  if (marker != nullptr) argv[7] = const_cast<char*>(marker);
  // Blocks this thread until the child exits. Without a program path the code is -1, which takes
  // the same failure route below as a bad exit code.
  const int rc = path != nullptr ? LsCreateProcessWait(path, argv) : -1;
  std::free(path);
  std::free(key);

  // The request goes first, so that the main thread, which may see the
  // marker gone or the done flag set at any moment, always finds it.
  if (rc == 420 && !own_job) g_exit_request.store(419);
  // After exit code 0 the marker is left to the child's own clean-up. A child that failed may have
  // ended before reaching that step, so its marker is removed here.
  if (rc != 0 && marker != nullptr) remove_marker(marker);
  if (rc != 0 && rc != 420) RcmPutLog(MODULE, cs.function, "LsCreateProcessWait", rc);
  cs.done->store(1);
}

// Starts a worker; false (logged, flag set) when no thread could be made.
bool start_worker(std::thread** slot, void (*proc)(char**), char** cmd, std::atomic<int>* done,
                  const char* label) {
  // Cleared before the thread exists: a fast worker could otherwise set the flag to 1 first and
  // have it overwritten with 0, leaving wait_children looping.
  done->store(0);
  try {
    *slot = new std::thread(proc, cmd);
    return true;
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
  RcmPutLog(MODULE, "WinMain", label, 0);
  done->store(1);
  return false;
}

// Writes a marker file for a child into *dst; false (logged) when it fails.
bool make_marker(const char* id, char** dst, const char* malloc_label) {
  // Seven bytes are the program id without its terminating zero, the exact content the child
  // checks before it deletes the marker.
  char* key = LsPutTemp(id, 7);
  if (key == nullptr) {
    RcmPutLog(MODULE, "WinMain", "LsPutTemp", errno);
    return false;
  }
  std::free(*dst);
  *dst = strdup(key);
  std::free(key);
  if (*dst == nullptr) {
    RcmPutLog(MODULE, "WinMain", malloc_label, errno);
    return false;
  }
  return true;
}

void join(std::thread** t) {
  if (*t == nullptr) return;
  if ((*t)->joinable()) (*t)->join();
  delete *t;
  *t = nullptr;
}

// Joins both workers before handing back the code, so the other child is waited for as well. The
// request stays set, and later calls return the same code.
int exit_requested() {
  const int code = g_exit_request.load();
  if (code == 0) return 0;
  join(&g_worker1);
  join(&g_worker2);
  return code;
}

}  // namespace

std::vector<unsigned char> child_sitei(int child) {
  // One slot more than the item count stays zero at the end: 6 items in 7 slots, or 8 in 9. The
  // two extra slots explain 740 bytes against 612, 64 each.
  const int slots = child == CHILD_N ? 7 : 9;
  std::vector<unsigned char> rec(tmp_sitei_size(slots), 0);

  TMP_SITEI head;
  std::memset(&head, 0, sizeof head);
  head.ts_cnt = static_cast<short>(child == CHILD_N ? 6 : 8);
  head.ts_word_a = g_word_a;
  sd_fcopy(head.ts_printer, g_printer);
  head.ts_word_b = g_word_b;
  head.ts_title_key = g_title_key;
  head.ts_hoid = g_hoid;
  std::memcpy(rec.data(), &head, sizeof head);

  int i = 0;
  tmp_item_put(rec.data(), i++, item(g_ptr_item, 0, g_ptr_value));
  tmp_item_put(rec.data(), i++, item(230, 0, g_kikan));
  tmp_item_put(rec.data(), i++, text_item(530, 0, g_from_date));
  tmp_item_put(rec.data(), i++, text_item(530, 1, g_to_date));
  tmp_item_put(rec.data(), i++, item(3200, 0, std::strcmp(g_dest, "DISPLAY") == 0 ? 1 : 2));
  tmp_item_put(rec.data(), i++, item(1130, 0, g_item1130));
  if (child == CHILD_S) {
    tmp_item_put(rec.data(), i++, item(2020, 0, g_sen_level0));
    tmp_item_put(rec.data(), i++, item(2030, 0, g_sen_level1));
  } else if (child == CHILD_T) {
    tmp_item_put(rec.data(), i++, item(8380, 0, g_exec_uchi_bs));
    tmp_item_put(rec.data(), i++, item(8380, 1, g_exec_uchi_sz));
  }
  return rec;
}

void ProcExec(char** cmd) {
  run_worker(CHILD_N, cmd);
}
void ProcExec2(char** cmd) {
  run_worker(CHILD_S, cmd);
}
void ProcExec3(char** cmd) {
  run_worker(CHILD_T, cmd);
}

void wait_execfile(const char* path, int which) {
  std::atomic<int>& done = which == 1 ? g_end_flg1 : g_end_flg2;
  for (;;) {
    struct stat st;
    // Any stat failure counts as the marker being gone. The done flag is the second way out, for a
    // marker that stays behind after its worker has finished.
    if (path == nullptr || stat(path, &st) != 0) return;
    if (done.load() == 1) return;
    sleep_poll();
  }
}

int start_children(char** cmd) {
  const bool second_note = g_syskind == 12 && g_kkijyun == 2;

  // rv4100n has no marker and is not waited for here; it runs on while the main program continues,
  // and wait_children collects it.
  if (g_syskind == 31 && g_form_mode == 1 && row_selected(5)) {
    start_worker(&g_worker1, ProcExec, cmd, &g_end_flg1, "CreateThread1");
  } else if (second_note && g_exec_mokuroku == 1) {
    if (!make_marker("rv4100s", &g_execfname1, "malloc g_execfname1")) {
      g_end_flg1.store(1);
    } else if (!start_worker(&g_worker1, ProcExec2, cmd, &g_end_flg1, "CreateThread2")) {
      remove_marker(g_execfname1);
    } else {
      wait_execfile(g_execfname1, 1);
    }
  } else {
    g_end_flg1.store(1);
  }
  // A request from the first child stops the run before the second is started.
  if (int code = exit_requested()) return code;

  if (second_note && (g_exec_uchi_bs == 1 || g_exec_uchi_sz == 1)) {
    if (!make_marker("rv4100t", &g_execfname2, "malloc g_execfname2")) {
      g_end_flg2.store(1);
    } else if (!start_worker(&g_worker2, ProcExec3, cmd, &g_end_flg2, "CreateThread3")) {
      remove_marker(g_execfname2);
    } else {
      wait_execfile(g_execfname2, 2);
    }
  } else {
    g_end_flg2.store(1);
  }
  return exit_requested();
}

int wait_children() {
  while (g_end_flg1.load() == 0) {
    if (int code = exit_requested()) return code;
    sleep_poll();
  }
  while (g_end_flg2.load() == 0) {
    if (int code = exit_requested()) return code;
    sleep_poll();
  }
  // A worker stores its request before its done flag, so one that arrived just as the loops ended
  // is still seen here.
  if (int code = exit_requested()) return code;
  join(&g_worker1);
  join(&g_worker2);
  return 0;
}

void reset_children() {
  // The joins come first because a running worker still uses the marker path freed below.
  join(&g_worker1);
  join(&g_worker2);
  g_end_flg1.store(1);
  g_end_flg2.store(1);
  g_exit_request.store(0);
  std::free(g_execfname1);
  std::free(g_execfname2);
  g_execfname1 = nullptr;
  g_execfname2 = nullptr;
  g_poll_ms = 1000;
}
