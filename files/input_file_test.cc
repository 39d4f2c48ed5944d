/*
 * Puts InputFile and CanOpenForReadWrite through tables of small cases, on files set up in memory.
 * A test builds a MemoryFileSystem, lays a NameCache over it and opens by DOS path. Where faults
 * or operation counts matter, a FaultyFileSystem goes between the two, told what to count and
 * where to fail before the open. Outcome turns an open and a full read into one string, so that
 * contents and failures fit the same table column. Several tests end by asking the memory file
 * system for its open descriptors, which must be zero once the files are gone.
 */
#include "files/input_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "files/path_problem.h"
#include "files/testing/faulty_file_system.h"
#include "files/testing/memory_file_system.h"

namespace welkor {
namespace {

using testing::FaultyFileSystem;
using testing::FileOperation;
using testing::MemoryFileSystem;

// Stops at a read of 0 bytes, not at a short one: for a file holding "data" the first Read gives 4
// and a second one gives 0.
std::string ReadAll(InputFile& file) {
  std::string bytes;
  char chunk[100];
  for (;;) {
    const FileResult<std::size_t> got = file.Read(chunk, sizeof chunk);
    bytes.append(chunk, *got);
    if (!got) return bytes + "(error " + std::to_string(got.error().code) + ")";
    if (*got == 0) return bytes;
  }
}

// The file is closed when this returns, so a caller may count open descriptors straight
// afterwards. A kind that leaves the switch by break ends as "(refused)"; there is no default
// label, so a compiler that warns of unhandled enumerators points here when a kind is added.
std::string Outcome(NameCache& names, std::string_view dosPath) {
  FileResult<InputFile> file = InputFile::Open(names, dosPath);
  if (file) return ReadAll(*file);
  switch (file.error().kind) {
    case FileErrorKind::NotFound: return "(not found " + std::to_string(file.error().code) + ")";
    case FileErrorKind::NotRegularFile: return "(not a regular file)";
    case FileErrorKind::IoError: return "(I/O error " + std::to_string(file.error().code) + ")";
    case FileErrorKind::Refused:
    case FileErrorKind::LockHeld:
    case FileErrorKind::ElsewhereNamed: break;
    case FileErrorKind::Unsafe: return "(unsafe)";
  }
  return "(refused)";
}

TEST(InputFile, OpensOnlyRegularFilesItMayRead) {
  MemoryFileSystem fs;
  fs.AddFile("/f/Data.Fix", "data");
  fs.AddFile("/f/Private.Fix", "secret", 0200);
  fs.AddDirectory("/f/Sub");
  fs.AddFifo("/f/Pipe");
  fs.AddSymlink("/f/Link.Fix", "Data.Fix");
  fs.AddSymlink("/f/Loop.Fix", "Loop.Fix");
  NameCache names(fs);
  const std::string loop = "(not found " + std::to_string(ELOOP) + ")";  // the host's own number
  // The link to itself must fail before the file is opened: Open would retry an ELOOP that came
  // from OpenJudged, and after three tries end with an I/O error, EAGAIN. A directory named
  // without a trailing backslash is refused for its kind; with one, it counts as not found.
  const struct {
    const char* dosPath;
    std::string outcome;
  } cases[] = {
      {"\\F\\DATA.FIX", "data"},
      {"\\F\\LINK.FIX", "data"},
      {"\\F\\MISSING.FIX", "(not found 2)"},
      {"\\F\\PRIVATE.FIX", "(not found 13)"},  // may not be read: absent
      {"\\F\\LOOP.FIX", loop},
      {"\\F\\SUB", "(not a regular file)"},
      {"\\F\\SUB\\", "(not found 2)"},
      {"\\F\\PIPE", "(not a regular file)"},
      {"\\F", "(not a regular file)"},
      {"", "(not found 2)"},
  };
  for (const auto& c : cases) EXPECT_EQ(Outcome(names, c.dosPath), c.outcome) << c.dosPath;
  EXPECT_EQ(fs.OpenDescriptors(), 0);
}

// A name missing from a directory, a directory missing on the way, a file
// or a link to one where a directory should be, and what is not a regular
// file come with the reason the message gives, gathered by the lookup that
// failed, in the words a second look would find.
TEST(InputFile, WhatTheOpenMetIsToldByTheFailure) {
  MemoryFileSystem fs;
  fs.AddDirectory("/f/Sub");
  fs.AddFifo("/f/Pipe");
  fs.AddSymlink("/f/Here", "Sub");
  fs.AddSymlink("/f/Gone", "Nowhere");
  fs.AddFile("/f/File", "x");
  fs.AddSymlink("/f/ToFile", "File");
  NameCache names(fs);
  // A part of the path that exists is told as the disk spells it ("/f/Sub"), a missing one as the
  // caller did ("/f/NOWHERE"), and a link by its own name, not its target's. RegularFileAt gives
  // EISDIR for whatever is not a regular file, so for the FIFO only the detail tells the kind.
  const struct {
    const char* dosPath;
    int error;
    const char* detail;
  } cases[] = {
      {"\\F\\SUB\\MISSING.FIX", ENOENT, "/f/Sub holds no file of that name"},
      {"\\F\\MISSING.FIX", ENOENT, "/f holds no file of that name"},
      {"\\F\\SUB", EISDIR, "/f/Sub is a directory"},
      {"\\F\\HERE", EISDIR, "/f/Here is a directory"},
      {"\\F\\PIPE", EISDIR, "/f/Pipe is not a regular file"},
      {"\\F\\NOWHERE\\MISSING.FIX", ENOENT, "/f/NOWHERE does not exist"},
      {"\\F\\HERE\\MISSING.FIX", ENOENT, "/f/Here holds no file of that name"},
      {"\\F\\GONE\\MISSING.FIX", ENOENT, "/f/Gone does not exist"},
      {"\\F\\FILE\\MISSING.FIX", ENOENT, "/f/File is not a directory"},
      {"\\F\\TOFILE\\MISSING.FIX", ENOENT, "/f/ToFile is not a directory"},
      {"\\F\\NOWHERE\\DEEPER\\MISSING.FIX", ENOENT, "/f/NOWHERE does not exist"},
  };
  for (const auto& c : cases) {
    const FileResult<InputFile> file = InputFile::Open(names, c.dosPath);
    ASSERT_FALSE(file) << c.dosPath;
    EXPECT_EQ(file.error().code, c.error) << c.dosPath;
    EXPECT_EQ(file.error().detail, c.detail) << c.dosPath;
  }
}

TEST(InputFile, SeeksAndReadsAnywhere) {
  MemoryFileSystem memory;
  std::string bytes(300000, '\0');
  // i * 7 alone would repeat every 256 bytes, and the refill sizes are multiples of 256. The slow
  // term i / 251 makes data taken from one refill too far differ: 8192 bytes on, it has grown by
  // 32 or 33.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  memory.AddFile("/Stat.Fix", bytes);
  FaultyFileSystem fs(memory);
  NameCache names(fs);
  FileResult<InputFile> file = InputFile::Open(names, "\\STAT.FIX");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->Size(), 300000);

  // Ascending records, jumps back and forth, reads across refills, a read
  // larger than any buffer, and the end of the file.
  struct Step {
    // The order of the steps matters, as each starts from the buffer the last one left. The read
    // at 0 fills 128 KiB, which serves the steps up to 94000; 290000 lies too far ahead to count
    // as going on, so it refills with 8 KiB.
    int64_t position;
    std::size_t count, expected;
  } steps[] = {
      {0, 76, 76},          {76, 48, 48},           {8190, 76, 76},      {100, 48, 48},
      {8192 - 10, 20, 20},  {24000, 70000, 70000},  {94000, 76, 76},     {290000, 76, 76},
      {5, 1, 1},            {299990, 76, 10},       {300000, 48, 0},     {400000, 48, 0},
      {0, 300000, 300000},  {123457, 200000, 176543},
  };
  std::string got(300000, '\0');
  for (const Step& step : steps) {
    ASSERT_TRUE(file->Seek(step.position));
    const FileResult<std::size_t> read = file->Read(got.data(), step.count);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, step.expected) << step.position;
    // substr throws for a start beyond the end, so position 400000 is cut to 300000, where it
    // gives an empty string.
    const std::size_t from = std::min(static_cast<std::size_t>(step.position), bytes.size());
    EXPECT_EQ(got.substr(0, step.expected), bytes.substr(from, step.expected)) << step.position;
    EXPECT_EQ(file->Position(), step.position + static_cast<int64_t>(step.expected));
  }
  EXPECT_FALSE(file->Seek(-1));
  EXPECT_EQ(file->ReadAt(-1, got.data(), 1).error().code, EINVAL);
  // The last step ended here, at 123457 + 176543, and the refused Seek must not have moved it.
  EXPECT_EQ(file->Position(), 300000);

  // Reading on without seeking continues where the last read ended, and
  // records read one after another cost few reads of the host.
  const int64_t before = fs.operations();
  ASSERT_TRUE(file->Seek(1000));
  std::string sequential;
  char record[48];
  while (file->Position() < 60000 && *file->Read(record, sizeof record) == sizeof record) {
    sequential.append(record, sizeof record);
  }
  EXPECT_EQ(sequential, bytes.substr(1000, sequential.size()));
  // 1230 records of 48 bytes: after 1229 the position is 59992, still below 60000, so one more is
  // read.
  EXPECT_EQ(sequential.size(), 59040u);
  // The refills double from 8 KiB, starting at 1000, 9192, 25576 and 58344: four reads for 1230
  // records.
  EXPECT_LE(fs.operations() - before, 6);

  // A read at a position leaves the read position alone.
  const int64_t position = file->Position();
  // One byte is left before the size of 300000, so the 48 asked for are trimmed to 1.
  EXPECT_EQ(*file->ReadAt(299999, got.data(), 48), 1u);
  EXPECT_EQ(got[0], bytes[299999]);
  EXPECT_EQ(file->Position(), position);

  // A moved-to object keeps the file.
  InputFile moved = std::move(*file);
  // The move took the Impl out of `file`, so from here on only `moved` may be called.
  EXPECT_EQ(*moved.ReadAt(3, record, 2), 2u);
  EXPECT_EQ(std::string(record, 2), bytes.substr(3, 2));
}

// A read that fails is an error the caller sees, with the bytes that came
// before it; a short or interrupted read is simply continued.
TEST(InputFile, ReadFaults) {
  // Longer than the largest refill of 131072 bytes, so that reading it through takes a second read
  // of the host for the faults on the second to strike.
  std::string bytes(200000, 'x');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 251);
  const struct {
    testing::Fault fault;
    const char* what;
    bool whole;
  } cases[] = {
      {{1, EIO}, "EIO", false},
      {{2, EIO}, "EIO on the second", false},
      {{1, EINTR}, "EINTR", true},
      {{1, 0, true}, "short", true},
      {{2, 0, true}, "short second", true},
  };
  for (const auto& c : cases) {
    MemoryFileSystem memory;
    memory.AddFile("/Stat.Fix", bytes);
    FaultyFileSystem fs(memory);
    // Counting ReadAt alone keeps the lookups and the opening out of the count, so fault number 1
    // is the first read of contents.
    fs.counted = {FileOperation::ReadAt};
    fs.fault = c.fault;
    NameCache names(fs);
    FileResult<InputFile> file = InputFile::Open(names, "/STAT.FIX");
    ASSERT_TRUE(file);
    std::string got;
    std::string chunk(48, '\0');
    FileResult<std::size_t> read = std::size_t{0};
    do {
      read = file->Read(chunk.data(), chunk.size());
      if (read) got.append(chunk, 0, *read);
    } while (read && *read == chunk.size());
    // Without this, a row whose fault never struck would pass as a whole read.
    EXPECT_TRUE(fs.faultHit()) << c.what;
    EXPECT_EQ(static_cast<bool>(read), c.whole) << c.what;
    // With EIO on the second read, `got` holds the 2730 full records, 131040 bytes, that the first
    // refill could serve.
    EXPECT_EQ(got, bytes.substr(0, got.size())) << c.what;
    if (c.whole) {
      EXPECT_EQ(got, bytes) << c.what;
    } else {
      EXPECT_EQ(read.error().code, EIO) << c.what;
    }
  }
}

TEST(InputFile, OpenFaultsAreIoErrorsUnlessTheyMeanAbsence) {
  const struct {
    FileOperation operation;
    int error;
    const char* outcome;
  } cases[] = {
      {FileOperation::OpenAt, EIO, "(I/O error 5)"},
      {FileOperation::OpenAt, EMFILE, "(I/O error 24)"},
      {FileOperation::OpenAt, ENFILE, "(I/O error 23)"},
      {FileOperation::OpenAt, ENOMEM, "(I/O error 12)"},
      {FileOperation::OpenAt, ENOENT, "(not found 2)"},  // gone since it was listed
      {FileOperation::OpenAt, EACCES, "(not found 13)"},
      {FileOperation::OpenAt, EPERM, "(not found 1)"},
      {FileOperation::OpenAt, EINTR, "data"},
      {FileOperation::StatOpen, EIO, "(I/O error 5)"},
      {FileOperation::ListDirectory, EIO, "(I/O error 5)"},
  };
  for (const auto& c : cases) {
    // Built anew for each row, so that the count of operations starts again and no earlier lookup
    // is remembered.
    MemoryFileSystem memory;
    memory.AddFile("/af/SETUP.FIX", "data");
    FaultyFileSystem fs(memory);
    fs.counted = {c.operation};
    fs.fault = {1, c.error};
    NameCache names(fs);
    EXPECT_EQ(Outcome(names, "/AF/SETUP.FIX"), c.outcome) << OperationName(c.operation) << " " << c.error;
    // In InputFile::Open the descriptor belongs to impl before StatOpen is called, so a failure
    // there closes it as impl goes.
    EXPECT_EQ(memory.OpenDescriptors(), 0);
  }
}

TEST(InputFile, CanOpenForReadWriteOnlyWritableRegularFiles) {
  for (uint32_t user : {1000u, 0u}) {
    MemoryFileSystem fs;
    fs.user = user;
    fs.SetOwner("/", user, user);
    fs.AddFile("/SysHelp.Hlp", "help");
    fs.AddFile("/ReadOnly.Hlp", "help", 0444);
    fs.AddFile("/Others.Hlp", "help", 0644);
    fs.SetOwner("/Others.Hlp", 1001, 1001);
    fs.AddDirectory("/Dir");
    fs.AddFifo("/Pipe");
    NameCache names(fs);
    EXPECT_TRUE(CanOpenForReadWrite(names, "\\SYSHELP.HLP"));
    // Root could open a 0444 file for writing, so the answer has to come from the test of the
    // owner's write bit, made before the open.
    EXPECT_FALSE(CanOpenForReadWrite(names, "\\READONLY.HLP"));  // also for root
    // Mode 0644 has the owner's write bit, so that test alone cannot refuse this file to user
    // 1000.
    EXPECT_EQ(CanOpenForReadWrite(names, "\\OTHERS.HLP"), user == 0);
    EXPECT_FALSE(CanOpenForReadWrite(names, "\\DIR"));
    EXPECT_FALSE(CanOpenForReadWrite(names, "\\PIPE"));
    EXPECT_FALSE(CanOpenForReadWrite(names, "\\MISSING.HLP"));
    // The probe really opens the file for writing, so this shows that the open does not truncate
    // it.
    EXPECT_EQ(fs.Contents("/SysHelp.Hlp"), "help");
    EXPECT_EQ(fs.OpenDescriptors(), 0);
  }
}

}  // namespace
}  // namespace welkor
