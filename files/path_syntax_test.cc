/*
 * Runs the path functions under both the POSIX and the Windows rules on whatever host builds the
 * tests, which works because they only handle text and take the syntax as an argument. Tables
 * cover the functions where one input has several results or needs a current directory; single
 * expectations cover joining and the walk down. Many cases give the same text to both syntaxes or
 * differ by one separator, to pin down where the rules part.
 */
#include "files/path_syntax.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace welkor {
namespace {

// How each kind of host takes a path apart: its root, the directory that
// holds it and its last component.
TEST(PathSyntax, RootDirectoryAndName) {
  const struct {
    // A reference is enough here, because the two syntax constants live at namespace scope and
    // outlast the table.
    const PathSyntax& syntax;
    const char* path;
    std::size_t root;
    const char* directory;
    const char* name;
  } cases[] = {
      {kPosixPaths, "/a/X", 1, "/a", "X"},
      {kPosixPaths, "/X", 1, "/", "X"},
      {kPosixPaths, "/", 1, "/", ""},
      {kPosixPaths, "X", 0, ".", "X"},
      {kPosixPaths, "a/", 0, "a", ""},
      {kPosixPaths, "/a//X", 1, "/a/", "X"},
      {kPosixPaths, "C:\\a\\X", 0, ".", "C:\\a\\X"},  // one name on POSIX
      {kPosixPaths, "//srv/share/X", 1, "//srv/share", "X"},
      {kWindowsPaths, "C:\\a\\X", 3, "C:\\a", "X"},
      {kWindowsPaths, "c:/a/X", 3, "c:/a", "X"},
      {kWindowsPaths, "C:\\X", 3, "C:\\", "X"},
      {kWindowsPaths, "C:X", 2, "C:", "X"},
      {kWindowsPaths, "C:", 2, "C:", ""},
      {kWindowsPaths, "\\X", 1, "\\", "X"},
      {kWindowsPaths, "a\\X", 0, "a", "X"},
      {kWindowsPaths, "\\\\srv\\share\\a\\X", 12, "\\\\srv\\share\\a", "X"},
      {kWindowsPaths, "\\\\srv\\share\\X", 12, "\\\\srv\\share\\", "X"},
      {kWindowsPaths, "\\\\srv\\share", 11, "\\\\srv\\share", ""},
      {kWindowsPaths, "\\\\srv", 1, "\\", "srv"},  // no share named
      {kWindowsPaths, "1:X", 0, ".", "1:X"},       // not a drive letter
  };
  // All three functions are checked on the same row because they must agree on the root: for "C:X"
  // it is 2 bytes, so the directory is "C:" and the name "X".
  for (const auto& c : cases) {
    EXPECT_EQ(RootLength(c.syntax, c.path), c.root) << c.path;
    EXPECT_EQ(DirectoryOf(c.syntax, c.path), c.directory) << c.path;
    EXPECT_EQ(BaseNameOf(c.syntax, c.path), c.name) << c.path;
  }
  EXPECT_TRUE(IsFullRoot(kPosixPaths, "/"));
  EXPECT_TRUE(IsFullRoot(kWindowsPaths, "C:\\"));
  // Only the start of the path matters to IsFullRoot; the "X" after the share makes no difference.
  EXPECT_TRUE(IsFullRoot(kWindowsPaths, "\\\\srv\\share\\X"));
  EXPECT_FALSE(IsFullRoot(kWindowsPaths, "C:X"));
  // A lone "\" is a root of length 1, yet it depends on the current drive and so is not full.
  EXPECT_FALSE(IsFullRoot(kWindowsPaths, "\\X"));
  EXPECT_FALSE(IsFullRoot(kPosixPaths, "X"));
}

TEST(PathSyntax, JoinAndLinkTargets) {
  EXPECT_EQ(JoinPath(kPosixPaths, ".", "X"), "X");
  EXPECT_EQ(JoinPath(kPosixPaths, "", "X"), "X");
  EXPECT_EQ(JoinPath(kPosixPaths, "/", "X"), "/X");
  EXPECT_EQ(JoinPath(kPosixPaths, "/a", "X"), "/a/X");
  EXPECT_EQ(JoinPath(kPosixPaths, "C:", "X"), "C:/X");  // a directory "C:"
  EXPECT_EQ(JoinPath(kWindowsPaths, "C:\\", "X"), "C:\\X");
  EXPECT_EQ(JoinPath(kWindowsPaths, "C:", "X"), "C:X");
  // Separators already in the directory stay as they are; only the added one is the written "\".
  EXPECT_EQ(JoinPath(kWindowsPaths, "C:/a", "X"), "C:/a\\X");
  // The share root here lacks its closing separator, so the join has to supply it.
  EXPECT_EQ(JoinPath(kWindowsPaths, "\\\\srv\\share", "X"), "\\\\srv\\share\\X");

  EXPECT_EQ(PathFrom(kPosixPaths, "/a", "/b/X"), "/b/X");
  EXPECT_EQ(PathFrom(kPosixPaths, "/a", "b/X"), "/a/b/X");
  // Without drives, "C:\X" has no root and is joined like any other name.
  EXPECT_EQ(PathFrom(kPosixPaths, "/a", "C:\\X"), "/a/C:\\X");
  EXPECT_EQ(PathFrom(kWindowsPaths, "C:\\a", "D:\\X"), "D:\\X");
  // The result keeps depending on the current drive; PathFrom does not resolve it against "C:\a".
  EXPECT_EQ(PathFrom(kWindowsPaths, "C:\\a", "\\X"), "\\X");
  EXPECT_EQ(PathFrom(kWindowsPaths, "C:\\a", "b\\X"), "C:\\a\\b\\X");
}

TEST(PathSyntax, WayDownFromTheRoot) {
  using Way = std::vector<std::string>;
  EXPECT_EQ(WayDown(kPosixPaths, "/a/b"), (Way{"/a", "/a/b"}));
  // A trailing separator makes the last directory appear twice, once without it and once as the
  // full path.
  EXPECT_EQ(WayDown(kPosixPaths, "/a/b/"), (Way{"/a", "/a/b", "/a/b/"}));
  // The root is listed only when it is the whole path, through the final step that adds `path`
  // itself.
  EXPECT_EQ(WayDown(kPosixPaths, "/"), (Way{"/"}));
  EXPECT_EQ(WayDown(kPosixPaths, "a/b"), (Way{"a", "a/b"}));
  EXPECT_EQ(WayDown(kPosixPaths, ""), Way{});
  EXPECT_EQ(WayDown(kWindowsPaths, "C:\\a\\b"), (Way{"C:\\a", "C:\\a\\b"}));
  // The 12 bytes of the share root are skipped and no separator follows "a", so a single entry
  // remains.
  EXPECT_EQ(WayDown(kWindowsPaths, "\\\\srv\\share\\a"), (Way{"\\\\srv\\share\\a"}));
}

TEST(PathSyntax, FromTheCurrentDirectory) {
  // `current` is a full path in each row, as the function requires. The rows with "\X" show that
  // the root comes from the current directory, be it a drive or a share, and "." shows that the
  // result then ends in a separator.
  const struct {
    const PathSyntax& syntax;
    const char* current;
    const char* path;
    const char* full;
  } cases[] = {
      {kPosixPaths, "/home/fido", "/srv/X", "/srv/X"},
      {kPosixPaths, "/home/fido", "a/X", "/home/fido/a/X"},
      {kPosixPaths, "/home/fido", ".", "/home/fido/"},
      {kPosixPaths, "/", "X", "/X"},
      {kPosixPaths, "/home", "", ""},
      {kWindowsPaths, "C:\\FIDO", "a\\X", "C:\\FIDO\\a\\X"},
      {kWindowsPaths, "C:\\FIDO", "D:\\X", "D:\\X"},
      {kWindowsPaths, "C:\\FIDO", "\\X", "C:\\X"},
      {kWindowsPaths, "\\\\srv\\share\\FIDO", "\\X", "\\\\srv\\share\\X"},
      {kWindowsPaths, "C:\\FIDO", "c:X", "C:\\FIDO\\X"},
      {kWindowsPaths, "C:\\FIDO", "D:X", "D:\\X"},
  };
  for (const auto& c : cases) {
    // The current directory is printed too, since the same path occurs in rows with different
    // ones.
    EXPECT_EQ(FromCurrentDirectory(c.syntax, c.current, c.path), c.full) << c.path << " from " << c.current;
  }
}

}  // namespace
}  // namespace welkor
