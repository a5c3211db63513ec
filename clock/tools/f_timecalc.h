// The time conversion calculator TTimeCalcForm ("時間相互変換計算器"): the next five real
// times at which a server shows a game time, and every server's game time at a real date
// and time. Modeless, kept hidden between uses; results change only on a selection.
#pragma once

#include <QDialog>
#include <QLocale>
#include <cstdint>

class QComboBox;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace kw {

class TOrvTime;
class UserNotifier;

class TTimeCalcForm : public QDialog {
  Q_OBJECT
 public:
  // The engine and the notifier must outlive the window. currentServer: the server the clock
  // shows (chosen on the first tab); the choices start at the engine's current time.
  TTimeCalcForm(const TOrvTime& orv, int32_t currentServer, UserNotifier& notifier, QWidget* parent = nullptr,
                QLocale locale = QLocale::system());

  QTabWidget* Tabs = nullptr;
  // Game to real.
  QComboBox *DRServer = nullptr, *DRWeek = nullptr, *DRHour = nullptr, *DRMinute = nullptr;
  QTableWidget* DRResult = nullptr;  // column 0 "N回目", column 1 the real time
  // Real to game.
  QComboBox *RDYear = nullptr, *RDMonth = nullptr, *RDDay = nullptr, *RDHour = nullptr, *RDMinute = nullptr;
  QPushButton *RDToday = nullptr, *RDTomorrow = nullptr;
  QTableWidget* RDResult = nullptr;  // column 0 the server, column 1 its game time
  QPushButton* Button1 = nullptr;

  void DRRecalc();
  void RDRecalc();
  // A new year or month: the day list gets that month's days, then the game times.
  void RDMonthSelect();
  void RDTodayClick();
  void RDTomorrowClick();
  void Button1Click();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void SetRealDate(double date);
  // Makes the day list as long as the chosen month; keeps the chosen day, or the last one.
  void FitDayList();

  const TOrvTime& orv_;
  UserNotifier& notifier_;
  QLocale locale_;
  bool centred_ = false;
};

}  // namespace kw
