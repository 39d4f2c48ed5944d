#pragma once
// What a program is fixed to when it is built: its platform tag and the
// generation of Allfix's layouts it reads, and the names that follow from
// them.

#include <string_view>

#include "allfix/generation.h"
#include "textutil/platform_tag.h"

namespace welkor {

struct BuildConfig {
  PlatformTag tag = PlatformTag::Dos;
  FormatGeneration generation = FormatGeneration::Pre500;
};

// "welkor", "welkor5", "welkor2" or "welkor52".
constexpr std::string_view ProgramName(const BuildConfig& build) {
  if (build.tag == PlatformTag::Dos) return build.generation == FormatGeneration::V500 ? "welkor5" : "welkor";
  return build.generation == FormatGeneration::V500 ? "welkor52" : "welkor2";
}

// The program of the same platform for the other generation.
constexpr BuildConfig OtherGeneration(const BuildConfig& build) {
  return {build.tag, build.generation == FormatGeneration::V500 ? FormatGeneration::Pre500
                                                                : FormatGeneration::V500};
}

// The Allfix versions whose files a generation's layouts fit.
constexpr std::string_view AllfixVersionsText(FormatGeneration generation) {
  return generation == FormatGeneration::V500 ? "Allfix 5.00 and later" : "Allfix before 5.00";
}

}  // namespace welkor
