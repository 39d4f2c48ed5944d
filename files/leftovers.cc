#include "files/leftovers.h"

#include <vector>

#include "files/descriptor.h"

#include "process/process.h"
#include "textutil/strings.h"

namespace welkor {
namespace {

constexpr int kTagDigits = 16;

// Removes the file `name` in `dir` when it is a regular file that no open
// file holds a lock on; the lock taken meanwhile keeps anyone else from
// starting to use it.
void RemoveIfAbandoned(FileSystem& fs, int dirFd, const std::string& name, uint32_t user) {
  const FileResult<FileStatus> entry = fs.LinkStatAt(dirFd, name);
  // Another user's file of such a name is not this run's to remove.
  if (!entry || entry->kind != FileKind::Regular || entry->owner != user) return;
  FileResult<int> fd = fs.OpenAt(dirFd, name, true);
  if (!fd) fd = fs.OpenAt(dirFd, name, false);
  if (!fd) return;
  const Descriptor held(fs, *fd);
  const FileResult<FileStatus> opened = fs.StatOpen(held);
  if (opened && SameFile(*opened, *entry) &&
      fs.Lock(held, FileSystem::LockKind::Exclusive, false)) {
    fs.UnlinkAt(dirFd, name);
  }
}

}  // namespace

std::string TemporaryReportName(std::string_view baseName) {
  static constexpr char kHex[] = "0123456789abcdef";
  uint64_t tag = RandomTag();
  std::string digits(kTagDigits, '0');
  for (int i = kTagDigits - 1; i >= 0; --i, tag >>= 4) digits[static_cast<std::size_t>(i)] = kHex[tag & 15];
  return "." + std::string(baseName) + "." + digits;
}

bool IsTemporaryReportName(std::string_view name, std::string_view reportName, int* pid) {
  *pid = 0;
  if (name.size() < reportName.size() + 3 || name[0] != '.') return false;
  if (UpperCopy(name.substr(1, reportName.size())) != UpperCopy(reportName)) return false;
  std::string_view rest = name.substr(1 + reportName.size());
  if (rest[0] != '.') return false;
  rest.remove_prefix(1);
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  if (rest.size() == kTagDigits) {
    for (char c : rest) {
      if (!isDigit(c) && !(c >= 'a' && c <= 'f')) return false;
    }
    return true;
  }
  // process id + "-" + digits
  long long number = 0;
  std::size_t digits = 0;
  while (digits < rest.size() && isDigit(rest[digits]) && digits < 9) {
    number = number * 10 + (rest[digits] - '0');
    ++digits;
  }
  if (digits == 0 || number == 0 || digits >= rest.size() || rest[digits] != '-') return false;
  const std::string_view tag = rest.substr(digits + 1);
  if (tag.empty()) return false;
  for (char c : tag) {
    if (!isDigit(c)) return false;
  }
  *pid = static_cast<int>(number);
  return true;
}

void RemoveLeftovers(const OpenDirectory& dir, const std::string& baseName, const IdentityRef& actor) {
  FileSystem& fs = *dir.fs;
  const ActingAs as(fs, actor);
  if (!as.ok()) return;
  // Listed through the directory the run opened: one swapped for another
  // at its path meanwhile does not change what is swept.
  const FileResult<std::vector<std::string>> names = fs.ListDirectoryAt(dir.fd);
  if (!names) return;  // nothing to tidy that can be seen
  const int self = ProcessId();
  for (const std::string& name : *names) {
    int pid = 0;
    if (!IsTemporaryReportName(name, baseName, &pid)) continue;
    // Earlier versions named their files by process and took no lock.
    if (pid != 0 && (pid == self || fs.ProcessExists(pid))) continue;
    RemoveIfAbandoned(fs, dir.fd, name, UserOf(fs, actor));
  }
}

}  // namespace welkor
