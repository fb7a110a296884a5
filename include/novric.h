// NOVRIC, the path library: checks and creates the directory that the
// breakdown text files are written into.
#pragma once

// 0 when path may name the directory: not empty, and no existing component
// of it a symbolic link or something other than a directory. "\" and "/"
// name the root. Nonzero otherwise.
int RicChkPath(const char* path);

// Creates the directory and its missing parents (mode 0700 for each one it
// creates) and checks that it can be written to. 0 when it exists as a
// writable directory afterwards; nonzero when a component is a symbolic
// link or not a directory, or creation fails.
int RicMakePath(const char* path);
