#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace welkor {
namespace {

std::string ScanBytes(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }
std::string Char(int code) { return std::string(1, static_cast<char>(code)); }

// All the bytes a terminal sent, then silence.
std::string Decode(const std::string& bytes, bool utf8 = true) {
  KeyDecoder decoder(utf8);
  std::string keys;
  decoder.Feed(bytes, keys);
  decoder.TimeOut(keys);
  return keys;
}

// The same bytes arriving one read at a time, without silence between.
std::string DecodeByteByByte(const std::string& bytes) {
  KeyDecoder decoder(true);
  std::string keys;
  for (const char b : bytes) decoder.Feed(std::string(1, b), keys);
  decoder.TimeOut(keys);
  return keys;
}

struct Sequence {
  const char* key;
  std::string bytes;
  std::string pc;
};

// Recorded from xterm (TERM=xterm), from tmux (TERM=screen/tmux) and from
// the Linux console (TERM=linux, kbd and console-setup keymaps).
const Sequence kSequences[] = {
    // Function keys: xterm and tmux.
    {"F1", "\x1bOP", ScanBytes(59)},
    {"F2", "\x1bOQ", ScanBytes(60)},
    {"F3", "\x1bOR", ScanBytes(61)},
    {"F4", "\x1bOS", ScanBytes(62)},
    {"F5", "\x1b[15~", ScanBytes(63)},
    {"F6", "\x1b[17~", ScanBytes(64)},
    {"F7", "\x1b[18~", ScanBytes(65)},
    {"F8", "\x1b[19~", ScanBytes(66)},
    {"F9", "\x1b[20~", ScanBytes(67)},
    {"F10", "\x1b[21~", ScanBytes(68)},
    {"F11", "\x1b[23~", ScanBytes(133)},
    {"F12", "\x1b[24~", ScanBytes(134)},
    {"Shift+F1", "\x1b[1;2P", ScanBytes(84)},
    {"Shift+F4", "\x1b[1;2S", ScanBytes(87)},
    {"Shift+F5", "\x1b[15;2~", ScanBytes(88)},
    {"Shift+F10", "\x1b[21;2~", ScanBytes(93)},
    {"Ctrl+F1", "\x1b[1;5P", ScanBytes(94)},
    {"Ctrl+F5", "\x1b[15;5~", ScanBytes(98)},
    {"Ctrl+F6", "\x1b[17;5~", ScanBytes(99)},
    {"Ctrl+F10", "\x1b[21;5~", ScanBytes(103)},
    {"Alt+F1", "\x1b[1;3P", ScanBytes(104)},
    {"Alt+F10", "\x1b[21;3~", ScanBytes(113)},
    {"Ctrl+Shift+F2 is Ctrl", "\x1b[1;6Q", ScanBytes(95)},
    {"Ctrl+Alt+F3 is Alt", "\x1b[1;7R", ScanBytes(106)},
    {"Meta+F1 is Alt", "\x1b[1;9P", ScanBytes(104)},
    {"Shift+F1, old xterm", "\x1bO2P", ScanBytes(84)},
    // rxvt and PuTTY forms.
    {"F1, rxvt", "\x1b[11~", ScanBytes(59)},
    {"F4, rxvt", "\x1b[14~", ScanBytes(62)},
    {"Home, rxvt", "\x1b[7~", ScanBytes(71)},
    {"End, rxvt", "\x1b[8~", ScanBytes(79)},
    {"Ctrl+F1, rxvt", "\x1b[11^", ScanBytes(94)},
    {"Ctrl+Left, rxvt", "\x1bOd", ScanBytes(115)},
    {"Shift+Up, rxvt", "\x1b[a", ScanBytes(72)},
    // Linux console.
    {"F1, Linux", "\x1b[[A", ScanBytes(59)},
    {"F4, Linux", "\x1b[[D", ScanBytes(62)},
    {"F5, Linux", "\x1b[[E", ScanBytes(63)},
    {"Shift+F1, Linux", "\x1b[25~", ScanBytes(84)},
    {"Shift+F2, Linux", "\x1b[26~", ScanBytes(85)},
    {"Shift+F3, Linux", "\x1b[28~", ScanBytes(86)},
    {"Shift+F8, Linux", "\x1b[34~", ScanBytes(91)},
    {"Shift+Tab, Linux", "\x1b\t", ScanBytes(15)},
    // Cursor and editing keys, normal and application mode.
    {"Up", "\x1b[A", ScanBytes(72)},
    {"Down", "\x1b[B", ScanBytes(80)},
    {"Right", "\x1b[C", ScanBytes(77)},
    {"Left", "\x1b[D", ScanBytes(75)},
    {"Up, application", "\x1bOA", ScanBytes(72)},
    {"Left, application", "\x1bOD", ScanBytes(75)},
    {"Home, xterm", "\x1b[H", ScanBytes(71)},
    {"End, xterm", "\x1b[F", ScanBytes(79)},
    {"Home, application", "\x1bOH", ScanBytes(71)},
    {"Home, tmux/Linux", "\x1b[1~", ScanBytes(71)},
    {"End, tmux/Linux", "\x1b[4~", ScanBytes(79)},
    {"Ins", "\x1b[2~", ScanBytes(82)},
    {"Del", "\x1b[3~", ScanBytes(83)},
    {"PgUp", "\x1b[5~", ScanBytes(73)},
    {"PgDn", "\x1b[6~", ScanBytes(81)},
    {"Shift+Up is Up", "\x1b[1;2A", ScanBytes(72)},
    {"Ctrl+Left", "\x1b[1;5D", ScanBytes(115)},
    {"Ctrl+Right", "\x1b[1;5C", ScanBytes(116)},
    {"Ctrl+Home", "\x1b[1;5H", ScanBytes(119)},
    {"Ctrl+End", "\x1b[1;5F", ScanBytes(117)},
    {"Ctrl+PgDn", "\x1b[6;5~", ScanBytes(118)},
    {"Ctrl+PgUp", "\x1b[5;5~", ScanBytes(132)},
    {"Ctrl+Up", "\x1b[1;5A", ScanBytes(141)},
    {"Alt+Right", "\x1b[1;3C", ScanBytes(157)},
    {"Shift+Tab", "\x1b[Z", ScanBytes(15)},
    {"keypad Enter, application", "\x1bOM", Char(13)},
    // Alt+key: ESC and the key.
    {"Alt+Q", "\x1bq", ScanBytes(16)},
    {"Alt+P", "\x1bp", ScanBytes(25)},
    {"Alt+A", "\x1b" "a", ScanBytes(30)},
    {"Alt+L", "\x1bl", ScanBytes(38)},
    {"Alt+Z", "\x1bz", ScanBytes(44)},
    {"Alt+M", "\x1bm", ScanBytes(50)},
    {"Alt+Shift+A", "\x1b" "A", ScanBytes(30)},
    {"Alt+1", "\x1b" "1", ScanBytes(120)},
    {"Alt+9", "\x1b" "9", ScanBytes(128)},
    {"Alt+0", "\x1b" "0", ScanBytes(129)},
    {"Alt+Shift+1", "\x1b!", ScanBytes(120)},
    {"Alt+-", "\x1b-", ScanBytes(130)},
    {"Alt+=", "\x1b=", ScanBytes(131)},
    {"Alt+Backspace", "\x1b\x7f", ScanBytes(14)},
    // Plain keys.
    {"a", "a", Char('a')},
    {"Enter", "\r", Char(13)},
    {"Enter as LF", "\n", Char(13)},
    {"Backspace", "\x7f", Char(8)},
    {"Ctrl+H", "\x08", Char(8)},
    {"Tab", "\t", Char(9)},
    {"Ctrl+A", "\x01", Char(1)},
    {"Ctrl+Space", std::string(1, '\0'), ScanBytes(3)},
    {"Esc", "\x1b", Char(27)},
    {"n tilde", "\xc3\xb1", Char(164)},
    {"u umlaut", "\xc3\xbc", Char(0x81)},
    {"box corner", "\xe2\x95\x94", Char(0xC9)},
};

TEST(KeyDecoder, TurnsTerminalSequencesIntoPcKeys) {
  for (const Sequence& c : kSequences) {
    EXPECT_EQ(Decode(c.bytes), c.pc) << c.key;
  }
}

TEST(KeyDecoder, SequencesSplitAcrossReadsGiveTheSameKeys) {
  for (const Sequence& c : kSequences) {
    EXPECT_EQ(DecodeByteByByte(c.bytes), c.pc) << c.key;
  }
}

TEST(KeyDecoder, KeysInOneReadComeOutInOrder) {
  EXPECT_EQ(Decode("\x1bOPx\x1b[17;5~\r"), ScanBytes(59) + "x" + ScanBytes(99) + Char(13));
  EXPECT_EQ(Decode("\x1b[[A\x1b[A"), ScanBytes(59) + ScanBytes(72));
}

TEST(KeyDecoder, EscIsToldFromASequenceByTheWait) {
  KeyDecoder decoder(true);
  std::string keys;
  decoder.Feed("\x1b", keys);
  EXPECT_EQ(keys, "");
  EXPECT_TRUE(decoder.Pending());
  decoder.Feed("[", keys);  // still the start of a sequence
  EXPECT_EQ(keys, "");
  decoder.Feed("A", keys);
  EXPECT_EQ(keys, ScanBytes(72));
  EXPECT_FALSE(decoder.Pending());

  keys.clear();
  decoder.Feed("\x1b", keys);
  decoder.TimeOut(keys);  // silence: a lone Esc
  EXPECT_EQ(keys, Char(27));
  EXPECT_FALSE(decoder.Pending());
}

TEST(KeyDecoder, EscEscIsEscThenWhateverFollows) {
  EXPECT_EQ(Decode("\x1b\x1b"), Char(27) + Char(27));
  EXPECT_EQ(Decode("\x1b\x1b[A"), Char(27) + ScanBytes(72));
  EXPECT_EQ(Decode("\x1b\x1bq"), Char(27) + ScanBytes(16));
}

TEST(KeyDecoder, AStartOfASequenceThatStopsIsNotLeftHanging) {
  EXPECT_EQ(Decode("\x1b["), ScanBytes(26));  // Alt+[
  EXPECT_EQ(Decode("\x1bO"), ScanBytes(24));  // Alt+O
  EXPECT_EQ(Decode("\x1b[1;5"), "");     // cut off: dropped
  EXPECT_EQ(Decode("\x1bO\rx"), ScanBytes(24) + Char(13) + "x");
}

TEST(KeyDecoder, SequencesWithoutAPcKeyAreDroppedWhole) {
  const char* unknown[] = {
      "\x1b[200~",      // bracketed paste start
      "\x1b[I",         // focus in
      "\x1b[<0;12;5M",  // mouse report
      "\x1b[99~",       // no such key
      "\x1b[E",         // keypad 5
      "\x1b[1;5u",      // a key in the CSI u protocol
      "\x1b[?1;2c",     // a device attributes answer
  };
  for (const char* bytes : unknown) {
    EXPECT_EQ(Decode(std::string(bytes) + "x"), "x") << bytes + 1;
  }
  EXPECT_EQ(Decode("\x1b[" + std::string(40, '1') + "x"), "") << "overlong";
}

// Found by fuzzing: a sequence longer than the decoder holds gave typed
// digits when its bytes came in several reads, and nothing in one read.
TEST(KeyDecoder, AnOverlongSequenceIsDroppedWholeHoweverItsBytesCome) {
  const std::string overlong[] = {
      "\x1b[" + std::string(40, '1') + "x",
      "\x1b[" + std::string(33, '0') + "1;5A",  // Ctrl+Up, were it not so long
      "\x1bO" + std::string(67, '0') + "P",
  };
  for (const std::string& bytes : overlong) {
    EXPECT_EQ(Decode(bytes + "q"), "q") << bytes;
    EXPECT_EQ(DecodeByteByByte(bytes + "q"), "q") << bytes;
  }
  // 32 bytes are still a key, however they come.
  const std::string longest = "\x1b[" + std::string(26, '0') + "1;5A";
  EXPECT_EQ(Decode(longest), ScanBytes(141));
  EXPECT_EQ(DecodeByteByByte(longest), ScanBytes(141));

  // A byte that cannot be in a sequence, or a time-out, ends the dropping.
  KeyDecoder decoder(true);
  std::string keys;
  decoder.Feed("\x1b[" + std::string(40, '1'), keys);
  EXPECT_TRUE(decoder.Pending());
  decoder.Feed("22\r33", keys);
  EXPECT_EQ(keys, Char(13) + "33");
  keys.clear();
  decoder.Feed("\x1b[" + std::string(40, '1'), keys);
  decoder.TimeOut(keys);
  EXPECT_FALSE(decoder.Pending());
  decoder.Feed("22", keys);
  EXPECT_EQ(keys, "22");

  // An intermediate byte ends the parameters: one after it breaks the
  // sequence off and is a key of its own, in one read or in many.
  const std::string broken = "\x1bO" + std::string(40, '6') + "-6x";
  EXPECT_EQ(Decode(broken), "6x");
  EXPECT_EQ(DecodeByteByByte(broken), "6x");
}

TEST(KeyDecoder, TextBecomesCodePage437) {
  EXPECT_EQ(Decode("Gr\xc3\xbc\xc3\x9f"), "Gr\x81\xe1");
  EXPECT_EQ(Decode("\xe2\x82\xac!"), "!") << "the euro sign has no PC character";
  EXPECT_EQ(Decode("\xc3(x"), "(x") << "a broken sequence loses its lead byte";
  EXPECT_EQ(Decode("\xc0\x80"), "") << "overlong encoding";
  EXPECT_EQ(DecodeByteByByte("\xe2\x95\x94"), Char(0xC9));
  EXPECT_EQ(Decode("\xf1\xfc", false), "\xa4\x81") << "Latin-1 outside UTF-8";
}

TEST(KeyDecoder, MatcherAnswersCompleteNotMineOrPartial) {
  EXPECT_EQ(MatchEscapeSequence("\x1b[15;5~").status, MatchStatus::Complete);
  EXPECT_EQ(MatchEscapeSequence("\x1b[15;5~").length, 7u);
  EXPECT_EQ(MatchEscapeSequence("\x1b[15;5").status, MatchStatus::Partial);
  EXPECT_EQ(MatchEscapeSequence("\x1b").status, MatchStatus::Partial);
  EXPECT_EQ(MatchEscapeSequence("\x1bq").status, MatchStatus::NotMine);
  EXPECT_EQ(MatchEscapeSequence("q").status, MatchStatus::NotMine);
}

}  // namespace
}  // namespace welkor
