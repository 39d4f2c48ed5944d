#include "files/file_system_win32.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <optional>
#include <utility>

#include "process/open_directories_win32.h"
#include "process/process.h"
#include "process/scoped_handle_win32.h"
#include "process/system_error_win32.h"
#include "process/utf16_win32.h"

namespace welkor {

int ErrnoFromWindowsError(unsigned long code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DELETE_PENDING:
      return ENOENT;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
    case ERROR_CANNOT_MAKE:
      return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EBUSY;  // in use by another program: not absent
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_CANT_RESOLVE_FILENAME:
      return ELOOP;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_INVALID_PARAMETER:
    case ERROR_INVALID_FUNCTION:
      return EINVAL;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    default:
      return EIO;  // ERROR_NOT_READY, ERROR_CRC, ERROR_NETNAME_DELETED, ...
  }
}

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr int kInUsePauseMs = 50;

bool InUse(DWORD code) { return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION; }

// Calls `call` (true on success, else GetLastError() tells) again while the
// file is in use by another program, for kInUseWaitMs at most; 0 or the
// last error.
template <typename Call>
DWORD WhileInUse(Call call) {
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    if (call()) return 0;
    const DWORD code = GetLastError();
    if (!InUse(code) || GetTickCount64() - start >= static_cast<ULONGLONG>(kInUseWaitMs)) return code;
    Sleep(kInUsePauseMs);
  }
}

// The errno value for `code`, keeping `code` behind it for the system's own
// words in a message (SystemErrorText).
int ErrnoFrom(DWORD code) {
  if (code == 0) return 0;
  const int error = ErrnoFromWindowsError(code);
  NoteWindowsError(error, code);
  return error;
}

// The outcome of a call that met Windows error `code` (0: none).
FileOutcome OutcomeOf(DWORD code) {
  if (code == 0) return Done{};
  return FileErrorFrom(ErrnoFrom(code));
}

// The outcome of a call that says whether it succeeded, its error taken
// from the thread's last one.
FileOutcome DoneOrLastError(bool done) { return done ? FileOutcome(Done{}) : OutcomeOf(GetLastError()); }

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

int64_t NsFrom1970(LARGE_INTEGER ticks) {
  constexpr int64_t kTicksFrom1601To1970 = 116444736000000000;
  return (ticks.QuadPart - kTicksFrom1601To1970) * 100;
}

// The identity of the file behind `handle`: its number on its volume. The
// volume is not asked for its serial number, which is a question to the
// volume's own service on every call (slow on a network share, and under
// wine a round trip to its mount manager for each status): files are only
// ever compared with the one of the same name or in the same directory, so
// the device stays 0.
bool IdentityOfHandle(HANDLE handle, FileStatus& status) {
  struct {
    LARGE_INTEGER indexNumber;
  } internal;
  IO_STATUS_BLOCK io;
  if (NtQueryInformationFile(handle, &io, &internal, sizeof internal, FileInternalInformation) >= 0) {
    status.inode = static_cast<uint64_t>(internal.indexNumber.QuadPart);
    return true;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return false;
  status.inode = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

// The status of an open handle; with `asLink`, a symbolic link's own.
FileResult<FileStatus> StatusOfHandle(HANDLE handle, bool asLink) {
  FileStatus status;
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    status.kind = FileKind::Other;  // a device, a pipe, the console
    status.mode = 0666;
    return status;
  }
  FILE_BASIC_INFO basic;
  FILE_STANDARD_INFO standard;
  if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) ||
      !GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard) ||
      !IdentityOfHandle(handle, status)) {
    return FileErrorFrom(ErrnoFrom(GetLastError()));
  }
  const DWORD attributes = basic.FileAttributes;
  status.kind = standard.Directory ? FileKind::Directory : FileKind::Regular;
  if (asLink && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    FILE_ATTRIBUTE_TAG_INFO tag;
    if (GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) &&
        tag.ReparseTag == IO_REPARSE_TAG_SYMLINK) {
      status.kind = FileKind::SymbolicLink;
    }
  }
  if (status.kind == FileKind::Directory) {
    status.mode = 0755;
  } else {
    status.mode = (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0644;
  }
  status.size = standard.EndOfFile.QuadPart;
  status.modifiedNs = NsFrom1970(basic.LastWriteTime);
  status.changedNs = basic.ChangeTime.QuadPart != 0 ? NsFrom1970(basic.ChangeTime) : status.modifiedNs;
  return status;
}

// Opens `path` for its status only (no access to its bytes, so no other
// program's sharing stands in the way).
FileResult<FileStatus> StatusOfPath(const std::string& path, bool asLink) {
  const std::optional<std::wstring> wide = SystemPath(path);
  if (!wide) return FileErrorFrom(ENOENT);
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (asLink ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  const ScopedHandle handle(
      CreateFileW(wide->c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr));
  if (!handle.valid()) return FileErrorFrom(ErrnoFrom(GetLastError()));
  return StatusOfHandle(handle.get(), asLink);
}

// A C runtime descriptor, in binary mode, that owns `handle` from now on
// (closed when none can be had).
FileResult<int> DescriptorFor(ScopedHandle handle, bool write) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle.get()), _O_BINARY | (write ? 0 : _O_RDONLY));
  if (fd < 0) return FileErrorFrom(EMFILE);
  handle.release();
  return fd;
}

// `path` from the system's final path ("\\?\C:\A" or "\\?\UNC\srv\share\A")
// as a user spells it.
std::string PlainPath(std::wstring path) {
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    path.replace(0, 8, L"\\\\");
  } else if (path.rfind(L"\\\\?\\", 0) == 0) {
    path.erase(0, 4);
  }
  return Utf8FromUtf16(path);
}

}  // namespace

FileResult<int> WindowsFileSystem::Open(const std::string& path, bool write) {
  const std::optional<std::wstring> wide = SystemPath(path);
  if (!wide) return FileErrorFrom(ENOENT);
  const DWORD access = GENERIC_READ | (write ? GENERIC_WRITE : 0);
  // Directories open too (for their status), as on POSIX.
  const DWORD flags = FILE_ATTRIBUTE_NORMAL | (write ? 0 : FILE_FLAG_BACKUP_SEMANTICS);
  HANDLE handle = INVALID_HANDLE_VALUE;
  const DWORD error = WhileInUse([&] {
    handle = CreateFileW(wide->c_str(), access, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr);
    return handle != INVALID_HANDLE_VALUE;
  });
  if (error != 0) return FileErrorFrom(ErrnoFrom(error));
  return DescriptorFor(ScopedHandle(handle), write);
}

FileResult<int> WindowsFileSystem::CreateExclusive(const std::string& path, uint32_t mode) {
  const std::optional<std::wstring> wide = SystemPath(path);
  if (!wide) return FileErrorFrom(ENOENT);
  const DWORD attributes = (mode & kOwnerWrite) != 0 ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
  // Shared for deleting: the console's control handler may remove it while
  // it is open.
  ScopedHandle handle(CreateFileW(wide->c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                  CREATE_NEW, attributes, nullptr));
  if (!handle.valid()) return FileErrorFrom(ErrnoFrom(GetLastError()));
  return DescriptorFor(std::move(handle), true);
}

FileResult<FileStatus> WindowsFileSystem::StatOpen(int fd) {
  const HANDLE handle = HandleOf(fd);
  if (handle == INVALID_HANDLE_VALUE) return FileErrorFrom(EBADF);
  return StatusOfHandle(handle, false);
}

FileResult<std::size_t> WindowsFileSystem::ReadAt(int fd, void* into, std::size_t count, int64_t offset) {
  if (offset < 0) return FileErrorFrom(EINVAL);
  const HANDLE handle = HandleOf(fd);
  if (handle == INVALID_HANDLE_VALUE) return FileErrorFrom(EBADF);
  const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
  DWORD got = 0;
  const DWORD error = WhileInUse([&] {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset) & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
    return ReadFile(handle, into, chunk, &got, &at) != 0;
  });
  if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return 0;
  if (error != 0) return FileErrorFrom(ErrnoFrom(error));
  return got;
}

FileResult<std::size_t> WindowsFileSystem::Write(int fd, const void* from, std::size_t count) {
  const HANDLE handle = HandleOf(fd);
  if (handle == INVALID_HANDLE_VALUE) return FileErrorFrom(EBADF);
  const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
  DWORD put = 0;
  const DWORD error = WhileInUse([&] { return WriteFile(handle, from, chunk, &put, nullptr) != 0; });
  if (error != 0) return FileErrorFrom(ErrnoFrom(error));
  return put;
}

FileOutcome WindowsFileSystem::Sync(int fd) {
  const HANDLE handle = HandleOf(fd);
  if (handle == INVALID_HANDLE_VALUE) return FileErrorFrom(EBADF);
  if (OpenDirectoryPath(fd)) return Done{};  // renames into it were written through
  if (GetFileType(handle) != FILE_TYPE_DISK) return FileErrorFrom(EINVAL);  // nothing to sync
  return DoneOrLastError(FlushFileBuffers(handle) != 0);
}

FileOutcome WindowsFileSystem::ChangeMode(int fd, uint32_t mode) {
  const HANDLE handle = HandleOf(fd);
  if (handle == INVALID_HANDLE_VALUE) return FileErrorFrom(EBADF);
  FILE_BASIC_INFO basic;
  if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) return DoneOrLastError(false);
  DWORD attributes = basic.FileAttributes;
  if ((mode & kOwnerWrite) != 0) {
    attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  } else {
    attributes |= FILE_ATTRIBUTE_READONLY;
  }
  if (attributes == basic.FileAttributes) return Done{};
  FILE_BASIC_INFO change{};  // zero times: left as they are
  change.FileAttributes = attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
  return DoneOrLastError(SetFileInformationByHandle(handle, FileBasicInfo, &change, sizeof change) != 0);
}

FileOutcome WindowsFileSystem::ChangeOwner(int fd, uint32_t, uint32_t) {
  if (HandleOf(fd) == INVALID_HANDLE_VALUE) return FileErrorFrom(EBADF);
  return Done{};
}

FileOutcome WindowsFileSystem::Close(int fd) {
  ForgetOpenDirectory(fd);
  if (_close(fd) != 0) return FileErrorFrom(errno);
  return Done{};
}

FileResult<FileStatus> WindowsFileSystem::Stat(const std::string& path) { return StatusOfPath(path, false); }

FileResult<FileStatus> WindowsFileSystem::LinkStat(const std::string& path) { return StatusOfPath(path, true); }

FileResult<std::string> WindowsFileSystem::ReadLink(const std::string& path) {
  const std::optional<std::wstring> wide = SystemPath(path);
  if (!wide) return FileErrorFrom(ENOENT);
  const FileResult<FileStatus> link = StatusOfPath(path, true);
  if (!link) return link.error();
  if (link->kind != FileKind::SymbolicLink) return FileErrorFrom(EINVAL);
  const ScopedHandle handle(
      CreateFileW(wide->c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle.valid()) return FileErrorFrom(ErrnoFrom(GetLastError()));
  std::wstring target(MAX_PATH, L'\0');
  DWORD length = 0;
  for (;;) {
    length = GetFinalPathNameByHandleW(handle.get(), target.data(), static_cast<DWORD>(target.size()),
                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0 || length < target.size()) break;
    target.resize(length);
  }
  if (length == 0) return FileErrorFrom(ErrnoFrom(GetLastError()));
  target.resize(length);
  return PlainPath(std::move(target));
}

FileResult<std::vector<std::string>> WindowsFileSystem::ListDirectory(const std::string& path) {
  using Names = std::vector<std::string>;
  if (path.empty()) return FileErrorFrom(ENOENT);
  const std::optional<std::wstring> wide = SystemPath(JoinPath(kWindowsPaths, path, "*"));
  if (!wide) return FileErrorFrom(ENOENT);
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileExW(wide->c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr,
                                   FIND_FIRST_EX_LARGE_FETCH);
  Names names;
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return names;  // a drive's empty root
    return FileErrorFrom(ErrnoFrom(error));
  }
  DWORD error = 0;
  do {
    const std::wstring_view name = entry.cFileName;
    if (name != L"." && name != L"..") names.push_back(Utf8FromUtf16(name));
  } while (FindNextFileW(search, &entry));
  error = GetLastError();
  FindClose(search);
  if (error != ERROR_NO_MORE_FILES) return FileErrorFrom(ErrnoFrom(error));
  return names;
}

FileResult<std::vector<std::string>> WindowsFileSystem::ListDirectoryAt(int dirFd) {
  const std::optional<std::string> dir = OpenDirectoryPath(dirFd);
  if (!dir) return FileErrorFrom(EBADF);
  return ListDirectory(*dir);
}

namespace {

// Renames `from` to `to`, replacing it even while it is open (shared for
// deleting): the POSIX semantics of Windows 10 1809 and later, which the
// plain rename lacks. False when the system cannot (GetLastError() tells).
bool RenameReplacingOpen(const std::wstring& from, const std::wstring& to) {
  // FILE_RENAME_INFO with its Flags (Windows 10), spelt out so that it does
  // not hang on the headers' idea of the version.
  struct RenameInfo {
    DWORD flags;
    HANDLE rootDirectory;
    DWORD fileNameLength;
    WCHAR fileName[1];
  };
  constexpr DWORD kReplaceIfExists = 0x1, kPosixSemantics = 0x2;
  constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
  // The target as the kernel names it: "\??\C:\..." or "\??\UNC\srv\...".
  std::wstring target = to;
  if (target.rfind(L"\\\\?\\", 0) == 0) {
    target.replace(0, 4, L"\\??\\");
  } else if (target.rfind(L"\\\\", 0) == 0) {
    target.replace(0, 2, L"\\??\\UNC\\");
  } else {
    target.insert(0, L"\\??\\");
  }
  std::string buffer(sizeof(RenameInfo) + target.size() * sizeof(WCHAR), '\0');
  auto* info = reinterpret_cast<RenameInfo*>(buffer.data());
  info->flags = kReplaceIfExists | kPosixSemantics;
  info->fileNameLength = static_cast<DWORD>(target.size() * sizeof(WCHAR));
  std::copy(target.begin(), target.end(), info->fileName);
  bool renamed = false;
  DWORD error = 0;
  {
    const ScopedHandle handle(CreateFileW(from.c_str(), DELETE | SYNCHRONIZE, kShareAll, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle.valid()) return false;
    renamed = SetFileInformationByHandle(handle.get(), kFileRenameInfoEx, info, static_cast<DWORD>(buffer.size())) != 0;
    error = GetLastError();
  }
  SetLastError(error);  // closing the handle may have set another
  return renamed;
}

}  // namespace

FileOutcome WindowsFileSystem::Rename(const std::string& from, const std::string& to) {
  const std::optional<std::wstring> wideFrom = SystemPath(from);
  const std::optional<std::wstring> wideTo = SystemPath(to);
  if (!wideFrom || !wideTo) return FileErrorFrom(ENOENT);
  const DWORD error = WhileInUse([&] {
    return MoveFileExW(wideFrom->c_str(), wideTo->c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  });
  // A target that is open (the run holds the older report it keeps aside)
  // cannot be replaced so; with POSIX semantics it can.
  if (error == ERROR_ACCESS_DENIED && RenameReplacingOpen(*wideFrom, *wideTo)) return Done{};
  if (error == ERROR_ACCESS_DENIED && GetFileAttributesW(wideTo->c_str()) != INVALID_FILE_ATTRIBUTES) {
    // Without them (older Windows, wine): the open target moves aside under
    // a name of its own, the file takes its place, and the target's old
    // name is removed (its bytes stay while it is open or has other names).
    const std::wstring away = *wideTo + L".replaced-" + std::to_wstring(RandomTag() % 1000000000);
    if (MoveFileExW(wideTo->c_str(), away.c_str(), MOVEFILE_WRITE_THROUGH)) {
      if (MoveFileExW(wideFrom->c_str(), wideTo->c_str(), MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(away.c_str());
        return Done{};
      }
      const DWORD failed = GetLastError();
      MoveFileExW(away.c_str(), wideTo->c_str(), MOVEFILE_WRITE_THROUGH);  // back as it was
      return OutcomeOf(failed);
    }
  }
  return OutcomeOf(error);
}

FileOutcome WindowsFileSystem::Unlink(const std::string& path) {
  const std::optional<std::wstring> wide = SystemPath(path);
  if (!wide) return FileErrorFrom(ENOENT);
  return OutcomeOf(WhileInUse([&] { return DeleteFileW(wide->c_str()) != 0; }));
}

namespace {

// The host path of `name` in the open directory `dirFd`, or why there is
// none.
FileResult<std::string> At(int dirFd, const std::string& name) {
  const std::optional<std::string> dir = OpenDirectoryPath(dirFd);
  if (!dir) return FileErrorFrom(EBADF);
  if (name.empty() || name == "." || name == ".." || name.find_first_of("\\/") != std::string::npos) {
    return FileErrorFrom(ENOENT);
  }
  return *dir + "\\" + name;
}

}  // namespace

FileResult<int> WindowsFileSystem::OpenDirectory(const std::string& path) {
  const std::optional<std::wstring> wide = SystemPath(path);
  if (!wide) return FileErrorFrom(ENOENT);
  ScopedHandle handle(CreateFileW(wide->c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle.valid()) return FileErrorFrom(ErrnoFrom(GetLastError()));
  FILE_STANDARD_INFO info;
  if (!GetFileInformationByHandleEx(handle.get(), FileStandardInfo, &info, sizeof info) || !info.Directory) {
    return FileErrorFrom(ENOTDIR);
  }
  const FileResult<int> fd = DescriptorFor(std::move(handle), false);
  if (fd) RememberOpenDirectory(*fd, PlainPath(*wide));
  return fd;
}

FileResult<int> WindowsFileSystem::OpenDirectoryAt(int dirFd, const std::string& name) {
  // By the path of the open directory, which the table keeps; a link or
  // junction of that name is not followed.
  const FileResult<std::string> path = At(dirFd, name);
  if (!path) return path.error();
  const FileResult<FileStatus> link = LinkStat(*path);
  if (link && link->kind == FileKind::SymbolicLink) return FileErrorFrom(ELOOP);
  return OpenDirectory(*path);
}

FileResult<int> WindowsFileSystem::OpenAt(int dirFd, const std::string& name, bool write) {
  const FileResult<std::string> path = At(dirFd, name);
  if (!path) return path.error();
  const FileResult<FileStatus> link = LinkStat(*path);
  if (link && link->kind == FileKind::SymbolicLink) return FileErrorFrom(ELOOP);
  return Open(*path, write);
}

FileResult<int> WindowsFileSystem::CreateExclusiveAt(int dirFd, const std::string& name, uint32_t mode) {
  const FileResult<std::string> path = At(dirFd, name);
  if (!path) return path.error();
  return CreateExclusive(*path, mode);
}

FileResult<FileStatus> WindowsFileSystem::LinkStatAt(int dirFd, const std::string& name) {
  const FileResult<std::string> path = At(dirFd, name);
  if (!path) return path.error();
  return LinkStat(*path);
}

FileResult<std::string> WindowsFileSystem::ReadLinkAt(int dirFd, const std::string& name) {
  const FileResult<std::string> path = At(dirFd, name);
  if (!path) return path.error();
  return ReadLink(*path);
}

FileOutcome WindowsFileSystem::RenameAt(int fromDir, const std::string& from, int toDir, const std::string& to) {
  const FileResult<std::string> fromPath = At(fromDir, from);
  const FileResult<std::string> toPath = At(toDir, to);
  if (!fromPath) return fromPath.error();
  if (!toPath) return toPath.error();
  return Rename(*fromPath, *toPath);
}

FileOutcome WindowsFileSystem::LinkAt(int fromDir, const std::string& from, int toDir, const std::string& to) {
  const FileResult<std::string> fromPath = At(fromDir, from);
  const FileResult<std::string> toPath = At(toDir, to);
  if (!fromPath) return fromPath.error();
  if (!toPath) return toPath.error();
  const std::optional<std::wstring> wideFrom = SystemPath(*fromPath);
  const std::optional<std::wstring> wideTo = SystemPath(*toPath);
  if (!wideFrom || !wideTo) return FileErrorFrom(ENOENT);
  if (CreateHardLinkW(wideTo->c_str(), wideFrom->c_str(), nullptr)) return Done{};
  switch (const DWORD error = GetLastError()) {
    case ERROR_INVALID_FUNCTION:
    case ERROR_NOT_SUPPORTED:
      return FileErrorFrom(EOPNOTSUPP);  // a volume without links (FAT)
    case ERROR_ACCESS_DENIED:
      return FileErrorFrom(EPERM);
    case ERROR_TOO_MANY_LINKS:
      return FileErrorFrom(EMLINK);
    default:
      return OutcomeOf(error);
  }
}

FileOutcome WindowsFileSystem::UnlinkAt(int dirFd, const std::string& name) {
  const FileResult<std::string> path = At(dirFd, name);
  if (!path) return path.error();
  return Unlink(*path);
}

FileOutcome WindowsFileSystem::Lock(int fd, LockKind kind, bool wait) {
  const HANDLE handle = HandleOf(fd);
  if (handle == INVALID_HANDLE_VALUE) return FileErrorFrom(EBADF);
  const DWORD flags = (kind == LockKind::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0) | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
  // One byte far past any end: Windows enforces byte-range locks on reads
  // and writes, and this one stands in no one's way but other lockers'.
  OVERLAPPED beyond{};
  beyond.OffsetHigh = 0x7FFFFFFF;
  if (LockFileEx(handle, flags, 0, 1, 0, &beyond)) return Done{};
  switch (const DWORD error = GetLastError()) {
    case ERROR_LOCK_VIOLATION:
    case ERROR_IO_PENDING:
      return FileErrorFrom(EWOULDBLOCK);
    case ERROR_INVALID_FUNCTION:
    case ERROR_NOT_SUPPORTED:
      return FileErrorFrom(ENOLCK);
    default:
      return OutcomeOf(error);
  }
}

bool WindowsFileSystem::ProcessExists(int pid) {
  if (pid <= 0) return false;
  const ScopedHandle process(
      OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid)));
  if (!process.valid()) return GetLastError() == ERROR_ACCESS_DENIED;  // another user's
  return WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

namespace {

// Views of files mapped for reading, watched for pages that cannot be had.
// The first read fault inside one (an in-page error, or an access
// violation, which wine raises for a page past a file cut meanwhile) takes
// the view away and reserves its addresses; that fault and each later one
// there commits the megabyte of zeros around it and the read goes on. A
// fault anywhere else, or a write, is left to the handlers after this one.
struct WatchedView {
  std::atomic<uintptr_t> start{0};  // 0: a free entry
  std::atomic<uintptr_t> end{0};
  std::atomic<bool> lost{false};
};
constexpr std::size_t kMostWatchedViews = 8;
WatchedView watchedViews[kMostWatchedViews];
uintptr_t pageBytes = 4096;
constexpr uintptr_t kZeroChunkBytes = uintptr_t{1} << 20;
std::atomic<bool> faultsWatched{false};

// A read, as the exception's first parameter says (1 is a write, 8 an
// instruction fetch).
constexpr ULONG_PTR kReadAccess = 0;

LONG CALLBACK OnPageFault(EXCEPTION_POINTERS* pointers) {
  const EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
  if (record.ExceptionCode != EXCEPTION_IN_PAGE_ERROR && record.ExceptionCode != EXCEPTION_ACCESS_VIOLATION) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  if (record.NumberParameters < 2 || record.ExceptionInformation[0] != kReadAccess) return EXCEPTION_CONTINUE_SEARCH;
  const uintptr_t address = record.ExceptionInformation[1];
  for (WatchedView& view : watchedViews) {
    const uintptr_t start = view.start.load(std::memory_order_acquire);
    const uintptr_t end = view.end.load(std::memory_order_acquire);
    if (start == 0 || address < start || address >= end) continue;
    void* const base = reinterpret_cast<void*>(start);
    if (!view.lost.load(std::memory_order_acquire)) {
      // The program has one thread: nothing takes the addresses between
      // the two calls.
      if (!UnmapViewOfFile(base)) return EXCEPTION_CONTINUE_SEARCH;
      view.lost.store(true, std::memory_order_release);
      if (VirtualAlloc(base, end - start, MEM_RESERVE, PAGE_READONLY) != base) return EXCEPTION_CONTINUE_SEARCH;
    }
    // Zeros by the megabyte, not by the page: pages committed one at a
    // time in a scattered order are as many separate regions to wine's
    // host, which runs out of them (a shuffled index over a file of some
    // hundred megabytes did).
    const uintptr_t chunk = address & ~(kZeroChunkBytes - 1);
    const uintptr_t from = std::max(start, chunk);
    const uintptr_t to = std::min((end + pageBytes - 1) & ~(pageBytes - 1), chunk + kZeroChunkBytes);
    void* const zeros = reinterpret_cast<void*>(from);
    if (VirtualAlloc(zeros, to - from, MEM_COMMIT, PAGE_READONLY) != zeros) return EXCEPTION_CONTINUE_SEARCH;
    return EXCEPTION_CONTINUE_EXECUTION;
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

bool WatchPageFaults() {
  if (faultsWatched.load(std::memory_order_acquire)) return true;
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  if (system.dwPageSize > 0) pageBytes = system.dwPageSize;
  if (AddVectoredExceptionHandler(1, OnPageFault) == nullptr) return false;
  faultsWatched.store(true, std::memory_order_release);
  return true;
}

WatchedView* WatchedViewAt(const uint8_t* data) {
  for (WatchedView& view : watchedViews) {
    if (view.start.load(std::memory_order_relaxed) == reinterpret_cast<uintptr_t>(data)) return &view;
  }
  return nullptr;
}

}  // namespace

FileResult<const uint8_t*> WindowsFileSystem::MapForReading(int fd, std::size_t size) {
  if (size == 0) return FileErrorFrom(EINVAL);
  const HANDLE handle = HandleOf(fd);
  if (handle == INVALID_HANDLE_VALUE) return FileErrorFrom(EBADF);
  WatchedView* free = WatchedViewAt(nullptr);
  if (free == nullptr || !WatchPageFaults()) return FileErrorFrom(ENOSYS);
  // A section as large as the file is now; the view, no larger than the
  // file was when opened, keeps it.
  const ScopedHandle section(CreateFileMappingW(handle, nullptr, PAGE_READONLY, 0, 0, nullptr));
  if (!section.valid()) return FileErrorFrom(ErrnoFrom(GetLastError()));
  void* const data = MapViewOfFile(section.get(), FILE_MAP_READ, 0, 0, size);
  if (data == nullptr) return FileErrorFrom(ErrnoFrom(GetLastError()));
  free->lost.store(false, std::memory_order_relaxed);
  free->end.store(reinterpret_cast<uintptr_t>(data) + size, std::memory_order_release);
  free->start.store(reinterpret_cast<uintptr_t>(data), std::memory_order_release);
  return static_cast<const uint8_t*>(data);
}

bool WindowsFileSystem::MapLost(const uint8_t* data) {
  const WatchedView* view = data == nullptr ? nullptr : WatchedViewAt(data);
  return view != nullptr && view->lost.load(std::memory_order_acquire);
}

void WindowsFileSystem::Unmap(const uint8_t* data, std::size_t size) {
  (void)size;
  if (data == nullptr) return;
  void* const base = const_cast<uint8_t*>(data);
  WatchedView* view = WatchedViewAt(data);
  const bool lost = view != nullptr && view->lost.load(std::memory_order_acquire);
  if (view != nullptr) {
    view->start.store(0, std::memory_order_release);
    view->end.store(0, std::memory_order_release);
  }
  if (lost) {
    VirtualFree(base, 0, MEM_RELEASE);  // the pages of zeros that took the view's place
  } else {
    UnmapViewOfFile(base);
  }
}

FileSystem& HostFileSystem() {
  static WindowsFileSystem fs;
  return fs;
}

}  // namespace welkor
