#pragma once
// What a program is fixed to when it is built: its tag (DOS or OS/2) and the
// generation of Allfix's layouts it reads, and what follows from them: the
// variant of its tag and its names.

#include <string_view>

#include "allfix/generation.h"
#include "run/program_variant.h"
#include "textutil/program_tag.h"

namespace welkor {

// Made whole with its tag ({tag, generation}): the variant follows the tag
// then, and is not to be set on its own.
struct BuildConfig {
  ProgramTag tag = ProgramTag::Dos;
  FormatGeneration generation = FormatGeneration::Pre500;
  ProgramVariant variant = VariantOf(tag);
};

// "welkor", "welkor5", "welkor2" or "welkor52".
constexpr std::string_view ProgramName(const BuildConfig& build) {
  return build.variant.names[build.generation == FormatGeneration::V500 ? 1 : 0];
}

// The program of the same tag for the other generation.
constexpr BuildConfig OtherGeneration(const BuildConfig& build) {
  return {build.tag, build.generation == FormatGeneration::V500 ? FormatGeneration::Pre500
                                                                : FormatGeneration::V500};
}

// The Allfix versions whose files a generation's layouts fit.
constexpr std::string_view AllfixVersionsText(FormatGeneration generation) {
  return generation == FormatGeneration::V500 ? "Allfix 5.00 and later" : "Allfix before 5.00";
}

}  // namespace welkor
