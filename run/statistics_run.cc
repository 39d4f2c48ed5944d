#include "run/statistics_run.h"

#include <array>
#include <optional>
#include <string>

#include "allfix/layout.h"
#include "allfix/records.h"
#include "files/input_file.h"
#include "files/path_problem.h"
#include "files/report_file.h"
#include "run/header_block.h"
#include "run/node_report.h"
#include "run/node_tally.h"
#include "run/progress_view.h"
#include "run/report_text.h"
#include "run/run_end.h"
#include "run/run_totals.h"
#include "run/stat_source.h"
#include "run/wrapping.h"
#include "textutil/dates.h"
#include "textutil/line_builder.h"
#include "textutil/strings.h"

namespace welkor {
namespace {

constexpr box::Column kFileTable[] = {
    {"Date", 8}, {"Fileecho", 24}, {"Filename", 12}, {"Bytes", 10}, {"send from", 19},
};

CountedString FileReportName(int16_t group) { return "F" + ZeroPad(group, 7) + ".TXT"; }

int ReportNotWritten(Toolkit& toolkit, Diagnostics& diagnostics, NameCache& names, const CountedString& directory,
                     const CountedString& fileName) {
  return RefuseRun(toolkit, diagnostics, fileName + " could not be written !", 12,
                   WhyNotWritable(names, directory + fileName));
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
  PlatformTag tag;
  int64_t firstDay;  // today's day number minus `days`

  bool Passes(const DateTimeParts& received) const {
    return DayNumber(tag, received.year, received.month, received.day) >= firstDay;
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

  bool Passes(std::string_view areaName) const { return AreaInGroupAnyCase(lookups, group, areaName); }
  void Prefetch(std::string_view areaName) const { PrefetchAreaInGroup(lookups, group, areaName); }
};

// One row of the file report: "│", the date as DD.MM.YY, "│", the area cut
// or filled to its column, and so on; no blank beside a bar.
void WriteFileRow(ReportFile& report, LineBuilder& line, const StatRecordView& record,
                  const DateTimeParts& received) {
  line.Clear();
  line.Append(box::kVertical);
  line.AppendZeroPad(received.day, 2);
  line.Append('.');
  line.AppendZeroPad(received.month, 2);
  line.Append('.');
  // The third and fourth digits of the year (1980 to 2107, always four).
  line.AppendZeroPad(received.year % 100, 2);
  line.Append(box::kVertical);
  line.AppendPadRight(record.areaName, kFileTable[1].width);
  line.Append(box::kVertical);
  line.AppendPadRight(record.fileName, kFileTable[2].width);
  line.Append(box::kVertical);
  line.AppendPadLeft(record.size, kFileTable[3].width);
  line.Append(box::kVertical);
  char address[kAddressTextCapacity];
  line.AppendPadRight(std::string_view(address, WriteAddressText(record.sender, address)), kFileTable[4].width);
  line.Append(box::kVertical);
  report.WriteLine(line.View());
}

std::array<std::string, 3> TotalsBox(const RunTotals& totals) {
  return {box::BoxTop(),
          box::BoxLine(" Totally found " + totals.bytesText + " bytes (" + totals.sizeText + ") in " +
                       totals.filesText + " files "),
          box::BoxBottom()};
}

}  // namespace

int RunStatistics(Toolkit& toolkit, Diagnostics& diagnostics, const BuildConfig& build,
                  const RunOptions& options, NameCache& names, AllfixLookups& lookups,
                  const CountedString& groupName,
                  const std::function<CalendarDate()>& today) {
  Console& console = toolkit.machine.console;
  RunTotals totals;
  NodeTallyList tally;

  const CalendarDate date = today();
  const int32_t todayDayNumber = DayNumber(build.tag, date.year, date.month, date.day);

  FileResult<InputFile> openedIndex = InputFile::Open(names, options.allfixPath + "STATFILE.IDX");
  if (!openedIndex) {
    return StatisticsFileNotOpened(toolkit, diagnostics, names, options.allfixPath, "STATFILE.IDX",
                                   openedIndex.error());
  }
  std::optional<InputFile> index(std::move(*openedIndex));
  const int64_t indexSize = index->Size() / kStatIndexRecordBytes;
  FileResult<InputFile> openedData = InputFile::Open(names, options.allfixPath + "STATFILE.FIX");
  if (!openedData) {
    return StatisticsFileNotOpened(toolkit, diagnostics, names, options.allfixPath, "STATFILE.FIX",
                                   openedData.error());
  }
  std::optional<InputFile> data(std::move(*openedData));

  const CountedString reportName = FileReportName(options.group);
  FileResult<ReportFile> created = ReportFile::Create(names, options.statisticPath + reportName);
  if (!created) return ReportNotWritten(toolkit, diagnostics, names, options.statisticPath, reportName);
  std::optional<ReportFile> report(std::move(*created));

  const HeaderFacts facts{build.tag, options.group, options.days, groupName, date};
  WriteHeaderBlock(*report, ReportKind::FileReport, facts);
  report->WriteLine(box::TableTop(kFileTable));
  report->WriteLine(box::TableHead(kFileTable));
  report->WriteLine(box::TableSeparator(kFileTable));
  WriteHeaderBlock(console, ReportKind::FileReport, facts);

  // The scan: a source of records, two filters, and what a kept record
  // feeds (the report's row, the totals, the node tally), with the progress
  // on the screen for every entry.
  StatSource source(*index, *data, StatRecordLayoutOf(build.generation).bytes);
  const DateFilter dateFilter{build.tag, static_cast<int64_t>(todayDayNumber) - options.days};
  const AreaFilter areaFilter{lookups, options.group};
  ProgressView progress(toolkit.machine, build.tag, indexSize, reportName);
  LineBuilder row;
  StatSourceEntry entry;
  int64_t recordsRead = 0;
  while (!lookups.failure && source.Next(entry)) {
    progress.Update(++recordsRead, totals);
    if (const Bytes ahead = source.Peek(AreaFilter::kLookahead); !ahead.empty()) {
      areaFilter.Prefetch(DecodeStatRecordView(ahead, build.generation).areaName);
    }
    if (!entry.readable) continue;
    const StatRecordView record = DecodeStatRecordView(entry.record, build.generation);
    const DateTimeParts received = UnpackDosDateTime(record.received);
    if (!dateFilter.Passes(received) || !areaFilter.Passes(record.areaName)) continue;

    totals.fileCount = WrappingAdd(totals.fileCount, 1);
    totals.totalBytes = WrappingAdd(totals.totalBytes, record.size);
    if (options.nodeReport) TallySender(tally, lookups, record.sender, record.size);
    WriteFileRow(*report, row, record, received);
  }
  // A failed read ends the run before anything is published.
  if (source.IndexError() != 0) return FileNotRead(toolkit, diagnostics, "STATFILE.IDX", source.IndexError());
  if (source.DataError() != 0) return FileNotRead(toolkit, diagnostics, "STATFILE.FIX", source.DataError());
  if (lookups.failure) return FileNotRead(toolkit, diagnostics, lookups.failure->fileName, lookups.failure->error);
  progress.Finish();
  report->WriteLine(box::TableBottom(kFileTable));

  FinishTotals(totals);
  const auto totalsBox = TotalsBox(totals);
  for (const std::string& line : totalsBox) report->WriteLine(line);
  ConsoleWriteLn(console);
  for (const std::string& line : totalsBox) ConsoleWriteLn(console, line);
  RefreshDisplay(toolkit.machine);

  // Both reports are written whole before either replaces its predecessor,
  // so that a failure on the node report leaves the earlier file report too;
  // a file report that replaces nothing is put in place all the same.
  const bool reportWritten = report->Finish();
  data.reset();
  index.reset();
  if (!reportWritten) return ReportNotWritten(toolkit, diagnostics, names, options.statisticPath, reportName);
  std::optional<ReportFile> nodeReport;
  if (options.nodeReport && tally.nodeCount > 0) {
    nodeReport = WriteNodeReport(names, tally, options, facts, totals);
    if (!nodeReport) {
      if (!report->ReplacesAFile()) report->Commit();
      return ReportNotWritten(toolkit, diagnostics, names, options.statisticPath, NodeReportName(options.group));
    }
  }
  if (!report->Commit()) return ReportNotWritten(toolkit, diagnostics, names, options.statisticPath, reportName);
  report.reset();
  if (nodeReport && !nodeReport->Commit()) {
    return ReportNotWritten(toolkit, diagnostics, names, options.statisticPath, NodeReportName(options.group));
  }
  return 0;
}

}  // namespace welkor
