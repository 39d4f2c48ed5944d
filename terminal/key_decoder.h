#pragma once
// Turns the bytes a terminal sends for keys into the keys of the PC
// keyboard: a character code, or 0 followed by a scan code.
//
// Understood: the sequences of xterm and its kin (VTE, tmux, screen, rxvt
// and PuTTY forms: CSI, SS3, with the xterm modifier parameter, 1 + a bit
// mask of Shift 1, Alt 2, Ctrl 4), the Linux console's (ESC [ [ A-E for
// F1-F5, ESC [ 25~ and on for Shift+F1-F8), ESC followed by a key as Alt+key,
// and UTF-8 text (Latin-1 outside a UTF-8 locale) as code page 437. Alt wins
// over Ctrl, Ctrl over Shift, as on the PC. A sequence that means no PC key
// is dropped whole.
//
// A lone Esc cannot be told from the start of a sequence by its bytes: the
// reader waits a little and then calls TimeOut().
//
// A sequence longer than 32 bytes is no key: it is dropped whole, through its
// final byte, however its bytes are split between reads; only its first 32
// bytes are ever held.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace welkor {

struct PcKey {
  uint8_t code = 0;  // the character; 0 for a key without one
  uint8_t scan = 0;  // the scan code when code is 0
  friend bool operator==(const PcKey&, const PcKey&) = default;
};

enum class MatchStatus {
  Complete,  // `length` bytes make one key, or one sequence to drop
  NotMine,   // not an escape sequence
  Partial,   // could still become one: more bytes are needed
};

// Where a sequence too long to hold stood when its bytes ran out: the rest
// of it (more of these bytes, then intermediate bytes, then its final byte)
// is to be dropped as it comes.
enum class Overlong { No, InParameters, InIntermediates };

struct KeyMatch {
  MatchStatus status = MatchStatus::NotMine;
  std::size_t length = 0;
  std::optional<PcKey> key;  // none: drop the bytes
  Overlong overlong = Overlong::No;
};

// Matches a CSI or SS3 sequence (ESC [ or ESC O ...) at the start of `bytes`.
KeyMatch MatchEscapeSequence(std::string_view bytes);

// Decodes the first key of `bytes`. `timedOut`: no more bytes came within the
// wait, so a partial sequence is taken as it stands (a lone ESC is Esc).
// Never NotMine; Partial only when !timedOut.
KeyMatch DecodeKey(std::string_view bytes, bool utf8, bool timedOut);

// Holds the bytes of an unfinished key between reads.
class KeyDecoder {
 public:
  explicit KeyDecoder(bool utf8) : utf8_(utf8) {}

  // Adds bytes read from the terminal; appends the PC bytes of every complete
  // key (code, or 0 and scan) to `keys`.
  void Feed(std::string_view bytes, std::string& keys);
  // True while bytes wait for the rest of their key, or the rest of an
  // overlong sequence is being dropped.
  bool Pending() const { return !held_.empty() || skipping_ != Overlong::No; }
  // The wait ran out: the waiting bytes are decoded as they stand.
  void TimeOut(std::string& keys);

 private:
  void Drain(bool timedOut, std::string& keys);

  std::string held_;
  Overlong skipping_ = Overlong::No;  // dropping the rest of an overlong sequence
  bool utf8_;
};

}  // namespace welkor
