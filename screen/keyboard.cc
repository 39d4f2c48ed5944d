/*
 * Turns key presses into one-byte codes. One constexpr function lists the scan codes in descending
 * order of key code, and a second inverts that list into a 256-entry lookup indexed by scan code.
 * ReadKeyCode takes one or two bytes from the machine and consults the lookup only after a leading
 * 0; WaitForKey repeats it until the wanted code comes.
 */
#include "screen/keyboard.h"

#include <array>

#include "pc/pc_keys.h"
#include "screen/toolkit.h"

namespace welkor {
namespace {

constexpr uint8_t kEscCharacter = 27;

constexpr KeyCode kHighestCode = 250;
constexpr std::size_t kCodeCount = 94;  // 250 down to 157

// Scan codes in the order of their key codes, from 250 down to 157; a 0
// stands for the two codes no scan code gives: 225, and 164 (Esc, a
// character key).
constexpr std::array<uint8_t, kCodeCount> ScanCodesByKeyCode() {
  std::array<uint8_t, kCodeCount> scans{};
  std::size_t next = 0;
  // `next` only moves forward, so the order of the calls below fixes the codes: the entry at index
  // i belongs to key code 250 - i.
  const auto add = [&](PcKeyName key, Modifiers modifiers) { scans[next++] = ScanCodeOf(key, modifiers); };
  const auto functionKeys = [&](int first, int last, Modifiers modifiers) {
    for (int f = first; f <= last; ++f) add(static_cast<PcKeyName>(f - 1), modifiers);  // F1 is 0
  };
  const auto altKeys = [&](const char* characters) {
    // The result is dereferenced unchecked, so the strings may hold only characters that AltScanOf
    // knows.
    for (const char* c = characters; *c != 0; ++c) scans[next++] = *AltScanOf(*c);
  };
  constexpr Modifiers kShift{true, false, false}, kAlt{false, true, false}, kCtrl{false, false, true};
  functionKeys(1, 10, {});             // 250..241
  functionKeys(1, 10, kShift);         // 240..231
  functionKeys(1, 5, kCtrl);           // 230..226
  // Keeps the place of 225, so that Ctrl+F6 lands at index 26 and gets 250 - 26 = 224.
  ++next;                              // 225
  functionKeys(6, 10, kCtrl);          // 224..220
  functionKeys(1, 10, kAlt);           // 219..210
  altKeys("QWERTYUIOP");               // 209..200
  altKeys("ASDFGHJKL");                // 199..191
  altKeys("ZXCVBNM");                  // 190..184
  altKeys("1234567890");               // 183..174
  for (const PcKeyName key : {PcKeyName::Home, PcKeyName::PageUp, PcKeyName::End, PcKeyName::PageDown}) {
    add(key, {});                      // 173..170
  }
  for (const PcKeyName key : {PcKeyName::Left, PcKeyName::Right, PcKeyName::End, PcKeyName::PageDown}) {
    add(key, kCtrl);                   // 169..166
  }
  scans[next++] = kCtrlPrintScreenScan;  // 165
  ++next;                              // 164: Esc
  for (const PcKeyName key : {PcKeyName::Insert, PcKeyName::Delete, PcKeyName::Up, PcKeyName::Down,
                              PcKeyName::Right, PcKeyName::Left}) {
    add(key, {});                      // 163..158
  }
  add(PcKeyName::Home, kCtrl);         // 157
  return scans;
}

// Evaluated at compile time, so a list that ran past the 94 entries would stop the build.
constexpr std::array<uint8_t, kCodeCount> kScanCodesByKeyCode = ScanCodesByKeyCode();

constexpr std::array<KeyCode, 256> BuildTranslation() {
  std::array<KeyCode, 256> table{};
  for (std::size_t i = 0; i < kScanCodesByKeyCode.size(); ++i) {
    // A 0 here is a gap, not scan code 0; without the test, scan code 0 would end up with key code
    // 164.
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
  // Both bytes must be taken in one call, or the scan code would pass for a character at the next
  // read.
  if (key == 0) return TranslateScanCode(ReadKey(toolkit.machine));
  if (key == kEscCharacter) return kEscCode;
  return key;
}

void WaitForKey(Toolkit& toolkit, KeyCode code) {
  while (ReadKeyCode(toolkit) != code) {
  }
}

}  // namespace welkor
