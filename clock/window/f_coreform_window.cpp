// The clock window as a window: its look, the face on screen, place and stacking, dragging,
// hiding near the mouse or while the game runs, and the clock menu.
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "clock/client/u_gameclient.h"
#include "clock/engine/u_orvtime.h"
#include "clock/face/u_face.h"
#include "clock/face/u_facemask.h"
#include "clock/face/u_skinctrl.h"
#include "clock/online/u_orvradisensor.h"
#include "clock/widgets/u_windowplace.h"
#include "clock/window/f_coreform.h"
#include "clock/window/f_logwindow.h"
#include "clock/window/u_windowrules.h"
#include "common/tick_path.h"
#include "platform/autostart.h"
#include "platform/qt_tray.h"

namespace kw {

// Reloads the skin, checks the settings and redraws the face; the look menu handlers end here. It
// reaches menu_ through ApplyWindowLook, so ConnectMenu must have run first.
void TCoreForm::ApplyLook() {
  WriteLog(":Skin Data Load\r");
  // A saved skin name the skin list no longer has falls back to the first skin.
  if (skinCtrl_->IndexOfName(AppInfos.CurrentSkinName) < 0) AppInfos.CurrentSkinName = skinCtrl_->SkinName(0);
  LoadSkin(*skinCtrl_, AppInfos.CurrentSkinName, face_->Skin, LogForm.get());
  WriteLog(":Parameter Check\r");
  // Normalising comes before the proxy is copied, so the engine and the sensor get the checked
  // value.
  NormalizeAppInfos(AppInfos);
  OrvTime->Proxy = AppInfos.Proxy;
  if (OrvRadi) OrvRadi->Proxy = AppInfos.Proxy;
  ApplyWindowLook();
  // The face is drawn anew at once, so the window opens at the size of its face.
  face_->ResetFaceCache();
  Ticker.LastSecondPass = 0;
  Ticker.Wake();
  RefreshFace();
  RegisterAllHotkeys();
}

// The mask set here is the shape_ that ShowBackBuffer last computed; the event is still passed on
// to QWidget.
bool TCoreForm::event(QEvent* event) {
  // A new X window (the first one, or one made again) takes the face's shape.
  if (event->type() == QEvent::WinIdChange)
    if (QWindow* window = windowHandle()) window->setMask(shape_);
  return QWidget::event(event);
}

void TCoreForm::paintEvent(QPaintEvent* event) {
  if (!face_) return;
  QPainter p(this);
  const QImage& buffer = face_->BackBuffer.Image();
  // Only the exposed rectangle is copied, from the same position in the back buffer; with a null
  // buffer nothing is drawn.
  if (!buffer.isNull()) p.drawImage(event->rect().topLeft(), buffer, event->rect());
}

void TCoreForm::ShowBackBuffer(const QRect& changed) {
  const QImage& buffer = face_->BackBuffer.Image();
  // A face with no image still gives a 1 by 1 window, never a zero size.
  const QSize size(std::max(buffer.width(), 1), std::max(buffer.height(), 1));
  const bool resized = size != this->size();
  if (resized) {
    // Resizing keeps the top-left corner; the window is then pulled back onto its monitor and the
    // settled position is stored.
    setGeometry(x(), y(), size.width(), size.height());
    KeepOnMonitor();
    AppInfos.FLeft = x();
    AppInfos.FTop = y();
  }
  if (!resized && changed.isEmpty()) return;  // cells drawn again as they were
  // After a resize an empty rectangle is passed instead of changed; the shape is rebuilt only when
  // UpdateFaceMask returns true.
  if (UpdateFaceMask(buffer, resized ? QRect() : changed, mask_)) {
    // The shape goes to the X window alone, not to the widget: a widget mask would clip every
    // repaint to it, and the shape of a round dial has a rectangle per row, each of which
    // would go to the X server as an image of its own.
    shape_ = FaceRegion(mask_);
    if (QWindow* window = windowHandle()) window->setMask(shape_);
  }
  if (resized)
    update();
  else
    update(changed);
}

// Creates the menu and connects each item to its handler; grouped items share one handler and pass
// the int held in the action's data.
void TCoreForm::ConnectMenu() {
  menu_ = std::make_unique<TClockMenu>(this);
  TClockMenu& m = *menu_;
  const auto on = [this](QAction* a, auto handler) { connect(a, &QAction::triggered, this, handler); };
  for (QAction* a : {m.mMode0, m.mMode1, m.mMode2})
    connect(a, &QAction::triggered, this, [this, a] { mSelectMode(a->data().toInt()); });
  for (QAction* a : {m.mAlpha100, m.mAlpha75, m.mAlpha50, m.mAlpha25})
    connect(a, &QAction::triggered, this, [this, a] { mSelectAlpha(a->data().toInt()); });
  for (QAction* a : {m.mRotateNum0, m.mRotateNum1})
    connect(a, &QAction::triggered, this, [this, a] { mRotateNumClick(a->data().toInt()); });
  on(m.mRealClock, &TCoreForm::mRealClockClick);
  on(m.mChaosClock, &TCoreForm::mChaosClockClick);
  on(m.mAlwaysTop, &TCoreForm::mAlwaysTopClick);
  on(m.mSkelt, &TCoreForm::mSkeltClick);
  on(m.mPosLock, &TCoreForm::mPosLockClick);
  on(m.mSync, &TCoreForm::mSyncClick);
  on(m.mSetup, &TCoreForm::mSetupClick);
  on(m.OpenNotalu, &TCoreForm::OpenNotaluClick);
  on(m.M1, &TCoreForm::M1Click);
  on(m.mPassReminderSW, &TCoreForm::mPassReminderSWClick);
  on(m.mDiveToUserFolder, &TCoreForm::mDiveToUserFolderClick);
  on(m.mDiveToSSFolder, &TCoreForm::mDiveToSSFolderClick);
  on(m.mKickORV, &TCoreForm::mKickORVClick);
  on(m.mAboutKronwel, &TCoreForm::mAboutKronwelClick);
  on(m.mExitApp, &TCoreForm::mExitAppClick);
  on(m.mMAdjust, &TCoreForm::mMAdjustClick);
  on(m.mAlarmSetup, &TCoreForm::mAlarmSetupClick);
  on(m.mQuestTimeTable, &TCoreForm::mQuestTimeTableClick);
  on(m.mTimeCalc, &TCoreForm::mTimeCalcClick);
  on(m.M2, &TCoreForm::M2Click);
  on(m.mSoundSetup, &TCoreForm::mSoundSetupClick);
  on(m.mHouseManager, &TCoreForm::mHouseManagerClick);
}

// Sets TopmostHoldUntil to 10000 ms past the engine's current time; ReassertTopmost hands it to
// ReassertTopmostStep and QuietUntilMs uses it as a wake time.
void TCoreForm::ClockPopMenuPopup(const QPoint& at) {
  TopmostHoldUntil = FromMs(ToMs(OrvTime->CurrentTime()) + 10000);
  menu_->ClockPopMenu->popup(at);
}

// Steps 3, 4, 5, 7 and 9 of applying the look.
void TCoreForm::ApplyWindowLook() {
  WriteLog(":CoreForm Setup\r");
  move(AppInfos.FLeft, AppInfos.FTop);
  WriteLog(":CoreForm Position X=" + std::to_string(x()) + " Y=" + std::to_string(y()) + " W=" +
           std::to_string(width()) + " H=" + std::to_string(height()) + "\r");
  ApplyWindowStates();
  // At 100 or more the window becomes opaque at once; below that, FadeStep moves the opacity
  // towards AppInfos.FAlpha on the tick.
  if (AppInfos.FAlpha >= 100) SetOpacity(255);
  ExplainOpacity();

  WriteLog(":MainMenu Setup\r");
  // kAllServers and kClientServer are accepted as they are; any other value must index a server,
  // e.g. with ServerCount 3 a saved 5 becomes kAllServers.
  if (AppInfos.FServer != kAllServers && AppInfos.FServer != kClientServer &&
      (AppInfos.FServer < 0 || AppInfos.FServer >= OrvTime->ServerCount))
    AppInfos.FServer = kAllServers;
  // The items Refresh returns are connected on each call, each passing its data to mSelectSrv as
  // the server tag.
  for (QAction* item : menu_->Refresh(AppInfos, OrvTime->ServerNames))
    connect(item, &QAction::triggered, this, [this, item] { mSelectSrv(item->data().toInt()); });

  WriteLog(":Startup Shortcut Setup\r");
  std::string error;
  // The startup entry is created or deleted on every apply to match AppInfos.Startup; a failure is
  // only logged.
  const bool ok = AppInfos.Startup ? CreateStartupShortcut(QCoreApplication::applicationFilePath().toStdString(),
                                                           QCoreApplication::applicationDirPath().toStdString(), &error)
                                   : DeleteStartupShortcut(&error);
  if (!ok) WriteLog(">Startup entry: " + error + "\r");
  TopmostHoldUntil = 0;
}

// Starts from AppInfos.FLeft and FTop, not the widget's position, so callers keep those current;
// it uses the primary screen when the window has none and does nothing without any screen.
void TCoreForm::KeepOnMonitor() {
  const QScreen* monitor = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!monitor) return;
  const QRect g = monitor->geometry();
  const KeptPosition kept = kw::KeepOnMonitor(AppInfos.FLeft, AppInfos.FTop, width(), height(),
                                          {g.x(), g.y(), g.width(), g.height()}, AppInfos.PosLock);
  for (const std::string& line : kept.debugLines) WriteDebugLog(line);
  if (AppInfos.PosLock) return;
  AppInfos.FLeft = kept.left;
  AppInfos.FTop = kept.top;
  move(kept.left, kept.top);
}

// Decides from the game window and the pointer whether to hide, and returns true only when
// autoHide_ reports a change, after which RefreshFace redraws the whole face.
KW_TICK_PATH bool TCoreForm::UpdateAutoHide() {
  bool hide = false;
  if (AppInfos.AutoHidden || AppInfos.HideOnOrv) {
    // The finder is created on first use and tried again on later ticks for as long as Create
    // gives none.
    if (!windowFinder_) windowFinder_ = X11WindowFinder::Create();
    const bool game = AppInfos.HideOnOrv && windowFinder_ && windowFinder_->Exists(std::string(kGameWindowTitle));
    int mouseX = 0, mouseY = 0;
    bool shift = false;
    // The X pointer query is preferred; Qt's cursor position and modifier state stand in when
    // there is no finder or the query fails.
    if (!windowFinder_ || !windowFinder_->QueryPointer(mouseX, mouseY, shift)) {
      const QPoint mouse = QCursor::pos();
      mouseX = mouse.x(), mouseY = mouse.y();
      shift = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    }
    hide = ShouldHideClock(game, AppInfos.AutoHidden, {x(), y(), width(), height()}, mouseX, mouseY, shift);
  }
  if (!autoHide_.Update(hide)) return false;
  setVisible(!autoHide_.Hidden());
  return true;
}

void TCoreForm::ExplainOpacity() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
  const bool compositor = wmStates_->CompositorRunning();
  menu_->T1->menuAction()->setToolTip(
      compositor ? QString()
                 : QStringLiteral("半透明の表示には、ウィンドウを合成するウィンドウマネージャが必要です（今は動いていないため、不透明で表示されます）"));
  menu_->D1->setToolTipsVisible(!compositor);
  // The log line is written once per window lifetime, and only when a translucent alpha is chosen
  // while no compositor runs.
  if (compositor || AppInfos.FAlpha >= 100 || opacityNoticeGiven_) return;
  opacityNoticeGiven_ = true;
  WriteLog(">Semi-transparency needs a compositing window manager: without one the clock stays opaque\r");
}

WindowStates TCoreForm::WantedWindowStates() const {
  // The taskbar entry is always skipped; the pager follows TaskHidden and stacking follows
  // FAlwaysTop.
  return {.skipTaskbar = true, .skipPager = AppInfos.TaskHidden, .above = AppInfos.FAlwaysTop};
}

void TCoreForm::ApplyWindowStates() {
  // Before the window is mapped, the states go in as initial properties; after that they are
  // requested from the running window manager.
  if (mapped_) wmStates_->Request(winId(), WantedWindowStates());
  else wmStates_->SetBeforeMap(winId(), WantedWindowStates());
}

// A left press starts a drag and stores the cursor's offset from the window origin; a right press
// opens the clock menu.
void TCoreForm::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    dragging_ = true;
    // Screen positions: a motion event the server sent before the window's last move would
    // otherwise count that move twice.
    pressPos_ = event->globalPosition().toPoint() - pos();
  } else if (event->button() == Qt::RightButton) {
    ClockPopMenuPopup(event->globalPosition().toPoint());
  }
}

void TCoreForm::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_ || AppInfos.PosLock) return;
  // E.g. a press at screen (500,300) on a window at (450,280) gives offset (50,20); the cursor at
  // (600,400) then asks for (550,380), which SnapToWorkArea may shift.
  move(SnapToWorkArea(QRect(event->globalPosition().toPoint() - pressPos_, size()), WorkAreaOf(*this)));
  AppInfos.FLeft = x();
  AppInfos.FTop = y();
}

void TCoreForm::mouseReleaseEvent(QMouseEvent* event) {
  // Only a left release ends the drag; KeepOnMonitor then pulls the window back onto its monitor.
  if (event->button() != Qt::LeftButton || !dragging_) return;
  dragging_ = false;
  KeepOnMonitor();
  AppInfos.FLeft = x();
  AppInfos.FTop = y();
}

// ---- Menu handlers for the look -----------------------------------------------------------

void TCoreForm::mSelectMode(int mode) {
  // Mode, server, alpha, rotation, skeleton and always-on-top changes all go through the full
  // ApplyLook.
  AppInfos.FMode = mode;
  ApplyLook();
}

void TCoreForm::mSelectSrv(int tag) {
  if (tag != kAllServers && tag != kClientServer && (tag < 0 || tag >= OrvTime->ServerCount)) return;
  AppInfos.FServer = tag;
  ApplyLook();
}

void TCoreForm::mRealClockClick() {
  // The real and chaos clock toggles only recheck the face, without reloading the skin.
  AppInfos.RealClockEnabled = !AppInfos.RealClockEnabled;
  menu_->mRealClock->setChecked(AppInfos.RealClockEnabled);
  RecheckFace();
}

void TCoreForm::mChaosClockClick() {
  AppInfos.ChaosClockEnabled = !AppInfos.ChaosClockEnabled;
  menu_->mChaosClock->setChecked(AppInfos.ChaosClockEnabled);
  RecheckFace();
}

void TCoreForm::mAlwaysTopClick() {
  // The item has already toggled its check: it says what the user asked for.
  AppInfos.FAlwaysTop = menu_->mAlwaysTop->isChecked();
  ApplyLook();
}

void TCoreForm::mSkeltClick() {
  AppInfos.Skeleton = !AppInfos.Skeleton;
  ApplyLook();
}

void TCoreForm::mSelectAlpha(int alpha) {
  AppInfos.FAlpha = alpha;
  ApplyLook();
}

void TCoreForm::mRotateNumClick(int rotate) {
  AppInfos.Rotate = rotate;
  ApplyLook();
}

void TCoreForm::mPosLockClick() {
  // Switching the lock off needs no question; switching it on asks while topmost is held, and a No
  // keeps it off. The check mark is set from the result, since the item toggled itself.
  if (AppInfos.PosLock) {
    AppInfos.PosLock = false;
  } else {
    const TopmostHold hold = HoldTopmost();
    AppInfos.PosLock = notifier_.Ask(
        "このオプションを使用するとKronwelが移動できなくなるだけでなく、解像度変更などで画面外へ飛び出した場合の補正も行われなくなります。\r\n"
        "画面外へ飛び出してしまった場合は、タスクトレイアイコンからこのオプションを解除し、Kronwelを再起動させる必要があります。\r\n"
        "これらの副作用を理解したうえで、このオプションを有効化しますか？",
        NoticeKind::Warning, QuestionButtons::YesNo);
  }
  menu_->mPosLock->setChecked(AppInfos.PosLock);
}

}  // namespace kw
