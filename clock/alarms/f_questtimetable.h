// The quest time table: every entry of the schedule files in a list, and for the chosen
// server when the selected entry next starts and ends in real time, with live countdowns and
// a dial. Its buttons turn the start or end into an alarm. Closing only hides it; its
// position and row are kept in kronwel.ini.
#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "clock/alarms/u_eventschedule.h"

class QLabel;
class QPushButton;
class QTabBar;
class QTableWidget;
class QTimer;

namespace kw {

class LogSink;
class TOrvTime;

class TQuestListDlg : public QDialog {
  Q_OBJECT
 public:
  // engine gives the game-time engine, or null once it is gone (nothing is shown then).
  // The entries are read from programFolder once, here; the window state lives in its
  // kronwel.ini. The tab of initialServer is chosen.
  TQuestListDlg(std::function<const TOrvTime*()> engine, std::string programFolder, int32_t initialServer,
                LogSink* log = nullptr, QWidget* parent = nullptr);
  ~TQuestListDlg() override;

  // Called by the two registration buttons: weekday (0..6, 7 every day), hour (may be 24 or
  // more), minute and name of the alarm to add.
  std::function<void(int32_t week, int32_t hour, int32_t minute, const std::string& name)> RegisterAlarm;

  const std::vector<TScheduleEntry>& Entries() const { return entries_; }
  // The selected row: 0 the header, 1.. the entries (a list without entries has one blank
  // row 1).
  int32_t Row() const { return row_; }
  void SelectRow(int32_t row);
  int32_t RowCount() const;  // with the header

  // Refreshes the detail panel and the dial for the selected row and tab.
  void Timer1Timer();

  QTableWidget* QTT = nullptr;
  QTabBar* eTab = nullptr;
  QLabel *eName = nullptr, *eDTime = nullptr, *eWeek = nullptr;
  QLabel* eClockBoard = nullptr;
  QLabel *eRTimeS = nullptr, *eRRestS = nullptr, *eRTimeE = nullptr, *eRRestE = nullptr;
  QPushButton *bSetStartAlm = nullptr, *bSetEndAlm = nullptr, *bClose = nullptr;
  QTimer* Timer1 = nullptr;

 public slots:
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void FormShow();
  void FormCloseQuery();
  void bSetStartAlmClick();
  void bSetEndAlmClick();
  const TScheduleEntry* EntryOfRow(int32_t row) const;

  std::function<const TOrvTime*()> engine_;
  std::string iniPath_;
  LogSink* log_;
  std::vector<TScheduleEntry> entries_;
  int32_t row_ = 0;
};

}  // namespace kw
