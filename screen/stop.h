#pragma once
// How the toolkit asks the program to end: a value, never an exception and
// never exit(). Operations that can end the program return MaybeStop; each
// caller passes a Stop up unchanged until main() returns its exit code.

#include <optional>

namespace welkor {

struct Stop {
  int exitCode = 0;
};
using MaybeStop = std::optional<Stop>;

}  // namespace welkor
