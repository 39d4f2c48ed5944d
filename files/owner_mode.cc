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

FileOutcome TakeOverOwnerAndMode(FileSystem& fs, int fd, const FileStatus& replaced, uint32_t user) {
  const uint32_t keep = FileSystem::kKeepId;
  FileOutcome owned = Done{};
  if (replaced.owner != user) owned = fs.ChangeOwner(fd, replaced.owner, replaced.group);
  if (replaced.owner == user || owned.error().code == EPERM) owned = fs.ChangeOwner(fd, keep, replaced.group);
  if (!owned && !CannotKeep(owned.error().code)) return owned;
  FileOutcome moded = fs.ChangeMode(fd, replaced.mode & kTakenOverMode);
  if (!moded && CannotKeep(moded.error().code)) return Done{};
  return moded;
}

}  // namespace welkor
