// The clock window's options dialog, sound settings and about box.
#include <QTimer>

#include "clock/engine/u_orvtime.h"
#include "clock/face/u_face.h"
#include "clock/face/u_resources.h"
#include "clock/face/u_skinctrl.h"
#include "clock/options/f_aboutbox.h"
#include "clock/options/f_setupdlg.h"
#include "clock/sound/f_sounddlg.h"
#include "clock/window/f_hksetupdlg.h"
#include "clock/window/f_coreform.h"
#include "clock/window/f_logwindow.h"
#include "platform/url_opener.h"

namespace kw {

void TCoreForm::mSetupClick() {
  const TopmostHold hold = HoldTopmost();
  // Made with the options dialog, hidden: the hotkeys stay released while the options are
  // open, until the hotkey dialog has been closed once.
  const std::unique_ptr<THKSetupDlg> hotkeys = MakeHotkeyDialog();
  skinCtrl_->ScanSkins();
  std::vector<std::string> skins;
  for (int32_t i = 0; i < skinCtrl_->Count(); ++i) skins.push_back(skinCtrl_->SkinName(i));
  TSetupDlg dialog(this, PanelPicture(), SetupValuesFrom(AppInfos, LogForm->LogViewer), skins,
                   OrvTime->TimeAdjustOffset, [&hotkeys](auto& keys) { return hotkeys->Edit(keys); });
  if (dialog.exec() == QDialog::Accepted) {
    if (ApplySetupValues(dialog.Values(), AppInfos, LogForm->LogViewer)) {
      UpdateRadioMenu();
      Ticker.RadioCheckTime = OrvTime->CurrentTime();
    }
    ApplyLook();
  }
}

// The sound settings dialog, on a copy of the sound settings that OK writes back.
void TCoreForm::mSoundSetupClick() {
  const TopmostHold hold = HoldTopmost();
  TSESetupDlg dialog(programFolder_, notifier_, this);
  dialog.SetPanelPicture(PanelPicture());
  RunSESetupDlg(dialog, AppInfos);
}

void TCoreForm::mAboutKronwelClick() {
  const TopmostHold hold = HoldTopmost();
  TUpgradeInfo latest;
  OrvTime->GetUpgradeInfo(latest);
  TAboutBox box(this,
                {.fileVersion = KRONWEL_VERSION,
                 .latest = latest,
                 .programFolder = programFolder_,
                 .notifier = notifier_,
                 .autoUpdateAvailable = [this] { return AutoUpdateAvailable(); },
                 .autoUpdate = [this] { return AutoUpdate(); },
                 .saveSettings = [this] { SaveAppInfos(AppInfos, SettingsEnv()); },
                 .restart = [this] { QTimer::singleShot(0, this, &TCoreForm::RequestRestart); },
                 .openUrl = [this](const std::string& url) { urlOpener_->OpenUrl(url); }},
                PanelPicture(), QPixmap::fromImage(ResourceBitmap("bAboutCastle")));
  box.exec();
}

QPixmap TCoreForm::PanelPicture() const { return QPixmap::fromImage(face_->Skin.Panel); }

}  // namespace kw
