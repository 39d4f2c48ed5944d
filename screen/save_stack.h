#pragma once
// The stack of saved screens: up to 25 levels, each a 4000-byte copy of the
// text screen buffer (characters and attributes) in a heap block of its own,
// with the cursor cell at the push. The heap guard checks, before every such
// block is taken, that the machine's heap can supply it. A full stack and a
// short heap are fatal: the error box shows why, then the program ends with
// exit code 0.

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "pc/console.h"
#include "screen/stop.h"
#include "textutil/text_capacity.h"

namespace welkor {

struct Toolkit;

inline constexpr uint8_t kSaveStackLevels = 25;
inline constexpr int32_t kSavedScreenBytes = static_cast<int32_t>(kScreenBufferBytes);

struct SavedScreen {
  std::unique_ptr<ScreenBuffer> block;
  uint8_t column = 0;  // the cursor at the push, relative to the window then
  uint8_t row = 0;
};

struct SaveStack {
  uint8_t depth = 0;  // levels in use; level n is levels[n - 1]
  std::array<SavedScreen, kSaveStackLevels> levels;
};

// Saves the screen and the cursor cell as a new top level, charging the
// heap 4000 bytes; changes nothing on the screen. A push at depth 25, or
// with less than 4000 bytes of heap, shows its message in the error box and
// gives Stop{0}, after normal video, the full-screen window and a cleared
// screen.
MaybeStop PushScreen(Toolkit& toolkit);

// Puts the top level's characters and attributes back, frees its block and
// moves the cursor to its cell, relative to the window current now. Does
// nothing on an empty stack. Neither the window nor the colours change.
void PopScreen(Toolkit& toolkit);

// Returns nothing when the heap's largest free block holds `bytes`;
// otherwise the heap message in the error box and Stop{0}, as above.
MaybeStop EnsureHeap(Toolkit& toolkit, int32_t bytes);

// The 4000 bytes of the text screen buffer, copied out and back in whole.
void SaveScreen(const Toolkit& toolkit, ScreenBuffer& block);
void RestoreScreen(Toolkit& toolkit, const ScreenBuffer& block);

// `value` in fixed-point notation with `decimals` decimals (no point for 0),
// a half rounded away from zero, right-aligned in `width` characters and cut
// to 79: RealToText(25, 3, 0) is " 25".
std::string RealToText(double value, uint8_t width, uint8_t decimals);

// The two fatal messages (code page 437).
std::string OverflowMessage();  // "Mehr als  25 Bild(er) auf dem Heap. ..."
inline constexpr std::string_view kHeapMessage =
    " Nicht gen\x81gend Speicherplatz auf dem Heap. Programm wird abgebrochen!";

}  // namespace welkor
