#include "run/statistics_run.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "allfix/layout.h"
#include "allfix/lookups.h"
#include "allfix/records.h"
#include "host/files.h"
#include "host/path_problem.h"
#include "run/header_block.h"
#include "run/node_report.h"
#include "run/node_tally.h"
#include "run/report_text.h"
#include "run/run_end.h"
#include "run/wrapping.h"
#include "textutil/dates.h"
#include "textutil/strings.h"

namespace welkor {
namespace {

// A 6-byte real holds 40 significant bits.
double RoundToReal48(double value) {
  if (value == 0.0 || !std::isfinite(value)) return value;
  int exponent = 0;
  const double mantissa = std::frexp(value, &exponent);
  return std::ldexp(std::nearbyint(std::ldexp(mantissa, 40)), exponent - 40);
}

// Date, Fileecho, Filename, Bytes, send from.
constexpr int kFileColumns[] = {8, 24, 12, 10, 19};

CountedString FileReportName(int16_t group) { return "F" + ZeroPad(group, 7) + ".TXT"; }

int ReportNotWritten(Toolkit& toolkit, Diagnostics& diagnostics, const CountedString& directory,
                     const CountedString& fileName) {
  return RefuseRun(toolkit, diagnostics, fileName + " could not be written !", 12,
                   WhyNotWritable(directory + fileName));
}

void ShowProgress(Console& console, PlatformTag tag, int64_t recordsRead, int64_t indexSize,
                  const RunTotals& totals, const CountedString& reportName) {
  GotoXY(console, 1, 12);
  ConsoleWriteLn(console, " Searching STATFILE.FIX : " + PercentText(tag, recordsRead, indexSize) + " %");
  ConsoleWriteLn(console, " Files found............: " + DecimalText(totals.fileCount) + " files");
  ConsoleWriteLn(console, " Bytes found............: " + DecimalText(totals.totalBytes) + " bytes");
  ConsoleWriteLn(console, " Writing statistic......: " + reportName);
}

std::string TableRow(const StatRecord& record, const DateTimeParts& received) {
  const std::string bar(1, box::kVertical);
  const CountedString dateText = ZeroPad(received.day, 2) + "." + ZeroPad(received.month, 2) + "." +
                                 Substring(ZeroPad(received.year, 4), 3, 2);
  return bar + dateText + bar + PadRight(record.areaName, 24) + bar + PadRight(record.fileName, 12) + bar +
         PadLeft(record.size, 10) + bar + PadRight(AddressText(record.sender), 19) + bar;
}

std::array<std::string, 3> TotalsBox(const RunTotals& totals) {
  const std::string bar(1, box::kVertical);
  const int totalsLength =
      static_cast<int>(totals.bytesText.size() + totals.sizeText.size() + totals.filesText.size());
  return {box::BoxTop(),
          bar + " Totally found " + totals.bytesText + " bytes (" + totals.sizeText + ") in " +
              totals.filesText + " files " + PadRight(" ", static_cast<int16_t>(41 - totalsLength)) + " " + bar,
          box::BoxBottom()};
}

}  // namespace

CountedString SizeText(int32_t totalBytes) {
  const int64_t divisor = totalBytes < 1048576 ? 1024 : 1048576;
  const int64_t magnitude = totalBytes < 0 ? -static_cast<int64_t>(totalBytes) : totalBytes;
  const int64_t tenths = (10 * magnitude + divisor / 2) / divisor;
  return (totalBytes < 0 ? "-" : "") + DecimalText(tenths / 10) + "." + DecimalText(tenths % 10) +
         (divisor == 1024 ? " KB" : " MB");
}

CountedString PercentText(PlatformTag tag, int64_t recordsRead, int64_t indexSize) {
  char text[64];
  if (tag == PlatformTag::Dos) {
    const double quotient = RoundToReal48(RoundToReal48(static_cast<double>(recordsRead)) /
                                          RoundToReal48(static_cast<double>(indexSize)));
    std::snprintf(text, sizeof text, "%6.2f", RoundToReal48(quotient * 100.0));
  } else {
    const long double percent =
        static_cast<long double>(recordsRead) / static_cast<long double>(indexSize) * 100.0L;
    std::snprintf(text, sizeof text, "%6.2Lf", percent);
  }
  return text;
}

int RunStatistics(Toolkit& toolkit, Diagnostics& diagnostics, const BuildConfig& build,
                  const RunOptions& options, AllfixLookups& lookups, const CountedString& groupName,
                  const std::function<CalendarDate()>& today) {
  Console& console = toolkit.machine.console;
  RunTotals totals;
  NodeTallyList tally;

  const CalendarDate date = today();
  const int32_t todayDayNumber = DayNumber(build.tag, date.year, date.month, date.day);

  std::optional<InputFile> index = InputFile::Open(options.allfixPath + "STATFILE.IDX");
  if (!index) {
    return RefuseRun(toolkit, diagnostics, "STATFILE.IDX not found !", 7,
                     WhyNotReadable(options.allfixPath + "STATFILE.IDX"));
  }
  const int64_t indexSize = index->Size() / kStatIndexRecordBytes;
  std::optional<InputFile> data = InputFile::Open(options.allfixPath + "STATFILE.FIX");
  if (!data) {
    return RefuseRun(toolkit, diagnostics, "STATFILE.FIX not found !", 7,
                     WhyNotReadable(options.allfixPath + "STATFILE.FIX"));
  }

  const CountedString reportName = FileReportName(options.group);
  std::optional<ReportFile> report = ReportFile::Create(options.statisticPath + reportName);
  if (!report) return ReportNotWritten(toolkit, diagnostics, options.statisticPath, reportName);

  const HeaderFacts facts{build.tag, options.group, options.days, groupName, date};
  WriteHeaderBlock(*report, ReportKind::FileReport, facts);
  const std::string bar(1, box::kVertical);
  report->WriteLine(box::TableTop(kFileColumns));
  report->WriteLine(bar + " Date   " + bar + " Fileecho               " + bar + " Filename   " + bar +
                    " Bytes    " + bar + " send from         " + bar);
  report->WriteLine(box::TableSeparator(kFileColumns));
  WriteHeaderBlock(console, ReportKind::FileReport, facts);

  const std::size_t recordSize = StatRecordLayoutOf(build.generation).bytes;
  std::vector<uint8_t> recordBytes(recordSize);
  uint8_t indexBytes[kStatIndexRecordBytes];
  int64_t recordsRead = 0;
  while (index->Read(indexBytes, sizeof indexBytes) == sizeof indexBytes) {
    ++recordsRead;
    ShowProgress(console, build.tag, recordsRead, indexSize, totals, reportName);
    RefreshDisplay(toolkit.machine);

    // An entry whose record cannot be read whole is skipped.
    const StatIndexRecord entry = DecodeStatIndexRecord(indexBytes);
    if (entry.dataPosition < 0 || !data->Seek(entry.dataPosition) ||
        data->Read(recordBytes.data(), recordSize) != recordSize) {
      continue;
    }
    const StatRecord record = DecodeStatRecord(recordBytes, build.generation);
    const DateTimeParts received = UnpackDosDateTime(record.received);
    const int64_t recordDayNumber = DayNumber(build.tag, received.year, received.month, received.day);
    if (static_cast<int64_t>(todayDayNumber) - options.days > recordDayNumber) continue;
    if (!AreaInGroup(lookups, options.group, UpperCopy(record.areaName))) continue;

    totals.fileCount = WrappingAdd(totals.fileCount, 1);
    if (options.nodeReport) TallySender(tally, lookups, record.sender, record.size);
    totals.totalBytes = WrappingAdd(totals.totalBytes, record.size);
    report->WriteLine(TableRow(record, received));
  }
  report->WriteLine(box::TableBottom(kFileColumns));

  totals.bytesText = DecimalText(totals.totalBytes);
  totals.filesText = DecimalText(totals.fileCount);
  totals.sizeText = SizeText(totals.totalBytes);
  const auto totalsBox = TotalsBox(totals);
  for (const std::string& line : totalsBox) report->WriteLine(line);
  ConsoleWriteLn(console);
  for (const std::string& line : totalsBox) ConsoleWriteLn(console, line);
  RefreshDisplay(toolkit.machine);

  const bool reportWritten = report->Commit();
  report.reset();
  data.reset();
  index.reset();
  if (!reportWritten) return ReportNotWritten(toolkit, diagnostics, options.statisticPath, reportName);

  if (options.nodeReport && tally.nodeCount > 0 && !WriteNodeReport(tally, options, facts, totals)) {
    return ReportNotWritten(toolkit, diagnostics, options.statisticPath, NodeReportName(options.group));
  }
  return 0;
}

}  // namespace welkor
