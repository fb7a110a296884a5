// The body that the stand-in statement programs rw3150 and rw3250 share.
#pragma once

// Checks argc against want (the program path included), logs the arguments
// as one line (module = name, function "main", label "args: A|B|...", code =
// the argument count) and ends through LsExitProcess with 0, the code in the
// environment variable exit_env, or 2 when the count is wrong.
[[noreturn]] int stmt_program_run(const char* name, int argc, char** argv, int want, const char* exit_env);
