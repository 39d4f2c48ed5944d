#include "terminal/terminal_controls.h"

#include <vector>

namespace welkor {
namespace {

// ANSI colour number of each PC colour 0-7 (PC: blue bit 0, red bit 2).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int Background(int attr) { return (attr >> 4) & 0x07; }
int Foreground(int attr) { return attr & 0x0F; }
bool Blinks(int attr) { return (attr & 0x80) != 0; }

std::string Sgr(int parameter) { return "\x1b[" + std::to_string(parameter) + "m"; }

// The entry's capability without its padding, or `fallback` where the entry
// has none.
std::string OwnOr(const std::string& capability, const std::string& fallback) {
  const std::string own = WithoutPadding(capability);
  return own.empty() ? fallback : own;
}

// The parameters of a single SGR sequence (CSI digits-and-semicolons m);
// empty when `sequence` is anything else.
std::string SgrParameters(const std::string& sequence) {
  if (sequence.size() < 4 || sequence.compare(0, 2, "\x1b[") != 0 || sequence.back() != 'm') return {};
  const std::string parameters = sequence.substr(2, sequence.size() - 3);
  if (parameters.find_first_not_of("0123456789;") != std::string::npos) return {};
  return parameters;
}

// sgr0 as ECMA-48's "all attributes off". Many entries also select the
// ASCII character set there (ESC ( B, SI); the mirror never leaves it.
bool PlainReset(std::string reset) {
  if (reset.compare(0, 3, "\x1b(B") == 0) reset.erase(0, 3);
  if (!reset.empty() && reset.back() == '\x0f') reset.pop_back();
  return reset == "\x1b[m" || reset == "\x1b[0m";
}

// One colour as a sequence: setaf / setab (ANSI numbers), else setf / setb
// (PC numbers), else ECMA-48's SGR.
std::string ColourSequence(const std::string& ansiCapability, const std::string& pcCapability,
                           int pcColour, int ecmaBase) {
  const int ansi = kAnsiColour[pcColour & 7] + (pcColour & 8);
  std::string sequence;
  if (!ansiCapability.empty()) {
    sequence = FormatTerminfo(ansiCapability, ansi);
  } else if (!pcCapability.empty()) {
    sequence = FormatTerminfo(pcCapability, pcColour);
  }
  sequence = WithoutPadding(sequence);
  if (sequence.empty()) {
    sequence = Sgr((pcColour >= 8 ? ecmaBase + 60 : ecmaBase) + kAnsiColour[pcColour & 7]);
  }
  return sequence;
}

// The parts in order, as one SGR sequence where each is one.
std::string Join(const std::vector<std::string>& parts) {
  std::string merged = "\x1b[";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string parameters = SgrParameters(parts[i]);
    if (parameters.empty()) {
      std::string joined;
      for (const std::string& part : parts) joined += part;
      return joined;
    }
    if (i > 0) merged += ';';
    merged += parameters;
  }
  return merged + 'm';
}

}  // namespace

std::string WithoutPadding(const std::string& capability) {
  std::string out;
  for (std::size_t i = 0; i < capability.size(); ++i) {
    if (capability.compare(i, 2, "$<") == 0) {
      const std::size_t end = capability.find('>', i + 2);
      if (end != std::string::npos &&
          capability.find_first_not_of("0123456789.*/", i + 2) == end) {
        i = end;
        continue;
      }
    }
    out += capability[i];
  }
  return out;
}

TerminalControls MakeTerminalControls(const TerminfoEntry& entry, ColourMode colours) {
  TerminalControls controls;
  controls.colours = colours;
  controls.cursorAddress = OwnOr(entry.cursorAddress, kEcma48CursorAddress);
  // Without home, the top-left cell by cup; without an entry, ECMA-48's.
  controls.home = WithoutPadding(entry.cursorHome);
  if (controls.home.empty()) {
    if (WithoutPadding(entry.cursorAddress).empty()) {
      controls.home = "\x1b[H";
    } else {
      AppendMove(controls.home, controls, 1, 1);
    }
  }
  controls.clear = OwnOr(entry.clearScreen, "\x1b[H\x1b[2J");
  controls.hideCursor = OwnOr(entry.hideCursor, "\x1b[?25l");
  controls.showCursor = OwnOr(entry.showCursor, "\x1b[?25h");

  const std::string reset = OwnOr(entry.exitAttributes, "\x1b[0m");
  controls.reset = PlainReset(reset) ? "\x1b[0m" : reset;
  const std::string bold = OwnOr(entry.bold, Sgr(1));
  const std::string blink = OwnOr(entry.blink, Sgr(5));
  const std::string reverse = OwnOr(entry.reverse, Sgr(7));

  std::array<std::string, 16> foreground;
  std::array<std::string, 8> background;
  if (colours != ColourMode::Monochrome) {
    for (int colour = 0; colour < 16; ++colour) {
      const int shown = colours == ColourMode::Colour16 ? colour : colour & 7;
      foreground[colour] = ColourSequence(entry.setForeground, entry.setForegroundPc, shown, 30);
    }
    for (int colour = 0; colour < 8; ++colour) {
      background[colour] = ColourSequence(entry.setBackground, entry.setBackgroundPc, colour, 40);
    }
  }

  for (int attr = 0; attr < 256; ++attr) {
    std::vector<std::string> parts = {controls.reset};
    switch (colours) {
      case ColourMode::Colour16:
        parts.push_back(foreground[Foreground(attr)]);
        parts.push_back(background[Background(attr)]);
        break;
      case ColourMode::Colour8:
        if (Foreground(attr) >= 8) parts.push_back(bold);
        parts.push_back(foreground[Foreground(attr)]);
        parts.push_back(background[Background(attr)]);
        break;
      case ColourMode::Monochrome:
        if (Background(attr) != 0) parts.push_back(reverse);
        if (Foreground(attr) >= 8) parts.push_back(bold);
        break;
    }
    if (Blinks(attr)) parts.push_back(blink);
    controls.attributes[static_cast<std::size_t>(attr)] = Join(parts);
  }
  return controls;
}

TerminalControls Ecma48Controls(ColourMode colours) { return MakeTerminalControls({}, colours); }

void AppendMove(std::string& out, const TerminalControls& controls, int column, int row) {
  if (controls.cursorAddress == kEcma48CursorAddress) {
    out += "\x1b[";
    out += std::to_string(row);
    out += ';';
    out += std::to_string(column);
    out += 'H';
    return;
  }
  out += WithoutPadding(FormatTerminfo(controls.cursorAddress, row - 1, column - 1));
}

}  // namespace welkor
