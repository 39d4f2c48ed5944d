#pragma once
// The program's variant: the rules in which the DOS-tagged and the
// OS/2-tagged programs differ beyond the tag's text, in one record. Each
// part is read where it matters; nothing else looks at the tag to decide.

#include <string_view>

#include "run/progress_view.h"
#include "screen/toolkit.h"
#include "textutil/dates.h"
#include "textutil/program_tag.h"

namespace welkor {

struct ProgramVariant {
  MonthTerm monthTerm;           // the day numbers of the date filter
  ToolkitVariant toolkit;        // the toolkit's start-up and cursor
  bool clearsInStartColours;     // the screen is cleared in the colours found at start, blink bit cleared
  bool findsAfInAnyCase;         // AF is found whatever the letter case of its name
  PercentPrecision percent;      // the progress percentage
  std::string_view names[2];     // the program's name: reading Allfix's files before 5.00, and from 5.00
};

constexpr ProgramVariant VariantOf(ProgramTag tag) {
  if (tag == ProgramTag::Os2) {
    return {MonthTerm::Signed32, kCursorOnlyToolkit, true, true, PercentPrecision::Extended, {"welkor2", "welkor52"}};
  }
  return {MonthTerm::Wraps16, kFullToolkit, false, false, PercentPrecision::Real48, {"welkor", "welkor5"}};
}

}  // namespace welkor
