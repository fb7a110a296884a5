// Stand-in for the package statement program rw3150: the statement lines
// and their amounts are already in the database, so the program only checks
// its argument vector, records it in the log and reports its exit code.
//
// argv: program, dbdcm connection, second connection, then 19 argument
// texts. The exit code is 0, or the value of NOVIK_RW3150_EXIT.
#include "stmt_program.h"

int main(int argc, char** argv) {
  return stmt_program_run("rw3150", argc, argv, 22, "NOVIK_RW3150_EXIT");
}
