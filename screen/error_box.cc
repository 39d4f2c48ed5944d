#include "screen/error_box.h"

#include <algorithm>

#include "pc/console.h"
#include "screen/beep.h"
#include "screen/frames.h"
#include "screen/keyboard.h"
#include "screen/toolkit.h"

namespace welkor {
namespace {

constexpr std::string_view kTitle = ">> Fehler <<";
constexpr uint8_t kCentreColumn = kScreenColumns / 2;
// The box's three rows are the screen's last.
constexpr uint8_t kTopRow = kScreenRows - 2;
constexpr uint8_t kMessageRow = kScreenRows - 1;
constexpr uint8_t kBottomRow = kScreenRows;
// The box is the message's length + kBoxMargin wide, the message at least
// kShortestMessage long for this; the widest box, from column 1 to its
// mirror image round the centre, sets the longest message.
constexpr std::size_t kBoxMargin = 5;
constexpr std::size_t kShortestMessage = 12;
constexpr std::size_t kLongestMessage = 2 * (kCentreColumn - 1) + 1 - kBoxMargin;
static_assert(kLongestMessage == 74);  // as error_box.h says
constexpr uint8_t kBoxTextColour = 15;
constexpr uint8_t kBoxBackground = 4;

// `saveScreen` false: drawn over the screen, which the caller clears.
MaybeStop ShowErrorBox(Toolkit& toolkit, std::string_view message, bool saveScreen) {
  message = message.substr(0, std::min(message.size(), kLongestMessage));
  const auto length = static_cast<uint8_t>(message.size());
  const bool cursorWasVisible = toolkit.state.cursorVisible;
  const WindowState callersWindow = GetWindowState(toolkit);

  if (saveScreen) {
    if (MaybeStop stop = PushScreen(toolkit)) return stop;
  }
  FullScreenWindow(toolkit);

  const auto width = static_cast<uint8_t>(std::max<std::size_t>(length, kShortestMessage) + kBoxMargin);
  const uint8_t half = width / 2;
  const auto left = static_cast<uint8_t>(kCentreColumn - half);
  const auto right = static_cast<uint8_t>(kCentreColumn + half);

  Console& console = toolkit.machine.console;
  TextColor(console, kBoxTextColour);
  TextBackground(console, kBoxBackground);
  DrawFrame(toolkit, left, kTopRow, right, kBottomRow, kSingleFrame, false, kTitle, "");
  FillRow(toolkit, static_cast<uint8_t>(left + 1), kMessageRow, static_cast<uint8_t>(2 * half - 1),
          ' ');
  WriteCentred(toolkit, static_cast<uint8_t>(left + 1), static_cast<uint8_t>(right - 1),
               kMessageRow, message, false, false);
  HideCursor(toolkit);
  Beep(toolkit);

  WaitForKey(toolkit, kEscCode);

  if (cursorWasVisible) ShowCursor(toolkit);
  if (saveScreen) PopScreen(toolkit);
  RestoreDefaultColours(toolkit);
  RestoreWindowState(toolkit, callersWindow);
  RefreshDisplay(toolkit.machine);
  return std::nullopt;
}

}  // namespace

MaybeStop ShowError(Toolkit& toolkit, std::string_view message) {
  return ShowErrorBox(toolkit, message, true);
}

Stop EndWithErrorBox(Toolkit& toolkit, std::string_view message) {
  // With saveScreen false the early return is skipped, so there is no stop to pass on.
  ShowErrorBox(toolkit, message, false);
  NormVideo(toolkit.machine.console);
  FullScreenWindow(toolkit);
  ClrScr(toolkit.machine.console);
  RefreshDisplay(toolkit.machine);
  return Stop{0};
}

}  // namespace welkor
