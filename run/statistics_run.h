#pragma once
// The statistics run: one object that owns what a run needs (its options,
// the cache of directory names, Allfix's lookups, the open files, what the
// scan gathers) and works on the toolkit's screen and the diagnostics. Its
// phases follow each other once, in this order, each giving a RunOutcome;
// the driver stops at the first refusal and shows it:
//
//   Open     check the generation of Allfix's files, look up the group's
//            name, open STATFILE.IDX and STATFILE.FIX, lock the directory
//            of the reports and create the file report.
//   Scan     walk STATFILE.IDX from the first entry to the last, keep the
//            records of the last `days` days in the areas of the group, write
//            them as rows of the file report, show the progress on the
//            screen and tally the senders for the node report.
//   Note     tell on standard error what shaped the reports in a way a sysop
//            would not expect (configuration_notes.h), and an older node
//            report left beside a file report of no files.
//   Publish  finish the file report with its totals box, show the totals,
//            write the node report, and put both in place together; under
//            --strict, refuse instead when a note said the reports may not
//            be true (Diagnostics::doubts).
//
// A refusal leaves every earlier report as it was: what the run made is
// discarded when the object goes.

#include <cstdint>
#include <functional>
#include <optional>

#include "allfix/lookups.h"
#include "files/input_file.h"
#include "files/name_cache.h"
#include "files/report_file.h"
#include "process/process.h"
#include "run/build_config.h"
#include "run/diagnostics.h"
#include "run/header_block.h"
#include "run/node_tally.h"
#include "run/run_options.h"
#include "run/run_outcome.h"
#include "run/run_totals.h"
#include "run/stat_source.h"
#include "screen/toolkit.h"
#include "textutil/text_capacity.h"

namespace welkor {

class StatisticsRun {
 public:
  // `options` with both paths ending with "\".
  StatisticsRun(Toolkit& toolkit, Diagnostics& diagnostics, const BuildConfig& build, RunOptions options,
                FileSystem& fileSystem);
  StatisticsRun(const StatisticsRun&) = delete;
  StatisticsRun& operator=(const StatisticsRun&) = delete;

  // Refused when the Allfix directory holds the other generation's files,
  // when one of Allfix's files cannot be read, when a statistics file is
  // missing, or when the file report cannot be made. `today` is read once,
  // after the group's name.
  RunOutcome Open(const std::function<CalendarDate()>& today);
  // REQUIRES: Open() went on. Refused when a read failed.
  RunOutcome Scan();
  // REQUIRES: Scan() went on.
  void Note();
  // REQUIRES: Scan() went on. Refused when a report cannot be written, or
  // under --strict after a doubt; then neither is put in place.
  RunOutcome Publish();

 private:
  // One of Allfix's files failed for another reason than being absent.
  RunOutcome FileNotRead(std::string_view fileName, int error);
  RunOutcome FileNotRead(const FileError& failure);
  // `failure.detail`, when given, is the reason told.
  // `placingError`: what putting the written report in place met, if that
  // failed (report_commit.h).
  RunOutcome ReportNotWritten(const std::string& fileName, const FileError& failure, int placingError = 0);
  RunOutcome OpenStatisticsFile(std::string_view fileName, std::optional<InputFile>& file);
  RunOutcome RefuseOtherGeneration(const GenerationEvidence& evidence);
  RunOutcome RefusedByStrict() const;
  template <FormatGeneration kGeneration>
  RunOutcome ScanRecords();

  Toolkit& toolkit_;
  Diagnostics& diagnostics_;
  const BuildConfig build_;
  const RunOptions options_;
  NameCache names_;
  AllfixLookups lookups_;
  HeaderFacts facts_;  // the group's name and the run's date once open

  // The files a run holds open: the two statistics files it reads, the
  // directory of the reports (locked against other runs while it is open)
  // and the file report it writes.
  std::optional<InputFile> index_;
  std::optional<InputFile> data_;
  std::optional<ReportDirectory> reportDirectory_;
  std::optional<ReportFile> report_;
  std::string reportName_;  // the file report's name as the run gives it

  // What the scan gathers from the kept records, and what it met in
  // STATFILE.IDX and STATFILE.FIX.
  RunTotals totals_;
  NodeTallyList tally_;
  StatSourceSeen statistics_;
};

}  // namespace welkor
