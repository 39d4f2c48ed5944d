/*
 * Ignores the argument: here the hint is empty for every input.
 */
#include "process/argument_quoting.h"

namespace welkor {

std::string QuotedArgumentHint(std::string_view) { return ""; }

}  // namespace welkor
