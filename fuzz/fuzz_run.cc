// Whole runs of the program, in process, over an Allfix directory carved
// from the input (fuzz/run_case.h): both generations, both platform tags,
// the input's own arguments and environment.
//
// Every run must end by itself with 0 or 99, leave the emulated screen in
// order (window and cursor on the screen, the cursor shown, colour 7), leave
// no file behind but its reports, never change Allfix's files, and write no
// control byte into its diagnostics. Each
// report must be whole: its box's first and last lines, no line wider than
// the widest the layout allows. When the run reads the harness's own Allfix
// directory, its exit code and the totals of both reports are compared with
// those of a plain reading of the carved files, record by record.
//
// The carved directory is written to a tmpfs (/dev/shm when there is one)
// for each input and removed after it; every path the run is given lies
// inside it, and paths from the input are rewritten to stay there.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "allfix/layout.h"
#include "allfix/records.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/run_case.h"
#include "host/console.h"
#include "host/name_cache.h"
#include "host/posix_file_system.h"
#include "run/diagnostics.h"
#include "run/driver.h"
#include "screen/testing/fake_devices.h"
#include "textutil/dates.h"
#include "textutil/strings.h"

namespace welkor::fuzz {
namespace {

namespace fs = std::filesystem;
using testing::AllfixFile;
using testing::kAllfixFiles;

constexpr CalendarDate kToday{1997, 3, 5};
constexpr std::size_t kLongestReportLine = 85;  // a node report's totals line with every number at its widest

std::string FileNameOnDisk(std::size_t file, bool lowerCase) {
  std::string name(testing::AllfixFileName(kAllfixFiles[file]));
  if (lowerCase) std::transform(name.begin(), name.end(), name.begin(), [](char c) { return std::tolower(c); });
  return name;
}

// The directory carved for one input, on a tmpfs (/dev/shm where there is
// one): the only files the harness touches. Fresh for each input, removed
// after it, and removed with the process. (For a run on a file system in
// memory, this is what changes; the run gets that file system in its
// ProcessInput.)
class CarvedDirectory {
 public:
  CarvedDirectory() {
    std::error_code error;
    fs::remove_all(Root(), error);
    fs::create_directories(Root());
  }
  ~CarvedDirectory() {
    std::error_code error;
    fs::remove_all(Root(), error);
  }
  CarvedDirectory(const CarvedDirectory&) = delete;
  CarvedDirectory& operator=(const CarvedDirectory&) = delete;

  const fs::path& root() const { return Root(); }

  void MakeDirectory(const fs::path& path) { fs::create_directories(path); }
  void Put(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    Check(out.good(), "harness: a carved file could not be written");
    written_.insert(path);
  }
  std::string Get(const fs::path& path) const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool IsDirectory(const fs::path& path) const {
    std::error_code error;
    return fs::is_directory(path, error);
  }
  // Every file below the root that the harness did not put there; false
  // for anything but a regular file among them.
  bool NewFiles(std::vector<fs::path>& files) const {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Root())) {
      if (entry.is_directory() || written_.count(entry.path()) != 0) continue;
      if (!entry.is_regular_file()) return false;
      files.push_back(entry.path());
    }
    return true;
  }

 private:
  // Never destroyed, so that the removal at exit can still name it.
  static const fs::path& Root() {
    static const fs::path* const root = [] {
      std::error_code error;
      const fs::path base = fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
      return new fs::path(base / ("welkor-fuzz-" + std::to_string(getpid())) / "run");
    }();
    static const bool removedAtExit = std::atexit([] {
      std::error_code ignored;
      fs::remove_all(Root().parent_path(), ignored);
    }) == 0;
    (void)removedAtExit;
    return *root;
  }

  std::set<fs::path> written_;
};

// An argument of the input with -A or -S (as the program reads the key) gets
// a path inside the run's directory: the input's text after the key, its
// dots made underscores so that no ".." leads out. "-A" alone stays: an
// empty Allfix path is refused.
std::string InsideRoot(const std::string& argument, const std::string& root) {
  if (argument.size() < 2 || argument[0] != '-') return argument;
  const char key = static_cast<char>(argument[1] | 0x20);
  if (key != 'a' && key != 's') return argument;
  std::string value = argument.substr(2);
  if (key == 'a' && value.empty()) return argument;
  std::replace(value.begin(), value.end(), '.', '_');
  return argument.substr(0, 2) + root + "/" + value;
}

bool StartsWithFolded(const std::string& text, const std::string& prefix) {
  return UpperCopy(text.substr(0, prefix.size())) == UpperCopy(prefix);
}

// Where the run writes its reports, as the host's paths resolve them: the
// statistics path and the report's name, joined as given (a path cut at
// 255 characters keeps no "\" of its own).
struct ReportPaths {
  fs::path file, node;
};

// The host path of a DOS path, as the program's own name lookup finds it.
std::string ResolveHostPath(std::string_view dosPath) {
  NameCache names(HostFileSystem());
  return names.HostPath(dosPath);
}

std::optional<ReportPaths> ReportPathsOf(const BuildConfig& build, const ProcessInput& input) {
  std::optional<RunOptions> options = ParseArguments(build, input);
  if (!options) return std::nullopt;
  AddBackslash(options->statisticPath);
  const CountedString number = ZeroPad(options->group, 7);
  return ReportPaths{ResolveHostPath(options->statisticPath + "F" + number + ".TXT"),
                     ResolveHostPath(options->statisticPath + "N" + number + ".TXT")};
}

// What a plain reading of the carved files says the run must end with.
struct Expected {
  int exitCode = 99;
  bool reports = false;  // the run reaches its reports
  ReportPaths paths;
  bool nodeReport = false;
  CountedString groupName;
  int32_t fileCount = 0;
  int32_t totalBytes = 0;
  std::size_t nodeCount = 0;
};

bool AreaListedPlainly(const std::optional<std::string>& areas, FormatGeneration generation, int16_t group,
                       const CountedString& upperArea) {
  if (!areas) return false;
  const AreaIndexLayout& layout = AreaIndexLayoutOf(generation);
  const Bytes bytes(reinterpret_cast<const uint8_t*>(areas->data()), areas->size());
  for (std::size_t at = 0; at + layout.bytes <= bytes.size(); at += layout.bytes) {
    const AreaIndexRecord record = DecodeAreaIndexRecord(bytes.subspan(at, layout.bytes), generation);
    if (record.groupNumber == group && UpperCopy(record.areaName) == upperArea) return true;
  }
  return false;
}

CountedString GroupNamePlainly(const std::optional<std::string>& groups, FormatGeneration generation,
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
std::optional<Expected> Predict(const RunCase& run, const ProcessInput& input, const CarvedDirectory& carved,
                                const fs::path& allfixDirectory, const ReportPaths& reportPaths) {
  Expected expected;
  if (input.arguments.empty()) return expected;
  std::optional<RunOptions> options = ParseArguments(run.build, input);
  if (!options || options->allfixPath.empty()) return expected;
  AddBackslash(options->allfixPath);
  AddBackslash(options->statisticPath);
  if (ResolveHostPath(options->allfixPath) != allfixDirectory.string() + "/") return std::nullopt;
  const auto& files = run.files;
  const std::optional<std::string>& index = files[static_cast<std::size_t>(AllfixFile::StatIndex)];
  const std::optional<std::string>& data = files[static_cast<std::size_t>(AllfixFile::StatData)];
  if (!index || !data) return expected;
  expected.paths = reportPaths;
  if (!carved.IsDirectory(expected.paths.file.parent_path())) return expected;

  expected.exitCode = 0;
  expected.reports = true;
  expected.nodeReport = options->nodeReport;
  const FormatGeneration generation = run.build.generation;
  expected.groupName =
      GroupNamePlainly(files[static_cast<std::size_t>(AllfixFile::GroupIndex)], generation, options->group);
  const int64_t firstDay = int64_t{DayNumber(run.build.tag, kToday.year, kToday.month, kToday.day)} - options->days;
  const std::size_t recordBytes = StatRecordLayoutOf(generation).bytes;
  std::set<std::tuple<uint16_t, uint16_t, uint16_t, uint16_t>> senders;
  for (std::size_t at = 0; at + kStatIndexRecordBytes <= index->size(); at += kStatIndexRecordBytes) {
    const Bytes entry(reinterpret_cast<const uint8_t*>(index->data()) + at, kStatIndexRecordBytes);
    const int64_t position = DecodeStatIndexRecord(entry).dataPosition;
    if (position < 0 || position + static_cast<int64_t>(recordBytes) > static_cast<int64_t>(data->size())) continue;
    const StatRecord record = DecodeStatRecord(
        Bytes(reinterpret_cast<const uint8_t*>(data->data()) + position, recordBytes), generation);
    const DateTimeParts received = UnpackDosDateTime(record.received);
    if (DayNumber(run.build.tag, received.year, received.month, received.day) < firstDay) continue;
    if (!AreaListedPlainly(files[static_cast<std::size_t>(AllfixFile::AreaIndex)], generation, options->group,
                           UpperCopy(record.areaName))) {
      continue;
    }
    expected.fileCount = static_cast<int32_t>(static_cast<uint32_t>(expected.fileCount) + 1u);
    expected.totalBytes =
        static_cast<int32_t>(static_cast<uint32_t>(expected.totalBytes) + static_cast<uint32_t>(record.size));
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
  for (; at < report.size() && report[at] >= '0' && report[at] <= '9' && digits < 12; ++at, ++digits) {
    value = value * 10 + (report[at] - '0');
  }
  if (digits == 0) return std::nullopt;
  return negative ? -value : value;
}

// The reports among the run's new files say what a plain reading does.
void CheckReports(const Expected& expected, const CarvedDirectory& carved, const std::vector<fs::path>& newFiles) {
  auto written = [&](const fs::path& path) { return std::find(newFiles.begin(), newFiles.end(), path) != newFiles.end(); };
  Check(written(expected.paths.file), "the file report is written");
  const std::string report = carved.Get(expected.paths.file);
  const std::string nameLine = "\xB3 Name  : " + expected.groupName;
  Check(report.find(nameLine) != std::string::npos, "the file report names the group as GRPFILE.IDX does");
  Check(NumberAfter(report, "Totally found ") == expected.totalBytes, "the file report's bytes");
  Check(NumberAfter(report, ") in ") == expected.fileCount, "the file report's files");
  const bool nodes = expected.nodeReport && expected.fileCount != 0;
  Check(written(expected.paths.node) == nodes, "a node report exactly when -N and a kept file");
  if (!nodes) return;
  const std::string byNode = carved.Get(expected.paths.node);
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
  CarvedDirectory carved;
  const fs::path& root = carved.root();
  const fs::path allfix = root / "allfix";
  const fs::path stats = root / "stats";
  carved.MakeDirectory(allfix);
  carved.MakeDirectory(stats);
  for (std::size_t i = 0; i < kAllfixFiles.size(); ++i) {
    if (run.files[i]) carved.Put(allfix / FileNameOnDisk(i, run.lowerCaseNames), *run.files[i]);
  }
  if (run.helpFile) carved.Put(root / "SysHelp.Hlp", "help");

  ProcessInput input;
  const std::vector<std::string> harnessArguments = [&] {
    std::vector<std::string> own;
    if (run.harnessAllfixPath) own.push_back("-A" + allfix.string());
    if (run.harnessStatisticPath) own.push_back("-S" + stats.string());
    return own;
  }();
  if (!run.harnessPathsLast) input.arguments = harnessArguments;
  for (const std::string& argument : run.arguments) input.arguments.push_back(InsideRoot(argument, root.string()));
  if (run.harnessPathsLast) {
    input.arguments.insert(input.arguments.end(), harnessArguments.begin(), harnessArguments.end());
  }
  if (run.allfixInEnvironment) {
    input.environment.emplace_back(run.lowerCaseEnvironmentName ? "af" : "AF", allfix.string());
  }
  input.currentDirectory = root.string();
  input.today = [] { return kToday; };

  // The harness's own promise: whatever the input says, the run stays in
  // its directory.
  if (const std::optional<RunOptions> options = ParseArguments(run.build, input)) {
    Check(options->allfixPath.empty() || StartsWithFolded(options->allfixPath, root.string()),
          "harness: the Allfix path leaves the run's directory");
    Check(StartsWithFolded(options->statisticPath, root.string()),
          "harness: the statistics path leaves the run's directory");
  }
  const std::optional<ReportPaths> reportPaths = ReportPathsOf(run.build, input);
  const std::optional<Expected> expected =
      reportPaths ? Predict(run, input, carved, allfix, *reportPaths) : std::optional<Expected>(Expected{});

  testing::ToolkitOnMachine machine(run.build.tag);
  Diagnostics diagnostics{std::string(ProgramName(run.build)), {}};
  const int exitCode = RunProgram(machine.toolkit, run.build, input, diagnostics);

  Check(exitCode == 0 || exitCode == 99, "the run ends with 0 or 99");
  CheckScreen(machine.console);
  CheckDiagnostics(diagnostics);
  std::vector<fs::path> newFiles;
  Check(carved.NewFiles(newFiles), "nothing but regular files is made");
  for (const fs::path& file : newFiles) {
    Check(reportPaths && (file == reportPaths->file || file == reportPaths->node),
          "no file is left behind but the reports");
    CheckReportShape(carved.Get(file));
  }
  for (std::size_t i = 0; i < kAllfixFiles.size(); ++i) {
    if (run.files[i]) {
      Check(carved.Get(allfix / FileNameOnDisk(i, run.lowerCaseNames)) == *run.files[i], "Allfix's files never change");
    }
  }
  if (expected) {
    Check(exitCode == expected->exitCode, "the exit code of a plain reading of the files");
    if (expected->reports) CheckReports(*expected, carved, newFiles);
    if (!expected->reports) Check(newFiles.empty(), "no report from a run that was refused");
  }
}

}  // namespace
}  // namespace welkor::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  welkor::fuzz::RunOne(welkor::fuzz::CarveRunCase(std::string_view(reinterpret_cast<const char*>(data), size)));
  return 0;
}
