#pragma once
// The sequences that drive one type of terminal for the console mirror:
// cursor addressing, the PC's attributes as colours (or as bold, blink and
// reverse video), hiding and showing the cursor, resetting the attributes
// and clearing. Made once from the terminal's terminfo entry; where an entry
// lacks a capability the ECMA-48 sequence stands in.

#include <array>
#include <cstdint>
#include <string>

#include "terminal/terminfo_entry.h"

namespace welkor {

enum class ColourMode {
  Colour16,    // sixteen text colours (bright ones as SGR 90-97 on ECMA-48 terminals)
  Colour8,     // eight colours; bright text colours as bold
  Monochrome,  // a background shows as reverse video, bright text as bold
};

// cup of every ECMA-48 terminal: CSI row ; column H.
inline constexpr const char* kEcma48CursorAddress = "\x1b[%i%p1%d;%p2%dH";

struct TerminalControls {
  ColourMode colours = ColourMode::Colour16;
  std::string cursorAddress;  // terminfo's cup, without padding
  std::string home;           // the cursor to the top-left cell
  std::string clear;          // erase everything, cursor top left
  std::string reset;          // every attribute off
  std::string hideCursor;
  std::string showCursor;
  // The sequence that shows each PC attribute byte, whatever was set before.
  // Where each part is one SGR sequence, the parts go out as one.
  std::array<std::string, 256> attributes;
};

// The controls for a terminal with `entry`, showing colours as `colours`.
TerminalControls MakeTerminalControls(const TerminfoEntry& entry, ColourMode colours);

// The controls of an ECMA-48 terminal (an entry without capabilities).
TerminalControls Ecma48Controls(ColourMode colours);

// Appends the sequence that moves the cursor to `column`, `row` (1-based).
void AppendMove(std::string& out, const TerminalControls& controls, int column, int row);

// `capability` without its padding ($<5>, $<2*/>): delays that only
// terminals on slow serial lines needed.
std::string WithoutPadding(const std::string& capability);

}  // namespace welkor
