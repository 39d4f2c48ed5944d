#pragma once
// A terminal type's entry in the terminfo database: the few capabilities the
// console mirror uses, read once at start-up.

#include <optional>
#include <string>

namespace welkor {

// The capabilities as the entry stores them (parameterised, with any
// padding); an empty string where the entry lacks one.
struct TerminfoEntry {
  int colours = -1;             // colors; -1 when not given
  std::string cursorAddress;    // cup: move to row %p1, column %p2 (0-based)
  std::string cursorHome;       // home
  std::string clearScreen;      // clear: erase all, cursor top left
  std::string exitAttributes;   // sgr0
  std::string bold;             // bold
  std::string blink;            // blink
  std::string reverse;          // rev
  std::string hideCursor;       // civis
  std::string showCursor;       // cnorm
  std::string setForeground;    // setaf: ANSI colour number (red 1, blue 4)
  std::string setBackground;    // setab
  std::string setForegroundPc;  // setf: PC colour number (blue 1, red 4)
  std::string setBackgroundPc;  // setb
};

// The entry of `term`; nothing when the database has none (or TERM is empty).
std::optional<TerminfoEntry> ReadTerminfo(const std::string& term);

// `capability` with its parameters filled in; empty when it cannot be
// formatted.
std::string FormatTerminfo(const std::string& capability, int first, int second = 0);

}  // namespace welkor
