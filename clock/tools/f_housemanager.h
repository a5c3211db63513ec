// The land-use deadline manager THouseDlg ("土地利用期限アラーム設定"): the list of plots with
// their deadlines, drawn row by row, reordered by dragging the handle column, edited by a
// double click, deleted by the pink mark, extended by coins; it works on a copy of the land
// list that OK hands back.
#pragma once

#include <QAbstractScrollArea>
#include <QPixmap>
#include <functional>
#include <string>

#include "clock/tools/u_landlist.h"
#include "clock/widgets/f_paneldialog.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;

namespace kw {

class TABitmap;
class UserNotifier;

// Draws one cell of the land list: column 0 the drag handle, column 1 the plot (record null:
// the blank row of an empty list).
void DrawHouseCell(TABitmap& cell, int column, const HList* record, bool selected, TDateTime today);

// The owner-drawn grid HouseList: a 10-pixel handle column and the data column, one 48-pixel
// row per record, at least one row.
class THouseGrid : public QAbstractScrollArea {
  Q_OBJECT
 public:
  static constexpr int kRowHeight = 48;
  static constexpr int kHandleWidth = 10;
  static constexpr int kDataWidth = 370;

  explicit THouseGrid(QWidget* parent = nullptr);

  void SetList(const TLandList* list);
  int RowCount() const;
  int Row() const { return row_; }
  void SetRow(int row);
  // The date the rows count their days from.
  TDateTime Today = 0;
  // Redraws every row after the list changed.
  void Refresh();
  // A cell's rectangle in the viewport.
  QRect CellRect(int row, int column) const;

  // A release in the data column, relative to the cell; a double click (or Enter); a row
  // dragged by the handle column (or moved with Ctrl+Up/Down) from one row to another; the
  // Delete key on a row.
  std::function<void(int row, int x, int y)> onMouseUp;
  std::function<void()> onDblClick;
  std::function<void(int from, int to)> onRowMoved;
  std::function<void(int row)> onDeleteKey;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int RowAt(int y) const;  // viewport y; clamped to the rows
  void UpdateScrollRange();
  void ScrollToRow(int row);

  const TLandList* list_ = nullptr;
  int row_ = 0;
  int dragFrom_ = -1;  // the row whose handle was pressed
  int dropRow_ = -1;   // where it would land
};

// What the manager needs from the clock.
struct HouseDlgEnv {
  std::function<TDateTime()> now;   // the clock's "now"
  UserNotifier* notifier = nullptr;  // the delete question and the limit warning
  std::function<void()> playPay;     // sound event 15, after an extension
  std::string iniPath;               // kronwel.ini: the window's place [Window] HusListL/T/Rw
  QPixmap panel;                     // the clock's panel picture behind the controls
};

class THouseDlg : public TPanelDialog {
  Q_OBJECT
 public:
  THouseDlg(HouseDlgEnv env, TLandList list, QWidget* parent = nullptr);

  // The working copy: the list and the alarm switch as the dialog shows them.
  TLandList List() const;

  void HouseAddClick();
  void HouseListDblClick();
  void HouseListMouseUp(int row, int x, int y);
  // Asks whether to delete the plot of the row, and deletes it on Yes.
  void DeleteRow(int row);
  void HouseListRowMoved(int from, int to);
  void Button1Click();
  // The 500 ms watch for a new day: true when it repainted.
  bool Timer1Timer();

  THouseGrid* HouseList = nullptr;
  QPushButton* HouseAdd = nullptr;
  QPushButton* Button1 = nullptr;
  QCheckBox* AlarmSWBox = nullptr;
  QPushButton* OKBtn = nullptr;
  QTimer* Timer1 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 public slots:
  void done(int result) override;

 private:
  bool EditRecord(HList& record);
  void PlaceWindow();
  void SaveWindow();

  HouseDlgEnv env_;
  TLandList list_;
  TDayWatch dayWatch_;
  QLabel* alarmLabel_ = nullptr;
  bool placed_ = false;
};

// Runs the manager modally: OK writes its list and alarm switch back; any other way of
// closing leaves both as they were. True on OK.
bool RunHouseDlg(THouseDlg& dialog, std::vector<HList>& landList, bool& alarmSW);

}  // namespace kw
