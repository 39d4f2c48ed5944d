#pragma once
// The temporary files of reports, and the sweep of those that ended runs
// left. A report's lines go to a temporary file beside the target, named
// "." + the target's name + "." + 16 hexadecimal digits of a random tag and
// locked while a run holds it; one that no open file holds a lock on is
// provably abandoned.

#include <string>
#include <string_view>

#include "files/open_directory.h"

namespace welkor {

// Fresh temporary names tried (a random tag is taken only by chance).
inline constexpr int kMostTemporaryNameAttempts = 16;

// A fresh temporary name for report `baseName`.
std::string TemporaryReportName(std::string_view baseName);

// True when `name` is the name of a temporary file of report `reportName`
// (compared without regard to letter case): "." + reportName + "." + 16
// hexadecimal digits, or, from earlier versions, "." + reportName + "." +
// process id + "-" + digits; `pid` gets that process id, or 0.
bool IsTemporaryReportName(std::string_view name, std::string_view reportName, int* pid);

// Removes what ended runs of the user that the run works as in `dir`
// (`actor`) left of report `baseName` there, working as that user.
void RemoveLeftovers(const OpenDirectory& dir, const std::string& baseName, const IdentityRef& actor);

}  // namespace welkor
