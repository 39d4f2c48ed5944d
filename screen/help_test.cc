#include "screen/help.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "host/posix_file_system.h"
#include "screen/runtime_error.h"
#include "screen/testing/fake_devices.h"
#include "tests/testing/temp_dir.h"

namespace welkor {
namespace {

using testing::ScreenText;
using testing::TempDir;
using testing::ToolkitOnMachine;
using testing::WriteWholeFile;

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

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
    EXPECT_EQ(ExpandPath(c.name, c.directory), c.path) << c.name << " in " << c.directory;
  }
  const std::string deep = "/" + std::string(90, 'd');
  EXPECT_EQ(ExpandPath("SysHelp.Hlp", deep), "/" + std::string(78, 'D'));
}

TEST(Help, FileExistsOnlyForFilesOpenForReadingAndWriting) {
  TempDir dir;
  WriteWholeFile(dir / "present.dat", "x");
  WriteWholeFile(dir / "readonly.dat", "x");
  std::filesystem::permissions(dir / "readonly.dat", std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  std::filesystem::create_directory(dir / "folder");

  EXPECT_TRUE(FileExists(HostFileSystem(), (dir / "present.dat").string()));
  EXPECT_TRUE(FileExists(HostFileSystem(), Upper((dir / "present.dat").string())));
  EXPECT_FALSE(FileExists(HostFileSystem(), (dir / "readonly.dat").string()));  // also for root
  EXPECT_FALSE(FileExists(HostFileSystem(), (dir / "folder").string()));
  EXPECT_FALSE(FileExists(HostFileSystem(), (dir / "missing.dat").string()));
  EXPECT_FALSE(FileExists(HostFileSystem(), ""));
}

TEST(Help, FileExistsUsesTheFirst79Characters) {
  TempDir dir;
  const std::string base = dir.path().string() + "/";
  if (base.size() >= 70) GTEST_SKIP() << "temporary directory too deep for this case";
  const std::string name = base + std::string(79 - base.size(), 'f');
  WriteWholeFile(name, "");
  EXPECT_TRUE(FileExists(HostFileSystem(), name));
  EXPECT_TRUE(FileExists(HostFileSystem(), name + "tail"));
  EXPECT_FALSE(FileExists(HostFileSystem(), name.substr(0, 78)));
}

// The help hook in a directory prepared by the test.
struct HelpHook {
  TempDir dir;
  ToolkitOnMachine m;
  HelpHook() { m.toolkit.help.currentDirectory = dir.path().string(); }
  MaybeStop Init() { return InitHelp(m.toolkit); }
};

TEST(Help, WithoutTheFileNothingOpensAndTheScreenIsStillSaved) {
  HelpHook h;
  WriteWholeFile(h.dir / "SysHelp.Hlp.bak", "x");
  SetWindow(h.m.toolkit, 5, 5, 20, 10);
  const ScreenBuffer before = h.m.console.buffer;
  EXPECT_FALSE(h.Init());
  EXPECT_EQ(h.m.toolkit.help.helpFile, nullptr);
  EXPECT_EQ(h.m.toolkit.help.helpFileName, Upper(h.dir.path().string()) + "/SYSHELP.HLP");
  EXPECT_EQ(h.m.toolkit.saves.depth, 1);
  EXPECT_EQ(*h.m.toolkit.saves.levels[0].block, before);
  EXPECT_EQ(h.m.console.buffer, before);  // nothing shown
  EXPECT_EQ(h.m.console.window.left, 1);  // the full-screen window
  EXPECT_EQ(h.m.console.window.bottom, 25);
}

TEST(Help, PresentFileIsOpenedAndLeftOpen) {
  HelpHook h;
  WriteWholeFile(h.dir / "syshelp.hlp", std::string("\x00\xff not text\x1a", 12));
  EXPECT_FALSE(h.Init());
  EXPECT_NE(h.m.toolkit.help.helpFile, nullptr);
  EXPECT_EQ(h.m.toolkit.saves.depth, 1);
  EXPECT_EQ(ScreenText(h.m.console, 1, 1, 80), std::string(80, ' '));
}

TEST(Help, EmptyFileIsOpenedToo) {
  HelpHook h;
  WriteWholeFile(h.dir / "SysHelp.Hlp", "");
  EXPECT_FALSE(h.Init());
  EXPECT_NE(h.m.toolkit.help.helpFile, nullptr);
}

TEST(Help, ReadOnlyFileOrDirectoryCountsAsMissing) {
  {
    HelpHook h;
    WriteWholeFile(h.dir / "SysHelp.Hlp", "help");
    std::filesystem::permissions(h.dir / "SysHelp.Hlp", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    EXPECT_FALSE(h.Init());
    EXPECT_EQ(h.m.toolkit.help.helpFile, nullptr);
    EXPECT_EQ(h.m.toolkit.saves.depth, 1);
  }
  {
    HelpHook h;
    std::filesystem::create_directory(h.dir / "SYSHELP.HLP");
    EXPECT_FALSE(h.Init());
    EXPECT_EQ(h.m.toolkit.help.helpFile, nullptr);
    EXPECT_EQ(h.m.toolkit.saves.depth, 1);
  }
}

TEST(Help, FullPathOver79CharactersIsCutAndNotFound) {
  HelpHook h;
  std::filesystem::path deep = h.dir.path();
  while (deep.string().size() < 75) deep /= "subdirectory";
  std::filesystem::create_directories(deep);
  WriteWholeFile(deep / "SysHelp.Hlp", "help");
  h.m.toolkit.help.currentDirectory = deep.string();
  EXPECT_FALSE(h.Init());
  EXPECT_EQ(h.m.toolkit.help.helpFileName.size(), 79u);
  EXPECT_EQ(h.m.toolkit.help.helpFileName, Upper((deep / "SysHelp.Hlp").string()).substr(0, 79));
  EXPECT_EQ(h.m.toolkit.help.helpFile, nullptr);
  EXPECT_EQ(h.m.toolkit.saves.depth, 1);
}

TEST(Help, HeapGuardOnTheStartScreenSaveEndsTheProgram) {
  HelpHook h;
  h.m.machine.largestFreeBlock = 100;
  const MaybeStop stop = h.Init();
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->exitCode, 0);
  EXPECT_EQ(h.m.toolkit.saves.depth, 0);
}

TEST(RuntimeError, OneLineWithTheNumberWhichIsTheExitCode) {
  ToolkitOnMachine m;
  GotoXY(m.console, 1, 3);
  Stop stop = RuntimeError(m.toolkit, 2);
  EXPECT_EQ(stop.exitCode, 2);
  EXPECT_EQ(ScreenText(m.console, 1, 3, 16), "Runtime error 2 ");

  ConsoleWrite(m.console, "; more");  // not at the start of a line: a new one
  stop = RuntimeError(m.toolkit, 5);
  EXPECT_EQ(stop.exitCode, 5);
  EXPECT_EQ(ScreenText(m.console, 1, 4, 16), "Runtime error 5 ");
}

TEST(RuntimeError, DosNumbersFromErrno) {
  EXPECT_EQ(DosErrorFromErrno(ENOENT), 2);
  EXPECT_EQ(DosErrorFromErrno(ENOTDIR), 3);
  EXPECT_EQ(DosErrorFromErrno(ENAMETOOLONG), 3);
  EXPECT_EQ(DosErrorFromErrno(EMFILE), 4);
  EXPECT_EQ(DosErrorFromErrno(EACCES), 5);
  EXPECT_EQ(DosErrorFromErrno(EISDIR), 5);
  EXPECT_EQ(DosErrorFromErrno(EIO), 5);
  EXPECT_EQ(DosErrorFromErrno(0), 5);
}

}  // namespace
}  // namespace welkor
