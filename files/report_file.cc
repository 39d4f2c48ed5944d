#include "files/report_file.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>
#include <optional>
#include <utility>

#include "files/dos_path.h"
#include "process/process.h"
#include "process/signals.h"
#include "textutil/strings.h"

namespace welkor {
namespace {

constexpr std::size_t kReportBufferSize = 64 * 1024;
// Symbolic links followed from a report's name to the file it replaces.
constexpr int kMostLinks = 40;
// The permission bits a new report takes over from the one it replaces.
constexpr uint32_t kTakenOverMode = 0777;
constexpr uint32_t kNewReportMode = 0666;  // under the umask
constexpr uint32_t kPrivateMode = 0600;    // until the replaced report's bits are set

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

int RemoveFile(FileSystem& fs, const std::string& path) {
  int error = UnlinkRetrying(fs, path);
  if (error != 0 && error != ENOENT) error = UnlinkRetrying(fs, path);  // a passing fault
  return error;
}

// What the report's name leads to: the host path to replace, and the status
// of the file there when there is one.
struct Target {
  std::string path;
  std::optional<FileStatus> replaced;
};

// A symbolic link is followed only when it belongs to the user running the
// program or to the owner of the directory it is in: nobody else can lead
// the report onto a file of their choosing.
FileResult<Target> ResolveTarget(FileSystem& fs, const FoundFile& found) {
  if (!found.exists) return Target{found.hostPath, std::nullopt};
  std::string path = found.hostPath;
  for (int links = 0;; ++links) {
    const IoResult<FileStatus> status = LinkStatRetrying(fs, path);
    if (status.error == ENOENT || status.error == ENOTDIR) {
      // Gone meanwhile, or a link that leads nowhere: the name itself is
      // replaced.
      return Target{found.hostPath, std::nullopt};
    }
    if (!status.ok()) return FileErrorFrom(status.error);
    if (status.value.kind == FileKind::SymbolicLink) {
      if (links == kMostLinks) return FileError{FileErrorKind::Refused, ELOOP};
      const std::string dir = DirectoryOf(fs.Syntax(), path);
      const IoResult<FileStatus> dirStatus = StatRetrying(fs, dir);
      if (!dirStatus.ok()) return FileErrorFrom(dirStatus.error);
      if (status.value.owner != fs.UserId() && status.value.owner != dirStatus.value.owner) {
        return FileError{FileErrorKind::Refused, EACCES};
      }
      const IoResult<std::string> link = RetryInterrupted([&] { return fs.ReadLink(path); });
      if (!link.ok()) return FileErrorFrom(link.error);
      if (link.value.empty()) return FileError{FileErrorKind::NotFound, ENOENT};
      path = PathFrom(fs.Syntax(), dir, link.value);
      continue;
    }
    if (status.value.kind != FileKind::Regular) return FileError{FileErrorKind::NotRegularFile, EISDIR};
    if ((status.value.mode & kOwnerWrite) == 0) return FileError{FileErrorKind::Refused, EACCES};
    return Target{path, status.value};
  }
}

// Removes what runs that have ended left of report `baseName` in `dir`.
void RemoveLeftovers(FileSystem& fs, const std::string& dir, const std::string& baseName) {
  const IoResult<std::vector<std::string>> names = ListRetrying(fs, dir);
  if (!names.ok()) return;  // nothing to tidy that can be seen
  const int self = ProcessId();
  for (const std::string& name : names.value) {
    int pid = 0;
    if (!IsTemporaryReportName(name, baseName, &pid) || pid == self || fs.ProcessExists(pid)) continue;
    const std::string path = JoinPath(fs.Syntax(), dir, name);
    const IoResult<FileStatus> status = LinkStatRetrying(fs, path);
    if (status.ok() && status.value.kind == FileKind::Regular) RemoveFile(fs, path);
  }
}

// A fresh temporary file in `dir` for the report `baseName`.
IoResult<int> CreateTemporary(FileSystem& fs, const std::string& dir, const std::string& baseName,
                              uint32_t mode, std::string& path) {
  static std::atomic<unsigned> counter{0};
  const long nanoseconds = static_cast<long>(WallClockNs() % 1'000'000'000);
  const std::string prefix = "." + baseName + "." + std::to_string(ProcessId()) + "-";
  IoResult<int> fd = IoFailure<int>(EEXIST);
  for (int attempt = 0; attempt < 100 && fd.error == EEXIST; ++attempt) {
    const unsigned long tag = static_cast<unsigned long>(nanoseconds) ^ (++counter * 2654435761u);
    path = JoinPath(fs.Syntax(), dir, prefix + std::to_string(tag % 1000000));
    fd = RetryInterrupted([&] { return fs.CreateExclusive(path, mode); });
  }
  return fd;
}

// Gives the new file `fd` the owner, group and permission bits of the file
// it replaces, as far as the process may: an owner or group that may not be
// set stays the process's own.
int TakeOver(FileSystem& fs, int fd, const FileStatus& replaced) {
  const uint32_t keep = FileSystem::kKeepId;
  int error = 0;
  if (replaced.owner != fs.UserId()) {
    error = RetryInterrupted([&] { return fs.ChangeOwner(fd, replaced.owner, replaced.group); });
  }
  if (replaced.owner == fs.UserId() || error == EPERM) {
    error = RetryInterrupted([&] { return fs.ChangeOwner(fd, keep, replaced.group); });
  }
  if (error != 0 && error != EPERM) return error;
  return RetryInterrupted([&] { return fs.ChangeMode(fd, replaced.mode & kTakenOverMode); });
}

}  // namespace

bool IsTemporaryReportName(std::string_view name, std::string_view reportName, int* pid) {
  // "." + reportName + "." + digits + "-" + digits
  if (name.size() < reportName.size() + 5 || name[0] != '.') return false;
  if (UpperCopy(name.substr(1, reportName.size())) != UpperCopy(reportName)) return false;
  std::string_view rest = name.substr(1 + reportName.size());
  if (rest[0] != '.') return false;
  rest.remove_prefix(1);
  long long number = 0;
  std::size_t digits = 0;
  while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9' && digits < 9) {
    number = number * 10 + (rest[digits] - '0');
    ++digits;
  }
  if (digits == 0 || digits >= rest.size() || rest[digits] != '-') return false;
  const std::string_view tag = rest.substr(digits + 1);
  if (tag.empty()) return false;
  for (char c : tag) {
    if (c < '0' || c > '9') return false;
  }
  *pid = static_cast<int>(number);
  return true;
}

struct ReportFile::Impl {
  FileSystem* fs = nullptr;
  int fd = -1;
  std::string temporaryPath;
  std::string targetPath;
  std::string fileName;
  std::string pending;
  bool failed = false;
  bool finished = false;
  bool replaces = false;  // a file of the target's name existed
  int unfinishedSlot = -1;

  ~Impl() {
    if (!finished) Discard();
  }

  void Flush() {
    if (!failed && !pending.empty() && WriteFully(*fs, fd, pending.data(), pending.size()) != 0) failed = true;
    pending.clear();
  }

  void Discard() {
    if (fd >= 0) fs->Close(fd);
    fd = -1;
    if (!temporaryPath.empty()) RemoveFile(*fs, temporaryPath);
    ForgetUnfinished(std::exchange(unfinishedSlot, -1));
    finished = true;
  }
};

ReportFile::ReportFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ReportFile::ReportFile(ReportFile&&) noexcept = default;
ReportFile& ReportFile::operator=(ReportFile&&) noexcept = default;
ReportFile::~ReportFile() = default;

FileResult<ReportFile> ReportFile::Create(NameCache& names, std::string_view dosPath) {
  FileResult<FoundFile> found = names.Find(dosPath);
  if (!found) return found.error();
  FileSystem& fs = names.fileSystem();
  FileResult<Target> target = ResolveTarget(fs, *found);
  if (!target) return target.error();

  auto impl = std::make_unique<Impl>();
  impl->fs = &fs;
  impl->fileName = found->name;
  impl->targetPath = target->path;
  const std::string dir = DirectoryOf(fs.Syntax(), impl->targetPath);
  const std::string baseName(BaseNameOf(fs.Syntax(), impl->targetPath));
  RemoveLeftovers(fs, dir, baseName);

  const uint32_t mode = target->replaced ? kPrivateMode : kNewReportMode;
  {
    // A signal between the creation and the publication for the signal
    // handler would leave the file behind: it waits.
    const EndingSignalsHeld held;
    const IoResult<int> fd = CreateTemporary(fs, dir, baseName, mode, impl->temporaryPath);
    if (!fd.ok()) {
      impl->temporaryPath.clear();  // not ours
      impl->finished = true;
      return FileErrorFrom(fd.error);
    }
    impl->fd = fd.value;
    if (fs.OnHost()) impl->unfinishedSlot = RememberUnfinished(impl->temporaryPath);
  }
  impl->replaces = target->replaced.has_value();
  if (target->replaced) {
    if (const int error = TakeOver(fs, impl->fd, *target->replaced)) return FileErrorFrom(error);
  }
  impl->pending.reserve(kReportBufferSize + 512);
  return ReportFile(std::move(impl));
}

void ReportFile::WriteLine(std::string_view line) {
  Impl& r = *impl_;
  if (r.finished || r.failed || r.fd < 0) return;
  r.pending.append(line);
  r.pending.append("\r\n");
  if (r.pending.size() >= kReportBufferSize) r.Flush();
}

bool ReportFile::Finish() {
  Impl& r = *impl_;
  if (r.finished) return false;
  if (r.fd < 0) return true;  // finished before, not yet published
  r.Flush();
  if (!r.failed) {
    const int error = SyncRetrying(*r.fs, r.fd);
    if (error != 0 && error != EINVAL) r.failed = true;  // EINVAL: nothing to sync on this kind of file
  }
  // An interrupted close has still released the descriptor, and the data is
  // synced by then.
  const int closed = r.fs->Close(std::exchange(r.fd, -1));
  if (closed != 0 && closed != EINTR) r.failed = true;
  if (r.failed) r.Discard();
  return !r.failed;
}

bool ReportFile::Commit() {
  Impl& r = *impl_;
  if (!Finish()) return false;
  if (RenameRetrying(*r.fs, r.temporaryPath, r.targetPath) != 0) {
    r.failed = true;
    r.Discard();
  }
  ForgetUnfinished(std::exchange(r.unfinishedSlot, -1));
  r.finished = true;
  return !r.failed;
}

void DiscardUnfinishedReports() {
  for (UnfinishedReport& report : g_unfinished) {
    if (report.inUse) RemoveFileFromSignalHandler(report.path);
  }
}

const std::string& ReportFile::FileName() const { return impl_->fileName; }

bool ReportFile::ReplacesAFile() const { return impl_->replaces; }

}  // namespace welkor
