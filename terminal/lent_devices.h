#pragma once
// What a terminal session lends the machine it serves, and takes back at
// its end: the same for every host's session.

#include <initializer_list>

#include "pc/machine.h"

namespace welkor {

// Takes `displays`, `keyboard` and `speaker` out of `machine`, each only
// where the machine still holds it: a device that someone put in since
// stays.
void TakeBackDevices(Machine& machine, std::initializer_list<const Display*> displays, const KeySource* keyboard,
                     const Speaker* speaker);

}  // namespace welkor
