#include "run/configuration_notes.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "files/input_file.h"
#include "files/path_problem.h"
#include "files/path_syntax.h"
#include "process/process.h"

namespace welkor {
namespace {

// At most this many group numbers are listed in a message.
constexpr std::size_t kGroupsShown = 20;

std::string GroupList(const std::vector<uint8_t>& groups) {
  if (groups.empty()) return "it lists no group";
  std::string text = "groups listed: ";
  for (std::size_t i = 0; i < groups.size() && i < kGroupsShown; ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(groups[i]);
  }
  if (groups.size() > kGroupsShown) text += " and " + std::to_string(groups.size() - kGroupsShown) + " more";
  return text;
}

// Asked only when the group has no name: GRPFILE.IDX is missing, does not
// list the group, or lists it without a name (then nothing is said).
void NoteGroup(Diagnostics& diagnostics, NameCache& names, AllfixLookups& lookups, const RunOptions& options) {
  const auto known = lookups.groupNames.find(options.group);
  if (known == lookups.groupNames.end() || !known->second.empty()) return;
  const std::optional<std::vector<uint8_t>> groups = ListedGroups(lookups);
  if (!groups) {
    NoteDoubt(diagnostics, WhyAllfixFileMissing(names, options.allfixPath, "GRPFILE.IDX") +
                          ": the group's name in the reports is blank");
    return;
  }
  if (std::find(groups->begin(), groups->end(), options.group) != groups->end()) return;
  NoteDoubt(diagnostics, "group " + std::to_string(options.group) + " is not listed in GRPFILE.IDX (" +
                        GroupList(*groups) + ")");
}

// Asked only when no record passed both filters, and only when some record
// passed the date filter (else the areas were never asked about).
void NoteAreas(Diagnostics& diagnostics, NameCache& names, const AllfixLookups& lookups, const RunOptions& options,
               const RunTotals& totals) {
  if (lookups.areas == nullptr || lookups.areasGroup != options.group || totals.fileCount > 0) return;
  if (lookups.areas->used > 0) return;
  // No area of the group: the file may also be missing or unreadable.
  if (!InputFile::Open(names, options.allfixPath + "FAREAS.IDX")) {
    NoteDoubt(diagnostics, WhyAllfixFileMissing(names, options.allfixPath, "FAREAS.IDX") + ": no area can pass");
    return;
  }
  NoteDoubt(diagnostics, "no area of group " + std::to_string(options.group) + " is in FAREAS.IDX");
}

void NoteSysops(Diagnostics& diagnostics, NameCache& names, const AllfixLookups& lookups, const RunOptions& options) {
  if (!lookups.nodes) return;
  const bool nodesPresent = lookups.nodes->present;
  // SETUP.FIX is read when NODEFILE.FIX does not name a sender.
  const bool setupAsked = lookups.setup.has_value();
  const bool setupPresent = setupAsked && lookups.setup->has_value();
  if (!nodesPresent) {
    std::string line = WhyAllfixFileMissing(names, options.allfixPath, "NODEFILE.FIX") +
                       ": every sender's sysop shows as Unknown";
    if (setupPresent) line += ", but on this system's own addresses";
    NoteDoubt(diagnostics, line);
  }
  if (setupAsked && !setupPresent) {
    std::string line = WhyAllfixFileMissing(names, options.allfixPath, "SETUP.FIX") +
                       ": this system's own addresses show their sysop as Unknown";
    if (nodesPresent) line += " unless NODEFILE.FIX names them";
    NoteDoubt(diagnostics, line);
  }
}

void NoteLeftOutSenders(Diagnostics& diagnostics, const RunOptions& options, NodeTallyList& tally) {
  if (!options.nodeReport) return;
  const int64_t leftOut = LeftOutSenders(tally);
  if (leftOut == 0) return;
  NoteDoubt(diagnostics, "the node report lists " + CountText(tally.nodeCount) +
                        " sending nodes, the most it holds; " + CountText(leftOut) +
                        " more sent files in these days (their files are in the file report and its totals)");
}

}  // namespace

void NoteConfigurationProblems(Diagnostics& diagnostics, NameCache& names, AllfixLookups& lookups,
                               const RunOptions& options, const RunTotals& totals, NodeTallyList& tally) {
  NoteGroup(diagnostics, names, lookups, options);
  NoteAreas(diagnostics, names, lookups, options, totals);
  NoteSysops(diagnostics, names, lookups, options);
  NoteLeftOutSenders(diagnostics, options, tally);
}

std::string HostDirectoryText(NameCache& names, std::string_view directory) {
  const PathSyntax& syntax = names.fileSystem().Syntax();
  // A name after the directory is not looked for; it stays as given and
  // leaves the directory before it.
  const std::string path = names.HostPath(std::string(directory) + "X");
  return DirectoryOf(syntax, FromCurrentDirectory(syntax, HostCurrentDirectory(), path));
}

std::string WhyAllfixFileMissing(NameCache& names, std::string_view directory, std::string_view fileName) {
  const std::string dosPath = std::string(directory) + std::string(fileName);
  FileResult<FoundFile> found = names.Find(dosPath);
  if (!found || !found->exists) return std::string(fileName) + " not found in " + HostDirectoryText(names, directory);
  return WhyNotReadable(names, dosPath);
}

std::string CountText(int64_t count) {
  const std::string digits = std::to_string(count);
  if (count < 0) return digits;
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

}  // namespace welkor
