#pragma once
// The stack of saved screens (25 levels of 4000-byte copies), the heap guard
// and the error box. (Declarations to be completed with the toolkit.)

#include <array>
#include <cstdint>
#include <memory>

#include "host/console.h"

namespace welkor {

struct SavedScreen {
  std::unique_ptr<ScreenBuffer> block;
  uint8_t column = 0;
  uint8_t row = 0;
};

struct SaveStack {
  uint8_t depth = 0;
  std::array<SavedScreen, 25> levels;
};

}  // namespace welkor
