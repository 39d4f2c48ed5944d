/*
 * Checks the PATH text edits without a registry: round trips over values of many shapes and
 * lengths, the spellings that do or do not count as the same folder, and the removal of repeated
 * entries.
 */
#include "installer/path_list.h"

#include <gtest/gtest.h>

#include <string>

namespace welkor {
namespace {

const std::wstring kFolder = L"C:\\Program Files\\Welkor\\bin";

// A PATH of `length` characters or a little more, of many folders.
std::wstring LongPath(std::size_t length) {
  // Starts at 30 characters and grows by one numbered folder a pass, so it overshoots a larger
  // `length` by less than one entry.
  std::wstring path = L"C:\\Windows\\system32;C:\\Windows";
  for (int i = 0; path.size() < length; ++i) path += L";D:\\Tools\\Package " + std::to_wstring(i) + L"\\bin";
  return path;
}

TEST(PathList, AddedAndRemovedAsOneEntryLeavingTheRestAsItWas) {
  // The short values vary where separators stand: none, one at the end, one alone, two together.
  // The quoted folder holds a ";" at which Entries cuts it as well; the pieces must come back
  // joined unchanged.
  const std::wstring values[] = {
      L"",
      L"C:\\Windows",
      L"C:\\Windows;",
      L";",
      L"C:\\Windows;;C:\\Tools;",
      L"%SystemRoot%\\system32;%SystemRoot%;\"C:\\Odd; Folder\"",
      L"C:\\Fidø Müll\\bin;C:\\Windows",
      LongPath(1100),
      LongPath(4100),
      LongPath(40000),
  };
  for (const std::wstring& before : values) {
    SCOPED_TRACE(testing::Message() << before.size() << " characters");
    const std::wstring with = WithPathEntry(before, kFolder);
    EXPECT_TRUE(HasPathEntry(with, kFolder));
    EXPECT_EQ(with.substr(0, before.size()), before) << "only appended to";
    EXPECT_LE(with.size(), before.size() + kFolder.size() + 2);
    EXPECT_EQ(WithPathEntry(with, kFolder), with) << "never twice";
    EXPECT_EQ(WithoutPathEntry(with, kFolder), before);
    EXPECT_EQ(WithoutPathEntry(before, kFolder), before) << "nothing to remove";
  }
}

// Among the refused, bin2 fails on length, D: on its first character at equal length, and the
// leading blank because blanks are not trimmed.
TEST(PathList, EntriesNameTheFolderWhateverTheirSpelling) {
  struct Case {
    const wchar_t* entry;
    bool names;
  } const cases[] = {
      {L"C:\\Program Files\\Welkor\\bin", true},
      {L"c:\\program files\\WELKOR\\BIN", true},
      {L"C:\\Program Files\\Welkor\\bin\\", true},
      {L"C:/Program Files/Welkor/bin", true},
      {L"\"C:\\Program Files\\Welkor\\bin\"", true},
      {L"C:\\Program Files\\Welkor\\bin2", false},
      {L"C:\\Program Files\\Welkor", false},
      {L"D:\\Program Files\\Welkor\\bin", false},
      {L" C:\\Program Files\\Welkor\\bin", false},
      {L"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NamesFolder(c.entry, kFolder), c.names) << testing::PrintToString(std::wstring(c.entry));
  }
}

TEST(PathList, FolderAlreadyThereIsKeptOnceAndRemovedEverywhere) {
  // The entry differs from kFolder in case and a final backslash; adding must leave it as spelled.
  const std::wstring path = L"C:\\Windows;c:\\program files\\welkor\\bin\\;C:\\Tools";
  EXPECT_EQ(WithPathEntry(path, kFolder), path);
  EXPECT_EQ(WithoutPathEntry(path, kFolder), L"C:\\Windows;C:\\Tools");
  // Left twice by an earlier installer: both go, first, middle and last.
  EXPECT_EQ(WithoutPathEntry(kFolder + L";C:\\Windows;" + kFolder + L";C:\\Tools;" + kFolder, kFolder),
            L"C:\\Windows;C:\\Tools");
  EXPECT_EQ(WithoutPathEntry(kFolder, kFolder), L"");
  // The entries are F, F and an empty one. The empty one is kept, but nothing precedes it, so no
  // ";" is written.
  EXPECT_EQ(WithoutPathEntry(kFolder + L";" + kFolder + L";", kFolder), L"");
}

}  // namespace
}  // namespace welkor
