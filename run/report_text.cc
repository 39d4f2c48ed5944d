#include "run/report_text.h"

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

std::string Rule(char left, char joint, char right, std::span<const int> widths) {
  std::string line(1, left);
  bool first = true;
  for (const int width : widths) {
    if (!first) line += joint;
    first = false;
    line.append(static_cast<std::size_t>(width), kHorizontal);
  }
  line += right;
  return line;
}

constexpr int kBoxWidth[] = {77};

}  // namespace

std::string TableTop(std::span<const int> widths) { return Rule(kTopLeft, kTeeDown, kTopRight, widths); }
std::string TableSeparator(std::span<const int> widths) { return Rule(kTeeRight, kCross, kTeeLeft, widths); }
std::string TableBottom(std::span<const int> widths) {
  return Rule(kBottomLeft, kTeeUp, kBottomRight, widths);
}

std::string BoxTop() { return TableTop(kBoxWidth); }
std::string BoxBottom() { return TableBottom(kBoxWidth); }

}  // namespace welkor::box
