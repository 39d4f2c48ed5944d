/*
 * Reaches files, directories, locks, mappings and processes of a POSIX host behind the FileSystem
 * interface. An operation names its target by path, by open descriptor, or by a name within a
 * directory descriptor. The class adds no data members: descriptors and mappings are held by the
 * caller, who gives them back through Close and Unmap.
 */
#pragma once
// The FileSystem of a POSIX host (HostFileSystem() there): each operation is
// the one system call.

#include "files/file_system.h"

namespace welkor {

// Not final: a test overrides RenameAt to raise SIGTERM between the two renames of a commit.
class PosixFileSystem : public FileSystem {
 public:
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
  FileResult<LinkEntry> ReadLinkEntryAt(int dirFd, const std::string& name) override;
  FileOutcome RenameAt(int fromDir, const std::string& from, int toDir, const std::string& to) override;
  FileOutcome LinkAt(int fromDir, const std::string& from, int toDir, const std::string& to) override;
  FileOutcome UnlinkAt(int dirFd, const std::string& name) override;
  // The lock counts across processes, so a leftover temporary file still being written can be told
  // from an abandoned one.
  FileOutcome Lock(int fd, LockKind kind, bool wait) override;
  AclWriters WritersByAcl(int dirFd) override;
  uint32_t UserId() override;
  bool MaySwitchIdentity() override;
  FileResult<Identity> IdentityOf(uint32_t user) override;
  FileOutcome SwitchIdentity(const Identity* who) override;
  // True for another user's process too, such as pid 1; false once the process has ended and been
  // waited for.
  bool ProcessExists(int pid) override;
  void StartWriteBack(int fd, int64_t offset, int64_t length) override;
  // Returns nothing, so callers learn of a full disk or a size limit from their writes, not from
  // here.
  void ReserveSpace(int fd, int64_t offset, int64_t length) override;
  // Gives back what was reserved past `size`: 40000 lines of 80 bytes end at 3200000.
  void ReleaseReserve(int fd, int64_t size) override;
  void DropCachedPagesAt(int dirFd, const std::string& name, const FileStatus& expected) override;
  FileResult<const uint8_t*> MapForReading(int fd, std::size_t size) override;
  // Takes the address MapForReading returned, so ask before Unmap.
  bool MapLost(const uint8_t* data) override;
  void Unmap(const uint8_t* data, std::size_t size) override;
  bool OnHost() override { return true; }
  const PathSyntax& Syntax() override { return kPosixPaths; }
};

}  // namespace welkor
