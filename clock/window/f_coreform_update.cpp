// The clock window's self-update and configuration update, and the click on the update
// notice.
#include <QMenu>

#include "clock/engine/u_orvtime.h"
#include "clock/sound/u_soundeffect.h"
#include "clock/update/f_autoupdateform.h"
#include "clock/update/u_configupdate.h"
#include "clock/window/f_coreform.h"
#include "clock/window/f_logwindow.h"
#include "common/program_folder.h"
#include "platform/url_opener.h"

namespace kw {

AutoUpdateEnv TCoreForm::MakeAutoUpdateEnv() {
  // Read at every use: the proxy may have been changed in the options since the start.
  const NetworkSettings net = ReadNetworkSettings(SettingsFile(programFolder_));
  return AutoUpdateEnv{
      .programFolder = programFolder_,
      .fileVersion = KRONWEL_VERSION,
      .upgradeInfo2 = OrvTime->UpgradeInfo2,
      .proxy = ProxyFromSettings(net.Proxy, LogForm.get()),
      .winePrefix = winePrefix_,
      .clock = clock_,
      .log = *LogForm,
      .runAndWait = RunAndWait};
}

bool TCoreForm::AutoUpdateAvailable() { return kw::AutoUpdateAvailable(MakeAutoUpdateEnv()); }

bool TCoreForm::AutoUpdate() {
  TAutoUpdateForm progress(this, [] { PlayBeep(); });
  return kw::AutoUpdate(MakeAutoUpdateEnv(), progress);
}

void TCoreForm::KronwelTIconBalloonClick(const QString& title) {
  UpdateNoticeClick(title.toStdString(),
                    {.notifier = notifier_,
                     .autoUpdateAvailable = [this] { return AutoUpdateAvailable(); },
                     .autoUpdate = [this] { return AutoUpdate(); },
                     .restart = [this] { RequestRestart(); },
                     .getUpgradeInfo = [this](TUpgradeInfo& info) { OrvTime->GetUpgradeInfo(info); },
                     .openUrl = [this](const std::string& url) { urlOpener_->OpenUrl(url); }});
}

void TCoreForm::UpdateConfigFiles() {
  kw::UpdateConfigFiles({.programFolder = programFolder_, .productVersion = KRONWEL_VERSION, .log = *LogForm,
                         .rebuildDirectURLMenu = [this] {
                           if (DirectURLMenu->menuAction()->isEnabled()) BuildDirectURLMenu();
                         }});
}

}  // namespace kw
