#include "host/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "host/posix_io.h"
#include "textutil/strings.h"

namespace welkor {

bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

std::string_view WithoutDrive(std::string_view path) {
  const char drive = path.empty() ? '\0' : path[0];
  const bool letter = (drive >= 'a' && drive <= 'z') || (drive >= 'A' && drive <= 'Z');
  if (path.size() >= 2 && letter && path[1] == ':') path.remove_prefix(2);
  return path;
}

namespace {

// ---------------------------------------------------------------------------
// DOS paths

// Names are compared with a to z folded to A to Z.
std::string FoldCase(std::string_view name) { return UpperCopy(std::string(name)); }

struct DosPath {
  bool absolute = false;
  bool trailingSeparator = false;
  std::vector<std::string_view> components;  // empty ones left out
};

// Splits `path` (which must outlive the result) after dropping a drive prefix.
DosPath SplitDosPath(std::string_view path) {
  DosPath result;
  path = WithoutDrive(path);
  result.absolute = !path.empty() && IsPathSeparator(path.front());
  result.trailingSeparator = !path.empty() && IsPathSeparator(path.back());
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = start;
    while (end < path.size() && !IsPathSeparator(path[end])) ++end;
    if (end > start) result.components.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return result;
}

bool IsDotName(std::string_view name) { return name == "." || name == ".."; }

// The host path of `name` inside directory `dir`; "." is the current
// directory and is not written in front of a relative path.
std::string Join(const std::string& dir, std::string_view name) {
  if (dir == ".") return std::string(name);
  std::string path = dir;
  if (path.back() != '/') path += '/';
  path += name;
  return path;
}

// The path handed to the system: a name must not hold a NUL byte.
bool UsableName(std::string_view name) { return name.find('\0') == std::string_view::npos; }

// ---------------------------------------------------------------------------
// Directory listings

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// A change made soon after another may carry the same time stamp: the
// system's clock for file time stamps moves in steps of a few milliseconds,
// and some file systems keep whole (even) seconds only. A listing taken
// within this margin of its directory's time stamp is not trusted.
constexpr int64_t kFineStampMargin = 100'000'000;     // nanoseconds
constexpr int64_t kCoarseStampMargin = 3'000'000'000;  // stamps without a fraction

int64_t Nanoseconds(const timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

struct Listing {
  dev_t device = 0;
  ino_t inode = 0;
  timespec modified{};
  timespec changed{};
  // Taken so soon after a change that a further change might not show in the
  // time stamps: read again on the next use.
  bool racy = false;
  // False when the names cannot be read (no read permission): then only the
  // exact spelling is found.
  bool readable = false;
  std::unordered_set<std::string> names;
  std::unordered_map<std::string, std::string> byFoldedName;  // the first in byte order
};

bool StillCurrent(const Listing& listing, const struct stat& st) {
  return !listing.racy && listing.device == st.st_dev && listing.inode == st.st_ino &&
         SameTime(listing.modified, st.st_mtim) && SameTime(listing.changed, st.st_ctim);
}

bool Recent(const timespec& stamp, const timespec& now) {
  const int64_t margin = stamp.tv_nsec == 0 ? kCoarseStampMargin : kFineStampMargin;
  return Nanoseconds(stamp) >= Nanoseconds(now) - margin;
}

// Reads the names of directory `dir`; false when it is not a directory.
bool ReadListing(const std::string& dir, Listing& listing) {
  listing = Listing{};
  struct stat st;
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    // Perhaps searchable but not readable.
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  } else if (fstat(fd, &st) != 0) {
    close(fd);
    return false;
  }
  listing.device = st.st_dev;
  listing.inode = st.st_ino;
  listing.modified = st.st_mtim;
  listing.changed = st.st_ctim;
  if (fd >= 0) {
    DIR* stream = fdopendir(fd);
    if (stream == nullptr) {
      close(fd);
    } else {
      std::vector<std::string> names;
      while (const dirent* entry = readdir(stream)) {
        if (!IsDotName(entry->d_name)) names.emplace_back(entry->d_name);
      }
      closedir(stream);
      std::sort(names.begin(), names.end());
      for (std::string& name : names) {
        listing.byFoldedName.emplace(FoldCase(name), name);
        listing.names.insert(std::move(name));
      }
      listing.readable = true;
    }
  }
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  // A change to the names always sets the modification time to the clock, so
  // only a recent one could be met again by a further change.
  listing.racy = !listing.readable || Recent(listing.modified, now);
  return true;
}

// The spelling on disk of `name` in the listed directory `dir`.
std::optional<std::string> FindName(const Listing& listing, const std::string& dir,
                                    std::string_view name) {
  if (IsDotName(name)) return std::string(name);
  if (listing.readable) {
    const std::string key(name);
    if (listing.names.count(key) != 0) return key;
    const auto found = listing.byFoldedName.find(FoldCase(name));
    if (found != listing.byFoldedName.end()) return found->second;
    return std::nullopt;
  }
  struct stat st;
  if (lstat(Join(dir, name).c_str(), &st) == 0) return std::string(name);
  return std::nullopt;
}

// Remembers the listings of directories and where DOS directory paths led.
// Every use checks the directory's identity and time stamps with one stat.
class NameCache {
 public:
  // The listing of host directory `dir`, read again when it changed; nullptr
  // when `dir` is not a directory.
  const Listing* CurrentListing(const std::string& dir) {
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      listings_.erase(dir);
      return nullptr;
    }
    const auto cached = listings_.find(dir);
    if (cached != listings_.end() && StillCurrent(cached->second, st)) return &cached->second;
    if (listings_.size() >= kMaxEntries) Clear();
    Listing& listing = listings_[dir];
    if (!ReadListing(dir, listing)) {
      listings_.erase(dir);
      return nullptr;
    }
    return &listing;
  }

  // The host directory that the DOS directory `dosDir` names, with its
  // listing, when every component of it exists; nullptr otherwise.
  const Listing* ResolveDirectory(std::string_view dosDir, std::string& dir) {
    const std::string key(dosDir);
    const auto cached = directories_.find(key);
    if (cached != directories_.end()) {
      dir = cached->second;
      if (const Listing* listing = CurrentListing(dir)) return listing;
      directories_.erase(cached);
    }
    const DosPath path = SplitDosPath(dosDir);
    dir = path.absolute ? "/" : ".";
    if (Walk(path.components, dir) < path.components.size()) return nullptr;
    if (directories_.size() >= kMaxEntries) Clear();
    directories_.emplace(key, dir);
    return CurrentListing(dir);
  }

  // Follows `components` down from directory `dir`, adding each to `dir`
  // spelt as on disk; stops at the first that does not exist. Gives how many
  // were found.
  std::size_t Walk(const std::vector<std::string_view>& components, std::string& dir) {
    std::size_t found = 0;
    for (; found < components.size(); ++found) {
      const Listing* listing = CurrentListing(dir);
      if (listing == nullptr) break;
      const std::optional<std::string> name = FindName(*listing, dir, components[found]);
      if (!name) break;
      dir = Join(dir, *name);
    }
    return found;
  }

  void Clear() {
    listings_.clear();
    directories_.clear();
  }

 private:
  static constexpr std::size_t kMaxEntries = 256;
  std::unordered_map<std::string, Listing> listings_;
  std::unordered_map<std::string, std::string> directories_;
};

std::mutex cacheMutex;
NameCache& Cache() {
  static NameCache cache;
  return cache;
}

struct FoundFile {
  std::string dir;       // the host directory
  std::string hostPath;  // the file's host path (spelt as on disk when it exists)
  std::string name;      // the file name as the DOS path gives it
  bool exists = false;
};

// Looks up the file that `dosPath` names. Nothing when its directory does not
// exist or the path names no file name.
std::optional<FoundFile> LookUpFile(std::string_view dosPath) {
  if (!UsableName(dosPath)) return std::nullopt;
  const std::string_view rest = WithoutDrive(dosPath);
  if (rest.empty() || IsPathSeparator(rest.back())) return std::nullopt;
  std::size_t cut = rest.size();
  while (cut > 0 && !IsPathSeparator(rest[cut - 1])) --cut;
  const std::string_view name = rest.substr(cut);

  std::lock_guard<std::mutex> lock(cacheMutex);
  FoundFile found;
  const Listing* listing = Cache().ResolveDirectory(rest.substr(0, cut), found.dir);
  if (listing == nullptr) return std::nullopt;
  const std::optional<std::string> onDisk = FindName(*listing, found.dir, name);
  found.name = std::string(name);
  found.exists = onDisk.has_value();
  found.hostPath = Join(found.dir, onDisk ? *onDisk : std::string(name));
  return found;
}

// ---------------------------------------------------------------------------
// Plain system calls

// Opens `path` when it is a regular file; -1 otherwise. `size` gets its size.
int OpenRegular(const std::string& path, int flags, int64_t* size = nullptr) {
  int fd;
  do {
    fd = open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  if (size != nullptr) *size = st.st_size;
  return fd;
}

}  // namespace

std::string ResolveHostPath(std::string_view dosPath) {
  const DosPath path = SplitDosPath(dosPath);
  std::string dir = path.absolute ? "/" : ".";
  std::size_t found = 0;
  if (UsableName(dosPath)) {
    std::lock_guard<std::mutex> lock(cacheMutex);
    found = Cache().Walk(path.components, dir);
  }
  for (std::size_t i = found; i < path.components.size(); ++i) dir = Join(dir, path.components[i]);
  if (dir == ".") return path.components.empty() ? "" : ".";
  if (path.trailingSeparator && dir.back() != '/') dir += '/';
  return dir;
}

// ---------------------------------------------------------------------------
// InputFile

namespace {
// Refills start small, for reads that jump about, and double up to the
// largest while the reads go on ahead. A file read from its start is most
// likely read through, so that refill is the largest at once: a file of up
// to that size then costs one read.
constexpr std::size_t kSmallestRefill = 8 * 1024;
constexpr std::size_t kLargestRefill = 128 * 1024;

// Buffers of the largest size are handed on from a closed file to the next
// one opened, as files are opened and read through many times over.
thread_local std::unique_ptr<char[]> spareBuffer;
}  // namespace

struct InputFile::Impl {
  int fd = -1;
  int64_t size = 0;
  int64_t position = 0;
  std::unique_ptr<char[]> buffer;
  std::size_t bufferCapacity = 0;
  int64_t bufferStart = 0;    // the file position of buffer[0]
  std::size_t bufferLength = 0;
  std::size_t refill = kSmallestRefill;
  int64_t endSeen = INT64_MAX;  // where a read met the end of the file

  ~Impl() {
    if (fd >= 0) close(fd);
    if (bufferCapacity == kLargestRefill && !spareBuffer) spareBuffer = std::move(buffer);
  }

  ssize_t ReadAt(char* into, std::size_t count, int64_t at) {
    ssize_t n;
    do {
      n = pread(fd, into, count, static_cast<off_t>(at));
    } while (n < 0 && errno == EINTR);
    if (n >= 0 && static_cast<std::size_t>(n) < count) endSeen = std::min(endSeen, at + n);
    return n;
  }

  // Fills the buffer at the read position; false at the end or on an error.
  bool Refill() {
    const int64_t bufferEnd = bufferStart + static_cast<int64_t>(bufferLength);
    const bool goingOn = bufferLength > 0 && position >= bufferEnd &&
                         position < bufferEnd + static_cast<int64_t>(refill);
    if (position == 0) {
      refill = kLargestRefill;
    } else {
      refill = goingOn ? std::min(refill * 2, kLargestRefill) : kSmallestRefill;
    }
    if (bufferCapacity < refill) {
      if (spareBuffer) {
        buffer = std::move(spareBuffer);
      } else {
        buffer.reset(new char[kLargestRefill]);
      }
      bufferCapacity = kLargestRefill;
    }
    bufferLength = 0;
    const ssize_t n = ReadAt(buffer.get(), refill, position);
    if (n <= 0) return false;
    bufferStart = position;
    bufferLength = static_cast<std::size_t>(n);
    return true;
  }
};

InputFile::InputFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
InputFile::InputFile(InputFile&&) noexcept = default;
InputFile& InputFile::operator=(InputFile&&) noexcept = default;
InputFile::~InputFile() = default;

std::optional<InputFile> InputFile::Open(std::string_view dosPath) {
  const std::optional<FoundFile> found = LookUpFile(dosPath);
  if (!found || !found->exists) return std::nullopt;
  int64_t size = 0;
  const int fd = OpenRegular(found->hostPath, O_RDONLY, &size);
  if (fd < 0) return std::nullopt;
  auto impl = std::make_unique<Impl>();
  impl->fd = fd;
  impl->size = size;
  return InputFile(std::move(impl));
}

int64_t InputFile::Size() const { return impl_->size; }

int64_t InputFile::Position() const { return impl_->position; }

bool InputFile::Seek(int64_t position) {
  if (position < 0) return false;
  impl_->position = position;
  return true;
}

std::size_t InputFile::Read(void* into, std::size_t count) {
  Impl& f = *impl_;
  char* out = static_cast<char*>(into);
  std::size_t done = 0;
  while (done < count) {
    const int64_t offset = f.position - f.bufferStart;
    if (offset >= 0 && offset < static_cast<int64_t>(f.bufferLength)) {
      const std::size_t n =
          std::min(count - done, f.bufferLength - static_cast<std::size_t>(offset));
      std::memcpy(out + done, f.buffer.get() + offset, n);
      done += n;
      f.position += static_cast<int64_t>(n);
      continue;
    }
    if (f.position >= f.endSeen) break;
    if (count - done >= kLargestRefill) {  // a large read goes straight in
      const ssize_t n = f.ReadAt(out + done, count - done, f.position);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
      f.position += n;
      continue;
    }
    if (!f.Refill()) break;
  }
  return done;
}

std::size_t InputFile::ReadAt(int64_t position, void* into, std::size_t count) {
  if (position < 0) return 0;
  char* out = static_cast<char*>(into);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = impl_->ReadAt(out + done, count - done, position + static_cast<int64_t>(done));
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

// ---------------------------------------------------------------------------
// ReportFile

namespace {
constexpr std::size_t kReportBufferSize = 64 * 1024;

// The temporary files of the reports being written, where a signal handler
// can find them: a path is published before its slot is marked in use.
struct UnfinishedReport {
  char path[4096];
  volatile std::sig_atomic_t inUse;
};
UnfinishedReport g_unfinished[4];

int RememberUnfinished(const std::string& path) {
  if (path.size() >= sizeof g_unfinished[0].path) return -1;
  for (int slot = 0; slot < static_cast<int>(std::size(g_unfinished)); ++slot) {
    if (g_unfinished[slot].inUse) continue;
    std::memcpy(g_unfinished[slot].path, path.c_str(), path.size() + 1);
    g_unfinished[slot].inUse = 1;
    return slot;
  }
  return -1;
}

void ForgetUnfinished(int slot) {
  if (slot >= 0) g_unfinished[slot].inUse = 0;
}

// A fresh temporary file in `dir` for the report `name`; -1 when none can be
// made.
int CreateTemporary(const std::string& dir, const std::string& name, std::string& path) {
  static std::atomic<unsigned> counter{0};
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const unsigned long tag = static_cast<unsigned long>(now.tv_nsec) ^ (++counter * 2654435761u);
    path = Join(dir, "." + name + "." + std::to_string(getpid()) + "-" + std::to_string(tag % 1000000));
    int fd;
    do {
      fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) return fd;
    if (errno != EEXIST) return -1;
  }
  return -1;
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}
}  // namespace

struct ReportFile::Impl {
  int fd = -1;
  std::string temporaryPath;
  std::string targetPath;
  std::string fileName;
  std::string pending;
  bool failed = false;
  bool finished = false;
  int unfinishedSlot = -1;

  ~Impl() {
    if (!finished) Discard();
  }

  void Flush() {
    if (!failed && !pending.empty() && !WriteAll(fd, pending)) failed = true;
    pending.clear();
  }

  void Discard() {
    if (fd >= 0) close(fd);
    fd = -1;
    if (!temporaryPath.empty()) unlink(temporaryPath.c_str());
    ForgetUnfinished(std::exchange(unfinishedSlot, -1));
    finished = true;
  }
};

ReportFile::ReportFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ReportFile::ReportFile(ReportFile&&) noexcept = default;
ReportFile& ReportFile::operator=(ReportFile&&) noexcept = default;
ReportFile::~ReportFile() = default;

std::optional<ReportFile> ReportFile::Create(std::string_view dosPath) {
  const std::optional<FoundFile> found = LookUpFile(dosPath);
  if (!found) return std::nullopt;
  auto impl = std::make_unique<Impl>();
  impl->fileName = found->name;
  impl->targetPath = found->hostPath;

  if (found->exists) {
    struct stat st;
    if (lstat(impl->targetPath.c_str(), &st) != 0) return std::nullopt;
    if (S_ISLNK(st.st_mode)) {
      // Written through the link, when it leads anywhere.
      if (char* real = realpath(impl->targetPath.c_str(), nullptr)) {
        impl->targetPath = real;
        std::free(real);
      }
      if (stat(impl->targetPath.c_str(), &st) != 0) st.st_mode = S_IFREG | S_IWUSR;
    }
    if (!S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0) return std::nullopt;
  }

  const std::string dir = DirectoryOf(impl->targetPath);
  const std::string baseName = impl->targetPath.substr(impl->targetPath.rfind('/') + 1);
  impl->fd = CreateTemporary(dir, baseName, impl->temporaryPath);
  if (impl->fd < 0) {
    impl->temporaryPath.clear();  // not ours
    return std::nullopt;
  }
  impl->unfinishedSlot = RememberUnfinished(impl->temporaryPath);
  impl->pending.reserve(kReportBufferSize + 512);
  return ReportFile(std::move(impl));
}

void ReportFile::WriteLine(std::string_view line) {
  Impl& r = *impl_;
  if (r.finished || r.failed) return;
  r.pending.append(line);
  r.pending.append("\r\n");
  if (r.pending.size() >= kReportBufferSize) r.Flush();
}

bool ReportFile::Commit() {
  Impl& r = *impl_;
  if (r.finished) return false;
  r.Flush();
  if (!r.failed && fsync(r.fd) != 0 && errno != EINVAL) r.failed = true;
  const int fd = std::exchange(r.fd, -1);
  if (close(fd) != 0) r.failed = true;
  if (!r.failed && rename(r.temporaryPath.c_str(), r.targetPath.c_str()) != 0) r.failed = true;
  if (r.failed) r.Discard();
  ForgetUnfinished(std::exchange(r.unfinishedSlot, -1));
  r.finished = true;
  return !r.failed;
}

void DiscardUnfinishedReports() {
  for (UnfinishedReport& report : g_unfinished) {
    if (report.inUse) unlink(report.path);
  }
}

const std::string& ReportFile::FileName() const { return impl_->fileName; }

// ---------------------------------------------------------------------------

bool CanOpenForReadWrite(std::string_view dosPath) {
  const std::optional<FoundFile> found = LookUpFile(dosPath);
  if (!found || !found->exists) return false;
  struct stat st;
  if (stat(found->hostPath.c_str(), &st) != 0) return false;
  if (!S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0) return false;
  const int fd = OpenRegular(found->hostPath, O_RDWR);
  if (fd < 0) return false;
  close(fd);
  return true;
}

}  // namespace welkor
