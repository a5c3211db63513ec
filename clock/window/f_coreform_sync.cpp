// The clock window's synchronisation with the clock server and SNTP, and the maintenance
// information box.
#include "clock/engine/u_orvtime.h"
#include "clock/face/u_face.h"
#include "clock/sound/u_soundeffect.h"
#include "clock/window/f_coreform.h"
#include "clock/window/f_logwindow.h"
#include "platform/balloons.h"

namespace kw {

// Binds references to the engine, the log window and the tray balloons, so all three must exist
// when it runs; the sound callback reads AppInfos.SENumber at each call.
SyncEnv TCoreForm::MakeSyncEnv() {
  return SyncEnv{.orv = *OrvTime,
                 .log = *LogForm,
                 .tray = *balloons_,
                 .notifier = notifier_,
                 .globalBalloon = AppInfos.GlobalBalloon,
                 .playSoundEvent = [this](int32_t event) { PlaySoundEvent(event, AppInfos.SENumber); },
                 .sleepMs = &TCoreForm::Pause};
}

void TCoreForm::OrvSync(bool silent) {
  SyncEnv env = MakeSyncEnv();
  kw::OrvSync(env, silent, AppInfos.LastSyncTime);
  RecheckFace();  // new time bases
  RefreshFace();
}

// The menu item always passes silent = false.
void TCoreForm::mSyncClick() { OrvSync(false); }

// The hold lives until the function returns, so it covers the whole ShowMessage call.
void TCoreForm::M1Click() {
  const TopmostHold hold = HoldTopmost();
  const MaintenanceBox box = MaintenanceInfo(*OrvTime);
  notifier_.ShowMessage(box.text, box.kind);
}

}  // namespace kw
