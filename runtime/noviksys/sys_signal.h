// Inner parts of process control shared by the process start and the
// signal watch (noviksys only).
#pragma once

#include <sys/types.h>

namespace novik::sys {

// Programs that LsCreateProcessWait has started and not yet reaped; a
// signal that ends this process is passed on to them first.
void child_started(pid_t pid);
void child_ended(pid_t pid);

// Locks the list of children around a start, so that a signal that comes
// during it still finds the new child.
void lock_children();
void unlock_children();

}  // namespace novik::sys
