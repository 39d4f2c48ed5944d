#include "files/input_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>

#include "files/descriptor.h"
#include "files/path_problem.h"
#include "files/safe_path.h"
#include "process/system_error.h"


namespace welkor {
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

// A file replaced between its check and its opening this many times in a
// row is given up.
constexpr int kMostReplacements = 3;

// The regular file that `path` leads to, followed as the rule allows
// (safe_path.h), the directory that holds it open, its status and who the
// run works as with it, taken before the file is opened: a directory, a
// FIFO or a device is refused unopened, the refusal saying what it is,
// named `shown` as messages name it. A name that leads nowhere (a link to
// a name missing, or on a way missing) is told as no file of that name.
FileResult<FollowedPath> RegularFileAt(NameCache& names, const std::string& path, const std::string& shown) {
  FileResult<FollowedPath> followed = FollowSafely(names, path);
  if (!followed) {
    const FileError& failed = followed.error();
    if (failed.kind != FileErrorKind::NotFound || failed.code != ENOENT || !failed.detail.empty()) return failed;
  }
  if (!followed || !followed->exists) {
    return FileError{FileErrorKind::NotFound, ENOENT, NoSuchNameText(names.fileSystem().Syntax(), shown)};
  }
  if (followed->status.kind != FileKind::Regular) {
    return FileError{FileErrorKind::NotRegularFile, EISDIR,
                     NotAFileText(shown, followed->status.kind)};
  }
  return followed;
}

// Opens the file that RegularFileAt judged, in the directory the walk ended
// in and as the user the run works as there, never by its path again (by
// path only where the host follows links itself). A refusal of the host
// is told with the file's name as messages give it, `shown`.
FileResult<int> OpenJudged(NameCache& names, FollowedPath& judged, bool write, const std::string& shown) {
  FileSystem& fs = names.fileSystem();
  FileResult<int> fd = FileErrorFrom(0);
  FileError error;
  if (judged.name.empty()) {
    fd = fs.Open(judged.path, write);
    if (fd) return *fd;
    error = fd.error();
  } else {
    const ActingAs as(fs, judged.actor);
    if (!as.ok()) return as.Failure(judged.path);
    fd = fs.OpenAt(judged.dir->fd, judged.name, write);
    if (fd) return *fd;
    error = FailureAs(fs, judged.actor, fd.error().code, judged.path, judged.since);
  }
  if (error.kind == FileErrorKind::NotFound && error.detail.empty() && error.code != ELOOP) {
    error.detail = shown + ": " + SystemErrorText(error.code);
  }
  return error;
}

}  // namespace

struct InputFile::Impl {
  // Its own retrying wrapper: an open file may outlive the NameCache it
  // was found through (the help file does).
  explicit Impl(FileSystem& base) : retrying(base) {}
  RetryingFileSystem retrying;
  FileSystem* fs = &retrying;
  Descriptor fd;
  int64_t size = 0;
  int64_t position = 0;
  std::string shown;
  std::unique_ptr<char[]> buffer;
  std::size_t bufferCapacity = 0;
  int64_t bufferStart = 0;  // the file position of buffer[0]
  std::size_t bufferLength = 0;
  std::size_t refill = kSmallestRefill;
  int64_t endSeen = INT64_MAX;  // where a read met the end of the file

  const uint8_t* map = nullptr;
  std::size_t mapBytes = 0;
  bool mapTried = false;

  ~Impl() {
    if (map != nullptr) fs->Unmap(map, mapBytes);
    if (bufferCapacity == kLargestRefill && !spareBuffer) spareBuffer = std::move(buffer);
  }

  // Reads until `count` bytes came or the end: a short read that stops
  // before the size the file had when opened is continued, one that reaches
  // that size is taken for the end without asking again.
  // Reads until `count` bytes came or the end (the file system continues a
  // short read). Before the size the file had when opened, no more than
  // that is asked for: reaching it is taken for the end without asking
  // again.
  FileResult<std::size_t> ReadAt(char* into, std::size_t count, int64_t at) {
    std::size_t want = count;
    if (at < size && static_cast<int64_t>(count) > size - at) want = static_cast<std::size_t>(size - at);
    const FileResult<std::size_t> got = fs->ReadAt(fd, into, want, at);
    if (!got) return got;
    if (*got < count) endSeen = std::min(endSeen, at + static_cast<int64_t>(*got));
    return got;
  }

  // Fills the buffer at the read position; 0 bytes at the end.
  FileResult<std::size_t> Refill() {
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
    const FileResult<std::size_t> got = ReadAt(buffer.get(), refill, position);
    if (!got) return got;
    bufferStart = position;
    bufferLength = *got;
    return got;
  }
};

InputFile::InputFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
InputFile::InputFile(InputFile&&) noexcept = default;
InputFile& InputFile::operator=(InputFile&&) noexcept = default;
InputFile::~InputFile() = default;

FileResult<InputFile> InputFile::Open(NameCache& names, std::string_view dosPath) {
  FileResult<FoundFile> found = names.Find(dosPath);
  if (!found) return found.error();
  // Every failure names the file as the lookup spelt it.
  const auto told = [&](FileError error) {
    if (error.shown.empty()) error.shown = found->shown;
    return error;
  };
  if (!found->exists) {
    // The directory was there when the name was looked for in it.
    return told(FileError{FileErrorKind::NotFound, ENOENT,
                          found->inDirectory ? NoSuchNameText(names.fileSystem().Syntax(), found->shown)
                                             : found->whyAbsent});
  }
  FileSystem& fs = names.fileSystem();
  for (int tries = 0; tries < kMostReplacements; ++tries) {
    FileResult<FollowedPath> checked = RegularFileAt(names, found->hostPath, found->shown);
    if (!checked) return told(checked.error());
    FileResult<int> fd = OpenJudged(names, *checked, false, found->shown);
    if (!fd && fd.error().code == ELOOP) continue;  // replaced by a link meanwhile
    if (!fd) return told(fd.error());
    auto impl = std::make_unique<Impl>(names.hostFileSystem());
    impl->fd = Descriptor(*impl->fs, *fd);  // closed by impl from here on
    const FileResult<FileStatus> status = fs.StatOpen(*fd);
    if (!status) return told(status.error());
    if (status->kind != FileKind::Regular) return told(FileError{FileErrorKind::NotRegularFile, EISDIR});
    if (!SameFile(*status, checked->status)) continue;  // replaced
    impl->size = status->size;
    impl->shown = found->shown;
    return InputFile(std::move(impl));
  }
  return told(FileError{FileErrorKind::IoError, EAGAIN});
}

int64_t InputFile::Size() const { return impl_->size; }

const std::string& InputFile::ShownPath() const { return impl_->shown; }

int64_t InputFile::Position() const { return impl_->position; }

bool InputFile::Seek(int64_t position) {
  if (position < 0) return false;
  impl_->position = position;
  return true;
}

FileResult<std::size_t> InputFile::ReadAt(int64_t position, void* into, std::size_t count) {
  if (position < 0) return FileErrorFrom(EINVAL);
  return impl_->ReadAt(static_cast<char*>(into), count, position);
}

std::span<const uint8_t> InputFile::Map(int64_t most) {
  Impl& f = *impl_;
  if (!f.mapTried) {
    f.mapTried = true;
    const int64_t bytes = std::min(f.size, most);
    if (bytes > 0 && static_cast<uint64_t>(bytes) <= SIZE_MAX) {
      const FileResult<const uint8_t*> mapped = f.fs->MapForReading(f.fd, static_cast<std::size_t>(bytes));
      if (mapped) {
        f.map = *mapped;
        f.mapBytes = static_cast<std::size_t>(bytes);
      }
    }
  }
  return {f.map, f.mapBytes};
}

bool InputFile::MapLost() const { return impl_->map != nullptr && impl_->fs->MapLost(impl_->map); }

FileResult<std::size_t> InputFile::Read(void* into, std::size_t count) {
  Impl& f = *impl_;
  char* out = static_cast<char*>(into);
  std::size_t done = 0;
  while (done < count) {
    const int64_t offset = f.position - f.bufferStart;
    if (offset >= 0 && offset < static_cast<int64_t>(f.bufferLength)) {
      const std::size_t n = std::min(count - done, f.bufferLength - static_cast<std::size_t>(offset));
      std::memcpy(out + done, f.buffer.get() + offset, n);
      done += n;
      f.position += static_cast<int64_t>(n);
      continue;
    }
    if (f.position >= f.endSeen) break;
    if (count - done >= kLargestRefill) {  // a large read goes straight in
      const FileResult<std::size_t> got = f.ReadAt(out + done, count - done, f.position);
      if (!got) return got.error();
      done += *got;
      f.position += static_cast<int64_t>(*got);
      if (*got == 0) break;
      continue;
    }
    const FileResult<std::size_t> got = f.Refill();
    if (!got) return got.error();
    if (*got == 0) break;
  }
  return done;
}

bool CanOpenForReadWrite(NameCache& names, std::string_view dosPath) {
  FileResult<FoundFile> found = names.Find(dosPath);
  if (!found || !found->exists) return false;
  FileSystem& fs = names.fileSystem();
  // Followed as a file that is read.
  FileResult<FollowedPath> checked = RegularFileAt(names, found->hostPath, found->shown);
  if (!checked || (checked->status.mode & kOwnerWrite) == 0) return false;
  FileResult<int> fd = OpenJudged(names, *checked, true, found->shown);
  if (!fd) return false;
  const Descriptor held(fs, *fd);
  const FileResult<FileStatus> opened = fs.StatOpen(held);
  return opened && opened->kind == FileKind::Regular && SameFile(*opened, checked->status);
}

}  // namespace welkor
