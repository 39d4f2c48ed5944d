/*
 * Checks the rendering functions in two ways. Some tests compare the returned bytes with exact
 * strings, which pins down how little is sent; others feed the bytes to a simulated terminal and
 * compare its grid with the console cell by cell. The shadow carries state between calls to
 * Render, so tests of updates first render a full frame and then look at the next call's output.
 */
#include "terminal/terminal_render.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/cp437.h"

namespace welkor {
namespace {

// A small terminal that understands exactly the sequences the mirror may
// send and fails the test on anything else, so that a stray control byte
// from the console cannot hide.
class FakeTerminal {
 public:
  FakeTerminal(int columns, int rows)
      : columns_(columns), rows_(rows), cells_(static_cast<std::size_t>(columns * rows)) {}

  // Each branch moves the index past what it consumed, so a multi-byte sequence or glyph is
  // handled as one unit. Forbidden control bytes are reported and skipped, so that one failure
  // does not hide later ones.
  void Feed(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      const auto b = static_cast<uint8_t>(bytes[i]);
      if (b == 0x1B) {
        i = Sequence(bytes, i);
      } else if (b == '\r') {
        column_ = 1;
        ++i;
      } else if (b == '\n') {
        LineFeed();
        ++i;
      } else if (b == '\a') {
        ++bells;
        ++i;
      } else if (b < 0x20 || b == 0x7F) {
        ADD_FAILURE() << "control byte " << int(b) << " at " << i;
        ++i;
      } else {
        i = Text(bytes, i);
      }
    }
  }

  char32_t Glyph(int column, int row) const { return At(column, row).glyph; }
  const std::string& Sgr(int column, int row) const { return At(column, row).sgr; }
  int cursorColumn() const { return column_; }
  int cursorRow() const { return row_; }
  bool cursorVisible = true;
  int bells = 0;
  int scrolled = 0;

 private:
  struct Cell {
    // A cell that was never drawn carries the plain reset, which differs from the explicit colours
    // a first frame sends.
    char32_t glyph = U' ';
    std::string sgr = "\x1b[0m";
  };

  // Columns and rows count from 1 and must lie inside the grid. On 80 columns, column 3 of row 2
  // is index 80 + 3 - 1 = 82.
  const Cell& At(int column, int row) const {
    return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
  }
  Cell& At(int column, int row) {
    return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
  }

  // Keeps the column, as a bare line feed does. On the bottom row the top row is dropped and a
  // blank one appended, and the scroll is counted so that tests can demand none.
  void LineFeed() {
    if (row_ < rows_) {
      ++row_;
      return;
    }
    ++scrolled;
    cells_.erase(cells_.begin(), cells_.begin() + columns_);
    cells_.resize(static_cast<std::size_t>(columns_ * rows_));
  }

  // Takes the index of the ESC and returns the index where reading goes on: after the final byte,
  // or where a malformed sequence stopped.
  std::size_t Sequence(const std::string& bytes, std::size_t at) {
    std::size_t i = at + 1;
    if (i >= bytes.size() || bytes[i] != '[') {
      ADD_FAILURE() << "ESC not followed by [ at " << at;
      return i;
    }
    ++i;
    const std::size_t start = i;
    while (i < bytes.size() && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';' || bytes[i] == '?')) ++i;
    if (i >= bytes.size()) {
      ADD_FAILURE() << "unfinished sequence";
      return i;
    }
    const std::string parameters = bytes.substr(start, i - start);
    const char final = bytes[i];
    if (final == 'm') {
      // The whole sequence is kept as text and replaces the previous one instead of merging with
      // it, so a cell's attribute can be compared directly with an entry of the controls'
      // attribute table.
      sgr_ = bytes.substr(at, i + 1 - at);
    } else if (final == 'H') {
      const std::size_t semicolon = parameters.find(';');
      // Missing parameters mean 1, so a bare ESC [ H goes to the top left.
      row_ = parameters.empty() ? 1 : std::stoi(parameters.substr(0, semicolon));
      column_ = semicolon == std::string::npos ? 1 : std::stoi(parameters.substr(semicolon + 1));
      EXPECT_TRUE(row_ >= 1 && row_ <= rows_ && column_ >= 1 && column_ <= columns_)
          << "move to " << row_ << ";" << column_;
    } else if (final == 'J' && parameters == "2") {
      // Clearing fills with the current attribute and leaves the cursor where it is.
      for (Cell& cell : cells_) cell = Cell{U' ', sgr_};
    } else if (parameters == "?25" && (final == 'h' || final == 'l')) {
      cursorVisible = final == 'h';
    } else {
      ADD_FAILURE() << "unexpected sequence " << bytes.substr(at + 1, i - at);
    }
    return i + 1;
  }

  // Decodes one UTF-8 glyph, which must be complete. For E2 95 90 the lead gives length 3 and
  // value 2; the next bytes make it 0x95 and then 0x2550, the double horizontal line.
  std::size_t Text(const std::string& bytes, std::size_t at) {
    const auto lead = static_cast<uint8_t>(bytes[at]);
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t value = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (std::size_t k = 1; k < length; ++k) value = (value << 6) | (static_cast<uint8_t>(bytes[at + k]) & 0x3F);
    if (column_ > columns_) {  // the wrap a terminal does before the next glyph
      column_ = 1;
      LineFeed();
    }
    At(column_, row_) = Cell{value, sgr_};
    // After the last column this stands one past the edge. The wrap waits for another glyph, so
    // writing the bottom-right cell scrolls nothing if a cursor move follows.
    ++column_;
    return at + length;
  }

  int columns_, rows_;
  std::vector<Cell> cells_;
  int column_ = 1, row_ = 1;
  std::string sgr_ = "\x1b[0m";
};

// Writes a cell directly, leaving cursor and text colour alone. Cells are character and attribute
// pairs, so column 80 of row 25 is at (24 * 80 + 79) * 2 = 3998. The revision is raised by hand
// because no console function does it here.
void Put(Console& console, int column, int row, uint8_t ch, uint8_t attr) {
  const std::size_t at = (static_cast<std::size_t>(row - 1) * kScreenColumns + column - 1) * 2;
  console.buffer[at] = ch;
  console.buffer[at + 1] = attr;
  ++console.revision;
}

// A console with every character and many attributes on it.
Console Busy() {
  Console console;
  for (int i = 0; i < kScreenColumns * kScreenRows; ++i) {
    // Both factors are odd, so the products modulo 256 reach every byte value: characters within
    // 256 cells, attributes within 256 groups of five, or 1280 of the 2000 cells.
    Put(console, i % kScreenColumns + 1, i / kScreenColumns + 1, static_cast<uint8_t>(i * 7),
        static_cast<uint8_t>((i / 5) * 13));
  }
  return console;
}

// Expects UTF-8 glyphs. A failed ASSERT returns from this helper only, skipping the cursor checks
// while the calling test goes on.
void ExpectShows(const FakeTerminal& terminal, const Console& console, const TerminalCaps& caps,
                 int columns = kScreenColumns, int rows = kScreenRows) {
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      const uint8_t ch = CellChar(console, column, row);
      const uint8_t attr = CellAttr(console, column, row);
      ASSERT_EQ(terminal.Glyph(column, row), Cp437ToUnicode(ch)) << column << "," << row;
      ASSERT_EQ(terminal.Sgr(column, row), caps.controls.attributes[attr]) << column << "," << row;
    }
  }
  EXPECT_EQ(terminal.cursorColumn(), console.cursorColumn);
  EXPECT_EQ(terminal.cursorRow(), console.cursorRow);
  EXPECT_EQ(terminal.cursorVisible, CursorVisible(console));
}

// Skips digits and semicolons after ESC [ and counts only if H follows; colour changes stop at m
// and cursor visibility at the question mark.
int CountMoves(const std::string& bytes) {
  int moves = 0;
  for (std::size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
    const std::size_t end = bytes.find_first_not_of("0123456789;", at + 2);
    if (end != std::string::npos && bytes[end] == 'H') ++moves;
  }
  return moves;
}

TEST(TerminalRender, FirstFramePaintsEveryCellWithExplicitColours) {
  Console console;  // blank, light grey on black
  MirrorShadow shadow;
  const TerminalCaps caps;
  const std::string bytes = Render(shadow, console, caps);
  EXPECT_EQ(bytes.rfind("\x1b[1;1H\x1b[0;37;40m ", 0), 0u) << bytes.substr(0, 20);
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), ' '), kScreenColumns * kScreenRows);
  // One move per row (the cursor is unknown after column 80), one for the cursor.
  EXPECT_EQ(CountMoves(bytes), kScreenRows + 1);
  EXPECT_EQ(Render(shadow, console, caps), "") << "nothing changed";
}

TEST(TerminalRender, MirrorsEveryGlyphAndAttributeAndThenOnlyChanges) {
  Console console = Busy();
  console.cursorColumn = 17;
  console.cursorRow = 9;
  const TerminalCaps caps;
  MirrorShadow shadow;
  FakeTerminal terminal(kScreenColumns, kScreenRows);
  terminal.Feed(Render(shadow, console, caps));
  ExpectShows(terminal, console, caps);
  EXPECT_EQ(terminal.scrolled, 0);

  Put(console, 1, 1, 'A', 0x1E);
  Put(console, 80, 25, 0xDB, 0x0C);  // the bottom-right cell must not scroll
  Put(console, 40, 12, 0x1B, 0x07);  // ESC is a glyph (←)
  SetCursorShape(console, 0x20, 0);  // hidden
  const std::string update = Render(shadow, console, caps);
  // A repaint would need at least one byte for each of 2000 cells, so this bound shows that only
  // changes were sent.
  EXPECT_LT(update.size(), 80u);
  terminal.Feed(update);
  ExpectShows(terminal, console, caps);
  EXPECT_EQ(terminal.scrolled, 0);
}

TEST(TerminalRender, MovesOnlyWhereARunBreaksAndSendsSgrOnlyOnChange) {
  Console console;
  MirrorShadow shadow;
  const TerminalCaps caps;
  Render(shadow, console, caps);
  GotoXY(console, 5, 3);
  ConsoleWrite(console, "abc");
  TextColor(console, 14);
  GotoXY(console, 20, 3);
  ConsoleWrite(console, "de");
  GotoXY(console, 1, 4);
  // No SGR precedes abc because the first frame ended in the same colours. The last move puts the
  // cursor where GotoXY left it.
  EXPECT_EQ(Render(shadow, console, caps),
            "\x1b[3;5Habc\x1b[3;20H\x1b[0;93;40mde\x1b[4;1H");
}

TEST(TerminalRender, GlyphsFollowTheCharacterSetAndMonochromeHidesInvisibleText) {
  Console console;
  GotoXY(console, 1, 1);
  ConsoleWrite(console, "\xC9\xCD\x81\x01");
  TextColor(console, 0);  // black on black: nothing shows on the PC
  ConsoleWrite(console, "x");
  // Renders a full frame with a fresh shadow, strips the sequences and cuts at the first two
  // spaces, where the blank rest of row 1 begins. An invisible x drawn as a space therefore
  // vanishes from the result.
  const auto row1 = [&](const TerminalCaps& caps) {
    MirrorShadow shadow;
    const std::string bytes = Render(shadow, console, caps);
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == 0x1B) {
        i = bytes.find_first_of("Hmhl", i);
        continue;
      }
      text += bytes[i];
    }
    return text.substr(0, text.find("  "));
  };
  EXPECT_EQ(row1({Ecma48Controls(ColourMode::Colour16), true}), "╔═ü☺x");
  EXPECT_EQ(row1({Ecma48Controls(ColourMode::Colour16), false}), "+=u?x");
  EXPECT_EQ(row1({Ecma48Controls(ColourMode::Monochrome), false}), "+=u?");
}

TEST(TerminalRender, ClipsToASmallerTerminal) {
  Console console = Busy();
  console.cursorColumn = 60;  // outside: the terminal cursor is hidden
  console.cursorRow = 5;
  const TerminalCaps caps{Ecma48Controls(ColourMode::Colour16), true, 40, 10};
  MirrorShadow shadow;
  // The same size as in the capabilities, so a move outside the clipped area fails in the terminal
  // itself.
  FakeTerminal terminal(40, 10);
  terminal.Feed(Render(shadow, console, caps));
  EXPECT_EQ(terminal.scrolled, 0);
  for (int row = 1; row <= 10; ++row) {
    for (int column = 1; column <= 40; ++column) {
      ASSERT_EQ(terminal.Glyph(column, row), Cp437ToUnicode(CellChar(console, column, row)));
    }
  }
  EXPECT_FALSE(terminal.cursorVisible);
}

TEST(TerminalRender, LeavesThePromptBelowEverythingInUse) {
  struct Case {
    const char* name;
    int lastRow;          // last row with text
    int column, row;      // the console's cursor
    int terminalRows;
    const char* expected;
  };
  const Case cases[] = {
      {"cursor after Done.", 10, 1, 11, 25, "\x1b[0m\x1b[11;1H\x1b[?25h"},
      {"cursor inside a row", 3, 5, 12, 25, "\x1b[0m\x1b[13;1H\x1b[?25h"},
      {"text below the cursor", 20, 1, 2, 25, "\x1b[0m\x1b[21;1H\x1b[?25h"},
      {"full screen scrolls", 25, 1, 25, 25, "\x1b[0m\x1b[25;1H\r\n\x1b[?25h"},
      {"taller terminal", 25, 1, 25, 40, "\x1b[0m\x1b[26;1H\x1b[?25h"},
      {"blank screen", 0, 1, 1, 25, "\x1b[0m\x1b[1;1H\x1b[?25h"},
  };
  for (const Case& c : cases) {
    Console console;
    if (c.lastRow > 0) {
      GotoXY(console, 1, c.lastRow);
      ConsoleWrite(console, "Done.");
    }
    // Set after the text, since writing moves the cursor.
    console.cursorColumn = c.column;
    console.cursorRow = c.row;
    EXPECT_EQ(RenderLeave(console, {Ecma48Controls(ColourMode::Colour16), true, 80, c.terminalRows}), c.expected)
        << c.name;
  }
}

TEST(TerminalRender, ColouredTextKeepsEveryRowInUse) {
  Console console;
  GotoXY(console, 1, 2);
  TextColor(console, 14);
  ConsoleWrite(console, "hi  ");
  TextBackground(console, 1);
  GotoXY(console, 1, 3);
  ConsoleWrite(console, "  ");  // blanks on blue are in use
  GotoXY(console, 1, 4);
  // The blanks after hi are dropped and the empty first row keeps its line. Row 4 gets none, as
  // the cursor stands in column 1 with nothing to its left.
  EXPECT_EQ(RenderColouredText(console, {Ecma48Controls(ColourMode::Colour16), true, 40, 10}),
            "\x1b[0m\r\n"
            "\x1b[0;93;40mhi\x1b[0m\r\n"
            "\x1b[0;93;44m  \x1b[0m\r\n"
            "\x1b[?25h");
}

TEST(TerminalRender, EnterMakesRoomWithoutErasing) {
  // The line feeds match the terminal's 30 rows, not the console's 25.
  EXPECT_EQ(RenderEnter({Ecma48Controls(ColourMode::Colour16), true, 80, 30}),
            "\x1b[0m\r" + std::string(30, '\n') + "\x1b[H");
}

}  // namespace
}  // namespace welkor
