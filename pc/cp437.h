#pragma once
// Code page 437, the character set of the PC's text screen, and its glyphs
// on a host terminal.
//
// Every byte is a glyph: 01h-1Fh and 7Fh are the PC's pictures (smileys,
// card suits, arrows, a house), not control characters, and 00h shows as a
// blank. The tables are plain constant data, safe to use from a signal
// handler.

#include <cstdint>
#include <optional>
#include <string_view>

namespace welkor {

// The Unicode character the PC shows for `byte`.
char32_t Cp437ToUnicode(uint8_t byte);

// The same character encoded as UTF-8 (one to three bytes).
std::string_view Cp437Utf8(uint8_t byte);

// A printable ASCII stand-in for terminals that cannot show Unicode: line
// drawing becomes - = | +, shades and blocks #, accented letters lose their
// accents, anything else without a likeness is '?'.
char Cp437Ascii(uint8_t byte);

// The code page 437 byte that shows `character`, if there is one. U+0020
// gives 20h (never 00h).
std::optional<uint8_t> UnicodeToCp437(char32_t character);

}  // namespace welkor
