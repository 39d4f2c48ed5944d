#pragma once
// Code page 437 box-drawing characters and the fixed lines of both reports.

#include <string>

#include "textutil/counted_string.h"

namespace welkor::box {

inline constexpr char kHorizontal = '\xC4';     // ─
inline constexpr char kVertical = '\xB3';       // │
inline constexpr char kTopLeft = '\xDA';        // ┌
inline constexpr char kTopRight = '\xBF';       // ┐
inline constexpr char kBottomLeft = '\xC0';     // └
inline constexpr char kBottomRight = '\xD9';    // ┘
inline constexpr char kTeeDown = '\xC2';        // ┬
inline constexpr char kTeeUp = '\xC1';          // ┴
inline constexpr char kTeeRight = '\xC3';       // ├
inline constexpr char kTeeLeft = '\xB4';        // ┤
inline constexpr char kCross = '\xC5';          // ┼

// A rule of the given cell widths between the given corner and joint
// characters: Rule('┌', '┬', '┐', {8, 24}) is "┌" 8×"─" "┬" 24×"─" "┐".
std::string Rule(char left, char joint, char right, std::initializer_list<int> widths);

// The full-width box edges: "┌" or "└", 77 times "─", "┐" or "┘".
std::string BoxTop();
std::string BoxBottom();

}  // namespace welkor::box
