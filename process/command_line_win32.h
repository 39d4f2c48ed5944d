#pragma once
// A Windows program gets its arguments as one command line; splitting it is
// the program's own business. Done here rather than by the shell's library,
// which brings half of the windowing system into the process at start-up.

#include <string>
#include <string_view>
#include <vector>

namespace welkor {

// The words of `line` as the system's own splitting gives them (that of
// CommandLineToArgvW, and of the C runtime before 2008), the program's name
// first:
// - the name runs to the next blank, or, when it starts with a quote, to
//   the next quote; it has no escapes;
// - blanks (space, tab) outside quotes separate the arguments; a quote
//   opens or closes a quoted run, and a quoted "" is an empty argument;
// - 2n backslashes before a quote are n backslashes and the quote works as
//   a quote; 2n+1 are n backslashes and a quote as a character; backslashes
//   before anything else are themselves;
// - in a run of quotes, every third one counts as a quote character.
std::vector<std::wstring> SplitCommandLine(std::wstring_view line);

}  // namespace welkor
