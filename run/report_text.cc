#include "run/report_text.h"

namespace welkor::box {

std::string Rule(char left, char joint, char right, std::initializer_list<int> widths) {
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

std::string BoxTop() { return Rule(kTopLeft, kTeeDown, kTopRight, {77}); }
std::string BoxBottom() { return Rule(kBottomLeft, kTeeUp, kBottomRight, {77}); }

}  // namespace welkor::box
