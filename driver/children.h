// The child programs of the main program: rv4100n (fixed-form balance
// sheet), rv4100s (inventory of property) and rv4100t (breakdown tables).
// Each runs on a worker thread that writes its print-condition record,
// starts it and waits for its exit code; the main thread waits for the
// children through their marker files and the two done flags.
#pragma once

#include <atomic>
#include <vector>

// Done flags: 0 while the worker runs, 1 when it is done or never started.
extern std::atomic<int> g_end_flg1;  // worker of rv4100n or rv4100s
extern std::atomic<int> g_end_flg2;  // worker of rv4100t
// Exit code a worker asks the main thread to end the process with (419 when
// a child ended with 420 and the main program has no print job); 0 = none.
extern std::atomic<int> g_exit_request;
// Marker-file paths of rv4100s and rv4100t (heap copies, kept to the end).
extern char* g_execfname1;
extern char* g_execfname2;
// Interval of the marker and done-flag polls, in milliseconds.
extern int g_poll_ms;

enum : int { CHILD_N = 1, CHILD_S = 2, CHILD_T = 3 };

// The print-condition record of a child (612 bytes for rv4100n, 740 for
// rv4100s and rv4100t), from the print conditions the main program holds.
std::vector<unsigned char> child_sitei(int child);

// Worker procedures; cmd is the main program's split command line.
void ProcExec(char** cmd);
void ProcExec2(char** cmd);
void ProcExec3(char** cmd);

// Returns when the marker file at path is gone or the watched done flag
// (which 1 or 2) is set.
void wait_execfile(const char* path, int which);

// Starts the first child (rv4100n or rv4100s, waiting for rv4100s by its
// marker) and then rv4100t as the run needs them. Returns 419 when a worker
// asked for that exit (the threads are joined then), else 0.
int start_children(char** cmd);

// Waits for both done flags and joins the workers. Returns 419 when a worker
// asked for that exit, else 0.
int wait_children();

// Start values (tests).
void reset_children();
