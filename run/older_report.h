#pragma once
// A report that a run leaves as it was: whether one of that name is there,
// and the date its header block gives, so that a note can tell a sysop
// which run made it.

#include <optional>
#include <string>
#include <string_view>

#include "files/name_cache.h"

namespace welkor {

struct OlderReport {
  bool exists = false;
  // The date on the header's title line as the report gives it
  // ("18.12.2026"); nothing when the file could not be read or its second
  // line holds no date of that form.
  std::optional<std::string> date;
};

// The report `dosPath` as it is now. A file that is there but cannot be
// read exists without a date.
OlderReport FindOlderReport(NameCache& names, std::string_view dosPath);

// The date of a report's header from its first bytes: the last text of the
// form DD.MM.YYYY on its second line.
std::optional<std::string> HeaderDate(std::string_view start);

}  // namespace welkor
