/*
 * Shows a borderless, always-on-top tool window with a picture and one acknowledge button, driven
 * by a repeating timer whose tick count makes it fade and, later, acknowledge itself. ShowPopup
 * records the window that had the focus, resets the counter and opacity, runs the FormShow hook,
 * shows the window and starts the timer. Button1Click stops the sound, hides the popup through
 * Dismiss and hands the focus back. Dragging with the left button moves the window, and releasing
 * snaps it onto the clock's monitor. Every placement is written back through the style's left and
 * top pointers, and a close request only hides the popup.
 */
#include "clock/alarms/f_popupbase.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "clock/alarms/u_foreground.h"

namespace kw {

// Left and top are clamped first, then right and bottom, so for a popup wider than the monitor the
// right-edge rule wins. Example: on a 1920 x 1080 monitor at 0,0, a 320-wide popup dropped at x
// 1700 gives 1700 + 320 > 1919, so x becomes 1920 - 320 - 1 = 1599.
QPoint SnapOntoMonitor(const QRect& rect, const QRect& monitor) {
  int x = rect.x(), y = rect.y();
  if (x < monitor.left()) x = monitor.left();
  if (y < monitor.top()) y = monitor.top();
  if (x + rect.width() > monitor.left() + monitor.width() - 1) x = monitor.left() + monitor.width() - rect.width() - 1;
  if (y + rect.height() > monitor.top() + monitor.height() - 1) y = monitor.top() + monitor.height() - rect.height() - 1;
  return {x, y};
}

TPopupBase::TPopupBase(PopupStyle style, PopupEnv env, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      style_(std::move(style)),
      env_(std::move(env)) {
  setWindowTitle(style_.caption);
  setFixedSize(style_.clientSize);
  QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
  font.setPixelSize(12);
  setFont(font);

  // The label covers the picture area but passes presses through, so the widget's own mouse
  // handlers receive them and can drag.
  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(0, 0, 320, 128);
  LetMouseThrough(Image1);

  Button1 = new QPushButton(this);
  Button1->setObjectName(QStringLiteral("Button1"));
  connect(Button1, &QPushButton::clicked, this, &TPopupBase::Button1Click);

  Timer1 = new QTimer(this);
  Timer1->setInterval(style_.timerMs);
  connect(Timer1, &QTimer::timeout, this, &TPopupBase::Timer1Timer);
  // Placement uses size(), so it must come after setFixedSize.
  PlaceAtStart();
}

TPopupBase::~TPopupBase() = default;

void TPopupBase::LetMouseThrough(QWidget* w) { w->setAttribute(Qt::WA_TransparentForMouseEvents); }

void TPopupBase::SetPicture(const QImage& picture) { Image1->setPixmap(QPixmap::fromImage(picture)); }

// The stored position when both values are set and the popup would be seen there (the
// monitor it was left on may be gone); else the middle of the screen.
void TPopupBase::PlaceAtStart() {
  // Both pointers must be non-null, and a negative value means the position was never set.
  if (style_.left && style_.top && *style_.left >= 0 && *style_.top >= 0) {
    const QRect stored(QPoint(*style_.left, *style_.top), size());
    // Overlapping any screen at all is enough for the stored position to be reused.
    for (const QScreen* s : QGuiApplication::screens())
      if (s->geometry().intersects(stored)) {
        move(stored.topLeft());
        return;
      }
  }
  if (const QScreen* s = QGuiApplication::primaryScreen()) move(s->geometry().center() - rect().center());
}

void TPopupBase::StorePosition() {
  if (style_.left) *style_.left = x();
  if (style_.top) *style_.top = y();
}

void TPopupBase::SetAlpha(int alpha) {
  alpha_ = alpha;
  if (style_.alphaBlend) setWindowOpacity(alpha / 255.0);
}

void TPopupBase::ShowPopup() {
  if (isVisible()) {
    raise();
    activateWindow();
    return;
  }
  // With no ForegroundWindows this stays 0, and Button1Click then hands no focus back.
  foreground_ = env_.foreground ? env_.foreground->Active() : 0;
  counter_ = 0;
  // A previous showing may have left alpha_ lowered by the fade.
  if (style_.alphaBlend) SetAlpha(255);
  FormShow();
  show();
  raise();
  activateWindow();
  Timer1->start();
}

void TPopupBase::Button1Click() {
  if (env_.stopSound) env_.stopSound();
  Dismiss();
  if (foreground_ && env_.foreground) env_.foreground->Activate(foreground_);
  foreground_ = 0;
}

void TPopupBase::Dismiss() {
  Timer1->stop();
  dragging_ = false;
  // Only a visible popup records its place, so dismissing one that is already hidden keeps the
  // stored position.
  if (isVisible()) StorePosition();
  hide();
}

void TPopupBase::Timer1Timer() {
  if (!isVisible()) return;
  // Example: with fadeAt 10 and 200 ms ticks, fading starts after 2 s and drops 4 per tick while
  // alpha is above 200: 255, 251, ... 203, then 199, where it stops.
  if (style_.counterCap == 0 || counter_ < style_.counterCap) ++counter_;
  if (style_.fadeAt > 0 && counter_ >= style_.fadeAt && alpha_ > 200) SetAlpha(alpha_ - 4);
  // Reaching closeAt acts exactly like pressing the button, so the sound also stops.
  if (style_.closeAt > 0 && counter_ >= style_.closeAt) Button1Click();
}

void TPopupBase::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragging_ = true;
  // This is the grab offset inside the window, which keeps the grabbed point under the cursor
  // while moving.
  pressPos_ = event->position().toPoint();
}

void TPopupBase::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  move(event->globalPosition().toPoint() - pressPos_);
  StorePosition();
}

void TPopupBase::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !dragging_) return;
  dragging_ = false;
  // Without a clockMonitor callback, or with an invalid rectangle, the popup stays where it was
  // dropped.
  const QRect monitor = env_.clockMonitor ? env_.clockMonitor() : QRect();
  if (monitor.isValid()) move(SnapOntoMonitor(QRect(pos(), size()), monitor));
  StorePosition();
}

// Closed from outside (the window manager's close key): the same as acknowledging.
void TPopupBase::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps the window alive, so the popup is only hidden and can be shown again.
  event->ignore();
  Button1Click();
}

}  // namespace kw
