#pragma once
// The keys of a Windows console as the PC's keyboard gives them. The
// console reports each key by its scan code (the PC's own), the character
// it types and the modifiers held; this turns one such report into the PC's
// key bytes: the character in code page 437, or 0 followed by a scan code
// (pc/pc_keys.h). A pure function, so that it is tested on every host.

#include <cstdint>
#include <string>

namespace welkor {

struct ConsoleKeyEvent {
  uint16_t scanCode = 0;   // the key's PC scan code
  char32_t character = 0;  // what the key types with the modifiers held; 0 for none
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// The PC bytes of one key press; empty for a key that means nothing to the
// PC (a modifier alone, a character outside code page 437). Alt wins over
// Ctrl, Ctrl over Shift. Ctrl and Alt held together with a character are
// AltGr: the character is typed.
std::string PcKeyBytes(const ConsoleKeyEvent& event);

}  // namespace welkor
