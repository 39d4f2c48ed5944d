/*
 * Detaches lent devices from a machine by comparing addresses alone; no device is called or freed
 * here.
 */
#include "terminal/lent_devices.h"

namespace welkor {

void TakeBackDevices(Machine& machine, std::initializer_list<const Display*> displays, const KeySource* keyboard,
                     const Speaker* speaker) {
  for (const Display* display : displays) {
    // A null entry can match only an already empty slot, so it changes nothing.
    if (machine.display == display) machine.display = nullptr;
  }
  if (machine.keyboard == keyboard) machine.keyboard = nullptr;
  if (machine.speaker == speaker) machine.speaker = nullptr;
}

}  // namespace welkor
