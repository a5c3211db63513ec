// The clock window's start-up and close: creation, the first showing, the close sequence and
// the commands other programs send.
#include "clock/window/f_coreform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>

#include "clock/engine/u_orvtime.h"
#include "clock/face/u_face.h"
#include "clock/face/u_facefonts.h"
#include "clock/face/u_skinctrl.h"
#include "clock/online/u_orvradisensor.h"
#include "clock/sound/u_soundeffect.h"
#include "clock/update/u_configupdate.h"
#include "clock/widgets/u_appicon.h"
#include "clock/widgets/u_windowplace.h"
#include "clock/window/f_logwindow.h"
#include "clock/window/u_startupinfo.h"
#include "common/clock.h"
#include "common/ini_file.h"
#include "common/program_folder.h"
#include "platform/balloons.h"
#include "platform/dbus_notifications.h"
#include "platform/endpoints.h"
#include "platform/qt_tray.h"
#include "platform/url_opener.h"
#include "platform/wine_prefix.h"
#include "platform/xcb_hotkeys.h"

namespace kw {
namespace {

constexpr const char* kRestartTitle = "KronwelRESTART";

}  // namespace

void TCoreForm::Pause(int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }

TopmostHold TCoreForm::HoldTopmost() {
  // Asked as the hold starts and ends: the tick after its end reasserts always-on-top.
  return TopmostHold(TopmostHoldUntil, [this] {
    Ticker.Wake();
    return OrvTime->CurrentTime();
  });
}

TCoreForm::TCoreForm(std::string programFolder, const Clock& clock, Endpoint& appTitle)
    : QWidget(nullptr, Qt::FramelessWindowHint),
      programFolder_(std::move(programFolder)),
      clock_(clock),
      appTitle_(appTitle),
      debugLog_(clock, programFolder_ + "/debug.log"),
      notifier_(this),
      winePrefix_(WinePrefix()) {
  setWindowTitle(QStringLiteral("Kronwel"));
  setWindowIcon(QIcon(QPixmap::fromImage(KronwelIcon(64))));
  setAttribute(Qt::WA_ShowWithoutActivating);
  // The key colour: whatever the face leaves in it is cut out by the window's mask.
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(1, 1, 255));
  setPalette(palette);
  setAutoFillBackground(false);
  setAttribute(Qt::WA_OpaquePaintEvent);
  wmStates_ = MakeWindowManagerStates();
  FormCreate();
}

TCoreForm::~TCoreForm() {
  // FormDestroy: the log window goes first; a requested restart starts the program anew.
  CloseSoundEngine();
  LogForm.reset();
  if (RestartRequested()) QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
}

bool TCoreForm::RestartRequested() const { return restart_; }

void TCoreForm::WriteLog(std::string_view text) { LogForm->WriteLog(text); }

void TCoreForm::WriteDebugLog(std::string_view text) { debugLog_.AppendDebug(text); }

AppInfosEnv TCoreForm::SettingsEnv() {
  AppInfosEnv env;
  env.iniPath = SettingsFile(programFolder_);
  env.programFolder = programFolder_;
  env.orv = OrvTime.get();
  env.log = LogForm.get();
  env.notifier = &notifier_;
  env.logViewer = LogForm->LogViewer;
  env.openNotalu = [this] { OpenNotaluClick(); };
  env.notaluRunning = [] { return EndpointAlive(QStringLiteral("Notalu")); };
  env.clientFolderHasClient = [this](const std::string& cpath) { return ClientFolderHasClient(cpath, winePrefix_); };
  env.findClientPath = [this] { return FindClientPath(winePrefix_, LogForm.get()); };
  env.buildDirectURLMenu = [this] { BuildDirectURLMenu(); };
  return env;
}

void TCoreForm::FormCreate() {
  LogForm = std::make_unique<TLogForm>(clock_, (QDir::currentPath() + "/debug.log").toStdString());
  LogForm->LogViewer = IniFile(SettingsFile(programFolder_)).ReadBool("Window", "LogViewer", false);
  LogForm->FadeIn();

  WriteLog(std::string("Starting Kronwel ver.") + KRONWEL_VERSION + "\r");
  WriteLog("Kronwel を起こしています...\r");
  WriteLog("\003clRed");
  WriteLog(GreetingForHour(DecodeDateTime(clock_.Now()).hour));
  WriteLog("少し待ってね!\r\r");
  WriteLog("\003clBlack");

  WriteLog("実家に新しい情報がないか探しています...\r");
  // Before the engine reads httpctrl.cfg, so a new set takes effect at once.
  kw::UpdateConfigFiles({.programFolder = programFolder_, .productVersion = KRONWEL_VERSION, .log = *LogForm,
                         .rebuildDirectURLMenu = {}});
  WriteLog(":Done\r");

  WriteLog("本体を起動しています...\r");
  WriteLog(":Creating TOrvTime\r");
  OrvTime = std::make_unique<TOrvTime>(programFolder_, clock_, LogForm.get());
  WriteLog(":Check UIN = " + OrvTime->GetUIN() + "\r");
  WriteLog(":Creating TOrvRadi\r");
  OrvRadi = std::make_unique<TOrvRadi>(programFolder_, clock_, LogForm.get());
  OrvTime->ProgramVersion = KRONWEL_VERSION;

  WriteLog(":Screen Buffer Initialize\r");
  InstallFaceFontSubstitutions();
  face_ = std::make_unique<TFace>(*OrvTime, AppInfos);
  face_->Hooks.SelectedGameServer = [this] { return SelectedGameServer(); };
  // The engine itself starts once the window shows (StartupAfterFirstFrame): finding the
  // audio device takes longer than drawing the first frame.
  WriteLog(":SE Engine Initialize\r");
  WriteLog(":Alarm Control Initialize\r");
  AppInfos.AlarmList.clear();
  WriteLog(":House Control Initialize\r");
  AppInfos.LandList.clear();
  WriteLog(":Skin System Initialize\r");
  skinCtrl_ = std::make_unique<TSkinCtrl>(programFolder_);
  if (skinCtrl_->Count() == 0) {
    WriteLog("\003clRed");
    WriteLog("[はわわ]　服がないよぉ！\r");
    WriteLog("\003clBlack");
    notifier_.ShowMessage("スキンが見つからないのでKronwelを起動できません\r\n再インストールをお勧めします。", NoticeKind::Error);
    // The rest of the creation still runs; the program ends as soon as its loop starts.
    noSkin_ = true;
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
  }
  WriteLog(":Alarm Dialogs PreLoad\r");
  WriteLog(":Time Calculater PreLoad\r");

  WriteLog(":Monitor System Initialize\r");
  Ticker.StatusPollSecond = 10 + static_cast<int32_t>(QRandomGenerator::global()->bounded(10));
  WriteLog(":Registing Global HotKeys\r");
  ConnectMenu();
  CreateOnlineParts();
  WriteLog("なんとなく目が覚めました。\r");

  TrayIcon = std::make_unique<QtTray>(windowIcon());
  connect(TrayIcon.get(), &QtTray::balloonClicked, this, &TCoreForm::KronwelTIconBalloonClick);
  notifications_ = std::make_unique<DBusNotifications>(QStringLiteral("Kronwel"), QStringLiteral("kronwel"),
                                                       QStringLiteral(KRONWEL_APP_ID));
  balloons_ = std::make_unique<Balloons>(*TrayIcon, *notifications_, &QSystemTrayIcon::isSystemTrayAvailable, *LogForm);
  balloons_->onClick = [this](const std::string& title) { KronwelTIconBalloonClick(QString::fromStdString(title)); };
  // Left and right click open the clock menu, unless a dialog of the clock is open.
  connect(TrayIcon.get(), &QtTray::clicked, this, [this] {
    if (!QApplication::activeModalWidget()) ClockPopMenuPopup(QCursor::pos());
  });
  DrawTimer = new QTimer(this);
  DrawTimer->setInterval(100);
  connect(DrawTimer, &QTimer::timeout, this, &TCoreForm::DrawTimerTimer);
}

// Runs before the window is mapped: its window-manager states are written now, so it never
// shows in the taskbar, even for a moment.
void TCoreForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (event->spontaneous()) return;
  ApplyWindowStates();
  if (!shown_ && !noSkin_) {
    shown_ = true;
    FormShow();
  }
  mapped_ = true;
}

void TCoreForm::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (!event->spontaneous()) mapped_ = false;
}

void TCoreForm::FormShow() {
  WriteLog(":Window Presetting\r");
  WriteLog(":TaskTray Startup\r");
  // Wait up to 5 seconds for a tray host (a desktop session may still be starting one). A
  // desktop with a notification server is up, and may never have a tray (GNOME): no wait.
  if (QGuiApplication::platformName() != QLatin1String("offscreen") && !QSystemTrayIcon::isSystemTrayAvailable() &&
      !notifications_->Available())
    for (int waited = 0; !QSystemTrayIcon::isSystemTrayAvailable() && waited < 5000; waited += 500) Pause(500);
  SetOpacity(0);

  WriteLog("前回の設定を思い出しています...\r");
  LoadAppInfos(AppInfos, SettingsEnv());
  WriteLog(":Done\r");
  ApplyLook();
  StartFiring();
  // The window shows now, with its face; what needs the network or the sound device follows
  // from the event loop.
  QTimer::singleShot(0, this, [this] {
    if (!closed_) StartupAfterFirstFrame();
  });
}

void TCoreForm::StartupAfterFirstFrame() {
  CreatePlayerTools();  // the converter, the mini timer and the face's timer icon
  if (!InitSoundEngine({.programFolder = programFolder_, .settings = &AppInfos, .notifier = &notifier_, .output = nullptr,
                        .bell = [] { QApplication::beep(); }})) {
    WriteLog(">SE Engine Initialize FAILED!\r");
    WriteLog("\003clRed");
    WriteLog("[はわわ]　このパソコンでは音を出せないみたい…\r");
    WriteLog("\003clBlack");
  }

  WriteLog("起きてスグやる事をしています...\r");
  const TDateTime now = OrvTime->CurrentTime();
  if (AppInfos.StartupSync) {
    OrvSync(true);
  } else {
    AppInfos.LastSyncTime = StartupLastSyncTime(now, AppInfos.AutoInterval);
    OrvTime->FetchMaintenanceInfo();
  }

  Ticker.LastMaintenanceState = 0;
  selectedServer_.Reset();
  WriteLog(":RadioSensor First Update\r");
  UpdateRadioMenu();
  Ticker.RadioCheckTime = OrvTime->CurrentTime();
  StartAlarmEvaluation();

  WriteLog(":Version Check(Online)...\r");
  TUpgradeInfo latest;
  OrvTime->GetUpgradeInfo(latest);
  const bool updateNotice = StartupVersionCheck(latest, KRONWEL_VERSION, *LogForm, *balloons_);
  TrayIcon->SetTip(std::string("Kronwel (Ver.") + KRONWEL_VERSION + ")");
  WriteLog(":Done\r");
  if (!updateNotice) {
    FinishFormShow();
    return;
  }
  // The update notice (after any notice held back before it) stays on screen for 3 seconds
  // before the start-up goes on; the window keeps painting meanwhile.
  TrayIcon->SetVisible(true);
  QTimer::singleShot(TrayIcon->MsUntilLastHeldShows() + 3000, this, [this] {
    if (!closed_) FinishFormShow();
  });
}

void TCoreForm::FinishFormShow() {
  if (AppInfos.AlarmSW) {
    WriteLog("登録された土地の利用期限を確認してます...\r");
    CheckLandDeadlines();
    Ticker.LandCheckTime = OrvTime->CurrentTime();
  }
  Ticker.LastTickTime = OrvTime->CurrentTime();

  WriteLog("\003clBlue");
  WriteLog("Kronwel が起動しました。\r");
  WriteLog("\003clBlack");
  WriteLog(":TaskTray Activate\r");
  TrayIcon->SetVisible(true);
  if (OrvTime->ServerTableChanged) {
    if (AppInfos.GlobalBalloon)
      balloons_->ShowBalloon(BalloonKind::Information, "Kronwel", kServerTableChangedNotice, 10000);
    else
      notifier_.ShowMessage(kServerTableChangedNotice, NoticeKind::Information);
  }
  CreateQuestTable();
  DrawTimer->start();
  LogForm->SetAutoHide(3);
}

void TCoreForm::closeEvent(QCloseEvent* event) {
  event->accept();
  if (closed_) return;
  if (QWidget* modal = QApplication::activeModalWidget()) {
    // A dialog of the clock is open (a close from a signal or another program): the command
    // that opened it still runs and uses the engine once it returns. Dismiss it, and close
    // when that command has finished.
    event->ignore();
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    else modal->close();
    QTimer::singleShot(20, this, &QWidget::close);
    return;
  }
  closed_ = true;
  FormCloseQuery();
  QCoreApplication::quit();
}

void TCoreForm::FormCloseQuery() {
  // Nothing of the clock stays on screen while it closes, and a box about a failed save
  // stands alone.
  ClosePlayerTools();
  CloseQuestTable();
  HidePopups();
  LogForm->FadeIn();
  WriteLog("\003clRed");
  WriteLog("\rおやすみの準備をしています...\r");
  WriteLog(":UnRegisting Global HotKeys\r");
  for (int id = 1; id <= kHotkeyCount; ++id) Hotkeys->Unregister(id);
  DrawTimer->stop();

  WriteLog("今回の出来事を日記に書いています\r");
  SaveAppInfos(AppInfos, SettingsEnv());

  WriteLog("Notaluを閉じています\r");
  if (SendCommand(QStringLiteral("Notalu"), QStringLiteral("close"))) Pause(500);

  WriteLog("片付けています\r");
  WriteLog(":Stopping Alarm Control\r");
  AppInfos.AlarmList.clear();
  WriteLog(":Stopping House Control\r");
  AppInfos.LandList.clear();
  CloseSoundEngine();
  WriteLog(":Stopping Draw System\r");
  face_.reset();
  WriteLog(":Stopping OrvRadi\r");
  OrvRadi.reset();
  WriteLog(":Stopping Skin System\r");
  skinCtrl_.reset();
  WriteLog(":Stopping OrvTime\r");
  OrvTime.reset();
  TrayIcon->SetVisible(false);

  if (RestartRequested()) {
    WriteLog("\r再起動します☆");
    WriteLog(":Restart Switch ENABLED!\r");
  } else {
    WriteLog("\rお疲れ様でした☆");
  }
  WriteLog(":Stopping Logging System\r");
  LogForm->FadeOut();
}

void TCoreForm::mExitAppClick() { close(); }

void TCoreForm::OpenNotaluClick() {
  const QString folder = QCoreApplication::applicationDirPath();
  const QString notalu = folder + QStringLiteral("/notalu");
  if (QFileInfo(notalu).isExecutable()) QProcess::startDetached(notalu, {}, folder);
}

void TCoreForm::RequestRestart() {
  restart_ = true;
  appTitle_.Listen(kRestartTitle);
  mExitAppClick();
}

void TCoreForm::HandleCommand(const QString& command) {
  if (command == QLatin1String("raise")) {
    autoHide_.BringUp();
    BringToFront(*this);
  } else if (command == QLatin1String("close")) {
    mExitAppClick();
  } else if (command == QLatin1String("restart")) {
    RequestRestart();
  } else if (command == QLatin1String("notalu")) {
    OpenNotaluClick();
  } else if (command == QLatin1String("hotkeys")) {
    // Opened from the event loop, not from inside the endpoint's read.
    QTimer::singleShot(0, this, [this] { mHotKeySetupClick(); });
  }
}

}  // namespace kw
