#pragma once
// What a completed scan tells on standard error about Allfix's configuration
// when it shaped the reports in a way a sysop would not expect: a group that
// GRPFILE.IDX does not list, a group without areas, a configuration file
// that is missing or may not be read, senders left out of a full node
// report. A line names the file and what it changed; each is a doubt
// (NoteDoubt), which refuses a run under --strict; without it the screen, the
// reports and the exit code stay as they are (a report of no files can be
// what was expected). A run whose configuration is whole adds nothing.

#include <string>
#include <string_view>

#include "allfix/lookups.h"
#include "files/name_cache.h"
#include "run/diagnostics.h"
#include "run/node_tally.h"
#include "run/run_options.h"
#include "run/run_totals.h"

namespace welkor {

// The lines for a scan that ended without a failure; `lookups` as the scan
// left them (a file that no question needed is not looked at).
void NoteConfigurationProblems(Diagnostics& diagnostics, NameCache& names, AllfixLookups& lookups,
                               const RunOptions& options, const RunTotals& totals, NodeTallyList& tally);

// Why Allfix's file `fileName` in the directory `directory` (a DOS path
// ending with "\") gave nothing: "FAREAS.IDX not found in /srv/fido/allfix",
// or why it cannot be read ("/srv/fido/allfix/FAREAS.IDX: Permission
// denied").
std::string WhyAllfixFileMissing(NameCache& names, std::string_view directory, std::string_view fileName);

// The host directory that `directory` (a DOS path ending with "\") names,
// from the root: "/srv/fido/allfix".
std::string HostDirectoryText(NameCache& names, std::string_view directory);

// A count with a comma between each group of three digits: "1,000".
std::string CountText(int64_t count);

}  // namespace welkor
