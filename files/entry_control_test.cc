#include "files/entry_control.h"

#include <gtest/gtest.h>

#include "files/input_file.h"
#include "files/name_cache.h"
#include "files/report_file.h"
#include "files/retrying_file_system.h"
#include "files/safe_path.h"
#include "files/testing/faulty_file_system.h"
#include "files/testing/memory_file_system.h"

namespace welkor {
namespace {

using testing::MemoryFileSystem;

constexpr uint32_t kRuleRoot = 0, kRuleSysop = 4300, kRuleOther = 4301, kRuleThird = 4302, kRuleTeam = 4310;

FileStatus RuleDir(uint32_t owner, uint32_t mode, uint32_t group = 0) {
  FileStatus status;
  status.kind = FileKind::Directory;
  status.owner = owner;
  status.group = group;
  status.mode = mode;
  return status;
}

FileStatus RuleEntry(uint32_t owner, FileKind kind = FileKind::Regular) {
  FileStatus status;
  status.kind = kind;
  status.owner = owner;
  status.mode = 0644;
  return status;
}

TEST(EntryControl, WhoControlsAnEntryAndAsWhomItIsTaken) {
  const Identity root{kRuleRoot, 0, {}};
  const Identity sysop{kRuleSysop, kRuleSysop, {kRuleTeam}};
  const struct {
    const char* what;
    Identity actor;
    bool maySwitch;
    FileStatus dir, entry;
    bool taken;
    uint32_t actAs;
  } cases[] = {
      {"the sysop's own directory", sysop, false, RuleDir(kRuleSysop, 0755), RuleEntry(kRuleOther), true, kRuleSysop},
      {"root in the sysop's directory works as the sysop", root, true, RuleDir(kRuleSysop, 0700), RuleEntry(kRuleRoot), true, kRuleSysop},
      {"root's own directory", root, true, RuleDir(kRuleRoot, 0755), RuleEntry(kRuleSysop), true, kRuleRoot},
      {"root's directory read by the sysop", sysop, false, RuleDir(kRuleRoot, 0755), RuleEntry(kRuleOther), true, kRuleSysop},
      {"a third user's directory: only their own", sysop, false, RuleDir(kRuleOther, 0755), RuleEntry(kRuleOther), true, kRuleSysop},
      {"a third user's directory: not another's file", sysop, false, RuleDir(kRuleOther, 0755), RuleEntry(kRuleThird), false, 0},
      {"a third user's directory: not the runner's file", sysop, false, RuleDir(kRuleOther, 0755), RuleEntry(kRuleSysop), false, 0},
      {"root without the right to switch", root, false, RuleDir(kRuleOther, 0755), RuleEntry(kRuleRoot), false, 0},
      {"/tmp: a user's own directory", root, true, RuleDir(kRuleRoot, 01777), RuleEntry(kRuleSysop, FileKind::Directory), true,
       kRuleSysop},
      {"/tmp: a user's file is no one's", root, true, RuleDir(kRuleRoot, 01777), RuleEntry(kRuleSysop), false, 0},
      {"/tmp: root's own file", root, true, RuleDir(kRuleRoot, 01777), RuleEntry(kRuleRoot), true, kRuleRoot},
      {"the sysop's sticky directory: their file", root, true, RuleDir(kRuleSysop, 01777), RuleEntry(kRuleSysop), true, kRuleSysop},
      {"the sysop's sticky directory: a stranger's", sysop, false, RuleDir(kRuleSysop, 01777), RuleEntry(kRuleOther), false, 0},
      {"the sysop's sticky directory: a stranger's, for root", root, true, RuleDir(kRuleSysop, 01777), RuleEntry(kRuleOther), false,
       0},
      {"a team directory: the sysop's own", sysop, false, RuleDir(kRuleRoot, 02775, kRuleTeam), RuleEntry(kRuleSysop), true, kRuleSysop},
      {"a team directory: a member's", sysop, false, RuleDir(kRuleRoot, 02775, kRuleTeam), RuleEntry(kRuleOther), false, 0},
      {"a team directory: nothing for root", root, true, RuleDir(kRuleRoot, 02775, kRuleTeam), RuleEntry(kRuleRoot), false, 0},
      {"a team directory the sysop may not write", sysop, false, RuleDir(kRuleRoot, 0775, kRuleThird), RuleEntry(kRuleSysop), false, 0},
      {"world-writable without the sticky bit", sysop, false, RuleDir(kRuleOther, 0777), RuleEntry(kRuleSysop), true, kRuleSysop},
      {"world-writable: another's", sysop, false, RuleDir(kRuleSysop, 0777), RuleEntry(kRuleOther), false, 0},
  };
  for (const auto& c : cases) {
    const Verdict verdict = Judge(c.actor, c.maySwitch, c.dir, c.entry);
    EXPECT_EQ(verdict.taken, c.taken) << c.what;
    if (c.taken) {
      EXPECT_EQ(verdict.actAs, c.actAs) << c.what;
    }
  }
  // A third user's link leads only to that user's own.
  EXPECT_EQ(Judge(sysop, false, RuleDir(kRuleOther, 0755), RuleEntry(kRuleOther, FileKind::SymbolicLink)).leadsOnlyToOwnOf, kRuleOther);
  EXPECT_FALSE(Judge(root, true, RuleDir(kRuleOther, 0755), RuleEntry(kRuleOther, FileKind::SymbolicLink)).leadsOnlyToOwnOf);
}

TEST(EntryControl, WorkerAndWritersOfADirectory) {
  const Identity root{kRuleRoot, 0, {}};
  EXPECT_EQ(WorkerIn(root, true, RuleDir(kRuleSysop, 0700)), kRuleSysop);
  EXPECT_EQ(WorkerIn(root, false, RuleDir(kRuleSysop, 0700)), kRuleRoot);
  EXPECT_EQ(WorkerIn(root, true, RuleDir(kRuleSysop, 01777)), kRuleRoot);  // each entry has its own
  EXPECT_EQ(OtherWritersText(RuleDir(kRuleRoot, 02775, 4711)), "its group 4711");
  EXPECT_EQ(OtherWritersText(RuleDir(kRuleRoot, 0777, 4711)), "its group 4711 and every user");
  EXPECT_EQ(OtherWritersText(RuleDir(kRuleRoot, 01703, 4711)), "every user");
  // With an ACL the group bits are its mask: the writers are its entries.
  using Acl = FileSystem::AclWriters;
  EXPECT_EQ(OtherWritersText(RuleDir(kRuleRoot, 0775, 4711), Acl{true, false, {4712}, {}}), "user 4712");
  EXPECT_EQ(OtherWritersText(RuleDir(kRuleRoot, 0777, 4711), Acl{true, true, {4712}, {4713}}),
            "user 4712, its group 4711, group 4713 and every user");
  EXPECT_EQ(OtherWritersText(RuleDir(kRuleRoot, 0775, 4711), Acl{true, false, {}, {}}), "the users its ACL names");
}

// Root's run reads and writes in the sysop's directories as the sysop, and
// goes back to its own identity after each operation.
TEST(EntryControl, RootWorksAsTheUserWhoControlsTheDirectory) {
  MemoryFileSystem fs;
  fs.SetOwner("/", kRuleRoot, kRuleRoot);
  fs.AddDirectory("/home/sysop/allfix", 0700);
  fs.SetOwner("/home", kRuleRoot, kRuleRoot);
  fs.SetOwner("/home/sysop", kRuleSysop, kRuleSysop);
  fs.SetOwner("/home/sysop/allfix", kRuleSysop, kRuleSysop);
  fs.AddFile("/home/sysop/allfix/GRPFILE.IDX", "the sysop's", 0640);
  fs.SetOwner("/home/sysop/allfix/GRPFILE.IDX", kRuleSysop, kRuleSysop);
  fs.AddFile("/home/sysop/allfix/SETUP.FIX", "root's", 0600);
  fs.SetOwner("/home/sysop/allfix/SETUP.FIX", kRuleRoot, kRuleRoot);  // put there by the sysop
  fs.user = kRuleRoot;
  fs.group = kRuleRoot;
  NameCache names(fs);
  FileResult<InputFile> own = InputFile::Open(names, "\\HOME\\SYSOP\\ALLFIX\\GRPFILE.IDX");
  ASSERT_TRUE(own);
  EXPECT_EQ(fs.UserId(), kRuleRoot);
  ASSERT_FALSE(fs.switchedTo.empty());
  EXPECT_EQ(fs.switchedTo.back(), kRuleSysop);
  EXPECT_EQ(fs.user, kRuleRoot);  // back to its own

  // Root's file, which the sysop may not read, is refused, not taken for
  // absent.
  FileResult<InputFile> roots = InputFile::Open(names, "\\HOME\\SYSOP\\ALLFIX\\SETUP.FIX");
  ASSERT_FALSE(roots);
  EXPECT_EQ(roots.error().kind, FileErrorKind::Unsafe);
  EXPECT_NE(roots.error().detail.find("SETUP.FIX: Permission denied to user 4300"), std::string::npos)
      << roots.error().detail;

  // A report there is the sysop's.
  fs.AddDirectory("/home/sysop/stats", 0755);
  fs.SetOwner("/home/sysop/stats", kRuleSysop, kRuleSysop);
  FileResult<ReportFile> report = ReportFile::Create(names, "\\HOME\\SYSOP\\STATS\\F0000001.TXT");
  ASSERT_TRUE(report);
  report->WriteLine("x");
  ASSERT_TRUE(report->Commit());
  EXPECT_EQ(fs.Status("/home/sysop/stats/F0000001.TXT")->owner, kRuleSysop);
  EXPECT_EQ(fs.Names("/home/sysop/stats"), std::vector<std::string>{"F0000001.TXT"});
  EXPECT_EQ(fs.user, kRuleRoot);
}

// Directories on the way are judged too: root's directory moved by a group
// member into the place of the Allfix directory, in a directory the group
// may write, is not read, and the refusal names who may write there.
TEST(EntryControl, DirectoriesOnTheWayAreJudged) {
  MemoryFileSystem fs;
  fs.SetOwner("/", kRuleRoot, kRuleRoot);
  fs.AddDirectory("/srv/team/allfix", 0700);
  fs.SetOwner("/srv", kRuleRoot, kRuleRoot);
  fs.SetOwner("/srv/team", kRuleRoot, 4711);
  fs.SetMode("/srv/team", 02775);
  fs.SetOwner("/srv/team/allfix", kRuleRoot, kRuleRoot);
  fs.AddFile("/srv/team/allfix/GRPFILE.IDX", "secret", 0600);
  fs.SetOwner("/srv/team/allfix/GRPFILE.IDX", kRuleRoot, kRuleRoot);
  fs.user = kRuleRoot;
  NameCache names(fs);
  FileResult<InputFile> file = InputFile::Open(names, "\\SRV\\TEAM\\ALLFIX\\GRPFILE.IDX");
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error().kind, FileErrorKind::Unsafe);
  // (Root's name as the host gives it, or "user 0" where it gives none.)
  const std::string& why = file.error().detail;
  EXPECT_EQ(why.rfind("/srv/team/allfix is a directory of ", 0), 0u) << why;
  EXPECT_NE(why.find(" in /srv/team, which belongs to "), std::string::npos) << why;
  EXPECT_NE(why.find(" and which its group 4711 may also write: not used"), std::string::npos) << why;
  // Nor is a report written there as root.
  FileResult<ReportDirectory> reports = ReportDirectory::Open(names, "\\SRV\\TEAM\\F0000001.TXT");
  ASSERT_FALSE(reports);
  EXPECT_EQ(reports.error().kind, FileErrorKind::Unsafe);
  EXPECT_EQ(fs.Names("/srv/team"), std::vector<std::string>{"allfix"});
}

// A directory of root's in the sysop's home was put there by root: the
// sysop cannot move a directory they may not write. Root's run works there
// as root, and keeps the owner and mode of the sysop's older reports.
TEST(EntryControl, RootsDirectoryInTheSysopsHomeIsRoots) {
  MemoryFileSystem fs;
  fs.SetOwner("/", kRuleRoot, kRuleRoot);
  fs.AddDirectory("/home/sysop/kept", 0755);
  fs.SetOwner("/home", kRuleRoot, kRuleRoot);
  fs.SetOwner("/home/sysop", kRuleSysop, kRuleSysop);
  fs.SetMode("/home/sysop", 0700);
  fs.SetOwner("/home/sysop/kept", kRuleRoot, kRuleRoot);
  fs.AddFile("/home/sysop/kept/F0000001.TXT", "older", 0640);
  fs.SetOwner("/home/sysop/kept/F0000001.TXT", kRuleSysop, kRuleSysop);
  fs.user = kRuleRoot;
  fs.group = kRuleRoot;
  NameCache names(fs);
  FileResult<ReportFile> report = ReportFile::Create(names, "\\HOME\\SYSOP\\KEPT\\F0000001.TXT");
  ASSERT_TRUE(report) << report.error().detail;
  report->WriteLine("new");
  ASSERT_TRUE(report->Commit());
  const FileStatus status = *fs.Status("/home/sysop/kept/F0000001.TXT");
  EXPECT_EQ(status.owner, kRuleSysop);
  EXPECT_EQ(status.mode, 0640u);
  EXPECT_EQ(fs.Contents("/home/sysop/kept/F0000001.TXT"), "new\r\n");

  // One the sysop may write could have been moved there by them: what is
  // below it is worked on as the sysop.
  fs.SetMode("/home/sysop/kept", 0777);
  fs.SetMode("/home/sysop/kept/F0000001.TXT", 0600);
  fs.SetOwner("/home/sysop/kept/F0000001.TXT", kRuleRoot, kRuleRoot);
  FileResult<InputFile> file = InputFile::Open(names, "\\HOME\\SYSOP\\KEPT\\F0000001.TXT");
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error().kind, FileErrorKind::Unsafe);
}

// The host's own link protections (fs.protected_symlinks) may refuse root a
// look by path through another user's link in a sticky directory: the
// refusal is still the rule's, with its reason, whatever they are set to.
TEST(EntryControl, TheRuleDecidesWhateverTheHostsLinkProtections) {
  MemoryFileSystem memory;
  memory.SetOwner("/", kRuleRoot, kRuleRoot);
  memory.AddDirectory("/STICKY", 01777);
  memory.SetOwner("/STICKY", kRuleRoot, kRuleRoot);
  memory.AddDirectory("/secret", 0700);
  memory.SetOwner("/secret", kRuleRoot, kRuleRoot);
  memory.AddSymlink("/STICKY/REPORTS", "/secret");
  memory.SetOwner("/STICKY/REPORTS", kRuleOther, kRuleOther);
  memory.user = kRuleRoot;
  for (const bool protectedLinks : {false, true}) {
    testing::FaultyFileSystem fs(memory);
    if (protectedLinks) {
      fs.counted = {testing::FileOperation::Stat, testing::FileOperation::LinkStat};
      fs.fault = {1, EACCES, false, true};
    }
    NameCache names(fs);
    FileResult<ReportDirectory> reports = ReportDirectory::Open(names, "\\STICKY\\REPORTS\\F0000001.TXT");
    ASSERT_FALSE(reports) << protectedLinks;
    EXPECT_EQ(reports.error().kind, FileErrorKind::Unsafe) << protectedLinks;
    EXPECT_EQ(reports.error().detail.rfind("/STICKY/REPORTS is a symbolic link of user 4301 in /STICKY", 0), 0u)
        << reports.error().detail;
  }
  EXPECT_EQ(memory.Names("/secret"), std::vector<std::string>{});
}

// In the sysop's sticky directory, a stranger's GRPFILE.IDX beside the
// sysop's grpfile.idx is no one's to give: its exact spelling does not make
// it the sysop's file; it is refused, for the sysop's run and for root's.
TEST(EntryControl, AStrangersSpellingInAStickyDirectoryIsRefused) {
  for (const uint32_t runner : {kRuleSysop, kRuleRoot}) {
    MemoryFileSystem fs;
    fs.SetOwner("/", kRuleRoot, kRuleRoot);
    fs.AddDirectory("/allfix", 01777);
    fs.SetOwner("/allfix", kRuleSysop, kRuleSysop);
    fs.AddFile("/allfix/grpfile.idx", "the sysop's");
    fs.SetOwner("/allfix/grpfile.idx", kRuleSysop, kRuleSysop);
    fs.AddFile("/allfix/GRPFILE.IDX", "the stranger's");
    fs.SetOwner("/allfix/GRPFILE.IDX", kRuleOther, kRuleOther);
    fs.user = runner;
    NameCache names(fs);
    FileResult<InputFile> file = InputFile::Open(names, "\\ALLFIX\\GRPFILE.IDX");
    ASSERT_FALSE(file) << runner;
    EXPECT_EQ(file.error().kind, FileErrorKind::Unsafe) << runner;
    EXPECT_EQ(file.error().detail.rfind("/allfix/GRPFILE.IDX is a file of user 4301 in /allfix", 0), 0u)
        << file.error().detail;
    // Without the stranger's, the sysop's own is read.
    fs.Remove("/allfix/GRPFILE.IDX");
    EXPECT_TRUE(InputFile::Open(names, "\\ALLFIX\\GRPFILE.IDX")) << runner;
  }
}

// The switch nests, also through different wrappers of one file system:
// an inner guard gives back what the outer one took, and the last one the
// process's own identity.
TEST(EntryControl, IdentitySwitchesNestAndComeBack) {
  MemoryFileSystem memory;
  memory.user = kRuleRoot;
  memory.group = kRuleRoot;
  RetryingFileSystem one(memory);
  RetryingFileSystem other(memory);
  const IdentityRef sysop = std::make_shared<const Identity>(Identity{kRuleSysop, kRuleSysop, {}});
  const IdentityRef third = std::make_shared<const Identity>(Identity{kRuleThird, kRuleThird, {}});
  {
    const ActingAs outer(one, sysop);
    ASSERT_TRUE(outer.ok());
    EXPECT_EQ(memory.user, kRuleSysop);
    {
      const ActingAs same(other, sysop);
      EXPECT_EQ(memory.user, kRuleSysop);
      const ActingAs inner(other, third);
      EXPECT_EQ(memory.user, kRuleThird);
    }
    EXPECT_EQ(memory.user, kRuleSysop);
    {
      const ActingAs own(other, nullptr);
      EXPECT_EQ(memory.user, kRuleRoot);
    }
    EXPECT_EQ(memory.user, kRuleSysop);
  }
  EXPECT_EQ(memory.user, kRuleRoot);
  EXPECT_EQ(memory.UserId(), kRuleRoot);
}

// ".." is the directory the walk came from, not the one the name gives
// now; a link's ".." is taken from the way to the link.
TEST(EntryControl, DotDotComesFromTheWay) {
  MemoryFileSystem fs;
  fs.AddDirectory("/a/b/c");
  fs.AddFile("/a/b/x.dat", "b's");
  fs.AddFile("/x.dat", "the root's");
  fs.AddSymlink("/a/b/c/up", "../x.dat");
  NameCache names(fs);
  FileResult<FollowedPath> followed = FollowSafely(names, "/a/b/c/up");
  ASSERT_TRUE(followed);
  EXPECT_EQ(followed->path, "/a/b/x.dat");
  FileResult<FollowedPath> above = FollowSafely(names, "/a/../../../x.dat");
  ASSERT_TRUE(above);
  EXPECT_EQ(above->path, "/x.dat");
}

// Another member's lock file in a team directory is refused at once, never
// waited for: no member can hold the directory against the others.
TEST(EntryControl, AnotherMembersLockInATeamDirectoryIsRefused) {
  MemoryFileSystem fs;
  fs.SetOwner("/", kRuleRoot, kRuleRoot);
  fs.AddDirectory("/team", 02775);
  fs.SetOwner("/team", kRuleRoot, kRuleTeam);
  fs.AddFile("/team/.welkor.lock", "");
  fs.SetOwner("/team/.welkor.lock", kRuleOther, kRuleTeam);
  fs.user = kRuleSysop;
  fs.group = kRuleTeam;
  NameCache names(fs);
  FileResult<ReportDirectory> directory = ReportDirectory::Open(names, "\\TEAM\\F0000001.TXT", 60000);
  ASSERT_FALSE(directory);
  EXPECT_EQ(directory.error().kind, FileErrorKind::Refused);
  EXPECT_EQ(directory.error().detail, "/team/.welkor.lock is a regular file of user 4301, neither this run's user "
                                      "nor the directory's owner: refused as the lock of the reports");
  // The sysop's own reports there are written.
  fs.Remove("/team/.welkor.lock");
  FileResult<ReportFile> report = ReportFile::Create(names, "\\TEAM\\F0000001.TXT");
  ASSERT_TRUE(report);
  ASSERT_TRUE(report->Commit());
  EXPECT_EQ(fs.Status("/team/F0000001.TXT")->owner, kRuleSysop);
}

}  // namespace
}  // namespace welkor
