/*
 * Sounds a beep as the terminal's bell, whatever the pitch, then waits out its length; with a
 * negative descriptor it does neither.
 */
#include "host/terminal_speaker.h"

#include "host/posix_io.h"

namespace welkor {

void TerminalSpeaker::Beep(uint16_t /*hertz*/, uint16_t milliseconds) {
  if (fd_ < 0) return;
  WriteAll(fd_, "\a");
  SleepMilliseconds(milliseconds);
}

}  // namespace welkor
