#include "run/node_report.h"

#include <string>

#include "run/report_text.h"
#include "textutil/strings.h"

namespace welkor {
namespace {

// Sysop name, from aka, Files, Bytes.
constexpr int kNodeColumns[] = {34, 21, 7, 12};

}  // namespace

CountedString NodeReportName(int16_t group) { return "N" + ZeroPad(group, 7) + ".TXT"; }

bool WriteNodeReport(NodeTallyList& tally, const RunOptions& options, const HeaderFacts& facts,
                     const RunTotals& totals) {
  using namespace box;
  SortNodeTally(tally, 1, tally.nodeCount);

  std::optional<ReportFile> report = ReportFile::Create(options.statisticPath + NodeReportName(options.group));
  if (!report) return false;

  WriteHeaderBlock(*report, ReportKind::NodeReport, facts);
  const std::string bar(1, kVertical);
  report->WriteLine(TableTop(kNodeColumns));
  report->WriteLine(bar + " Sysop name                       " + bar + " from aka            " + bar +
                    " Files " + bar + " Bytes      " + bar);
  report->WriteLine(TableSeparator(kNodeColumns));
  for (int position = 1; position <= tally.nodeCount; ++position) {
    const NodeTally& node = TallyAt(tally, position);
    report->WriteLine(bar + " " + PadRight(node.sysopName, 32) + " " + bar + " " +
                      PadRight(AddressText(node.address), 19) + " " + bar + " " + PadLeft(node.files, 5) +
                      " " + bar + " " + PadLeft(node.bytes, 10) + " " + bar);
  }
  report->WriteLine(TableBottom(kNodeColumns));

  const CountedString nodesText = DecimalText(tally.nodeCount);
  const int totalsLength = static_cast<int>(nodesText.size() + totals.sizeText.size() +
                                            totals.bytesText.size() + totals.filesText.size());
  report->WriteLine(BoxTop());
  report->WriteLine(bar + " Totally " + nodesText + " nodes sended " + totals.bytesText + " bytes (" +
                    totals.sizeText + ") in " + totals.filesText + " files " +
                    PadRight(" ", static_cast<int16_t>(33 - totalsLength)) + " " + bar);
  report->WriteLine(BoxBottom());
  return report->Commit();
}

}  // namespace welkor
