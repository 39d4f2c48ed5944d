#pragma once
// Reports under construction, found by DOS path (name_cache.h).
//
// A run opens the directory its reports go to once (ReportDirectory) and
// locks it (report_lock.h): all that follows works relative to that open
// directory, so a directory moved away or replaced by a link meanwhile is
// never written through, and what the run made there is removed from there.
//
// A report's lines go to a temporary file beside its target (leftovers.h),
// which CommitReports() (report_commit.h) puts in place with the other
// reports of the run, or not at all. An existing file whose name differs
// only in letter case is the one replaced, and the new report takes over its
// permission bits, owner and group (owner_mode.h). Creation fails when the
// directory does not exist or when the existing target may not be replaced
// (report_target.h). A trusted link is written through: the file it leads
// to is replaced, and its temporary file is made beside that file.
//
// Creating a report also removes the temporary files that earlier runs left
// for it, when they are provably abandoned. A process ending by a signal
// removes its unfinished reports (signal_cleanup.h).

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "files/file_system.h"
#include "files/name_cache.h"
#include "files/report_lock.h"
#include "files/signal_cleanup.h"

namespace welkor {

class ReportFile;

class ReportDirectory {
 public:
  // Opens and locks the directory of the report `dosPath`, waiting while
  // another run holds it, for `mostWaitMs` at most: LockHeld then.
  static FileResult<ReportDirectory> Open(NameCache& names, std::string_view dosPath,
                                          int mostWaitMs = kMostLockWaitMs);
  ReportDirectory(ReportDirectory&&) noexcept;
  ReportDirectory& operator=(ReportDirectory&&) noexcept;
  ~ReportDirectory();  // the lock goes when its reports are gone too

  // A report in this directory (`dosPath` names a file in it).
  FileResult<ReportFile> Create(std::string_view dosPath);

  struct Impl;

 private:
  explicit ReportDirectory(std::shared_ptr<Impl> impl);
  std::shared_ptr<Impl> impl_;
};

class ReportFile {
 public:
  // A report alone in its directory: opens (and locks) the directory for it.
  static FileResult<ReportFile> Create(NameCache& names, std::string_view dosPath);
  ReportFile(ReportFile&&) noexcept;
  ReportFile& operator=(ReportFile&&) noexcept;
  ~ReportFile();  // discards the temporary file unless committed

  // Writes the bytes and a CR LF line end. A failure is remembered; nothing
  // is written after it.
  void WriteLine(std::string_view line);
  // Lines built in place, for lines written by the hundred thousand: the
  // free part of the report's buffer, at least `least` bytes (what is
  // pending written first when less is free), or empty when the report
  // takes no more lines or `least` exceeds the buffer (WriteLine then).
  // The bytes put there, CR LF and all, count once LinesWritten(bytes) is
  // called, which must come before anything else is written to the report.
  std::span<char> LinesRoom(std::size_t least);
  void LinesWritten(std::size_t bytes);
  // Flushes and syncs the temporary file without putting it in place yet,
  // so that several reports can all be written before any is published;
  // the error (and the file discarded) when a write or this step failed:
  // IoError with the errno value of the write or sync (ENOSPC, EFBIG,
  // EIO), or 0 when none failed, and the report's name as `path`.
  // Nothing can be written after it.
  FileOutcome Finish();
  // CommitReports() of this report alone.
  FileOutcome Commit();

  struct Impl;

 private:
  friend class ReportDirectory;
  friend FileOutcome CommitReports(std::span<ReportFile* const> reports);
  explicit ReportFile(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace welkor
