#pragma once
// Why one of Allfix's files could not be read, for the line on standard
// error after "<FILE> could not be read:". The host decides how much it
// tells.

#include <string>
#include <string_view>

#include "files/name_cache.h"

namespace welkor {

// A failure that told its own reason (a refusal of the safe-path rule)
// is not asked here. On POSIX the system's words for the errno value
// `error` alone ("Input/output error"). On Windows the full path of the file that
// `dosPath` names, then Windows's own words for the failure, and, when
// another program held the file (a sharing or lock violation), a hint that
// Allfix may be at work on it:
// "C:\ALLFIX\FAREAS.IDX: The process cannot access the file because it is
// being used by another process. (Is Allfix running? Try again when it has
// finished.)".
std::string ReadFailureReason(NameCache& names, std::string_view dosPath, int error);

}  // namespace welkor
