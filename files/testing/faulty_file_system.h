#pragma once
// A FileSystem that passes every operation on to another one, counts them,
// and makes a chosen one fail: the k-th counted operation fails with an
// errno value, or (a read or a write) moves only part of its bytes. A test
// runs the same work for k = 1, 2, ... until a run ends without reaching k:
//
//   MemoryFileSystem memory;  // ...set up...
//   FaultyFileSystem faulty(memory);
//   faulty.fault = {k, EIO};
//   ...run with `faulty`..., then look at faulty.faultHit()
//
// It can also interrupt every call once (EINTR) before letting it through,
// and it notes whether a file of a protected name (say, one of Allfix's) was
// ever opened for writing, created, renamed or removed.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_system.h"

namespace welkor::testing {

enum class FileOperation {
  Open, CreateExclusive, StatOpen, ReadAt, Write, Sync, ChangeMode, ChangeOwner, Close,
  Stat, LinkStat, ReadLink, ListDirectory, Rename, Unlink,
  OpenDirectory, OpenAt, CreateExclusiveAt, LinkStatAt, ReadLinkAt, RenameAt, LinkAt, UnlinkAt, Lock,
  ListDirectoryAt, OpenDirectoryAt,
};

std::string_view OperationName(FileOperation operation);

struct Fault {
  int64_t at = 0;              // the k-th counted operation since the start, from 1; 0: none
  int error = 0;               // its errno value
  bool shortTransfer = false;  // instead: a read or write of 2 bytes or more moves half
  bool persistent = false;     // every counted operation from the k-th on fails (a full disk)
};

class FaultyFileSystem : public FileSystem {
 public:
  explicit FaultyFileSystem(FileSystem& base) : base_(base) {}

  Fault fault;
  // The operations that count; all when empty.
  std::set<FileOperation> counted;
  // When set, only operations on a file of this name (any directory, any
  // letter case; by path, through a descriptor opened by path, or as the
  // target of a rename) count.
  std::string onlyFile;
  // Each call fails once with EINTR before it is let through on the next.
  bool interruptEveryCall = false;
  // File names (any directory, any letter case) that must never be written.
  std::vector<std::string> protectedNames;
  // When not 0, working as another user is refused with this errno value
  // (as setgroups or setfsuid refuse it), going back is let through; this
  // file system then holds the identity itself.
  int identitySwitchError = 0;

  int64_t operations() const { return count_; }
  bool faultHit() const { return hit_; }
  // The path the k-th counted operation worked on ("" when not known).
  const std::string& faultPath() const { return faultPath_; }
  bool protectedFileWritten() const { return protectedWritten_; }
  // The counted operations in order.
  const std::vector<FileOperation>& log() const { return log_; }

  FileResult<int> Open(const std::string& path, bool write) override;
  FileResult<int> CreateExclusive(const std::string& path, uint32_t mode) override;
  FileResult<FileStatus> StatOpen(int fd) override;
  FileResult<std::size_t> ReadAt(int fd, void* into, std::size_t count, int64_t offset) override;
  FileResult<std::size_t> Write(int fd, const void* from, std::size_t count) override;
  FileOutcome Sync(int fd) override;
  FileOutcome ChangeMode(int fd, uint32_t mode) override;
  FileOutcome ChangeOwner(int fd, uint32_t owner, uint32_t group) override;
  FileOutcome Close(int fd) override;
  FileResult<FileStatus> Stat(const std::string& path) override;
  FileResult<FileStatus> LinkStat(const std::string& path) override;
  FileResult<std::string> ReadLink(const std::string& path) override;
  FileResult<std::vector<std::string>> ListDirectory(const std::string& path) override;
  FileOutcome Rename(const std::string& from, const std::string& to) override;
  FileOutcome Unlink(const std::string& path) override;
  FileResult<int> OpenDirectory(const std::string& path) override;
  FileResult<int> OpenDirectoryAt(int dirFd, const std::string& name) override;
  FileResult<int> OpenAt(int dirFd, const std::string& name, bool write) override;
  FileResult<int> CreateExclusiveAt(int dirFd, const std::string& name, uint32_t mode) override;
  FileResult<FileStatus> LinkStatAt(int dirFd, const std::string& name) override;
  FileResult<std::vector<std::string>> ListDirectoryAt(int dirFd) override;
  FileResult<std::string> ReadLinkAt(int dirFd, const std::string& name) override;
  FileOutcome RenameAt(int fromDir, const std::string& from, int toDir, const std::string& to) override;
  FileOutcome LinkAt(int fromDir, const std::string& from, int toDir, const std::string& to) override;
  FileOutcome UnlinkAt(int dirFd, const std::string& name) override;
  FileOutcome Lock(int fd, LockKind kind, bool wait) override;
  FileResult<LinkEntry> ReadLinkEntryAt(int dirFd, const std::string& name) override;
  uint32_t UserId() override { return base_.UserId(); }
  bool MaySwitchIdentity() override { return base_.MaySwitchIdentity(); }
  FileSystem& IdentityHolder() override {
    return identitySwitchError != 0 ? static_cast<FileSystem&>(*this) : base_.IdentityHolder();
  }
  FileResult<Identity> IdentityOf(uint32_t user) override { return base_.IdentityOf(user); }
  FileOutcome SwitchIdentity(const Identity* who) override {
    if (who != nullptr && identitySwitchError != 0) return FileErrorFrom(identitySwitchError);
    return base_.SwitchIdentity(who);
  }
  bool ProcessExists(int pid) override { return base_.ProcessExists(pid); }
  bool HasOwners() override { return base_.HasOwners(); }
  bool OnHost() override { return base_.OnHost(); }
  const PathSyntax& Syntax() override { return base_.Syntax(); }

 private:
  // The error to give this call instead of doing it, or 0; `shortened` is
  // set when the call should move fewer bytes instead.
  int Injected(FileOperation operation, const std::string& path, bool* shortened = nullptr);
  int Injected(FileOperation operation, int fd, bool* shortened = nullptr);
  void NoteWrite(const std::string& path);
  FileResult<int> Opened(FileResult<int> fd, const std::string& path);
  // The path of `name` in the directory open as `dirFd`.
  std::string PathAt(int dirFd, const std::string& name) const;

  FileSystem& base_;
  int64_t count_ = 0;
  bool hit_ = false;
  std::string faultPath_;
  bool interrupted_ = false;
  bool protectedWritten_ = false;
  std::vector<FileOperation> log_;
  std::map<int, std::string> paths_;  // of the open descriptors
};

}  // namespace welkor::testing
