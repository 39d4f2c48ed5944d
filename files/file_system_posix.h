#pragma once
// The FileSystem of a POSIX host (HostFileSystem() there): each operation is
// the one system call.

#include "files/file_system.h"

namespace welkor {

class PosixFileSystem : public FileSystem {
 public:
  IoResult<int> Open(const std::string& path, bool write) override;
  IoResult<int> CreateExclusive(const std::string& path, uint32_t mode) override;
  IoResult<FileStatus> StatOpen(int fd) override;
  IoResult<std::size_t> ReadAt(int fd, void* into, std::size_t count, int64_t offset) override;
  IoResult<std::size_t> Write(int fd, const void* from, std::size_t count) override;
  int Sync(int fd) override;
  int ChangeMode(int fd, uint32_t mode) override;
  int ChangeOwner(int fd, uint32_t owner, uint32_t group) override;
  int Close(int fd) override;
  IoResult<FileStatus> Stat(const std::string& path) override;
  IoResult<FileStatus> LinkStat(const std::string& path) override;
  IoResult<std::string> ReadLink(const std::string& path) override;
  IoResult<std::vector<std::string>> ListDirectory(const std::string& path) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Unlink(const std::string& path) override;
  IoResult<int> OpenDirectory(const std::string& path) override;
  IoResult<int> OpenDirectoryAt(int dirFd, const std::string& name) override;
  IoResult<int> OpenAt(int dirFd, const std::string& name, bool write) override;
  IoResult<int> CreateExclusiveAt(int dirFd, const std::string& name, uint32_t mode) override;
  IoResult<FileStatus> LinkStatAt(int dirFd, const std::string& name) override;
  IoResult<std::vector<std::string>> ListDirectoryAt(int dirFd) override;
  IoResult<std::string> ReadLinkAt(int dirFd, const std::string& name) override;
  IoResult<LinkEntry> ReadLinkEntryAt(int dirFd, const std::string& name) override;
  int RenameAt(int fromDir, const std::string& from, int toDir, const std::string& to) override;
  int LinkAt(int fromDir, const std::string& from, int toDir, const std::string& to) override;
  int UnlinkAt(int dirFd, const std::string& name) override;
  int Lock(int fd, LockKind kind, bool wait) override;
  int Access(const std::string& path, int mode) override;
  AclWriters WritersByAcl(int dirFd) override;
  uint32_t UserId() override;
  bool MaySwitchIdentity() override;
  IoResult<Identity> IdentityOf(uint32_t user) override;
  int SwitchIdentity(const Identity* who) override;
  bool ProcessExists(int pid) override;
  void StartWriteBack(int fd, int64_t offset, int64_t length) override;
  void ReserveSpace(int fd, int64_t offset, int64_t length) override;
  void ReleaseReserve(int fd, int64_t size) override;
  void DropCachedPagesAt(int dirFd, const std::string& name, const FileStatus& expected) override;
  IoResult<const uint8_t*> MapForReading(int fd, std::size_t size) override;
  bool MapLost(const uint8_t* data) override;
  void Unmap(const uint8_t* data, std::size_t size) override;
  bool OnHost() override { return true; }
  const PathSyntax& Syntax() override { return kPosixPaths; }
};

}  // namespace welkor
