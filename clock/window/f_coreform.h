// The clock window: it brings every subsystem up when created and first shown, drives them
// with its 100 ms tick and takes them down again when closed. Its methods live in one file per
// duty, named after it (f_coreform_<duty>.cpp); each group below names its file.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QRegion>
#include <QString>
#include <QWidget>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "clock/client/u_gameclient.h"
#include "clock/menu/u_clockmenu.h"
#include "clock/online/u_directurl.h"
#include "clock/online/u_hotkeys.h"
#include "clock/settings/u_appinfos.h"
#include "clock/update/u_autoupdate.h"
#include "clock/window/u_debuglog.h"
#include "clock/window/u_orvsync.h"
#include "clock/window/u_ticker.h"
#include "clock/window/u_windowrules.h"
#include "platform/qt_user_notifier.h"
#include "platform/window_states.h"
#include "platform/x11_window_finder.h"

class QAction;
class QMenu;
class QTimer;

namespace kw {

class Balloons;
class Clock;
class DBusNotifications;
class Endpoint;
class GlobalHotkeys;
class THKSetupDlg;
class QtTray;
class TLogForm;
class TOrvRadi;
class TOrvTime;
class TFace;
class TSkinCtrl;
class UrlOpener;

class TCoreForm : public QWidget, private TickDuties {
  Q_OBJECT
 public:
  // Start-up and close (f_coreform.cpp).
  // programFolder: where kronwel.ini and the other files live. appTitle: the endpoint that
  // carries the application title other programs look for.
  TCoreForm(std::string programFolder, const Clock& clock, Endpoint& appTitle);
  ~TCoreForm() override;
  // No skin was found at creation: the user has been told and the program ends without
  // showing the clock.
  bool StartFailed() const { return noSkin_; }
  // Closes the clock, which ends the program through the close sequence.
  void mExitAppClick();
  // Closes the clock and starts it anew.
  void RequestRestart();
  bool RestartRequested() const;
  // Starts the memo pad from the clock's folder, if it is there.
  void OpenNotaluClick();
  // A command from another program over the application's endpoints: "raise", "close",
  // "restart", "notalu" (the menu command that opens the memo pad) and "hotkeys" (the global
  // hotkey dialog, until the options dialog opens it).
  void HandleCommand(const QString& command);
  // Appends to debug.log in the program's folder, when it exists.
  void WriteDebugLog(std::string_view text);
  void WriteLog(std::string_view text);

  // The window: its look, place, stacking, dragging and hiding, and the clock menu
  // (f_coreform_window.cpp).
  void ClockPopMenuPopup(const QPoint& at);
  void mSelectMode(int mode);
  void mSelectSrv(int tag);
  void mRealClockClick();
  void mChaosClockClick();
  void mAlwaysTopClick();
  void mSkeltClick();
  void mSelectAlpha(int alpha);
  void mPosLockClick();
  void mRotateNumClick(int rotate);

  // Synchronisation (f_coreform_sync.cpp).
  // Synchronises now (the menu's "set the clock"), telling the user the outcome.
  void mSyncClick();
  // The maintenance information box.
  void M1Click();

  // The game client (f_coreform_client.cpp): start it, switch its password memory, open its
  // folders.
  void mKickORVClick();
  void mPassReminderSWClick();
  void mDiveToUserFolderClick();
  void mDiveToSSFolderClick();
  // The server selected in the game client (read at most every 3 seconds).
  int32_t SelectedGameServer();

  // Self-update (f_coreform_update.cpp).
  // Whether it can run here, and running it (true when the installer ran).
  bool AutoUpdateAvailable();
  bool AutoUpdate();
  // A click on one of the tray icon's balloons.
  void KronwelTIconBalloonClick(const QString& title);

  // Options and about (f_coreform_options.cpp): the options dialog (the whole edit cycle),
  // the sound settings and the about box.
  void mSetupClick();
  void mSoundSetupClick();
  void mAboutKronwelClick();

  // Online (f_coreform_online.cpp): global hotkeys, web-page menu, radio sensor.
  // Registers the six hotkeys from the settings (a pair of zeros stays unregistered).
  void RegisterAllHotkeys();
  void UnregisterAllHotkeys();
  // A registered combination was pressed: pair 1 brings the clock up, pairs 2-6 bring it to
  // the front and open their window unless a dialog of the clock is open.
  void HotkeyArrived(uint16_t modFlags, uint16_t virtualKey);
  // The global hotkey dialog; on OK the new combinations are kept and registered.
  void mHotKeySetupClick();
  // A hotkey dialog, not shown yet: the hotkeys are released from now until it has been
  // closed once.
  std::unique_ptr<THKSetupDlg> MakeHotkeyDialog();
  // Rebuilds DirectURLMenu from urllist.cfg; true when it has a top-level item.
  bool BuildDirectURLMenu();
  void OpenDirectURL(QAction* item);
  void OpenRadioURL(QAction* item);
  // The submenus "プレイヤー支援ホームページ(&P)" and "放送中のOrvラジ(&B)", owned by the
  // clock window; the clock menu adds them with addMenu(), and their menuAction() carries the
  // enabled and visible state that the rebuilds set.
  QMenu* DirectURLMenu = nullptr;
  QMenu* RadioMenu = nullptr;
  std::vector<TDirectURLList> DirectURLList;

  // Alarms (f_coreform_alarms.cpp): the alarm list dialog and the quick registration of a
  // quest time as an alarm for the game client's server; hour may be 24 or more.
  void mAlarmSetupClick();
  void RegisterQuestAlarm(int32_t week, int32_t hour, int32_t minute, const std::string& name);

  // The quest time table (f_coreform_quests.cpp).
  void mQuestTimeTableClick();

  // Player tools (f_coreform_tools.cpp): the time converter, kept with its choices between
  // uses, and the mini timer.
  void mTimeCalcClick();
  void M2Click();

  // Land manager and clock adjustment (f_coreform_land.cpp): the land-use deadline manager on
  // a copy of the land list (OK takes the copy), and the manual clock adjustment of a
  // server's time base.
  void mHouseManagerClick();
  void mMAdjustClick();

  TAppInfos AppInfos;
  // Until then the clock does not push itself on top (a modal box or the menu is open).
  TDateTime TopmostHoldUntil = 0;
  TTicker Ticker{*this, AppInfos};

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // Start-up and close (f_coreform.cpp).
  void FormCreate();
  void FormShow();
  // The first showing once the window is on the screen: the sound engine, the player tools,
  // the start-up synchronisation and the version check.
  void StartupAfterFirstFrame();
  // The rest of the first showing, after the start-up update notice has had its time.
  void FinishFormShow();
  void FormCloseQuery();
  AppInfosEnv SettingsEnv();
  // Holds the always-on-top upkeep back while a modal box of the clock is open.
  TopmostHold HoldTopmost();
  // Waits, the window unpainted meanwhile (the start-up and close sequences' pauses).
  static void Pause(int ms);

  // The window (f_coreform_window.cpp).
  // Applies every appearance setting: the skin, the parameter check, the window, the menu,
  // the startup entry, and a fresh face.
  void ApplyLook();
  // The window part of ApplyLook: place, stacking, menu, startup entry, task list.
  void ApplyWindowLook();
  // Out of the taskbar always, out of the task switcher with TaskHidden, above the others
  // with FAlwaysTop: written onto the window before it is mapped, asked of the window manager
  // while it is.
  WindowStates WantedWindowStates() const;
  void ApplyWindowStates();
  // X11 shows every window opaque without a compositing manager: the alpha menu says why, and
  // the log says it once when the clock asks for semi-transparency.
  void ExplainOpacity();
  void ConnectMenu();
  // Shows the face's back buffer: the window takes its size, key-coloured pixels see-through.
  // Only the changed part is repainted while the size stays (nothing when it is empty); a new
  // size repaints all.
  void ShowBackBuffer(const QRect& changed);
  // Hides or shows the window by the mouse, Shift and the game; true when it changed.
  bool UpdateAutoHide();
  // Moves FLeft/FTop and the window inside its monitor.
  void KeepOnMonitor();

  // The tick and its duties (f_coreform_tick.cpp).
  void DrawTimerTimer();
  int32_t MaintenanceState() override;
  void RefreshFace() override;
  void ReRegisterTray() override;
  const TServersStatus& ServersStatus() override;
  bool IsServerDown(int32_t i) override;
  void FetchServersStatus() override;
  void ReassertTopmost() override;
  void FadeStep() override;
  int64_t QuietUntilMs(int64_t nowMs) override;
  void SetOpacity(int alpha);
  // Every cell of the face is checked again at the next tick, which runs in full.
  void RecheckFace();

  // Synchronisation (f_coreform_sync.cpp).
  SyncEnv MakeSyncEnv();
  void OrvSync(bool silent) override;

  // The game client (f_coreform_client.cpp).
  void OpenFolder(std::string_view relative);

  // Self-update (f_coreform_update.cpp).
  AutoUpdateEnv MakeAutoUpdateEnv();
  void UpdateConfigFiles() override;

  // Options and about (f_coreform_options.cpp).
  // The skin's panel picture that the dialogs show behind their controls.
  QPixmap PanelPicture() const;

  // Online (f_coreform_online.cpp).
  void CreateOnlineParts();
  int32_t RadioCheckIntervalSeconds() override;
  void UpdateRadioMenu() override;

  // Deletes the clock's modeless windows where their types are complete. They have no Qt
  // parent, so a modal dialog of the clock does not block them.
  struct WindowDeleter {
    void operator()(class TQuestListDlg* form) const;
    void operator()(class TTimeCalcForm* form) const;
    void operator()(class TTimerForm* form) const;
  };

  // The quest time table (f_coreform_quests.cpp): made once, at the end of the first showing,
  // and closed (keeping its place) first thing at the close.
  void CreateQuestTable();
  void CloseQuestTable();
  std::unique_ptr<TQuestListDlg, WindowDeleter> QuestListDlg;

  // Alarm firing (f_coreform_firing.cpp): the evaluation with its announcer, the four popups
  // and the focus memory they share.
  struct Firing;
  // At the first showing, once the settings are loaded: the popups take their stored places.
  void StartFiring();
  // After the start-up synchronisation, so a corrected clock announces nothing it passed
  // over: the evaluation starts counting from now.
  void StartAlarmEvaluation();
  void CheckLandDeadlines() override;
  void CheckAlarms() override;
  void CheckChaosAlarms() override;
  void MaintenanceAlert(int32_t oldState, int32_t newState) override;
  // Takes the popups off the screen at the close; they keep their places.
  void HidePopups();
  static void DeleteFiring(Firing* firing);
  std::unique_ptr<Firing, void (*)(Firing*)> firing_{nullptr, &TCoreForm::DeleteFiring};

  // Player tools (f_coreform_tools.cpp): the converter and the mini timer (hidden), and the
  // face's timer icon; at the close both leave the screen, the timer keeping its settings.
  void CreatePlayerTools();
  void ClosePlayerTools();
  // The clock does not push itself over the converter while that is open.
  bool TimeCalcVisible() const;
  std::unique_ptr<TTimeCalcForm, WindowDeleter> TimeCalcForm;
  std::unique_ptr<TTimerForm, WindowDeleter> TimerForm;

  std::string programFolder_;
  const Clock& clock_;
  Endpoint& appTitle_;
  DebugLog debugLog_;
  QtUserNotifier notifier_;
  std::unique_ptr<TLogForm> LogForm;
  std::unique_ptr<TOrvTime> OrvTime;
  std::unique_ptr<QtTray> TrayIcon;
  // Every balloon goes through Balloons: to the desktop's notification server when one is on
  // the session bus, else to the tray icon.
  std::unique_ptr<DBusNotifications> notifications_;
  std::unique_ptr<Balloons> balloons_;
  std::unique_ptr<TOrvRadi> OrvRadi;
  std::unique_ptr<GlobalHotkeys> Hotkeys;
  std::unique_ptr<UrlOpener> urlOpener_;
  QTimer* DrawTimer = nullptr;
  bool shown_ = false;
  bool restart_ = false;
  bool closed_ = false;
  std::string winePrefix_;
  TSelectedServer selectedServer_;
  bool noSkin_ = false;
  std::unique_ptr<TSkinCtrl> skinCtrl_;
  std::unique_ptr<TFace> face_;
  QImage mask_;  // the key-colour mask last given to the window
  QRegion shape_;  // the window's shape made from it (empty: the whole window)
  std::unique_ptr<TClockMenu> menu_;
  std::unique_ptr<X11WindowFinder> windowFinder_;
  std::unique_ptr<WindowManagerStates> wmStates_;
  bool mapped_ = false;  // shown: the window manager has the window
  bool opacityNoticeGiven_ = false;
  int opacity_ = 255;  // the window's opacity as last set (0..255), kept so the tick need not ask Qt
  AutoHideState autoHide_;
  bool dragging_ = false;
  QPoint pressPos_;  // where the left button went down, in the window
};

}  // namespace kw
