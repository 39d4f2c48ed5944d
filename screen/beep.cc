/*
 * Sounds one fixed tone on the toolkit's machine, using beep.h's constants.
 */
#include "screen/beep.h"

#include "screen/toolkit.h"

namespace welkor {

void Beep(Toolkit& toolkit) { SoundBeep(toolkit.machine, kBeepHertz, kBeepMilliseconds); }

}  // namespace welkor
