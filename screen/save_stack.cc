/*
 * Keeps copies of the text screen on a stack and puts them back, last saved first. A push passes
 * two guards, a free level and enough heap, before it changes the stack; if either fails, the
 * error box's Stop goes to the caller. A push charges the block's size to the machine's heap
 * figure and a pop credits it, so both must use the same amount.
 */
#include "screen/save_stack.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "screen/error_box.h"
#include "screen/toolkit.h"

namespace welkor {

MaybeStop PushScreen(Toolkit& toolkit) {
  SaveStack& stack = toolkit.saves;
  if (stack.depth >= kSaveStackLevels) return EndWithErrorBox(toolkit, OverflowMessage());
  if (MaybeStop stop = EnsureHeap(toolkit, kSavedScreenBytes)) return stop;

  const Console& console = toolkit.machine.console;
  SavedScreen& level = stack.levels[stack.depth];
  // `level` was picked with the old depth: the first push fills levels[0] and leaves depth at 1.
  ++stack.depth;
  level.column = static_cast<uint8_t>(WhereX(console));
  level.row = static_cast<uint8_t>(WhereY(console));
  level.block = std::make_unique<ScreenBuffer>();
  toolkit.machine.largestFreeBlock -= kSavedScreenBytes;
  SaveScreen(toolkit, *level.block);
  return std::nullopt;
}

void PopScreen(Toolkit& toolkit) {
  SaveStack& stack = toolkit.saves;
  if (stack.depth == 0) return;
  SavedScreen& level = stack.levels[stack.depth - 1];
  // The copy back reads the block, so it has to come before the reset.
  RestoreScreen(toolkit, *level.block);
  level.block.reset();
  toolkit.machine.largestFreeBlock += kSavedScreenBytes;
  GotoXY(toolkit.machine.console, level.column, level.row);
  --stack.depth;
  RefreshDisplay(toolkit.machine);
}

MaybeStop EnsureHeap(Toolkit& toolkit, int32_t bytes) {
  if (toolkit.machine.largestFreeBlock >= bytes) return std::nullopt;
  return EndWithErrorBox(toolkit, kHeapMessage);
}

void SaveScreen(const Toolkit& toolkit, ScreenBuffer& block) { block = toolkit.machine.console.buffer; }

void RestoreScreen(Toolkit& toolkit, const ScreenBuffer& block) {
  toolkit.machine.console.buffer = block;
  ++toolkit.machine.console.revision;
}

std::string RealToText(double value, uint8_t width, uint8_t decimals) {
  std::string text;
  if (std::isfinite(value) && decimals <= 15 && std::fabs(value) < 1e15) {
    // Round the scaled magnitude half away from zero, then place the point.
    const double scaled = std::round(std::fabs(value) * std::pow(10.0, decimals));
    // Below 1e15 and with at most 15 decimals, the scaled value has at most 31 digits, so 64 bytes
    // hold it.
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.0f", scaled);
    text = digits;
    if (decimals > 0) {
      // 0.05 with 2 decimals scales to "5", which is padded to "005" so that the point gives
      // "0.05".
      if (text.size() <= decimals) text.insert(0, decimals + 1 - text.size(), '0');
      text.insert(text.size() - decimals, ".");
    }
    // -0.4 with 0 decimals rounds to 0 and gets no sign.
    if (value < 0 && scaled != 0) text.insert(0, "-");
  } else {
    char digits[400];
    std::snprintf(digits, sizeof digits, "%.*f", static_cast<int>(decimals), value);
    text = digits;
  }
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  KeepFirst(text, kToolkitTextCapacity);
  return text;
}

std::string OverflowMessage() {
  std::string message = "Mehr als " + RealToText(kSaveStackLevels, 3, 0) +
                          " Bild(er) auf dem Heap. Programm wird abgebrochen!";
  KeepFirst(message, kToolkitTextCapacity);
  return message;
}

}  // namespace welkor
