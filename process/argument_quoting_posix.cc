#include "process/argument_quoting.h"

namespace welkor {

std::string QuotedPathHint(std::string_view) { return ""; }

}  // namespace welkor
