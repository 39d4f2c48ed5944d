#include "run/file_report.h"

#include <cstdint>
#include <limits>
#include <string_view>

#include "run/report_text.h"
#include "textutil/node_address.h"
#include "textutil/strings.h"

namespace welkor {
namespace {

// The date is written as DD.MM.YY, a DOS file name has up to 8 + 1 + 3
// characters, a size up to 10 digits; the area takes the rest of the line.
constexpr int kDateWidth = static_cast<int>(std::string_view("DD.MM.YY").size());
constexpr int kFileNameWidth = 8 + 1 + 3;
constexpr int kSizeWidth = std::numeric_limits<int32_t>::digits10 + 1;
constexpr int kAreaWidth =
    report_text::RestOfLine({kDateWidth, kFileNameWidth, kSizeWidth, report_text::kAddressWidth});

constexpr report_text::Column kFileTable[] = {
    {"Date", kDateWidth},
    {"Fileecho", kAreaWidth},
    {"Filename", kFileNameWidth},
    {"Bytes", kSizeWidth},
    {"send from", report_text::kAddressWidth},
};
static_assert(report_text::TableWidth(kFileTable) == report_text::kLineWidth);

}  // namespace

std::string FileReportName(int16_t group) { return "F" + ZeroPad(group, 7) + ".TXT"; }

void WriteFileReportHead(ReportFile& report, const HeaderFacts& facts) {
  WriteHeaderBlock(report, ReportKind::FileReport, facts);
  report.WriteLine(report_text::TableTop(kFileTable));
  report.WriteLine(report_text::TableHead(kFileTable));
  report.WriteLine(report_text::TableSeparator(kFileTable));
}

void WriteFileRow(ReportFile& report, LineBuilder& line, const StatRecordView& record,
                  const DateTimeParts& received) {
  line.Clear();
  line.Append(report_text::kVertical);
  line.AppendZeroPad(received.day, 2);
  line.Append('.');
  line.AppendZeroPad(received.month, 2);
  line.Append('.');
  // The third and fourth digits of the year (1980 to 2107, always four).
  line.AppendZeroPad(received.year % 100, 2);
  line.Append(report_text::kVertical);
  line.AppendPadRight(record.areaName, kAreaWidth);
  line.Append(report_text::kVertical);
  line.AppendPadRight(record.fileName, kFileNameWidth);
  line.Append(report_text::kVertical);
  line.AppendPadLeft(record.size, kSizeWidth);
  line.Append(report_text::kVertical);
  char address[kAddressTextCapacity];
  line.AppendPadRight(std::string_view(address, WriteAddressText(record.sender, address)), report_text::kAddressWidth);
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
