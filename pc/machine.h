#pragma once
// The emulated PC the program runs on: its text console, and the keyboard,
// speaker, heap and display behind it. The program's core takes a Machine;
// main() wires it to this host's terminal, and tests wire it to scripted
// stand-ins.

#include <cstdint>

#include "pc/console.h"

namespace welkor {

// The keyboard as the PC's BIOS gives it: each call waits for the next byte.
// A key with a character gives that character (code page 437); a key without
// one gives 0, and the next call its scan code. When no more input can come
// (standard input closed or not a terminal) every call gives 27, Esc, so a
// wait for a key never hangs.
class KeySource {
 public:
  virtual ~KeySource() = default;
  virtual uint8_t ReadKey() = 0;
};

class Speaker {
 public:
  virtual ~Speaker() = default;
  // Sounds `hertz` for `milliseconds`, then silence.
  virtual void Beep(uint16_t hertz, uint16_t milliseconds) = 0;
};

// Shows the console somewhere a person can see it.
class Display {
 public:
  virtual ~Display() = default;
  // Something changed; draw it when enough time has passed since the last
  // drawing. Cheap to call often.
  virtual void Refresh(const Console& console) = 0;
  // Whether a Refresh now would draw: a program that shows fast-changing
  // counters builds their text only when it would be seen. Drawing every
  // change is the default.
  virtual bool FrameDue() const { return true; }
  // Draw now (before a wait, a beep, or the end).
  virtual void Flush(const Console& console) = 0;
};

struct Machine {
  Console console;
  KeySource* keyboard = nullptr;  // none: every read gives Esc
  Speaker* speaker = nullptr;     // none: silence
  Display* display = nullptr;     // none: nothing is drawn
  // The size of the largest free heap block, in bytes: a budget charged and
  // released by the screen save stack. Large by default.
  int64_t largestFreeBlock = 64 * 1024 * 1024;
};

// Convenience wrappers that tolerate the absent devices.
uint8_t ReadKey(Machine& machine);
void SoundBeep(Machine& machine, uint16_t hertz, uint16_t milliseconds);
void RefreshDisplay(Machine& machine);
// False without a display, or when the display would not draw now.
bool DisplayFrameDue(const Machine& machine);
void FlushDisplay(Machine& machine);

}  // namespace welkor
