// The in-memory file system against the POSIX host's: the same script of
// operations gives the same answers (POSIX only: it plays other users with
// fork and setuid).
#include "files/testing/memory_file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "files/file_system_posix.h"
#include "tests/testing/temp_dir.h"

namespace welkor::testing {
namespace {

namespace fs = std::filesystem;

// One file system to run the script on, set up under `root`.
struct Subject {
  // Held by reference, so the file system must outlive the Subject.
  FileSystem& files;
  std::string root;
  // The script puts its starting entries in place through these three callbacks. They take the
  // permission bits as the entry must end up with them, whatever the umask. addLink takes the
  // link's own path first and its target second.
  std::function<void(const std::string&, std::string_view, uint32_t)> addFile;
  std::function<void(const std::string&, uint32_t)> addDirectory;
  std::function<void(const std::string&, const std::string&)> addLink;
};

std::string ErrorText(int error) { return error == 0 ? "ok" : std::to_string(error); }

// Only the error code goes into the transcript, not the value: the two file systems may hand out
// different descriptor numbers for the same open.
template <typename T>
std::string Text(const FileResult<T>& result) {
  return ErrorText(result.error().code);
}

std::string Describe(const FileResult<FileStatus>& status) {
  if (!status) return ErrorText(status.error().code);
  // Indexed by FileKind's value, so the order here must follow that of its enumerators. Modes
  // print in decimal (0644 as 420), and sizes only for regular files, since a directory's size
  // depends on the host.
  const char* kinds[] = {"file", "dir", "link", "other"};
  return std::string(kinds[static_cast<int>(status->kind)]) + " " + std::to_string(status->mode) +
         (status->kind == FileKind::Regular ? " " + std::to_string(status->size) : "");
}

// The operations a run makes, with their outcomes, as text.
std::string Transcript(Subject s) {
  FileSystem& f = s.files;
  const std::string r = s.root;
  s.addDirectory(r + "/dir", 0755);
  s.addFile(r + "/dir/File", "0123456789", 0644);
  s.addFile(r + "/dir/Secret", "x", 0200);
  // 0311 lets the owner search the directory and add entries but not list it. Inside can therefore
  // be created and looked up by name, while listing is refused to an ordinary user.
  s.addDirectory(r + "/closed", 0311);
  s.addFile(r + "/closed/Inside", "i", 0644);
  s.addLink(r + "/dir/Link", "File");
  s.addLink(r + "/dir/Dangling", "../nowhere");
  std::string t;
  const auto line = [&t](const std::string& what, const std::string& outcome) { t += what + ": " + outcome + "\n"; };

  line("open missing", Text(f.Open(r + "/dir/missing", false)));
  line("open under a file", Text(f.Open(r + "/dir/File/x", false)));
  const FileResult<int> secret = f.Open(r + "/dir/Secret", false);
  line("open unreadable", Text(secret));
  // Root gets a descriptor here and an ordinary user an error. Without this close, root's run
  // would end with a descriptor open and count as a difference.
  if (secret) f.Close(*secret);
  line("open a directory for writing", Text(f.Open(r + "/dir", true)));
  const FileResult<int> dir = f.Open(r + "/dir", false);
  line("open a directory", Text(dir));
  if (dir) {
    line("its status", Describe(f.StatOpen(*dir)));
    line("read it", Text(f.ReadAt(*dir, nullptr, 0, 0)));
    f.Close(*dir);
  }
  const FileResult<int> file = f.Open(r + "/dir/Link", false);
  line("open through a link", Text(file));
  char bytes[16] = {};
  const FileResult<std::size_t> middle = f.ReadAt(*file, bytes, 4, 3);
  // The string takes its length from the result, as the buffer has no terminator: 4 bytes at
  // offset 3 of "0123456789" are "3456".
  line("read 4 at 3", Text(middle) + " " + std::string(bytes, *middle));
  line("read past the end", std::to_string(*f.ReadAt(*file, bytes, 4, 20)));
  line("status", Describe(f.StatOpen(*file)));
  line("close", Text(f.Close(*file)));

  line("stat link", Describe(f.Stat(r + "/dir/Link")));
  // Keeps just the word "link", because the permission bits of a symbolic link vary between
  // systems.
  line("lstat link", Describe(f.LinkStat(r + "/dir/Link")).substr(0, 4));
  line("stat dangling", Describe(f.Stat(r + "/dir/Dangling")));
  line("readlink", *f.ReadLink(r + "/dir/Link"));
  line("readlink a file", Text(f.ReadLink(r + "/dir/File")));
  line("stat missing parent", Describe(f.Stat(r + "/none/x")));

  FileResult<std::vector<std::string>> names = f.ListDirectory(r + "/dir");
  // A host lists a directory in no fixed order, so the names are sorted before they are compared.
  std::sort(names->begin(), names->end());
  std::string joined;
  for (const std::string& name : *names) joined += name + " ";
  line("list", joined);
  line("list a file", Text(f.ListDirectory(r + "/dir/File")));
  line("list missing", Text(f.ListDirectory(r + "/none")));
  line("list unreadable", Text(f.ListDirectory(r + "/closed")));
  line("stat in unreadable", Describe(f.Stat(r + "/closed/Inside")));

  line("create existing", Text(f.CreateExclusive(r + "/dir/File", 0666)));
  // Exclusive creation does not follow a link in the last place, so the link itself counts as
  // existing although its target does not.
  line("create over a dangling link", Text(f.CreateExclusive(r + "/dir/Dangling", 0666)));
  line("create in missing", Text(f.CreateExclusive(r + "/none/x", 0666)));
  const FileResult<int> created = f.CreateExclusive(r + "/dir/.new", 0666);
  line("create", Text(created));
  line("write", std::to_string(*f.Write(*created, "abc", 3)));
  line("write more", std::to_string(*f.Write(*created, "de", 2)));
  line("sync", Text(f.Sync(*created)));
  line("chmod", Text(f.ChangeMode(*created, 0640)));
  line("chown to nobody", Text(f.ChangeOwner(*created, FileSystem::kKeepId, FileSystem::kKeepId)));
  // The two writes follow on from each other, 3 + 2 = 5 bytes, and ChangeMode is not subject to
  // the umask, so 0640 shows as "file 416 5".
  line("new status", Describe(f.StatOpen(*created)));
  line("close", Text(f.Close(*created)));
  // Nothing may open a descriptor between the two closes, or the number could be in use again.
  line("close again", Text(f.Close(*created)));
  line("rename over", Text(f.Rename(r + "/dir/.new", r + "/dir/File")));
  line("renamed", Describe(f.Stat(r + "/dir/File")));
  line("rename missing", Text(f.Rename(r + "/dir/.new", r + "/dir/x")));
  line("rename onto a directory", Text(f.Rename(r + "/dir/File", r + "/closed")));
  line("unlink a link", Text(f.Unlink(r + "/dir/Link")));
  line("file kept", Describe(f.Stat(r + "/dir/File")));
  line("unlink missing", Text(f.Unlink(r + "/dir/Link")));
  line("unlink a directory", Text(f.Unlink(r + "/dir")));
  return t;
}

mode_t CurrentUmask() {
  // The umask can be read only by setting it, so it is 022 for a moment, for the whole process,
  // before the old value returns.
  const mode_t mask = umask(022);
  umask(mask);
  return mask;
}

// The transcripts of the host and of a MemoryFileSystem playing the same
// user; empty when they agree.
std::string CompareWithTheHost() {
  TempDir temp;
  PosixFileSystem posix;
  const Subject host{
      posix, temp.path().string(),
      [](const std::string& path, std::string_view bytes, uint32_t mode) {
        WriteWholeFile(path, bytes);
        // The umask trims the mode of a new file, so the exact bits are set afterwards.
        chmod(path.c_str(), mode);
      },
      [](const std::string& path, uint32_t mode) {
        fs::create_directory(path);
        chmod(path.c_str(), mode);
      },
      [](const std::string& path, const std::string& target) { fs::create_symlink(target, path); }};

  MemoryFileSystem memory;
  // The effective ids, as these are what the host checks permissions against.
  memory.user = geteuid();
  memory.group = getegid();
  memory.umask = CurrentUmask();
  // The roots differ, but no path under them reaches the transcript, so the texts can still be
  // equal.
  const Subject inMemory{
      memory, "/tmp/x",
      [&](const std::string& path, std::string_view bytes, uint32_t mode) { memory.AddFile(path, bytes, mode); },
      [&](const std::string& path, uint32_t mode) { memory.AddDirectory(path, mode); },
      [&](const std::string& path, const std::string& target) { memory.AddSymlink(path, target); }};

  const std::string expected = Transcript(host);
  const std::string got = Transcript(inMemory);
  // A descriptor left open in memory also fails the comparison, even when both transcripts are the
  // same.
  if (got == expected && memory.OpenDescriptors() == 0) return "";
  return "host:\n" + expected + "in memory:\n" + got;
}

TEST(MemoryFileSystem, AnswersAsTheHostDoes) {
  EXPECT_EQ(CompareWithTheHost(), "");
  if (geteuid() != 0) return;
  // Root passes every permission check: compare as an ordinary user too.
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  // A process that gives up root with setuid cannot take it back, so a child does it and the test
  // process stays root. The pipe brings back the child's answer.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeFds[0]);
    // The group changes first, since after setuid the process may no longer change it.
    const std::string difference =
        setgid(65534) == 0 && setuid(65534) == 0 ? CompareWithTheHost() : "cannot become nobody";
    const ssize_t ignored = write(pipeFds[1], difference.data(), difference.size());
    (void)ignored;
    // Leaves at once, without running the exit handlers inherited from the test process.
    _exit(0);
  }
  // While the parent holds a write end, read would never report the end of the data.
  close(pipeFds[1]);
  std::string difference;
  char chunk[4096];
  // Read to the end before waiting: a long difference could fill the pipe and block the child,
  // which would then never exit.
  for (ssize_t n; (n = read(pipeFds[0], chunk, sizeof chunk)) > 0;) difference.append(chunk, static_cast<std::size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(difference, "");
}

}  // namespace
}  // namespace welkor::testing
