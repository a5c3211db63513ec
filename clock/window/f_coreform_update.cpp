// The clock window's self-update and configuration update, and the click on the update
// notice.
#include <QMenu>

#include "clock/engine/u_orvtime.h"
#include "clock/sound/u_soundeffect.h"
#include "clock/update/f_autoupdateform.h"
#include "clock/update/u_configupdate.h"
#include "clock/window/f_coreform.h"
#include "clock/window/f_logwindow.h"
#include "platform/url_opener.h"

namespace kw {

AutoUpdateEnv TCoreForm::MakeAutoUpdateEnv() {
  // The settings in use, so a proxy changed in the options serves at once (kronwel.ini has
  // it only after the close).
  return AutoUpdateEnv{
      .programFolder = programFolder_,
      .fileVersion = KRONWEL_VERSION,
      .upgradeInfo2 = OrvTime->UpgradeInfo2,
      .proxy = ProxyFromSettings(AppInfos.Proxy, LogForm.get()),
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
  std::function<void()> rebuild;
  if (DirectURLMenu->menuAction()->isEnabled()) rebuild = [this] { BuildDirectURLMenu(); };
  kw::UpdateConfigFiles(
      {.programFolder = programFolder_, .productVersion = KRONWEL_VERSION, .log = *LogForm, .rebuildDirectURLMenu = rebuild});
}

}  // namespace kw
