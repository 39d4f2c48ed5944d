#pragma once
// The file report: "F" + group as 7 digits + ".TXT", the header block, a
// table of five columns with one row per kept record, and a totals box that
// the screen shows as well.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "allfix/records.h"
#include "files/report_file.h"
#include "run/header_block.h"
#include "run/report_text.h"
#include "run/run_totals.h"
#include "textutil/text_capacity.h"
#include "textutil/line_builder.h"

namespace welkor {

std::string FileReportName(int16_t group);

// The header block and the table's top rule, head and separator.
void WriteFileReportHead(ReportFile& report, const HeaderFacts& facts);

// The texts of a row that rows by the thousand share, each made once: the
// date as DD.MM.YY, by the date half of the DosDateTime, and the sender's
// address filled to its column. A date's slot is given by the date; an
// address is looked for in a few slots from the one its hash gives and
// takes the first free one of them, or the first when all are taken, so a
// hub's senders (a few thousand) are each made once.
struct FileRowMemo {
  static constexpr std::size_t kDateSlots = 512;
  static constexpr std::size_t kAddressSlotBits = 12;
  static constexpr std::size_t kAddressSlots = std::size_t{1} << kAddressSlotBits;
  static constexpr std::size_t kAddressProbes = 4;
  struct Date {
    uint16_t key = 0;
    bool made = false;
    char text[8];
  };
  struct Address {
    uint64_t key = 0;
    bool made = false;
    char text[report_text::kAddressWidth];
  };
  std::array<Date, kDateSlots> dates{};
  // The report's room the rows are built in (ReportFile::LinesRoom): from
  // `start`, rows up to `at`, free up to `end`.
  char* start = nullptr;
  char* at = nullptr;
  char* end = nullptr;
  // On the heap: the scan keeps the memo on its stack.
  std::vector<Address> addresses = std::vector<Address>(kAddressSlots + kAddressProbes - 1);
};

// One row: "│", the date received as DD.MM.YY, "│", the area cut or filled
// to its column, "│", the file name, "│", the size right-aligned, "│", the
// sender's address, "│"; no blank beside a bar. `line` and `memo` are kept
// between rows; FinishFileRows after the last.
void WriteFileRow(ReportFile& report, LineBuilder& line, FileRowMemo& memo, const StatRecordView& record);

// The rows written since the last call count in the report: after the
// last row, before anything else is written to it.
void FinishFileRows(ReportFile& report, FileRowMemo& memo);

// The table's bottom rule.
void WriteFileTableBottom(ReportFile& report);

// The three lines of the totals box: " Totally found <bytes> bytes (<size>)
// in <files> files " inside a full-width box.
std::array<std::string, 3> FileTotalsBox(const RunTotals& totals);

}  // namespace welkor
