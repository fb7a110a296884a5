// NOVIKSYS, the package system library: the command line, the temporary
// parameter store, starting package programs, the process exit and the
// registry values.
#pragma once

// ---------------------------------------------------------------------------
// Command line
// ---------------------------------------------------------------------------

// The program's arguments as the package's positions: (*list)[0] is argv[1],
// ...; (*list)[*count] is nullptr. Empty arguments survive. The array belongs
// to the library and lives until the process ends. count may be null.
// Returns 0.
int LsSplitCmdLine(int argc, char** argv, char*** list, int* count);

// ---------------------------------------------------------------------------
// Temporary parameter store: a directory ([paths] store, mode 0700)
// ---------------------------------------------------------------------------

// Stores size bytes in a new file of the store (mode 0600) and returns its
// path, the key: a heap text that the caller frees with free(), or nullptr
// with errno set (logged).
char* LsPutTemp(const void* data, int size);

// The stored bytes of a key, or nullptr. The bytes are read once and kept by
// the library until the process ends (nobody frees them); they are followed
// by at least 8 zero bytes. Only keys that resolve inside the store are read;
// others are refused and logged.
const void* LsGetTemp(const char* key);

// Copies at most size bytes of the stored record into buf. Returns the bytes
// copied, or -1 (refused key, missing record).
int LsGetTemp(const char* key, void* buf, int size);

// The stored size of a key in *size. Returns 0, or -1 (then *size is 0).
int LsGetTempSize(const char* key, int* size);

// Directory of the store (created on first use); "" when none can be made
// or the one there is refused.
const char* LsTempDir();

// Why the store cannot be used, naming its path and the cause ("store PATH:
// is a symbolic link, not a directory"); "" when it can.
const char* LsTempDirProblem();

// True when path resolves to a file inside the store (the marker files).
bool LsIsTempKey(const char* path);

// ---------------------------------------------------------------------------
// Package programs
// ---------------------------------------------------------------------------

// Starts the program at `path` (no shell, no PATH search) with the arguments
// argv[0], argv[1], ... up to a nullptr entry (the program's own name is not
// among them), and waits for it. Returns the full exit code that the program
// gave to LsExitProcess, else its exit status, 128 + the signal when a signal
// ended it, or -1 when it could not be started. Several threads may call it
// at once.
int LsCreateProcessWait(const char* path, char* const argv[]);

// Environment variable naming the status pipe of a started program.
constexpr const char* LS_STATUS_FD_ENV = "NOVIK_STATUS_FD";

// Ends the process: runs the exit hooks (last registered first), writes the
// full code to the status pipe when the process was started by
// LsCreateProcessWait, closes the log and exits with code (a shell sees the
// low 8 bits). Every exit of every program goes through here, also the
// return from main.
[[noreturn]] void LsExitProcess(int code);

// Registers a hook that LsExitProcess runs (at most 32 hooks).
void LsRegisterExitHook(void (*hook)());

// SIGTERM, SIGINT and SIGHUP. LS_SIGNALS_END (every package program; the
// command-line split starts it): the signal goes on to the programs this
// process started, they are waited for, the run is logged as interrupted
// and ends through LsExitProcess with 128 + the signal, so the print job is
// closed as a valid PDF. LS_SIGNALS_FORWARD (the calling program): the
// signal only goes on to the running program, whose end the caller then
// sees; with none running it ends the process the same way. A program that
// LsCreateProcessWait started also stops so when its parent is gone. The
// first call decides; SIGXFSZ is ignored from then on (a write past a size
// limit fails like a full disk).
enum { LS_SIGNALS_END = 0, LS_SIGNALS_FORWARD = 1 };
void LsWatchSignals(int mode);

// Sets a posix_spawnattr_t (passed as void*) so that a program we start
// gets the signals that the watch blocks: empty mask, default actions.
void LsSpawnSignalDefaults(void* posix_spawnattr);

// Environment variable naming the parent of a started program.
constexpr const char* LS_PARENT_PID_ENV = "NOVIK_PARENT_PID";

// ---------------------------------------------------------------------------
// Registry values: the [registry] section of the configuration
// ---------------------------------------------------------------------------

typedef long NOVIK_HKEY;
#define HKEY_LOCAL_MACHINE ((NOVIK_HKEY)0x80000002L)
#define HKEY_CURRENT_USER ((NOVIK_HKEY)0x80000001L)
constexpr int REG_SZ_TYPE = 1;

// Reads the value `name` under key path `subkey` ("SOFTWARE\NOVIK\LEDGRA").
// [registry] is searched for "subkey\name", then for name alone. A relative
// value is resolved against the configuration's directory. On success the
// text is NUL-terminated in buf, *type is 1 and *size the bytes with the
// terminator; returns 0. Missing value or too small a buffer: *size 0 and a
// nonzero result (buf holds "").
int LsRegGetValue(NOVIK_HKEY root, const char* subkey, const char* name, int* type, char* buf, int* size);
