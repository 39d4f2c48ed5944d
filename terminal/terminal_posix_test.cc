/*
 * Drives TerminalSession from outside, through real descriptors, and judges it by the bytes,
 * terminal modes and wait statuses that come out. Pipes stand for output that is no terminal,
 * forked children for the ways a process can end, and pseudo-terminals for a live screen with
 * keys. Signal handlers and the exit hook belong to the whole process, so only the children let a
 * session take them; the other tests leave those of the test program alone.
 */
#include "terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>


namespace welkor {
namespace {

using std::chrono::milliseconds;

// Collects what has arrived until 50 ms pass without more, end of file or an error. The writer may
// still hold its end open, so waiting for end of file alone would hang; an empty result means that
// nothing came within the wait.
std::string ReadAvailable(int fd) {
  std::string bytes;
  char buffer[4096];
  pollfd wait{fd, POLLIN, 0};
  while (poll(&wait, 1, 50) > 0 && (wait.revents & POLLIN)) {
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
  return bytes;
}

// The short escape wait matters for a lone Esc, which can be told from the start of a key sequence
// only by waiting.
TerminalOptions QuietOptions(int in, int out) {
  TerminalOptions options;
  options.inputFd = in;
  options.outputFd = out;
  options.refreshInterval = milliseconds(0);
  options.escapeWait = milliseconds(10);
  options.catchSignals = false;
  return options;
}

TEST(TerminalSession, WithoutATerminalWritesTheScreenAsTextOnceAtTheEnd) {
  int input[2], output[2];
  ASSERT_EQ(pipe(input), 0);
  ASSERT_EQ(pipe(output), 0);
  ASSERT_EQ(write(input[1], "\x1bOPabc", 6), 6);  // piped keys are not read
  Machine machine;
  {
    TerminalSession session(machine, QuietOptions(input[0], output[1]));
    EXPECT_FALSE(session.mode().live);
    EXPECT_FALSE(session.mode().keyboard);
    // The literal is split because "b" is a hex digit and would otherwise be taken into the
    // escape. 0x81 is ü in code page 437 and comes out as UTF-8 below; the bell leaves no trace in
    // the text.
    ConsoleWrite(machine.console, "Grp \x81" "ber\r\nDone.\a");
    RefreshDisplay(machine);
    SoundBeep(machine, 500, 60000);  // no terminal: no wait
    // The session hands its keyboard the descriptor -1 here, so the six bytes in the pipe stay
    // there and each read gives Esc.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadKey(machine), 27);
    EXPECT_EQ(ReadAvailable(output[0]), "") << "nothing while running";
    session.Finish();
    EXPECT_EQ(ReadAvailable(output[0]), "Grp über\nDone.\n");
    // The second call returns at the `finished` flag, as does the one from the destructor; the
    // check after the block would see a second copy.
    session.Finish();
  }
  EXPECT_EQ(ReadAvailable(output[0]), "") << "written once";
  // The machine outlives the session, so the destructor must take back the pointers to devices it
  // is about to destroy.
  EXPECT_EQ(machine.display, nullptr);
  EXPECT_EQ(machine.keyboard, nullptr);
  EXPECT_EQ(machine.speaker, nullptr);
  for (const int fd : {input[0], input[1], output[0], output[1]}) close(fd);
}

TEST(TerminalSession, AReaderThatHasGoneDoesNotKillTheProgram) {
  int output[2];
  ASSERT_EQ(pipe(output), 0);
  // With no reader left, a write raises SIGPIPE, whose default would end the whole test program.
  // Finish() ignores that signal around its write, so getting past the call is the check.
  close(output[0]);
  Machine machine;
  TerminalSession session(machine, QuietOptions(output[1], output[1]));
  ConsoleWrite(machine.console, "x");
  session.Finish();  // EPIPE, no SIGPIPE
  // The session is destroyed after this, but its finish is already done, so it does not write to
  // the closed descriptor.
  close(output[1]);
}

TEST(TerminalSession, TheDestructorFinishesToo) {
  int output[2];
  ASSERT_EQ(pipe(output), 0);
  Machine machine;
  {
    TerminalSession session(machine, QuietOptions(output[0], output[1]));
    ConsoleWrite(machine.console, "x");
  }
  EXPECT_EQ(ReadAvailable(output[0]), "x\n");
  close(output[0]);
  close(output[1]);
}

// How a child process ended: its standard output, and its wait status.
struct ChildEnd {
  std::string output;
  // As waitpid gives it, to be taken apart with the W macros; -1 when the pipe, the fork or the
  // wait failed.
  int status = 0;
};

// Runs `body` in a child process that owns a session (signals included) with
// standard output to a pipe; `body` ends the child.
// Where the ending hook of a session in a child writes its mark.
int g_hookFd = -1;
// Runs inside the signal handler, so it keeps to write and _exit, which are allowed there. A
// failed write ends the child with code 96, which the caller sees as an exit where it expected a
// signal.
void WriteHookMark() {
  if (write(g_hookFd, "<hook>", 6) < 0) _exit(96);
}

// The fork gives the child its own copy of the handlers, the exit hook and the session pointer, so
// nothing it takes over touches the parent. Code 99 marks a `body` that returned; _exit skips
// destructors and exit hooks, so no screen text is written in that case.
ChildEnd InChildWithSession(const std::function<void(Machine&)>& body, bool markEnding = false) {
  int output[2];
  if (pipe(output) != 0) return {"<no pipe>", -1};
  const pid_t child = fork();
  if (child == 0) {
    close(output[0]);
    Machine machine;
    TerminalOptions options = QuietOptions(output[1], output[1]);
    options.catchSignals = true;
    if (markEnding) {
      g_hookFd = output[1];
      options.onEndingSignal = WriteHookMark;
    }
    TerminalSession session(machine, options);
    body(machine);
    _exit(99);
  }
  // The parent's copy of the write end has to go, or the pipe would never reach end of file.
  close(output[1]);
  ChildEnd end;
  // The child is waited for before its output is read. That works while the output fits into the
  // pipe's buffer; a child that wrote more would block and never end.
  if (child < 0 || waitpid(child, &end.status, 0) != child) end.status = -1;
  end.output = ReadAvailable(output[0]);
  close(output[0]);
  return end;
}

TEST(TerminalSession, TheScreenTextIsWrittenOnEveryWayOut) {
  struct Case {
    const char* name;
    void (*end)();
    bool signalled;
    int status;  // exit code or signal
  };
  // None of these ways runs the session's destructor. exit() reaches the session through its
  // atexit hook, the signals through OnEnding, which writes the text and then raises the signal
  // again with its default action, so the parent still sees a death by that very signal.
  const Case cases[] = {
      {"exit()", [] { std::exit(3); }, false, 3},
      {"SIGTERM", [] { raise(SIGTERM); }, true, SIGTERM},
      {"SIGINT", [] { raise(SIGINT); }, true, SIGINT},
      {"SIGHUP", [] { raise(SIGHUP); }, true, SIGHUP},
      {"abort()", [] { std::abort(); }, true, SIGABRT},
  };
  for (const Case& c : cases) {
    const ChildEnd end = InChildWithSession([&](Machine& machine) {
      ConsoleWrite(machine.console, "line one\r\nline two");
      c.end();
    });
    const int status = end.status;
    EXPECT_EQ(end.output, "line one\nline two\n") << c.name;
    if (c.signalled) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.status) << c.name << " " << status;
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.status) << c.name << " " << status;
    }
  }
}

TEST(TerminalSession, EveryEndingSignalRunsTheEndingHook) {
  for (const int signo : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGPIPE, SIGXCPU,
                          SIGVTALRM, SIGRTMIN, SIGRTMAX}) {
    // The code 97 is reached only if the signal did not end the child, and then WIFSIGNALED fails.
    const ChildEnd end = InChildWithSession([&](Machine&) {
      raise(signo);
      _exit(97);
    }, true);
    EXPECT_TRUE(WIFSIGNALED(end.status) && WTERMSIG(end.status) == signo) << signo << " " << end.status;
    // The handler writes the screen text to the same pipe before it calls the hook, hence a search
    // and not a comparison of the whole output.
    EXPECT_NE(end.output.find("<hook>"), std::string::npos) << signo;
  }
  // An ordinary end is no ending signal.
  const ChildEnd normal = InChildWithSession([&](Machine&) { _exit(7); }, true);
  EXPECT_EQ(normal.output.find("<hook>"), std::string::npos);
}

TEST(TerminalSession, AFileSizeLimitDoesNotEndTheProcess) {
  const ChildEnd end = InChildWithSession([&](Machine&) {
    // The default action of SIGXFSZ is to end the process. The session sets it to be ignored, so
    // raise() returns and the child gets to its own exit code.
    raise(SIGXFSZ);
    _exit(7);
  });
  EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 7) << end.status;
}

// A pseudo-terminal: the session gets the terminal side, the test plays the
// terminal emulator on the other.
class Pty : public ::testing::Test {
 protected:
  // The facts are handed over instead of being read, so the tests need no terminfo database and do
  // not depend on TERM, the locale or who owns the foreground.
  void SetUp() override {
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    if (openpty(&emulator_, &terminal_, nullptr, nullptr, &size) != 0) {
      GTEST_SKIP() << "no pseudo-terminals here";
    }
    facts_.outputIsTerminal = facts_.inputIsTerminal = facts_.inForeground = true;
    facts_.term = "ansi-16";
    facts_.terminfo = TerminfoEntry{};  // ECMA-48 wherever an entry is silent
    facts_.terminfo->colours = 16;
    facts_.terminfo->cursorAddress = kEcma48CursorAddress;
    facts_.utf8 = true;
    facts_.columns = 80;
    facts_.rows = 25;
  }
  // Also runs when SetUp skipped the test, and after a test that closed the emulator's side
  // itself; -1 marks what is not open. The session, a local of the test body, is gone by now, so
  // it could still restore the terminal's mode.
  void TearDown() override {
    if (emulator_ >= 0) close(emulator_);
    if (terminal_ >= 0) close(terminal_);
  }
  // The options point at facts_ and the constructor reads them, so a test has to change the facts
  // before it makes its session.
  TerminalOptions Options() {
    TerminalOptions options = QuietOptions(terminal_, terminal_);
    options.facts = &facts_;
    return options;
  }
  // Call it after the session is made: echo and the turning of CR into LF are decided by the mode
  // in force when the bytes arrive.
  void Type(const std::string& bytes) {
    ASSERT_EQ(write(emulator_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  int emulator_ = -1;
  int terminal_ = -1;
  TerminalFacts facts_;
};

// Compared field by field because padding in the struct would make a comparison of raw memory
// unreliable. The control characters count as well, since a raw mode may change the minimum and
// time of a read there.
bool SameMode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc);
}

TEST_F(Pty, KeysAreReadRawAndTheModeIsRestored) {
  termios before{};
  ASSERT_EQ(tcgetattr(terminal_, &before), 0);
  Machine machine;
  TerminalSession session(machine, Options());
  ASSERT_TRUE(session.mode().live);
  ASSERT_TRUE(session.mode().keyboard);

  termios during{};
  ASSERT_EQ(tcgetattr(terminal_, &during), 0);
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u);
  EXPECT_NE(during.c_lflag & ISIG, 0u) << "Ctrl+C still interrupts";
  EXPECT_NE(during.c_oflag & OPOST, 0u);

  // The first six bytes are Ctrl+Home as xterm sends it. An extended key takes two reads, a 0 and
  // then its code, here 119.
  Type("\x1b[1;5H" "a\r");
  EXPECT_EQ(ReadKey(machine), 0);
  EXPECT_EQ(ReadKey(machine), 119);
  EXPECT_EQ(ReadKey(machine), 'a');
  EXPECT_EQ(ReadKey(machine), 13) << "CR is not turned into LF";
  Type("\x1b");
  EXPECT_EQ(ReadKey(machine), 27) << "a lone Esc after the wait";
  // The two UTF-8 bytes of ñ make one key, given as its code page 437 number, 164.
  Type("\xc3\xb1");
  EXPECT_EQ(ReadKey(machine), 164);
  const std::string shown = ReadAvailable(emulator_);  // the screen, drawn before the first wait
  // The sequence for attribute 7, light grey on black. No test code asked for a refresh: the
  // keyboard flushes the display before it waits.
  EXPECT_NE(shown.find("\x1b[0;37;40m"), std::string::npos);
  // The console is empty, so an "a" or the first byte of ñ could only be the terminal's echo of
  // the typed keys.
  EXPECT_EQ(shown.find_first_of("a\xc3"), std::string::npos) << "no echo";

  session.Finish();
  termios after{};
  ASSERT_EQ(tcgetattr(terminal_, &after), 0);
  EXPECT_TRUE(SameMode(before, after));
  EXPECT_EQ(ReadKey(machine), 27) << "no keys after the end";
}

TEST_F(Pty, TheScreenIsMirroredAndLeftForTheShell) {
  Machine machine;
  TerminalSession session(machine, Options());
  ConsoleWrite(machine.console, "Hello \xC9\xCD\xBB");
  RefreshDisplay(machine);
  const std::string drawn = ReadAvailable(emulator_);
  EXPECT_NE(drawn.find("Hello ╔═╗"), std::string::npos);
  ConsoleWriteLn(machine.console);
  ConsoleWrite(machine.console, "Done.");
  ConsoleWriteLn(machine.console);
  session.Finish();
  const std::string last = ReadAvailable(emulator_);
  EXPECT_NE(last.find("Done."), std::string::npos);
  // "Hello" stands in row 1 and "Done." in row 2, and the line end left the cursor at the start of
  // row 3. LeaveRow gives max(2 + 1, 3) = 3, so the shell's prompt starts right below the text.
  const std::string leave = "\x1b[0m\x1b[3;1H\x1b[?25h";
  EXPECT_EQ(last.substr(last.size() - leave.size()), leave);
  EXPECT_EQ(session.SmallTerminalNote(), std::nullopt) << "the screen fitted";
}

TEST_F(Pty, ASmallTerminalGetsTheScreenAsLinesAndANoteWhy) {
  // Only the facts shrink; the pseudo-terminal itself still has 80 x 25, and the session goes by
  // the facts.
  facts_.columns = 40;
  facts_.rows = 10;
  Machine machine;
  TerminalSession session(machine, Options());
  ASSERT_TRUE(session.mode().live);
  ConsoleWrite(machine.console, "Done.");
  RefreshDisplay(machine);
  EXPECT_EQ(session.SmallTerminalNote(), std::nullopt) << "not before the end";
  session.Finish();
  // The attribute is set once, the five characters follow, and the reset closes the row before its
  // line end.
  EXPECT_NE(ReadAvailable(emulator_).find("\x1b[0;37;40mDone.\x1b[0m"), std::string::npos) << "as a line";
  EXPECT_EQ(session.SmallTerminalNote(),
            "the live screen needs a terminal of 80 x 25 or larger; this one is 40 x 10");
}

TEST_F(Pty, ATerminalWithoutCursorAddressingGetsThePlainTextInTheLocalesCharacterSet) {
  for (const bool utf8 : {true, false}) {
    facts_.term = "dumb";
    facts_.terminfo = TerminfoEntry{};
    facts_.utf8 = utf8;
    termios before{};
    ASSERT_EQ(tcgetattr(terminal_, &before), 0);
    Machine machine;
    TerminalSession session(machine, Options());
    EXPECT_FALSE(session.mode().live);
    EXPECT_FALSE(session.mode().keyboard);
    ConsoleWrite(machine.console, "\xC9\xCD\xBB\r\nDone.");
    RefreshDisplay(machine);
    EXPECT_EQ(ReadAvailable(emulator_), "") << "nothing while running";
    session.Finish();
    // The session writes bare line feeds, as the pipe test shows; the terminal's own output
    // processing adds the CR.
    EXPECT_EQ(ReadAvailable(emulator_), utf8 ? "╔═╗\r\nDone.\r\n" : "+=+\r\nDone.\r\n");
    termios after{};
    ASSERT_EQ(tcgetattr(terminal_, &after), 0);
    EXPECT_TRUE(SameMode(before, after)) << "the mode is left alone";
    EXPECT_EQ(session.SmallTerminalNote(), std::nullopt) << "no live screen was promised";
  }
}

TEST_F(Pty, AnEndedInputGivesEscForever) {
  Machine machine;
  TerminalSession session(machine, Options());
  Type("x");
  EXPECT_EQ(ReadKey(machine), 'x');
  // Closing the emulator's side hangs up the terminal side, so from here on a read finds the end
  // or an error, not a wait.
  close(emulator_);  // the terminal is gone
  emulator_ = -1;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadKey(machine), 27);
}

TEST_F(Pty, NoKeyboardInTheBackground) {
  // A background process that sets the terminal's mode is normally stopped by SIGTTOU, so the mode
  // must stay as it was, not merely be restored later.
  facts_.inForeground = false;
  termios before{};
  ASSERT_EQ(tcgetattr(terminal_, &before), 0);
  Machine machine;
  TerminalSession session(machine, Options());
  EXPECT_TRUE(session.mode().live);
  EXPECT_FALSE(session.mode().keyboard);
  termios during{};
  ASSERT_EQ(tcgetattr(terminal_, &during), 0);
  EXPECT_TRUE(SameMode(before, during)) << "the mode is left alone";
  Type("x");
  EXPECT_EQ(ReadKey(machine), 27);
}

}  // namespace
}  // namespace welkor
