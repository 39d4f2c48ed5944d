/*
 * Decides from facts about the host's terminal whether the screen is shown live, whether keys are
 * read, and which encoding and colours are used. The keyboard needs a live screen, and a live
 * screen needs an entry that can address the cursor.
 */
#include "terminal/terminal_mode.h"

namespace welkor {
namespace {

ColourMode ChooseColours(const TerminalFacts& facts) {
  // Without an entry the count is -1 and so Monochrome; 8 to 15 give Colour8, 16 and more
  // Colour16.
  const int colours = facts.terminfo ? facts.terminfo->colours : -1;
  if (facts.noColor || colours < 8) return ColourMode::Monochrome;
  if (colours < 16) return ColourMode::Colour8;
  return ColourMode::Colour16;
}

}  // namespace

TerminalMode ChooseTerminalMode(const TerminalFacts& facts) {
  TerminalMode mode;
  const bool addressable = facts.terminfo && !WithoutPadding(facts.terminfo->cursorAddress).empty();
  mode.live = facts.outputIsTerminal && addressable;
  mode.keyboard = mode.live && facts.inputIsTerminal && facts.inForeground;
  mode.textUtf8 = !facts.outputIsTerminal || facts.utf8;
  mode.caps.utf8 = facts.utf8;
  // live implies an entry, which makes the dereference valid.
  if (mode.live) mode.caps.controls = MakeTerminalControls(*facts.terminfo, ChooseColours(facts));
  // Unless both are known, the defaults of caps stay.
  if (facts.columns > 0 && facts.rows > 0) {
    mode.caps.columns = facts.columns;
    mode.caps.rows = facts.rows;
  }
  return mode;
}

std::string SmallTerminalText(int columns, int rows) {
  return "the live screen needs a terminal of " + std::to_string(kScreenColumns) + " x " +
         std::to_string(kScreenRows) + " or larger; this one is " + std::to_string(columns) + " x " +
         std::to_string(rows);
}

}  // namespace welkor
