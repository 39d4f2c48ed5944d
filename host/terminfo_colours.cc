// terminfo's headers define macros with everyday names (lines, columns, ...),
// so they are included here and nowhere else.
#include <curses.h>
#include <term.h>

#include <string>

namespace welkor {

int TerminfoColours(const std::string& term) {
  int error = 0;
  if (setupterm(term.c_str(), -1, &error) != OK) return -1;
  const int colours = tigetnum("colors");
  del_curterm(cur_term);
  return colours >= 0 ? colours : (colours == -1 ? 0 : -1);
}

}  // namespace welkor
