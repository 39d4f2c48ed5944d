#pragma once
// What the host's splitting of a command line may have done to an argument
// that its user did not mean.

#include <string>
#include <string_view>

namespace welkor {

// For an argument as it reached the program: the rest of a line on
// standard error that follows the argument's label, or empty. On Windows a
// quote in an argument most likely came from a backslash before a closing
// quote, which keeps the quote by Windows's rules ("-SC:\REPORTS\" arrives
// as -SC:\REPORTS"), and the quoted run then goes on to the next quote,
// taking in the arguments after it: the hint says so and how to type it.
// POSIX shells leave no such doubt: always empty there.
std::string QuotedArgumentHint(std::string_view argument);

}  // namespace welkor
