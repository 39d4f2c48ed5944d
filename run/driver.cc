/*
 * Takes one run from start-up to exit code. Run starts the toolkit, draws the title, turns the
 * arguments into options and hands these to a StatisticsRun, whose Open, Scan and Publish follow
 * one another while the outcome stays ok. The steps share the toolkit's console with its current
 * colour and its cursor, which Run hides, so a way out after that has to bring the cursor back.
 * RunProgram wraps it all to catch a failed allocation.
 */
#include "run/driver.h"

#include <new>
#include <optional>
#include <string>
#include <utility>

#include "run/argument_check.h"
#include "run/header_block.h"
#include "run/path_length.h"
#include "run/run_end.h"
#include "run/run_outcome.h"
#include "run/statistics_run.h"
#include "screen/write_at.h"
#include "textutil/strings.h"

namespace welkor {
namespace {

constexpr const char* kMakersNotice =
    "Freeware by the Welkor developers - file echo statistics from Allfix's files";

// The colours are text attributes, background in the upper half and letters in the lower: 15 is
// 0x0F, white on black, even where the screen was cleared in other colours.
void ShowTitle(Console& console, const BuildConfig& build) {
  const std::string_view subtitle = build.generation == FormatGeneration::Pre500
                                        ? "Allfix-File-Statistics (for Allfix < V5.00)"
                                        : "Allfix-File-Statistics (for Allfix >= V5.00)";
  WriteAt(console, 1, 1, 15, TitleText(build.tag));
  WriteAt(console, ScreenCentredColumn(subtitle), 1, 11, std::string(subtitle));
  WriteAt(console, 1, 2, 14, kMakersNotice);
}

// Row 7: the program's name, then each option's letters in white with a
// blank in place of its placeholder, optional ones in brackets; then the
// placeholders in blue over their blanks.
int ShowUsage(Toolkit& toolkit) {
  constexpr std::string_view kProgramFile = "WELKOR.EXE";
  constexpr uint8_t kRow = 7;
  constexpr uint8_t kFirstColumn = 2;
  constexpr auto kOptionsColumn = static_cast<uint8_t>(kFirstColumn + kProgramFile.size() + 1);
  Console& console = toolkit.machine.console;
  std::string options;
  // One slot per option is enough, since the loop stores at most one placeholder for each.
  std::pair<uint8_t, std::string_view> placeholders[kOptionLetters.size()];
  std::size_t count = 0;
  for (const OptionLetters& letters : kOptionLetters) {
    if (!options.empty()) options += ' ';
    if (letters.optional) options += '[';
    options += letters.letters;
    if (!letters.placeholder.empty()) {
      // Taken before the blanks are appended, so the size counts just what stands in front: after
      // two characters the column is 13 + 2 = 15.
      placeholders[count++] = {static_cast<uint8_t>(kOptionsColumn + options.size()), letters.placeholder};
    }
    options.append(letters.placeholder.size(), ' ');
    if (letters.optional) options += ']';
  }
  WriteAt(console, kFirstColumn, 5, 15, "Usage :");
  WriteAt(console, kFirstColumn, kRow, 7, std::string(kProgramFile));
  WriteAt(console, kOptionsColumn, kRow, 15, options);
  // Drawn last, because the options line would write its blanks over them.
  for (std::size_t i = 0; i < count; ++i) {
    WriteAt(console, placeholders[i].first, kRow, 9, std::string(placeholders[i].second));
  }
  return CloseRun(toolkit, kExitRefused);
}

// From main to the reports, in the order a run takes.
int Run(Toolkit& toolkit, const BuildConfig& build, const ProcessInput& input, Diagnostics& diagnostics) {
  // Set before StartToolkit, whose DOS start-up looks for its help file in this directory.
  toolkit.help.currentDirectory = input.currentDirectory;
  toolkit.help.fileSystem = input.fileSystem;
  if (MaybeStop stop = StartToolkit(toolkit)) return stop->exitCode;

  Console& console = toolkit.machine.console;
  // The mask drops the blink bit, so 0x9E becomes 0x1E. It has to come before ClrScr, which fills
  // the screen with the current colour.
  if (build.variant.clearsInStartColours) console.textAttr = static_cast<uint8_t>(console.startAttr & 0x7F);
  ClrScr(console);
  HideCursor(toolkit);
  ShowTitle(console, build);
  ConsoleWriteLn(console);
  TextColor(console, 7);

  // The command line, read once.
  const CommandLine commandLine = ReadCommandLine(input.arguments);
  if (commandLine.Empty()) {
    Note(diagnostics, "no arguments: the usage is on the screen; " + std::string(ProgramName(build)) +
                          " --help tells more");
    return ShowUsage(toolkit);
  }
  // Comes before OptionsOf, so the notes are kept even when the options are refused.
  NoteArgumentProblems(diagnostics, commandLine);
  std::optional<RunOptions> options = OptionsOf(build, commandLine, input);
  // No options means a refusal, as with six arguments. This way out skips ShowOutcome, so the
  // cursor hidden above is shown here.
  if (!options) {
    ShowCursor(toolkit);
    return kExitRefused;
  }
  if (const std::optional<std::string> cut = CutPathReason(commandLine, input, build.variant.findsAfInAnyCase)) {
    return ShowOutcome(toolkit, diagnostics,
                       RunOutcome::Refused("Path too long !", RefusalKind::Failure, *cut + ", so nothing was read or written"));
  }
  if (options->allfixPath.empty()) {
    return ShowOutcome(toolkit, diagnostics,
                       RunOutcome::Refused("Allfix configuration not found !", RefusalKind::Failure,
                                           NoAllfixDirectoryReason(build, commandLine, input.environment)));
  }
  AddBackslash(options->allfixPath);
  AddBackslash(options->statisticPath);

  // The run's phases, each going on only when the one before did.
  StatisticsRun run(toolkit, diagnostics, build, std::move(*options), *input.fileSystem);
  // The options were moved into the run and must not be read from here on. A failed Open or Scan
  // leaves its outcome in place for ShowOutcome.
  RunOutcome outcome = run.Open(input.today);
  if (outcome.ok()) outcome = run.Scan();
  if (outcome.ok()) {
    run.Note();
    outcome = run.Publish();
  }
  return ShowOutcome(toolkit, diagnostics, outcome);
}

}  // namespace

// An allocation that fails anywhere in the run (the library reports it so)
// ends it here: what was unwound has discarded its temporary reports.
int RunProgram(Toolkit& toolkit, const BuildConfig& build, const ProcessInput& input,
               Diagnostics& diagnostics) {
  try {
    return Run(toolkit, build, input, diagnostics);
  } catch (const std::bad_alloc&) {
    return OutOfMemory(toolkit, diagnostics);
  }
}

}  // namespace welkor
