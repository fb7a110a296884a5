// Stand-in for the package statement program rw3250 (see rw3150): two
// connection names, then 15 argument texts. The exit code is 0, or the
// value of NOVIK_RW3250_EXIT.
#include "stmt_program.h"

int main(int argc, char** argv) {
  return stmt_program_run("rw3250", argc, argv, 18, "NOVIK_RW3250_EXIT");
}
