#pragma once
// The statistics run: walk STATFILE.IDX from the first entry to the last,
// keep the records of the last `days` days in the areas of the group, write
// them as rows of the file report with a totals box, show the progress and
// the totals on the screen, and hand the senders to the node report.

#include <functional>

#include "allfix/lookups.h"
#include "files/name_cache.h"
#include "process/process.h"
#include "run/build_config.h"
#include "run/diagnostics.h"
#include "run/run_options.h"
#include "screen/toolkit.h"
#include "textutil/counted_string.h"

namespace welkor {

// Runs the scan and both reports, finding files through `names`. Gives the
// exit code: 0 after both reports are written; 99 when a statistics file is
// missing, when one of Allfix's files cannot be read (then no report is
// replaced) or when a report cannot be written (the message is on the
// screen, its reason in `diagnostics`, and the cursor shown again).
int RunStatistics(Toolkit& toolkit, Diagnostics& diagnostics, const BuildConfig& build,
                  const RunOptions& options, NameCache& names, AllfixLookups& lookups,
                  const CountedString& groupName,
                  const std::function<CalendarDate()>& today);

}  // namespace welkor
