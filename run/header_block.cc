/*
 * Builds the seven lines of the box once, as strings, so that the report file and the console get
 * the same text; the two WriteHeaderBlock overloads differ just in where each line goes.
 */
#include "run/header_block.h"

#include <string>

#include "run/report_text.h"
#include "textutil/strings.h"

namespace welkor {
namespace {

constexpr int16_t kGroupDigits = 3;

// "DD.MM.YYYY".
std::string TodayText(CalendarDate date) {
  return ZeroPad(date.day, 2) + "." + ZeroPad(date.month, 2) + "." + ZeroPad(date.year, 4);
}

}  // namespace

std::string TitleText(ProgramTag tag) { return std::string(kTitle) + " " + std::string(TagText(tag)); }

std::array<std::string, 7> HeaderBlockLines(ReportKind kind, const HeaderFacts& facts) {
  const char* reportName =
      kind == ReportKind::FileReport ? "Allfix-File-Statistics" : "Allfix-Node-Statistics";
  // The group's line is laid out for a group of kGroupDigits characters:
  // more make it longer.
  const std::string groupLabel = " Group : ";
  // The box line is padded around three zeros that hold the group's place.
  std::string groupLine = report_text::BoxLine(groupLabel + std::string(kGroupDigits, '0'));
  // The 1 skips the box's left bar, so the digits start at index 1 + 9 = 10. Group 5 becomes
  // "005"; group 1234 puts four characters in place of three and pushes the right bar out by one.
  groupLine.replace(1 + groupLabel.size(), kGroupDigits, ZeroPad(facts.group, kGroupDigits));
  return {
      report_text::BoxTop(),
      report_text::BoxLine(" " + TitleText(facts.tag) + " - " + reportName, TodayText(facts.today)),
      report_text::BoxLine(""),
      groupLine,
      report_text::BoxLine(" Name  : " + facts.groupName),
      report_text::BoxLine(" Last  : " + DecimalText(facts.days) + " days"),
      report_text::BoxBottom(),
  };
}

void WriteHeaderBlock(ReportFile& report, ReportKind kind, const HeaderFacts& facts) {
  for (const std::string& line : HeaderBlockLines(kind, facts)) report.WriteLine(line);
}

void WriteHeaderBlock(Console& console, ReportKind kind, const HeaderFacts& facts) {
  for (const std::string& line : HeaderBlockLines(kind, facts)) ConsoleWriteLn(console, line);
}

}  // namespace welkor
