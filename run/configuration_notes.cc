/*
 * Turns what a finished scan recorded about Allfix's files into doubts, through two separate
 * entries: one for the configuration files and the node report, one for the statistics files. The
 * helpers behind the first return early when their question never came up, and otherwise choose
 * the words by how the file failed: absent, empty or too short. The decisions rest on flags, sizes
 * and counts that the scan left behind, so both entries belong after it. NoteDoubt appends, so the
 * order of the checks is the order of the lines.
 */
#include "run/configuration_notes.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "allfix/layout.h"
#include "run/build_config.h"
#include "textutil/strings.h"

namespace welkor {
namespace {

// At most this many group numbers are listed in a message.
constexpr std::size_t kGroupsShown = 20;

// Exactly 20 groups are listed in full; 23 give the first 20 and " and 3 more".
std::string GroupList(const std::vector<uint8_t>& groups) {
  if (groups.empty()) return "it lists no group";
  std::string text = "groups listed: ";
  for (std::size_t i = 0; i < groups.size() && i < kGroupsShown; ++i) {
    if (i > 0) text += ", ";
    // to_string widens the byte to a number; appended as it is, group 5 would become the control
    // character 05h.
    text += std::to_string(groups[i]);
  }
  if (groups.size() > kGroupsShown) text += " and " + std::to_string(groups.size() - kGroupsShown) + " more";
  return text;
}

// GRPFILE.IDX gave the group no name: it was missing, or did not list the
// group (a group listed without a name says nothing).
void NoteGroup(Diagnostics& diagnostics, const AllfixSeen& seen, const RunOptions& options) {
  // The two group numbers must match: what was seen for one group proves nothing about another.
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
  // The count of areas is zero both when the index is absent and when it lacks the group, so
  // absence is tested first to give the real reason.
  if (!seen.areaIndex.present) {
    NoteDoubt(diagnostics, seen.areaIndex.whyAbsent + ": no area can pass");
    return;
  }
  NoteDoubt(diagnostics, "no area of group " + std::to_string(options.group) + " is in " +
                             std::string(kAreaIndexFile));
}

// The bytes of SETUP.FIX that hold this system's sysop and AKAs.
int64_t SetupBytesNeeded(FormatGeneration generation) {
  // The offset of the AKA table plus room for all its addresses, so the first byte after it: 9,805
  // for Pre500 and 17,432 for V500 in the tests.
  return static_cast<int64_t>(SetupImageLayoutOf(generation).akaTable + kAkaCount * kNodeAddressBytes);
}

// Said only when some sender's sysop was looked up (-N and a kept record).
void NoteSysops(Diagnostics& diagnostics, const AllfixSeen& seen, FormatGeneration generation) {
  const AllfixFileSeen& nodes = seen.nodeConfig;
  const AllfixFileSeen& setup = seen.setup;
  if (!nodes.asked) return;
  const std::string nodeFile(kNodeConfigFile);
  const std::string setupFile(kSetupFile);
  // An empty NODEFILE.FIX names no sysop, as a missing one; SETUP.FIX is
  // read when NODEFILE.FIX does not name a sender.
  const bool nodesName = nodes.present && nodes.bytes > 0;
  const bool setupNames = setup.asked && setup.present && setup.bytes >= SetupBytesNeeded(generation);
  if (!nodesName) {
    std::string line = (nodes.present ? nodeFile + " is empty" : nodes.whyAbsent) +
                       ": every sender's sysop shows as Unknown";
    if (setupNames) line += ", but on this system's own addresses";
    NoteDoubt(diagnostics, line);
  } else if (const int64_t cut = nodes.bytes % static_cast<int64_t>(kNodeRecordBytes); cut != 0) {
    // 488 bytes are one 388-byte record and 100 over, so cut is 100. An empty file also leaves no
    // remainder, but the branch above has taken it.
    NoteDoubt(diagnostics, nodeFile + " ends inside a record (the last " + CountText(cut) + " of its " +
                               CountText(nodes.bytes) + " bytes are not a whole " +
                               std::to_string(kNodeRecordBytes) +
                               "-byte record): the node in that part may show a wrong sysop");
  }
  // setupNames is also false when SETUP.FIX was never asked for, which alone is no reason for a
  // line.
  if (setup.asked && !setupNames) {
    std::string line;
    if (!setup.present) {
      line = setup.whyAbsent + ": this system's own addresses show their sysop as Unknown";
    } else if (setup.bytes == 0) {
      line = setupFile + " is empty: this system's own addresses show their sysop as Unknown";
    } else {
      // Hedged with "may", unlike the two cases above: a file that ends inside the table still
      // holds the addresses before the cut.
      line = setupFile + " is " + CountText(setup.bytes) + " bytes, too short for " +
             std::string(AllfixVersionsText(generation)) + " (its addresses end at byte " +
             CountText(SetupBytesNeeded(generation)) + "): this system's own addresses may show their sysop as Unknown";
    }
    if (nodesName) line += " unless " + nodeFile + " names them";
    NoteDoubt(diagnostics, line);
  }
}

// With room for 1,000 nodes, 1,500 different senders give "500 more", however many files each
// sent. When leftOutBeyond is set the number is only a lower bound, hence "over".
void NoteLeftOutSenders(Diagnostics& diagnostics, const RunOptions& options, NodeTallyList& tally) {
  if (!options.nodeReport) return;
  const int64_t leftOut = LeftOutSenders(tally);
  if (leftOut == 0) return;
  NoteDoubt(diagnostics, "the node report lists " + CountText(tally.nodeCount) +
                        " sending nodes, the most it holds; " + (tally.leftOutBeyond ? "over " : "") +
                        CountText(leftOut) +
                        WholeText(" more sent files in these days (their files are in the file report and its totals)"));
}

}  // namespace

void NoteConfigurationProblems(Diagnostics& diagnostics, const AllfixLookups& lookups, const RunOptions& options,
                               const RunTotals& totals, NodeTallyList& tally) {
  const AllfixSeen& seen = lookups.Seen();
  NoteGroup(diagnostics, seen, options);
  NoteAreas(diagnostics, seen, options, totals);
  NoteSysops(diagnostics, seen, lookups.Generation());
  NoteLeftOutSenders(diagnostics, options, tally);
}

void NoteStatisticsDamage(Diagnostics& diagnostics, const StatSourceSeen& seen, FormatGeneration generation) {
  const std::string indexFile(kStatIndexFile);
  const std::string dataFile(kStatDataFile);
  const auto entryBytes = static_cast<int64_t>(kStatIndexRecordBytes);
  // 67 bytes are 8 entries of 8 bytes and 3 over, so rest is 3; an empty index leaves 0 and passes
  // here.
  if (const int64_t rest = seen.indexBytes % entryBytes; rest != 0) {
    NoteDoubt(diagnostics, indexFile + " is " + CountText(seen.indexBytes) + " bytes, not a whole number of " +
                               std::to_string(entryBytes) + "-byte entries: the last " + CountText(rest) +
                               (rest == 1 ? " byte was" : " bytes were") + " ignored");
  }
  // The data must hold at least one whole record, so that two empty files, as a new system has,
  // stay silent.
  if (seen.entries == 0 && seen.dataBytes >= static_cast<int64_t>(StatRecordLayoutOf(generation).bytes)) {
    NoteDoubt(diagnostics, indexFile + " lists no entry, but " + dataFile + " is " + CountText(seen.dataBytes) +
                               " bytes: none of its records is in the reports");
  }
  // A record that begins inside the file but is cut counts as past the end: of 8 records, a file
  // of 3 and 10 bytes more leaves out 5.
  if (seen.pastEnd > 0) {
    NoteDoubt(diagnostics, dataFile + " ends at byte " + CountText(seen.dataBytes) + ": " + CountText(seen.pastEnd) +
                               " of the " + CountText(seen.entries) + " entries that " + indexFile +
                               " lists lie past its end and were left out");
  }
  if (seen.beforeStart > 0) {
    NoteDoubt(diagnostics, CountText(seen.beforeStart) + " of the " + CountText(seen.entries) + " entries that " +
                               indexFile + " lists point before the start of " + dataFile +
                               " and were left out");
  }
}

std::string CountText(int64_t count) {
  const std::string digits = std::to_string(count);
  // The minus sign would be counted as a digit and -100 would become "-,100", so negative counts
  // stay ungrouped.
  if (count < 0) return digits;
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes where the digits still to come are a multiple of three: in 1234567 before index
    // 1 and 4, giving "1,234,567". The test of i keeps 999 from starting with one.
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

}  // namespace welkor
