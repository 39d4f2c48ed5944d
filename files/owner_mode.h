#pragma once
// A new report takes over the permission bits, owner and group of the one it
// replaces, as far as the process may set them and the file system can keep
// them (a refusal for want of owners or modes keeps what the file system
// gives). A new report gets 0666 under the umask.

#include <cstdint>

#include "files/file_system.h"

namespace welkor {

inline constexpr uint32_t kNewReportMode = 0666;  // under the umask
inline constexpr uint32_t kPrivateMode = 0600;    // until the replaced report's bits are set

// Gives the new file `fd` the owner, group and permission bits of the file
// it replaces; `user` is the one the process works as: an owner or group
// that may not be set stays that user's. Fails only for what is not a
// file system's want (one without owners or modes is taken as it is).
FileOutcome TakeOverOwnerAndMode(FileSystem& fs, int fd, const FileStatus& replaced, uint32_t user);

}  // namespace welkor
