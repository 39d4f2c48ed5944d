/*
 * Passes key, sound and display requests to the machine's devices, each of which may be absent:
 * reading a key then gives 27 (Escape), and the other calls do nothing.
 */
#include "pc/machine.h"

namespace welkor {

uint8_t ReadKey(Machine& machine) {
  // Flushed first, so that the screen is up to date while the program waits for a key.
  FlushDisplay(machine);
  return machine.keyboard ? machine.keyboard->ReadKey() : 27;
}

void SoundBeep(Machine& machine, uint16_t hertz, uint16_t milliseconds) {
  FlushDisplay(machine);
  if (machine.speaker) machine.speaker->Beep(hertz, milliseconds);
}

void RefreshDisplay(Machine& machine) {
  if (machine.display) machine.display->Refresh(machine.console);
}

bool DisplayFrameDue(const Machine& machine) {
  return machine.display != nullptr && machine.display->FrameDue();
}

void FlushDisplay(Machine& machine) {
  if (machine.display) machine.display->Flush(machine.console);
}

}  // namespace welkor
