// The mini timer TTimerForm ("ミニタイマー"): a small always-on-top count-down with a
// keypad, in real or game time. It rings and flashes for 30 seconds when the time is up and
// comes back on screen if it was hidden.
#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <string>

#include "clock/face/abitmap.h"
#include "clock/tools/u_minitimer.h"

class QPushButton;
class QTimer;

namespace kw {

class Clock;

class TTimerForm : public QWidget {
  Q_OBJECT
 public:
  // Reads [MiniTimer] of kronwel.ini in the program's folder, where the timer's sounds are
  // too; writes the keys back when destroyed. The clock is the PC clock.
  TTimerForm(std::string programFolder, const Clock& clock, QWidget* parent = nullptr);
  ~TTimerForm() override;

  // Writes the keypad and the mode to [MiniTimer] of kronwel.ini.
  void SaveSettings();

  // Running or ringing: the clock face shows the timer icon.
  bool IsActive() const { return Timer.IsActive(); }
  // Called when IsActive changes.
  std::function<void()> ActiveChanged;

  TMiniTimer Timer;
  // The sound when the ring file is missing; the system beep unless replaced.
  std::function<void()> Beep;

  QPushButton *bReal = nullptr, *bVelmora = nullptr, *bStop = nullptr, *bStart = nullptr, *bHideForm = nullptr;
  std::array<QPushButton*, 10> bN{};

  void NumButtonClick(int digit);
  void bStartClick();
  void bStopClick();
  void aRealExecute();
  void aVelmoraExecute();
  void bHideFormClick();
  // The 100 ms tick; runs while the timer runs or rings.
  void Timer1Timer();
  void UpdateButtons();
  void DrawDisplay();
  // The display area as last drawn, 129 x 41.
  const TABitmap& DisplayBitmap() const { return display_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // The window manager moves the window by its title bar: once it has come to rest near an
  // edge of the work area, it snaps to that edge.
  void moveEvent(QMoveEvent* event) override;

 private:
  // After every command: buttons, display, and the tick only while it has work.
  void Changed();
  TMiniTimer::Env TimerEnv();
  QPushButton* Button(const QString& caption, const QString& hint, int x, int y, int w, int h);

  std::string programFolder_;
  TABitmap display_;
  QTimer* Timer1 = nullptr;
  QTimer* snap_ = nullptr;  // the rest after a move
  bool centred_ = false;
  int lampShowsGame_ = -1;  // the time system the lamps were last drawn for
};

}  // namespace kw
