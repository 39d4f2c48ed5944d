#pragma once
// What a signal that ends the process must remove: the temporary files of
// the reports being written and the lock files this process holds, each as
// an open directory and a name. Registration is done with the ending signals
// held back (EndingSignalsHeld), so that a file is never made without being
// registered, nor removed while still registered.

#include <string>

#include "files/file_system.h"

namespace welkor {

// Registers `name` in the open directory `dirFd` for removal by
// DiscardUnfinishedReports(), with a `heldFd` only while the name is still
// the file the process holds open as heldFd; gives the slot, or -1 when it
// cannot be (a file system that is not the host's, no free slot, a name too
// long).
int RememberForHandler(FileSystem& fs, int dirFd, const std::string& name, int heldFd = -1);
// Forgets the registration in `slot` (none when -1) and sets it to -1.
void ForgetForHandler(int& slot);

// Removes the temporary files of reports not yet committed and the lock
// files of this process, for a process that is ending by a signal. Safe to
// call from a signal handler.
void DiscardUnfinishedReports();

}  // namespace welkor
