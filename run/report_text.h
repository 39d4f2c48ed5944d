#pragma once
// Code page 437 box-drawing characters and the fixed lines of both reports.

#include <span>
#include <string>

#include "textutil/counted_string.h"

namespace welkor::box {

inline constexpr char kVertical = '\xB3';  // │, between the cells of a row

// The rules of a table whose cells are `widths` characters wide:
// TableTop({8, 24}) is "┌", 8 times "─", "┬", 24 times "─", "┐".
std::string TableTop(std::span<const int> widths);
std::string TableSeparator(std::span<const int> widths);  // ├ ┼ ┤
std::string TableBottom(std::span<const int> widths);     // └ ┴ ┘

// The full-width box edges: "┌" or "└", 77 times "─", "┐" or "┘".
std::string BoxTop();
std::string BoxBottom();

}  // namespace welkor::box
