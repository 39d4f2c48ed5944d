#pragma once
// The PC speaker on this host: the terminal bell, then the beep's duration
// in silence. Without a terminal there is no sound and no wait.

#include "pc/machine.h"

namespace welkor {

class TerminalSpeaker : public Speaker {
 public:
  // fd < 0: no terminal.
  explicit TerminalSpeaker(int fd) : fd_(fd) {}
  void Beep(uint16_t hertz, uint16_t milliseconds) override;

 private:
  int fd_;
};

}  // namespace welkor
