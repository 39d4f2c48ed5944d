// The terminal renderer over any console: any characters and attributes,
// cursor, cursor shape, colour mode, character set and terminal size.
//
// Input: a control piece, kPieceSeparator, the first frame's 4000 console
// bytes (missing bytes keep a fresh console's), kPieceSeparator, changes
// for the second frame as (offset high, offset low, byte) triples.
// Control bytes: 0: bits 0-1 colour mode, bit 2 UTF-8, bit 3 the OS/2
// cursor hidden; 1, 2: the terminal's columns and rows; 3, 4: the cursor's
// column and row; 5: the cursor's start line; 6, 7: the cursor of the
// second frame.
//
// Properties, for both frames drawn one after the other and for the other
// renderings (enter, leave, coloured text, clear):
// - Every control byte of the output belongs to one of the renderer's own
//   sequences: CSI row;column H and CSI H, SGR with the parameters the
//   colours use, CSI 2 J, CSI ? 25 h and l; CR and LF only where a rendering
//   moves to new lines (never in a frame). Everything else is text: printable
//   ASCII, and with UTF-8 whole characters that are not C1 controls.
// - After each frame a terminal that obeys these sequences shows every
//   visible cell's glyph in its attribute's colours, and the cursor where
//   the console has it, shown or hidden as the console has it.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "host/console.h"
#include "host/cp437.h"
#include "host/terminal_render.h"

namespace welkor::fuzz {
namespace {

// Parses the output as a terminal of columns x rows would and keeps the
// glyph and SGR of each cell; stops the fuzzer on any byte that is not
// the renderer's own.
class StrictTerminal {
 public:
  StrictTerminal(int columns, int rows, bool utf8)
      : columns_(std::max(columns, 1)), rows_(std::max(rows, 1)), utf8_(utf8),
        cells_(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_)) {}

  void Feed(std::string_view bytes, bool linesAllowed) {
    for (std::size_t i = 0; i < bytes.size();) {
      const auto b = static_cast<uint8_t>(bytes[i]);
      if (b == 0x1B) {
        i = Sequence(bytes, i);
      } else if (b == '\r' || b == '\n') {
        Check(linesAllowed, "CR or LF inside a frame");
        if (b == '\r') column_ = 1;
        if (b == '\n' && row_ < rows_) ++row_;
        ++i;
      } else {
        Check(b >= 0x20 && b != 0x7F, "a control byte outside the renderer's sequences");
        i = Text(bytes, i);
      }
    }
  }

  char32_t Glyph(int column, int row) const { return At(column, row).glyph; }
  const std::string& Sgr(int column, int row) const { return At(column, row).sgr; }
  int column() const { return column_; }
  int row() const { return row_; }
  bool cursorVisible = true;

 private:
  struct Cell {
    char32_t glyph = U' ';
    std::string sgr;
  };

  Cell& At(int column, int row) {
    return cells_[static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(columns_) +
                  static_cast<std::size_t>(column - 1)];
  }
  const Cell& At(int column, int row) const { return const_cast<StrictTerminal*>(this)->At(column, row); }

  static bool IsSgrParameter(int value) {
    return value == 0 || value == 1 || value == 5 || value == 7 || (value >= 30 && value <= 37) ||
           (value >= 40 && value <= 47) || (value >= 90 && value <= 97);
  }

  std::size_t Sequence(std::string_view bytes, std::size_t at) {
    Check(at + 1 < bytes.size() && bytes[at + 1] == '[', "ESC starts a CSI");
    std::size_t i = at + 2;
    const bool privateMode = i < bytes.size() && bytes[i] == '?';
    if (privateMode) ++i;
    std::vector<int> parameters;
    bool any = false;
    int value = 0;
    for (; i < bytes.size() && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';'); ++i) {
      if (bytes[i] == ';') {
        parameters.push_back(value);
        value = 0;
        any = false;
      } else {
        Check(value < 100000, "a parameter of reasonable size");
        value = value * 10 + (bytes[i] - '0');
        any = true;
      }
    }
    if (any || !parameters.empty()) parameters.push_back(value);
    Check(i < bytes.size(), "a sequence is finished");
    const char final = bytes[i];
    if (privateMode) {
      Check(parameters == std::vector<int>{25} && (final == 'h' || final == 'l'), "only CSI ? 25 h and l");
      cursorVisible = final == 'h';
    } else if (final == 'H') {
      Check(parameters.empty() || parameters.size() == 2, "CSI H has no parameter or two");
      row_ = parameters.empty() ? 1 : parameters[0];
      column_ = parameters.empty() ? 1 : parameters[1];
      Check(row_ >= 1 && column_ >= 1 && column_ <= columns_, "the cursor moves onto the terminal");
      // Leaving, the renderer may address the row below the console on a
      // tall terminal; the terminal keeps the cursor on its last row.
      row_ = std::min(row_, rows_);
    } else if (final == 'm') {
      Check(!parameters.empty() && parameters[0] == 0, "an SGR starts from the reset");
      for (int p : parameters) Check(IsSgrParameter(p), "an SGR of the colours the renderer uses");
      sgr_ = std::string(bytes.substr(at, i + 1 - at));
    } else if (final == 'J') {
      Check(parameters == std::vector<int>{2}, "only CSI 2 J");
      for (Cell& cell : cells_) cell = Cell{U' ', sgr_};
    } else {
      Check(false, "a sequence the renderer does not send");
    }
    return i + 1;
  }

  std::size_t Text(std::string_view bytes, std::size_t at) {
    const auto lead = static_cast<uint8_t>(bytes[at]);
    char32_t value = lead;
    std::size_t length = 1;
    if (lead >= 0x80) {
      Check(utf8_, "text is ASCII without UTF-8");
      Check(lead >= 0xC2 && lead <= 0xF4, "a UTF-8 lead byte");
      length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      Check(at + length <= bytes.size(), "a whole UTF-8 character");
      value = lead & (lead < 0xE0 ? 0x1F : lead < 0xF0 ? 0x0F : 0x07);
      for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<uint8_t>(bytes[at + k]);
        Check((next & 0xC0) == 0x80, "UTF-8 continuation bytes");
        value = value << 6 | (next & 0x3F);
      }
      Check(value >= 0xA0 && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF),
            "a printable character, never a C1 control");
    }
    if (column_ > columns_) {  // the wrap a terminal makes before the next glyph
      column_ = 1;
      if (row_ < rows_) ++row_;
    }
    At(column_, row_) = Cell{value, sgr_};
    ++column_;
    return at + length;
  }

  int columns_, rows_;
  bool utf8_;
  std::vector<Cell> cells_;
  int column_ = 1, row_ = 1;
  std::string sgr_;
};

uint8_t Byte(std::string_view bytes, std::size_t at) {
  return at < bytes.size() ? static_cast<uint8_t>(bytes[at]) : uint8_t{0};
}

void CheckShows(const StrictTerminal& terminal, const Console& console, const TerminalCaps& caps) {
  const int columns = std::clamp(caps.columns, 0, kScreenColumns);
  const int rows = std::clamp(caps.rows, 0, kScreenRows);
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      uint8_t ch = CellChar(console, column, row);
      const uint8_t attr = CellAttr(console, column, row);
      // Without colours, text in its background's colour shows nothing.
      if (caps.colours == ColourMode::Monochrome && (attr & 0x0F) == (attr >> 4 & 0x07)) ch = ' ';
      const char32_t glyph = caps.utf8 ? Cp437ToUnicode(ch) : static_cast<char32_t>(Cp437Ascii(ch));
      Check(terminal.Glyph(column, row) == glyph, "the terminal shows each cell's glyph");
      Check(terminal.Sgr(column, row) == AttributeSgr(attr, caps.colours), "the terminal shows each cell's colours");
    }
  }
  const bool onTerminal = console.cursorColumn <= columns && console.cursorRow <= rows;
  Check(terminal.cursorVisible == (onTerminal && CursorVisible(console)), "the cursor shown as the console has it");
  if (onTerminal) {
    Check(terminal.column() == console.cursorColumn && terminal.row() == console.cursorRow,
          "the terminal's cursor where the console has it");
  }
}

void RenderFrames(std::string_view control, std::string_view screen, std::string_view changes) {
  TerminalCaps caps;
  const uint8_t flags = Byte(control, 0);
  caps.colours = (flags & 3) == 1 ? ColourMode::Colour8 : (flags & 3) == 2 ? ColourMode::Monochrome : ColourMode::Colour16;
  caps.utf8 = (flags & 4) != 0;
  caps.columns = Byte(control, 1);
  caps.rows = Byte(control, 2);

  Console console;
  std::copy_n(screen.begin(), std::min(screen.size(), console.buffer.size()), console.buffer.begin());
  console.cursorColumn = 1 + Byte(control, 3) % kScreenColumns;
  console.cursorRow = 1 + Byte(control, 4) % kScreenRows;
  console.cursorTypeHidden = (flags & 8) != 0;
  console.cursorStart = Byte(control, 5);

  StrictTerminal terminal(caps.columns, caps.rows, caps.utf8);
  terminal.Feed(RenderEnter(caps), true);
  MirrorShadow shadow;
  terminal.Feed(Render(shadow, console, caps), false);
  CheckShows(terminal, console, caps);

  for (std::size_t at = 0; at + 3 <= changes.size(); at += 3) {
    const std::size_t offset = (std::size_t{Byte(changes, at)} << 8 | Byte(changes, at + 1)) % console.buffer.size();
    console.buffer[offset] = Byte(changes, at + 2);
  }
  console.cursorColumn = 1 + Byte(control, 6) % kScreenColumns;
  console.cursorRow = 1 + Byte(control, 7) % kScreenRows;
  terminal.Feed(Render(shadow, console, caps), false);
  CheckShows(terminal, console, caps);
  Check(Render(shadow, console, caps).empty(), "nothing to send when nothing changed");

  terminal.Feed(RenderLeave(console, caps), true);
  Check(terminal.cursorVisible, "the cursor is shown after leaving");
  StrictTerminal plain(caps.columns, caps.rows, caps.utf8);
  plain.Feed(RenderColouredText(console, caps), true);
  plain.Feed(RenderClear(), false);
}

}  // namespace
}  // namespace welkor::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string_view> pieces = welkor::fuzz::SplitPieces(input, 3);
  welkor::fuzz::RenderFrames(pieces[0], pieces.size() > 1 ? pieces[1] : std::string_view(),
                             pieces.size() > 2 ? pieces[2] : std::string_view());
  return 0;
}
