#include "files/owner_mode.h"

#include <cerrno>

namespace welkor {
namespace {

// The permission bits a new report takes over from the one it replaces.
constexpr uint32_t kTakenOverMode = 0777;

// A failure that says the file system cannot keep an owner, a group or
// permission bits, or not the ones asked for.
bool CannotKeep(int error) {
  return error == EPERM || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP || error == EINVAL;
}

}  // namespace

int TakeOverOwnerAndMode(FileSystem& fs, int fd, const FileStatus& replaced, uint32_t user) {
  const uint32_t keep = FileSystem::kKeepId;
  int error = 0;
  if (replaced.owner != user) {
    error = fs.ChangeOwner(fd, replaced.owner, replaced.group);
  }
  if (replaced.owner == user || error == EPERM) {
    error = fs.ChangeOwner(fd, keep, replaced.group);
  }
  if (error != 0 && !CannotKeep(error)) return error;
  error = fs.ChangeMode(fd, replaced.mode & kTakenOverMode);
  return CannotKeep(error) ? 0 : error;
}

}  // namespace welkor
