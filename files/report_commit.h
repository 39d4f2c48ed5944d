#pragma once
// Puts reports in place together, only when every one was written and
// synced: each older report is first kept under a second name of the same
// kind (a hard link, or a rename where the file system has no links), then
// each new one is renamed over its target, then the directories are synced.
// When a step fails, the older reports are put back and the run's files
// removed: the reports are all new or all as they were. Signals that end the
// process wait until that is decided. Only a crash or a power loss between
// two renames can leave some reports new and the others old.

#include <cstddef>
#include <optional>
#include <span>

#include "files/report_file.h"

namespace welkor {

// Finishes the reports (unless done) and puts them all in place, or none
// (every report is discarded then and the older ones are as they were):
// the failure is that of the report that could not be put in place (its
// name as `path`, the errno value of its write or sync, 0 when another
// step failed). Each report takes part in one commit only; a later one
// fails.
FileOutcome CommitReports(std::span<ReportFile* const> reports);

}  // namespace welkor
