#pragma once
// The inside of the report directory and of a report under construction,
// shared by report_file.cc, which makes and writes them, and
// report_commit.cc, which puts reports in place. For these two only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "files/descriptor.h"
#include "files/open_directory.h"
#include "files/report_file.h"
#include "files/report_lock.h"
#include "files/safe_path.h"

namespace welkor {

struct ReportDirectory::Impl {
  NameCache* names = nullptr;
  FollowedPath followed;  // the way to it, which its reports' names are followed on
  DirectoryRef dir;
  std::string path;  // the host path the run names it by
  std::optional<DirectoryLock> lock;
};

struct ReportFile::Impl {
  NameCache* names = nullptr;
  std::string dosPath;  // the report's path as the run gives it, for messages
  FileSystem* fs = nullptr;
  std::shared_ptr<ReportDirectory::Impl> reportDirectory;  // locked while the report lives
  DirectoryRef dir;                                       // where the target's name is
  IdentityRef actor;                                      // who the run works as with it
  Descriptor fd;
  std::string temporaryName;
  std::string targetName;
  std::string givenName;  // the report's name as the run gives it
  std::optional<FileStatus> replaced;
  // Lines not written yet: `pendingBytes` of a buffer of `pendingRoom`.
  std::unique_ptr<char[]> pending;
  std::size_t pendingBytes = 0;
  std::size_t pendingRoom = 0;
  int64_t written = 0;        // bytes written to the temporary file
  int64_t writtenBackTo = 0;  // the write-back started up to here
  int64_t reservedTo = 0;     // disk blocks set aside up to here
  bool failed = false;
  int error = 0;           // the errno value of the write or sync that failed, when one did
  bool finished = false;   // flushed and synced
  bool committed = false;  // in place, or given up
  int slot = -1;           // the temporary file's registration (signal_cleanup.h)

  ~Impl();
  // Writes what is pending, unless a write failed before; `last`: nothing
  // follows.
  void Flush(bool last = false);
  // Closes the temporary file (removing it first unless `temporaryName` is
  // cleared: put in place, or not ours).
  void DropTemporary();
  // Done with: the temporary file goes, and so does the directory's lock
  // when no one else holds the directory.
  void Discard();
  // Done with after its commit: the temporary file has become the report.
  void Placed();
  // Its failure: `failure`, the errno value of the step that failed, or
  // (0) that of the write or sync that failed (0 when another step did),
  // named as the run names it, with why (path_problem.h's WriteFailureText:
  // `inDirectory` when the step made a file in the report directory).
  FileError Failure(int failure = 0, bool inDirectory = false, int placingError = 0) const;
  // A fresh temporary file, locked, with `mode`, or the failure (a failed
  // switch of identity told as such, anything else by its errno value).
  FileOutcome CreateTemporary(uint32_t mode);
};

}  // namespace welkor
