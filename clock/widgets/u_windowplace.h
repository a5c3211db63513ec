// Where the clock's windows go on the screen: to the front, to the middle of their screen, and
// against the edges of the work area when they come near one.
#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

namespace kw {

// How near (in pixels) a window's edge comes to the work area's before it snaps to it.
inline constexpr int kSnapDistance = 10;

// Shows the window, raises it above the others and gives it the focus.
void BringToFront(QWidget& window);

// Puts the window in the middle of the screen it is on (its parent's, before it is shown).
void CentreOnScreen(QWidget& window);

// Where a window at rect goes: each edge within distance of the same edge of the work area
// lies on it (left and top win when both could).
QPoint SnapToWorkArea(const QRect& rect, const QRect& workArea, int distance = kSnapDistance);

// The work area (the screen without panels) of the screen that holds most of the window.
QRect WorkAreaOf(const QWidget& window);

}  // namespace kw
