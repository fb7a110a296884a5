// Reading the files that a person or another run hands us: only regular
// files (a FIFO or a device would block the run or never end) and only up
// to a bound.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace novik::file {

struct ReadOptions {
  size_t max = 1u << 20;  // bytes read at most
  bool cut = false;       // false: a longer file is refused; true: read up to max
  bool follow = true;     // false: a final symbolic link is refused
  off_t offset = 0;       // where reading starts
};

// Reads path into out. False with why set ("not a regular file", "larger
// than N bytes", the errno text), out then empty.
bool read_regular(const std::string& path, std::string& out, std::string& why, const ReadOptions& opt = {});

}  // namespace novik::file
