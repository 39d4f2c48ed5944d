#pragma once
// A FileSystem held in memory, for tests: directories, regular files,
// symbolic links and FIFOs, with owners, permission bits, a umask, time
// stamps that change with every change, and an optional limit on the bytes
// that can be written. Paths are host paths of `syntax`, POSIX's or
// Windows's; a relative one starts at the root. With Windows's, a drive
// "C:" is a directory at the top ("C:NAME" starts at the drive's current
// directory, its root unless `driveDirectories` says otherwise), a share "\\server\share" is the directories "server" and "share" there,
// and names are found in any letter case.
//
// Permissions are checked as the system would for `user` and `group` (user 0
// passes every check but the search bit of a file), so tests can play a
// sysop, another user or root.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_system.h"

namespace welkor::testing {

class MemoryFileSystem : public FileSystem {
 public:
  MemoryFileSystem();
  ~MemoryFileSystem() override;

  // Who the process runs as, its umask and the other processes that exist.
  uint32_t user = 1000;
  uint32_t group = 1000;
  uint32_t umask = 022;
  std::set<int> runningProcesses;
  // Bytes that writes may still add before they fail with ENOSPC.
  int64_t spaceLeft = INT64_MAX;
  // How paths are spelt.
  PathSyntax syntax = kPosixPaths;
  // A file system that cannot keep owners or permission bits (FAT, a share
  // that squashes owners): ChangeOwner, ChangeMode and LinkAt fail with
  // these errno values when they are not 0.
  int ownerChangeError = 0;
  int modeChangeError = 0;
  int linkError = 0;
  // With drives: each drive's current directory below its root, by drive
  // in capitals ({"C:", "FIDO\\ALLFIX"}).
  std::map<std::string, std::string> driveDirectories;

  // Setting up and looking at, without permission checks. Missing parent
  // directories are made; an existing entry of the name is replaced. Owners
  // are `user` and `group` unless changed.
  void AddDirectory(std::string_view path, uint32_t mode = 0755);
  void AddFile(std::string_view path, std::string_view bytes, uint32_t mode = 0644);
  void AddSymlink(std::string_view path, std::string_view target);
  void AddFifo(std::string_view path);
  void SetOwner(std::string_view path, uint32_t owner, uint32_t group);  // the entry itself
  void SetMode(std::string_view path, uint32_t mode);
  void Remove(std::string_view path);
  // The bytes of the regular file `path` leads to; nothing when there is none.
  std::optional<std::string> Contents(std::string_view path) const;
  // The status of the entry itself (not followed).
  std::optional<FileStatus> Status(std::string_view path) const;
  // The names in a directory, in byte order.
  std::vector<std::string> Names(std::string_view dir) const;
  int OpenDescriptors() const { return static_cast<int>(open_.size()); }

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
  FileResult<std::vector<std::string>> ListDirectoryAt(int dirFd) override;
  FileOutcome Rename(const std::string& from, const std::string& to) override;
  FileOutcome Unlink(const std::string& path) override;
  FileResult<int> OpenDirectory(const std::string& path) override;
  FileResult<int> OpenDirectoryAt(int dirFd, const std::string& name) override;
  FileResult<int> OpenAt(int dirFd, const std::string& name, bool write) override;
  FileResult<int> CreateExclusiveAt(int dirFd, const std::string& name, uint32_t mode) override;
  FileResult<FileStatus> LinkStatAt(int dirFd, const std::string& name) override;
  FileResult<std::string> ReadLinkAt(int dirFd, const std::string& name) override;
  FileOutcome RenameAt(int fromDir, const std::string& from, int toDir, const std::string& to) override;
  FileOutcome LinkAt(int fromDir, const std::string& from, int toDir, const std::string& to) override;
  FileOutcome UnlinkAt(int dirFd, const std::string& name) override;
  // Each descriptor holds its own locks, as another process would: a test
  // plays one by opening and locking a file itself. A lock that would be
  // waited for gives EDEADLK (nothing else runs to release it).
  FileOutcome Lock(int fd, LockKind kind, bool wait) override;
  uint32_t UserId() override { return own_ ? own_->user : user; }
  // Root may work as any user; `user` and `group` are then that user's
  // while the switch lasts. Users' groups as the host would know them, by
  // user (a user not listed has the group of its own number and no other).
  std::map<uint32_t, std::vector<uint32_t>> userGroups;
  bool MaySwitchIdentity() override { return UserId() == 0; }
  FileResult<Identity> IdentityOf(uint32_t user) override;
  FileOutcome SwitchIdentity(const Identity* who) override;
  // The identities switched to, in order (for tests).
  std::vector<uint32_t> switchedTo;
  bool ProcessExists(int pid) override;
  bool OnHost() override { return false; }
  const PathSyntax& Syntax() override { return syntax; }

  struct Node;

 private:
  struct Found;
  struct OpenFile {
    std::shared_ptr<Node> node;
    bool write = false;
    int lock = 0;  // 0, or 1 (shared) or 2 (exclusive)
  };
  // The directory open as `dirFd` and its entry `name` (spelt as given, or
  // in any case when names are found so), or an errno value.
  struct AtEntry {
    std::shared_ptr<Node> dir;
    std::string name;
    std::shared_ptr<Node> node;  // null when there is none
    int error = 0;
  };
  AtEntry EntryAt(int dirFd, const std::string& name) const;
  // Whether the entry `node` may be removed or replaced from `dir`: write
  // and search on the directory, and in a sticky one also ownership.
  int MayRemove(const Node& dir, const Node& node) const;

  std::deque<std::string> Components(std::string_view path) const;
  // The entry of `name` in `dir`: its own spelling first, any letter case
  // when names are found so.
  std::string EntryName(const Node& dir, const std::string& name) const;
  Found Resolve(std::string_view path, bool followLast, bool checked) const;
  std::shared_ptr<Node> MakeNode(FileKind kind, uint32_t mode);
  void Touch(Node& node);
  std::shared_ptr<Node> Place(std::string_view path, std::shared_ptr<Node> node);
  bool Allowed(const Node& node, uint32_t want) const;
  FileResult<std::vector<std::string>> NamesIn(const Node& dir) const;

  std::optional<Identity> own_;     // the process's own, while working as another user
  std::vector<uint32_t> groups_;    // the supplementary groups of the one worked as
  std::shared_ptr<Node> root_;
  std::map<int, OpenFile> open_;
  int nextFd_ = 3;
  uint64_t nextInode_ = 1;
  int64_t clockNs_ = 1'000'000'000'000;  // long past: no listing is taken for recent
};

}  // namespace welkor::testing
