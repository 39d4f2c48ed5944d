/*
 * Supplies the Windows wording of three passages that HelpText sets into the help: the words that
 * ask for it, the options' closing part and the last line.
 */
#include "run/more_help.h"

namespace welkor {

// Carries no line end, since HelpText adds one after it.
std::string_view InfoForms() { return "/? | --help | --version"; }

// Has to end with a line end: HelpText adds a single "\n" after it, which only then shows as a
// blank line.
std::string_view StrictAndExitText() {
  return "  --strict   refuse the run when a remark on the error output says that\n"
         "             the reports may not be true (ERRORLEVEL 99, the older\n"
         "             reports stay); anywhere, and not counted among the five\n"
         "             arguments\n"
         "\n"
         "A value follows its letter without a blank, letters in any case, at most\n"
         "five arguments; an argument that matches no option is ignored. Mistakes\n"
         "and the reason for a refusal go to the error output (2>ERRORS.TXT keeps\n"
         "them in a file).\n"
         "Exit code (ERRORLEVEL): 0 after a run; 99 when the run is refused; 129\n"
         "when the console window was closed or Windows logged off or shut down;\n"
         "130 after Ctrl+C or Ctrl+Break; 2 to 5 when a help file SYSHELP.HLP in\n"
         "the current folder could not be opened (\"Runtime error\" and DOS's\n"
         "number on the screen).\n";
}

std::string_view MoreHelpLine() { return "More: welkor-windows.txt, in the Start menu (Welkor) or at the ZIP's top\n"; }

}  // namespace welkor
