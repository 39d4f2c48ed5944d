#pragma once
// Allfix changed its file layouts with version 5.00. A program reads one
// generation, fixed when it is built.

namespace welkor {

enum class FormatGeneration { Pre500, V500 };

}  // namespace welkor
