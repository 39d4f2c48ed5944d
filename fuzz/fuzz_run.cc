// Whole runs of the program, in process, over an Allfix directory carved
// from the input (fuzz/run_case.h) into a file system in memory: both
// generations, both tags, the input's own arguments and
// environment.
//
// Every run must end by itself with 0 or 99, leave the emulated screen in
// order (window and cursor on the screen, the cursor shown, colour 7), leave
// no file behind but its reports and none open but the help file, never
// change Allfix's files, and write no control byte into its diagnostics.
// Each report must be whole: its box's first and last lines, no line wider
// than the widest the layout allows. When the run reads the harness's own
// Allfix directory, its exit code and the totals of both reports are
// compared with those of a plain reading of the carved files, record by
// record.
//
// The file system holds /fido, the current directory, with the Allfix
// directory /fido/allfix and the statistics directory /fido/stats. The
// arguments are the input's as given, with -A and -S of those two
// directories before or after them unless the flags leave them out.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "allfix/generation_check.h"
#include "allfix/layout.h"
#include "allfix/records.h"
#include "allfix/testing/whole_records.h"
#include "files/file_system.h"
#include "files/name_cache.h"
#include "files/testing/memory_file_system.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/run_case.h"
#include "pc/console.h"
#include "run/diagnostics.h"
#include "run/driver.h"
#include "screen/testing/fake_devices.h"
#include "textutil/dates.h"
#include "textutil/strings.h"

namespace welkor::fuzz {
namespace {

using testing::AllfixFile;
using testing::kAllfixFiles;

constexpr CalendarDate kToday{1997, 3, 5};
// A node report's totals line with every number at its widest in 64 bits.
constexpr std::size_t kLongestReportLine = 111;
constexpr const char* kCurrentDirectory = "/fido";
constexpr const char* kAllfixDirectory = "/fido/allfix";
constexpr const char* kStatisticDirectory = "/fido/stats";

std::string AllfixFilePath(std::size_t file, bool lowerCase) {
  std::string name(testing::AllfixFileName(kAllfixFiles[file]));
  if (lowerCase) std::transform(name.begin(), name.end(), name.begin(), [](char c) { return std::tolower(c); });
  return std::string(kAllfixDirectory) + "/" + name;
}

// A host path from the root, as the file system in memory reads a relative
// one.
std::string FromRoot(const std::string& path) { return path.empty() || path[0] != '/' ? "/" + path : path; }

// `path` (from the root) with "." and ".." taken out.
std::string WithoutDots(const std::string& path) {
  std::vector<std::string> parts;
  for (std::size_t start = 0; start <= path.size();) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    const std::string part = path.substr(start, slash - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = slash + 1;
  }
  std::string rooted;
  for (const std::string& part : parts) rooted += "/" + part;
  return rooted.empty() ? "/" : rooted;
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// A report's host path as the files made there are listed: "." and ".."
// taken out ("-S.." reaches the root) when its directory can be reached, as
// it is walked one name at a time; as given otherwise (nothing can be made
// there).
std::string ReportPathOf(FileSystem& files, const std::string& hostPath) {
  const std::string path = FromRoot(hostPath);
  return files.Stat(DirectoryOf(path)) ? WithoutDots(path) : path;
}

// Every regular file below `dir`; false when something else than a
// directory or a regular file is there.
bool FilesBelow(const testing::MemoryFileSystem& files, const std::string& dir, std::set<std::string>& found) {
  for (const std::string& name : files.Names(dir)) {
    const std::string path = (dir == "/" ? "" : dir) + "/" + name;
    const std::optional<FileStatus> status = files.Status(path);
    if (!status) return false;
    if (status->kind == FileKind::Directory) {
      if (!FilesBelow(files, path, found)) return false;
    } else if (status->kind == FileKind::Regular) {
      found.insert(path);
    } else {
      return false;
    }
  }
  return true;
}

// Where the run writes its reports, as the run's name lookups resolve them:
// the statistics path and the report's name, joined as given (a path cut at
// 255 characters keeps no "\" of its own).
struct ReportPaths {
  std::string file, node;
};

std::optional<ReportPaths> ReportPathsOf(const BuildConfig& build, const ProcessInput& input) {
  std::optional<RunOptions> options = OptionsOf(build, ReadCommandLine(input.arguments), input);
  if (!options) return std::nullopt;
  AddBackslash(options->statisticPath);
  const std::string number = ZeroPad(options->group, 7);
  NameCache names(*input.fileSystem);
  for (const std::string& typed : options->typedPaths) names.AddSpelling(typed);
  return ReportPaths{ReportPathOf(*input.fileSystem, names.HostPath(options->statisticPath + "F" + number + ".TXT")),
                     ReportPathOf(*input.fileSystem, names.HostPath(options->statisticPath + "N" + number + ".TXT"))};
}

// What a plain reading of the carved files says the run must end with.
struct Expected {
  int exitCode = 99;
  bool reports = false;  // the run reaches its reports
  ReportPaths paths;
  bool nodeReport = false;
  std::string groupName;
  int64_t fileCount = 0;
  int64_t totalBytes = 0;
  std::size_t nodeCount = 0;
};

bool AreaListedPlainly(const std::optional<std::string>& areas, FormatGeneration generation, int16_t group,
                       const std::string& upperArea) {
  if (!areas) return false;
  const AreaIndexLayout& layout = AreaIndexLayoutOf(generation);
  const Bytes bytes(reinterpret_cast<const uint8_t*>(areas->data()), areas->size());
  for (std::size_t at = 0; at + layout.bytes <= bytes.size(); at += layout.bytes) {
    const AreaIndexRecord record = DecodeAreaIndexRecord(bytes.subspan(at, layout.bytes), generation);
    if (record.groupNumber == group && UpperCopy(record.areaName) == upperArea) return true;
  }
  return false;
}

std::string GroupNamePlainly(const std::optional<std::string>& groups, FormatGeneration generation,
                               int16_t group) {
  if (!groups) return {};
  const std::size_t recordBytes = GroupIndexLayoutOf(generation).bytes;
  const Bytes bytes(reinterpret_cast<const uint8_t*>(groups->data()), groups->size());
  for (std::size_t at = 0; at + recordBytes <= bytes.size(); at += recordBytes) {
    const GroupIndexRecord record = DecodeGroupIndexRecord(bytes.subspan(at, recordBytes), generation);
    if (record.groupNumber == group) return record.groupName;
  }
  return {};
}

// Nothing when the run reads Allfix's files from somewhere else than the
// harness's Allfix directory (a path the input chose).
std::optional<Expected> Predict(const RunCase& run, const ProcessInput& input, const ReportPaths& reportPaths) {
  Expected expected;
  if (input.arguments.empty()) return expected;
  std::optional<RunOptions> options = OptionsOf(run.build, ReadCommandLine(input.arguments), input);
  if (!options || options->allfixPath.empty()) return expected;
  AddBackslash(options->allfixPath);
  AddBackslash(options->statisticPath);
  NameCache names(*input.fileSystem);
  for (const std::string& typed : options->typedPaths) names.AddSpelling(typed);
  if (FromRoot(names.HostPath(options->allfixPath)) != std::string(kAllfixDirectory) + "/") return std::nullopt;
  const auto& files = run.files;
  const std::optional<std::string>& index = files[static_cast<std::size_t>(AllfixFile::StatIndex)];
  const std::optional<std::string>& data = files[static_cast<std::size_t>(AllfixFile::StatData)];
  if (!index || !data) return expected;
  // A directory of the other generation's files is refused before the reports.
  if (FileResult<GenerationEvidence> checked = CheckGeneration(names, options->allfixPath, run.build.generation);
      checked && checked->conclusive) {
    return expected;
  }
  expected.paths = reportPaths;
  const FileResult<FileStatus> directory = input.fileSystem->Stat(DirectoryOf(reportPaths.file));
  if (!directory || directory->kind != FileKind::Directory) return expected;

  expected.exitCode = 0;
  expected.reports = true;
  expected.nodeReport = options->nodeReport;
  const FormatGeneration generation = run.build.generation;
  expected.groupName =
      GroupNamePlainly(files[static_cast<std::size_t>(AllfixFile::GroupIndex)], generation, options->group);
  const int64_t firstDay = int64_t{DayNumber(run.build.variant.monthTerm, kToday.year, kToday.month, kToday.day)} - options->days;
  const std::size_t recordBytes = StatRecordLayoutOf(generation).bytes;
  std::set<std::tuple<uint16_t, uint16_t, uint16_t, uint16_t>> senders;
  for (std::size_t at = 0; at + kStatIndexRecordBytes <= index->size(); at += kStatIndexRecordBytes) {
    const Bytes entry(reinterpret_cast<const uint8_t*>(index->data()) + at, kStatIndexRecordBytes);
    const int64_t position = DecodeStatIndexRecord(entry).dataPosition;
    if (position < 0 || position + static_cast<int64_t>(recordBytes) > static_cast<int64_t>(data->size())) continue;
    const StatRecord record = DecodeStatRecord(
        Bytes(reinterpret_cast<const uint8_t*>(data->data()) + position, recordBytes), generation);
    const DateTimeParts received = UnpackDosDateTime(record.received);
    if (DayNumber(run.build.variant.monthTerm, received.year, received.month, received.day) < firstDay) continue;
    if (!AreaListedPlainly(files[static_cast<std::size_t>(AllfixFile::AreaIndex)], generation, options->group,
                           UpperCopy(record.areaName))) {
      continue;
    }
    ++expected.fileCount;
    expected.totalBytes += record.size;
    if (senders.size() < 1000) {
      senders.insert({record.sender.zone, record.sender.net, record.sender.node, record.sender.point});
    }
  }
  expected.nodeCount = senders.size();
  return expected;
}

std::string BoxRule(char left, char right) { return left + std::string(77, '\xC4') + right; }

// The report's lines, each whole and no wider than the layout allows.
void CheckReportShape(const std::string& report) {
  Check(report.size() >= 2 && report.compare(report.size() - 2, 2, "\r\n") == 0, "a report ends with CR LF");
  std::vector<std::string_view> lines;
  for (std::string_view rest = std::string_view(report).substr(0, report.size() - 2);;) {
    const std::size_t end = rest.find("\r\n");
    lines.push_back(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 2);
  }
  Check(lines.front() == BoxRule('\xDA', '\xBF'), "a report starts with its box's top line");
  Check(lines.back() == BoxRule('\xC0', '\xD9'), "a report ends with its totals box's bottom line");
  for (std::string_view line : lines) Check(line.size() <= kLongestReportLine, "a report line is too wide");
}

// The decimal number after `label` at its last appearance in `report`.
std::optional<int64_t> NumberAfter(const std::string& report, std::string_view label) {
  std::size_t at = report.rfind(label);
  if (at == std::string::npos) return std::nullopt;
  at += label.size();
  const bool negative = at < report.size() && report[at] == '-';
  if (negative) ++at;
  int64_t value = 0;
  std::size_t digits = 0;
  for (; at < report.size() && report[at] >= '0' && report[at] <= '9' && digits < 18; ++at, ++digits) {
    value = value * 10 + (report[at] - '0');
  }
  if (digits == 0) return std::nullopt;
  return negative ? -value : value;
}

// The reports among the run's new files say what a plain reading does.
void CheckReports(const Expected& expected, const testing::MemoryFileSystem& files,
                  const std::set<std::string>& newFiles) {
  auto written = [&](const std::string& path) { return newFiles.count(path) != 0; };
  Check(written(expected.paths.file), "the file report is written");
  const std::string report = files.Contents(expected.paths.file).value_or("");
  const std::string nameLine = "\xB3 Name  : " + expected.groupName;
  Check(report.find(nameLine) != std::string::npos, "the file report names the group as GRPFILE.IDX does");
  Check(NumberAfter(report, "Totally found ") == expected.totalBytes, "the file report's bytes");
  Check(NumberAfter(report, ") in ") == expected.fileCount, "the file report's files");
  const bool nodes = expected.nodeReport && expected.fileCount != 0;
  Check(written(expected.paths.node) == nodes, "a node report exactly when -N and a kept file");
  if (!nodes) return;
  const std::string byNode = files.Contents(expected.paths.node).value_or("");
  Check(NumberAfter(byNode, "Totally ") == static_cast<int64_t>(expected.nodeCount), "the node report's nodes");
  Check(NumberAfter(byNode, " nodes sended ") == expected.totalBytes, "the node report's bytes");
  Check(NumberAfter(byNode, ") in ") == expected.fileCount, "the node report's files");
}

void CheckScreen(const Console& console) {
  const ConsoleWindow& w = console.window;
  Check(1 <= w.left && w.left <= w.right && w.right <= kScreenColumns, "the window's columns lie on the screen");
  Check(1 <= w.top && w.top <= w.bottom && w.bottom <= kScreenRows, "the window's rows lie on the screen");
  Check(1 <= console.cursorColumn && console.cursorColumn <= kScreenColumns, "the cursor's column");
  Check(1 <= console.cursorRow && console.cursorRow <= kScreenRows, "the cursor's row");
  Check(CursorVisible(console), "the cursor is shown at the end");
  Check((console.textAttr & 0x0F) == 7, "colour 7 at the end");
}

// Standard error may be a terminal: no byte of an argument or a file may
// act on it there.
void CheckDiagnostics(const Diagnostics& diagnostics) {
  for (const std::string& line : diagnostics.lines) {
    Check(line.compare(0, diagnostics.program.size() + 2, diagnostics.program + ": ") == 0,
          "a diagnostic line starts with the program's name");
    Check(std::none_of(line.begin(), line.end(), [](char c) { return static_cast<uint8_t>(c) < 0x20 || c == 0x7F; }),
          "no control byte in a diagnostic line");
  }
}

void RunOne(const RunCase& run) {
  testing::ToolkitOnMachine machine(run.build.variant.toolkit);
  testing::MemoryFileSystem& files = machine.files;
  files.AddDirectory(kAllfixDirectory);
  files.AddDirectory(kStatisticDirectory);
  std::set<std::string> carved;
  for (std::size_t i = 0; i < kAllfixFiles.size(); ++i) {
    if (!run.files[i]) continue;
    files.AddFile(AllfixFilePath(i, run.lowerCaseNames), *run.files[i]);
    carved.insert(AllfixFilePath(i, run.lowerCaseNames));
  }
  if (run.helpFile) {
    files.AddFile(std::string(kCurrentDirectory) + "/SysHelp.Hlp", "help");
    carved.insert(std::string(kCurrentDirectory) + "/SysHelp.Hlp");
  }

  ProcessInput input;
  input.fileSystem = &files;
  input.currentDirectory = kCurrentDirectory;
  input.today = [] { return kToday; };
  std::vector<std::string> own;
  if (run.harnessAllfixPath) own.push_back(std::string("-A") + kAllfixDirectory);
  if (run.harnessStatisticPath) own.push_back(std::string("-S") + kStatisticDirectory);
  input.arguments = run.harnessPathsLast ? run.arguments : own;
  const std::vector<std::string>& after = run.harnessPathsLast ? own : run.arguments;
  input.arguments.insert(input.arguments.end(), after.begin(), after.end());
  if (run.allfixInEnvironment) {
    input.environment.emplace_back(run.lowerCaseEnvironmentName ? "af" : "AF", kAllfixDirectory);
  }
  const std::optional<ReportPaths> reportPaths = ReportPathsOf(run.build, input);
  const std::optional<Expected> expected =
      reportPaths ? Predict(run, input, *reportPaths) : std::optional<Expected>(Expected{});

  Diagnostics diagnostics{std::string(ProgramName(run.build)), {}};
  const int exitCode = RunProgram(machine.toolkit, run.build, input, diagnostics);

  Check(exitCode == 0 || exitCode == 99, "the run ends with 0 or 99");
  CheckScreen(machine.console);
  CheckDiagnostics(diagnostics);
  // The help file stays open for the whole process, by design; nothing else.
  const int helpFileOpen = machine.toolkit.help.helpFile ? 1 : 0;
  Check(files.OpenDescriptors() == helpFileOpen, "no file is left open but the help file");
  std::set<std::string> all;
  Check(FilesBelow(files, "/", all), "nothing but directories and regular files is made");
  std::set<std::string> newFiles;
  for (const std::string& path : all) {
    if (carved.count(path) != 0) continue;
    Check(reportPaths && (path == reportPaths->file || path == reportPaths->node),
          "no file is left behind but the reports");
    CheckReportShape(files.Contents(path).value_or(""));
    newFiles.insert(path);
  }
  for (std::size_t i = 0; i < kAllfixFiles.size(); ++i) {
    if (run.files[i]) {
      Check(files.Contents(AllfixFilePath(i, run.lowerCaseNames)) == *run.files[i], "Allfix's files never change");
    }
  }
  if (expected) {
    Check(exitCode == expected->exitCode, "the exit code of a plain reading of the files");
    if (expected->reports) CheckReports(*expected, files, newFiles);
    if (!expected->reports) Check(newFiles.empty(), "no report from a run that was refused");
  }
}

}  // namespace
}  // namespace welkor::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  welkor::fuzz::RunOne(welkor::fuzz::CarveRunCase(std::string_view(reinterpret_cast<const char*>(data), size)));
  return 0;
}
