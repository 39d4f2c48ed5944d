#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process/command_line_win32.h"
#include "process/utf16_win32.h"
#include "run/argument_check.h"

namespace welkor {
namespace {

// The notes for a command line as cmd hands it to the program, split by
// Windows's rules.
std::vector<std::string> NotesForLine(const std::wstring& line) {
  const std::vector<std::wstring> words = SplitCommandLine(L"welkor5.exe " + line);
  std::vector<std::string> arguments;
  for (std::size_t i = 1; i < words.size(); ++i) arguments.push_back(Utf8FromUtf16(words[i]));
  Diagnostics diagnostics{"welkor5", {}};
  NoteArgumentProblems(diagnostics, ReadCommandLine(arguments));
  EXPECT_EQ(static_cast<std::size_t>(diagnostics.doubts), diagnostics.lines.size());
  return diagnostics.lines;
}

// A backslash before a closing quote keeps the quote, and the quoted run
// goes on to the next quote: whichever argument it happens to, and wherever
// that argument stands, it is named with how to type it.
TEST(ArgumentCheck, AQuoteThatWindowsKeptIsNamedWhereverItStands) {
  const std::string ignored = " matches no option (-G -D -A -S -N) and is ignored";
  const std::string keeps = "Windows keeps a quote that follows a backslash";
  const std::string swallowed = " holds a quote: " + keeps + " and reads on to the next quote, so what followed ";
  struct Case {
    std::wstring line;
    std::vector<std::string> lines;
  } cases[] = {
      {L"-G1 -D7 \"-SC:\\WELKOR\\REPORTS\"", {}},
      {L"-G1 -D7 \"-SC:\\WELKOR\\REPORTS\\\\\"", {}},
      // The last argument: it ends in the quote.
      {L"-G1 -D7 \"-SC:\\WELKOR\\REPORTS\\\"",
       {"welkor5: argument 3 \"-SC:\\WELKOR\\REPORTS\"\" ends in a quote: " + keeps +
        " (\"-SC:\\WELKOR\\REPORTS\\\" gives -SC:\\WELKOR\\REPORTS\"); type \"-SC:\\WELKOR\\REPORTS\" or "
        "\"-SC:\\WELKOR\\REPORTS\\\\\""}},
      // Not the last: the next argument became part of it.
      {L"-G1 -D7 \"-SC:\\WELKOR\\REPORTS\\\" -AC:\\WELKOR\\SAMPLE",
       {"welkor5: argument 3 \"-SC:\\WELKOR\\REPORTS\" -AC:\\WELKOR\\SAMPLE\"" + swallowed +
        "\"-SC:\\WELKOR\\REPORTS\\\" became part of this argument; type \"-SC:\\WELKOR\\REPORTS\" or "
        "\"-SC:\\WELKOR\\REPORTS\\\\\""}},
      // With blanks: the rest of the next argument stands on its own.
      {L"-G1 -D7 \"-AC:\\Fido Net\\Allfix\\\" \"-SC:\\Fido Net\\Reports\"",
       {"welkor5: argument 3 \"-AC:\\Fido Net\\Allfix\" -SC:\\Fido\"" + swallowed +
            "\"-AC:\\Fido Net\\Allfix\\\" became part of this argument; type \"-AC:\\Fido Net\\Allfix\" or "
            "\"-AC:\\Fido Net\\Allfix\\\\\"",
        "welkor5: argument 4 \"Net\\Reports\"" + ignored + "; it may be the rest of argument 3, which holds a quote"}},
      // First on the line, and in an option that is no path.
      {L"\"-G1\\\" -D7 -N",
       {"welkor5: argument 1 \"-G1\" -D7 -N\"" + swallowed +
            "\"-G1\\\" became part of this argument; type \"-G1\" or \"-G1\\\\\"",
        "welkor5: argument 1 \"-G1\" -D7 -N\": \"1\" -D7 -N\" is not a number: group 0 is taken",
        "welkor5: no -D<days> given: days 0 is taken (only today's files)"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NotesForLine(c.line), c.lines) << Utf8FromUtf16(c.line);
  }
}

}  // namespace
}  // namespace welkor
