// The key decoder over any stream of bytes, fed in any chunks with time-outs
// between them.
//
// Input: a control piece, kPieceSeparator, the stream. Control byte 0 bit 0:
// a UTF-8 locale (else Latin-1). Each further control byte b feeds the next
// b & 3Fh bytes of the stream; with bit 6 set the wait then runs out
// (TimeOut). The rest of the stream is fed last, then the wait runs out.
//
// Properties:
// - After a time-out nothing is held. A held, unfinished key is at most
//   32 bytes long (the longest sequence waited for).
// - The chunks do not matter: the keys are those of decoding each stretch
//   between two time-outs whole, match by match (DecodeKey), the stretch's
//   unfinished tail as timed out. Each match takes 1 or more bytes.
// - No key that the stream does not hold. A match that starts with ESC
//   takes no other ESC, and gives Esc only when it is the ESC alone; a longer
//   one gives nothing, an extended key (0 and a scan code of the PC), or one
//   of the characters a terminal sends for keypad keys or Alt+Space. A match
//   that starts with any other byte takes no ESC and gives that character:
//   an ASCII byte as itself (BS and DEL give 8, LF 13, NUL the extended
//   key 3); in a UTF-8 locale a lead byte and its continuation bytes give
//   the code page 437 letter of the character they encode in shortest form,
//   and a broken or unknown character gives nothing; in Latin-1 one byte
//   gives the code page 437 letter of its character.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "pc/cp437.h"
#include "terminal/key_decoder.h"

namespace welkor::fuzz {
namespace {

constexpr char kEsc = 0x1B;
constexpr std::size_t kLongestHeld = 32;

void AppendKey(std::string& keys, const std::optional<PcKey>& key) {
  if (!key) return;
  keys += static_cast<char>(key->code);
  if (key->code == 0) keys += static_cast<char>(key->scan);
}

// The character that `segment` encodes as UTF-8 in shortest form: one
// lead byte and its continuation bytes, nothing else.
std::optional<char32_t> Utf8Character(std::string_view segment) {
  const auto lead = static_cast<uint8_t>(segment[0]);
  std::size_t length = 0;
  char32_t value = 0;
  if (lead >= 0xC0 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF7) {
    length = 4;
    value = lead & 0x07;
  } else {
    return std::nullopt;
  }
  if (segment.size() != length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<uint8_t>(segment[i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    value = value << 6 | (next & 0x3F);
  }
  static constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kShortest[length] || value > 0x10FFFF) return std::nullopt;
  return value;
}

bool IsPcScanCode(uint8_t scan) {
  // Ctrl+2; Backspace, Tab and the letter, digit and punctuation rows with
  // Alt; Enter; F1-F10 and the cursor block; Shift, Ctrl and Alt with them;
  // F11, F12 and their variants; Ctrl and Alt with the cursor block.
  return scan == 3 || (scan >= 14 && scan <= 53) || (scan >= 59 && scan <= 83) || (scan >= 84 && scan <= 113) ||
         (scan >= 115 && scan <= 163);
}

void CheckTextMatch(std::string_view segment, const std::optional<PcKey>& key, bool utf8) {
  const auto first = static_cast<uint8_t>(segment[0]);
  Check(segment.find(kEsc) == std::string_view::npos, "a character's bytes hold no ESC");
  if (first < 0x80) {
    Check(segment.size() == 1, "an ASCII character is one byte");
    PcKey expected{first, 0};
    if (first == 0x7F || first == 0x08) expected = {8, 0};
    if (first == '\r' || first == '\n') expected = {13, 0};
    if (first == 0x00) expected = {0, 3};
    Check(key == expected, "an ASCII byte gives its own key");
    return;
  }
  if (!utf8) {
    Check(segment.size() == 1, "a Latin-1 character is one byte");
    const std::optional<uint8_t> letter = UnicodeToCp437(first);
    Check(key == (letter ? std::optional<PcKey>(PcKey{*letter, 0}) : std::nullopt),
          "a Latin-1 byte gives its code page 437 letter");
    return;
  }
  for (std::size_t i = 1; i < segment.size(); ++i) {
    Check((static_cast<uint8_t>(segment[i]) & 0xC0) == 0x80, "a UTF-8 match is a lead byte and continuation bytes");
  }
  const std::optional<char32_t> character = Utf8Character(segment);
  const std::optional<uint8_t> letter = character ? UnicodeToCp437(*character) : std::nullopt;
  Check(key == (letter ? std::optional<PcKey>(PcKey{*letter, 0}) : std::nullopt),
        "a UTF-8 character gives its code page 437 letter, a broken one nothing");
}

void CheckEscapeMatch(std::string_view segment, const std::optional<PcKey>& key) {
  Check(segment.find(kEsc, 1) == std::string_view::npos, "an ESC is never inside another key's bytes");
  if (segment.size() == 1) {
    Check(key == PcKey{27, 0}, "a lone ESC is Esc");
    return;
  }
  if (!key) return;
  if (key->code == 0) {
    Check(IsPcScanCode(key->scan), "an extended key has a scan code of the PC");
    return;
  }
  static constexpr std::string_view kKeypadAndSpace = "*+,-./0123456789= \r";
  Check(kKeypadAndSpace.find(static_cast<char>(key->code)) != std::string_view::npos,
        "a sequence gives a keypad key, Alt+Space, or an extended key");
}

// The keys of one stretch between time-outs, decoded whole.
void DecodeStretch(std::string_view stretch, bool utf8, std::string& keys) {
  std::size_t at = 0;
  bool timedOut = false;
  while (at < stretch.size()) {
    const std::string_view rest = stretch.substr(at);
    const KeyMatch match = DecodeKey(rest, utf8, timedOut);
    if (match.status == MatchStatus::Partial) {
      Check(!timedOut, "nothing is left unfinished after a time-out");
      Check(rest.size() < kLongestHeld, "an unfinished key is at most 32 bytes");
      timedOut = true;
      continue;
    }
    Check(match.status == MatchStatus::Complete, "DecodeKey is never NotMine");
    Check(match.length >= 1 && match.length <= rest.size(), "a match takes 1 or more of the bytes there are");
    const std::string_view segment = rest.substr(0, match.length);
    if (segment[0] == kEsc) {
      CheckEscapeMatch(segment, match.key);
    } else {
      CheckTextMatch(segment, match.key, utf8);
    }
    AppendKey(keys, match.key);
    at += match.length;
  }
}

void DecodeStream(std::string_view control, std::string_view stream) {
  const bool utf8 = !control.empty() && (control[0] & 1) != 0;
  KeyDecoder decoder(utf8);
  std::string keys;
  std::string expected;
  std::size_t stretchStart = 0;
  std::size_t at = 0;
  auto timeOut = [&] {
    decoder.TimeOut(keys);
    Check(!decoder.Pending(), "nothing is held after a time-out");
    DecodeStretch(stream.substr(stretchStart, at - stretchStart), utf8, expected);
    stretchStart = at;
  };
  for (std::size_t i = 1; i < control.size(); ++i) {
    const auto chunk = static_cast<uint8_t>(control[i]);
    const std::size_t length = std::min<std::size_t>(chunk & 0x3F, stream.size() - at);
    decoder.Feed(stream.substr(at, length), keys);
    at += length;
    if ((chunk & 0x40) != 0) timeOut();
  }
  decoder.Feed(stream.substr(at), keys);
  at = stream.size();
  timeOut();
  Check(keys == expected, "the keys do not depend on how the bytes came in chunks");
}

}  // namespace
}  // namespace welkor::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string_view> pieces = welkor::fuzz::SplitPieces(input, 2);
  welkor::fuzz::DecodeStream(pieces[0], pieces.size() > 1 ? pieces[1] : std::string_view());
  return 0;
}
