#pragma once
// The progress block on the screen while the scan runs (rows 12 to 15): how
// much of STATFILE.IDX has been read, what has been found so far, and the
// report being written.
//
// Each line is written over the one before it without clearing the row, so
// a shorter line leaves the end of a longer one standing. The block's text
// is built only when the display would draw it (and once more after the last
// entry), yet the rows then hold exactly what writing the block for every
// entry would have left: for each line the latest text of every length since
// the last drawing is kept (a number and an entry count) and written again
// in the order they came.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/machine.h"
#include "run/run_totals.h"

namespace welkor {

// The precision kept between the steps of the percentage: that of a 6-byte
// real (the DOS programs) or more (the OS/2 programs).
enum class PercentPrecision { Real48, Extended };

class ProgressView {
 public:
  ProgressView(Machine& machine, PercentPrecision precision, int64_t indexSize, std::string_view reportName);

  // Entry number `recordsRead` (from 1) is about to be looked at; `totals`
  // are the counts before it. Asked once per entry: a text's note is made
  // when its length changes or the block is drawn, and a count only looks
  // at the range of numbers of its current length.
  void Update(int64_t recordsRead, const RunTotals& totals) {
    if (recordsRead > percentSameUpTo_) [[unlikely]] PercentLengthChanges(recordsRead);
    recordsRead_ = recordsRead;
    if (totals.fileCount != current_[kFiles]) Changed(kFiles, totals.fileCount);
    if (totals.totalBytes != current_[kBytes]) Changed(kBytes, totals.totalBytes);
    if (machine_.display != nullptr && machine_.display->FrameDue()) [[unlikely]] Draw();
  }
  // The scan is over: the block as it stands after the last entry, if any.
  void Finish();

 private:
  enum Line { kPercent, kFiles, kBytes, kLineCount };
  // The latest text of each length written to one line since the last
  // drawing: when it came (entry number, 0 for none) and its number.
  struct Latest {
    int64_t entry = 0;
    int64_t value = 0;
  };
  using LineHistory = std::array<Latest, 81>;

  std::string LineText(Line line, int64_t value) const;
  std::size_t LineLength(Line line, int64_t value) const;
  std::size_t NoteLength(Line line, int64_t value) const;
  // A count's new number, noted at the current entry.
  void Changed(Line line, int64_t value) {
    if (value < sameFrom_[line] || value > sameUpTo_[line]) [[unlikely]] LengthChanges(line, value);
    current_[line] = value;
    since_[line] = recordsRead_;
  }
  // The last text of the old length kept, and the range of the new one.
  void LengthChanges(Line line, int64_t value);
  int64_t PercentSameUpTo(int64_t recordsRead) const;
  void PercentLengthChanges(int64_t recordsRead);
  // The current texts' notes, as the drawing reads them.
  void NoteCurrent();
  void Draw();
  void Show();

  Machine& machine_;
  PercentPrecision precision_;
  int64_t indexSize_;
  std::string reportName_;
  int64_t recordsRead_ = 0;
  int64_t shownUpTo_ = 0;  // the entry of the last drawing
  std::array<LineHistory, kLineCount> history_{};
  std::array<int64_t, kLineCount> current_{};
  std::array<int64_t, kLineCount> since_{};        // the entry each current text came at
  std::array<std::size_t, kLineCount> lengths_{};  // of the current texts, as noted
  // The numbers whose texts have the current one's length; for the
  // percentage, the last entry before its length may change.
  std::array<int64_t, kLineCount> sameFrom_{};
  std::array<int64_t, kLineCount> sameUpTo_{};
  int64_t percentSameUpTo_ = 0;
};

// The progress percentage, right-aligned in 6 characters with 2 decimals.
std::string PercentText(PercentPrecision precision, int64_t recordsRead, int64_t indexSize);

}  // namespace welkor
