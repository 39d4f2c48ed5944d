#pragma once
// The one place where interrupted calls are made again and short transfers
// continued: a FileSystem that passes every operation on to another one,
// calling it again while it fails with EINTR (a thousand times at most, so
// that nothing can keep a run waiting for ever), continuing a read until it
// has every byte asked for or meets the end, and a write until every byte
// is written. Everything in files/ reaches the file system through one
// (NameCache holds it), so no caller handles either; the fault wrapper of
// the tests goes beneath it, so that injected EINTR and short transfers are
// met here. Close is passed on once: a descriptor is released even when
// its close is interrupted. A removal by UnlinkAt that fails for another
// reason than the name being gone is made once more, so that a passing
// fault does not leave behind what the run made.

#include "files/file_system.h"

namespace welkor {

class RetryingFileSystem : public FileSystem {
 public:
  explicit RetryingFileSystem(FileSystem& base) : base_(base) {}

  FileSystem& base() { return base_; }

  FileResult<int> Open(const std::string& path, bool write) override;
  FileResult<int> CreateExclusive(const std::string& path, uint32_t mode) override;
  FileResult<FileStatus> StatOpen(int fd) override;
  // Every byte asked for, fewer only at the end, or the error that stopped
  // it.
  FileResult<std::size_t> ReadAt(int fd, void* into, std::size_t count, int64_t offset) override;
  // Every byte, or the error (EIO after a thousand writes in a row that
  // moved nothing).
  FileResult<std::size_t> Write(int fd, const void* from, std::size_t count) override;
  FileOutcome Sync(int fd) override;
  FileOutcome ChangeMode(int fd, uint32_t mode) override;
  FileOutcome ChangeOwner(int fd, uint32_t owner, uint32_t group) override;
  FileOutcome Close(int fd) override { return base_.Close(fd); }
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
  FileResult<LinkEntry> ReadLinkEntryAt(int dirFd, const std::string& name) override;
  FileOutcome RenameAt(int fromDir, const std::string& from, int toDir, const std::string& to) override;
  FileOutcome LinkAt(int fromDir, const std::string& from, int toDir, const std::string& to) override;
  FileOutcome UnlinkAt(int dirFd, const std::string& name) override;
  FileOutcome Lock(int fd, LockKind kind, bool wait) override;
  void StartWriteBack(int fd, int64_t offset, int64_t length) override { base_.StartWriteBack(fd, offset, length); }
  void ReserveSpace(int fd, int64_t offset, int64_t length) override { base_.ReserveSpace(fd, offset, length); }
  void ReleaseReserve(int fd, int64_t size) override { base_.ReleaseReserve(fd, size); }
  void DropCachedPagesAt(int dirFd, const std::string& name, const FileStatus& expected) override {
    base_.DropCachedPagesAt(dirFd, name, expected);
  }
  AclWriters WritersByAcl(int dirFd) override { return base_.WritersByAcl(dirFd); }
  FileResult<const uint8_t*> MapForReading(int fd, std::size_t size) override;
  bool MapLost(const uint8_t* data) override { return base_.MapLost(data); }
  void Unmap(const uint8_t* data, std::size_t size) override { base_.Unmap(data, size); }
  uint32_t UserId() override { return base_.UserId(); }
  bool MaySwitchIdentity() override { return base_.MaySwitchIdentity(); }
  FileSystem& IdentityHolder() override { return base_.IdentityHolder(); }
  FileResult<Identity> IdentityOf(uint32_t user) override;
  FileOutcome SwitchIdentity(const Identity* who) override;
  bool ProcessExists(int pid) override { return base_.ProcessExists(pid); }
  bool HasOwners() override { return base_.HasOwners(); }
  bool OnHost() override { return base_.OnHost(); }
  const PathSyntax& Syntax() override { return base_.Syntax(); }

 private:
  FileSystem& base_;
};

}  // namespace welkor
