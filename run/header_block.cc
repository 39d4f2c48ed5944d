#include "run/header_block.h"

#include <string>

#include "run/report_text.h"
#include "textutil/strings.h"

namespace welkor {

CountedString TodayText(CalendarDate date) {
  return ZeroPad(date.day, 2) + "." + ZeroPad(date.month, 2) + "." + ZeroPad(date.year, 4);
}

CountedString DaysText(int16_t days) { return DecimalText(days); }

std::array<CountedString, 7> HeaderBlockLines(ReportKind kind, const HeaderFacts& facts) {
  const std::string bar(1, box::kVertical);
  const char* reportName =
      kind == ReportKind::FileReport ? "Allfix-File-Statistics" : "Allfix-Node-Statistics";
  const std::string title = bar + " Welkor V1.11 " + std::string(TagText(facts.tag)) + " - " +
                            reportName + std::string(23, ' ');
  const CountedString daysText = DaysText(facts.days);
  return {
      box::BoxTop(),
      title + TodayText(facts.today) + " " + bar,
      bar + std::string(77, ' ') + bar,
      bar + " Group : " + ZeroPad(facts.group, 3) + std::string(64, ' ') + " " + bar,
      bar + " Name  : " + facts.groupName +
          PadRight(" ", static_cast<int16_t>(67 - static_cast<int>(facts.groupName.size()))) + " " + bar,
      bar + " Last  : " + daysText + " days" +
          PadRight(" ", static_cast<int16_t>(62 - static_cast<int>(daysText.size()))) + " " + bar,
      box::BoxBottom(),
  };
}

void WriteHeaderBlock(ReportFile& report, ReportKind kind, const HeaderFacts& facts) {
  for (const CountedString& line : HeaderBlockLines(kind, facts)) report.WriteLine(line);
}

void WriteHeaderBlock(Console& console, ReportKind kind, const HeaderFacts& facts) {
  for (const CountedString& line : HeaderBlockLines(kind, facts)) ConsoleWriteLn(console, line);
}

}  // namespace welkor
