#pragma once
// What a completed scan tells on standard error about Allfix's files when
// they shaped the reports in a way a sysop would not expect: a group that
// GRPFILE.IDX does not list, a group without areas, a file that is missing,
// may not be read or is damaged, senders left out of a full node report.
// A line names the file, what is wrong and what it cost the reports; the
// screen, the reports and the exit code stay as they are (a report of no
// files can be what was expected). Each line is a doubt (NoteDoubt). Every
// line comes from what the run saw while it read: nothing is looked at
// again to decide what to say. A run whose files are whole adds nothing.

#include <string>
#include <string_view>

#include "allfix/lookups.h"
#include "allfix/missing_file.h"
#include "run/diagnostics.h"
#include "run/node_tally.h"
#include "run/run_options.h"
#include "run/run_totals.h"
#include "run/stat_source.h"

namespace welkor {

// The lines for a scan that ended without a failure, from what the lookups
// saw while the scan asked them (a file that no question needed says
// nothing).
void NoteConfigurationProblems(Diagnostics& diagnostics, const AllfixLookups& lookups, const RunOptions& options,
                               const RunTotals& totals, NodeTallyList& tally);

// The lines for damage the scan met in STATFILE.IDX and STATFILE.FIX: an
// index that is not a whole number of entries, an empty index beside
// records, entries whose records lie past the end of STATFILE.FIX or
// before its start. Sound files (also both empty) add nothing.
void NoteStatisticsDamage(Diagnostics& diagnostics, const StatSourceSeen& seen, FormatGeneration generation);

// A count with a comma between each group of three digits: "1,000".
std::string CountText(int64_t count);

}  // namespace welkor
