#pragma once
// Reports under construction, found by DOS path (name_cache.h).
//
// A run opens the directory its reports go to once (ReportDirectory): all
// that follows works relative to that open directory, so a directory moved
// away or replaced by a link meanwhile is never written through, and what
// the run made there is removed from there. Opening it also locks it: a lock
// file ".welkor.lock" in it, locked as long as the directory is open and
// removed after, which a second run on the directory waits for. The reports
// of two runs therefore never mix.
//
// A report's lines go to a temporary file beside the target, named "." +
// the target's name + "." + 16 hexadecimal digits of a random tag, and
// locked (FileSystem::Lock) while the run holds it. CommitReports() puts
// reports in place together, only when every one was written and synced:
// each older report is first kept under a second name of the same kind (a
// hard link, or a rename where the file system has no links), then each new
// one is renamed over its target, then the directories are synced. When a
// step fails, the older reports are put back and the run's files removed: the
// reports are all new or all as they were. Signals that end the process wait
// until that is decided. Only a crash or a power loss between two renames
// can leave some reports new and the others old.
//
// An existing file whose name differs only in letter case is the one
// replaced, and the new report takes over its permission bits, owner and
// group, as far as the process may set them and the file system can keep
// them (a refusal for want of owners or modes keeps what the file system
// gives). A new report gets 0666 under the umask. Creation fails when the
// directory does not exist, when the existing target is not a regular file
// or lacks its owner's write bit (the DOS read-only attribute), when it is a
// symbolic link that neither the user running the program nor the owner of
// the link's directory owns, or when, in a directory that others may write
// (world-writable or sticky), it belongs to neither of them (put there by
// someone else, it is neither written through nor adopted with its owner).
// A trusted link is written through: the file it leads to is replaced, and
// its temporary file is made beside that file.
//
// Creating a report also removes the temporary files that earlier runs left
// for it, when they are provably abandoned: no open file holds their lock.

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "files/file_system.h"
#include "files/name_cache.h"

namespace welkor {

class ReportFile;

// The file whose lock a run holds while it writes reports into a directory.
inline constexpr const char* kReportLockName = ".welkor.lock";
// How long a run waits for another that holds the directory: a run that
// hangs or was stopped must not hold every later one for ever.
inline constexpr int kMostLockWaitMs = 10 * 60 * 1000;

class ReportDirectory {
 public:
  // Opens and locks the directory of the report `dosPath`, waiting while
  // another run holds it, for `mostWaitMs` at most: ETIMEDOUT then.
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
  // Flushes and syncs the temporary file without putting it in place yet,
  // so that several reports can all be written before any is published;
  // false (and the file discarded) when a write or this step failed.
  // Nothing can be written after it.
  bool Finish();
  // CommitReports() of this report alone.
  bool Commit();
  // The report's own file name as given, e.g. "F0000005.TXT".
  const std::string& FileName() const;
  // Whether a file of the report's name existed when it was created.
  bool ReplacesAFile() const;
  // The errno value of the write or sync of the temporary file that failed
  // (ENOSPC, EFBIG, EIO), or 0 when none did.
  int WriteError() const;

  struct Impl;

 private:
  friend class ReportDirectory;
  friend int CommitReports(std::span<ReportFile* const> reports);
  explicit ReportFile(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Finishes the reports (unless done) and puts them all in place, or none:
// gives -1 when all are in place, else the index of the report that failed
// (every report is discarded then and the older ones are as they were).
// Each report takes part in one commit only; a later one fails.
int CommitReports(std::span<ReportFile* const> reports);

// Removes the temporary files of reports not yet committed and the lock
// files of this process, for a process that is ending by a signal. Safe to
// call from a signal handler.
void DiscardUnfinishedReports();

// True when `name` is the name of a temporary file of report `reportName`
// (compared without regard to letter case): "." + reportName + "." + 16
// hexadecimal digits, or, from earlier versions, "." + reportName + "." +
// process id + "-" + digits; `pid` gets that process id, or 0.
bool IsTemporaryReportName(std::string_view name, std::string_view reportName, int* pid);

}  // namespace welkor
