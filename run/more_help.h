#pragma once
// Where the usage text sends its reader for more: the host's own place for
// a program's manual.

#include <string_view>

namespace welkor {

// The last line of the usage text, with its line end: "More: man welkor"
// on POSIX; on Windows the guide installed beside the programs.
std::string_view MoreHelpLine();

}  // namespace welkor
