#include "run/progress_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "textutil/decimal.h"
#include "textutil/strings.h"

namespace welkor {
namespace {

// A 6-byte real holds 40 significant bits.
double RoundToReal48(double value) {
  if (value == 0.0 || !std::isfinite(value)) return value;
  int exponent = 0;
  const double mantissa = std::frexp(value, &exponent);
  return std::ldexp(std::nearbyint(std::ldexp(mantissa, 40)), exponent - 40);
}

constexpr std::string_view kPercentLabel = " Searching STATFILE.FIX : ";
constexpr std::string_view kFilesLabel = " Files found............: ";
constexpr std::string_view kBytesLabel = " Bytes found............: ";
constexpr std::string_view kReportLabel = " Writing statistic......: ";
constexpr int kFirstRow = 12;

}  // namespace

std::string PercentText(PercentPrecision precision, int64_t recordsRead, int64_t indexSize) {
  char text[64];
  if (precision == PercentPrecision::Real48) {
    const double quotient = RoundToReal48(RoundToReal48(static_cast<double>(recordsRead)) /
                                          RoundToReal48(static_cast<double>(indexSize)));
    std::snprintf(text, sizeof text, "%6.2f", RoundToReal48(quotient * 100.0));
  } else {
    const long double percent =
        static_cast<long double>(recordsRead) / static_cast<long double>(indexSize) * 100.0L;
    std::snprintf(text, sizeof text, "%6.2Lf", percent);
  }
  return text;
}

ProgressView::ProgressView(Machine& machine, PercentPrecision precision, int64_t indexSize,
                           std::string_view reportName)
    : machine_(machine), precision_(precision), indexSize_(indexSize), reportName_(reportName) {
  for (int line = 0; line < kLineCount; ++line) lengths_[line] = NoteLength(static_cast<Line>(line), 0);
}

std::string ProgressView::LineText(Line line, int64_t value) const {
  switch (line) {
    case kPercent:
      return std::string(kPercentLabel) + PercentText(precision_, value, indexSize_) + " %";
    case kFiles:
      return std::string(kFilesLabel) + DecimalText(value) + " files";
    default:
      return std::string(kBytesLabel) + DecimalText(value) + " bytes";
  }
}

std::size_t ProgressView::LineLength(Line line, int64_t value) const {
  switch (line) {
    case kPercent:
      // Six characters until the percentage could reach 1000 (an index that
      // grew tenfold while it was read); then the text itself tells.
      if (value * 100 < 999 * indexSize_) return kPercentLabel.size() + 6 + 2;
      return LineText(line, value).size();
    case kFiles:
      return kFilesLabel.size() + DecimalLength(value) + 6;
    default:
      return kBytesLabel.size() + DecimalLength(value) + 6;
  }
}

std::size_t ProgressView::NoteLength(Line line, int64_t value) const {
  return std::min<std::size_t>(LineLength(line, value), history_[line].size() - 1);
}

void ProgressView::Note(Line line, int64_t value) {
  // The counts of files and bytes change only with a kept record.
  if (line == kPercent || value != current_[line]) {
    current_[line] = value;
    lengths_[line] = NoteLength(line, value);
  }
  history_[line][lengths_[line]] = {recordsRead_, value};
}

void ProgressView::Update(int64_t recordsRead, const RunTotals& totals) {
  recordsRead_ = recordsRead;
  Note(kPercent, recordsRead);
  // A count that stays as it was needs no new note: its text keeps the
  // entry it came at, still the latest of its line, so a drawing writes the
  // line's texts in the same order.
  if (totals.fileCount != current_[kFiles]) Note(kFiles, totals.fileCount);
  if (totals.totalBytes != current_[kBytes]) Note(kBytes, totals.totalBytes);
  if (!DisplayFrameDue(machine_)) return;
  Show();
  RefreshDisplay(machine_);
}

void ProgressView::Finish() {
  if (shownUpTo_ < recordsRead_) Show();
}

void ProgressView::Show() {
  Console& console = machine_.console;
  for (int line = 0; line < kLineCount; ++line) {
    // The older texts since the last drawing, in the order they came; each
    // leaves standing what the later, shorter ones do not cover.
    std::vector<Latest> older;
    for (const Latest& latest : history_[line]) {
      if (latest.entry > shownUpTo_ && latest.entry < recordsRead_) older.push_back(latest);
    }
    std::sort(older.begin(), older.end(), [](const Latest& a, const Latest& b) { return a.entry < b.entry; });
    for (const Latest& text : older) {
      GotoXY(console, 1, kFirstRow + line);
      ConsoleWrite(console, LineText(static_cast<Line>(line), text.value));
    }
    GotoXY(console, 1, kFirstRow + line);
    ConsoleWriteLn(console, LineText(static_cast<Line>(line), current_[static_cast<std::size_t>(line)]));
  }
  ConsoleWriteLn(console, std::string(kReportLabel) + reportName_);
  shownUpTo_ = recordsRead_;
}

}  // namespace welkor
