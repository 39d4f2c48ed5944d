// The terminal facts of a POSIX host: isatty, the window size, TERM's
// terminfo entry and the locale's character set.
#include "terminal/terminal_mode.h"

#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "terminal/tty_posix.h"

namespace welkor {
namespace {

// The character set of the user's locale, read without changing the
// program's own locale (which stays "C", so that nothing else in the
// program turns locale-dependent).
bool LocaleIsUtf8() {
  const locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (user == static_cast<locale_t>(0)) return false;
  const char* codeset = nl_langinfo_l(CODESET, user);
  const bool utf8 = codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 ||
                                           std::strcmp(codeset, "utf8") == 0);
  freelocale(user);
  return utf8;
}

}  // namespace

TerminalFacts ReadTerminalFacts(int inputFd, int outputFd) {
  TerminalFacts facts;
  facts.outputIsTerminal = isatty(outputFd) == 1;
  facts.inputIsTerminal = isatty(inputFd) == 1;
  facts.inForeground = facts.inputIsTerminal && InForeground(inputFd);
  if (const char* term = std::getenv("TERM")) facts.term = term;
  const char* noColor = std::getenv("NO_COLOR");
  facts.noColor = noColor != nullptr && noColor[0] != '\0';
  facts.utf8 = LocaleIsUtf8();
  if (facts.outputIsTerminal) {
    TerminalSize(outputFd, &facts.columns, &facts.rows);
    facts.terminfo = ReadTerminfo(facts.term);
  }
  return facts;
}

}  // namespace welkor
