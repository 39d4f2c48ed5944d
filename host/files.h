#pragma once
// Files on this host, addressed by DOS-style paths.
//
// "\" and "/" both separate components, and each component is looked up
// without regard to letter case (a to z against A to Z): an exact match wins,
// otherwise the first matching name in byte order, so the lookup is
// deterministic. A leading drive prefix such as "C:" is dropped ("C:\FIDO" is
// "/FIDO", "C:FIDO" is "FIDO" in the current directory). Paths are handed over
// whole; there is no length cut.
//
// Looking names up is cheap when the same directories are used again and
// again: the names of a directory are remembered and read again whenever the
// directory has changed, so a file that appears or goes is seen at the next
// open. The directories above the one that holds a file are not looked at
// again while the path to it still leads to the same directory.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace welkor {

// "\" and "/" both separate the components of a DOS path.
bool IsPathSeparator(char c);

// `path` without a leading drive prefix such as "C:".
std::string_view WithoutDrive(std::string_view path);

// The host path that `dosPath` names: every component that exists is spelt as
// on disk; the first one that does not exist, and all after it, stay as given.
std::string ResolveHostPath(std::string_view dosPath);

// A regular file opened for reading only. Reads are buffered, so many small
// reads at nearby ascending positions cost few system calls. A directory or
// any other kind of file is never opened.
class InputFile {
 public:
  static std::optional<InputFile> Open(std::string_view dosPath);
  InputFile(InputFile&&) noexcept;
  InputFile& operator=(InputFile&&) noexcept;
  ~InputFile();

  // The size in bytes when the file was opened.
  int64_t Size() const;
  int64_t Position() const;
  // Moves the read position, also beyond the end; a negative position fails
  // and changes nothing.
  bool Seek(int64_t position);
  // Reads up to `count` bytes at the read position and moves past them; gives
  // how many came (fewer at the end of the file or on a read error).
  std::size_t Read(void* into, std::size_t count);
  // Reads up to `count` bytes at `position`, unbuffered and without moving
  // the read position; gives how many came (fewer at the end of the file or
  // on a read error). For callers that plan their own reads.
  std::size_t ReadAt(int64_t position, void* into, std::size_t count);

 private:
  struct Impl;
  explicit InputFile(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// A report under construction. Lines go to a temporary file beside the
// target; Commit() renames it over the target only when everything was
// written. A report that is never committed, or whose commit fails, leaves no
// file behind, and the previous report of that name stays untouched.
//
// An existing file whose name differs only in letter case is the one
// replaced. Creation fails when the directory does not exist, or when the
// existing target is not a regular file or lacks its owner's write bit (the
// DOS read-only attribute). A target that is a symbolic link is written
// through: the file it leads to is replaced.
class ReportFile {
 public:
  static std::optional<ReportFile> Create(std::string_view dosPath);
  ReportFile(ReportFile&&) noexcept;
  ReportFile& operator=(ReportFile&&) noexcept;
  ~ReportFile();  // discards the temporary file unless committed

  // Writes the bytes and a CR LF line end. A failure is remembered; nothing
  // is written after it.
  void WriteLine(std::string_view line);
  // Flushes, closes and renames; false when any write or this step failed.
  // Only the first call does anything; later calls give false.
  bool Commit();
  // The report's own file name as given, e.g. "F0000005.TXT".
  const std::string& FileName() const;

 private:
  struct Impl;
  explicit ReportFile(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Removes the temporary files of reports not yet committed, for a process
// that is ending by a signal. Safe to call from a signal handler.
void DiscardUnfinishedReports();

// True when `dosPath` names a regular file that this process can open for
// both reading and writing. A file without its owner's write bit (the DOS
// read-only attribute) counts as missing, also for root. The file is opened
// and closed at once; nothing is written.
bool CanOpenForReadWrite(std::string_view dosPath);

}  // namespace welkor
