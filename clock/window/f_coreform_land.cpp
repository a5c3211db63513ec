// The clock window's land-use deadline manager and manual clock adjustment.
#include "clock/engine/u_orvtime.h"
#include "clock/sound/u_soundeffect.h"
#include "clock/tools/f_housemanager.h"
#include "clock/tools/f_timeadjustdlg.h"
#include "clock/window/f_coreform.h"
#include "common/program_folder.h"
#include "platform/balloons.h"

namespace kw {

// Opens the land-use deadline manager and the manual clock adjustment, each holding the
// always-on-top upkeep back while it is open. Both dialogs get the game time, the notifier, a
// sound callback that uses the configured sound number SENumber, and the skin's panel picture.
void TCoreForm::mHouseManagerClick() {
  const TopmostHold hold = HoldTopmost();
  THouseDlg dialog({.now = [this] { return OrvTime->CurrentTime(); },
                    .notifier = &notifier_,
                    .playPay = [this] { PlaySoundEvent(kPaySoundEvent, AppInfos.SENumber); },
                    .iniPath = SettingsFile(programFolder_),
                    .panel = PanelPicture()},
                   TLandList(AppInfos.LandList, AppInfos.AlarmSW), this);
  // RunHouseDlg gets the settings' land list and alarm switch, which are the places a confirmed
  // copy is written back to.
  RunHouseDlg(dialog, AppInfos.LandList, AppInfos.AlarmSW);
}

void TCoreForm::mMAdjustClick() {
  const TopmostHold hold = HoldTopmost();
  TTimeAdjustDlg dialog({.orv = *OrvTime,
                         .notifier = notifier_,
                         .tray = balloons_.get(),
                         .globalBalloon = AppInfos.GlobalBalloon,
                         .playSoundEvent = [this](int32_t event) { PlaySoundEvent(event, AppInfos.SENumber); },
                         .pcNow = [this] { return clock_.Now(); }},
                        AppInfos.LastUpdate, PanelPicture(), this);
  // The dialog opens on the server picked from the server setting, the server count and the server
  // selected in the game client.
  dialog.SelectServer(InitialAdjustServer(AppInfos.FServer, OrvTime->ServerCount, SelectedGameServer()));
  dialog.exec();
}

}  // namespace kw
