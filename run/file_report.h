#pragma once
// The file report: "F" + group as 7 digits + ".TXT", the header block, a
// table of five columns with one row per kept record, and a totals box that
// the screen shows as well.

#include <array>
#include <cstdint>
#include <string>

#include "allfix/records.h"
#include "files/report_file.h"
#include "run/header_block.h"
#include "run/run_totals.h"
#include "textutil/text_capacity.h"
#include "textutil/line_builder.h"

namespace welkor {

std::string FileReportName(int16_t group);

// The header block and the table's top rule, head and separator.
void WriteFileReportHead(ReportFile& report, const HeaderFacts& facts);

// One row: "│", the date received as DD.MM.YY, "│", the area cut or filled
// to its column, "│", the file name, "│", the size right-aligned, "│", the
// sender's address, "│"; no blank beside a bar. `line` is scratch space
// kept between rows.
void WriteFileRow(ReportFile& report, LineBuilder& line, const StatRecordView& record,
                  const DateTimeParts& received);

// The table's bottom rule.
void WriteFileTableBottom(ReportFile& report);

// The three lines of the totals box: " Totally found <bytes> bytes (<size>)
// in <files> files " inside a full-width box.
std::array<std::string, 3> FileTotalsBox(const RunTotals& totals);

}  // namespace welkor
