/*
 * Placement helpers on Qt's screens: the screen ones fall back to the window's or the primary
 * screen, and SnapToWorkArea is plain rectangle arithmetic.
 */
#include "clock/widgets/u_windowplace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cstdlib>

namespace kw {

void BringToFront(QWidget& window) {
  window.show();
  window.raise();
  window.activateWindow();
}

void CentreOnScreen(QWidget& window) {
  const QScreen* s = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!s) return;
  QRect r(QPoint(), window.size());
  r.moveCenter(s->availableGeometry().center());
  window.move(r.topLeft());
}

QPoint SnapToWorkArea(const QRect& rect, const QRect& workArea, int distance) {
  // With distance 10, a left edge at 5 against a work area from 0 snaps x to 0; at 11 nothing
  // moves.
  const auto near = [distance](int a, int b) { return std::abs(a - b) <= distance; };
  QPoint p = rect.topLeft();
  if (near(rect.left(), workArea.left())) p.setX(workArea.left());
  else if (near(rect.right(), workArea.right())) p.setX(workArea.right() - rect.width() + 1);
  if (near(rect.top(), workArea.top())) p.setY(workArea.top());
  else if (near(rect.bottom(), workArea.bottom())) p.setY(workArea.bottom() - rect.height() + 1);
  return p;
}

QRect WorkAreaOf(const QWidget& window) {
  // Uses the screen under the frame's centre, then the window's own or the primary; the result is
  // an empty rectangle when none exists.
  const QScreen* s = QGuiApplication::screenAt(window.frameGeometry().center());
  if (!s) s = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  return s ? s->availableGeometry() : QRect();
}

}  // namespace kw
