#include "run/node_report.h"

#include <string>

#include "files/report_file.h"
#include "run/report_text.h"
#include "textutil/line_builder.h"
#include "textutil/strings.h"

namespace welkor {
namespace {

// Every cell has a blank on either side of its text. The counts have room
// for 5 and 10 digits; the sysop's name takes the rest of the line.
constexpr int kMargins = 2;
constexpr int kAddressCell = report_text::kAddressWidth + kMargins;
constexpr int kFilesCell = 5 + kMargins;
constexpr int kBytesCell = 10 + kMargins;
constexpr int kNameCell = report_text::RestOfLine({kAddressCell, kFilesCell, kBytesCell});

constexpr report_text::Column kNodeTable[] = {
    {"Sysop name", kNameCell},
    {"from aka", kAddressCell},
    {"Files", kFilesCell},
    {"Bytes", kBytesCell},
};
static_assert(report_text::TableWidth(kNodeTable) == report_text::kLineWidth);

// One row: each cell with one blank on either side, the name and the address
// cut or filled, the numbers right-aligned.
void WriteNodeRow(ReportFile& report, LineBuilder& line, const NodeTally& node) {
  line.Clear();
  line.Append(report_text::kVertical);
  line.Append(' ');
  line.AppendPadRight(node.sysopName, kNameCell - kMargins);
  line.Append(' ');
  line.Append(report_text::kVertical);
  line.Append(' ');
  char address[kAddressTextCapacity];
  line.AppendPadRight(std::string_view(address, WriteAddressText(node.address, address)),
                      kAddressCell - kMargins);
  line.Append(' ');
  line.Append(report_text::kVertical);
  line.Append(' ');
  line.AppendPadLeft(node.files, kFilesCell - kMargins);
  line.Append(' ');
  line.Append(report_text::kVertical);
  line.Append(' ');
  line.AppendPadLeft(node.bytes, kBytesCell - kMargins);
  line.Append(' ');
  line.Append(report_text::kVertical);
  report.WriteLine(line.View());
}

}  // namespace

std::string NodeReportName(int16_t group) { return "N" + ZeroPad(group, 7) + ".TXT"; }

FileResult<ReportFile> WriteNodeReport(ReportDirectory& directory, NodeTallyList& tally, const RunOptions& options,
                                          const HeaderFacts& facts, const RunTotals& totals) {
  SortNodeTally(tally, 1, tally.nodeCount);

  FileResult<ReportFile> report = directory.Create(options.statisticPath + NodeReportName(options.group));
  if (!report) return report.error();

  WriteHeaderBlock(*report, ReportKind::NodeReport, facts);
  report->WriteLine(report_text::TableTop(kNodeTable));
  report->WriteLine(report_text::TableHead(kNodeTable));
  report->WriteLine(report_text::TableSeparator(kNodeTable));
  LineBuilder row;
  for (int position = 1; position <= tally.nodeCount; ++position) WriteNodeRow(*report, row, TallyAt(tally, position));
  report->WriteLine(report_text::TableBottom(kNodeTable));

  report->WriteLine(report_text::BoxTop());
  report->WriteLine(report_text::BoxLine(" Totally " + DecimalText(tally.nodeCount) + " nodes sended " +
                                         totals.bytesText + " bytes (" + totals.sizeText + ") in " +
                                         totals.filesText + " files "));
  report->WriteLine(report_text::BoxBottom());
  static_cast<void>(report->Finish());  // a failure fails the commit, which tells it
  return std::move(*report);
}

}  // namespace welkor
