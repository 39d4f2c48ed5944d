#include "run/more_help.h"

namespace welkor {

std::string_view MoreHelpLine() { return "More: man welkor\n"; }

}  // namespace welkor
