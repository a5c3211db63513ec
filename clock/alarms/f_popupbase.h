// What the four alarm popups share: a small borderless window above the others with a
// 320 x 128 picture and one acknowledge button, dragged anywhere with the mouse and put back
// onto the clock's monitor when let go, fading a little after a while and closing itself
// after a fixed time (unless it never does). A popup is hidden when acknowledged, never
// destroyed.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

class QLabel;
class QPushButton;
class QTimer;

namespace kw {

class ForegroundWindows;

// What the popups need from the clock.
struct PopupEnv {
  std::function<QRect()> clockMonitor;  // the monitor that holds the clock window
  std::function<void()> stopSound;
  ForegroundWindows* foreground = nullptr;  // may be null: the focus is not given back
};

struct PopupStyle {
  QString caption;  // the window title; the popup itself shows none
  QSize clientSize;
  int timerMs = 200;
  int fadeAt = 0;      // timer counts before the fade; 0 never fades
  int closeAt = 0;     // timer counts before it closes itself; 0 never
  int counterCap = 0;  // the counter stops here; 0 never stops
  bool alphaBlend = true;
  // The position settings (screen pixels, negative: not set); null when not kept.
  int32_t* left = nullptr;
  int32_t* top = nullptr;
};

// Where a popup dropped at rect ends up on monitor: pushed in at the left and top, and kept
// one pixel short of the right and bottom edges.
QPoint SnapOntoMonitor(const QRect& rect, const QRect& monitor);

class TPopupBase : public QWidget {
  Q_OBJECT
 public:
  TPopupBase(PopupStyle style, PopupEnv env, QWidget* parent = nullptr);
  ~TPopupBase() override;

  // Shows the popup; one already visible only comes forward (its counter keeps running).
  void ShowPopup();
  // Acknowledge: the sound stops, the popup hides and the window that had the focus before
  // gets it back.
  void Button1Click();
  // Hides the popup, keeping its place (the clock is closing).
  void Dismiss();
  // One step of the popup's timer: counting, fading and closing itself.
  void Timer1Timer();

  int Counter() const { return counter_; }
  int Alpha() const { return alpha_; }  // 0..255

  QLabel* Image1 = nullptr;  // the 320 x 128 picture
  QPushButton* Button1 = nullptr;
  QTimer* Timer1 = nullptr;

 protected:
  // Just before the popup is shown from hidden.
  virtual void FormShow() {}
  // Makes a label part of the picture: it lets the mouse through for dragging.
  static void LetMouseThrough(QWidget* w);
  void SetPicture(const QImage& picture);

  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void StorePosition();
  void PlaceAtStart();
  void SetAlpha(int alpha);

  PopupStyle style_;
  PopupEnv env_;
  uint32_t foreground_ = 0;
  int counter_ = 0;
  int alpha_ = 255;
  bool dragging_ = false;
  QPoint pressPos_;
};

}  // namespace kw
