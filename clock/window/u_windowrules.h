// How the clock window keeps its place: back onto its monitor after a drag, out of the way of
// the mouse and the game, and on top. Plain rules; the window applies them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/datetime.h"

namespace kw {

struct ScreenRect {
  int left = 0, top = 0, width = 0, height = 0;
};

struct KeptPosition {
  int left = 0, top = 0;
  std::vector<std::string> debugLines;  // for debug.log
};

// The window's position moved inside the monitor's bounds (a window against the right or
// bottom edge ends one pixel short of the last column or row). With the position locked the
// position stays and the debug log says why.
KeptPosition KeepOnMonitor(int fLeft, int fTop, int width, int height, const ScreenRect& monitor, bool posLock);

// Whether the window should be hidden: while the game runs (gameRunning) unless Shift is held
// with the mouse within 64 pixels; with auto-hide alone while the mouse is within 16 pixels and
// Shift is not held.
bool ShouldHideClock(bool gameRunning, bool autoHidden, const ScreenRect& window, int mouseX, int mouseY,
                     bool shiftHeld);

// Whether the clock is hidden by the hiding rule above. Brought up by the user (a second
// start, hotkey 1) it stays visible while the rule still says hide, and hides again once the
// rule has let it go and says hide anew.
class AutoHideState {
 public:
  // The rule's verdict of this tick; true when the window's visibility changes.
  bool Update(bool hide);
  // The user brought the clock up.
  void BringUp();
  bool Hidden() const { return hidden_; }

 private:
  bool hidden_ = false;
  bool held_ = false;  // brought up while the rule said hide
};

// The always-on-top upkeep: when now is past holdUntil, the hold moves one second on and the
// window goes on top again if it should, which it should not while the converter shows. That
// is asked only then, so the ticks in between leave the converter's window alone.
struct TopmostStep {
  TDateTime holdUntil;
  bool reassert;
};
TopmostStep ReassertTopmostStep(TDateTime now, TDateTime holdUntil, bool alwaysTop,
                                const std::function<bool()>& converterVisible);

// Holds the upkeep back while a modal box of the clock is open: from its making holdUntil lies
// a year ahead, and at its end it becomes now, so the upkeep resumes at once.
class TopmostHold {
 public:
  TopmostHold(TDateTime& holdUntil, std::function<TDateTime()> now);
  ~TopmostHold();
  TopmostHold(const TopmostHold&) = delete;
  TopmostHold& operator=(const TopmostHold&) = delete;

 private:
  TDateTime& holdUntil_;
  std::function<TDateTime()> now_;
};

}  // namespace kw
