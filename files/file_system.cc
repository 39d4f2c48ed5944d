/*
 * Holds the base class's default answers for link reading and identity, and turns errno values and
 * statuses into the decisions callers act on. FileErrorFrom sends each errno through MeansAbsent,
 * and EndsTheRun then judges by the resulting kind alone. Nothing here keeps state.
 */
#include "files/file_system.h"

#include <cerrno>

namespace welkor {

FileResult<FileSystem::LinkEntry> FileSystem::ReadLinkEntryAt(int dirFd, const std::string& name) {
  const FileResult<FileStatus> status = LinkStatAt(dirFd, name);
  if (!status) return status.error();
  // EINVAL is not in MeansAbsent's list, so an entry that is no link comes back as IoError, not
  // NotFound.
  if (status->kind != FileKind::SymbolicLink) return FileErrorFrom(EINVAL);
  FileResult<std::string> target = ReadLinkAt(dirFd, name);
  if (!target) return target.error();
  return LinkEntry{*status, std::move(*target)};
}

FileResult<FileSystem::Identity> FileSystem::IdentityOf(uint32_t user) {
  return Identity{user, kNoGroup, {}};
}

FileOutcome FileSystem::SwitchIdentity(const Identity* who) {
  if (who != nullptr) return FileErrorFrom(EPERM);
  return Done{};
}

bool MeansAbsent(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case EACCES:
    case EPERM:
    case ENAMETOOLONG:
    case ELOOP:
    case EISDIR:  // names no regular file
    case ENXIO:
    case ENODEV:
      return true;
    default:
      return false;
  }
}

FileError FileErrorFrom(int error) {
  return FileError{MeansAbsent(error) ? FileErrorKind::NotFound : FileErrorKind::IoError, error};
}

bool EndsTheRun(const FileError& error) {
  return error.kind == FileErrorKind::IoError || error.kind == FileErrorKind::Unsafe ||
         error.kind == FileErrorKind::LockHeld;
}

bool LocksUnsupported(int error) {
  // A switch would not compile on Linux, where EOPNOTSUPP and ENOTSUP are one number.
  return error == ENOLCK || error == EOPNOTSUPP || error == ENOTSUP || error == ENOSYS || error == EINVAL ||
         error == EBADF;
}

bool LinksUnsupported(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == ENOTSUP || error == ENOSYS || error == EMLINK ||
         error == EXDEV;
}

// Either bit is enough: 0777 and 01755 count, 0775 does not.
bool OthersMayWrite(const FileStatus& dir) { return (dir.mode & 01002) != 0; }

bool PutThereByAStranger(const FileStatus& entry, const FileStatus& dir, uint32_t user) {
  // In a 01777 directory of user 0, user 1000 meets an entry of 1001 as a stranger's, but not one
  // of 0.
  return OthersMayWrite(dir) && entry.owner != user && entry.owner != dir.owner;
}

bool SameFile(const FileStatus& a, const FileStatus& b) { return a.device == b.device && a.inode == b.inode; }

}  // namespace welkor
