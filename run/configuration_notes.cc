#include "run/configuration_notes.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "allfix/layout.h"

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

// GRPFILE.IDX gave the group no name: it was missing, or did not list the
// group (a group listed without a name says nothing).
void NoteGroup(Diagnostics& diagnostics, const AllfixSeen& seen, const RunOptions& options) {
  if (!seen.groupIndex.asked || seen.group != options.group || seen.groupListed) return;
  if (!seen.groupIndex.present) {
    NoteDoubt(diagnostics, seen.groupIndex.whyAbsent + ": the group's name in the reports is blank");
    return;
  }
  NoteDoubt(diagnostics, "group " + std::to_string(options.group) + " is not listed in " +
                             std::string(kGroupIndexFile) + " (" + GroupList(seen.listedGroups) + ")");
}

// Said only when no record passed both filters, and only when some record
// passed the date filter (else the areas were never asked about).
void NoteAreas(Diagnostics& diagnostics, const AllfixSeen& seen, const RunOptions& options, const RunTotals& totals) {
  if (!seen.areaIndex.asked || seen.areasGroup != options.group || totals.fileCount > 0) return;
  if (seen.groupAreas > 0) return;
  if (!seen.areaIndex.present) {
    NoteDoubt(diagnostics, seen.areaIndex.whyAbsent + ": no area can pass");
    return;
  }
  NoteDoubt(diagnostics, "no area of group " + std::to_string(options.group) + " is in " +
                             std::string(kAreaIndexFile));
}

void NoteSysops(Diagnostics& diagnostics, const AllfixSeen& seen) {
  if (!seen.nodeConfig.asked) return;
  const bool nodesPresent = seen.nodeConfig.present;
  // SETUP.FIX is read when NODEFILE.FIX does not name a sender.
  const bool setupPresent = seen.setup.asked && seen.setup.present;
  if (!nodesPresent) {
    std::string line = seen.nodeConfig.whyAbsent + ": every sender's sysop shows as Unknown";
    if (setupPresent) line += ", but on this system's own addresses";
    NoteDoubt(diagnostics, line);
  }
  if (seen.setup.asked && !setupPresent) {
    std::string line = seen.setup.whyAbsent + ": this system's own addresses show their sysop as Unknown";
    if (nodesPresent) line += " unless " + std::string(kNodeConfigFile) + " names them";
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

void NoteConfigurationProblems(Diagnostics& diagnostics, const AllfixLookups& lookups, const RunOptions& options,
                               const RunTotals& totals, NodeTallyList& tally) {
  const AllfixSeen& seen = lookups.Seen();
  NoteGroup(diagnostics, seen, options);
  NoteAreas(diagnostics, seen, options, totals);
  NoteSysops(diagnostics, seen);
  NoteLeftOutSenders(diagnostics, options, tally);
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
