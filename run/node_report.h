#pragma once
// The node report: the tally sorted by bytes, one row per sending node with
// its sysop's name, and the file report's totals repeated.

#include <optional>

#include "files/name_cache.h"
#include "files/report_file.h"
#include "run/header_block.h"
#include "run/node_tally.h"
#include "run/run_options.h"
#include "run/run_totals.h"

namespace welkor {

// Sorts the tally and writes "N" + group as 7 digits + ".TXT" into the
// statistic directory (open as `directory`), finished but not yet in place:
// the caller commits it (CommitReports). The error when the report could
// not be created; one whose writing failed fails its commit, which tells
// why. The previous report of that name stays as it was either way.
FileResult<ReportFile> WriteNodeReport(ReportDirectory& directory, NodeTallyList& tally, const RunOptions& options,
                                          const HeaderFacts& facts, const RunTotals& totals);

std::string NodeReportName(int16_t group);

}  // namespace welkor
