// The package's statement programs: rw3150 (system kinds 11 and 12) and
// rw3250 (the other kinds), each run as its own process that the driver
// waits for, with its argument vector built from the print conditions.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "noviksys.h"
#include "novrsb.h"
#include "rv4100_state.h"

namespace {

// Turns the report selection into runs of the statement programs. kskm_tsk and kskm_tsk2 first ask
// whether a row that concerns them is selected, then write the conditions as decimal text into
// numbered slots and start the program with them. Only a flag of exactly 1 counts as selected
// here, while the slots pass on the stored flag values unconverted. The conditions come from
// global state, so the set-up must have filled it first.
bool sel(int row) {
  return g_sel_flg[row] == 1;
}

void num(char* out, int value) {
  std::snprintf(out, KSKM_ARG_LEN, "%d", value);
}

int norm_mode(int mode) {
  return (mode >= 0 && mode <= 2) ? mode : 3;
}

// Runs the program with (dbdcm, conn, args..., null); logs a nonzero code.
void run_program(const char* name, const char* dbdcm, const char* conn, char (*args)[KSKM_ARG_LEN],
                 int nargs) {
  char* path = RcmGetExePath(name);
  if (path == nullptr) {
    RcmPutLog("rv4100", "kskm_tsk", "RcmGetExePath", -1);
    return;
  }
  // Sized for the longer program: 2 names, 19 arguments and the null make 22. rw3250 fills 18 of
  // them; nargs must not exceed RW3150_ARGS.
  char* argv[2 + RW3150_ARGS + 1];
  argv[0] = const_cast<char*>(dbdcm);
  argv[1] = const_cast<char*>(conn);
  for (int i = 0; i < nargs; ++i) argv[2 + i] = args[i];
  argv[2 + nargs] = nullptr;
  int rc = LsCreateProcessWait(path, argv);
  // A failure is only logged, so a double run still goes on to its second run.
  if (rc != 0) RcmPutLog("rv4100", "kskm_tsk", "LsCreateProcessWait", rc);
  std::free(path);
}

// Slots 1 to 7, shared by both programs.
void common_args(char (*s)[KSKM_ARG_LEN]) {
  num(s[1], g_type);
  num(s[2], g_ptrno);
  num(s[3], g_kikan);
  num(s[4], g_yosan_flg);
  num(s[5], g_item4220);
  num(s[6], g_variant_flg);
  num(s[7], g_item4260);
}

}  // namespace

bool kskm_runs(int mode) {
  switch (norm_mode(mode)) {
    case 0:
    case 2:
      return sel(1) || sel(2) || sel(3) || sel(4) || sel(5) || sel(6);
    case 1:
      return sel(1) || sel(2) || sel(3) || sel(4) || sel(5);
    default:
      return sel(8) || sel(9);
  }
}

bool kskm_double(int mode) {
  int m = norm_mode(mode);
  return (m == 0 || m == 2) && g_item8400 == 1 && sel(5);
}

void kskm_args(int mode, int run, char s[RW3150_ARGS][KSKM_ARG_LEN]) {
  int m = norm_mode(mode);
  num(s[0], m);
  common_args(s);
  // Report selections as stored.
  const int* r = g_sel_flg;
  switch (m) {
    case 0:
    case 1:
      for (int i = 0; i < 5; ++i) num(s[8 + i], r[1 + i]);
      num(s[13], m == 0 ? r[6] : 0);
      break;
    case 2: {
      bool real = g_syskind == 12 && g_kkijyun == 2;
      for (int i = 0; i < 5; ++i) num(s[8 + i], real ? r[1 + i] : 0);
      num(s[13], r[6]);
      break;
    }
    default:
      num(s[8], 0);
      num(s[9], 0);
      num(s[10], 0);
      // Row 9 takes slot 11, which row 4 uses in modes 0 and 1, and row 8 takes slot 12, which row
      // 5 uses there; the start-up rows give each of these pairs the same report code.
      num(s[11], r[9]);
      num(s[12], r[8]);
      num(s[13], 0);
      break;
  }
  num(s[14], g_item4700);
  num(s[15], g_syskind);
  num(s[16], g_retsu_sitei);
  num(s[17], kskm_double(m) ? 2 : g_item8400);
  num(s[18], g_item8410);
  // Must come after the normal filling, since it overwrites slots 8 to 13 and 17: a double run
  // sends 2 in slot 17 first, then 1.
  if (run == 2) {
    // The second run of a double run: only the flow statement, s17 "1".
    const int second[6] = {0, 0, 0, 1, 0, 0};
    for (int i = 0; i < 6; ++i) num(s[8 + i], second[i]);
    num(s[17], 1);
  }
}

void kskm_tsk(const char* dbdcm, const char* conn, int mode) {
  if (!kskm_runs(mode)) return;
  char args[RW3150_ARGS][KSKM_ARG_LEN];
  kskm_args(mode, 1, args);
  run_program("rw3150", dbdcm, conn, args, RW3150_ARGS);
  if (kskm_double(mode)) {
    kskm_args(mode, 2, args);
    run_program("rw3150", dbdcm, conn, args, RW3150_ARGS);
  }
}

// Row 4 is left out, in line with slot 11, which kskm2_args sets to 0.
bool kskm2_runs() {
  return sel(1) || sel(2) || sel(3) || sel(5) || sel(6);
}

void kskm2_args(char s[RW3250_ARGS][KSKM_ARG_LEN]) {
  // Program 6000 gets 0 here, although is_sou_pgm counts it as a summary program.
  num(s[0], (g_pgm_id == 5710 || g_pgm_id == 5810) ? 1 : 0);
  common_args(s);
  num(s[8], g_sel_flg[1]);
  num(s[9], g_sel_flg[2]);
  num(s[10], g_sel_flg[3]);
  num(s[11], 0);
  num(s[12], g_sel_flg[5]);
  num(s[13], g_sel_flg[6]);
  num(s[14], g_item4700);
}

void kskm_tsk2(const char* dbdcm, const char* conn) {
  if (!kskm2_runs()) return;
  char args[RW3250_ARGS][KSKM_ARG_LEN];
  kskm2_args(args);
  run_program("rw3250", dbdcm, conn, args, RW3250_ARGS);
}
