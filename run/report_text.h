#pragma once
// Code page 437 box-drawing characters and the fixed lines of both reports.
// A table is described once, by its columns; its rules, its head and the
// width of the totals box all follow from that description.

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "pc/box_glyphs.h"

namespace welkor::report_text {

inline constexpr char kVertical = kSingleLines.vertical;  // │, between the cells of a row

// Every full-width line of a report: "│", 77 characters, "│".
inline constexpr int kLineWidth = 79;

// One column: its title, written after one blank, and its width between the
// bars.
struct Column {
  std::string_view title;
  int width;
};

// A table fills the line: one bar before its first column and one after
// each. The column that holds the longest texts (the area, the sysop's
// name) takes the width the others leave: RestOfLine(others) for a table
// whose other columns are `others` wide.
constexpr int RestOfLine(std::initializer_list<int> others) {
  int rest = kLineWidth - static_cast<int>(others.size()) - 2;
  for (const int width : others) rest -= width;
  return rest;
}
// The width of a table's lines: its columns and their bars.
constexpr int TableWidth(std::span<const Column> columns) {
  int width = 1;
  for (const Column& column : columns) width += column.width + 1;
  return width;
}

// An address as both reports show it: cut or filled to 19 characters.
inline constexpr int kAddressWidth = 19;

// The rules of a table: TableTop({{"Date", 8}, {"Fileecho", 24}}) is "┌",
// 8 times "─", "┬", 24 times "─", "┐".
std::string TableTop(std::span<const Column> columns);
std::string TableSeparator(std::span<const Column> columns);  // ├ ┼ ┤
std::string TableBottom(std::span<const Column> columns);     // └ ┴ ┘
// "│ Date   │ Fileecho ...│": each title after one blank, filled to its width.
std::string TableHead(std::span<const Column> columns);

// The full-width box edges: "┌" or "└", 77 times "─", "┐" or "┘".
std::string BoxTop();
std::string BoxBottom();

// A line inside a full-width box: "│", `text`, blanks up to the line's
// width (none when the texts are too long for it), `right`, " │".
std::string BoxLine(std::string_view text, std::string_view right = {});

}  // namespace welkor::report_text
