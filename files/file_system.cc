#include "files/file_system.h"

#include <cerrno>

namespace welkor {
namespace {

// A write that keeps being interrupted or moving nothing is given up after
// this many tries in a row.
constexpr int kMostStalls = 1000;

template <typename Call>
auto Retrying(Call call) {
  return RetryInterrupted(call);
}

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
  return error.kind == FileErrorKind::IoError || error.kind == FileErrorKind::Unsafe;
}

IoResult<int> OpenRetrying(FileSystem& fs, const std::string& path, bool write) {
  return Retrying([&] { return fs.Open(path, write); });
}

IoResult<FileStatus> StatRetrying(FileSystem& fs, const std::string& path) {
  return Retrying([&] { return fs.Stat(path); });
}

IoResult<FileStatus> LinkStatRetrying(FileSystem& fs, const std::string& path) {
  return Retrying([&] { return fs.LinkStat(path); });
}

IoResult<FileStatus> StatOpenRetrying(FileSystem& fs, int fd) {
  return Retrying([&] { return fs.StatOpen(fd); });
}

IoResult<std::vector<std::string>> ListRetrying(FileSystem& fs, const std::string& path) {
  return Retrying([&] { return fs.ListDirectory(path); });
}

int WriteFully(FileSystem& fs, int fd, const void* from, std::size_t count) {
  const char* in = static_cast<const char*>(from);
  std::size_t done = 0;
  int stalls = 0;
  while (done < count) {
    const IoResult<std::size_t> put = fs.Write(fd, in + done, count - done);
    if ((put.error == EINTR || (put.ok() && put.value == 0)) && ++stalls < kMostStalls) continue;
    if (!put.ok()) return put.error;
    if (put.value == 0) return EIO;
    stalls = 0;
    done += put.value;
  }
  return 0;
}

int SyncRetrying(FileSystem& fs, int fd) {
  return Retrying([&] { return fs.Sync(fd); });
}

int UnlinkAtRetrying(FileSystem& fs, int dirFd, const std::string& name) {
  return Retrying([&] { return fs.UnlinkAt(dirFd, name); });
}

IoResult<FileStatus> LinkStatAtRetrying(FileSystem& fs, int dirFd, const std::string& name) {
  return Retrying([&] { return fs.LinkStatAt(dirFd, name); });
}

int RenameAtRetrying(FileSystem& fs, int fromDir, const std::string& from, int toDir, const std::string& to) {
  return Retrying([&] { return fs.RenameAt(fromDir, from, toDir, to); });
}

int LockRetrying(FileSystem& fs, int fd, FileSystem::LockKind kind, bool wait) {
  return Retrying([&] { return fs.Lock(fd, kind, wait); });
}

int RemoveAt(FileSystem& fs, int dirFd, const std::string& name) {
  int error = UnlinkAtRetrying(fs, dirFd, name);
  if (error != 0 && error != ENOENT) error = UnlinkAtRetrying(fs, dirFd, name);  // a passing fault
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
