#pragma once
// The console mirrored on a live terminal, and the text written instead
// when standard output is not one.

#include <chrono>
#include <csignal>
#include <cstdint>

#include "pc/machine.h"
#include "terminal/signal_safe_text.h"
#include "terminal/terminal_render.h"

namespace welkor {

// Draws the console on the terminal at `fd`: the first drawing moves what
// the terminal showed up into its scrollback, later ones send only what
// changed, at most once per interval (Refresh) or at once (Flush). Bells
// written to the console ring the terminal bell.
class TerminalDisplay : public Display {
 public:
  TerminalDisplay(int fd, const TerminalCaps& caps, std::chrono::milliseconds interval);

  // Cheap when nothing is due: a comparison, or one look at the clock.
  void Refresh(const Console& console) override;
  void Flush(const Console& console) override;
  // True when a drawing would be made now; looks at the clock on one
  // question in kQuestionsPerClock.
  bool FrameDue() const override;

  // The terminal may show anything now (resized, or stopped and continued):
  // the next drawing asks for its size and repaints it all. Signal-safe.
  void NoteDisturbed() { disturbances_ = disturbances_ + 1; }

  // The final frame, then colours reset and the cursor shown on the row
  // below everything in use, where the shell's prompt will come. On a
  // terminal smaller than the console, the screen is written again as
  // coloured lines instead, so nothing is cut off. Nothing is drawn after.
  void Finish(const Console& console);

  // What a signal handler writes to leave the terminal usable: colours
  // reset, the cursor shown below the last drawing.
  const SignalSafeText& leaveText() const { return leave_; }

  const TerminalCaps& caps() const { return caps_; }

  // The terminal, as last measured, holds the whole console.
  bool Fits() const;

 private:
  bool Disturbed() const;
  // Drawn, and nothing has changed since.
  bool UpToDate(const Console& console) const;
  void Draw(const Console& console, std::chrono::steady_clock::time_point now);
  void ReadSize();

  int fd_;
  TerminalCaps caps_;
  std::chrono::steady_clock::duration interval_;
  MirrorShadow shadow_;
  bool entered_ = false;
  bool drawn_ = false;
  bool finished_ = false;
  bool broken_ = false;  // a write failed: the terminal is gone
  uint64_t drawnRevision_ = 0;
  int bellsHeard_ = 0;
  std::chrono::steady_clock::time_point lastDraw_{};
  static constexpr uint64_t kQuestionsPerClock = 256;
  mutable uint64_t frameQuestions_ = 0;  // FrameDue's questions so far
  volatile std::sig_atomic_t disturbances_ = 0;
  std::sig_atomic_t disturbancesSeen_ = 0;
  SignalSafeText leave_;
};

// When standard output is not a terminal nothing is drawn while the program
// runs; the session writes the screen as text at the end (screen_text.h).
class SilentDisplay : public Display {
 public:
  void Refresh(const Console&) override {}
  void Flush(const Console&) override {}
  bool FrameDue() const override { return false; }
};

}  // namespace welkor
