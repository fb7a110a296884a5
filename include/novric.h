// NOVRIC, the path library: checks and creates the directory that the
// breakdown text files are written into.
#pragma once

#include <cstddef>

// 0 when path may name the directory: not empty, and no existing component
// of it a symbolic link or something other than a directory. "\" and "/"
// name the root. Nonzero otherwise.
int RicChkPath(const char* path);

// Creates the directory and its missing parents (mode 0700 for each one it
// creates) and checks that it can be written to. 0 when it exists as a
// writable directory afterwards; nonzero when a component is a symbolic
// link or not a directory, or creation fails.
int RicMakePath(const char* path);

// A text file that a printer exports into such a directory.
struct RIC_FILE;

// Creates the file, or replaces an existing regular file of that name; the
// path is CP932 (converted to UTF-8 for the file system) and at most
// PATH_MAX bytes. A symbolic link, or anything but a regular file, in the
// file's place is refused and left as it is. Null on failure, errno set.
RIC_FILE* RicOpenText(const char* path);
// Writes n bytes; 0, or -1 with errno set.
int RicWriteText(RIC_FILE* f, const char* bytes, size_t n);
// Closes the file (once; a null file is ignored). keep 0 removes it, as
// does a failed close: a partial export never stays. 0, or -1 with errno.
int RicCloseText(RIC_FILE* f, int keep);
