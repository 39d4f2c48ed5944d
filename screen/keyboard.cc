#include "screen/keyboard.h"

#include <array>

#include "screen/toolkit.h"

namespace welkor {
namespace {

constexpr uint8_t kEscCharacter = 27;

// Scan codes in the order of their key codes, from 250 down to 157; a 0
// stands for the two codes no scan code gives: 225, and 164 (Esc, a
// character key).
constexpr std::array<uint8_t, 94> kScanCodesByKeyCode = {
    59,  60,  61,  62,  63,  64,  65,  66,  67,  68,             // F1..F10: 250..241
    84,  85,  86,  87,  88,  89,  90,  91,  92,  93,             // Shift+F1..F10: 240..231
    94,  95,  96,  97,  98,                                      // Ctrl+F1..F5: 230..226
    0,                                                           // 225
    99,                                                          // Ctrl+F6: 224
    100, 101, 102, 103,                                          // Ctrl+F7..F10: 223..220
    104, 105, 106, 107, 108, 109, 110, 111, 112, 113,            // Alt+F1..F10: 219..210
    16,  17,  18,  19,  20,  21,  22,  23,  24,  25,             // Alt+Q..P: 209..200
    30,  31,  32,  33,  34,  35,  36,  37,  38,                  // Alt+A..L: 199..191
    44,  45,  46,  47,  48,  49,  50,                            // Alt+Z..M: 190..184
    120, 121, 122, 123, 124, 125, 126, 127, 128, 129,            // Alt+1..9, 0: 183..174
    71,  73,  79,  81,                                           // Home PgUp End PgDn: 173..170
    115, 116, 117, 118, 114,                                     // Ctrl+Left Right End PgDn PrtSc
    0,                                                           // 164: Esc
    82,  83,  72,  80,  77,  75,                                 // Ins Del Up Down Right Left
    119,                                                         // Ctrl+Home: 157
};
constexpr KeyCode kHighestCode = 250;

constexpr std::array<KeyCode, 256> BuildTranslation() {
  std::array<KeyCode, 256> table{};
  for (std::size_t i = 0; i < kScanCodesByKeyCode.size(); ++i) {
    if (kScanCodesByKeyCode[i] != 0) {
      table[kScanCodesByKeyCode[i]] = static_cast<KeyCode>(kHighestCode - i);
    }
  }
  return table;
}
constexpr std::array<KeyCode, 256> kTranslation = BuildTranslation();

}  // namespace

KeyCode TranslateScanCode(uint8_t scanCode) { return kTranslation[scanCode]; }

KeyCode ReadKeyCode(Toolkit& toolkit) {
  const uint8_t key = ReadKey(toolkit.machine);
  if (key == 0) return TranslateScanCode(ReadKey(toolkit.machine));
  if (key == kEscCharacter) return kEscCode;
  return key;
}

void WaitForKey(Toolkit& toolkit, KeyCode code) {
  while (ReadKeyCode(toolkit) != code) {
  }
}

}  // namespace welkor
