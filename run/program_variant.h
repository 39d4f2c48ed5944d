#pragma once
// The program's variant: the rules in which the DOS-tagged and the
// OS/2-tagged programs differ beyond the tag's text, in one record. Each
// part is read where it matters; nothing else looks at the tag to decide.

#include "run/progress_view.h"
#include "screen/toolkit.h"
#include "textutil/dates.h"
#include "textutil/platform_tag.h"

namespace welkor {

struct ProgramVariant {
  MonthTerm monthTerm;           // the day numbers of the date filter
  ToolkitVariant toolkit;        // the toolkit's start-up and cursor
  bool clearsInStartColours;     // the screen is cleared in the colours found at start, blink bit cleared
  bool findsAfInAnyCase;         // AF is found whatever the letter case of its name
  PercentPrecision percent;      // the progress percentage
};

constexpr ProgramVariant VariantOf(PlatformTag tag) {
  if (tag == PlatformTag::Os2) {
    return {MonthTerm::Signed32, kCursorOnlyToolkit, true, true, PercentPrecision::Extended};
  }
  return {MonthTerm::Wraps16, kFullToolkit, false, false, PercentPrecision::Real48};
}

}  // namespace welkor
