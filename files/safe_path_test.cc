#include "files/safe_path.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "files/input_file.h"
#include "files/report_file.h"
#include "files/testing/faulty_file_system.h"
#include "files/testing/memory_file_system.h"

namespace welkor {
namespace {

using testing::FaultyFileSystem;
using testing::MemoryFileSystem;
using Names = std::vector<std::string>;

// Runs `swap` once, just before a directory opened on the way is first
// asked about the entry `name`.
class SwappingFileSystem : public FaultyFileSystem {
 public:
  SwappingFileSystem(FileSystem& base, std::string name, std::function<void()> swap)
      : FaultyFileSystem(base), name_(std::move(name)), swap_(std::move(swap)) {}

  FileResult<FileStatus> LinkStatAt(int dirFd, const std::string& name) override {
    if (name == name_ && swap_) {
      swap_();
      swap_ = nullptr;
      swapped = true;
    }
    return FaultyFileSystem::LinkStatAt(dirFd, name);
  }

  bool swapped = false;

 private:
  std::string name_;
  std::function<void()> swap_;
};

// A directory on the way moved aside and replaced by another of the same
// name, after the walk opened it, changes nothing: the walk goes on in the
// directory it opened, and the file it reads or the directory it writes into
// is the one in there.
TEST(SafePath, TheWalkGoesOnInTheDirectoriesItOpened) {
  {
    MemoryFileSystem memory;
    memory.AddFile("/a/b/DATA.FIX", "judged");
    SwappingFileSystem fs(memory, "DATA.FIX", [&] {
      ASSERT_EQ(memory.Rename("/a/b", "/a/moved").error().code, 0);
      memory.AddFile("/a/b/DATA.FIX", "planted");
    });
    NameCache names(fs);
    FileResult<InputFile> file = InputFile::Open(names, "\\A\\B\\DATA.FIX");
    ASSERT_TRUE(file);
    EXPECT_TRUE(fs.swapped);
    std::string bytes(16, '\0');
    bytes.resize(*file->Read(bytes.data(), bytes.size()));
    EXPECT_EQ(bytes, "judged");
  }
  {
    MemoryFileSystem memory;
    memory.AddDirectory("/r/s");
    SwappingFileSystem fs(memory, "s", [&] {
      ASSERT_EQ(memory.Rename("/r", "/moved").error().code, 0);
      memory.AddDirectory("/r/s");
    });
    NameCache names(fs);
    FileResult<ReportFile> report = ReportFile::Create(names, "\\R\\S\\F0000001.TXT");
    ASSERT_TRUE(report);
    EXPECT_TRUE(fs.swapped);
    report->WriteLine("report");
    EXPECT_TRUE(report->Commit());
    EXPECT_EQ(memory.Contents("/moved/s/F0000001.TXT"), "report\r\n");
    EXPECT_EQ(memory.Names("/r/s"), Names{});
  }
}

}  // namespace
}  // namespace welkor
