// The alarm dialog TAlarmDlg ("アラームの設定"): the user orders, switches, deletes, adds and
// edits the alarms on a working copy of the list, and sets the time signal and the chaos
// alarms. OK hands the copy back; Cancel drops it.
#pragma once

#include <QAbstractScrollArea>
#include <functional>
#include <string>
#include <vector>

#include "clock/alarms/f_alarmsetupdlg.h"
#include "clock/alarms/u_alarmedit.h"
#include "clock/face/abitmap.h"
#include "clock/face/abitmap_etcs.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace kw {

struct TAppInfos;
class UserNotifier;

// The grid's two cells of a row, each drawn into a 32-bit bitmap of the cell's size.
TABitmap DrawAlarmHandleCell(int width, int height);
TABitmap DrawAlarmRecordCell(const AList& record, bool selected, const std::vector<std::string>& serverNames,
                             int width, int height);

// The texts of a record row's second line with their x: each at its place in the row or, where
// the font draws the text before it wider than the row was laid out for, right after it.
struct PlacedText {
  int x;
  QString text;
};
std::vector<PlacedText> AlarmRowDetails(const AlarmRowTexts& texts, const TFont& font);

// The owner-drawn alarm grid: a drag handle column and one record column, one row per record
// and never fewer than one row. It only reports what the user did; the dialog changes the list.
class TAlarmGrid final : public QAbstractScrollArea {
 public:
  TAlarmGrid(QWidget* parent, const std::vector<AList>& records, std::vector<std::string> serverNames);

  int RowCount() const;
  int Row() const { return row_; }
  void SetRow(int row);
  // The row under a point of the viewport, or -1.
  int RowAt(int y) const;
  // A cell's rectangle in the viewport (column 0 the handle, 1 the record).
  QRect CellRect(int row, int column) const;
  // Takes a changed row count and repaints.
  void Refresh();
  // Scrolls the row into view.
  void ShowRow(int row);

  std::function<void(int row)> onRightClick, onLeftClick, onDoubleClick;
  std::function<void(int from, int to)> onMove;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The position a held handle would be dropped at, for a viewport y.
  int DropRow(int y) const;

  const std::vector<AList>& records_;
  std::vector<std::string> serverNames_;
  int row_ = 0;
  int dragFrom_ = -1;        // the row whose handle is held
  int dragTo_ = -1;          // where it would go
  bool afterDouble_ = false;  // the release that ends a double-click does nothing more
};

class TAlarmDlg final : public TPanelDialog {
 public:
  TAlarmDlg(QWidget* parent, const AlarmEditorEnv& env, UserNotifier& notifier);

  // Copies the alarm list into the working list and shows the settings; chaos choices that
  // their lists cannot show are set back to 0 in infos itself.
  void Load(TAppInfos& infos);
  // The working list and the settings into infos (after OK).
  void Store(TAppInfos& infos) const;
  const std::vector<AList>& WorkList() const { return list_; }

  void AlmAddClick();
  void EditRow(int row);
  void ToggleRow(int row);
  void AlarmListClick(int row);  // a left click on the delete mark
  void MoveRow(int from, int to);
  // The time-signal server and the chaos lists follow their switches.
  void UpdateEnabling();

  TAlarmGrid* AlarmList;
  QPushButton* AlmAdd;
  QCheckBox *sTimeSignalEnabled, *sChaosAlarmEnabled;
  QComboBox* sTimeSignalServer;
  QComboBox *sChaos1SW, *sChaos2SW, *sChaos3SW, *sChaos1Timing, *sChaos2Timing, *sChaos3Timing;
  QLabel *chaosLabels[3];
  QPushButton *OKBtn, *CancelBtn;

 private:
  // Opens the editor on values; true on OK, with values changed.
  bool RunEditor(const char* caption, AlarmEditorValues& values);

  AlarmEditorEnv env_;
  UserNotifier& notifier_;
  std::vector<AList> list_;
  std::vector<AList> opened_;  // the clock's list as the dialog opened
  std::vector<int> origin_;    // each working record's position in opened_; -1 added
};

// Runs the dialog over the settings: OK takes the list and the settings back. True on OK.
bool RunAlarmDlg(TAlarmDlg& dialog, TAppInfos& infos);

}  // namespace kw
