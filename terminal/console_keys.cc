#include "terminal/console_keys.h"

#include <optional>

#include "pc/cp437.h"
#include "pc/pc_keys.h"

namespace welkor {
namespace {

// The PC key whose keyboard scan code is `scan`, for a key that types no
// character.
std::optional<PcKeyName> KeyOfScan(uint16_t scan) {
  for (int k = 0; k <= static_cast<int>(kLastPcKeyName); ++k) {
    const auto key = static_cast<PcKeyName>(k);
    if (KeyboardScanOf(key) == scan) return key;
  }
  return std::nullopt;
}

std::string ScanCodeBytes(uint8_t scan) { return std::string{'\0', static_cast<char>(scan)}; }

}  // namespace

std::string PcKeyBytes(const ConsoleKeyEvent& event) {
  const Modifiers modifiers{event.shift, event.alt, event.ctrl};
  const bool altGr = event.ctrl && event.alt && event.character >= 0x20;
  if (event.character == 0) {
    if (const std::optional<PcKeyName> key = KeyOfScan(event.scanCode)) return ScanCodeBytes(ScanCodeOf(*key, modifiers));
    if (event.ctrl && event.scanCode == kCtrl2Scan) return ScanCodeBytes(kCtrl2Scan);
    return {};
  }
  if (event.alt && !altGr) {
    if (event.character < 0x80) {
      if (const std::optional<uint8_t> scan = AltScanOf(static_cast<char>(event.character))) return ScanCodeBytes(*scan);
    }
    switch (event.character) {
      case '\r': return ScanCodeBytes(kAltEnterScan);
      case '\b': return ScanCodeBytes(kAltBackspaceScan);
      default: break;
    }
  }
  if (event.character == '\t' && event.shift && !event.ctrl && !event.alt) return ScanCodeBytes(kShiftTabScan);
  // Enter, Backspace, Tab, Esc and the Ctrl+letter codes are bytes of
  // their own; every other character is its code page 437 glyph.
  if (event.character < 0x20 || event.character == 0x7F) return std::string(1, static_cast<char>(event.character));
  if (const std::optional<uint8_t> byte = UnicodeToCp437(event.character)) {
    return std::string(1, static_cast<char>(*byte));
  }
  return {};
}

}  // namespace welkor
