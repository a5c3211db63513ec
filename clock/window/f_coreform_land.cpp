// The clock window's land-use deadline manager and manual clock adjustment.
#include "clock/engine/u_orvtime.h"
#include "clock/face/u_face.h"
#include "clock/sound/u_soundeffect.h"
#include "clock/tools/f_housemanager.h"
#include "clock/tools/f_timeadjustdlg.h"
#include "clock/window/f_coreform.h"
#include "platform/qt_tray.h"

namespace kw {

void TCoreForm::mHouseManagerClick() {
  TopmostHoldUntil = IncYear(OrvTime->CurrentTime(), 1);
  {
    THouseDlg dialog({.now = [this] { return OrvTime->CurrentTime(); },
                      .notifier = &notifier_,
                      .playPay = [this] { PlaySoundEvent(kPaySoundEvent, AppInfos.SENumber); },
                      .iniPath = programFolder_ + "/kronwel.ini",
                      .panel = face_->Skin.Panel},
                     TLandList(AppInfos.LandList, AppInfos.AlarmSW), this);
    RunHouseDlg(dialog, AppInfos.LandList, AppInfos.AlarmSW);
  }
  TopmostHoldUntil = OrvTime->CurrentTime();
}

void TCoreForm::mMAdjustClick() {
  TopmostHoldUntil = IncYear(OrvTime->CurrentTime(), 1);
  {
    TTimeAdjustDlg dialog({.orv = *OrvTime,
                           .notifier = notifier_,
                           .tray = TrayIcon.get(),
                           .globalBalloon = AppInfos.GlobalBalloon,
                           .playSoundEvent = [this](int32_t event) { PlaySoundEvent(event, AppInfos.SENumber); },
                           .pcNow = [this] { return clock_.Now(); }},
                          AppInfos.LastUpdate, face_->Skin.Panel, this);
    dialog.SelectServer(InitialAdjustServer(AppInfos.FServer, OrvTime->ServerCount, SelectedGameServer()));
    dialog.exec();
  }
  TopmostHoldUntil = OrvTime->CurrentTime();
}

}  // namespace kw
