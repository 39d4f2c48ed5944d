#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "files/report_file.h"
#include "files/testing/memory_file_system.h"

namespace welkor {
namespace {

using testing::MemoryFileSystem;

// A signal that ends the run removes the temporary files it knows of: none
// may come between creating one and making it known (POSIX: the signal mask
// holds them back).
TEST(ReportFile, NoSignalComesWhileATemporaryFileIsCreated) {
  class Watching : public MemoryFileSystem {
   public:
    std::vector<bool> held;
    FileResult<int> CreateExclusiveAt(int dirFd, const std::string& name, uint32_t mode) override {
      sigset_t mask;
      sigprocmask(SIG_BLOCK, nullptr, &mask);
      held.push_back(sigismember(&mask, SIGINT) && sigismember(&mask, SIGTERM) && sigismember(&mask, SIGHUP) &&
                     sigismember(&mask, SIGALRM) && sigismember(&mask, SIGXCPU));
      return MemoryFileSystem::CreateExclusiveAt(dirFd, name, mode);
    }
  } fs;
  fs.AddDirectory("/stats");
  NameCache names(fs);
  FileResult<ReportFile> report = ReportFile::Create(names, "C:\\STATS\\F0000001.TXT");
  ASSERT_TRUE(report);
  report->WriteLine("a line");
  ASSERT_TRUE(report->Commit());
  EXPECT_EQ(fs.held, (std::vector<bool>{true, true}));  // the directory's lock file, the report's
  sigset_t after;
  sigprocmask(SIG_BLOCK, nullptr, &after);
  EXPECT_FALSE(sigismember(&after, SIGINT));  // and they come again afterwards
}

}  // namespace
}  // namespace welkor
