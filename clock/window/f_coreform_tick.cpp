// The clock window's tick: every 100 ms the ticker runs its duties, and these are the ones the
// window does itself (the face, the tray after a resume, the fade, the server status, staying
// on top).
#include <QTimer>
#include <algorithm>

#include "clock/engine/u_orvtime.h"
#include "clock/face/u_face.h"
#include "clock/sound/u_soundeffect.h"
#include "clock/window/f_coreform.h"
#include "clock/window/u_look.h"
#include "common/tick_path.h"
#include "platform/qt_tray.h"

namespace kw {

KW_TICK_PATH void TCoreForm::DrawTimerTimer() {
  Ticker.DrawTimerTimer(OrvTime->CurrentTime(), clock_.Now());
  ReleaseIdleSoundDevice();
}

KW_TICK_PATH int32_t TCoreForm::MaintenanceState() { return OrvTime->MaintenanceState(); }

KW_TICK_PATH void TCoreForm::RefreshFace() {
  if (!face_) return;
  const bool drawn = face_->RefreshFace();
  const bool visibilityChanged = UpdateAutoHide();
  if (drawn || visibilityChanged)
    ShowBackBuffer(visibilityChanged ? face_->BackBuffer.Image().rect() : face_->DrawnRect);
}

// Registers the tray icon anew once the desktop has settled after a resume, then applies the
// look again. Timers rather than sleeps keep the window responsive meanwhile.
void TCoreForm::ReRegisterTray() {
  QTimer::singleShot(5000, this, [this] {
    if (!OrvTime) return;
    TrayIcon->SetVisible(false);
    QTimer::singleShot(2000, this, [this] {
      if (!OrvTime) return;
      TrayIcon->SetVisible(true);
      QTimer::singleShot(1000, this, [this] {
        if (OrvTime) ApplyLook();
      });
    });
  });
}

KW_TICK_PATH void TCoreForm::FadeStep() {
  const int next = NextFadeAlpha(opacity_, AppInfos.FAlpha);
  if (next != opacity_) SetOpacity(next);
}

// The face's quiet stretch, the next reassertion of always-on-top and the next change of the
// maintenance state; none while the window fades, or hides itself from the pointer or the game
// (which are asked at every tick).
KW_TICK_PATH int64_t TCoreForm::QuietUntilMs(int64_t nowMs) {
  if (!face_ || AppInfos.AutoHidden || AppInfos.HideOnOrv || NextFadeAlpha(opacity_, AppInfos.FAlpha) != opacity_)
    return nowMs;
  int64_t until = std::min(face_->QuietUntilMs(), OrvTime->NextMaintenanceChangeMs(nowMs));
  if (AppInfos.FAlwaysTop) until = std::min(until, ToMs(TopmostHoldUntil) + 1);
  return until;
}

void TCoreForm::RecheckFace() {
  if (face_) face_->Recheck();
  Ticker.Wake();
}

void TCoreForm::SetOpacity(int alpha) {
  opacity_ = alpha;
  setWindowOpacity(alpha / 255.0);
}

const TServersStatus& TCoreForm::ServersStatus() { return OrvTime->ServersStatus; }

bool TCoreForm::IsServerDown(int32_t i) { return OrvTime->IsServerDown(i); }

void TCoreForm::FetchServersStatus() { OrvTime->FetchServersStatus(); }

KW_TICK_PATH void TCoreForm::ReassertTopmost() {
  const TopmostStep step = ReassertTopmostStep(OrvTime->CurrentTime(), TopmostHoldUntil, AppInfos.FAlwaysTop,
                                               [this] { return TimeCalcVisible(); });
  TopmostHoldUntil = step.holdUntil;
  if (!step.reassert || !isVisible()) return;
  raise();
  // A raise keeps the window on top of its layer only; the state puts it above the others.
  wmStates_->Request(winId(), WantedWindowStates());
}

}  // namespace kw
