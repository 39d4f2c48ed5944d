/*
 * Sends one bell byte whatever the pitch, then blocks the caller for the duration.
 */
#include "terminal/terminal_speaker.h"

#include "process/process.h"
#include "process/streams.h"

namespace welkor {

void TerminalSpeaker::Beep(uint16_t /*hertz*/, uint16_t milliseconds) {
  if (fd_ < 0) return;
  WriteAll(fd_, "\a");
  SleepMilliseconds(milliseconds);
}

}  // namespace welkor
