#include "run/statistics_run.h"

#include <array>
#include <span>
#include <string>
#include <utility>

#include "allfix/generation_check.h"
#include "allfix/layout.h"
#include "allfix/records.h"
#include "files/path_problem.h"
#include "files/report_commit.h"
#include "files/report_file.h"
#include "run/area_memo.h"
#include "run/configuration_notes.h"
#include "run/file_report.h"
#include "run/node_report.h"
#include "run/older_report.h"
#include "run/progress_view.h"
#include "run/read_failure_reason.h"
#include "run/stat_source.h"
#include "run/wrapping.h"
#include "screen/screen_state.h"
#include "textutil/dates.h"
#include "textutil/line_builder.h"

namespace welkor {
namespace {

// The date filter keeps records received on or after the day `days` days
// before today (in signed 32-bit day numbers); later dates always pass.
// The answer for each date half of a DosDateTime is kept in a small table,
// where a later date takes the place of an earlier one of the same slot.
struct DateFilter {
  static constexpr std::size_t kSlots = 512;
  struct Slot {
    uint16_t date = 0;
    uint8_t answer = 0;  // 0: none yet, 1: fails, 2: passes
  };

  MonthTerm monthTerm;
  int64_t firstDay;  // today's day number minus `days`
  std::array<Slot, kSlots> slots{};

  bool Passes(DosDateTime received) {
    const auto date = static_cast<uint16_t>(received >> 16);
    Slot& slot = slots[date % kSlots];
    if (slot.answer == 0 || slot.date != date) {
      const DateTimeParts parts = UnpackDosDateTime(received);
      slot.date = date;
      slot.answer = DayNumber(monthTerm, parts.year, parts.month, parts.day) >= firstDay ? 2 : 1;
    }
    return slot.answer == 2;
  }
};

// The area filter keeps records whose area, upper-cased, FAREAS.IDX lists
// under the group; the answers are kept by the spelling of the records
// (area_memo.h). FAREAS.IDX is read at the first record that the filter is
// asked about; a failure to read it is kept in `failure`, and then no
// record passes.
// With tens of thousands of areas their table outgrows the processor's
// nearer caches, and so would the memo of a hub's few thousand spellings:
// the memo is then made larger, which costs one line per question where
// the table's probe costs two or more.
struct AreaFilter {
  static constexpr std::size_t kLargeMemoBits = 17;  // 4 MB: some 100,000 spellings

  AllfixLookups& lookups;
  int16_t group;
  bool areasRead = false;  // at the first question
  AreaMemo memo{};
  std::optional<FileError> failure{};

  static std::size_t Readable(std::string_view areaName, Bytes record) {
    return areaName.empty() ? 0
                            : static_cast<std::size_t>(record.data() + record.size() -
                                                       reinterpret_cast<const uint8_t*>(areaName.data()));
  }
  // `record` holds `areaName`.
  bool Passes(std::string_view areaName, Bytes record) {
    if (!areasRead) [[unlikely]] ReadAreas();
    const auto ask = [this](std::string_view tag) { return lookups.AreaInGroupAnyCase(group, tag); };
    return MemoAreaAnswer(memo, areaName, Readable(areaName, record), ask);
  }
  [[gnu::noinline]] void ReadAreas() {
    if (FileOutcome read = lookups.ReadAreas(group); !read) failure = read.error();
    areasRead = true;
    if (lookups.AreaTableOutgrowsCaches(group)) memo = AreaMemo(kLargeMemoBits);
  }
};

}  // namespace

StatisticsRun::StatisticsRun(Toolkit& toolkit, Diagnostics& diagnostics, const BuildConfig& build,
                             RunOptions options, FileSystem& fileSystem)
    : toolkit_(toolkit),
      diagnostics_(diagnostics),
      build_(build),
      options_(std::move(options)),
      names_(fileSystem),
      lookups_(names_, options_.allfixPath, build_.generation) {
  // Directories of the paths typed on the command line are found in the
  // spelling typed first.
  for (const std::string& typed : options_.typedPaths) names_.AddSpelling(typed);
}

// The Allfix directory holds the other generation's files beyond doubt:
// a run would publish garbled names and no files, so none is made.
RunOutcome StatisticsRun::RefuseOtherGeneration(const GenerationEvidence& evidence) {
  const BuildConfig other = OtherGeneration(build_);
  std::string files;
  for (const GenerationMismatch& mismatch : evidence.mismatches) {
    if (!files.empty()) files += ", ";
    files += mismatch.file;
  }
  // Named as the lookup of its files spelt it, without looking again.
  const std::string directory = evidence.shownDirectory.empty() ? HostDirectoryText(names_, options_.allfixPath)
                                                                : evidence.shownDirectory;
  std::string reason = directory + " holds files of " +
                       std::string(AllfixVersionsText(other.generation)) + " (" + files + "), which " +
                       std::string(ProgramName(build_)) + " does not read: use " + std::string(ProgramName(other));
  std::string message = other.generation == FormatGeneration::V500 ? "Files of Allfix >= V5.00 found !"
                                                                   : "Files of Allfix < V5.00 found !";
  return RunOutcome::Refused(std::move(message), RefusalKind::Failure, std::move(reason));
}

RunOutcome StatisticsRun::FileNotRead(std::string_view fileName, int error) {
  return RunOutcome::FileNotRead(fileName, error,
                                 ReadFailureReason(names_, options_.allfixPath + std::string(fileName), error));
}

RunOutcome StatisticsRun::FileNotRead(const FileError& failure) {
  if (failure.detail.empty()) return FileNotRead(failure.path, failure.code);
  return RunOutcome::FileNotRead(failure.path, failure.code, failure.detail);
}

RunOutcome StatisticsRun::ReportNotWritten(const std::string& fileName, const FileError& failure, int placingError) {
  std::string reason = WhyNotWritable(names_, options_.statisticPath + fileName, failure, placingError);
  return RunOutcome::Refused(fileName + " could not be written !", RefusalKind::Failure, std::move(reason), fileName,
                             failure.code);
}

// A statistics file that could not be opened is missing, or failing.
RunOutcome StatisticsRun::OpenStatisticsFile(std::string_view fileName, std::optional<InputFile>& file) {
  FileResult<InputFile> opened = InputFile::Open(names_, options_.allfixPath + std::string(fileName));
  if (opened) {
    file.emplace(std::move(*opened));
    return RunOutcome::Ok();
  }
  if (EndsTheRun(opened.error())) {
    return FileNotRead(AllfixReadError(fileName, opened.error()));
  }
  std::string reason = WhyNotReadable(names_, options_.allfixPath + std::string(fileName), opened.error());
  return RunOutcome::Refused(std::string(fileName) + " not found !", RefusalKind::Missing, std::move(reason),
                             std::string(fileName));
}

RunOutcome StatisticsRun::Open(const std::function<CalendarDate()>& today) {
  const FileResult<GenerationEvidence> checked = CheckGeneration(names_, options_.allfixPath, build_.generation);
  if (!checked) return FileNotRead(checked.error());
  const GenerationEvidence& generation = *checked;
  if (generation.conclusive) return RefuseOtherGeneration(generation);
  NoteOtherGenerationFiles(diagnostics_, build_, generation.mismatches);

  facts_.tag = build_.tag;
  facts_.group = options_.group;
  facts_.days = options_.days;
  FileResult<std::string> groupName = lookups_.GroupName(options_.group);
  if (!groupName) return FileNotRead(groupName.error());
  facts_.groupName = std::move(*groupName);
  facts_.today = today();

  if (RunOutcome opened = OpenStatisticsFile(kStatIndexFile, index_); !opened.ok()) return opened;
  if (RunOutcome opened = OpenStatisticsFile(kStatDataFile, data_); !opened.ok()) return opened;
  reportName_ = FileReportName(options_.group);
  FileResult<ReportDirectory> directory = ReportDirectory::Open(names_, options_.statisticPath + reportName_);
  if (!directory) return ReportNotWritten(reportName_, directory.error());
  reportDirectory_.emplace(std::move(*directory));
  FileResult<ReportFile> report = reportDirectory_->Create(options_.statisticPath + reportName_);
  if (!report) return ReportNotWritten(reportName_, report.error());
  report_.emplace(std::move(*report));
  return RunOutcome::Ok();
}

// A source of records, two filters, and what a kept record feeds (the
// report's row, the totals, the node tally), with the progress on the
// screen for every entry. A failed read refuses the run: nothing may be
// published then.
RunOutcome StatisticsRun::Scan() {
  WriteFileReportHead(*report_, facts_);
  WriteHeaderBlock(toolkit_.machine.console, ReportKind::FileReport, facts_);
  return build_.generation == FormatGeneration::V500 ? ScanRecords<FormatGeneration::V500>()
                                                     : ScanRecords<FormatGeneration::Pre500>();
}

// The scan for one generation's layout, whose fields are then at fixed
// places.
template <FormatGeneration kGeneration>
RunOutcome StatisticsRun::ScanRecords() {
  constexpr const StatRecordLayout& layout = StatRecordLayoutOf(kGeneration);
  const int64_t indexSize = index_->Size() / kStatIndexRecordBytes;
  StatSource source(*index_, *data_, layout.bytes);
  const MonthTerm monthTerm = build_.variant.monthTerm;
  const CalendarDate today = facts_.today;
  const int32_t todayDayNumber = DayNumber(monthTerm, today.year, today.month, today.day);
  DateFilter dateFilter{monthTerm, static_cast<int64_t>(todayDayNumber) - options_.days};
  AreaFilter areaFilter{lookups_, options_.group};
  ProgressView progress(toolkit_.machine, build_.variant.percent, indexSize, reportName_);
  RunTotals& totals = totals_;
  ReportFile& report = *report_;
  const bool nodeReport = options_.nodeReport;
  LineBuilder row;
  FileRowMemo rowMemo;
  StatSourceEntry entry;
  int64_t recordsRead = 0;
  for (;;) {
    const FileResult<bool> block = source.NextBlock();
    if (!block) {
      FinishFileRows(report, rowMemo);
      statistics_ = source.Seen();
      return FileNotRead(block.error());
    }
    if (!*block) break;
    while (source.Next(entry)) {
      progress.Update(++recordsRead, totals);
      if (!entry.readable) continue;
      const StatRecordView record = DecodeWholeStatRecord(entry.record.data(), layout);
      if (!dateFilter.Passes(record.received)) continue;
      if (!areaFilter.Passes(record.areaName, entry.record)) {
        if (areaFilter.failure) [[unlikely]] break;
        continue;
      }

      ++totals.fileCount;
      totals.totalBytes = WrappingAdd(totals.totalBytes, int64_t{record.size});
      if (nodeReport) TallySender(tally_, record.sender, record.size);
      WriteFileRow(report, row, rowMemo, record);
    }
    if (areaFilter.failure) break;
  }
  FinishFileRows(report, rowMemo);
  statistics_ = source.Seen();
  if (areaFilter.failure) return FileNotRead(*areaFilter.failure);
  // The senders the node report lists are named once the scan has found them.
  if (tally_.nodeCount > 0) {
    if (FileOutcome named = NameSenders(tally_, lookups_); !named) return FileNotRead(named.error());
  }
  progress.Finish();
  return RunOutcome::Ok();
}

void StatisticsRun::Note() {
  NoteStatisticsDamage(diagnostics_, statistics_, build_.generation);
  NoteConfigurationProblems(diagnostics_, lookups_, options_, totals_, tally_);
  // Without a sender there is no node report, and an older one stays: it
  // tells of another run, beside a file report of this one.
  if (options_.nodeReport && tally_.nodeCount == 0) {
    const std::string nodeReportName = NodeReportName(options_.group);
    const OlderReport older = FindOlderReport(names_, options_.statisticPath + nodeReportName);
    if (older.exists) {
      NoteDoubt(diagnostics_, "no file was kept, so " + nodeReportName + " was not written; the older " +
                                  nodeReportName + (older.date ? " of " + *older.date : "") +
                                  " is left as it was");
    }
  }
}

// Under --strict, a note that the reports may not tell the truth refuses
// the run before anything is put in place.
RunOutcome StatisticsRun::RefusedByStrict() const {
  return RunOutcome::Refused(std::string(kStrictWord) + " refused the run !", RefusalKind::Failure,
                             "the notes above say the reports may not be true; none was put in place, the older "
                             "ones are left as they were");
}

// Both reports are written whole before either replaces its predecessor,
// and they are put in place together: a failure on either leaves both
// earlier reports (or their absence) as they were.
RunOutcome StatisticsRun::Publish() {
  ReportFile& report = *report_;
  WriteFileTableBottom(report);
  FinishTotals(totals_);
  const std::array<std::string, 3> totalsBox = FileTotalsBox(totals_);
  for (const std::string& line : totalsBox) report.WriteLine(line);
  Console& console = toolkit_.machine.console;
  ConsoleWriteLn(console);
  for (const std::string& line : totalsBox) ConsoleWriteLn(console, line);
  RefreshDisplay(toolkit_.machine);
  if (options_.strict && diagnostics_.doubts > 0) return RefusedByStrict();

  const FileOutcome reportWritten = report.Finish();
  data_.reset();
  index_.reset();
  if (!reportWritten) return ReportNotWritten(reportName_, reportWritten.error());
  std::optional<ReportFile> nodeReport;
  if (options_.nodeReport && tally_.nodeCount > 0) {
    FileResult<ReportFile> written = WriteNodeReport(*reportDirectory_, tally_, options_, facts_, totals_);
    if (!written) {
      report_.reset();
      return ReportNotWritten(NodeReportName(options_.group), written.error());
    }
    nodeReport.emplace(std::move(*written));
  }
  // The reports in the order they are committed; a failure names the one
  // that could not be put in place as the run gives it.
  ReportFile* const reports[] = {&report, nodeReport ? &*nodeReport : nullptr};
  const std::size_t count = nodeReport ? 2 : 1;
  const FileOutcome commit = CommitReports(std::span<ReportFile* const>(reports, count));
  report_.reset();
  nodeReport.reset();
  reportDirectory_.reset();
  if (commit) return RunOutcome::Ok();
  return ReportNotWritten(commit.error().path, commit.error(), commit.error().code);
}

}  // namespace welkor
