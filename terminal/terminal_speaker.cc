#include "terminal/terminal_speaker.h"

#include "terminal/posix_io.h"

namespace welkor {

void TerminalSpeaker::Beep(uint16_t /*hertz*/, uint16_t milliseconds) {
  if (fd_ < 0) return;
  WriteAll(fd_, "\a");
  SleepMilliseconds(milliseconds);
}

}  // namespace welkor
