/*
 * Formats the file report piece by piece. The caller writes the head once, then one row per
 * record, then the bottom rule; the totals box is returned as text, so that the same lines can go
 * to the report and the screen. One column table gives the widths for rules, head and rows, which
 * keeps them aligned.
 */
#include "run/file_report.h"

#include <string_view>

#include "run/report_text.h"
#include "textutil/node_address.h"
#include "textutil/strings.h"

namespace welkor {
namespace {

// These index kFileTable, so both must keep the same order.
enum FileColumn { kDate, kArea, kFileName, kSize, kSender };
// The widths add up to 73; with six bars a row has 79 characters, like the header block.
constexpr report_text::Column kFileTable[] = {
    {"Date", 8}, {"Fileecho", 24}, {"Filename", 12}, {"Bytes", 10}, {"send from", 19},
};
// The date is written as DD.MM.YY, which fills its column.
static_assert(kFileTable[kDate].width == std::string_view("DD.MM.YY").size());

}  // namespace

// Group 5 gives "F0000005.TXT", a name of eight and three characters.
CountedString FileReportName(int16_t group) { return "F" + ZeroPad(group, 7) + ".TXT"; }

void WriteFileReportHead(ReportFile& report, const HeaderFacts& facts) {
  WriteHeaderBlock(report, ReportKind::FileReport, facts);
  report.WriteLine(report_text::TableTop(kFileTable));
  report.WriteLine(report_text::TableHead(kFileTable));
  report.WriteLine(report_text::TableSeparator(kFileTable));
}

void WriteFileRow(ReportFile& report, LineBuilder& line, const StatRecordView& record,
                  const DateTimeParts& received) {
  // `line` still holds the previous row, which would otherwise stand in front of this one.
  line.Clear();
  line.Append(report_text::kVertical);
  line.AppendZeroPad(received.day, 2);
  line.Append('.');
  line.AppendZeroPad(received.month, 2);
  line.Append('.');
  // The third and fourth digits of the year (1980 to 2107, always four).
  line.AppendZeroPad(received.year % 100, 2);
  line.Append(report_text::kVertical);
  line.AppendPadRight(record.areaName, kFileTable[kArea].width);
  line.Append(report_text::kVertical);
  line.AppendPadRight(record.fileName, kFileTable[kFileName].width);
  line.Append(report_text::kVertical);
  line.AppendPadLeft(record.size, kFileTable[kSize].width);
  line.Append(report_text::kVertical);
  char address[kAddressTextCapacity];
  // WriteAddressText fills the buffer and returns the length, so the view covers just the
  // characters written.
  line.AppendPadRight(std::string_view(address, WriteAddressText(record.sender, address)), kFileTable[kSender].width);
  line.Append(report_text::kVertical);
  report.WriteLine(line.View());
}

void WriteFileTableBottom(ReportFile& report) { report.WriteLine(report_text::TableBottom(kFileTable)); }

std::array<std::string, 3> FileTotalsBox(const RunTotals& totals) {
  return {report_text::BoxTop(),
          report_text::BoxLine(" Totally found " + totals.bytesText + " bytes (" + totals.sizeText + ") in " +
                               totals.filesText + " files "),
          report_text::BoxBottom()};
}

}  // namespace welkor
