#pragma once
// The statistics run: walk STATFILE.IDX from the first entry to the last,
// keep the records of the last `days` days in the areas of the group, write
// them as rows of the file report with a totals box, show the progress and
// the totals on the screen, and hand the senders to the node report.

#include <cstdint>
#include <functional>

#include "allfix/lookups.h"
#include "host/process.h"
#include "run/build_config.h"
#include "run/diagnostics.h"
#include "run/run_options.h"
#include "screen/toolkit.h"
#include "textutil/counted_string.h"

namespace welkor {

struct RunTotals {
  int32_t fileCount = 0;
  int32_t totalBytes = 0;  // additions wrap at 32 bits
  CountedString bytesText;
  CountedString filesText;
  CountedString sizeText;  // "1.5 KB", "1.3 MB"
};

// `totalBytes` ÷ 1024 as "n.n KB" below 1048576, else ÷ 1048576 as "n.n MB",
// a half rounded away from zero.
CountedString SizeText(int32_t totalBytes);

// The progress percentage, right-aligned in 6 characters with 2 decimals.
// The DOS programs keep 6-byte real precision between the steps of the
// computation; the OS/2 programs keep more.
CountedString PercentText(PlatformTag tag, int64_t recordsRead, int64_t indexSize);

// Runs the scan and both reports. Gives the exit code: 0 after both reports
// are written, 99 when a statistics file cannot be opened or a report cannot
// be written (the message is on the screen, its reason in `diagnostics`, and
// the cursor shown again).
int RunStatistics(Toolkit& toolkit, Diagnostics& diagnostics, const BuildConfig& build,
                  const RunOptions& options, AllfixLookups& lookups, const CountedString& groupName,
                  const std::function<CalendarDate()>& today);

}  // namespace welkor
