#pragma once
// The platform tag: fixed when a program is built, shown in its titles, and
// deciding the few places where the DOS and OS/2 programs behave differently.

#include <string_view>

namespace welkor {

enum class PlatformTag { Dos, Os2 };

// "DOS " or "OS/2": always four characters.
constexpr std::string_view TagText(PlatformTag tag) {
  return tag == PlatformTag::Dos ? "DOS " : "OS/2";
}

}  // namespace welkor
