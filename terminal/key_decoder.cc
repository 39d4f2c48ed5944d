#include "terminal/key_decoder.h"

#include <array>
#include <vector>

#include "pc/cp437.h"
#include "pc/pc_keys.h"

namespace welkor {
namespace {

constexpr char kEsc = 0x1B;
constexpr PcKey kEscKey{27, 0};
// Longest sequence we hold; a longer one is garbage and dropped whole.
constexpr std::size_t kMaxSequence = 32;

using Key = PcKeyName;

// The xterm modifier parameter: 1 + bit mask (Shift 1, Alt 2, Ctrl 4, Meta 8).
Modifiers FromParameter(int parameter) {
  const int mask = parameter > 1 ? parameter - 1 : 0;
  return {(mask & 1) != 0, (mask & 2) != 0 || (mask & 8) != 0, (mask & 4) != 0};
}

PcKey ScanKey(int scan) { return {0, static_cast<uint8_t>(scan)}; }

PcKey PcKeyFor(Key key, Modifiers modifiers) { return ScanKey(ScanCodeOf(key, modifiers)); }

// The key of ESC [ n ~ (and the rxvt finals $ ^ @).
std::optional<Key> TildeKey(int number, bool* shifted) {
  *shifted = false;
  switch (number) {
    case 1: case 7: return Key::Home;
    case 2: return Key::Insert;
    case 3: return Key::Delete;
    case 4: case 8: return Key::End;
    case 5: return Key::PageUp;
    case 6: return Key::PageDown;
    case 11: case 12: case 13: case 14: case 15:
      return static_cast<Key>(number - 11);
    case 17: case 18: case 19: case 20: case 21:
      return static_cast<Key>(number - 17 + static_cast<int>(Key::F6));
    case 23: return Key::F11;
    case 24: return Key::F12;
    default: break;
  }
  // The Linux console's Shift+F1 to Shift+F8.
  static constexpr std::array<int, 8> kShifted = {25, 26, 28, 29, 31, 32, 33, 34};
  for (std::size_t i = 0; i < kShifted.size(); ++i) {
    if (kShifted[i] == number) {
      *shifted = true;
      return static_cast<Key>(i);
    }
  }
  return std::nullopt;
}

// The key of a CSI or SS3 sequence ending in a letter.
std::optional<Key> LetterKey(char final) {
  switch (final) {
    case 'A': return Key::Up;
    case 'B': return Key::Down;
    case 'C': return Key::Right;
    case 'D': return Key::Left;
    case 'H': return Key::Home;
    case 'F': return Key::End;
    case 'P': return Key::F1;
    case 'Q': return Key::F2;
    case 'R': return Key::F3;
    case 'S': return Key::F4;
    default: return std::nullopt;
  }
}

// The keypad in application mode (SS3): Enter and the character keys.
std::optional<PcKey> KeypadKey(char final) {
  if (final == 'M') return PcKey{13, 0};
  if (final == 'X') return PcKey{'=', 0};
  if (final >= 'j' && final <= 'y') {
    static constexpr std::string_view kKeypad = "*+,-./0123456789";
    return PcKey{static_cast<uint8_t>(kKeypad[final - 'j']), 0};
  }
  return std::nullopt;
}

std::vector<int> Parameters(std::string_view text) {
  std::vector<int> values;
  int value = 0;
  bool any = false;
  for (const char c : text) {
    if (c == ';') {
      values.push_back(any ? value : 1);
      value = 0;
      any = false;
    } else if (c >= '0' && c <= '9') {
      value = std::min(value * 10 + (c - '0'), 9999);
      any = true;
    }
  }
  values.push_back(any ? value : 1);
  return values;
}

std::optional<PcKey> CsiKey(std::string_view parameters, char final) {
  if (!parameters.empty() && (parameters[0] < '0' || parameters[0] > ';')) return std::nullopt;
  const std::vector<int> values = Parameters(parameters);
  const Modifiers modifiers = FromParameter(values.size() > 1 ? values[1] : 1);
  if (final == '~' || final == '$' || final == '^' || final == '@') {
    bool shifted = false;
    const std::optional<Key> key = TildeKey(values[0], &shifted);
    if (!key) return std::nullopt;
    Modifiers all = modifiers;
    all.shift = all.shift || shifted || final == '$' || final == '@';
    all.ctrl = all.ctrl || final == '^' || final == '@';
    return PcKeyFor(*key, all);
  }
  if (final == 'Z') return ScanKey(kShiftTabScan);
  if (final >= 'a' && final <= 'd') {  // rxvt: Shift + cursor key
    return PcKeyFor(static_cast<Key>(static_cast<int>(Key::Up) + (final - 'a')), {true, false, false});
  }
  if (const std::optional<Key> key = LetterKey(final)) return PcKeyFor(*key, modifiers);
  return std::nullopt;
}

std::optional<PcKey> Ss3Key(std::string_view parameters, char final) {
  const std::vector<int> values = Parameters(parameters);
  // ESC O 5 P and ESC O 1 ; 5 P both carry the modifier last.
  const Modifiers modifiers = FromParameter(parameters.empty() ? 1 : values.back());
  if (final >= 'a' && final <= 'd') {  // rxvt: Ctrl + cursor key
    return PcKeyFor(static_cast<Key>(static_cast<int>(Key::Up) + (final - 'a')), {false, false, true});
  }
  if (const std::optional<Key> key = LetterKey(final)) return PcKeyFor(*key, modifiers);
  return KeypadKey(final);
}

bool IsParameterByte(char c) { return c >= 0x30 && c <= 0x3F; }
bool IsIntermediateByte(char c) { return c >= 0x20 && c <= 0x2F && c != '$'; }
bool IsFinalByte(char c) { return (c >= 0x40 && c <= 0x7E) || c == '$'; }

KeyMatch Partial() { return {MatchStatus::Partial, 0, std::nullopt}; }
KeyMatch Complete(std::size_t length, std::optional<PcKey> key) {
  return {MatchStatus::Complete, length, key};
}

// Alt + the key that sends `byte`, as the PC's BIOS gives it.
std::optional<PcKey> AltKey(char byte) {
  if (const std::optional<uint8_t> scan = AltScanOf(byte)) return ScanKey(*scan);
  switch (byte) {
    case ' ': return PcKey{' ', 0};
    case '\t': return ScanKey(kShiftTabScan);  // the Linux console's Shift+Tab
    case '\r': case '\n': return ScanKey(kAltEnterScan);
    case 0x7F: case 0x08: return ScanKey(kAltBackspaceScan);
    default: return std::nullopt;
  }
}

PcKey PlainKey(uint8_t byte) {
  switch (byte) {
    case 0x7F: case 0x08: return {8, 0};
    case '\r': case '\n': return {13, 0};
    case 0x00: return ScanKey(kCtrl2Scan);
    default: return {byte, 0};
  }
}

// Decodes one character of text at the start of `bytes` (not empty, first
// byte 80h or above).
KeyMatch DecodeText(std::string_view bytes, bool utf8, bool timedOut) {
  const auto lead = static_cast<uint8_t>(bytes[0]);
  if (!utf8) {
    const std::optional<uint8_t> ch = UnicodeToCp437(lead);  // Latin-1
    return Complete(1, ch ? std::optional<PcKey>(PcKey{*ch, 0}) : std::nullopt);
  }
  std::size_t length = 0;
  char32_t value = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
  } else {
    return Complete(1, std::nullopt);  // not a lead byte
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) return timedOut ? Complete(bytes.size(), std::nullopt) : Partial();
    const auto next = static_cast<uint8_t>(bytes[i]);
    if ((next & 0xC0) != 0x80) return Complete(i, std::nullopt);
    value = (value << 6) | (next & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[length] || value > 0x10FFFF) return Complete(length, std::nullopt);
  const std::optional<uint8_t> ch = UnicodeToCp437(value);
  return Complete(length, ch ? std::optional<PcKey>(PcKey{*ch, 0}) : std::nullopt);
}

}  // namespace

KeyMatch MatchEscapeSequence(std::string_view bytes) {
  if (bytes.empty() || bytes[0] != kEsc) return {};
  if (bytes.size() < 2) return Partial();
  const char introducer = bytes[1];
  if (introducer != '[' && introducer != 'O') return {};

  std::size_t at = 2;
  if (introducer == '[' && at < bytes.size() && bytes[at] == '[') {
    // The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
    if (bytes.size() < 4) return Partial();
    const char final = bytes[3];
    if (final >= 'A' && final <= 'E') return Complete(4, PcKeyFor(static_cast<Key>(final - 'A'), {}));
    return Complete(IsFinalByte(final) ? 4 : 3, std::nullopt);
  }
  const std::size_t parametersStart = at;
  while (at < bytes.size() && IsParameterByte(bytes[at])) ++at;
  const std::size_t parametersEnd = at;
  while (at < bytes.size() && IsIntermediateByte(bytes[at])) ++at;
  if (at >= bytes.size()) {
    if (at < kMaxSequence) return Partial();
    KeyMatch overlong = Complete(at, std::nullopt);
    overlong.overlong = parametersEnd == at ? Overlong::InParameters : Overlong::InIntermediates;
    return overlong;
  }
  const char final = bytes[at];
  if (!IsFinalByte(final)) {
    // Broken off by a byte that cannot be in a sequence: drop what came.
    if (introducer == 'O' && at == 2) return {};
    return Complete(at, std::nullopt);
  }
  const std::string_view parameters = bytes.substr(parametersStart, parametersEnd - parametersStart);
  const bool plain = parametersEnd == at;  // no intermediate bytes
  std::optional<PcKey> key;
  // An overlong sequence means nothing, whether its bytes came in one read
  // or in several.
  if (plain && at < kMaxSequence) key = introducer == '[' ? CsiKey(parameters, final) : Ss3Key(parameters, final);
  return Complete(at + 1, key);
}

KeyMatch DecodeKey(std::string_view bytes, bool utf8, bool timedOut) {
  if (bytes.empty()) return Partial();
  const auto first = static_cast<uint8_t>(bytes[0]);
  if (first != kEsc) {
    if (first < 0x80) return Complete(1, PlainKey(first));
    return DecodeText(bytes, utf8, timedOut);
  }
  if (bytes.size() == 1) return timedOut ? Complete(1, kEscKey) : Partial();
  // ESC ESC: the first is Esc; the second starts whatever comes next.
  if (bytes[1] == kEsc) return Complete(1, kEscKey);
  const KeyMatch sequence = MatchEscapeSequence(bytes);
  if (sequence.status == MatchStatus::Complete) return sequence;
  if (sequence.status == MatchStatus::Partial) {
    if (!timedOut) return sequence;
    // The rest never came. ESC [ and ESC O alone were Alt+[ and Alt+O; a
    // longer start of a sequence is dropped.
    if (bytes.size() > 2) return Complete(bytes.size(), std::nullopt);
  }
  const auto second = static_cast<uint8_t>(bytes[1]);
  if (second >= 0x80) return Complete(1, kEscKey);  // Esc, then a character
  return Complete(2, AltKey(static_cast<char>(second)));
}

void KeyDecoder::Feed(std::string_view bytes, std::string& keys) {
  held_.append(bytes);
  Drain(false, keys);
}

void KeyDecoder::TimeOut(std::string& keys) {
  Drain(true, keys);
  skipping_ = Overlong::No;  // the rest of an overlong sequence never came
}

void KeyDecoder::Drain(bool timedOut, std::string& keys) {
  std::size_t at = 0;
  while (at < held_.size()) {
    if (skipping_ != Overlong::No) {
      // The rest of an overlong sequence, by the same grammar as a whole one.
      const char c = held_[at];
      if (skipping_ == Overlong::InParameters && IsParameterByte(c)) {
        ++at;
        continue;
      }
      if (IsIntermediateByte(c)) {
        skipping_ = Overlong::InIntermediates;
        ++at;
        continue;
      }
      skipping_ = Overlong::No;
      if (IsFinalByte(c)) {
        ++at;
        continue;
      }
    }
    const KeyMatch match = DecodeKey(std::string_view(held_).substr(at), utf8_, timedOut);
    if (match.status != MatchStatus::Complete) break;
    if (match.key) {
      keys += static_cast<char>(match.key->code);
      if (match.key->code == 0) keys += static_cast<char>(match.key->scan);
    }
    skipping_ = match.overlong;
    at += match.length;
  }
  held_.erase(0, at);
}

}  // namespace welkor
