#include "run/driver.h"

#include <new>
#include <optional>
#include <string>

#include "allfix/generation_check.h"
#include "allfix/lookups.h"
#include "files/name_cache.h"
#include "run/argument_check.h"
#include "run/configuration_notes.h"
#include "run/header_block.h"
#include "run/run_end.h"
#include "run/statistics_run.h"
#include "screen/screen_state.h"
#include "screen/write_at.h"
#include "textutil/strings.h"

namespace welkor {
namespace {

constexpr const char* kMakersNotice =
    "Freeware by the Welkor developers - file echo statistics from Allfix's files";

void ShowTitle(Console& console, const BuildConfig& build) {
  WriteAt(console, 1, 1, 15, TitleText(build.tag));
  if (build.generation == FormatGeneration::Pre500) {
    WriteAt(console, 20, 1, 11, "Allfix-File-Statistics (for Allfix < V5.00)");
  } else {
    WriteAt(console, 19, 1, 11, "Allfix-File-Statistics (for Allfix >= V5.00)");
  }
  WriteAt(console, 1, 2, 14, kMakersNotice);
}

int ShowUsage(Toolkit& toolkit) {
  Console& console = toolkit.machine.console;
  WriteAt(console, 2, 5, 15, "Usage :");
  WriteAt(console, 2, 7, 7, "WELKOR.EXE");
  WriteAt(console, 13, 7, 15, "-G        -D       [-A             ] [-S                ] [-N]");
  WriteAt(console, 15, 7, 9, "<group>");
  WriteAt(console, 25, 7, 9, "<days>");
  WriteAt(console, 35, 7, 9, "<Allfix path>");
  WriteAt(console, 53, 7, 9, "<Statistic path>");
  return CloseRun(toolkit, 99);
}

// The Allfix directory holds the other generation's files beyond doubt:
// a run would publish garbled names and no files, so none is made.
int RefuseOtherGeneration(Toolkit& toolkit, Diagnostics& diagnostics, const BuildConfig& build, NameCache& names,
                          const RunOptions& options, const GenerationEvidence& evidence) {
  const BuildConfig other = OtherGeneration(build);
  std::string files;
  for (const GenerationMismatch& mismatch : evidence.mismatches) {
    if (!files.empty()) files += ", ";
    files += mismatch.file;
  }
  const std::string reason = HostDirectoryText(names, options.allfixPath) + " holds files of " +
                             std::string(AllfixVersionsText(other.generation)) + " (" + files + "), which " +
                             std::string(ProgramName(build)) + " does not read: use " +
                             std::string(ProgramName(other));
  const char* message = other.generation == FormatGeneration::V500 ? "Files of Allfix >= V5.00 found !"
                                                                   : "Files of Allfix < V5.00 found !";
  return RefuseRun(toolkit, diagnostics, message, 12, reason);
}

}  // namespace

std::optional<RunOptions> ParseArguments(const BuildConfig& build, const ProcessInput& input) {
  RunOptions options;
  if (const auto* variable = FindAllfixVariable(input.environment, build.variant.findsAfInAnyCase)) {
    options.allfixPath = variable->second.substr(0, kTextCapacity);
  }
  options.statisticPath = input.currentDirectory.substr(0, kTextCapacity);
  if (input.arguments.size() > kMaxArguments) return std::nullopt;

  for (const std::string& typed : input.arguments) {
    const OptionArgument argument = ReadOptionArgument(typed);
    const auto length = static_cast<int16_t>(argument.text.size());
    if (argument.key == "-G") options.group = static_cast<int16_t>(ParamNumber(argument.text, 3, length));
    if (argument.key == "-D") options.days = static_cast<int16_t>(ParamNumber(argument.text, 3, length));
    if (argument.key == "-A") options.allfixPath = argument.value;
    if (argument.key == "-S") options.statisticPath = argument.value;
    if (argument.key == "-N") options.nodeReport = true;
  }
  return options;
}

namespace {

int Run(Toolkit& toolkit, const BuildConfig& build, const ProcessInput& input, Diagnostics& diagnostics) {
  toolkit.help.currentDirectory = input.currentDirectory;
  toolkit.help.fileSystem = input.fileSystem;
  if (MaybeStop stop = StartToolkit(toolkit)) return stop->exitCode;

  Console& console = toolkit.machine.console;
  if (build.variant.clearsInStartColours) console.textAttr = static_cast<uint8_t>(console.startAttr & 0x7F);
  ClrScr(console);
  HideCursor(toolkit);
  ShowTitle(console, build);
  ConsoleWriteLn(console);
  TextColor(console, 7);

  if (input.arguments.empty()) {
    Note(diagnostics, "no arguments: the usage is on the screen; " + std::string(ProgramName(build)) +
                          " --help tells more");
    return ShowUsage(toolkit);
  }
  NoteArgumentProblems(diagnostics, input.arguments);
  std::optional<RunOptions> options = ParseArguments(build, input);
  if (!options) {
    ShowCursor(toolkit);
    return 99;
  }
  if (options->allfixPath.empty()) {
    return RefuseRun(toolkit, diagnostics, "Allfix configuration not found !", 12,
                     NoAllfixDirectoryReason(build, input));
  }
  AddBackslash(options->allfixPath);
  AddBackslash(options->statisticPath);

  // The run's files are found through one cache of directory names.
  NameCache names(*input.fileSystem);
  for (const CountedString& typed : TypedPathValues(input.arguments)) names.AddSpelling(typed);
  std::optional<AllfixReadFailure> failure;
  const GenerationEvidence generation = CheckGeneration(names, options->allfixPath, build.generation, failure);
  if (failure) return FileNotRead(toolkit, diagnostics, failure->fileName, failure->error);
  if (generation.conclusive) return RefuseOtherGeneration(toolkit, diagnostics, build, names, *options, generation);
  NoteOtherGenerationFiles(diagnostics, build, generation.mismatches);
  AllfixLookups lookups(names, options->allfixPath, build.generation);
  const CountedString groupName = lookups.GroupName(options->group);
  if (lookups.Failure()) return FileNotRead(toolkit, diagnostics, lookups.Failure()->fileName, lookups.Failure()->error);
  const int exitCode =
      RunStatistics(toolkit, diagnostics, build, *options, names, lookups, groupName, input.today);
  if (exitCode != 0) return exitCode;
  return CloseRun(toolkit, 0);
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
