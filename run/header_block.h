#pragma once
// The seven-line box that opens both reports: program, report, date, group
// and period. Each line is 79 characters while its variable part fits;
// nothing is cut.

#include <array>
#include <cstdint>
#include <string_view>

#include "files/report_file.h"
#include "pc/console.h"
#include "process/process.h"
#include "textutil/text_capacity.h"
#include "textutil/program_tag.h"

namespace welkor {

enum class ReportKind { FileReport, NodeReport };

struct HeaderFacts {
  ProgramTag tag = ProgramTag::Dos;
  int16_t group = 0;
  int16_t days = 0;
  std::string groupName;
  CalendarDate today;  // read once when the run starts
};

// The title on the screen and in both reports. It names the version of the
// original program and stays as it is, whatever version the package carries.
inline constexpr std::string_view kTitle = "Welkor V1.11";

// The title and the tag: "Welkor V1.11 DOS " or "Welkor V1.11 OS/2".
std::string TitleText(ProgramTag tag);

std::array<std::string, 7> HeaderBlockLines(ReportKind kind, const HeaderFacts& facts);

// Writes the block to a report file, or to the console at the cursor in the
// current colour, each line ended as on a text console.
void WriteHeaderBlock(ReportFile& report, ReportKind kind, const HeaderFacts& facts);
void WriteHeaderBlock(Console& console, ReportKind kind, const HeaderFacts& facts);

}  // namespace welkor
