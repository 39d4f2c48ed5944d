#pragma once
// A report under construction, found by DOS path (name_cache.h). Lines go to
// a temporary file beside the target, named "." + the target's name + "." +
// the process id + "-" + a number; Commit() renames it over the target only
// when everything was written and synced. A report that is never committed,
// or whose commit fails, leaves no file behind, and the previous report of
// that name stays untouched.
//
// An existing file whose name differs only in letter case is the one
// replaced, and the new report takes over its permission bits (and its owner
// and group where the process may set them); a new report gets 0666 under
// the umask. Creation fails when the directory does not exist, when the
// existing target is not a regular file or lacks its owner's write bit (the
// DOS read-only attribute), or when it is a symbolic link that neither the
// user running the program nor the owner of the link's directory owns. A
// trusted link is written through: the file it leads to is replaced.
//
// Creating a report also removes the temporary files that earlier runs left
// for it, when the process that made them no longer exists.

#include <memory>
#include <string>
#include <string_view>

#include "files/file_system.h"
#include "files/name_cache.h"

namespace welkor {

class ReportFile {
 public:
  static FileResult<ReportFile> Create(NameCache& names, std::string_view dosPath);
  ReportFile(ReportFile&&) noexcept;
  ReportFile& operator=(ReportFile&&) noexcept;
  ~ReportFile();  // discards the temporary file unless committed

  // Writes the bytes and a CR LF line end. A failure is remembered; nothing
  // is written after it.
  void WriteLine(std::string_view line);
  // Flushes, syncs and closes the temporary file without putting it in
  // place yet, so that several reports can all be written before any is
  // published; false (and the file discarded) when a write or this step
  // failed. Nothing can be written after it.
  bool Finish();
  // Finishes (unless done) and renames over the target; false when any
  // write or this step failed. Only the first call does anything; later
  // calls give false.
  bool Commit();
  // The report's own file name as given, e.g. "F0000005.TXT".
  const std::string& FileName() const;
  // Whether a file of the report's name existed when it was created.
  bool ReplacesAFile() const;

 private:
  struct Impl;
  explicit ReportFile(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Removes the temporary files of reports not yet committed, for a process
// that is ending by a signal. Safe to call from a signal handler.
void DiscardUnfinishedReports();

// True when `name` is the name of a temporary file of report `reportName`
// (compared without regard to letter case); `pid` gets the process id in it.
bool IsTemporaryReportName(std::string_view name, std::string_view reportName, int* pid);

}  // namespace welkor
