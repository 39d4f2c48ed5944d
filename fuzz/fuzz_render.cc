// The terminal renderer over any console: any characters and attributes,
// cursor, cursor shape, colour mode, character set, terminal size, and the
// controls of ECMA-48 or of a terminal type from the terminfo database.
//
// Input: a control piece, kPieceSeparator, the first frame's 4000 console
// bytes (missing bytes keep a fresh console's), kPieceSeparator, changes
// for the second frame as (offset high, offset low, byte) triples.
// Control bytes: 0: bits 0-1 colour mode, bit 2 UTF-8, bit 3 the OS/2
// cursor hidden, bits 4-7 the terminal type (0: ECMA-48 without an entry,
// else one of kTerminalTypes); 1, 2: the terminal's columns and rows; 3, 4:
// the cursor's column and row; 5: the cursor's start line; 6, 7: the cursor
// of the second frame.
//
// Properties, for both frames drawn one after the other and for the other
// renderings (enter, leave, coloured text, clear):
// - Every control byte of the output (below 20h, and 7Fh) starts one of the
//   renderer's own sequences: the terminal's cursor address for a cell of
//   the console (or the row below it), home, clear, reset, hide and show the
//   cursor, the sequence of an attribute; CR and LF only where a rendering
//   moves to new lines, never in a frame. Everything else is text: printable
//   ASCII, and with UTF-8 whole characters that are not C1 controls. So no
//   byte of the console can act on the terminal.
// - After each frame a terminal that obeys these sequences shows every
//   visible cell's glyph with its attribute's sequence, and the cursor where
//   the console has it, shown or hidden as the console has it; a third frame
//   of the same console sends nothing.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "pc/console.h"
#include "pc/cp437.h"
#include "terminal/terminal_controls.h"
#include "terminal/terminal_render.h"
#include "terminal/terminfo_entry.h"

namespace welkor::fuzz {
namespace {

// Terminal types of the ncurses base database, with cursor addressing of
// several kinds (vt52's is not ECMA-48's).
constexpr const char* kTerminalTypes[] = {"xterm-256color", "linux", "vt100", "screen", "rxvt-unicode",
                                          "vt52",           "ansi",  "xterm-mono"};

// One of the renderer's own sequences and what a terminal does with it.
struct Control {
  enum Kind { Move, Home, Clear, Attributes, Hide, Show } kind;
  int column = 0, row = 0;  // of a Move
};

// Every sequence of one set of controls, found by its bytes: the cursor
// address of each cell of the console and of the row below it, and the
// fixed sequences.
class ControlTable {
 public:
  explicit ControlTable(const TerminalControls& controls) {
    Add(controls.hideCursor, {Control::Hide});
    Add(controls.showCursor, {Control::Show});
    Add(controls.reset, {Control::Attributes});
    for (const std::string& sequence : controls.attributes) Add(sequence, {Control::Attributes});
    Add(controls.clear, {Control::Clear});
    Add(controls.home, {Control::Home});
    for (int row = 1; row <= kScreenRows + 1; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        std::string move;
        AppendMove(move, controls, column, row);
        Add(move, {Control::Move, column, row});
      }
    }
  }

  // The longest sequence at the start of `bytes`.
  std::optional<std::pair<std::string_view, Control>> Match(std::string_view bytes) const {
    for (auto length = byLength_.rbegin(); length != byLength_.rend(); ++length) {
      if (length->first > bytes.size()) continue;
      const auto found = length->second.find(bytes.substr(0, length->first));
      if (found != length->second.end()) return std::pair{bytes.substr(0, length->first), found->second};
    }
    return std::nullopt;
  }

 private:
  void Add(const std::string& sequence, Control control) {
    if (sequence.empty()) return;
    const std::string& kept = sequences_.emplace_back(sequence);
    byLength_[kept.size()].emplace(kept, control);
  }
  std::deque<std::string> sequences_;
  std::map<std::size_t, std::unordered_map<std::string_view, Control>> byLength_;
};

struct Terminal {
  TerminalCaps caps;  // the controls; the rest is set for each input
  std::unique_ptr<ControlTable> table;
};

// The controls of terminal type `type` shown in `colours`, made once.
Terminal& TerminalOf(std::size_t type, ColourMode colours) {
  static std::map<std::pair<std::size_t, ColourMode>, Terminal> made;
  Terminal& terminal = made[{type, colours}];
  if (!terminal.table) {
    std::optional<TerminfoEntry> entry;
    if (type > 0) entry = ReadTerminfo(kTerminalTypes[(type - 1) % std::size(kTerminalTypes)]);
    terminal.caps.controls = MakeTerminalControls(entry.value_or(TerminfoEntry{}), colours);
    terminal.table = std::make_unique<ControlTable>(terminal.caps.controls);
  }
  return terminal;
}

// Reads the output as a terminal of columns x rows would and keeps each
// cell's glyph and attribute sequence; stops the fuzzer on any control byte
// that does not start one of the renderer's own sequences.
class StrictTerminal {
 public:
  // Only the cells the console can cover are kept: the renderer draws no
  // other.
  StrictTerminal(const ControlTable& table, int columns, int rows, bool utf8)
      : table_(table), columns_(std::max(columns, 1)), rows_(std::max(rows, 1)), utf8_(utf8),
        keptColumns_(std::min(columns_, kScreenColumns)), keptRows_(std::min(rows_, kScreenRows)),
        cells_(static_cast<std::size_t>(keptColumns_ * keptRows_)) {}

  void Feed(std::string_view bytes, bool linesAllowed) {
    for (std::size_t i = 0; i < bytes.size();) {
      const auto b = static_cast<uint8_t>(bytes[i]);
      if (b >= 0x20 && b != 0x7F) {
        i = Text(bytes, i);
      } else if (const auto control = table_.Match(bytes.substr(i))) {
        Obey(control->first, control->second);
        i += control->first.size();
      } else {
        Check(linesAllowed && (b == '\r' || b == '\n'), "a control byte outside the renderer's sequences");
        if (b == '\r') column_ = 1;
        if (b == '\n' && row_ < rows_) ++row_;
        ++i;
      }
    }
  }

  char32_t Glyph(int column, int row) const { return At(column, row).glyph; }
  const std::string& Attributes(int column, int row) const { return At(column, row).attributes; }
  int column() const { return column_; }
  int row() const { return row_; }
  bool cursorVisible = true;

 private:
  struct Cell {
    char32_t glyph = U' ';
    std::string attributes;
  };

  const Cell& At(int column, int row) const {
    Check(column <= keptColumns_ && row <= keptRows_, "harness: a cell the console cannot cover");
    return cells_[static_cast<std::size_t>((row - 1) * keptColumns_ + column - 1)];
  }
  Cell& At(int column, int row) { return const_cast<Cell&>(std::as_const(*this).At(column, row)); }

  void Obey(std::string_view sequence, const Control& control) {
    switch (control.kind) {
      case Control::Move:
        Check(control.column <= columns_, "the cursor moves onto the terminal");
        column_ = control.column;
        // Leaving, the renderer may address the row below the console on a
        // tall terminal; a terminal keeps the cursor on its last row.
        row_ = std::min(control.row, rows_);
        break;
      case Control::Clear:
        for (Cell& cell : cells_) cell = Cell{U' ', attributes_};
        [[fallthrough]];
      case Control::Home:
        column_ = 1;
        row_ = 1;
        break;
      case Control::Attributes:
        attributes_ = std::string(sequence);
        break;
      case Control::Hide:
      case Control::Show:
        cursorVisible = control.kind == Control::Show;
        break;
    }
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
    Check(column_ <= kScreenColumns, "text beyond the console's columns");
    if (row_ <= keptRows_) At(column_, row_) = Cell{value, attributes_};
    ++column_;
    return at + length;
  }

  const ControlTable& table_;
  int columns_, rows_;
  bool utf8_;
  int keptColumns_, keptRows_;
  std::vector<Cell> cells_;
  int column_ = 1, row_ = 1;
  std::string attributes_;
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
      if (caps.controls.colours == ColourMode::Monochrome && (attr & 0x0F) == (attr >> 4 & 0x07)) ch = ' ';
      const char32_t glyph = caps.utf8 ? Cp437ToUnicode(ch) : static_cast<char32_t>(Cp437Ascii(ch));
      Check(terminal.Glyph(column, row) == glyph, "the terminal shows each cell's glyph");
      Check(terminal.Attributes(column, row) == caps.controls.attributes[attr],
            "the terminal shows each cell in its attribute");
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
  const uint8_t flags = Byte(control, 0);
  const ColourMode colours =
      (flags & 3) == 1 ? ColourMode::Colour8 : (flags & 3) == 2 ? ColourMode::Monochrome : ColourMode::Colour16;
  Terminal& terminalType = TerminalOf(flags >> 4, colours);
  TerminalCaps& caps = terminalType.caps;
  caps.utf8 = (flags & 4) != 0;
  caps.columns = Byte(control, 1);
  caps.rows = Byte(control, 2);

  Console console;
  std::copy_n(screen.begin(), std::min(screen.size(), console.buffer.size()), console.buffer.begin());
  console.cursorColumn = 1 + Byte(control, 3) % kScreenColumns;
  console.cursorRow = 1 + Byte(control, 4) % kScreenRows;
  console.cursorTypeHidden = (flags & 8) != 0;
  console.cursorStart = Byte(control, 5);

  StrictTerminal terminal(*terminalType.table, caps.columns, caps.rows, caps.utf8);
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
  StrictTerminal plain(*terminalType.table, caps.columns, caps.rows, caps.utf8);
  plain.Feed(RenderColouredText(console, caps), true);
  plain.Feed(RenderClear(caps), false);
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
