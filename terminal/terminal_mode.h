#pragma once
// How the program meets this host's terminal: mirrored live, or written out
// as text at the end; keys read raw, or no keyboard at all.

#include <optional>
#include <string>

#include "terminal/terminal_render.h"
#include "terminal/terminfo_entry.h"

namespace welkor {

// What the process finds when it starts.
struct TerminalFacts {
  bool outputIsTerminal = false;
  bool inputIsTerminal = false;
  bool inForeground = false;  // our process group owns the input terminal
  std::string term;           // $TERM
  std::optional<TerminfoEntry> terminfo;  // TERM's entry; read only for a terminal
  bool noColor = false;       // $NO_COLOR set and not empty
  bool utf8 = false;          // the locale's character set is UTF-8
  int columns = 0;            // the output terminal's size; 0 when unknown
  int rows = 0;
};

struct TerminalMode {
  // The console is mirrored on the terminal as it changes. Otherwise nothing
  // is written until the end, and then the screen as plain text.
  bool live = false;
  // Keys are read from the input terminal in key-reading mode. Otherwise
  // every read gives Esc: nobody can see the screen, or there are no keys.
  bool keyboard = false;
  // The plain text is UTF-8; otherwise ASCII stand-ins for the glyphs. A
  // file or a pipe always gets UTF-8, a terminal the locale's character set.
  bool textUtf8 = true;
  TerminalCaps caps;
};

// Live needs a terminal on standard output whose terminfo entry can address
// the cursor (not so TERM=dumb, an unknown TERM or none); keys need a live
// screen and a terminal on standard input that we own. A size of 0 x 0 (a
// terminal that does not know) counts as 80 x 25.
TerminalMode ChooseTerminalMode(const TerminalFacts& facts);

// Why a terminal of `columns` x `rows`, smaller than the console, got the
// screen as text at the end instead of the live screen.
std::string SmallTerminalText(int columns, int rows);

// Gathers the facts about the two descriptors and the environment on a
// POSIX host (terminal_mode_posix.cc).
TerminalFacts ReadTerminalFacts(int inputFd, int outputFd);

}  // namespace welkor
