/*
 * Builds table rules, table heads and box lines as strings. The rule functions differ only in the
 * glyphs they pass to Rule, and a box edge is the rule of a table with one full-width column.
 */
#include "run/report_text.h"

#include "textutil/strings.h"

namespace welkor::report_text {

namespace {

constexpr const BoxGlyphs& g = kSingleLines;

std::string Rule(char left, char joint, char right, std::span<const Column> columns) {
  std::string line(1, left);
  bool first = true;
  for (const Column& column : columns) {
    // The joint goes before each column but the first, so a single column gives an unbroken edge.
    if (!first) line += joint;
    first = false;
    line.append(static_cast<std::size_t>(column.width), g.horizontal);
  }
  line += right;
  return line;
}

constexpr Column kFullWidth[] = {{"", kLineWidth - 2}};

}  // namespace

std::string TableTop(std::span<const Column> columns) { return Rule(g.topLeft, g.teeDown, g.topRight, columns); }
std::string TableSeparator(std::span<const Column> columns) { return Rule(g.teeRight, g.cross, g.teeLeft, columns); }
std::string TableBottom(std::span<const Column> columns) { return Rule(g.bottomLeft, g.teeUp, g.bottomRight, columns); }

std::string TableHead(std::span<const Column> columns) {
  std::string line(1, kVertical);
  for (const Column& column : columns) {
    line += PadRight(" " + std::string(column.title), static_cast<int16_t>(column.width));
    line += kVertical;
  }
  return line;
}

std::string BoxTop() { return TableTop(kFullWidth); }
std::string BoxBottom() { return TableBottom(kFullWidth); }

std::string BoxLine(std::string_view text, std::string_view right) {
  const std::string end = std::string(" ") + kVertical;
  // The width left beside the left bar, both texts and the two-character end: texts of 20 and 10
  // characters leave 79 - 1 - 20 - 10 - 2 = 46.
  const int room =
      kLineWidth - 1 - static_cast<int>(text.size()) - static_cast<int>(right.size()) - static_cast<int>(end.size());
  return kVertical + std::string(text) + PadRight(" ", static_cast<int16_t>(room)) + std::string(right) + end;
}

}  // namespace welkor::report_text
