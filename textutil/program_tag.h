#pragma once
// The program's tag, DOS or OS/2: a trait of each of the four programs, fixed
// when it is built and shown in its titles and report headers. It says
// nothing of the host the program runs on. What else differs between the
// DOS- and the OS/2-tagged programs is described once, by the program's
// variant (run/program_variant.h).

#include <string_view>

namespace welkor {

enum class ProgramTag { Dos, Os2 };

// "DOS " or "OS/2": always four characters.
constexpr std::string_view TagText(ProgramTag tag) {
  return tag == ProgramTag::Dos ? "DOS " : "OS/2";
}

}  // namespace welkor
