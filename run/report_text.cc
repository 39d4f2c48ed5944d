#include "run/report_text.h"

#include "textutil/strings.h"

namespace welkor::box {

namespace {

constexpr char kHorizontal = '\xC4';   // ─
constexpr char kTopLeft = '\xDA';      // ┌
constexpr char kTopRight = '\xBF';     // ┐
constexpr char kBottomLeft = '\xC0';   // └
constexpr char kBottomRight = '\xD9';  // ┘
constexpr char kTeeDown = '\xC2';      // ┬
constexpr char kTeeUp = '\xC1';        // ┴
constexpr char kTeeRight = '\xC3';     // ├
constexpr char kTeeLeft = '\xB4';      // ┤
constexpr char kCross = '\xC5';        // ┼

std::string Rule(char left, char joint, char right, std::span<const Column> columns) {
  std::string line(1, left);
  bool first = true;
  for (const Column& column : columns) {
    if (!first) line += joint;
    first = false;
    line.append(static_cast<std::size_t>(column.width), kHorizontal);
  }
  line += right;
  return line;
}

constexpr Column kFullWidth[] = {{"", kLineWidth - 2}};

}  // namespace

std::string TableTop(std::span<const Column> columns) { return Rule(kTopLeft, kTeeDown, kTopRight, columns); }
std::string TableSeparator(std::span<const Column> columns) {
  return Rule(kTeeRight, kCross, kTeeLeft, columns);
}
std::string TableBottom(std::span<const Column> columns) {
  return Rule(kBottomLeft, kTeeUp, kBottomRight, columns);
}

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

std::string BoxLine(std::string_view text) {
  const std::string end = std::string(" ") + kVertical;
  const int room = kLineWidth - 1 - static_cast<int>(text.size()) - static_cast<int>(end.size());
  return kVertical + std::string(text) + PadRight(" ", static_cast<int16_t>(room)) + end;
}

}  // namespace welkor::box
