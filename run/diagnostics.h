#pragma once
// What a run tells on standard error besides its screen: mistakes in the
// command line, Allfix files of the other generation, and the reason for
// every refusal. The lines are collected during the run and written once the
// terminal is left, so that they never disturb the screen; they change
// neither the screen, the reports nor the exit code, but under --strict a
// doubt refuses the run (statistics_run.h).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "allfix/generation_check.h"
#include "run/build_config.h"

namespace welkor {

struct Diagnostics {
  std::string program;             // "welkor5": begins every line
  std::vector<std::string> lines;  // "welkor5: message", without line ends
  int doubts = 0;                  // how many of the lines are doubts (NoteDoubt)
};

// Adds "<program>: <message>", each control byte (below 20h, and 7Fh)
// shown as "?": standard error may be a terminal, and an argument or a path
// in a message must not act on it.
void Note(Diagnostics& diagnostics, std::string_view message);

// Note, for a line that says the reports may not tell the whole truth: a
// misconfiguration, a damaged file, an ignored argument, a node report cut
// short or left stale. --strict refuses a run that noted any.
void NoteDoubt(Diagnostics& diagnostics, std::string_view message);

// Every line, each ended by a line feed; empty when there is none.
std::string DiagnosticsText(const Diagnostics& diagnostics);

// A doubt for each of Allfix's files that belongs to the other generation
// (CheckGeneration), naming the program that reads it.
void NoteOtherGenerationFiles(Diagnostics& diagnostics, const BuildConfig& build,
                              const std::vector<GenerationMismatch>& mismatches);

// A short quotation of a text for a message: in double quotes, cut with
// "..." after `width` bytes, control bytes shown as "?".
std::string Quoted(std::string_view text, std::size_t width = 40);

}  // namespace welkor
