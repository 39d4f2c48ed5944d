#pragma once
// The key reader: every key becomes one byte, a KeyCode.
//
// A key with a character gives its code (code page 437), except Esc (27),
// which gives 164. A key without one (function, cursor and editing keys, Alt
// combinations) arrives as 0 and a PC scan code, which the table below turns
// into a code from 157 to 250, or 0 for a key the table does not know.
// Typed characters from 157 to 250 (164 is ñ) look the same as those keys.
//
//   F1..F10          scan 59..68    codes 250..241
//   Shift+F1..F10    scan 84..93    codes 240..231
//   Ctrl+F1..F5      scan 94..98    codes 230..226
//   Ctrl+F6          scan 99        code  224 (225 is never given)
//   Ctrl+F7..F10     scan 100..103  codes 223..220
//   Alt+F1..F10      scan 104..113  codes 219..210
//   Alt+Q W E R T Y U I O P   16..25   209..200
//   Alt+A S D F G H J K L     30..38   199..191
//   Alt+Z X C V B N M         44..50   190..184
//   Alt+1..9, Alt+0  scan 120..129  codes 183..174
//   Home 71:173  PgUp 73:172  End 79:171  PgDn 81:170  Ctrl+Left 115:169
//   Ctrl+Right 116:168  Ctrl+End 117:167  Ctrl+PgDn 118:166
//   Ctrl+PrtSc 114:165  (Esc: 164)  Ins 82:163  Del 83:162  Up 72:161
//   Down 80:160  Right 77:159  Left 75:158  Ctrl+Home 119:157

#include <cstdint>

namespace welkor {

struct Toolkit;

using KeyCode = uint8_t;
inline constexpr KeyCode kEscCode = 164;

// The KeyCode of a key without a character, by its scan code; 0 when the
// table has no entry.
KeyCode TranslateScanCode(uint8_t scanCode);

// Waits for a key and gives its KeyCode.
KeyCode ReadKeyCode(Toolkit& toolkit);

// Reads keys until one gives `code`; all others are dropped.
void WaitForKey(Toolkit& toolkit, KeyCode code);

}  // namespace welkor
