#pragma once
// The box-drawing characters of code page 437, single and double lines:
// the screen's frames and the reports' tables and boxes draw with these.

namespace welkor {

struct BoxGlyphs {
  char horizontal, vertical;
  char topLeft, topRight, bottomLeft, bottomRight;
  char teeDown, teeUp, teeRight, teeLeft, cross;  // ┬ ┴ ├ ┤ ┼
};

// ─ │ ┌ ┐ └ ┘ ┬ ┴ ├ ┤ ┼
inline constexpr BoxGlyphs kSingleLines{'\xC4', '\xB3', '\xDA', '\xBF', '\xC0', '\xD9',
                                        '\xC2', '\xC1', '\xC3', '\xB4', '\xC5'};
// ═ ║ ╔ ╗ ╚ ╝ ╦ ╩ ╠ ╣ ╬
inline constexpr BoxGlyphs kDoubleLines{'\xCD', '\xBA', '\xC9', '\xBB', '\xC8', '\xBC',
                                        '\xCB', '\xCA', '\xCC', '\xB9', '\xCE'};

}  // namespace welkor
