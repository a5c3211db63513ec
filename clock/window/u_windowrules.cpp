/*
 * Placement rules that touch no window: KeepOnMonitor clamps a position into a monitor and returns
 * log lines. ShouldHideClock turns mouse, game and Shift into a hide verdict, which AutoHideState
 * turns into visibility changes with a user hold. ReassertTopmostStep paces the topmost upkeep
 * against a hold time that TopmostHold sets for a modal box's life.
 */
#include "clock/window/u_windowrules.h"

#include "common/tick_path.h"

namespace kw {
namespace {

std::string PositionLine(int l, int t, int w, int h) {
  return "CoreForm Position: L=" + std::to_string(l) + " T=" + std::to_string(t) + " W=" + std::to_string(w) +
         " H=" + std::to_string(h);
}

}  // namespace

KeptPosition KeepOnMonitor(int fLeft, int fTop, int width, int height, const ScreenRect& monitor, bool posLock) {
  KeptPosition kept{fLeft, fTop, {}};
  if (posLock) {
    kept.debugLines.push_back("PosLock有効によりWinAutoAdjustスキップ");
    return kept;
  }
  const int l = monitor.left, t = monitor.top, r = l + monitor.width - 1, b = t + monitor.height - 1;
  kept.debugLines.push_back("Current Monitor Area: L=" + std::to_string(l) + " T=" + std::to_string(t) +
                            " R=" + std::to_string(r) + " B=" + std::to_string(b));
  kept.debugLines.push_back(PositionLine(fLeft, fTop, width, height));
  if (kept.left < l) kept.left = l;
  if (kept.top < t) kept.top = t;
  // Example: a monitor at 0, 1920 wide gives r = 1919; a 300-wide window at 1700 fails 1919 < 2000
  // and moves to 1619, ending at column 1918.
  if (r < width + kept.left) kept.left = r - width;
  if (b < height + kept.top) kept.top = b - height;
  kept.debugLines.push_back(PositionLine(kept.left, kept.top, width, height));
  return kept;
}

bool ShouldHideClock(bool gameRunning, bool autoHidden, const ScreenRect& w, int x, int y, bool shiftHeld) {
  const int m = gameRunning ? 64 : 16;
  // The bounds are strict: with margin 16 and the window's left at 100, x = 84 is not near but 85
  // is.
  const bool near = w.left - m < x && x < w.left + w.width + m && w.top - m < y && y < w.top + w.height + m;
  if (gameRunning) return !(near && shiftHeld);
  return autoHidden && near && !shiftHeld;
}

KW_TICK_PATH bool AutoHideState::Update(bool hide) {
  // While held, a hide verdict changes nothing; the first show verdict ends the hold, so only a
  // later hide hides again.
  if (held_) {
    if (hide) return false;
    held_ = false;
  }
  if (hide == hidden_) return false;
  hidden_ = hide;
  return true;
}

void AutoHideState::BringUp() {
  hidden_ = false;
  held_ = true;
}

KW_TICK_PATH TopmostStep ReassertTopmostStep(TDateTime now, TDateTime holdUntil, bool alwaysTop,
                                             const std::function<bool()>& converterVisible) {
  if (!(ToMs(now) > ToMs(holdUntil))) return {holdUntil, false};
  return {FromMs(ToMs(now) + 1000), alwaysTop && !converterVisible()};
}

TopmostHold::TopmostHold(TDateTime& holdUntil, std::function<TDateTime()> now)
    : holdUntil_(holdUntil), now_(std::move(now)) {
  holdUntil_ = IncYear(now_(), 1);
}

TopmostHold::~TopmostHold() { holdUntil_ = now_(); }

}  // namespace kw
