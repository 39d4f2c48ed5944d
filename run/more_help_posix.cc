/*
 * Gives the usage text its POSIX wording as views of string literals, which last as long as the
 * program.
 */
#include "run/more_help.h"

namespace welkor {

std::string_view InfoForms() { return "--help | --version"; }

// The limit of five and the status 99 repeat what OptionsOf and kExitRefused do, so a change there
// needs one here too.
std::string_view StrictAndExitText() {
  return "  --strict   refuse the run when a note on standard error says that the\n"
         "             reports may not be true (exit status 99, the older reports\n"
         "             stay); anywhere, and not counted among the five arguments\n"
         "\n"
         "A value follows its letter without a blank, letters in any case, at most\n"
         "five arguments; an argument that matches no option is ignored. Mistakes\n"
         "and the reason for a refusal are told on standard error.\n"
         "Exit status: 0 after a run, 99 when the run is refused.\n";
}

std::string_view MoreHelpLine() { return "More: man welkor\n"; }

}  // namespace welkor
