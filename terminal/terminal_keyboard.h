#pragma once
// The PC keyboard on a POSIX host: keys typed on the terminal, decoded into
// PC key bytes (key_decoder.h) (terminal_keyboard_posix.cc).

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "pc/machine.h"
#include "terminal/key_decoder.h"

namespace welkor {

class TerminalKeyboard : public KeySource {
 public:
  // Reads `fd`, which the caller has put in key-reading mode; fd < 0 means
  // no keyboard. An ESC followed by `escapeWait` of silence is Esc.
  // `onInterrupted` runs when a signal interrupts the wait (a resize, a
  // continue after a stop), so the screen can be repainted meanwhile.
  TerminalKeyboard(int fd, bool utf8, std::chrono::milliseconds escapeWait,
                   std::function<void()> onInterrupted = {});

  // Waits for the next byte. Once the input has ended (end of file, an
  // error, Close(), or no keyboard) every call gives 27, Esc.
  uint8_t ReadKey() override;

  void Close() { closed_ = true; }

 private:
  bool ReadMore();

  int fd_;
  KeyDecoder decoder_;
  int escapeWaitMs_;
  std::function<void()> onInterrupted_;
  std::string keys_;
  std::size_t next_ = 0;
  bool closed_;
};

}  // namespace welkor
