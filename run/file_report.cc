#include "run/file_report.h"

#include <algorithm>
#include <array>
#include <bit>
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
// they are; the third and fourth digits of the year, 1980 to 2107), made
// in its slot.
[[gnu::noinline]] void MakeDateText(FileRowMemo::Date& slot, DosDateTime received) {
  const DateTimeParts parts = UnpackDosDateTime(received);
  LineBuilder text;
  text.AppendZeroPad(parts.day, 2);
  text.Append('.');
  text.AppendZeroPad(parts.month, 2);
  text.Append('.');
  text.AppendZeroPad(parts.year % 100, 2);
  std::memcpy(slot.text, text.View().data(), sizeof slot.text);
  slot.key = static_cast<uint16_t>(received >> 16);
  slot.made = true;
}

inline const char* DateText(FileRowMemo& memo, DosDateTime received) {
  const auto key = static_cast<uint16_t>(received >> 16);
  FileRowMemo::Date& slot = memo.dates[key % FileRowMemo::kDateSlots];
  if (!slot.made || slot.key != key) [[unlikely]] MakeDateText(slot, received);
  return slot.text;
}

// The address cut or filled to its column, made in `slot`.
[[gnu::noinline]] void MakeAddressText(FileRowMemo::Address& slot, NodeAddress sender) {
  char address[kAddressTextCapacity];
  LineBuilder text;
  text.AppendPadRight(std::string_view(address, WriteAddressText(sender, address)), report_text::kAddressWidth);
  std::memcpy(slot.text, text.View().data(), sizeof slot.text);
  slot.key = AddressKey(sender);
  slot.made = true;
}

inline const char* AddressText(FileRowMemo& memo, NodeAddress sender) {
  const uint64_t key = AddressKey(sender);
  FileRowMemo::Address* const first =
      &memo.addresses[(key * 0x9E3779B97F4A7C15ull) >> (64 - FileRowMemo::kAddressSlotBits)];
  FileRowMemo::Address* slot = first;
  for (std::size_t probe = 0; probe < FileRowMemo::kAddressProbes; ++probe, ++slot) {
    if (slot->made && slot->key == key) return slot->text;
    if (!slot->made) break;
  }
  if (slot == first + FileRowMemo::kAddressProbes) slot = first;
  MakeAddressText(*slot, sender);
  return slot->text;
}

// Where each cell of a row begins, behind its bar, and the row without its
// texts: bars and blanks.
constexpr std::size_t kRowLength = static_cast<std::size_t>(report_text::kLineWidth);
constexpr std::size_t kRowDateAt = 1;
constexpr std::size_t kRowDateCell = kDateWidth;
constexpr std::size_t kRowAreaCell = kAreaWidth;
constexpr std::size_t kRowFileNameCell = kFileNameWidth;
constexpr std::size_t kRowSizeCell = kSizeWidth;
constexpr std::size_t kRowAddressCell = report_text::kAddressWidth;
constexpr std::size_t kRowAreaAt = kRowDateAt + kRowDateCell + 1;
constexpr std::size_t kRowFileNameAt = kRowAreaAt + kRowAreaCell + 1;
constexpr std::size_t kRowSizeAt = kRowFileNameAt + kRowFileNameCell + 1;
constexpr std::size_t kRowAddressAt = kRowSizeAt + kRowSizeCell + 1;
static_assert(kRowAddressAt + kRowAddressCell + 1 == kRowLength);
constexpr auto kEmptyRow = [] {
  std::array<char, kRowLength> row{};
  for (char& c : row) c = ' ';
  for (const std::size_t bar : {std::size_t{0}, kRowAreaAt - 1, kRowFileNameAt - 1, kRowSizeAt - 1, kRowAddressAt - 1,
                                kRowLength - 1}) {
    row[bar] = report_text::kVertical;
  }
  return row;
}();

// "00" to "99".
constexpr auto kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

uint64_t PairAt(uint32_t pair) {
  uint16_t bytes;
  std::memcpy(&bytes, &kDigitPairs[2 * pair], 2);
  return bytes;
}

// The size right-aligned in its cell of blanks (`cell` is its first byte);
// false, and nothing written, for a size wider than the cell. A size of up
// to eight digits, as nearly all are, is made in one word: its eight
// digits, the zeros in front of the first one turned into blanks.
bool PutSize(char* cell, int32_t size) {
  if (std::endian::native == std::endian::little && size >= 0 && size < 100000000) {
    const auto value = static_cast<uint32_t>(size);
    const uint32_t high = value / 10000;
    const uint32_t low = value % 10000;
    uint64_t digits = PairAt(high / 100) | PairAt(high % 100) << 16 | PairAt(low / 100) << 32 | PairAt(low % 100) << 48;
    // The zeros in front: the bytes equal to '0' below the first other one,
    // the last digit always kept.
    const uint64_t differs = (digits ^ 0x3030303030303030ull) | uint64_t{1} << 56;
    const int zeros = std::countr_zero(differs) / 8;
    const uint64_t front = zeros == 0 ? 0 : ~uint64_t{0} >> (64 - 8 * zeros);
    digits = (digits & ~front) | (0x2020202020202020ull & front);
    std::memcpy(cell + kRowSizeCell - 8, &digits, 8);
    return true;
  }
  const std::size_t length = DecimalLength(size);
  if (length > kRowSizeCell) return false;
  WriteDecimal(size, length, cell + kRowSizeCell - length);
  return true;
}

void BuildFileRow(LineBuilder& line, FileRowMemo& memo, const StatRecordView& record) {
  line.Clear();
  line.Append(report_text::kVertical);
  line.Append(std::string_view(DateText(memo, record.received), kDateWidth));
  line.Append(report_text::kVertical);
  line.AppendPadRight(record.areaName, kAreaWidth);
  line.Append(report_text::kVertical);
  line.AppendPadRight(record.fileName, kFileNameWidth);
  line.Append(report_text::kVertical);
  line.AppendPadLeft(record.size, kSizeWidth);
  line.Append(report_text::kVertical);
  line.Append(std::string_view(AddressText(memo, record.sender), report_text::kAddressWidth));
  line.Append(report_text::kVertical);
}

}  // namespace

void FinishFileRows(ReportFile& report, FileRowMemo& memo) {
  if (memo.at != memo.start) report.LinesWritten(static_cast<std::size_t>(memo.at - memo.start));
  memo.start = memo.at = memo.end = nullptr;
}

void WriteFileRow(ReportFile& report, LineBuilder& line, FileRowMemo& memo, const StatRecordView& record) {
  // A row of its usual width is built straight into the report's buffer; a
  // size wider than its column (the row grows) goes the general way.
  constexpr std::size_t kRowBytes = kRowLength + 2;
  if (static_cast<std::size_t>(memo.end - memo.at) < kRowBytes) [[unlikely]] {
    FinishFileRows(report, memo);
    const std::span<char> room = report.LinesRoom(kRowBytes);
    memo.start = memo.at = room.data();
    memo.end = room.data() + room.size();
  }
  if (memo.at != nullptr) {
    char* const row = memo.at;
    std::memcpy(row, kEmptyRow.data(), kRowLength);
    if (PutSize(row + kRowSizeAt, record.size)) {
      std::memcpy(row + kRowDateAt, DateText(memo, record.received), kRowDateCell);
      CopyShort(row + kRowAreaAt, record.areaName.data(), std::min(record.areaName.size(), kRowAreaCell));
      CopyShort(row + kRowFileNameAt, record.fileName.data(), std::min(record.fileName.size(), kRowFileNameCell));
      std::memcpy(row + kRowAddressAt, AddressText(memo, record.sender), kRowAddressCell);
      row[kRowLength] = '\r';
      row[kRowLength + 1] = '\n';
      memo.at += kRowBytes;
      return;
    }
  }
  FinishFileRows(report, memo);
  BuildFileRow(line, memo, record);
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
