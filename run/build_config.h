#pragma once
// What a program is fixed to when it is built: its platform tag and the
// generation of Allfix's layouts it reads.

#include "allfix/generation.h"
#include "textutil/platform_tag.h"

namespace welkor {

struct BuildConfig {
  PlatformTag tag = PlatformTag::Dos;
  FormatGeneration generation = FormatGeneration::Pre500;
};

}  // namespace welkor
