#pragma once
// The run's 32-bit counters add as the machine's registers do: past the
// largest value they wrap round to negative ones.

#include <cstdint>

namespace welkor {

inline int32_t WrappingAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace welkor
