/*
 * Passes the file calls through Injected(), which counts them and says whether one fails, before
 * they reach the wrapped file system. An injected error keeps the call from the base, except in
 * Close(), which goes through regardless. Calls on a descriptor carry no path, so the opening
 * calls note theirs in paths_ through Opened(), PathAt() builds on it for names in a directory,
 * and Close() drops it. Calls that change a name go to NoteWrite() first, so that the attempt is
 * noted even when it is then made to fail.
 */
#include "files/testing/faulty_file_system.h"

#include <cerrno>

#include "textutil/strings.h"

namespace welkor::testing {

// The switch has no default, so that a compiler can warn of an operation without a name here; the
// "?" is for a value outside the enum.
std::string_view OperationName(FileOperation operation) {
  switch (operation) {
    case FileOperation::Open: return "open";
    case FileOperation::CreateExclusive: return "create";
    case FileOperation::StatOpen: return "fstat";
    case FileOperation::ReadAt: return "read";
    case FileOperation::Write: return "write";
    case FileOperation::Sync: return "sync";
    case FileOperation::ChangeMode: return "chmod";
    case FileOperation::ChangeOwner: return "chown";
    case FileOperation::Close: return "close";
    case FileOperation::Stat: return "stat";
    case FileOperation::LinkStat: return "lstat";
    case FileOperation::ReadLink: return "readlink";
    case FileOperation::ListDirectory: return "list";
    case FileOperation::Rename: return "rename";
    case FileOperation::Unlink: return "unlink";
    case FileOperation::OpenDirectory: return "opendir";
    case FileOperation::OpenAt: return "openat";
    case FileOperation::OpenDirectoryAt: return "opendirat";
    case FileOperation::CreateExclusiveAt: return "createat";
    case FileOperation::LinkStatAt: return "fstatat";
    case FileOperation::ReadLinkAt: return "readlinkat";
    case FileOperation::RenameAt: return "renameat";
    case FileOperation::LinkAt: return "linkat";
    case FileOperation::UnlinkAt: return "unlinkat";
    case FileOperation::Lock: return "lock";
    case FileOperation::ListDirectoryAt: return "listat";
  }
  return "?";
}

namespace {
// Drops the directory and the letter case: "/af/Setup.Fix" gives "SETUP.FIX". Without a slash
// rfind() gives npos, npos + 1 wraps to 0, and the whole path is taken.
std::string FileNameOf(const std::string& path) { return UpperCopy(path.substr(path.rfind('/') + 1)); }
}  // namespace

// A descriptor not in paths_ gets an empty path; its call still counts unless onlyFile is set.
int FaultyFileSystem::Injected(FileOperation operation, int fd, bool* shortened) {
  const auto path = paths_.find(fd);
  return Injected(operation, path == paths_.end() ? std::string() : path->second, shortened);
}

FileResult<int> FaultyFileSystem::Opened(FileResult<int> fd, const std::string& path) {
  if (fd) paths_[*fd] = path;
  return fd;
}

int FaultyFileSystem::Injected(FileOperation operation, const std::string& path, bool* shortened) {
  // The interruption comes before the counting, so an interrupted call is neither counted nor
  // logged and k means the same with it and without. One flag serves all calls: they alternate
  // between EINTR and going through, whatever operation or file they are for.
  if (interruptEveryCall) {
    interrupted_ = !interrupted_;
    if (interrupted_) return EINTR;
  }
  if (!counted.empty() && counted.count(operation) == 0) return 0;
  if (!onlyFile.empty() && FileNameOf(path) != UpperCopy(onlyFile)) return 0;
  ++count_;
  log_.push_back(operation);
  if (count_ == fault.at) faultPath_ = path;
  // With fault.at = 3, calls 1 and 2 go through and call 3 fails; call 4 and later ones fail only
  // when persistent.
  if (fault.at <= 0 || count_ < fault.at || (count_ > fault.at && !fault.persistent)) return 0;
  if (fault.shortTransfer) {
    // hit_ is left to ReadAt() and Write(), which know whether the count can be halved. Other
    // operations pass no `shortened` and go through unharmed.
    if (shortened != nullptr) *shortened = true;
    return 0;
  }
  hit_ = true;
  return fault.error;
}

// The flag stays set once a protected name was seen; nothing here clears it.
void FaultyFileSystem::NoteWrite(const std::string& path) {
  const std::string name = FileNameOf(path);
  for (const std::string& protectedName : protectedNames) {
    if (UpperCopy(protectedName) == name) protectedWritten_ = true;
  }
}

FileResult<int> FaultyFileSystem::Open(const std::string& path, bool write) {
  if (write) NoteWrite(path);
  if (const int error = Injected(FileOperation::Open, path)) return FileErrorFrom(error);
  return Opened(base_.Open(path, write), path);
}

FileResult<int> FaultyFileSystem::CreateExclusive(const std::string& path, uint32_t mode) {
  NoteWrite(path);
  if (const int error = Injected(FileOperation::CreateExclusive, path)) return FileErrorFrom(error);
  return Opened(base_.CreateExclusive(path, mode), path);
}

FileResult<FileStatus> FaultyFileSystem::StatOpen(int fd) {
  if (const int error = Injected(FileOperation::StatOpen, fd)) return FileErrorFrom(error);
  return base_.StatOpen(fd);
}

FileResult<std::size_t> FaultyFileSystem::ReadAt(int fd, void* into, std::size_t count, int64_t offset) {
  bool shortened = false;
  if (const int error = Injected(FileOperation::ReadAt, fd, &shortened)) return FileErrorFrom(error);
  // Half rounds down, so 5 bytes become 2. A count of 0 or 1 is left alone and is not a hit:
  // halving 1 would give 0, which a caller takes for the end of the file.
  if (shortened && count >= 2) {
    count /= 2;
    hit_ = true;
  }
  return base_.ReadAt(fd, into, count, offset);
}

FileResult<std::size_t> FaultyFileSystem::Write(int fd, const void* from, std::size_t count) {
  bool shortened = false;
  if (const int error = Injected(FileOperation::Write, fd, &shortened)) return FileErrorFrom(error);
  // As in ReadAt(); the base gets the first half, and the caller has to write the rest itself.
  if (shortened && count >= 2) {
    count /= 2;
    hit_ = true;
  }
  return base_.Write(fd, from, count);
}

FileOutcome FaultyFileSystem::Sync(int fd) {
  if (const int error = Injected(FileOperation::Sync, fd)) return FileErrorFrom(error);
  return base_.Sync(fd);
}

FileOutcome FaultyFileSystem::ChangeMode(int fd, uint32_t mode) {
  if (const int error = Injected(FileOperation::ChangeMode, fd)) return FileErrorFrom(error);
  return base_.ChangeMode(fd, mode);
}

FileOutcome FaultyFileSystem::ChangeOwner(int fd, uint32_t owner, uint32_t group) {
  if (const int error = Injected(FileOperation::ChangeOwner, fd)) return FileErrorFrom(error);
  return base_.ChangeOwner(fd, owner, group);
}

FileOutcome FaultyFileSystem::Close(int fd) {
  // The descriptor is released whatever close says.
  const int error = Injected(FileOperation::Close, fd);
  // This comes after Injected(), which needs the path, and before the number can be given out
  // again, when an old path would stand for the wrong file.
  paths_.erase(fd);
  FileOutcome closed = base_.Close(fd);
  // The injected error hides what the base said. After an EINTR the descriptor is gone as well, so
  // repeating the close would act on a number already released.
  if (error != 0) return FileErrorFrom(error);
  return closed;
}

FileResult<FileStatus> FaultyFileSystem::Stat(const std::string& path) {
  if (const int error = Injected(FileOperation::Stat, path)) return FileErrorFrom(error);
  return base_.Stat(path);
}

FileResult<FileStatus> FaultyFileSystem::LinkStat(const std::string& path) {
  if (const int error = Injected(FileOperation::LinkStat, path)) return FileErrorFrom(error);
  return base_.LinkStat(path);
}

FileResult<std::string> FaultyFileSystem::ReadLink(const std::string& path) {
  if (const int error = Injected(FileOperation::ReadLink, path)) return FileErrorFrom(error);
  return base_.ReadLink(path);
}

FileResult<std::vector<std::string>> FaultyFileSystem::ListDirectory(const std::string& path) {
  if (const int error = Injected(FileOperation::ListDirectory, path)) {
    return FileErrorFrom(error);
  }
  return base_.ListDirectory(path);
}

FileOutcome FaultyFileSystem::Rename(const std::string& from, const std::string& to) {
  // Both names are noted, since the old one disappears and the new one may be replaced.
  NoteWrite(from);
  NoteWrite(to);
  if (const int error = Injected(FileOperation::Rename, to)) return FileErrorFrom(error);
  return base_.Rename(from, to);
}

FileOutcome FaultyFileSystem::Unlink(const std::string& path) {
  NoteWrite(path);
  if (const int error = Injected(FileOperation::Unlink, path)) return FileErrorFrom(error);
  return base_.Unlink(path);
}

// With dirFd open as "/af", the name "x" gives "/af/x"; with "/" it gives "/x" without a second
// slash. An unknown directory also gives "/x", so the file name that onlyFile and protectedNames
// compare is right even then.
std::string FaultyFileSystem::PathAt(int dirFd, const std::string& name) const {
  const auto dir = paths_.find(dirFd);
  const std::string path = dir == paths_.end() ? std::string() : dir->second;
  return (!path.empty() && path.back() == '/' ? path : path + "/") + name;
}

FileResult<int> FaultyFileSystem::OpenDirectory(const std::string& path) {
  if (const int error = Injected(FileOperation::OpenDirectory, path)) return FileErrorFrom(error);
  return Opened(base_.OpenDirectory(path), path);
}

FileResult<int> FaultyFileSystem::OpenDirectoryAt(int dirFd, const std::string& name) {
  const std::string path = PathAt(dirFd, name);
  if (const int error = Injected(FileOperation::OpenDirectoryAt, path)) return FileErrorFrom(error);
  return Opened(base_.OpenDirectoryAt(dirFd, name), path);
}

FileResult<int> FaultyFileSystem::OpenAt(int dirFd, const std::string& name, bool write) {
  const std::string path = PathAt(dirFd, name);
  if (write) NoteWrite(path);
  if (const int error = Injected(FileOperation::OpenAt, path)) return FileErrorFrom(error);
  return Opened(base_.OpenAt(dirFd, name, write), path);
}

FileResult<int> FaultyFileSystem::CreateExclusiveAt(int dirFd, const std::string& name, uint32_t mode) {
  const std::string path = PathAt(dirFd, name);
  NoteWrite(path);
  if (const int error = Injected(FileOperation::CreateExclusiveAt, path)) return FileErrorFrom(error);
  return Opened(base_.CreateExclusiveAt(dirFd, name, mode), path);
}

FileResult<std::vector<std::string>> FaultyFileSystem::ListDirectoryAt(int dirFd) {
  const auto dir = paths_.find(dirFd);
  // The path is the directory's own, so onlyFile is matched against the directory's last
  // component, not against the names in it.
  if (const int error = Injected(FileOperation::ListDirectoryAt, dir == paths_.end() ? std::string() : dir->second)) {
    return FileErrorFrom(error);
  }
  return base_.ListDirectoryAt(dirFd);
}

FileResult<FileStatus> FaultyFileSystem::LinkStatAt(int dirFd, const std::string& name) {
  if (const int error = Injected(FileOperation::LinkStatAt, PathAt(dirFd, name))) return FileErrorFrom(error);
  return base_.LinkStatAt(dirFd, name);
}

FileResult<FileSystem::LinkEntry> FaultyFileSystem::ReadLinkEntryAt(int dirFd, const std::string& name) {
  // Counted and logged as ReadLinkAt, the same as the call below, so the log cannot tell the two
  // apart.
  if (const int error = Injected(FileOperation::ReadLinkAt, PathAt(dirFd, name))) return FileErrorFrom(error);
  return base_.ReadLinkEntryAt(dirFd, name);
}

FileResult<std::string> FaultyFileSystem::ReadLinkAt(int dirFd, const std::string& name) {
  if (const int error = Injected(FileOperation::ReadLinkAt, PathAt(dirFd, name))) {
    return FileErrorFrom(error);
  }
  return base_.ReadLinkAt(dirFd, name);
}

FileOutcome FaultyFileSystem::RenameAt(int fromDir, const std::string& from, int toDir, const std::string& to) {
  NoteWrite(PathAt(fromDir, from));
  NoteWrite(PathAt(toDir, to));
  if (const int error = Injected(FileOperation::RenameAt, PathAt(toDir, to))) return FileErrorFrom(error);
  return base_.RenameAt(fromDir, from, toDir, to);
}

FileOutcome FaultyFileSystem::LinkAt(int fromDir, const std::string& from, int toDir, const std::string& to) {
  // The source keeps its name, so the new name alone is noted. The fault goes by the source here,
  // unlike in RenameAt(): onlyFile has to name the file being linked.
  NoteWrite(PathAt(toDir, to));
  if (const int error = Injected(FileOperation::LinkAt, PathAt(fromDir, from))) return FileErrorFrom(error);
  return base_.LinkAt(fromDir, from, toDir, to);
}

FileOutcome FaultyFileSystem::UnlinkAt(int dirFd, const std::string& name) {
  NoteWrite(PathAt(dirFd, name));
  if (const int error = Injected(FileOperation::UnlinkAt, PathAt(dirFd, name))) return FileErrorFrom(error);
  return base_.UnlinkAt(dirFd, name);
}

FileOutcome FaultyFileSystem::Lock(int fd, LockKind kind, bool wait) {
  // Goes by the path the descriptor was opened by, even if the file was renamed since.
  if (const int error = Injected(FileOperation::Lock, fd)) return FileErrorFrom(error);
  return base_.Lock(fd, kind, wait);
}

}  // namespace welkor::testing
