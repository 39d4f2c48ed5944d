#include "run/progress_view.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <tuple>
#include <vector>

#include "run/wrapping.h"
#include "textutil/strings.h"

namespace welkor {
namespace {

// Draws when told to, and keeps the console of every drawing.
class SometimesDue : public Display {
 public:
  bool due = false;
  std::vector<ScreenBuffer> frames;
  void Refresh(const Console& console) override { frames.push_back(console.buffer); }
  void Flush(const Console& console) override { frames.push_back(console.buffer); }
  bool FrameDue() const override { return due; }
};

TEST(ProgressView, PercentTextIsSixWideWithTwoDecimals) {
  for (PercentPrecision tag : {PercentPrecision::Real48, PercentPrecision::Extended}) {
    const char* const tenths[] = {" 10.00", " 20.00", " 30.00", " 40.00", " 50.00",
                                  " 60.00", " 70.00", " 80.00", " 90.00", "100.00"};
    for (int read = 1; read <= 10; ++read) EXPECT_EQ(PercentText(tag, read, 10), tenths[read - 1]) << read;
    EXPECT_EQ(PercentText(tag, 1, 3), " 33.33");
    EXPECT_EQ(PercentText(tag, 2, 3), " 66.67");
    EXPECT_EQ(PercentText(tag, 1, 8), " 12.50");
    EXPECT_EQ(PercentText(tag, 1, 200000), "  0.00");
    EXPECT_EQ(PercentText(tag, 1, 1000), "  0.10");
  }
  // 13 of 800 is 1.625: the 6-byte real of the DOS programs lands just above
  // it, the longer real of the OS/2 programs just below.
  EXPECT_EQ(PercentText(PercentPrecision::Real48, 13, 800), "  1.63");
  EXPECT_EQ(PercentText(PercentPrecision::Extended, 13, 800), "  1.62");
}

// The block written in full for every entry: what the screen must show.
void WriteBlock(Console& console, PercentPrecision precision, int64_t read, int64_t size, const RunTotals& totals) {
  GotoXY(console, 1, 12);
  ConsoleWriteLn(console, " Searching STATFILE.FIX : " + PercentText(precision, read, size) + " %");
  ConsoleWriteLn(console, " Files found............: " + DecimalText(totals.fileCount) + " files");
  ConsoleWriteLn(console, " Bytes found............: " + DecimalText(totals.totalBytes) + " bytes");
  ConsoleWriteLn(console, " Writing statistic......: F0000001.TXT");
}

// Whatever entries the display happens to draw at, each drawing and the end
// show what writing the block for every entry shows, down to the tail a
// longer number left standing behind a shorter one.
TEST(ProgressView, DrawsWhatWritingEveryEntryWouldShow) {
  for (const PercentPrecision precision : {PercentPrecision::Real48, PercentPrecision::Extended}) {
    // The index may have grown while it was read, even tenfold: the
    // percentage then needs a seventh character.
    for (const auto& [everyNth, indexSize, entries] :
         {std::tuple{1, 5000, 5037}, {3, 5000, 5037}, {97, 5000, 5037}, {1000000, 5000, 5037}, {7, 50, 600}}) {
      SCOPED_TRACE(everyNth);
      std::mt19937 random(static_cast<unsigned>(everyNth));
      Machine machine;
      SometimesDue display;
      machine.display = &display;
      Console expected = machine.console;
      ProgressView view(machine, precision, indexSize, "F0000001.TXT");
      RunTotals totals;
      std::vector<ScreenBuffer> expectedFrames;
      for (int64_t read = 1; read <= entries; ++read) {
        display.due = random() % static_cast<unsigned>(everyNth) == 0;
        view.Update(read, totals);
        WriteBlock(expected, precision, read, indexSize, totals);
        if (display.due) expectedFrames.push_back(expected.buffer);
        // Sizes of every length and sign, the total past 32 bits.
        if (random() % 3 != 0) {
          const int64_t size = static_cast<int32_t>(random()) >> (random() % 31);
          totals.totalBytes += random() % 4 == 0 ? -size : size;
          ++totals.fileCount;
        }
      }
      view.Finish();
      ASSERT_EQ(display.frames.size(), expectedFrames.size());
      for (std::size_t i = 0; i < expectedFrames.size(); ++i) EXPECT_EQ(display.frames[i], expectedFrames[i]) << i;
      EXPECT_EQ(machine.console.buffer, expected.buffer);
      EXPECT_EQ(machine.console.cursorRow, expected.cursorRow);
      EXPECT_EQ(machine.console.cursorColumn, expected.cursorColumn);
    }
  }
}

// Counts at the ends of the ranges of their lengths, between two drawings:
// a longer text before a shorter one leaves its tail standing, also at the
// 19-digit ends ("-" and 19 digits for the most negative number).
TEST(ProgressView, CountsAcrossTheEndsOfTheirLengths) {
  const std::vector<std::vector<int64_t>> betweenDrawings = {
      {150, 99, 50},     {1000, 999, 9, 0}, {-100, -99, -9, -1}, {10, 9, -1},
      {INT64_MAX, 999999999999999999, 1000000000000000000},       {INT64_MIN, -INT64_MAX, -1000000000000000000, 5},
      {INT64_MIN + 1, INT64_MAX, 0}};
  Machine machine;
  SometimesDue display;
  machine.display = &display;
  Console expected = machine.console;
  ProgressView view(machine, PercentPrecision::Extended, 100, "F0000001.TXT");
  RunTotals totals;
  std::vector<ScreenBuffer> expectedFrames;
  int64_t read = 0;
  for (const std::vector<int64_t>& counts : betweenDrawings) {
    for (std::size_t i = 0; i < counts.size(); ++i) {
      totals.totalBytes = counts[i];
      totals.fileCount = counts[counts.size() - 1 - i];
      display.due = i + 1 == counts.size();
      view.Update(++read, totals);
      WriteBlock(expected, PercentPrecision::Extended, read, 100, totals);
      if (display.due) expectedFrames.push_back(expected.buffer);
    }
  }
  view.Finish();
  EXPECT_EQ(display.frames, expectedFrames);
  EXPECT_EQ(machine.console.buffer, expected.buffer);
}

TEST(ProgressView, NothingWithoutEntries) {
  Machine machine;
  const Console before = machine.console;
  ProgressView view(machine, PercentPrecision::Real48, 0, "F0000001.TXT");
  view.Finish();
  EXPECT_EQ(machine.console.buffer, before.buffer);
}

}  // namespace
}  // namespace welkor
