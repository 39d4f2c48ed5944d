#include "files/file_system.h"

#include <cerrno>

namespace welkor {
namespace {

}  // namespace

IoResult<FileSystem::LinkEntry> FileSystem::ReadLinkEntryAt(int dirFd, const std::string& name) {
  const IoResult<FileStatus> status = LinkStatAt(dirFd, name);
  if (!status.ok()) return IoFailure<LinkEntry>(status.error);
  if (status.value.kind != FileKind::SymbolicLink) return IoFailure<LinkEntry>(EINVAL);
  IoResult<std::string> target = ReadLinkAt(dirFd, name);
  if (!target.ok()) return IoFailure<LinkEntry>(target.error);
  return {LinkEntry{status.value, std::move(target.value)}, 0};
}

IoResult<FileSystem::Identity> FileSystem::IdentityOf(uint32_t user) {
  return {Identity{user, kNoGroup, {}}, 0};
}

int FileSystem::SwitchIdentity(const Identity* who) { return who == nullptr ? 0 : EPERM; }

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

int RemoveAt(FileSystem& fs, int dirFd, const std::string& name) {
  int error = fs.UnlinkAt(dirFd, name);
  if (error != 0 && error != ENOENT) error = fs.UnlinkAt(dirFd, name);  // a passing fault
  return error;
}

bool LocksUnsupported(int error) {
  return error == ENOLCK || error == EOPNOTSUPP || error == ENOTSUP || error == ENOSYS || error == EINVAL ||
         error == EBADF;
}

bool LinksUnsupported(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == ENOTSUP || error == ENOSYS || error == EMLINK ||
         error == EXDEV;
}

bool OthersMayWrite(const FileStatus& dir) { return (dir.mode & 01002) != 0; }

bool PutThereByAStranger(const FileStatus& entry, const FileStatus& dir, uint32_t user) {
  return OthersMayWrite(dir) && entry.owner != user && entry.owner != dir.owner;
}

bool SameFile(const FileStatus& a, const FileStatus& b) { return a.device == b.device && a.inode == b.inode; }

}  // namespace welkor
