#include "files/retrying_file_system.h"

#include <cerrno>

namespace welkor {
namespace {

// Calls in a row that were interrupted, or transfers that moved nothing,
// before the failure is given up to the caller.
constexpr int kMostInterruptions = 1000;

inline int ErrorOf(int error) { return error; }
template <typename T>
int ErrorOf(const IoResult<T>& result) {
  return result.error;
}

template <typename Call>
auto Again(Call call) {
  auto result = call();
  for (int tries = 1; ErrorOf(result) == EINTR && tries < kMostInterruptions; ++tries) result = call();
  return result;
}

}  // namespace

IoResult<int> RetryingFileSystem::Open(const std::string& path, bool write) {
  return Again([&] { return base_.Open(path, write); });
}

IoResult<int> RetryingFileSystem::CreateExclusive(const std::string& path, uint32_t mode) {
  return Again([&] { return base_.CreateExclusive(path, mode); });
}

IoResult<FileStatus> RetryingFileSystem::StatOpen(int fd) {
  return Again([&] { return base_.StatOpen(fd); });
}

IoResult<std::size_t> RetryingFileSystem::ReadAt(int fd, void* into, std::size_t count, int64_t offset) {
  char* out = static_cast<char*>(into);
  std::size_t done = 0;
  while (done < count) {
    const int64_t at = offset + static_cast<int64_t>(done);
    const IoResult<std::size_t> got = Again([&] { return base_.ReadAt(fd, out + done, count - done, at); });
    if (!got.ok()) return {done, got.error};
    if (got.value == 0) break;  // the end
    done += got.value;
  }
  return {done, 0};
}

IoResult<std::size_t> RetryingFileSystem::Write(int fd, const void* from, std::size_t count) {
  const char* in = static_cast<const char*>(from);
  std::size_t done = 0;
  int stalls = 0;
  while (done < count) {
    const IoResult<std::size_t> put = base_.Write(fd, in + done, count - done);
    if ((put.error == EINTR || (put.ok() && put.value == 0)) && ++stalls < kMostInterruptions) continue;
    if (!put.ok()) return {done, put.error};
    if (put.value == 0) return {done, EIO};
    stalls = 0;
    done += put.value;
  }
  return {done, 0};
}

int RetryingFileSystem::Sync(int fd) {
  return Again([&] { return base_.Sync(fd); });
}

int RetryingFileSystem::ChangeMode(int fd, uint32_t mode) {
  return Again([&] { return base_.ChangeMode(fd, mode); });
}

int RetryingFileSystem::ChangeOwner(int fd, uint32_t owner, uint32_t group) {
  return Again([&] { return base_.ChangeOwner(fd, owner, group); });
}

IoResult<FileStatus> RetryingFileSystem::Stat(const std::string& path) {
  return Again([&] { return base_.Stat(path); });
}

IoResult<FileStatus> RetryingFileSystem::LinkStat(const std::string& path) {
  return Again([&] { return base_.LinkStat(path); });
}

IoResult<std::string> RetryingFileSystem::ReadLink(const std::string& path) {
  return Again([&] { return base_.ReadLink(path); });
}

IoResult<std::vector<std::string>> RetryingFileSystem::ListDirectory(const std::string& path) {
  return Again([&] { return base_.ListDirectory(path); });
}

int RetryingFileSystem::Rename(const std::string& from, const std::string& to) {
  return Again([&] { return base_.Rename(from, to); });
}

int RetryingFileSystem::Unlink(const std::string& path) {
  return Again([&] { return base_.Unlink(path); });
}

IoResult<int> RetryingFileSystem::OpenDirectory(const std::string& path) {
  return Again([&] { return base_.OpenDirectory(path); });
}

IoResult<int> RetryingFileSystem::OpenDirectoryAt(int dirFd, const std::string& name) {
  return Again([&] { return base_.OpenDirectoryAt(dirFd, name); });
}

IoResult<int> RetryingFileSystem::OpenAt(int dirFd, const std::string& name, bool write) {
  return Again([&] { return base_.OpenAt(dirFd, name, write); });
}

IoResult<int> RetryingFileSystem::CreateExclusiveAt(int dirFd, const std::string& name, uint32_t mode) {
  return Again([&] { return base_.CreateExclusiveAt(dirFd, name, mode); });
}

IoResult<FileStatus> RetryingFileSystem::LinkStatAt(int dirFd, const std::string& name) {
  return Again([&] { return base_.LinkStatAt(dirFd, name); });
}

IoResult<std::vector<std::string>> RetryingFileSystem::ListDirectoryAt(int dirFd) {
  return Again([&] { return base_.ListDirectoryAt(dirFd); });
}

IoResult<std::string> RetryingFileSystem::ReadLinkAt(int dirFd, const std::string& name) {
  return Again([&] { return base_.ReadLinkAt(dirFd, name); });
}

IoResult<FileSystem::LinkEntry> RetryingFileSystem::ReadLinkEntryAt(int dirFd, const std::string& name) {
  return Again([&] { return base_.ReadLinkEntryAt(dirFd, name); });
}

int RetryingFileSystem::RenameAt(int fromDir, const std::string& from, int toDir, const std::string& to) {
  return Again([&] { return base_.RenameAt(fromDir, from, toDir, to); });
}

int RetryingFileSystem::LinkAt(int fromDir, const std::string& from, int toDir, const std::string& to) {
  return Again([&] { return base_.LinkAt(fromDir, from, toDir, to); });
}

int RetryingFileSystem::UnlinkAt(int dirFd, const std::string& name) {
  return Again([&] { return base_.UnlinkAt(dirFd, name); });
}

int RetryingFileSystem::Lock(int fd, LockKind kind, bool wait) {
  return Again([&] { return base_.Lock(fd, kind, wait); });
}

int RetryingFileSystem::Access(const std::string& path, int mode) {
  return Again([&] { return base_.Access(path, mode); });
}

IoResult<const uint8_t*> RetryingFileSystem::MapForReading(int fd, std::size_t size) {
  return Again([&] { return base_.MapForReading(fd, size); });
}

IoResult<FileSystem::Identity> RetryingFileSystem::IdentityOf(uint32_t user) {
  return Again([&] { return base_.IdentityOf(user); });
}

int RetryingFileSystem::SwitchIdentity(const Identity* who) { return base_.SwitchIdentity(who); }

}  // namespace welkor
