#pragma once
// A regular file opened for reading only, found by DOS path (name_cache.h).
// Reads are buffered, so many small reads at nearby ascending positions cost
// few operations; a read that comes back short is continued, one that is
// interrupted is tried again. A directory or any other kind of file is never
// opened: the kind is read from the directory entry (and a link's target)
// first, and the opened file must be the one that was looked at. Links and
// files that another user put on the way are judged as safe_path.h says;
// one refused gives FileErrorKind::Unsafe and is never opened.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "files/file_system.h"
#include "files/name_cache.h"

namespace welkor {

class InputFile {
 public:
  static FileResult<InputFile> Open(NameCache& names, std::string_view dosPath);
  InputFile(InputFile&&) noexcept;
  InputFile& operator=(InputFile&&) noexcept;
  ~InputFile();

  // The size in bytes when the file was opened.
  int64_t Size() const;
  // The file's host path as messages name it, spelt as the lookup that
  // found it did (FoundFile::shown).
  const std::string& ShownPath() const;
  int64_t Position() const;
  // Moves the read position, also beyond the end; a negative position fails
  // and changes nothing.
  bool Seek(int64_t position);
  // Reads up to `count` bytes at the read position and moves past them. The
  // value is how many came, fewer only at the end of the file; or the
  // failure of a read.
  FileResult<std::size_t> Read(void* into, std::size_t count);
  // Reads up to `count` bytes at `position`, unbuffered and without moving
  // the read position, for callers that plan their own reads; the value is
  // as for Read.
  FileResult<std::size_t> ReadAt(int64_t position, void* into, std::size_t count);
  // The file's first min(Size(), `most`) bytes as they lie in the file,
  // mapped for reading without a copy, for callers that jump about a large
  // file; empty where the host maps no files, for an empty file, or when
  // the map failed (the reads above still serve). Mapped once; valid while
  // the file is open.
  std::span<const uint8_t> Map(int64_t most);
  // Whether a page of the map could not be had when it was touched (the
  // file was cut meanwhile, or the device failed): its bytes read as zeros.
  bool MapLost() const;

 private:
  struct Impl;
  explicit InputFile(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// True when `dosPath` names a regular file that this process can open for
// both reading and writing. A file without its owner's write bit (the DOS
// read-only attribute) counts as missing, also for root; so does any file
// that cannot be looked at, or that the safe-path rule would not read
// (safe_path.h). The file is opened and closed at once; nothing is written.
bool CanOpenForReadWrite(NameCache& names, std::string_view dosPath);

}  // namespace welkor
