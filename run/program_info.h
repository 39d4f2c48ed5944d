#pragma once
// What a program tells about itself instead of running: --help and
// --version. Each counts only as the single argument; anywhere else the word
// is an argument like any other (and ignored, as it matches no option).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run/build_config.h"

namespace welkor {

enum class InfoRequest { Help, Version };

// The request that a word stands for, letters in any case: "--help", "-h",
// "-?" and "/?" ask for the help, "--version" for the version.
std::optional<InfoRequest> InfoRequestOf(std::string_view argument);

// The text for standard output when `arguments` is a single request, else
// nothing (and the program runs).
std::optional<std::string> InfoText(const BuildConfig& build, const std::vector<std::string>& arguments);

// The usage, the options and their rules, the Allfix versions this program
// reads, and where to read more.
std::string HelpText(const BuildConfig& build);

// "welkor5 (Welkor) 1.12.0", the tag and the Allfix versions read, the
// copyright and the licence, each line with its line end.
std::string VersionText(const BuildConfig& build);
// The same for `version`; a `note` (a build between releases: which commit)
// stands in a line of its own after the first.
std::string VersionText(const BuildConfig& build, std::string_view version, std::string_view note);

}  // namespace welkor
