/*
 * Mirrors a Console on a file descriptor. Refresh and Flush decide when to draw, and Draw gathers
 * a frame in one string, writes it at once and records the revision, bell count and time that
 * later calls compare with. Disturbances are only counted when they happen; the next drawing or
 * Finish takes note of them through ReadSize. Once a write has failed or Finish has run, nothing
 * more is drawn.
 */
#include "terminal/terminal_display.h"

#include "process/streams.h"
#include "terminal/tty.h"

namespace welkor {

TerminalDisplay::TerminalDisplay(int fd, const TerminalCaps& caps,
                                 std::chrono::milliseconds interval)
    : fd_(fd), caps_(caps), interval_(interval) {
  // Set before anything is drawn, so that a signal handler has a usable text from the start; Draw
  // replaces it after each frame.
  leave_.Set(caps_.controls.reset + caps_.controls.showCursor);
}

bool TerminalDisplay::Disturbed() const { return disturbances_ != disturbancesSeen_; }

bool TerminalDisplay::UpToDate(const Console& console) const {
  return drawn_ && console.revision == drawnRevision_ && console.pendingBells == bellsHeard_ &&
         !Disturbed();
}

void TerminalDisplay::Refresh(const Console& console) {
  if (UpToDate(console)) return;
  const auto now = std::chrono::steady_clock::now();
  // The interval holds back ordinary changes only: the first frame and a repaint after a
  // disturbance go out at once.
  if (drawn_ && !Disturbed() && now - lastDraw_ < interval_) return;
  Draw(console, now);
}

// Knows nothing of the console, so true means only that a frame may be drawn; Refresh still
// returns early when nothing has changed.
bool TerminalDisplay::FrameDue() const {
  if (finished_ || broken_) return false;
  if (!drawn_ || Disturbed()) return true;
  // Asked once per statistics entry: the clock is read on every
  // kQuestionsPerClock-th question only, which delays a frame by some
  // microseconds.
  if (++frameQuestions_ % kQuestionsPerClock != 0) return false;
  return std::chrono::steady_clock::now() - lastDraw_ >= interval_;
}

void TerminalDisplay::Flush(const Console& console) {
  if (UpToDate(console)) return;
  Draw(console, std::chrono::steady_clock::now());
}

bool TerminalDisplay::Fits() const {
  return caps_.columns >= kScreenColumns && caps_.rows >= kScreenRows;
}

void TerminalDisplay::Draw(const Console& console, std::chrono::steady_clock::time_point now) {
  if (finished_ || broken_) return;
  std::string out;
  if (!entered_) {
    out = RenderEnter(caps_);
    entered_ = true;
  }
  // Clearing and forgetting the shadow belong together: with the old shadow Render would leave out
  // cells that have just been erased.
  if (Disturbed()) {
    ReadSize();
    out += RenderClear(caps_);
    shadow_ = MirrorShadow{};
  }
  out += Render(shadow_, console, caps_);
  // A console that was reset counts its bells from zero again.
  if (console.pendingBells < bellsHeard_) bellsHeard_ = 0;
  // However many bells came since the last frame, one is sent: going from 0 to 2 rings once.
  if (console.pendingBells > bellsHeard_) {
    out += '\a';
    bellsHeard_ = console.pendingBells;
  }
  if (!out.empty() && !WriteAll(fd_, out)) broken_ = true;
  drawn_ = true;
  drawnRevision_ = console.revision;
  lastDraw_ = now;
  leave_.Set(RenderLeave(console, caps_));
}

void TerminalDisplay::ReadSize() {
  // Taken before the size is asked for, so a resize arriving in between still counts as new and
  // causes another repaint.
  disturbancesSeen_ = disturbances_;
  int columns = 0, rows = 0;
  if (TerminalSize(fd_, &columns, &rows) && columns > 0 && rows > 0) {
    caps_.columns = columns;
    caps_.rows = rows;
  }
}

void TerminalDisplay::Finish(const Console& console) {
  if (finished_) return;
  if (Disturbed()) {
    ReadSize();
    shadow_ = MirrorShadow{};
    // ReadSize has marked the disturbance as seen, so Draw will not clear by itself. The branch
    // for small terminals below does its own clearing.
    if (entered_ && Fits() && !broken_) broken_ = !WriteAll(fd_, RenderClear(caps_));
  }
  if (Fits()) {
    Draw(console, std::chrono::steady_clock::now());
    if (!broken_) WriteAll(fd_, RenderLeave(console, caps_));
  } else if (!broken_) {
    // If nothing was ever drawn, the terminal's contents are left alone and the text starts at the
    // left edge.
    WriteAll(fd_, (entered_ ? RenderClear(caps_) : std::string("\r")) + RenderColouredText(console, caps_));
  }
  finished_ = true;
}

}  // namespace welkor
