#pragma once
// The host's own words in the usage text: how its users ask a program for
// help, what they call the error output and the exit code, which exit codes
// they meet, and where a program's manual is.

#include <string_view>

namespace welkor {

// The usage line's forms that only print a text: "--help | --version" on
// POSIX; with "/?" on Windows.
std::string_view InfoForms();

// The lines on --strict, the rules of the arguments and the exit codes,
// each with its line end.
std::string_view StrictAndExitText();

// The last line of the usage text, with its line end: "More: man welkor"
// on POSIX; on Windows the guide installed beside the programs.
std::string_view MoreHelpLine();

}  // namespace welkor
