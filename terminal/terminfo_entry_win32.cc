// Windows keeps no terminfo database: no terminal type has an entry, and the
// controls fall back to ECMA-48's sequences.
#include "terminal/terminfo_entry.h"

namespace welkor {

std::optional<TerminfoEntry> ReadTerminfo(const std::string&) { return std::nullopt; }

std::string FormatTerminfo(const std::string&, int, int) { return {}; }

}  // namespace welkor
