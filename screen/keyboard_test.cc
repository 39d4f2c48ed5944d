/*
 * Checks the key reader against a table written out by rows, then against single named keys, and
 * checks how waiting consumes input. Keys are queued on a fake keyboard, and Remaining shows
 * whether a call took exactly the bytes that belong to it. The last test covers the beep.
 */
#include "screen/keyboard.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "screen/beep.h"
#include "screen/testing/fake_devices.h"

namespace welkor {
namespace {

using testing::ToolkitOnMachine;

// The translation table by rows: keys with consecutive scan codes whose codes
// count down by one per key.
struct TableRow {
  const char* keys;
  uint8_t firstScan, lastScan;
  // The code of firstScan; scan firstScan + n has code firstCode - n, so F3 (scan 61) has 250 - 2
  // = 248.
  KeyCode firstCode;
};
constexpr TableRow kTable[] = {
    {"F1..F10", 59, 68, 250},        {"Shift+F1..F10", 84, 93, 240},
    {"Ctrl+F1..F5", 94, 98, 230},    {"Ctrl+F6", 99, 99, 224},
    {"Ctrl+F7..F10", 100, 103, 223}, {"Alt+F1..F10", 104, 113, 219},
    {"Alt+Q..P", 16, 25, 209},       {"Alt+A..L", 30, 38, 199},
    {"Alt+Z..M", 44, 50, 190},       {"Alt+1..0", 120, 129, 183},
    {"Home", 71, 71, 173},           {"PgUp", 73, 73, 172},
    {"End", 79, 79, 171},            {"PgDn", 81, 81, 170},
    {"Ctrl+Left", 115, 115, 169},    {"Ctrl+Right", 116, 116, 168},
    {"Ctrl+End", 117, 117, 167},     {"Ctrl+PgDn", 118, 118, 166},
    {"Ctrl+PrtSc", 114, 114, 165},   {"Ins", 82, 82, 163},
    {"Del", 83, 83, 162},            {"Up", 72, 72, 161},
    {"Down", 80, 80, 160},           {"Right", 77, 77, 159},
    {"Left", 75, 75, 158},           {"Ctrl+Home", 119, 119, 157},
};

// Expands the rows into single scan codes. Two rows that overlapped would share an entry, and the
// size check in the test would notice the shortfall.
std::map<uint8_t, KeyCode> ExpectedTranslation() {
  std::map<uint8_t, KeyCode> expected;
  for (const TableRow& row : kTable) {
    for (int scan = row.firstScan; scan <= row.lastScan; ++scan) {
      expected[static_cast<uint8_t>(scan)] = static_cast<KeyCode>(row.firstCode - (scan - row.firstScan));
    }
  }
  return expected;
}

TEST(Keyboard, EveryScanCodeOfTheTableAndNoOther) {
  const std::map<uint8_t, KeyCode> expected = ExpectedTranslation();
  // 40 function key combinations, 36 Alt combinations with letters and digits, and 16 single keys.
  ASSERT_EQ(expected.size(), 92u);
  ToolkitOnMachine m;
  // All scan codes are queued first and then read in the same order, so a call that took too few
  // or too many bytes would put the later answers out of step.
  for (int scan = 0; scan < 256; ++scan) m.keys.Scan(static_cast<uint8_t>(scan));
  for (int scan = 0; scan < 256; ++scan) {
    const auto it = expected.find(static_cast<uint8_t>(scan));
    EXPECT_EQ(ReadKeyCode(m.toolkit), it == expected.end() ? 0 : it->second) << "scan " << scan;
  }
  EXPECT_EQ(m.keys.Remaining(), 0u);
}

TEST(Keyboard, CodesFrom157To250ApartFrom225EachComeOnce) {
  // A multiset keeps duplicates: a code given by two scan codes counts 2 instead of vanishing.
  std::multiset<int> codes;
  for (int scan = 0; scan < 256; ++scan) {
    if (const KeyCode code = TranslateScanCode(static_cast<uint8_t>(scan))) codes.insert(code);
  }
  // Esc has no scan code in the table, so its 164 is added by hand; a count of 1 also proves that
  // no scan code gives it.
  codes.insert(kEscCode);
  for (int code = 157; code <= 250; ++code) {
    EXPECT_EQ(codes.count(code), code == 225 ? 0u : 1u) << code;
  }
  // 92 from the table plus Esc, so no code outside 157 to 250 came up.
  EXPECT_EQ(codes.size(), 93u);
}

TEST(Keyboard, NamedKeys) {
  const struct {
    const char* key;
    // True when the key arrives as 0 and a scan code, false when `byte` is the character itself.
    bool extended;
    uint8_t byte;
    KeyCode code;
  } cases[] = {
      {"F1", true, 59, 250},        {"Ctrl+F6", true, 99, 224},  {"Alt+0", true, 129, 174},
      {"Ctrl+Home", true, 119, 157}, {"Esc", false, 27, 164},    {"Enter", false, 13, 13},
      {"Backspace", false, 8, 8},   {"a", false, 'a', 97},       {"n tilde", false, 164, 164},
      {"Shift+Tab", true, 15, 0},   {"Alt+-", true, 130, 0},     {"Ctrl+PgUp", true, 132, 0},
      {"Alt+Q", true, 16, 209},     {"Alt+M", true, 50, 184},    {"Shift+F10", true, 93, 231},
  };
  for (const auto& c : cases) {
    // A fresh machine for each case, so that bytes left over by one cannot feed the next.
    ToolkitOnMachine m;
    if (c.extended) {
      m.keys.Scan(c.byte);
    } else {
      m.keys.Char(c.byte);
    }
    EXPECT_EQ(ReadKeyCode(m.toolkit), c.code) << c.key;
    EXPECT_EQ(m.keys.Remaining(), 0u) << c.key;
  }
}

TEST(Keyboard, WaitForKeyDropsOtherKeysUntilEsc) {
  ToolkitOnMachine m;
  m.keys.Char(13).Char(' ').Scan(59).Scan(132).Char('x').Char(27).Char('y');
  WaitForKey(m.toolkit, kEscCode);
  EXPECT_EQ(m.keys.Remaining(), 1u);  // stops right after Esc

  ToolkitOnMachine n;
  n.keys.Char(13).Char(164).Char('z');  // a typed ñ looks like Esc
  WaitForKey(n.toolkit, kEscCode);
  EXPECT_EQ(n.keys.Remaining(), 1u);
}

TEST(Keyboard, WaitForEscEndsWhenTheKeyboardHasNoMoreInput) {
  ToolkitOnMachine m;
  m.keys.Char(13);
  WaitForKey(m.toolkit, kEscCode);
  // One read for Enter and one on the empty queue, which must end the wait for Esc.
  EXPECT_EQ(m.keys.Reads(), 2);

  Machine bare;  // no keyboard at all
  Toolkit toolkit{bare};
  WaitForKey(toolkit, kEscCode);
}

TEST(Keyboard, BeepIs500HertzFor200Milliseconds) {
  ToolkitOnMachine m;
  Beep(m.toolkit);
  ASSERT_EQ(m.speaker.beeps.size(), 1u);
  EXPECT_EQ(m.speaker.beeps[0].first, 500);
  EXPECT_EQ(m.speaker.beeps[0].second, 200);

  Machine bare;  // no speaker: silence
  Toolkit toolkit{bare};
  // There is nothing to compare here: the call only has to return.
  Beep(toolkit);
}

}  // namespace
}  // namespace welkor
