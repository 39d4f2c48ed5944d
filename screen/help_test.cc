/*
 * Checks the start-up help-file hook from path expansion to the saved screen, with files in memory
 * and a toolkit on a fake machine. The first tests call ExpandPath and FileExists directly; the
 * later ones run InitHelp through HelpHook, which expands the name, tests for the file, opens it
 * and then saves the screen. A missing help file still leads to the save, while a failed open or a
 * failed save comes back as a Stop. Open descriptors are counted to show which files stay open.
 */
#include "screen/help.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "files/testing/faulty_file_system.h"
#include "files/testing/memory_file_system.h"
#include "screen/testing/fake_devices.h"

namespace welkor {
namespace {

using testing::MemoryFileSystem;
using testing::RowText;
using testing::ToolkitOnMachine;

// Changes only a to z, as ExpandPath does, so that expected names do not depend on the locale.
std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// On a POSIX host a drive prefix does not make a name absolute: "C:SysHelp.Hlp" still goes below
// the current directory. Surplus ".." parts stop at the root, so four of them from "/fido" give
// "/H".
TEST(Help, ExpandPath) {
  const struct {
    const char* name;
    const char* directory;
    const char* path;
  } cases[] = {
      {"SysHelp.Hlp", "/home/fido/work", "/HOME/FIDO/WORK/SYSHELP.HLP"},
      {"SysHelp.Hlp", "/", "/SYSHELP.HLP"},
      {"C:SysHelp.Hlp", "/fido", "/FIDO/SYSHELP.HLP"},
      {"c:\\Help\\Sys.hlp", "/fido", "/HELP/SYS.HLP"},
      {"/etc/./x/../Help.Hlp", "/fido", "/ETC/HELP.HLP"},
      {"..\\other\\.\\h.hlp", "/fido/work/", "/FIDO/OTHER/H.HLP"},
      {"../../../../h", "/fido", "/H"},
      {"sub//h\xe4.hlp", "/fido", "/FIDO/SUB/H\xe4.HLP"},  // only a to z change
      {"SysHelp.Hlp", "", "SYSHELP.HLP"},                   // no current directory known
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExpandPath(c.name, c.directory, kPosixPaths), c.path) << c.name << " in " << c.directory;
  }
  // The full path would have 1 + 90 + 12 = 103 characters; the cut to 79 leaves the slash and 78
  // letters, and the file name is lost.
  const std::string deep = "/" + std::string(90, 'd');
  EXPECT_EQ(ExpandPath("SysHelp.Hlp", deep, kPosixPaths), "/" + std::string(78, 'D'));
  // A host with drives keeps them and writes its own separator.
  EXPECT_EQ(ExpandPath("SysHelp.Hlp", "C:\\Fido", kWindowsPaths), "C:\\FIDO\\SYSHELP.HLP");
  // An absolute name keeps its own drive, D:, and takes nothing from the current directory on C:.
  EXPECT_EQ(ExpandPath("d:/help/../Sys.hlp", "C:\\Fido", kWindowsPaths), "D:\\SYS.HLP");
  EXPECT_EQ(ExpandPath("SysHelp.Hlp", "\\\\srv\\share\\fido", kWindowsPaths), "\\\\SRV\\SHARE\\FIDO\\SYSHELP.HLP");
}

TEST(Help, FileExistsOnlyForFilesOpenForReadingAndWriting) {
  // User 0 passes ordinary permission checks, so the 0444 file is refused there only if the
  // owner's write bit itself is examined.
  for (uint32_t user : {1000u, 0u}) {
    MemoryFileSystem files;
    files.user = user;
    files.SetOwner("/", user, user);
    files.AddFile("/fido/present.dat", "x");
    files.AddFile("/fido/readonly.dat", "x", 0444);
    files.AddDirectory("/fido/folder");
    EXPECT_TRUE(FileExists(files, "/fido/present.dat"));
    // ExpandPath returns upper-case names, so the lookup has to ignore case for the hook to find a
    // lower-case file.
    EXPECT_TRUE(FileExists(files, "/FIDO/PRESENT.DAT"));
    EXPECT_FALSE(FileExists(files, "/fido/readonly.dat"));  // also for root
    EXPECT_FALSE(FileExists(files, "/fido/folder"));
    EXPECT_FALSE(FileExists(files, "/fido/missing.dat"));
    EXPECT_FALSE(FileExists(files, ""));
    EXPECT_EQ(files.OpenDescriptors(), 0);
  }
}

TEST(Help, FileExistsUsesTheFirst79Characters) {
  MemoryFileSystem files;
  // 6 + 73 characters make exactly 79: a longer name is cut back to this file, while one of 78
  // names another.
  const std::string name = "/fido/" + std::string(73, 'f');
  files.AddFile(name, "");
  EXPECT_TRUE(FileExists(files, name));
  EXPECT_TRUE(FileExists(files, name + "tail"));
  EXPECT_FALSE(FileExists(files, name.substr(0, 78)));
}

// The help hook on a toolkit whose files are in memory, run in "/fido/work".
struct HelpHook {
  ToolkitOnMachine m;
  HelpHook() { m.toolkit.help.currentDirectory = "/fido/work"; }
  MaybeStop Init() { return InitHelp(m.toolkit); }
};

TEST(Help, WithoutTheFileNothingOpensAndTheScreenIsStillSaved) {
  HelpHook h;
  h.m.files.AddFile("/fido/work/SysHelp.Hlp.bak", "x");
  h.m.files.AddFile("/fido/SysHelp.Hlp", "not in the current directory");
  // A small window first, so that the full-screen check below shows that the hook has changed it.
  SetWindow(h.m.toolkit, 5, 5, 20, 10);
  const ScreenBuffer before = h.m.console.buffer;
  EXPECT_FALSE(h.Init());
  EXPECT_EQ(h.m.toolkit.help.helpFile, nullptr);
  EXPECT_EQ(h.m.toolkit.help.helpFileName, "/FIDO/WORK/SYSHELP.HLP");
  EXPECT_EQ(h.m.toolkit.saves.depth, 1);
  EXPECT_EQ(*h.m.toolkit.saves.levels[0].block, before);
  EXPECT_EQ(h.m.console.buffer, before);  // nothing shown
  EXPECT_EQ(h.m.console.window.left, 1);  // the full-screen window
  EXPECT_EQ(h.m.console.window.bottom, 25);
}

TEST(Help, PresentFileIsOpenedAndLeftOpen) {
  // The length 12 is given because the leading zero byte would otherwise end the string. An empty
  // file must open just as well.
  for (const std::string& bytes : {std::string("\x00\xff not text\x1a", 12), std::string()}) {
    HelpHook h;
    h.m.files.AddFile("/fido/work/syshelp.hlp", bytes);
    EXPECT_FALSE(h.Init());
    EXPECT_NE(h.m.toolkit.help.helpFile, nullptr);
    // The existence test has closed its own descriptor; the one left belongs to helpFile.
    EXPECT_EQ(h.m.files.OpenDescriptors(), 1);
    EXPECT_EQ(h.m.toolkit.saves.depth, 1);
    EXPECT_EQ(RowText(h.m.console, 1, 1, 80), std::string(80, ' '));
  }
}

TEST(Help, ReadOnlyFileOrDirectoryCountsAsMissing) {
  for (bool directory : {false, true}) {
    HelpHook h;
    if (directory) {
      h.m.files.AddDirectory("/fido/work/SYSHELP.HLP");
    } else {
      h.m.files.AddFile("/fido/work/SysHelp.Hlp", "help", 0444);
    }
    EXPECT_FALSE(h.Init());
    EXPECT_EQ(h.m.toolkit.help.helpFile, nullptr);
    EXPECT_EQ(h.m.files.OpenDescriptors(), 0);
    EXPECT_EQ(h.m.toolkit.saves.depth, 1);
  }
}

TEST(Help, FullPathOver79CharactersIsCutAndNotFound) {
  HelpHook h;
  // The loop stops at 5 + 6 * 13 = 83 characters, so the cut at 79 falls inside the last
  // directory's name.
  std::string deep = "/fido";
  while (deep.size() < 75) deep += "/subdirectory";
  h.m.files.AddFile(deep + "/SysHelp.Hlp", "help");
  h.m.toolkit.help.currentDirectory = deep;
  EXPECT_FALSE(h.Init());
  EXPECT_EQ(h.m.toolkit.help.helpFileName.size(), 79u);
  EXPECT_EQ(h.m.toolkit.help.helpFileName, Upper(deep + "/SysHelp.Hlp").substr(0, 79));
  EXPECT_EQ(h.m.toolkit.help.helpFile, nullptr);
  EXPECT_EQ(h.m.toolkit.saves.depth, 1);
}

// The test for existence passes, then the open for reading fails: a fatal
// I/O error with DOS's number for the failure.
TEST(Help, AFailingOpenAfterTheTestIsFatal) {
  const struct {
    int error;
    int exitCode;
    const char* line;
  } cases[] = {{EMFILE, 4, "Runtime error 4 "}, {EIO, 5, "Runtime error 5 "}, {ENOENT, 2, "Runtime error 2 "}};
  for (const auto& c : cases) {
    HelpHook h;
    h.m.files.AddFile("/fido/work/SysHelp.Hlp", "help");
    testing::FaultyFileSystem faulty(h.m.files);
    // Only opens are counted, so other file operations do not shift the fault away from the second
    // open.
    faulty.counted = {testing::FileOperation::Open, testing::FileOperation::OpenAt};
    faulty.fault = {2, c.error};  // the first open is the test's
    h.m.toolkit.help.fileSystem = &faulty;
    const MaybeStop stop = h.Init();
    ASSERT_TRUE(stop) << c.error;
    EXPECT_EQ(stop->exitCode, c.exitCode);
    EXPECT_EQ(RowText(h.m.console, 1, 1, 16), c.line);
    EXPECT_EQ(h.m.toolkit.help.helpFile, nullptr);
    EXPECT_EQ(h.m.files.OpenDescriptors(), 0);
  }
}

TEST(Help, HeapGuardOnTheStartScreenSaveEndsTheProgram) {
  HelpHook h;
  // Too little for the screen's copy: the save ends with exit code 0, unlike the runtime errors
  // above, and adds no level to the stack.
  h.m.machine.largestFreeBlock = 100;
  const MaybeStop stop = h.Init();
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->exitCode, 0);
  EXPECT_EQ(h.m.toolkit.saves.depth, 0);
}

}  // namespace
}  // namespace welkor
