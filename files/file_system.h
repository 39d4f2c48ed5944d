#pragma once
// The host's file operations that a run needs, behind one small interface:
// the real file system (HostFileSystem(), one per host platform), an
// in-memory one for tests and a wrapper that makes chosen operations fail
// (files/testing/).
//
// Each operation is one system call's worth of work and reports its outcome
// as a value: a FileResult, the value or the FileError of the failure (its
// kind as MeansAbsent says, and its errno value). An operation may fail with
// EINTR and a read or write may move fewer bytes than asked; one wrapper,
// RetryingFileSystem (retrying_file_system.h), calls again and continues,
// and everything in files/ goes through it, so an implementation need not.
// Paths are host paths, spelt as the file system's Syntax() says.

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "files/path_syntax.h"

namespace welkor {

// How a failed open, status or listing counts for a file that a run reads:
// a name that does not exist, may not be read or names no regular file
// (ENOENT, ENOTDIR, EACCES, EPERM, a name too long, a loop of links, a
// directory or a device without a driver) is simply absent; anything else
// (EIO, EMFILE, ENFILE, ENOMEM, ...) is an I/O error.
bool MeansAbsent(int error);

// Why a file could not be had.
enum class FileErrorKind {
  NotFound,        // absent, or may not be read
  NotRegularFile,  // a directory, a FIFO, a device...
  Refused,         // may not be replaced (read-only, or a link not trusted)
  IoError,         // the host failed
  Unsafe,          // a link or file that another user could have put on the way
                   // leads where that user may not go (safe_path.h)
  LockHeld,        // another run holds the reports' directory (report_lock.h)
  ElsewhereNamed,  // a report named in another directory than the one opened
};

struct FileError {
  FileErrorKind kind = FileErrorKind::NotFound;
  int code = 0;  // the errno value (ENOENT when a listing lacked the name)
  // Why, for a message, when the failure has more to tell than its errno
  // value: the entry that the rule refused, its owner, its directory and
  // who may write it (entry_control.h), or the link and where it leads.
  std::string detail{};
  // What failed, as the caller named it (a report: its name as the run
  // gives it), when that is not plain from where the error came from.
  std::string path{};
};

// NotFound or IoError, as MeansAbsent says.
FileError FileErrorFrom(int error);

// Whether a file that a run needs could not be had for a reason that ends
// the run (an I/O error, an unsafe link or file) rather than by being
// absent or of the wrong kind.
bool EndsTheRun(const FileError& error);

// A value, or the FileError that kept it from being had. Only a failure
// carries a FileError, so a value costs nothing more than itself.
template <typename T>
class FileResult {
 public:
  FileResult(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  FileResult(FileError error) : state_(std::in_place_index<1>, std::move(error)) {}

  explicit operator bool() const { return state_.index() == 0; }
  T& operator*() { return *std::get_if<0>(&state_); }
  const T& operator*() const { return *std::get_if<0>(&state_); }
  T* operator->() { return std::get_if<0>(&state_); }
  const T* operator->() const { return std::get_if<0>(&state_); }
  // The failure; a FileError of no errno value for a value.
  const FileError& error() const {
    static const FileError none{FileErrorKind::IoError, 0};
    const FileError* failure = std::get_if<1>(&state_);
    return failure != nullptr ? *failure : none;
  }

 private:
  std::variant<T, FileError> state_;
};

// The value of an operation that gives nothing but its outcome.
struct Done {};
using FileOutcome = FileResult<Done>;

enum class FileKind { Regular, Directory, SymbolicLink, Other };

// Permission bits of FileStatus::mode and of new files: read, write and
// search for the owner, the group and others, as 0777 spells them.
inline constexpr uint32_t kOwnerWrite = 0200;

struct FileStatus {
  FileKind kind = FileKind::Other;
  uint32_t mode = 0;  // the permission bits (07777)
  uint32_t owner = 0;
  uint32_t group = 0;
  int64_t size = 0;
  uint32_t links = 1;  // the names the file has (hard links)
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t modifiedNs = 0;  // time stamps in nanoseconds since 1970
  int64_t changedNs = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens a file for reading only (or, with `write`, for reading and
  // writing) and gives its descriptor. Never waits for a writer (a FIFO),
  // never makes a terminal the controlling one.
  virtual FileResult<int> Open(const std::string& path, bool write) = 0;
  // Creates a new file exclusively (EEXIST when the name is taken, also by a
  // symbolic link) for writing, with `mode` under the umask.
  virtual FileResult<int> CreateExclusive(const std::string& path, uint32_t mode) = 0;
  virtual FileResult<FileStatus> StatOpen(int fd) = 0;
  // Up to `count` bytes from byte `offset`; 0 at or past the end.
  virtual FileResult<std::size_t> ReadAt(int fd, void* into, std::size_t count, int64_t offset) = 0;
  // Up to `count` bytes at the end of what was written so far.
  virtual FileResult<std::size_t> Write(int fd, const void* from, std::size_t count) = 0;
  virtual FileOutcome Sync(int fd) = 0;
  virtual FileOutcome ChangeMode(int fd, uint32_t mode) = 0;
  // Owner and group; kKeepId leaves one as it is.
  static constexpr uint32_t kKeepId = UINT32_MAX;
  virtual FileOutcome ChangeOwner(int fd, uint32_t owner, uint32_t group) = 0;
  // Releases the descriptor whatever the outcome.
  virtual FileOutcome Close(int fd) = 0;

  // The status of what `path` names, following symbolic links (Stat) or not
  // (LinkStat).
  virtual FileResult<FileStatus> Stat(const std::string& path) = 0;
  virtual FileResult<FileStatus> LinkStat(const std::string& path) = 0;
  virtual FileResult<std::string> ReadLink(const std::string& path) = 0;
  // The names in a directory, without "." and "..", in no particular order.
  virtual FileResult<std::vector<std::string>> ListDirectory(const std::string& path) = 0;
  virtual FileOutcome Rename(const std::string& from, const std::string& to) = 0;
  virtual FileOutcome Unlink(const std::string& path) = 0;

  // Working relative to a directory opened once: a directory moved or
  // replaced by a link meanwhile is never written through, and what was made
  // in it is found there again. `name` is one component, spelt as on disk;
  // a symbolic link of that name is never followed (ELOOP where one would
  // be opened).
  //
  // Opens the directory `path` names (links on the way followed), for the
  // operations below and for Sync; released with Close.
  virtual FileResult<int> OpenDirectory(const std::string& path) = 0;
  // Opens the directory `name` in `dirFd` ("." and ".." are no names here),
  // as OpenDirectory does.
  virtual FileResult<int> OpenDirectoryAt(int dirFd, const std::string& name) = 0;
  // Opens the existing regular file or FIFO `name`, as Open does.
  virtual FileResult<int> OpenAt(int dirFd, const std::string& name, bool write) = 0;
  // Creates `name` exclusively, as CreateExclusive does.
  virtual FileResult<int> CreateExclusiveAt(int dirFd, const std::string& name, uint32_t mode) = 0;
  // The status of the entry itself (a link is not followed).
  virtual FileResult<FileStatus> LinkStatAt(int dirFd, const std::string& name) = 0;
  // The names in the open directory itself, as ListDirectory gives them.
  virtual FileResult<std::vector<std::string>> ListDirectoryAt(int dirFd) = 0;
  virtual FileResult<std::string> ReadLinkAt(int dirFd, const std::string& name) = 0;
  // The symbolic link `name` in `dirFd`, its status and its text, both
  // taken from the one link that was there (EINVAL when the entry is no
  // link). Where the host cannot open a link itself, from LinkStatAt and
  // ReadLinkAt.
  struct LinkEntry {
    FileStatus status;
    std::string target;
  };
  virtual FileResult<LinkEntry> ReadLinkEntryAt(int dirFd, const std::string& name);
  // Renames `from` in `fromDir` to `to` in `toDir`, replacing a file there.
  virtual FileOutcome RenameAt(int fromDir, const std::string& from, int toDir, const std::string& to) = 0;
  // Makes `to` in `toDir` a second name (a hard link) of the file `from`;
  // EEXIST when `to` is taken. File systems without links refuse (EPERM,
  // EOPNOTSUPP, ENOSYS, EMLINK).
  virtual FileOutcome LinkAt(int fromDir, const std::string& from, int toDir, const std::string& to) = 0;
  virtual FileOutcome UnlinkAt(int dirFd, const std::string& name) = 0;

  // An advisory lock on the open file `fd`, held by that open file (not by
  // the process: a process in another pid namespace or on another host
  // holds its own) until it is closed. Exclusive locks exclude every other
  // lock, shared ones only exclusive ones. Without `wait` a lock held by
  // another open file gives EWOULDBLOCK; with it the call waits. A file
  // system without locks gives ENOLCK, EOPNOTSUPP, ENOSYS or EINVAL (or
  // EBADF when it needs the file open for writing).
  enum class LockKind { Exclusive, Shared };
  virtual FileOutcome Lock(int fd, LockKind kind, bool wait) = 0;

  // Who besides its owner an access ACL lets write the open directory
  // `dirFd`, its mask applied (where a directory has one, the group bits of
  // its mode are that mask, not its group's own right). For messages only;
  // nothing where the directory has no ACL or the host none (the default).
  struct AclWriters {
    bool present = false;      // the directory has an extended access ACL
    bool owningGroup = false;  // its own group may write
    std::vector<uint32_t> users;
    std::vector<uint32_t> groups;
  };
  virtual AclWriters WritersByAcl(int dirFd) {
    (void)dirFd;
    return {};
  }

  // Starts writing `length` bytes of `fd` from `offset` to the device
  // without waiting for them, so that a later Sync has little left to do;
  // a hint, without an outcome. Nothing where the host has no such call
  // (the default).
  virtual void StartWriteBack(int fd, int64_t offset, int64_t length) {
    (void)fd;
    (void)offset;
    (void)length;
  }

  // Sets aside the disk blocks for `length` bytes of `fd` from `offset`, at
  // or beyond its end, without changing its size, so that writing there
  // later finds its room at once; a hint, without an outcome. What is set
  // aside beyond the end stays with the file until ReleaseReserve. Nothing
  // where the host has no such call (the default).
  virtual void ReserveSpace(int fd, int64_t offset, int64_t length) {
    (void)fd;
    (void)offset;
    (void)length;
  }
  // Gives back the blocks set aside beyond `size`, the file's size.
  virtual void ReleaseReserve(int fd, int64_t size) {
    (void)fd;
    (void)size;
  }

  // Drops from memory the cached pages of the regular file `name` in
  // `dirFd`, when it is still the file `expected` says: its contents stay
  // as they are on the device. For a file about to be replaced, whose pages
  // the writes of its successor can take over. A hint, without an outcome;
  // nothing where the host has no such call (the default).
  virtual void DropCachedPagesAt(int dirFd, const std::string& name, const FileStatus& expected) {
    (void)dirFd;
    (void)name;
    (void)expected;
  }

  // A read-only view of the first `size` bytes of the open regular file
  // `fd`, for a reader that jumps about a large file without copying it;
  // ENOSYS where the host maps no files (the default). A page that cannot
  // be had when it is first touched (the file was cut meanwhile, or the
  // device failed) reads as zeros instead of ending the process, and
  // MapLost() then tells so. Released with Unmap.
  virtual FileResult<const uint8_t*> MapForReading(int fd, std::size_t size) {
    (void)fd;
    (void)size;
    return FileErrorFrom(ENOSYS);
  }
  // Whether a page of the map at `data` read as zeros because it could not
  // be had.
  virtual bool MapLost(const uint8_t* data) {
    (void)data;
    return false;
  }
  virtual void Unmap(const uint8_t* data, std::size_t size) {
    (void)data;
    (void)size;
  }

  // The user the process runs as, and whether process `pid` still exists.
  virtual uint32_t UserId() = 0;

  // Working as another user (entry_control.h): where the process may (root
  // on a POSIX host), the file operations that follow SwitchIdentity(&who)
  // are checked by the host as for `who`, until SwitchIdentity(nullptr)
  // takes the process's own identity back. SwitchIdentity gives its outcome
  // (after a failure the identity is the process's own) and allocates
  // nothing. IdentityOf gives a user's groups as the host knows
  // them; a user it does not know gets no group but kNoGroup.
  struct Identity {
    uint32_t user = 0;
    uint32_t group = 0;
    std::vector<uint32_t> groups;  // the supplementary groups
  };
  static constexpr uint32_t kNoGroup = 65534;
  virtual bool MaySwitchIdentity() { return false; }
  // The file system whose identity SwitchIdentity changes: a wrapper's is
  // the one beneath it (one identity for all the wrappers of one).
  virtual FileSystem& IdentityHolder() { return *this; }
  virtual FileResult<Identity> IdentityOf(uint32_t user);
  virtual FileOutcome SwitchIdentity(const Identity* who);
  virtual bool ProcessExists(int pid) = 0;
  // Whether files have POSIX owners that tell who could have put them where
  // they are (safe_path.h); where they do not (Windows), access is left to
  // the host.
  virtual bool HasOwners() { return true; }
  // True when paths name this host's own files, so that a signal handler
  // may remove a temporary file with unlink(2) directly.
  virtual bool OnHost() = 0;
  // How the paths handed to it are spelt.
  virtual const PathSyntax& Syntax() = 0;
};

// The file system of the host the program runs on, one for the process.
FileSystem& HostFileSystem();

// A failure of FileSystem::Lock that says the file system has no locks (or
// not for a file open this way): the caller goes on without that lock.
bool LocksUnsupported(int error);
// A failure of FileSystem::LinkAt that says the file system has no hard
// links (or not between these places).
bool LinksUnsupported(int error);

// Whether a directory of status `dir` lets others than its owner add names:
// world-writable, or sticky (where each removes only their own).
bool OthersMayWrite(const FileStatus& dir);
// Whether the entry of status `entry` in directory `dir` was put there by a
// stranger: the directory lets others write, and the entry belongs neither
// to `user` nor to the directory's owner. Such an entry is never written
// through, adopted or taken for another spelling.
bool PutThereByAStranger(const FileStatus& entry, const FileStatus& dir, uint32_t user);
// The same file: device and inode.
bool SameFile(const FileStatus& a, const FileStatus& b);

}  // namespace welkor
