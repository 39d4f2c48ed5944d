/*
 * Passes file operations on to base_ and absorbs interruptions on the way. Most go through Again,
 * which repeats a call that fails with EINTR and hands back whatever the last call gave. ReadAt
 * wraps Again in a loop that adds up partial reads, while Write keeps its own count of
 * interruptions and empty writes. No count outlives an operation, so each one starts with its full
 * number of tries.
 */
#include "files/retrying_file_system.h"

#include <cerrno>

namespace welkor {
namespace {

// Calls in a row that were interrupted, or transfers that moved nothing,
// before the failure is given up to the caller.
constexpr int kMostInterruptions = 1000;

// The error is looked at only once the result is known to have failed. A FileOutcome fits this
// template as well.
template <typename T>
bool Interrupted(const FileResult<T>& result) {
  return !result && result.error().code == EINTR;
}

// The first call counts as a try, so there are at most 1000 calls, the first and 999 repeats, with
// no pause between them. The call runs before Again returns, so the lambdas below may capture by
// reference.
template <typename Call>
auto Again(Call call) {
  auto result = call();
  for (int tries = 1; Interrupted(result) && tries < kMostInterruptions; ++tries) result = call();
  return result;
}

}  // namespace

FileResult<int> RetryingFileSystem::Open(const std::string& path, bool write) {
  return Again([&] { return base_.Open(path, write); });
}

FileResult<int> RetryingFileSystem::CreateExclusive(const std::string& path, uint32_t mode) {
  return Again([&] { return base_.CreateExclusive(path, mode); });
}

FileResult<FileStatus> RetryingFileSystem::StatOpen(int fd) {
  return Again([&] { return base_.StatOpen(fd); });
}

FileResult<std::size_t> RetryingFileSystem::ReadAt(int fd, void* into, std::size_t count, int64_t offset) {
  char* out = static_cast<char*>(into);
  std::size_t done = 0;
  // A request for 100 bytes that gets 60 next asks for 40 at offset + 60, into out + 60. A count
  // of zero makes no call and gives 0.
  while (done < count) {
    const int64_t at = offset + static_cast<int64_t>(done);
    const FileResult<std::size_t> got = Again([&] { return base_.ReadAt(fd, out + done, count - done, at); });
    // An error after some pieces hides their count, though the start of the buffer is already
    // filled.
    if (!got) return got.error();
    if (*got == 0) break;  // the end
    done += *got;
  }
  return done;
}

FileResult<std::size_t> RetryingFileSystem::Write(int fd, const void* from, std::size_t count) {
  const char* in = static_cast<const char*>(from);
  std::size_t done = 0;
  int stalls = 0;
  while (done < count) {
    // No offset is passed, so this relies on the base writing on from where its last write ended.
    const FileResult<std::size_t> put = base_.Write(fd, in + done, count - done);
    // Interruptions and empty writes share one count, which Again could not keep. The increment
    // comes last in the condition, so only a stall is counted; the thousandth in a row falls
    // through, to EINTR if it was interrupted and to EIO if it wrote nothing.
    if ((Interrupted(put) || (put && *put == 0)) && ++stalls < kMostInterruptions) continue;
    if (!put) return put.error();
    if (*put == 0) return FileErrorFrom(EIO);
    // Any progress starts the count anew: 999 stalls, one byte and 999 more stalls do not end the
    // write.
    stalls = 0;
    done += *put;
  }
  return done;
}

FileOutcome RetryingFileSystem::Sync(int fd) {
  return Again([&] { return base_.Sync(fd); });
}

FileOutcome RetryingFileSystem::ChangeMode(int fd, uint32_t mode) {
  return Again([&] { return base_.ChangeMode(fd, mode); });
}

FileOutcome RetryingFileSystem::ChangeOwner(int fd, uint32_t owner, uint32_t group) {
  return Again([&] { return base_.ChangeOwner(fd, owner, group); });
}

FileResult<FileStatus> RetryingFileSystem::Stat(const std::string& path) {
  return Again([&] { return base_.Stat(path); });
}

FileResult<FileStatus> RetryingFileSystem::LinkStat(const std::string& path) {
  return Again([&] { return base_.LinkStat(path); });
}

FileResult<std::string> RetryingFileSystem::ReadLink(const std::string& path) {
  return Again([&] { return base_.ReadLink(path); });
}

FileResult<std::vector<std::string>> RetryingFileSystem::ListDirectory(const std::string& path) {
  return Again([&] { return base_.ListDirectory(path); });
}

FileOutcome RetryingFileSystem::Rename(const std::string& from, const std::string& to) {
  return Again([&] { return base_.Rename(from, to); });
}

FileOutcome RetryingFileSystem::Unlink(const std::string& path) {
  return Again([&] { return base_.Unlink(path); });
}

FileResult<int> RetryingFileSystem::OpenDirectory(const std::string& path) {
  return Again([&] { return base_.OpenDirectory(path); });
}

FileResult<int> RetryingFileSystem::OpenDirectoryAt(int dirFd, const std::string& name) {
  return Again([&] { return base_.OpenDirectoryAt(dirFd, name); });
}

FileResult<int> RetryingFileSystem::OpenAt(int dirFd, const std::string& name, bool write) {
  return Again([&] { return base_.OpenAt(dirFd, name, write); });
}

FileResult<int> RetryingFileSystem::CreateExclusiveAt(int dirFd, const std::string& name, uint32_t mode) {
  return Again([&] { return base_.CreateExclusiveAt(dirFd, name, mode); });
}

FileResult<FileStatus> RetryingFileSystem::LinkStatAt(int dirFd, const std::string& name) {
  return Again([&] { return base_.LinkStatAt(dirFd, name); });
}

FileResult<std::vector<std::string>> RetryingFileSystem::ListDirectoryAt(int dirFd) {
  return Again([&] { return base_.ListDirectoryAt(dirFd); });
}

FileResult<std::string> RetryingFileSystem::ReadLinkAt(int dirFd, const std::string& name) {
  return Again([&] { return base_.ReadLinkAt(dirFd, name); });
}

FileResult<FileSystem::LinkEntry> RetryingFileSystem::ReadLinkEntryAt(int dirFd, const std::string& name) {
  return Again([&] { return base_.ReadLinkEntryAt(dirFd, name); });
}

FileOutcome RetryingFileSystem::RenameAt(int fromDir, const std::string& from, int toDir, const std::string& to) {
  return Again([&] { return base_.RenameAt(fromDir, from, toDir, to); });
}

FileOutcome RetryingFileSystem::LinkAt(int fromDir, const std::string& from, int toDir, const std::string& to) {
  return Again([&] { return base_.LinkAt(fromDir, from, toDir, to); });
}

FileOutcome RetryingFileSystem::UnlinkAt(int dirFd, const std::string& name) {
  // The result of a second round replaces that of the first, so a name found gone by then is
  // reported as ENOENT, whatever failed before.
  FileOutcome removed = Again([&] { return base_.UnlinkAt(dirFd, name); });
  // A removal that failed for another reason than the name being gone is
  // tried once more: what the run made must not stay for a passing fault.
  if (!removed && removed.error().code != ENOENT) removed = Again([&] { return base_.UnlinkAt(dirFd, name); });
  return removed;
}

// With `wait` set, an interrupted wait begins again instead of reaching the caller as a failure.
FileOutcome RetryingFileSystem::Lock(int fd, LockKind kind, bool wait) {
  return Again([&] { return base_.Lock(fd, kind, wait); });
}

FileResult<const uint8_t*> RetryingFileSystem::MapForReading(int fd, std::size_t size) {
  return Again([&] { return base_.MapForReading(fd, size); });
}

FileResult<FileSystem::Identity> RetryingFileSystem::IdentityOf(uint32_t user) {
  return Again([&] { return base_.IdentityOf(user); });
}

FileOutcome RetryingFileSystem::SwitchIdentity(const Identity* who) { return base_.SwitchIdentity(who); }

}  // namespace welkor
