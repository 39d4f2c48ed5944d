/*
 * Checks the error message, the line it lands on and its exit code, then the mapping from errno.
 */
#include "screen/runtime_error.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "screen/testing/fake_devices.h"

namespace welkor {
namespace {

using testing::RowText;
using testing::ToolkitOnMachine;

TEST(RuntimeError, OneLineWithTheNumberWhichIsTheExitCode) {
  ToolkitOnMachine m;
  GotoXY(m.console, 1, 3);
  Stop stop = RuntimeError(m.toolkit, 2);
  EXPECT_EQ(stop.exitCode, 2);
  // The 16th character, a blank, shows that nothing follows the number.
  EXPECT_EQ(RowText(m.console, 1, 3, 16), "Runtime error 2 ");

  ConsoleWrite(m.console, "; more");  // not at the start of a line: a new one
  stop = RuntimeError(m.toolkit, 5);
  EXPECT_EQ(stop.exitCode, 5);
  // Row 4, because the cursor stood behind the other text on row 3.
  EXPECT_EQ(RowText(m.console, 1, 4, 16), "Runtime error 5 ");
}

TEST(RuntimeError, DosNumbersFromErrno) {
  EXPECT_EQ(DosErrorFromErrno(ENOENT), 2);
  EXPECT_EQ(DosErrorFromErrno(ENOTDIR), 3);
  EXPECT_EQ(DosErrorFromErrno(ENAMETOOLONG), 3);
  EXPECT_EQ(DosErrorFromErrno(EMFILE), 4);
  EXPECT_EQ(DosErrorFromErrno(EACCES), 5);
  EXPECT_EQ(DosErrorFromErrno(EISDIR), 5);
  EXPECT_EQ(DosErrorFromErrno(EIO), 5);
  // 0 is no error in errno terms, yet it takes the default branch too.
  EXPECT_EQ(DosErrorFromErrno(0), 5);
}

}  // namespace
}  // namespace welkor
