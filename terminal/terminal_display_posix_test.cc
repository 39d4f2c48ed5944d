/*
 * Runs TerminalDisplay on a pipe and compares the bytes it writes. The interval replaces any
 * waiting: an hour holds back each Refresh after the first, zero holds back none. No test reports
 * a disturbance, so the size stays the one given in TerminalCaps.
 */
#include "terminal/terminal_display.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace welkor {
namespace {

using std::chrono::milliseconds;

// A POSIX pipe standing in for the terminal; Take() gives what was written since
// the last call.
class Pipe {
 public:
  Pipe() {
    EXPECT_EQ(pipe(fds_), 0);
    // Lets Take stop when the pipe is empty; a blocking read would wait forever, as this object
    // holds the write end open. The write end does block, so a drawing larger than the pipe's
    // capacity would hang the test.
    fcntl(fds_[0], F_SETFL, O_NONBLOCK);
  }
  ~Pipe() {
    close(fds_[0]);
    close(fds_[1]);
  }
  int fd() const { return fds_[1]; }
  std::string Take() {
    std::string bytes;
    char buffer[4096];
    ssize_t count;
    while ((count = read(fds_[0], buffer, sizeof buffer)) > 0) bytes.append(buffer, count);
    return bytes;
  }

 private:
  int fds_[2];
};

TEST(TerminalDisplay, RefreshDrawsAtMostOncePerIntervalFlushAtOnce) {
  Pipe out;
  Console console;
  TerminalDisplay display(out.fd(), TerminalCaps{}, milliseconds(3600 * 1000));
  display.Refresh(console);
  const std::string first = out.Take();
  // rfind from position 0 can match at the start only, so this tests what the output begins with.
  EXPECT_EQ(first.rfind("\x1b[0m\r" + std::string(25, '\n') + "\x1b[H", 0), 0u)
      << "the first drawing makes room";
  EXPECT_NE(first.find("\x1b[0;37;40m"), std::string::npos);

  ConsoleWrite(console, "abc");
  display.Refresh(console);
  EXPECT_EQ(out.Take(), "") << "within the interval";
  display.Flush(console);
  // The exact match also shows that no colour sequence is sent, as the attribute has not changed.
  EXPECT_EQ(out.Take(), "abc") << "the terminal cursor was there already";
  display.Flush(console);
  EXPECT_EQ(out.Take(), "") << "nothing new";
}

TEST(TerminalDisplay, WithoutAnIntervalEveryChangeIsDrawn) {
  Pipe out;
  Console console;
  TerminalDisplay display(out.fd(), TerminalCaps{}, milliseconds(0));
  display.Refresh(console);
  out.Take();
  for (const char* text : {"a", "b", "c"}) {
    ConsoleWrite(console, text);
    display.Refresh(console);
    // Position 0 means that no cursor movement comes before the new character.
    EXPECT_EQ(out.Take().find(text), 0u) << text;
  }
  display.Refresh(console);
  EXPECT_EQ(out.Take(), "");
}

TEST(TerminalDisplay, BellsRingOnce) {
  Pipe out;
  Console console;
  TerminalDisplay display(out.fd(), TerminalCaps{}, milliseconds(0));
  ConsoleWrite(console, "\a\a");
  display.Flush(console);
  const std::string bytes = out.Take();
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\a'), 1);
  // Changes the console without a new bell, so the frame is drawn but the count equals what was
  // already heard.
  ConsoleWrite(console, "x");
  display.Flush(console);
  EXPECT_EQ(out.Take().find('\a'), std::string::npos);
}

TEST(TerminalDisplay, FinishDrawsTheLastChangeAndLeavesThePromptBelow) {
  Pipe out;
  Console console;
  TerminalDisplay display(out.fd(), TerminalCaps{}, milliseconds(3600 * 1000));
  display.Refresh(console);
  out.Take();
  // This shape makes the frame hide the cursor, which the leaving sequence then has to undo.
  SetCursorShape(console, 0x20, 0);
  GotoXY(console, 1, 3);
  ConsoleWrite(console, "Done.");
  ConsoleWriteLn(console);
  display.Refresh(console);  // throttled
  display.Finish(console);
  // First the held-back frame: the text on row 3, the cursor to row 4, hidden. Then the leaving
  // part: colours reset, row 4 again, just below the last row in use, and the cursor shown.
  EXPECT_EQ(out.Take(), "\x1b[3;1HDone.\x1b[4;1H\x1b[?25l\x1b[0m\x1b[4;1H\x1b[?25h");
  ConsoleWrite(console, "more");
  // The console has changed, so this gets past UpToDate and is stopped in Draw by finished_.
  display.Flush(console);
  display.Finish(console);
  EXPECT_EQ(out.Take(), "") << "nothing after the end";
}

TEST(TerminalDisplay, ASmallTerminalGetsEveryRowAtTheEnd) {
  Pipe out;
  Console console;
  // 40 x 10 is too small for Fits, yet Refresh still draws; only Finish chooses the other way out.
  const TerminalCaps small{Ecma48Controls(ColourMode::Colour16), true, 40, 10};
  TerminalDisplay display(out.fd(), small, milliseconds(0));
  display.Refresh(console);
  out.Take();
  GotoXY(console, 1, 20);
  ConsoleWrite(console, "row 20");
  GotoXY(console, 1, 21);
  display.Finish(console);
  const std::string bytes = out.Take();
  // The earlier Refresh entered the screen, so the text comes after a clear and not after a bare
  // carriage return.
  EXPECT_EQ(bytes.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
  EXPECT_NE(bytes.find("\x1b[0;37;40mrow 20\x1b[0m\r\n\x1b[?25h"), std::string::npos);
}

TEST(TerminalDisplay, LeaveTextFollowsTheLastDrawing) {
  Pipe out;
  Console console;
  TerminalDisplay display(out.fd(), TerminalCaps{}, milliseconds(0));
  GotoXY(console, 1, 7);
  ConsoleWrite(console, "x");
  display.Flush(console);
  out.Take();
  display.leaveText().WriteTo(out.fd());
  // Row 7 is the last one in use, so the cursor is left on row 8.
  EXPECT_EQ(out.Take(), "\x1b[0m\x1b[8;1H\x1b[?25h");
}

}  // namespace
}  // namespace welkor
