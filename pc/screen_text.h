#pragma once
// The console's screen as plain text, for output that is not mirrored live
// (a cron log, a pipe, a file, a terminal that cannot address the cursor):
// rows 1 to the last row that holds a non-blank character, each without its
// trailing blanks, every cell's glyph as UTF-8 or as its ASCII stand-in
// (byte 00h as a blank), each line ended by LF. An empty screen is no text
// at all.

#include <cstddef>
#include <string>

#include "pc/console.h"

namespace welkor {

// Room for the longest text: 25 rows of 80 three-byte glyphs and a LF.
inline constexpr std::size_t kScreenTextMaxBytes = kScreenRows * (kScreenColumns * 3 + 1);

// Writes the text into `out` (kScreenTextMaxBytes long) and gives its length.
// Allocates nothing, so a signal handler may call it.
std::size_t FormatScreenText(const Console& console, char* out, bool utf8 = true);

std::string ScreenText(const Console& console, bool utf8 = true);

// A character that shows as nothing: a blank or 00h.
inline bool IsBlankCharacter(uint8_t ch) { return ch == ' ' || ch == 0; }

// The last row (1 to 25) holding a character other than a blank or 00h; 0
// when the screen is blank.
int LastNonBlankRow(const Console& console);

}  // namespace welkor
