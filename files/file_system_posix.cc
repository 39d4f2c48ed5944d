#include "files/file_system_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/fsuid.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdint>
#include <vector>

// Offsets, sizes and inode numbers of 64 bits on every system (the build
// asks 32-bit ones for them with _FILE_OFFSET_BITS).
static_assert(sizeof(off_t) >= 8, "file offsets must have 64 bits");
static_assert(sizeof(ino_t) >= 8, "inode numbers must have 64 bits");

namespace welkor {
namespace {

// A name holding a NUL byte cannot be handed to the system.
bool Usable(const std::string& path) { return path.find('\0') == std::string::npos; }

// One component: not empty, no separator, not "." or "..".
bool UsableName(const std::string& name) {
  // These checks keep an ...At call inside its directory: openat ignores dirFd for an absolute
  // name such as "/a", and ".." would climb out.
  return Usable(name) && !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

FileStatus StatusFrom(const struct stat& st) {
  FileStatus status;
  if (S_ISREG(st.st_mode)) {
    status.kind = FileKind::Regular;
  } else if (S_ISDIR(st.st_mode)) {
    status.kind = FileKind::Directory;
  } else if (S_ISLNK(st.st_mode)) {
    status.kind = FileKind::SymbolicLink;
  }
  status.mode = st.st_mode & 07777;
  status.owner = st.st_uid;
  status.group = st.st_gid;
  status.size = st.st_size;
  status.links = static_cast<uint32_t>(st.st_nlink);
  status.device = st.st_dev;
  status.inode = st.st_ino;
  status.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  status.changedNs = static_cast<int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
  return status;
}

FileResult<FileStatus> StatusOrError(int result, const struct stat& st) {
  if (result != 0) return FileErrorFrom(errno);
  return StatusFrom(st);
}

FileOutcome DoneOrErrno(int result) {
  if (result != 0) return FileErrorFrom(errno);
  return Done{};
}

}  // namespace

FileResult<int> PosixFileSystem::Open(const std::string& path, bool write) {
  if (!Usable(path)) return FileErrorFrom(ENOENT);
  const int flags = (write ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  const int fd = open(path.c_str(), flags);
  if (fd < 0) return FileErrorFrom(errno);
  return fd;
}

FileResult<int> PosixFileSystem::CreateExclusive(const std::string& path, uint32_t mode) {
  if (!Usable(path)) return FileErrorFrom(ENOENT);
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY,
                      static_cast<mode_t>(mode));
  if (fd < 0) return FileErrorFrom(errno);
  return fd;
}

FileResult<FileStatus> PosixFileSystem::StatOpen(int fd) {
  struct stat st;
  const int result = fstat(fd, &st);
  return StatusOrError(result, st);
}

FileResult<std::size_t> PosixFileSystem::ReadAt(int fd, void* into, std::size_t count, int64_t offset) {
  if (offset < 0) return FileErrorFrom(EINVAL);
  const ssize_t n = pread(fd, into, count, static_cast<off_t>(offset));
  if (n < 0) return FileErrorFrom(errno);
  return static_cast<std::size_t>(n);
}

FileResult<std::size_t> PosixFileSystem::Write(int fd, const void* from, std::size_t count) {
  const ssize_t n = write(fd, from, count);
  if (n < 0) return FileErrorFrom(errno);
  return static_cast<std::size_t>(n);
}

FileOutcome PosixFileSystem::Sync(int fd) { return DoneOrErrno(fsync(fd)); }

FileOutcome PosixFileSystem::ChangeMode(int fd, uint32_t mode) {
  return DoneOrErrno(fchmod(fd, static_cast<mode_t>(mode)));
}

FileOutcome PosixFileSystem::ChangeOwner(int fd, uint32_t owner, uint32_t group) {
  return DoneOrErrno(fchown(fd, static_cast<uid_t>(owner), static_cast<gid_t>(group)));
}

FileOutcome PosixFileSystem::Close(int fd) { return DoneOrErrno(close(fd)); }

FileResult<FileStatus> PosixFileSystem::Stat(const std::string& path) {
  if (!Usable(path)) return FileErrorFrom(ENOENT);
  struct stat st;
  const int result = stat(path.c_str(), &st);
  return StatusOrError(result, st);
}

FileResult<FileStatus> PosixFileSystem::LinkStat(const std::string& path) {
  if (!Usable(path)) return FileErrorFrom(ENOENT);
  struct stat st;
  const int result = lstat(path.c_str(), &st);
  return StatusOrError(result, st);
}

FileResult<std::string> PosixFileSystem::ReadLink(const std::string& path) {
  if (!Usable(path)) return FileErrorFrom(ENOENT);
  std::string target(PATH_MAX, '\0');
  const ssize_t n = readlink(path.c_str(), target.data(), target.size());
  if (n < 0) return FileErrorFrom(errno);
  if (static_cast<std::size_t>(n) >= target.size()) return FileErrorFrom(ENAMETOOLONG);
  target.resize(static_cast<std::size_t>(n));
  return target;
}

namespace {

// A descriptor of this host's, owned: closed when it goes, unless handed
// on (Release).
class ScopedFd {
 public:
  explicit ScopedFd(int fd) : fd_(fd) {}
  ScopedFd(ScopedFd&& other) noexcept : fd_(other.Release()) {}
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;
  ScopedFd& operator=(ScopedFd&&) = delete;
  ~ScopedFd() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// The names in the directory open as `fd`, which this closes.
FileResult<std::vector<std::string>> ListOpenDirectory(ScopedFd fd) {
  using Names = std::vector<std::string>;
  DIR* stream = fdopendir(fd.get());
  if (stream == nullptr) return FileErrorFrom(errno);
  fd.Release();  // the stream's from here on
  Names names;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(stream);
    if (entry == nullptr) break;
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  const int error = errno;
  closedir(stream);
  if (error != 0) return FileErrorFrom(error);
  return names;
}

}  // namespace

FileResult<std::vector<std::string>> PosixFileSystem::ListDirectory(const std::string& path) {
  if (!Usable(path)) return FileErrorFrom(ENOENT);
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return FileErrorFrom(errno);
  return ListOpenDirectory(ScopedFd(fd));
}

FileResult<std::vector<std::string>> PosixFileSystem::ListDirectoryAt(int dirFd) {
  // The directory itself, opened again for reading its names (it may have
  // been opened only for searching).
  const int fd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return FileErrorFrom(errno);
  return ListOpenDirectory(ScopedFd(fd));
}

FileOutcome PosixFileSystem::Rename(const std::string& from, const std::string& to) {
  if (!Usable(from) || !Usable(to)) return FileErrorFrom(ENOENT);
  return DoneOrErrno(rename(from.c_str(), to.c_str()));
}

FileOutcome PosixFileSystem::Unlink(const std::string& path) {
  if (!Usable(path)) return FileErrorFrom(ENOENT);
  return DoneOrErrno(unlink(path.c_str()));
}

FileResult<int> PosixFileSystem::OpenDirectory(const std::string& path) {
  if (!Usable(path)) return FileErrorFrom(ENOENT);
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A directory that may be searched but not read: what is made in it is
  // still made relative to it (it cannot be synced or locked then).
  if (fd < 0 && errno == EACCES) fd = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return FileErrorFrom(errno);
  return fd;
}

FileResult<int> PosixFileSystem::OpenDirectoryAt(int dirFd, const std::string& name) {
  if (!UsableName(name)) return FileErrorFrom(ENOENT);
  int fd = openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && errno == EACCES) {
    // Searched but not read, as OpenDirectory does. A descriptor of this
    // kind may name a link itself: only a directory is taken.
    ScopedFd searched(openat(dirFd, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (searched.get() < 0) return FileErrorFrom(errno);
    struct stat st;
    if (fstat(searched.get(), &st) != 0 || !S_ISDIR(st.st_mode)) return FileErrorFrom(ELOOP);
    fd = searched.Release();
  }
  if (fd < 0) return FileErrorFrom(errno);
  return fd;
}

FileResult<int> PosixFileSystem::OpenAt(int dirFd, const std::string& name, bool write) {
  if (!UsableName(name)) return FileErrorFrom(ENOENT);
  const int flags = (write ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;
  const int fd = openat(dirFd, name.c_str(), flags);
  if (fd < 0) return FileErrorFrom(errno);
  return fd;
}

FileResult<int> PosixFileSystem::CreateExclusiveAt(int dirFd, const std::string& name, uint32_t mode) {
  if (!UsableName(name)) return FileErrorFrom(ENOENT);
  const int fd = openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY,
                        static_cast<mode_t>(mode));
  if (fd < 0) return FileErrorFrom(errno);
  return fd;
}

FileResult<FileStatus> PosixFileSystem::LinkStatAt(int dirFd, const std::string& name) {
  if (!UsableName(name)) return FileErrorFrom(ENOENT);
  struct stat st;
  const int result = fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW);
  return StatusOrError(result, st);
}

FileResult<std::string> PosixFileSystem::ReadLinkAt(int dirFd, const std::string& name) {
  if (!UsableName(name)) return FileErrorFrom(ENOENT);
  std::string target(PATH_MAX, '\0');
  const ssize_t n = readlinkat(dirFd, name.c_str(), target.data(), target.size());
  if (n < 0) return FileErrorFrom(errno);
  if (static_cast<std::size_t>(n) >= target.size()) return FileErrorFrom(ENAMETOOLONG);
  target.resize(static_cast<std::size_t>(n));
  return target;
}

FileResult<FileSystem::LinkEntry> PosixFileSystem::ReadLinkEntryAt(int dirFd, const std::string& name) {
  if (!UsableName(name)) return FileErrorFrom(ENOENT);
  // The link itself, opened once: its owner and its text are those of the
  // same link, whatever is renamed in its place meanwhile.
  const ScopedFd link(openat(dirFd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  const int fd = link.get();
  if (fd < 0) return FileErrorFrom(errno);
  struct stat st;
  if (fstat(fd, &st) != 0) return FileErrorFrom(errno);
  if (!S_ISLNK(st.st_mode)) return FileErrorFrom(EINVAL);
  std::string target(PATH_MAX, '\0');
  const ssize_t n = readlinkat(fd, "", target.data(), target.size());
  if (n < 0) return FileErrorFrom(errno);
  if (static_cast<std::size_t>(n) >= target.size()) return FileErrorFrom(ENAMETOOLONG);
  target.resize(static_cast<std::size_t>(n));
  return LinkEntry{StatusFrom(st), std::move(target)};
}

FileOutcome PosixFileSystem::RenameAt(int fromDir, const std::string& from, int toDir, const std::string& to) {
  if (!UsableName(from) || !UsableName(to)) return FileErrorFrom(ENOENT);
  return DoneOrErrno(renameat(fromDir, from.c_str(), toDir, to.c_str()));
}

FileOutcome PosixFileSystem::LinkAt(int fromDir, const std::string& from, int toDir, const std::string& to) {
  if (!UsableName(from) || !UsableName(to)) return FileErrorFrom(ENOENT);
  return DoneOrErrno(linkat(fromDir, from.c_str(), toDir, to.c_str(), 0));
}

FileOutcome PosixFileSystem::UnlinkAt(int dirFd, const std::string& name) {
  if (!UsableName(name)) return FileErrorFrom(ENOENT);
  return DoneOrErrno(unlinkat(dirFd, name.c_str(), 0));
}

// flock(2) locks belong to the open file, so they hold across pid
// namespaces, and NFS carries them to the server.
FileOutcome PosixFileSystem::Lock(int fd, LockKind kind, bool wait) {
  const int operation = (kind == LockKind::Exclusive ? LOCK_EX : LOCK_SH) | (wait ? 0 : LOCK_NB);
  return DoneOrErrno(flock(fd, operation));
}

// The access ACL as the host stores it: a 4-byte version (2), then 8-byte
// entries of a 2-byte tag, 2-byte rights and 4-byte id, little-endian.
FileSystem::AclWriters PosixFileSystem::WritersByAcl(int dirFd) {
  constexpr const char* kAccessAcl = "system.posix_acl_access";
  AclWriters writers;
  std::vector<uint8_t> bytes(4 + 8 * 32);
  ssize_t size = fgetxattr(dirFd, kAccessAcl, bytes.data(), bytes.size());
  if (size < 0 && errno == ERANGE) {
    const ssize_t needed = fgetxattr(dirFd, kAccessAcl, nullptr, 0);
    if (needed <= 0) return writers;
    bytes.resize(static_cast<std::size_t>(needed));
    size = fgetxattr(dirFd, kAccessAcl, bytes.data(), bytes.size());
  }
  if (size < 4) return writers;
  const auto u16 = [&](std::size_t at) { return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8); };
  const auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
  if (u32(0) != 2) return writers;
  enum : uint32_t { kUser = 0x02, kOwningGroup = 0x04, kGroup = 0x08, kMask = 0x10, kWrite = 0x02 };
  uint32_t mask = kWrite;
  bool groupWrites = false;
  const std::size_t end = static_cast<std::size_t>(size);
  for (std::size_t at = 4; at + 8 <= end; at += 8) {
    const uint32_t tag = u16(at);
    const bool writes = (u16(at + 2) & kWrite) != 0;
    if (tag == kMask) {
      writers.present = true;
      mask = u16(at + 2) & kWrite;
    } else if (tag == kOwningGroup) {
      groupWrites = writes;
    } else if ((tag == kUser || tag == kGroup) && writes) {
      (tag == kUser ? writers.users : writers.groups).push_back(u32(at + 4));
    }
  }
  if (mask == 0) {
    writers.users.clear();
    writers.groups.clear();
  }
  writers.owningGroup = groupWrites && mask != 0;
  return writers;
}

uint32_t PosixFileSystem::UserId() { return geteuid(); }

namespace {

// The process's own file-system identity, taken before it first works as
// another user, so that going back to it allocates nothing.
struct OwnIdentity {
  uid_t user = 0;
  gid_t group = 0;
  std::vector<gid_t> groups;
};

const OwnIdentity& Own() {
  static const OwnIdentity own = [] {
    OwnIdentity taken{geteuid(), getegid(), {}};
    const int count = getgroups(0, nullptr);
    if (count > 0) {
      taken.groups.resize(static_cast<std::size_t>(count));
      const int got = getgroups(count, taken.groups.data());
      taken.groups.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    }
    return taken;
  }();
  return own;
}

}  // namespace

// Root of the host's own user namespace: a root of a namespace of its own
// (unshare -r) is an ordinary user outside it, may not take on the users
// that its namespace does not map, and has no more rights than the user
// who made it, so it works as itself.
bool PosixFileSystem::MaySwitchIdentity() {
  static const bool hostRoot = [] {
    if (geteuid() != 0) return false;
    std::FILE* map = std::fopen("/proc/self/uid_map", "re");
    if (map == nullptr) return true;  // no /proc: the host's own root
    unsigned long inside = 1, outside = 1, count = 0;
    const bool whole = std::fscanf(map, "%lu %lu %lu", &inside, &outside, &count) == 3 && inside == 0 &&
                       outside == 0 && count == 4294967295UL;
    std::fclose(map);
    return whole;
  }();
  return hostRoot;
}

FileResult<FileSystem::Identity> PosixFileSystem::IdentityOf(uint32_t user) {
  Own();
  Identity identity{user, kNoGroup, {}};
  std::vector<char> buffer(16384);
  struct passwd entry;
  struct passwd* found = nullptr;
  int error = ERANGE;
  while ((error = getpwuid_r(static_cast<uid_t>(user), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
         buffer.size() < (1u << 20)) {
    buffer.resize(buffer.size() * 2);
  }
  if (error != 0 && error != ENOENT && error != ESRCH) return FileErrorFrom(error);
  if (found == nullptr) return identity;  // no groups but kNoGroup
  identity.group = found->pw_gid;
  std::vector<gid_t> groups(64);
  int count = static_cast<int>(groups.size());
  while (getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0 && groups.size() < 65536) {
    groups.resize(std::max<std::size_t>(groups.size() * 2, static_cast<std::size_t>(count)));
    count = static_cast<int>(groups.size());
  }
  groups.resize(static_cast<std::size_t>(std::max(count, 0)));
  identity.groups.assign(groups.begin(), groups.end());
  return identity;
}

// setfsuid(2) and setfsgid(2) change only what file operations are checked
// as; the supplementary groups are the process's own, which the run may
// change since it has one thread. Each call answers with the identity
// before it; asking again tells whether it was taken.
FileOutcome PosixFileSystem::SwitchIdentity(const Identity* who) {
  const OwnIdentity& own = Own();
  if (who == nullptr) {
    setfsuid(own.user);
    setfsgid(own.group);
    if (setgroups(own.groups.size(), own.groups.data()) != 0) return FileErrorFrom(errno);
    if (static_cast<uid_t>(setfsuid(static_cast<uid_t>(-1))) != own.user) return FileErrorFrom(EPERM);
    return Done{};
  }
  static_assert(sizeof(gid_t) == sizeof(uint32_t));
  if (setgroups(who->groups.size(), reinterpret_cast<const gid_t*>(who->groups.data())) != 0) {
    const int error = errno;
    SwitchIdentity(nullptr);
    return FileErrorFrom(error);
  }
  setfsgid(static_cast<gid_t>(who->group));
  setfsuid(static_cast<uid_t>(who->user));
  const bool taken = static_cast<uid_t>(setfsuid(static_cast<uid_t>(-1))) == who->user &&
                     static_cast<gid_t>(setfsgid(static_cast<gid_t>(-1))) == who->group;
  if (taken) return Done{};
  SwitchIdentity(nullptr);
  return FileErrorFrom(EPERM);
}

// Signal 0 delivers nothing and only checks the pid. Zero and negative pids would address process
// groups, hence the first test. An ended child still counts until it is waited for.
bool PosixFileSystem::ProcessExists(int pid) {
  // Another user's process answers EPERM: it exists.
  return pid > 0 && !(kill(pid, 0) == -1 && errno == ESRCH);
}

void PosixFileSystem::StartWriteBack(int fd, int64_t offset, int64_t length) {
#if defined(__linux__)
  sync_file_range(fd, static_cast<off_t>(offset), static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE);
#else
  (void)fd;
  (void)offset;
  (void)length;
#endif
}

void PosixFileSystem::ReserveSpace(int fd, int64_t offset, int64_t length) {
#if defined(__linux__)
  // Where the file system has no such call, or no room, the writes find
  // their blocks as before.
  const int reserved = fallocate(fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset), static_cast<off_t>(length));
  (void)reserved;
#else
  (void)fd;
  (void)offset;
  (void)length;
#endif
}

void PosixFileSystem::ReleaseReserve(int fd, int64_t size) {
#if defined(__linux__)
  // Cutting a file to its own size frees its blocks beyond the end; should
  // it fail, they only take room.
  const int cut = ftruncate(fd, static_cast<off_t>(size));
  (void)cut;
#else
  (void)fd;
  (void)size;
#endif
}

void PosixFileSystem::DropCachedPagesAt(int dirFd, const std::string& name, const FileStatus& expected) {
#if defined(__linux__)
  // Read-only, never through a link, never waiting (a FIFO put there
  // meanwhile), and only for the very file the caller met.
  const ScopedFd fd(openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) return;
  struct stat status {};
  if (fstat(fd.get(), &status) == 0 && S_ISREG(status.st_mode) &&
      static_cast<uint64_t>(status.st_dev) == expected.device &&
      static_cast<uint64_t>(status.st_ino) == expected.inode) {
    (void)posix_fadvise(fd.get(), 0, 0, POSIX_FADV_DONTNEED);
  }
#else
  (void)dirFd;
  (void)name;
  (void)expected;
#endif
}

namespace {

// Files mapped for reading, watched for pages that cannot be had: touching
// one raises SIGBUS, whose handler puts zeros in place of the whole map and
// marks it as lost. A fault anywhere else is left to the action the
// process had before.
struct WatchedMap {
  std::atomic<uintptr_t> start{0};  // 0: a free entry
  std::atomic<uintptr_t> end{0};
  std::atomic<bool> lost{false};
};
constexpr std::size_t kMostWatchedMaps = 8;
WatchedMap watchedMaps[kMostWatchedMaps];
uintptr_t pageBytes = 4096;
struct sigaction busErrorBefore;
bool busErrorWatched = false;

void OnBusError(int signal, siginfo_t* info, void* context) {
  const int savedErrno = errno;
  const auto address = reinterpret_cast<uintptr_t>(info->si_addr);
  for (WatchedMap& map : watchedMaps) {
    const uintptr_t start = map.start.load(std::memory_order_acquire);
    if (start == 0 || address < start || address >= map.end.load(std::memory_order_acquire)) continue;
    // The whole map at once, not the page: pages replaced one at a time in
    // a scattered order split the map into as many regions, until the
    // process may have no more (a shuffled index over a file of some
    // hundred megabytes did) and the fault ends it. mmap is one system call
    // here, with nothing of the C library's state to disturb.
    void* const first = reinterpret_cast<void*>(start);
    const uintptr_t bytes = ((map.end.load(std::memory_order_acquire) + pageBytes - 1) & ~(pageBytes - 1)) - start;
    if (mmap(first, bytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
      map.lost.store(true, std::memory_order_release);
      errno = savedErrno;
      return;
    }
    break;
  }
  // Not ours, or no page to put there: the fault happens again under the
  // action from before.
  sigaction(SIGBUS, &busErrorBefore, nullptr);
  (void)signal;
  (void)context;
  errno = savedErrno;
}

bool WatchBusErrors() {
  if (busErrorWatched) return true;
  const long page = sysconf(_SC_PAGESIZE);
  if (page > 0) pageBytes = static_cast<uintptr_t>(page);
  struct sigaction action {};
  action.sa_sigaction = OnBusError;
  action.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  if (sigaction(SIGBUS, &action, &busErrorBefore) != 0) return false;
  busErrorWatched = true;
  return true;
}

// A reader that jumps about a large map meets a new page at nearly every
// step: where the page cache holds the file in large pieces, mapping them
// whole saves a translation for each of its small pages. A hint.
void AskForLargePages(void* data, std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  (void)madvise(data, size, MADV_HUGEPAGE);
#else
  (void)data;
  (void)size;
#endif
}

WatchedMap* WatchedMapAt(const uint8_t* data) {
  for (WatchedMap& map : watchedMaps) {
    if (map.start.load(std::memory_order_relaxed) == reinterpret_cast<uintptr_t>(data)) return &map;
  }
  return nullptr;
}

}  // namespace

FileResult<const uint8_t*> PosixFileSystem::MapForReading(int fd, std::size_t size) {
  if (size == 0) return FileErrorFrom(EINVAL);
  WatchedMap* free = WatchedMapAt(nullptr);
  if (free == nullptr || !WatchBusErrors()) return FileErrorFrom(ENOSYS);
  void* data = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  if (data == MAP_FAILED) return FileErrorFrom(errno);
  AskForLargePages(data, size);
  free->lost.store(false, std::memory_order_relaxed);
  free->end.store(reinterpret_cast<uintptr_t>(data) + size, std::memory_order_release);
  free->start.store(reinterpret_cast<uintptr_t>(data), std::memory_order_release);
  return static_cast<const uint8_t*>(data);
}

bool PosixFileSystem::MapLost(const uint8_t* data) {
  const WatchedMap* map = data == nullptr ? nullptr : WatchedMapAt(data);
  return map != nullptr && map->lost.load(std::memory_order_acquire);
}

void PosixFileSystem::Unmap(const uint8_t* data, std::size_t size) {
  if (data == nullptr) return;
  if (WatchedMap* map = WatchedMapAt(data)) {
    map->start.store(0, std::memory_order_release);
    map->end.store(0, std::memory_order_release);
  }
  munmap(const_cast<uint8_t*>(data), size);
}

FileSystem& HostFileSystem() {
  // Built on the first call and shared by all callers from then on.
  static PosixFileSystem fs;
  return fs;
}

}  // namespace welkor
