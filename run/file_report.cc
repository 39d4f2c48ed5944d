#include "run/file_report.h"

#include <cstdint>
#include <cstring>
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

namespace {

// "DD.MM.YY" of the date half of a DosDateTime (month 0 to 15 and day 0 as
// they are; the third and fourth digits of the year, 1980 to 2107).
std::string_view DateText(FileRowMemo& memo, DosDateTime received) {
  const auto key = static_cast<uint16_t>(received >> 16);
  FileRowMemo::Date& slot = memo.dates[key % FileRowMemo::kDateSlots];
  if (!slot.made || slot.key != key) {
    const DateTimeParts parts = UnpackDosDateTime(received);
    LineBuilder text;
    text.AppendZeroPad(parts.day, 2);
    text.Append('.');
    text.AppendZeroPad(parts.month, 2);
    text.Append('.');
    text.AppendZeroPad(parts.year % 100, 2);
    std::memcpy(slot.text, text.View().data(), sizeof slot.text);
    slot.key = key;
    slot.made = true;
  }
  return {slot.text, sizeof slot.text};
}

// The address cut or filled to its column.
std::string_view AddressText(FileRowMemo& memo, NodeAddress sender) {
  const uint64_t key = AddressKey(sender);
  FileRowMemo::Address& slot = memo.addresses[(key * 0x9E3779B97F4A7C15ull) >> 54];
  if (!slot.made || slot.key != key) {
    char address[kAddressTextCapacity];
    LineBuilder text;
    text.AppendPadRight(std::string_view(address, WriteAddressText(sender, address)), report_text::kAddressWidth);
    std::memcpy(slot.text, text.View().data(), sizeof slot.text);
    slot.key = key;
    slot.made = true;
  }
  return {slot.text, sizeof slot.text};
}

static_assert(FileRowMemo::kAddressSlots == std::size_t{1} << (64 - 54));

}  // namespace

void WriteFileRow(ReportFile& report, LineBuilder& line, FileRowMemo& memo, const StatRecordView& record) {
  line.Clear();
  line.Append(report_text::kVertical);
  line.Append(DateText(memo, record.received));
  line.Append(report_text::kVertical);
  line.AppendPadRight(record.areaName, kAreaWidth);
  line.Append(report_text::kVertical);
  line.AppendPadRight(record.fileName, kFileNameWidth);
  line.Append(report_text::kVertical);
  line.AppendPadLeft(record.size, kSizeWidth);
  line.Append(report_text::kVertical);
  line.Append(AddressText(memo, record.sender));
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
