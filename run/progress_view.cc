/*
 * Turns the numbers that Update records into screen rows. While a count stays within the range of
 * its length, only current_ and since_ move; when it leaves, LengthChanges files the old text in
 * history_ under that length. Show files the current texts as well, replays the notes newer than
 * shownUpTo_ and then moves that mark up.
 */
#include "run/progress_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>
#include <utility>
#include <vector>

#include "textutil/decimal.h"
#include "textutil/strings.h"

namespace welkor {
namespace {

// A 6-byte real holds 40 significant bits.
double RoundToReal48(double value) {
  // An infinity or NaN, as a division by an index size of 0 gives, goes through unchanged: frexp
  // leaves the exponent unspecified for it.
  if (value == 0.0 || !std::isfinite(value)) return value;
  int exponent = 0;
  // The mantissa's magnitude is in [0.5, 1), so scaling it by 2^40 leaves just the bits to keep
  // before the point.
  const double mantissa = std::frexp(value, &exponent);
  return std::ldexp(std::nearbyint(std::ldexp(mantissa, 40)), exponent - 40);
}

constexpr std::string_view kPercentLabel = " Searching STATFILE.FIX : ";
constexpr std::string_view kFilesLabel = " Files found............: ";
constexpr std::string_view kBytesLabel = " Bytes found............: ";
constexpr std::string_view kReportLabel = " Writing statistic......: ";
constexpr int kFirstRow = 12;

// The numbers whose decimal texts are as long as that of `value`.
std::pair<int64_t, int64_t> SameLengthRange(int64_t value) {
  // Negated as unsigned, INT64_MIN gives 2^63; -value would overflow.
  const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  // Zero belongs to the range 0 to 9, so negative ranges start at magnitude 1: -5 gives -9 to -1,
  // and 150 gives 100 to 999.
  uint64_t from = value < 0 ? 1 : 0;
  uint64_t upTo = 9;
  while (upTo < magnitude) {
    from = upTo + 1;
    upTo = upTo * 10 + 9;  // 19 nines at most: below 2^64
  }
  constexpr uint64_t kMost = uint64_t{1} << 63;
  if (value >= 0) return {static_cast<int64_t>(from), static_cast<int64_t>(std::min(upTo, kMost - 1))};
  // -2^63 has 19 digits as well.
  const uint64_t mostMagnitude = std::min(upTo, kMost);
  return {mostMagnitude == kMost ? INT64_MIN : -static_cast<int64_t>(mostMagnitude), -static_cast<int64_t>(from)};
}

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
  for (int line = 0; line < kLineCount; ++line) {
    lengths_[line] = NoteLength(static_cast<Line>(line), 0);
    std::tie(sameFrom_[line], sameUpTo_[line]) = SameLengthRange(0);
  }
  percentSameUpTo_ = PercentSameUpTo(0);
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

// Counts without building the text, so the widths must follow LineText: 2 for " %", 6 for " files"
// and " bytes".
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
  // The length is an index into history_, whose slots end at 80; longer texts share the last one.
  return std::min<std::size_t>(LineLength(line, value), history_[line].size() - 1);
}

void ProgressView::LengthChanges(Line line, int64_t value) {
  // Must run before Changed stores the new number: current_ and since_ still describe the old
  // text. An earlier note of the same length can go, since this text covers it entirely.
  history_[line][lengths_[line]] = {since_[line], current_[line]};
  lengths_[line] = NoteLength(line, value);
  std::tie(sameFrom_[line], sameUpTo_[line]) = SameLengthRange(value);
}

// The percentage is six characters wide while the entry times 100 stays
// below 999 times the index's size; beyond that every entry is looked at.
int64_t ProgressView::PercentSameUpTo(int64_t recordsRead) const {
  // The largest entry that passes the test, by rounding 999 * size / 100 up and taking one off: a
  // size of 50 gives 500 - 1 = 499.
  if (recordsRead * 100 < 999 * indexSize_) return (999 * indexSize_ + 99) / 100 - 1;
  return recordsRead;
}

void ProgressView::PercentLengthChanges(int64_t recordsRead) {
  // Update has not yet moved recordsRead_, so this is the previous entry; for the percentage,
  // entry and number are the same.
  history_[kPercent][lengths_[kPercent]] = {recordsRead_, recordsRead_};
  lengths_[kPercent] = NoteLength(kPercent, recordsRead);
  percentSameUpTo_ = PercentSameUpTo(recordsRead);
}

void ProgressView::NoteCurrent() {
  current_[kPercent] = since_[kPercent] = recordsRead_;
  for (int line = 0; line < kLineCount; ++line) history_[line][lengths_[line]] = {since_[line], current_[line]};
}

void ProgressView::Draw() {
  Show();
  RefreshDisplay(machine_);
}

void ProgressView::Finish() {
  // Without entries both marks are 0 and the rows stay untouched, as they do when the last entry
  // was already drawn.
  if (shownUpTo_ < recordsRead_) Show();
}

void ProgressView::Show() {
  NoteCurrent();
  Console& console = machine_.console;
  for (int line = 0; line < kLineCount; ++line) {
    // The older texts since the last drawing, in the order they came; each
    // leaves standing what the later, shorter ones do not cover.
    std::vector<Latest> older;
    for (const Latest& latest : history_[line]) {
      // Notes up to shownUpTo_ were on the rows at the last drawing; the current text follows
      // after the loop.
      if (latest.entry > shownUpTo_ && latest.entry < recordsRead_) older.push_back(latest);
    }
    // The slots are in order of length, not of arrival. If 150 came before 99, the row must end as
    // "99 bytess"; written the other way round, the tail would be lost.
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
