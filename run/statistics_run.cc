#include "run/statistics_run.h"

#include <array>
#include <optional>
#include <span>
#include <string>

#include "allfix/layout.h"
#include "allfix/records.h"
#include "files/input_file.h"
#include "files/path_problem.h"
#include "files/report_file.h"
#include "run/configuration_notes.h"
#include "run/file_report.h"
#include "run/header_block.h"
#include "run/node_report.h"
#include "run/node_tally.h"
#include "run/progress_view.h"
#include "run/run_end.h"
#include "run/run_totals.h"
#include "run/stat_source.h"
#include "run/wrapping.h"
#include "textutil/dates.h"
#include "textutil/line_builder.h"

namespace welkor {
namespace {

int ReportNotWritten(Toolkit& toolkit, Diagnostics& diagnostics, NameCache& names, const CountedString& directory,
                     const CountedString& fileName, int failure = 0) {
  return RefuseRun(toolkit, diagnostics, fileName + " could not be written !", 12,
                   WhyNotWritable(names, directory + fileName, failure));
}

// A statistics file that could not be opened: missing, or failing.
int StatisticsFileNotOpened(Toolkit& toolkit, Diagnostics& diagnostics, NameCache& names,
                            const CountedString& directory, std::string_view fileName, const FileError& error) {
  if (error.kind == FileErrorKind::IoError) return FileNotRead(toolkit, diagnostics, fileName, error.code);
  return RefuseRun(toolkit, diagnostics, std::string(fileName) + " not found !", 7,
                   WhyNotReadable(names, directory + CountedString(fileName)));
}

// The date filter keeps records received on or after the day `days` days
// before today (in signed 32-bit day numbers); later dates always pass.
struct DateFilter {
  MonthTerm monthTerm;
  int64_t firstDay;  // today's day number minus `days`

  bool Passes(const DateTimeParts& received) const {
    return DayNumber(monthTerm, received.year, received.month, received.day) >= firstDay;
  }
};

// The area filter keeps records whose area, upper-cased, FAREAS.IDX lists
// under the group.
// With thousands of areas their table outgrows the processor's cache; the
// scan then tells it the areas of the records a few entries ahead.
struct AreaFilter {
  static constexpr std::size_t kLookahead = 8;

  AllfixLookups& lookups;
  int16_t group;

  bool Passes(std::string_view areaName) const { return lookups.AreaInGroupAnyCase(group, areaName); }
  void Prefetch(std::string_view areaName) const { lookups.PrefetchAreaInGroup(group, areaName); }
};

// The files a run holds open: the two statistics files it reads, the
// directory of the reports (locked against other runs while it is open) and
// the file report it writes.
struct RunFiles {
  std::optional<InputFile> index;
  std::optional<InputFile> data;
  std::optional<ReportDirectory> reportDirectory;
  std::optional<ReportFile> report;
  CountedString reportName;  // the file report's name as the run gives it
};

// Opens STATFILE.IDX and STATFILE.FIX and creates the file report. Gives the
// exit code of the refusal when one of them fails, else nothing.
std::optional<int> OpenRunFiles(Toolkit& toolkit, Diagnostics& diagnostics, const RunOptions& options,
                                NameCache& names, RunFiles& files) {
  FileResult<InputFile> index = InputFile::Open(names, options.allfixPath + CountedString(kStatIndexFile));
  if (!index) {
    return StatisticsFileNotOpened(toolkit, diagnostics, names, options.allfixPath, kStatIndexFile, index.error());
  }
  files.index.emplace(std::move(*index));
  FileResult<InputFile> data = InputFile::Open(names, options.allfixPath + CountedString(kStatDataFile));
  if (!data) {
    return StatisticsFileNotOpened(toolkit, diagnostics, names, options.allfixPath, kStatDataFile, data.error());
  }
  files.data.emplace(std::move(*data));
  files.reportName = FileReportName(options.group);
  FileResult<ReportDirectory> directory = ReportDirectory::Open(names, options.statisticPath + files.reportName);
  if (!directory) {
    return ReportNotWritten(toolkit, diagnostics, names, options.statisticPath, files.reportName,
                            directory.error().code);
  }
  files.reportDirectory.emplace(std::move(*directory));
  FileResult<ReportFile> report = files.reportDirectory->Create(options.statisticPath + files.reportName);
  if (!report) {
    return ReportNotWritten(toolkit, diagnostics, names, options.statisticPath, files.reportName,
                            report.error().code);
  }
  files.report.emplace(std::move(*report));
  return std::nullopt;
}

// What the scan gathers from the kept records.
struct ScanResult {
  RunTotals totals;
  NodeTallyList tally;
  StatSourceSeen statistics;  // what the scan met in STATFILE.IDX and STATFILE.FIX
};

// The scan: a source of records, two filters, and what a kept record feeds
// (the report's row, the totals, the node tally), with the progress on the
// screen for every entry. Gives the exit code when a read failed (then
// nothing may be published), else nothing.
std::optional<int> Scan(Toolkit& toolkit, Diagnostics& diagnostics, const BuildConfig& build,
                        const RunOptions& options, AllfixLookups& lookups, CalendarDate today, RunFiles& files,
                        ScanResult& result) {
  const int64_t indexSize = files.index->Size() / kStatIndexRecordBytes;
  StatSource source(*files.index, *files.data, StatRecordLayoutOf(build.generation).bytes);
  const MonthTerm monthTerm = build.variant.monthTerm;
  const int32_t todayDayNumber = DayNumber(monthTerm, today.year, today.month, today.day);
  const DateFilter dateFilter{monthTerm, static_cast<int64_t>(todayDayNumber) - options.days};
  const AreaFilter areaFilter{lookups, options.group};
  ProgressView progress(toolkit.machine, build.variant.percent, indexSize, files.reportName);
  RunTotals& totals = result.totals;
  LineBuilder row;
  StatSourceEntry entry;
  int64_t recordsRead = 0;
  while (!lookups.Failure() && source.Next(entry)) {
    progress.Update(++recordsRead, totals);
    if (const Bytes ahead = source.Peek(AreaFilter::kLookahead); !ahead.empty()) {
      areaFilter.Prefetch(DecodeStatRecordView(ahead, build.generation).areaName);
    }
    if (!entry.readable) continue;
    const StatRecordView record = DecodeStatRecordView(entry.record, build.generation);
    const DateTimeParts received = UnpackDosDateTime(record.received);
    if (!dateFilter.Passes(received) || !areaFilter.Passes(record.areaName)) continue;

    ++totals.fileCount;
    totals.totalBytes = WrappingAdd(totals.totalBytes, int64_t{record.size});
    if (options.nodeReport) TallySender(result.tally, record.sender, record.size);
    WriteFileRow(*files.report, row, record, received);
  }
  result.statistics = source.Seen();
  if (source.IndexError() != 0) return FileNotRead(toolkit, diagnostics, kStatIndexFile, source.IndexError());
  if (source.DataError() != 0) return FileNotRead(toolkit, diagnostics, kStatDataFile, source.DataError());
  if (!lookups.Failure() && result.tally.nodeCount > 0) NameSenders(result.tally, lookups);
  if (const std::optional<AllfixReadFailure>& failure = lookups.Failure()) {
    return FileNotRead(toolkit, diagnostics, failure->fileName, failure->error);
  }
  progress.Finish();
  return std::nullopt;
}

// Both reports are written whole before either replaces its predecessor,
// and they are put in place together: a failure on either leaves both
// earlier reports (or their absence) as they were. Gives the run's exit
// code.
int Publish(Toolkit& toolkit, Diagnostics& diagnostics, const RunOptions& options, NameCache& names,
            const HeaderFacts& facts, RunFiles& files, ScanResult& result) {
  ReportFile& report = *files.report;
  const bool reportWritten = report.Finish();
  files.data.reset();
  files.index.reset();
  if (!reportWritten) {
    return ReportNotWritten(toolkit, diagnostics, names, options.statisticPath, files.reportName, report.WriteError());
  }
  std::optional<ReportFile> nodeReport;
  if (options.nodeReport && result.tally.nodeCount > 0) {
    nodeReport = WriteNodeReport(*files.reportDirectory, result.tally, options, facts, result.totals);
    if (!nodeReport) {
      files.report.reset();
      return ReportNotWritten(toolkit, diagnostics, names, options.statisticPath, NodeReportName(options.group));
    }
  }
  ReportFile* const reports[] = {&report, nodeReport ? &*nodeReport : nullptr};
  const int failed = CommitReports(std::span<ReportFile* const>(reports, nodeReport ? 2 : 1));
  const int writeErrors[] = {report.WriteError(), nodeReport ? nodeReport->WriteError() : 0};
  files.report.reset();
  nodeReport.reset();
  files.reportDirectory.reset();
  if (failed == 0) {
    return ReportNotWritten(toolkit, diagnostics, names, options.statisticPath, files.reportName, writeErrors[0]);
  }
  if (failed == 1) {
    return ReportNotWritten(toolkit, diagnostics, names, options.statisticPath, NodeReportName(options.group),
                            writeErrors[1]);
  }
  return 0;
}

}  // namespace

int RunStatistics(Toolkit& toolkit, Diagnostics& diagnostics, const BuildConfig& build,
                  const RunOptions& options, NameCache& names, AllfixLookups& lookups,
                  const CountedString& groupName,
                  const std::function<CalendarDate()>& today) {
  const CalendarDate date = today();
  RunFiles files;
  if (const std::optional<int> refused = OpenRunFiles(toolkit, diagnostics, options, names, files)) return *refused;

  Console& console = toolkit.machine.console;
  const HeaderFacts facts{build.tag, options.group, options.days, groupName, date};
  WriteFileReportHead(*files.report, facts);
  WriteHeaderBlock(console, ReportKind::FileReport, facts);

  ScanResult result;
  if (const std::optional<int> failed = Scan(toolkit, diagnostics, build, options, lookups, date, files, result)) {
    return *failed;
  }
  NoteStatisticsDamage(diagnostics, result.statistics, build.generation);
  NoteConfigurationProblems(diagnostics, lookups, options, result.totals, result.tally);
  WriteFileTableBottom(*files.report);
  FinishTotals(result.totals);
  const std::array<std::string, 3> totalsBox = FileTotalsBox(result.totals);
  for (const std::string& line : totalsBox) files.report->WriteLine(line);
  ConsoleWriteLn(console);
  for (const std::string& line : totalsBox) ConsoleWriteLn(console, line);
  RefreshDisplay(toolkit.machine);

  return Publish(toolkit, diagnostics, options, names, facts, files, result);
}

}  // namespace welkor
