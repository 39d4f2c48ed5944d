#include "run/more_help.h"

namespace welkor {

std::string_view MoreHelpLine() { return "More: welkor-windows.txt, in the Start menu (Welkor) or at the ZIP's top\n"; }

}  // namespace welkor
