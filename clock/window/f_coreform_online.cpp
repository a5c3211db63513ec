// The clock window's online parts: global hotkeys, the web-page menu and the radio sensor.
#include <QMenu>

#include "clock/engine/u_orvtime.h"
#include "clock/online/u_orvradisensor.h"
#include "clock/widgets/u_windowplace.h"
#include "clock/window/f_coreform.h"
#include "clock/window/f_hksetupdlg.h"
#include "clock/window/f_logwindow.h"
#include "clock/window/u_onlinemenus.h"
#include "platform/balloons.h"
#include "platform/qt_url_opener.h"
#include "platform/xcb_hotkeys.h"

namespace kw {

// Sets up the online parts: hotkeys through XCB, links opened through Qt, and the clock menu's
// web-page and radio submenus. This must run after menu_ exists and before the other methods here,
// because they dereference Hotkeys, urlOpener_, DirectURLMenu, RadioMenu and LogForm without
// checking. A pressed hotkey comes back through onHotkey to HotkeyArrived.
void TCoreForm::CreateOnlineParts() {
  urlOpener_ = std::make_unique<QtUrlOpener>();
  Hotkeys = std::make_unique<XcbHotkeys>();
  Hotkeys->onHotkey = [this](uint16_t flags, uint16_t key) { HotkeyArrived(flags, key); };

  // The clock menu's two lists.
  DirectURLMenu = menu_->mDirectURLs;
  DirectURLMenu->menuAction()->setStatusTip(QStringLiteral("プレイに役立つホームページを開きます"));
  RadioMenu = menu_->mOrvRadiList;
  RadioMenu->menuAction()->setStatusTip(QStringLiteral("現在放送中（と思われる）Orvラジオのリストです"));
}

void TCoreForm::RegisterAllHotkeys() { kw::RegisterAllHotkeys(*Hotkeys, AppInfos, *LogForm); }

void TCoreForm::UnregisterAllHotkeys() { kw::UnregisterAllHotkeys(*Hotkeys, *LogForm); }

void TCoreForm::HotkeyArrived(uint16_t modFlags, uint16_t virtualKey) {
  const int pair = FindHotkeyPair(AppInfos, modFlags, virtualKey);
  // Unknown combinations are dropped, and so is every hotkey that arrives before OrvTime exists.
  if (pair == 0 || !OrvTime) return;
  if (pair == 1) {
    autoHide_.BringUp();
    BringToFront(*this);
    return;
  }
  // Pairs 2 to 6 always raise and activate the window, even when HotkeyMayOpen then refuses to
  // open their window.
  raise();
  activateWindow();
  if (!HotkeyMayOpen(OrvTime->CurrentTime(), TopmostHoldUntil)) return;
  switch (pair) {
    case 2: mMAdjustClick(); break;
    case 3: mAlarmSetupClick(); break;
    case 4: OpenNotaluClick(); break;
    case 5: mQuestTimeTableClick(); break;
    case 6: mTimeCalcClick(); break;
  }
}

std::unique_ptr<THKSetupDlg> TCoreForm::MakeHotkeyDialog() {
  // The dialog calls the first callback to release the hotkeys and the second to register them
  // again.
  return std::make_unique<THKSetupDlg>([this] { UnregisterAllHotkeys(); }, [this] { RegisterAllHotkeys(); },
                                       PanelPicture(), this, &notifier_);
}

void TCoreForm::mHotKeySetupClick() {
  const TopmostHold hold = HoldTopmost();
  auto keys = HotkeyPairs(AppInfos);
  if (MakeHotkeyDialog()->Edit(keys)) {
    // Pairs are numbered from 1, so entry i of the dialog goes to pair i + 1. The new set is
    // registered at once.
    for (int i = 0; i < kHotkeyCount; ++i) SetHotkeyPair(AppInfos, i + 1, keys[i]);
    RegisterAllHotkeys();
  }
}

bool TCoreForm::BuildDirectURLMenu() {
  return kw::BuildDirectURLMenu(*DirectURLMenu, DirectURLList, programFolder_ + "/urllist.cfg", *LogForm,
                                [this](QAction* item) { OpenDirectURL(item); });
}

// The item's objectName is the key looked up in DirectURLList.
void TCoreForm::OpenDirectURL(QAction* item) { kw::OpenDirectURL(DirectURLList, item->objectName(), *urlOpener_, *LogForm); }

void TCoreForm::OpenRadioURL(QAction* item) { kw::OpenRadioURL(*item, *urlOpener_, *LogForm); }

// Until the radio sensor exists, the check interval is 300 seconds.
int32_t TCoreForm::RadioCheckIntervalSeconds() { return OrvRadi ? OrvRadi->CheckInterval : 300; }

void TCoreForm::UpdateRadioMenu() {
  RadioMenuEnv env{.log = *LogForm,
                   .tray = *balloons_,
                   .globalBalloon = AppInfos.GlobalBalloon,
                   .sleepMs = &TCoreForm::Pause,
                   .onItem = [this](QAction* item) { OpenRadioURL(item); }};
  kw::UpdateRadioMenu(*RadioMenu, OrvRadi.get(), AppInfos.OrvRadiSensorSW, env);
}

}  // namespace kw
