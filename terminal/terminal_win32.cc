// The session on a Windows host. In a console, the screen is drawn cell by
// cell (WriteConsoleOutputW) in the window's top-left 80 x 25 cells, keys
// are read as the console's key events, and the speaker is the system's
// Beep. Redirected to a file or a pipe (no console), the final screen is
// written as text at the end, as on any host.
//
// Ctrl+C, Ctrl+Break and closing the window run the console's control
// handler on a thread of its own. It waits until no temporary report is
// being made known (EndFromControlHandler), then leaves the console as it
// was found (input mode, cursor, colours), calls the options'
// onEndingSignal and ends the process: exit status 130 for Ctrl+C and
// Ctrl+Break, 129 for a closed window, as a POSIX shell reports the signals
// that stand for them (128 + SIGINT, 128 + SIGHUP).
#include "terminal/terminal.h"

#include <io.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "pc/screen_text.h"
#include "process/ending_signals_win32.h"
#include "process/process.h"
#include "process/process_lock_win32.h"
#include "process/streams.h"
#include "terminal/console_cells.h"
#include "terminal/console_keys.h"
#include "terminal/lent_devices.h"
#include "terminal/terminal_display.h"
#include "terminal/terminal_render.h"

namespace welkor {
namespace {

constexpr int kInterruptExit = 128 + 2;
constexpr int kHangUpExit = 128 + 1;

// Taken by every drawing and by the finish, and by the control handler
// before it leaves the console: the handler never sees half a frame, and a
// session that has finished is never touched again.
struct ConsoleLock;
using Locked = ProcessLockHeld<ConsoleLock>;

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

bool ConsoleMode(HANDLE handle, DWORD* mode) {
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, mode) != 0;
}

// The console window, drawn on cell by cell.
class ConsoleDisplay : public Display {
 public:
  ConsoleDisplay(HANDLE out, const CONSOLE_SCREEN_BUFFER_INFO& found, std::chrono::milliseconds interval,
                 bool monochrome)
      : out_(out), found_(found), interval_(interval), monochrome_(monochrome) {
    GetConsoleCursorInfo(out_, &foundCursor_);
  }

  void Refresh(const Console& console) override {
    if (UpToDate(console)) return;
    const auto now = std::chrono::steady_clock::now();
    if (drawn_ && now - lastDraw_ < interval_) return;
    const Locked locked;
    Draw(console, now);
  }

  void Flush(const Console& console) override {
    if (UpToDate(console)) return;
    const Locked locked;
    Draw(console, std::chrono::steady_clock::now());
  }

  bool FrameDue() const override {
    if (finished_) return false;
    if (!drawn_) return true;
    if (++frameQuestions_ % kQuestionsPerClock != 0) return false;
    return std::chrono::steady_clock::now() - lastDraw_ >= interval_;
  }

  // The window is smaller than the console: it shows its top-left part.
  bool Fits() const { return columns_ >= kScreenColumns && rows_ >= kScreenRows; }
  int columns() const { return columns_; }
  int rows() const { return rows_; }

  // Under the lock. The last frame, then the cursor on the row below
  // everything in use; in a window too small for the console, the screen
  // again as coloured lines below. Colours and cursor as found.
  void Finish(const Console& console) {
    if (finished_) return;
    if (Fits()) {
      Draw(console, std::chrono::steady_clock::now());
      PlaceBelow(LeaveRow(console));
    } else {
      if (!entered_) Enter();
      WriteColouredText(console);
    }
    Restore();
    finished_ = true;
  }

  // Under the lock, from the control handler: the cursor below the last
  // drawing, colours and cursor as found.
  void Leave() {
    if (finished_) return;
    if (entered_) PlaceBelow(LeaveRow(drawnConsole_));
    Restore();
    finished_ = true;
  }

 private:
  static constexpr uint64_t kQuestionsPerClock = 256;

  bool UpToDate(const Console& console) const {
    return finished_ || (drawn_ && console.revision == drawnRevision_ && console.pendingBells == bellsHeard_);
  }

  // Makes room for the console at the top of the window: what it showed
  // moves up, nothing is erased.
  void Enter() {
    entered_ = true;
    const int windowRows = found_.srWindow.Bottom - found_.srWindow.Top + 1;
    std::wstring room = L"\r";
    room.append(static_cast<std::size_t>(std::max(windowRows, kScreenRows)), L'\n');
    Write(room);
    CONSOLE_SCREEN_BUFFER_INFO now;
    if (!GetConsoleScreenBufferInfo(out_, &now)) now = found_;
    origin_ = {now.srWindow.Left, now.srWindow.Top};
    bufferRows_ = now.dwSize.Y;
    columns_ = std::min<int>(now.srWindow.Right - now.srWindow.Left + 1, now.dwSize.X - origin_.X);
    rows_ = std::min<int>(now.srWindow.Bottom - now.srWindow.Top + 1, now.dwSize.Y - origin_.Y);
  }

  void Draw(const Console& console, std::chrono::steady_clock::time_point now) {
    if (finished_) return;
    if (!entered_) Enter();
    const int columns = std::min(columns_, kScreenColumns);
    const int rows = std::min(rows_, kScreenRows);
    for (const CellSpan& span : ChangedSpans(drawn_ ? &drawnConsole_.buffer : nullptr, console, columns, rows)) {
      std::vector<CHAR_INFO> cells;
      for (int column = span.first; column <= span.last; ++column) {
        const ConsoleCell cell =
            CellFor(CellChar(console, column, span.row), CellAttr(console, column, span.row), monochrome_);
        CHAR_INFO info{};
        info.Char.UnicodeChar = static_cast<WCHAR>(cell.glyph);
        info.Attributes = cell.attributes;
        cells.push_back(info);
      }
      SMALL_RECT region{static_cast<SHORT>(origin_.X + span.first - 1), static_cast<SHORT>(origin_.Y + span.row - 1),
                        static_cast<SHORT>(origin_.X + span.last - 1), static_cast<SHORT>(origin_.Y + span.row - 1)};
      WriteConsoleOutputW(out_, cells.data(), {static_cast<SHORT>(cells.size()), 1}, {0, 0}, &region);
    }
    const bool onWindow = console.cursorColumn <= columns && console.cursorRow <= rows;
    const bool visible = onWindow && CursorVisible(console);
    if (onWindow && (!drawn_ || console.cursorColumn != drawnConsole_.cursorColumn ||
                     console.cursorRow != drawnConsole_.cursorRow)) {
      SetConsoleCursorPosition(out_, At(console.cursorColumn, console.cursorRow));
    }
    if (!drawn_ || visible != cursorShown_) {
      CONSOLE_CURSOR_INFO cursor = foundCursor_;
      cursor.bVisible = visible;
      SetConsoleCursorInfo(out_, &cursor);
      cursorShown_ = visible;
    }
    // A console that was reset counts its bells from zero again.
    if (console.pendingBells < bellsHeard_) bellsHeard_ = 0;
    if (console.pendingBells > bellsHeard_) {
      Write(L"\a");
      bellsHeard_ = console.pendingBells;
    }
    drawnConsole_ = console;
    drawn_ = true;
    drawnRevision_ = console.revision;
    lastDraw_ = now;
  }

  COORD At(int column, int row) const {
    return {static_cast<SHORT>(origin_.X + column - 1), static_cast<SHORT>(origin_.Y + row - 1)};
  }

  // The cursor to column 1 of `row` (1-based), scrolling when that is
  // below the buffer's last row.
  void PlaceBelow(int row) {
    const int last = bufferRows_ - 1;
    const int wanted = origin_.Y + row - 1;
    if (wanted <= last) {
      SetConsoleCursorPosition(out_, {origin_.X, static_cast<SHORT>(wanted)});
    } else {
      SetConsoleCursorPosition(out_, {origin_.X, static_cast<SHORT>(last)});
      Write(L"\n");
    }
  }

  // The rows in use as lines of coloured text from the top of the window,
  // wrapped and scrolled by the console as it must, so that nothing is cut
  // off.
  void WriteColouredText(const Console& console) {
    const DWORD cells = static_cast<DWORD>(std::max(0, bufferRows_ - origin_.Y)) *
                        static_cast<DWORD>(std::max<SHORT>(found_.dwSize.X, 1));
    DWORD done = 0;
    FillConsoleOutputCharacterW(out_, L' ', cells, {0, origin_.Y}, &done);
    FillConsoleOutputAttribute(out_, found_.wAttributes, cells, {0, origin_.Y}, &done);
    SetConsoleCursorPosition(out_, origin_);
    const int lastRow = LastColouredTextRow(console);
    for (int row = 1; row <= lastRow; ++row) {
      const int lastColumn = LastUsedColumn(console, row);
      std::wstring run;
      int runAttributes = -1;
      for (int column = 1; column <= lastColumn; ++column) {
        const ConsoleCell cell = CellFor(CellChar(console, column, row), CellAttr(console, column, row), monochrome_);
        if (cell.attributes != runAttributes) {
          Write(run);
          run.clear();
          SetConsoleTextAttribute(out_, cell.attributes);
          runAttributes = cell.attributes;
        }
        run += static_cast<wchar_t>(cell.glyph);
      }
      Write(run);
      SetConsoleTextAttribute(out_, found_.wAttributes);
      Write(L"\r\n");
    }
  }

  void Restore() {
    SetConsoleTextAttribute(out_, found_.wAttributes);
    CONSOLE_CURSOR_INFO cursor = foundCursor_;
    cursor.bVisible = TRUE;
    SetConsoleCursorInfo(out_, &cursor);
  }

  void Write(const std::wstring& text) {
    DWORD written = 0;
    if (!text.empty()) WriteConsoleW(out_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }

  HANDLE out_;
  CONSOLE_SCREEN_BUFFER_INFO found_;
  CONSOLE_CURSOR_INFO foundCursor_{25, TRUE};
  std::chrono::steady_clock::duration interval_;
  bool monochrome_;
  bool entered_ = false;
  bool drawn_ = false;
  std::atomic<bool> finished_{false};  // also set by the control handler's thread
  bool cursorShown_ = false;
  COORD origin_{0, 0};
  int bufferRows_ = 0;
  int columns_ = kScreenColumns;
  int rows_ = kScreenRows;
  Console drawnConsole_;
  uint64_t drawnRevision_ = 0;
  int bellsHeard_ = 0;
  std::chrono::steady_clock::time_point lastDraw_{};
  mutable uint64_t frameQuestions_ = 0;
};

// The console's keys, as the PC's keyboard gives them.
class ConsoleKeyboard : public KeySource {
 public:
  explicit ConsoleKeyboard(HANDLE in) : in_(in), closed_(in == nullptr) {}

  uint8_t ReadKey() override {
    while (next_ >= keys_.size()) {
      keys_.clear();
      next_ = 0;
      if (closed_ || !ReadMore()) {
        closed_ = true;
        return 27;
      }
    }
    return static_cast<uint8_t>(keys_[next_++]);
  }

  void Close() { closed_ = true; }

 private:
  bool ReadMore() {
    while (keys_.empty()) {
      INPUT_RECORD records[16];
      DWORD count = 0;
      if (!ReadConsoleInputW(in_, records, 16, &count)) return false;
      for (DWORD i = 0; i < count; ++i) {
        if (records[i].EventType != KEY_EVENT) continue;
        const KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
        if (!key.bKeyDown) continue;
        const wchar_t unit = key.uChar.UnicodeChar;
        const DWORD state = key.dwControlKeyState;
        ConsoleKeyEvent event;
        event.scanCode = key.wVirtualScanCode;
        event.character = (unit >= 0xD800 && unit <= 0xDFFF) ? 0 : static_cast<char32_t>(unit);
        event.shift = (state & SHIFT_PRESSED) != 0;
        event.ctrl = (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
        event.alt = (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
        const std::string bytes = PcKeyBytes(event);
        for (WORD repeat = 0; repeat < std::max<WORD>(key.wRepeatCount, 1); ++repeat) keys_ += bytes;
      }
    }
    return true;
  }

  HANDLE in_;
  std::string keys_;
  std::size_t next_ = 0;
  bool closed_;
};

// The system's beep at the PC speaker's pitch; silence where it has none.
class ConsoleSpeaker : public Speaker {
 public:
  void Beep(uint16_t hertz, uint16_t milliseconds) override {
    // The system sounds 37 to 32767 Hz.
    if (hertz < 37 || hertz > 32767 || !::Beep(hertz, milliseconds)) SleepMilliseconds(milliseconds);
  }
};

// No console: no sound and no wait.
class SilentSpeaker : public Speaker {
 public:
  void Beep(uint16_t, uint16_t) override {}
};

}  // namespace

struct TerminalSession::State {
  State(Machine& machine, const TerminalOptions& options) : machine(machine), options(options) {}

  void Finish();
  void LeaveFromHandler();

  Machine& machine;
  TerminalOptions options;
  TerminalMode mode;
  HANDLE in = nullptr;
  HANDLE out = nullptr;
  std::unique_ptr<ConsoleDisplay> live;
  SilentDisplay silent;
  std::unique_ptr<ConsoleKeyboard> keyboard;
  std::unique_ptr<Speaker> speaker;
  DWORD foundInputMode = 0;
  bool keyModeSet = false;
  bool finished = false;
  bool ownsHandler = false;
};

namespace {

// The session that owns the control handler and exit, if any; read and
// changed under the console lock.
TerminalSession::State* g_session = nullptr;
void (*g_onEnding)() = nullptr;
bool g_exitHookRegistered = false;
// The handler stays once installed: after the session it leaves the console
// alone, but a Ctrl+C in the last moments still ends the process with 130,
// not with the system's STATUS_CONTROL_C_EXIT (a negative ERRORLEVEL).
bool g_handlerInstalled = false;

BOOL WINAPI OnControl(DWORD event) {
  int exitCode;
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: exitCode = kInterruptExit; break;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: exitCode = kHangUpExit; break;
    default: return FALSE;
  }
  // No temporary report is being made known from here on.
  EndFromControlHandler();
  EnterCriticalSection(&ProcessLock<ConsoleLock>());
  if (TerminalSession::State* session = g_session) session->LeaveFromHandler();
  if (void (*onEnding)() = g_onEnding) onEnding();
  ExitProcess(static_cast<UINT>(exitCode));
}

void FinishAtExit() {
  const Locked locked;
  if (TerminalSession::State* session = g_session) session->Finish();
}

}  // namespace

TerminalSession::TerminalSession(Machine& machine, const TerminalOptions& options)
    : state_(std::make_unique<State>(machine, options)) {
  State& s = *state_;
  s.out = HandleOf(options.outputFd);
  s.in = HandleOf(options.inputFd);
  DWORD outputMode = 0;
  CONSOLE_SCREEN_BUFFER_INFO found{};
  const bool console = ConsoleMode(s.out, &outputMode) && GetConsoleScreenBufferInfo(s.out, &found) != 0;
  const bool wantsLive = options.facts == nullptr || options.facts->outputIsTerminal;
  const char* noColor = std::getenv("NO_COLOR");
  const bool monochrome =
      options.facts ? options.facts->noColor : (noColor != nullptr && noColor[0] != '\0');

  s.mode.live = console && wantsLive;
  s.mode.textUtf8 = true;
  if (s.mode.live) {
    s.mode.caps.columns = found.srWindow.Right - found.srWindow.Left + 1;
    s.mode.caps.rows = found.srWindow.Bottom - found.srWindow.Top + 1;
    s.live = std::make_unique<ConsoleDisplay>(s.out, found, options.refreshInterval, monochrome);
    // Keys as key events, not lines; Ctrl+C and Ctrl+Break still reach the
    // control handler.
    if (ConsoleMode(s.in, &s.foundInputMode)) {
      const DWORD keyMode = (s.foundInputMode | ENABLE_PROCESSED_INPUT) &
                            ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_MOUSE_INPUT |
                                                ENABLE_WINDOW_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT);
      s.keyModeSet = SetConsoleMode(s.in, keyMode) != 0;
    }
  }
  s.mode.keyboard = s.keyModeSet;
  s.keyboard = std::make_unique<ConsoleKeyboard>(s.keyModeSet ? s.in : nullptr);
  if (s.mode.live) {
    s.speaker = std::make_unique<ConsoleSpeaker>();
  } else {
    s.speaker = std::make_unique<SilentSpeaker>();
  }

  machine.display = s.live ? static_cast<Display*>(s.live.get()) : &s.silent;
  machine.keyboard = s.keyboard.get();
  machine.speaker = s.speaker.get();

  const Locked locked;
  if (options.catchSignals && g_session == nullptr) {
    s.ownsHandler = true;
    g_onEnding = options.onEndingSignal;
    g_session = &s;
    if (!g_handlerInstalled) g_handlerInstalled = SetConsoleCtrlHandler(OnControl, TRUE) != 0;
    if (!g_exitHookRegistered) g_exitHookRegistered = std::atexit(FinishAtExit) == 0;
  }
}

TerminalSession::~TerminalSession() {
  Finish();
  const State& s = *state_;
  TakeBackDevices(s.machine, {s.live.get(), &s.silent}, s.keyboard.get(), s.speaker.get());
}

void TerminalSession::Finish() {
  const Locked locked;
  state_->Finish();
}

const TerminalMode& TerminalSession::mode() const { return state_->mode; }

std::optional<std::string> TerminalSession::SmallTerminalNote() const {
  const Locked locked;
  const State& s = *state_;
  if (!s.finished || !s.live || s.live->Fits()) return std::nullopt;
  return SmallTerminalText(s.live->columns(), s.live->rows());
}

// Under the console lock.
void TerminalSession::State::Finish() {
  if (finished) return;
  if (live) {
    live->Finish(machine.console);
  } else {
    WriteAll(options.outputFd, ScreenText(machine.console, mode.textUtf8));
  }
  keyboard->Close();
  if (keyModeSet) {
    SetConsoleMode(in, foundInputMode);
    keyModeSet = false;
  }
  finished = true;
  if (ownsHandler) {
    g_session = nullptr;  // the handler stays, for the process's last moments
    ownsHandler = false;
  }
}

// Under the console lock, on the control handler's thread: the process is
// about to end. What Finish() would leave, without the last frame.
void TerminalSession::State::LeaveFromHandler() {
  if (finished) return;
  if (live) {
    live->Leave();
  } else {
    WriteAll(options.outputFd, ScreenText(machine.console, mode.textUtf8));
  }
  if (keyModeSet) SetConsoleMode(in, foundInputMode);
  finished = true;
}

}  // namespace welkor
