#pragma once
// The run's counters add as the machine's registers do: past the largest
// value they wrap round to negative ones, never undefined.

#include <cstdint>

namespace welkor {

inline int64_t WrappingAdd(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

}  // namespace welkor
