/*
 * Builds a terminfo entry from literals, without asking any database; the setf and setb fields
 * stay empty.
 */
#include "terminal/testing/terminfo_entries.h"

namespace welkor::testing {

TerminfoEntry Xterm256Entry() {
  TerminfoEntry entry;
  entry.colours = 256;
  entry.cursorAddress = "\x1b[%i%p1%d;%p2%dH";
  entry.cursorHome = "\x1b[H";
  entry.clearScreen = "\x1b[H\x1b[2J";
  entry.exitAttributes = "\x1b(B\x1b[m";
  entry.bold = "\x1b[1m";
  entry.blink = "\x1b[5m";
  entry.reverse = "\x1b[7m";
  entry.hideCursor = "\x1b[?25l";
  entry.showCursor = "\x1b[?12l\x1b[?25h";
  // Three ranges of colour: 1 gives ESC[31m, 9 gives ESC[91m (9 - 8 = 1), 200 gives ESC[38;5;200m.
  entry.setForeground = "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
  entry.setBackground = "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
  return entry;
}

}  // namespace welkor::testing
