// One of the four programs; the build fixes WELKOR_TAG and WELKOR_GENERATION.
#include <cstdio>

#include "run/build_config.h"

namespace {
constexpr welkor::BuildConfig kThisProgram{welkor::PlatformTag::WELKOR_TAG,
                                           welkor::FormatGeneration::WELKOR_GENERATION};
}  // namespace

int main() {
  std::printf("%s\n", welkor::TagText(kThisProgram.tag).data());
  return 99;
}
