#pragma once
// The toolkit's beep: 500 Hz for 200 ms on the speaker, then silence.

#include <cstdint>

namespace welkor {

struct Toolkit;

inline constexpr uint16_t kBeepHertz = 500;
inline constexpr uint16_t kBeepMilliseconds = 200;

void Beep(Toolkit& toolkit);

}  // namespace welkor
