#pragma once
// The keys of the PC keyboard that have no character, as the BIOS gives
// them: 0 and then a scan code, which depends on the key and on whether
// Shift, Ctrl or Alt is held. Alt wins over Ctrl, Ctrl over Shift.

#include <cstdint>
#include <optional>

namespace welkor {

// Function, cursor and editing keys.
enum class PcKeyName {
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Up, Down, Right, Left, Home, End, PageUp, PageDown, Insert, Delete,
};
inline constexpr PcKeyName kLastPcKeyName = PcKeyName::Delete;

// A key's scan code plain and with each modifier.
struct ScanForms {
  uint8_t plain, shift, ctrl, alt;
};

constexpr ScanForms ScanFormsOf(PcKeyName key) {
  const int k = static_cast<int>(key);
  if (key <= PcKeyName::F10) {
    return {static_cast<uint8_t>(59 + k), static_cast<uint8_t>(84 + k), static_cast<uint8_t>(94 + k),
            static_cast<uint8_t>(104 + k)};
  }
  if (key <= PcKeyName::F12) {
    const int n = k - static_cast<int>(PcKeyName::F11);
    return {static_cast<uint8_t>(133 + n), static_cast<uint8_t>(135 + n), static_cast<uint8_t>(137 + n),
            static_cast<uint8_t>(139 + n)};
  }
  // Shift does not change the cursor and editing keys.
  switch (key) {
    case PcKeyName::Up: return {72, 72, 141, 152};
    case PcKeyName::Down: return {80, 80, 145, 160};
    case PcKeyName::Right: return {77, 77, 116, 157};
    case PcKeyName::Left: return {75, 75, 115, 155};
    case PcKeyName::Home: return {71, 71, 119, 151};
    case PcKeyName::End: return {79, 79, 117, 159};
    case PcKeyName::PageUp: return {73, 73, 132, 153};
    case PcKeyName::PageDown: return {81, 81, 118, 161};
    case PcKeyName::Insert: return {82, 82, 146, 162};
    case PcKeyName::Delete: return {83, 83, 147, 163};
    default: return {0, 0, 0, 0};
  }
}

// The scan code the keyboard itself sends for the key, which a Windows
// console reports: the plain one, except for F11 and F12, which the BIOS
// gives as 133 and 134 but the keyboard as 87 and 88.
constexpr uint8_t KeyboardScanOf(PcKeyName key) {
  switch (key) {
    case PcKeyName::F11: return 87;
    case PcKeyName::F12: return 88;
    default: return ScanFormsOf(key).plain;
  }
}

struct Modifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
};

// The scan code of `key` with `modifiers` held.
constexpr uint8_t ScanCodeOf(PcKeyName key, Modifiers modifiers = {}) {
  const ScanForms forms = ScanFormsOf(key);
  if (modifiers.alt) return forms.alt;
  if (modifiers.ctrl) return forms.ctrl;
  if (modifiers.shift) return forms.shift;
  return forms.plain;
}

// Scan codes of keys with a character, with a modifier that takes it away.
inline constexpr uint8_t kCtrl2Scan = 3;           // Ctrl+2 (Ctrl+@)
inline constexpr uint8_t kAltBackspaceScan = 14;
inline constexpr uint8_t kShiftTabScan = 15;
inline constexpr uint8_t kAltEnterScan = 28;
inline constexpr uint8_t kCtrlPrintScreenScan = 114;

// Alt and the key of the US layout that types `character` (a letter in
// either case, a digit, or a symbol on a digit or punctuation key, shifted
// or not); nothing for a character of no such key.
constexpr std::optional<uint8_t> AltScanOf(char character) {
  if (character == 0) return std::nullopt;
  constexpr const char* kLetterRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  constexpr uint8_t kFirstLetterScan[] = {16, 30, 44};
  const char lower =
      (character >= 'A' && character <= 'Z') ? static_cast<char>(character - 'A' + 'a') : character;
  for (int row = 0; row < 3; ++row) {
    for (int at = 0; kLetterRows[row][at] != 0; ++at) {
      if (kLetterRows[row][at] == lower) return static_cast<uint8_t>(kFirstLetterScan[row] + at);
    }
  }
  // Alt+1 to Alt+9, Alt+0, and the symbols on the same keys.
  constexpr const char* kDigitKeys[] = {"1234567890", "!@#$%^&*()"};
  for (const char* keys : kDigitKeys) {
    for (int at = 0; keys[at] != 0; ++at) {
      if (keys[at] == character) return static_cast<uint8_t>(120 + at);
    }
  }
  struct Punctuation {
    char plain, shifted;
    uint8_t scan;
  };
  constexpr Punctuation kPunctuation[] = {
      {'-', '_', 130}, {'=', '+', 131}, {'[', '{', 26}, {']', '}', 27},  {';', ':', 39},
      {'\'', '"', 40}, {'`', '~', 41},  {'\\', '|', 43}, {',', '<', 51}, {'.', '>', 52},
      {'/', '?', 53},
  };
  for (const Punctuation& p : kPunctuation) {
    if (character == p.plain || character == p.shifted) return p.scan;
  }
  return std::nullopt;
}

}  // namespace welkor
