#pragma once
// The FileSystem of a Windows host (HostFileSystem() there), on the
// wide-character calls: paths are taken as UTF-8 and handed over as UTF-16,
// made full and put in the long form ("\\?\") when they are long. Files are
// system handles behind C runtime descriptors in binary mode, shared with
// other programs for reading, writing and deleting.
//
// What differs from POSIX:
// - Windows keeps no owners and permission bits as POSIX does: every file
//   is the user's own (owner 0, UserId() 0), a regular file's bits are 0644,
//   0444 with the read-only attribute (so that a read-only file is refused
//   as a report to replace, as on POSIX), a directory's 0755. ChangeMode
//   sets or clears the read-only attribute; ChangeOwner does nothing.
// - A file that another program holds open without sharing (a sharing
//   violation) or whose bytes it has locked (a lock violation) is tried
//   again for a short while, then fails with EBUSY: a file in use is not
//   absent.
// - Rename replaces an existing target (MoveFileExW, written through).
// - A symbolic link (a reparse point) reads as the full path of the file it
//   finally leads to.
// - Windows has no calls relative to an open directory: the operations "at"
//   a directory join the name to the full path the directory had when it
//   was opened (a directory moved meanwhile is not followed). Syncing an
//   open directory does nothing: renames are written through.
// - A lock is a byte-range lock (LockFileEx) on one byte far past the end
//   of the file: Windows enforces byte-range locks on reads and writes, and
//   that byte is never read or written.
// - A file mapped for reading is a view of a read-only section. While the
//   view is there, Windows refuses to cut the file shorter than the view
//   (ERROR_USER_MAPPED_FILE to whoever tries); writes and growth go on and
//   show in the view. A page that cannot be had (a network drive gone, a
//   failing device, or under wine a file cut by a POSIX program) raises an
//   in-page error or an access violation on a read inside the view: a
//   vectored exception handler then takes the whole view away and puts
//   pages of zeros in its place as they are touched, and MapLost() tells so.

#include "files/file_system.h"

namespace welkor {

class WindowsFileSystem : public FileSystem {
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
  FileOutcome Lock(int fd, LockKind kind, bool wait) override;
  FileResult<const uint8_t*> MapForReading(int fd, std::size_t size) override;
  bool MapLost(const uint8_t* data) override;
  void Unmap(const uint8_t* data, std::size_t size) override;
  uint32_t UserId() override { return 0; }
  bool HasOwners() override { return false; }
  bool ProcessExists(int pid) override;
  bool OnHost() override { return true; }
  const PathSyntax& Syntax() override { return kWindowsPaths; }
};

// The errno value that stands for Windows error `code` (GetLastError()).
int ErrnoFromWindowsError(unsigned long code);

// How long a file in use by another program is waited for.
inline constexpr int kInUseWaitMs = 1000;

}  // namespace welkor
