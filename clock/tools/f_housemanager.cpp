/*
 * Shows the land list as a hand-drawn two-column grid and runs the dialog that edits it.
 * THouseGrid paints each row into an off-screen bitmap through DrawHouseCell and keeps the
 * selected row. It reports clicks, drags, deletes and edit requests through its callbacks.
 * THouseDlg owns a copy of the list, answers those callbacks by changing its copy and refreshing
 * the grid, and hands the copy back through List. The window position and selected row are read
 * from the INI file on first show and written back on every close.
 */
#include "clock/tools/f_housemanager.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

#include "clock/face/abitmap.h"
#include "clock/face/abitmap_etcs.h"
#include "clock/tools/f_housecoindlg.h"
#include "clock/tools/f_houseeditdlg.h"
#include "clock/widgets/u_formtext.h"
#include "common/ini_file.h"
#include "platform/user_notifier.h"

namespace kw {
namespace {


// The rows' font.
const QString kRowFont = QStringLiteral("ＭＳ Ｐゴシック");

constexpr TColor kGrey = Rgb(128, 128, 128);

const char* const kLimitReached = "土地の登録数が上限に達しているため追加できません。";
// DeleteRow appends the record's caption after this text.
const char* const kDeleteQuestion = "この土地情報を削除してよろしいですか？\r\n\r\n　";

}  // namespace

void DrawHouseCell(TABitmap& cell, int column, const HList* record, bool selected, TDateTime today) {
  const int w = cell.Width(), h = cell.Height();
  // Column 0 is the drag handle: a grey strip with small up and down arrows.
  if (column == 0) {
    FillRect(cell, 0, 0, w, h, Rgb(240, 240, 240));
    FillRect(cell, 0, h - 2, w, 1, kGrey);
    const TFont arrow = TFont::FromPoints(kRowFont, 5, kGrey);
    EffectTextOutAA(kEffectPlain, 2, h / 3 - 4, Q("▲"), arrow, 0, cell);
    EffectTextOutAA(kEffectPlain, 2, 2 * h / 3 - 4, Q("▼"), arrow, 0, cell);
    return;
  }
  FillRect(cell, 0, 0, w, h, Rgb(255, 255, 255));
  if (selected) {
    // Lightest in the middle: each smaller band a little lighter.
    for (int k = 0; k <= h / 4; ++k) FillRect(cell, 0, 2 * k, w, h - 4 * k, Rgb(160 + 2 * k, 180 + 2 * k, 255));
  }
  FillRect(cell, 0, h - 2, w, 1, kGrey);
  // A row without a record, such as the blank row of an empty list, shows only its background.
  if (!record) return;

  EffectTextOutAA(kEffectPlain, 2, 6, Q(record->Caption), TFont::FromPoints(kRowFont, 14, record->CaptColor), 0, cell);
  const LandDeadline d = LandDeadlineFor(record->LimitDate, today);
  TFont status = TFont::FromPoints(kRowFont, 9, d.color, true);
  if (d.overdue) {
    // The whole line on a dark red box, so an expired plot stands out.
    const int textWidth = TextWidth(status, Q(d.text));
    // The box's width follows the measured text plus 8 pixels.
    FillRect(cell, 0, h - 19, textWidth + 8, 16, kLandOverdueBox);
  }
  EffectTextOutAA(kEffectPlain, 4, 32, Q(d.text), status, 0, cell);
  EffectTextOutAA(kEffectPlain, 180, 32, Q(record->SubText), TFont::FromPoints(kRowFont, 9, 0), 0, cell);

  // The delete mark: a white minus in a pink circle.
  EffectTextOutAA(kEffectOutline, 328, h / 2 - 7, Q("●"), TFont::FromPoints(kRowFont, 12, Rgb(255, 128, 128)), Rgb(255, 255, 255), cell);
  // The bar across the circle's middle forms the minus.
  FillRect(cell, 331, h / 2 - 1, 10, 3, Rgb(255, 255, 255));
}

// ---- THouseGrid --------------------------------------------------------------------------

THouseGrid::THouseGrid(QWidget* parent) : QAbstractScrollArea(parent) {
  setObjectName(QStringLiteral("HouseList"));
  // The bar is always shown, so the viewport width never changes with the row count.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setMouseTracking(false);
  verticalScrollBar()->setSingleStep(kRowHeight);
  // Rows are drawn at an offset taken from the scroll value, so any scroll needs a repaint.
  connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), [this] { viewport()->update(); });
}

void THouseGrid::SetList(const TLandList* list) {
  // The grid keeps only the pointer; the list must outlive it or be replaced by a later call.
  list_ = list;
  Refresh();
}

// Never below 1, so an empty list still has one blank row to select, and row_ stays a valid index.
int THouseGrid::RowCount() const { return std::max(1, list_ ? list_->Count() : 0); }

void THouseGrid::SetRow(int row) {
  row_ = std::clamp(row, 0, RowCount() - 1);
  ScrollToRow(row_);
  viewport()->update();
}

void THouseGrid::Refresh() {
  // Pulls the selection back into range after rows were removed.
  row_ = std::clamp(row_, 0, RowCount() - 1);
  UpdateScrollRange();
  viewport()->update();
}

QRect THouseGrid::CellRect(int row, int column) const {
  const int y = row * kRowHeight - verticalScrollBar()->value();
  // The data column is at most kDataWidth wide and never negative; a zero width makes paintEvent
  // skip the cell.
  const int dataWidth = std::min(kDataWidth, std::max(0, viewport()->width() - kHandleWidth));
  return column == 0 ? QRect(0, y, kHandleWidth, kRowHeight) : QRect(kHandleWidth, y, dataWidth, kRowHeight);
}

int THouseGrid::RowAt(int y) const {
  // Clamped, so a click below the last row picks the last row.
  return std::clamp((y + verticalScrollBar()->value()) / kRowHeight, 0, RowCount() - 1);
}

void THouseGrid::UpdateScrollRange() {
  // The range is 0 while all rows fit. Otherwise the list can scroll until the last row's bottom
  // meets the viewport's bottom.
  verticalScrollBar()->setRange(0, std::max(0, RowCount() * kRowHeight - viewport()->height()));
  verticalScrollBar()->setPageStep(viewport()->height());
}

void THouseGrid::ScrollToRow(int row) {
  QScrollBar* bar = verticalScrollBar();
  const int top = row * kRowHeight;
  // Scrolls only as far as needed: up to put the row at the top, or down to put it at the bottom.
  if (top < bar->value()) bar->setValue(top);
  else if (top + kRowHeight > bar->value() + viewport()->height()) bar->setValue(top + kRowHeight - viewport()->height());
}

void THouseGrid::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), palette().color(QPalette::Base));
  // Starts at the first row the scroll value reaches and stops at the first row below the
  // viewport.
  const int first = verticalScrollBar()->value() / kRowHeight;
  for (int row = first; row < RowCount(); ++row) {
    const QRect handle = CellRect(row, 0);
    if (handle.top() >= viewport()->height()) break;
    const HList* record = list_ && list_->Valid(row) ? &list_->At(row) : nullptr;
    for (int column = 0; column < 2; ++column) {
      const QRect r = CellRect(row, column);
      if (r.width() <= 0) continue;
      TABitmap cell(r.width(), r.height());
      DrawHouseCell(cell, column, record, row == row_, Today);
      painter.drawImage(r.topLeft(), cell.Image());
    }
  }
  if (dragFrom_ >= 0 && dropRow_ >= 0 && dropRow_ != dragFrom_) {
    // Where the dragged row would land.
    const QRect target = CellRect(dropRow_, 1);
    // The bar goes below the target row when dragging down and above it when dragging up; it is 3
    // pixels tall.
    const int y = dropRow_ > dragFrom_ ? target.bottom() : target.top();
    painter.fillRect(QRect(0, y - 1, viewport()->width(), 3), QColor(0, 0, 160));
  }
}

void THouseGrid::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // The page step and the range both depend on the viewport height.
  UpdateScrollRange();
}

void THouseGrid::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint p = event->position().toPoint();
  SetRow(RowAt(p.y()));
  // A drag starts only from the handle column, on a row that holds a record.
  if (p.x() < kHandleWidth && list_ && list_->Valid(row_)) {
    dragFrom_ = row_;
    dropRow_ = row_;
  }
}

void THouseGrid::mouseMoveEvent(QMouseEvent* event) {
  // With mouse tracking off, moves arrive only while a button is held.
  if (dragFrom_ < 0) return;
  dropRow_ = RowAt(event->position().toPoint().y());
  viewport()->update();
}

void THouseGrid::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint p = event->position().toPoint();
  if (dragFrom_ >= 0) {
    const int from = dragFrom_;
    // The drop row is capped at the last record, so releasing in the blank area below the list
    // drops onto that record.
    const int to = std::min(RowAt(p.y()), list_ ? list_->Count() - 1 : 0);
    // The drag state is cleared before the callback runs, since the callback refreshes the grid.
    dragFrom_ = dropRow_ = -1;
    viewport()->update();
    if (to != from && onRowMoved) onRowMoved(from, to);
    return;
  }
  const int row = RowAt(p.y());
  const QRect cell = CellRect(row, 1);
  // A plain click in the data column passes cell-relative coordinates, which the delete-mark test
  // uses.
  if (cell.contains(p) && onMouseUp) onMouseUp(row, p.x() - cell.left(), p.y() - cell.top());
}

void THouseGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  SetRow(RowAt(event->position().toPoint().y()));
  if (onDblClick) onDblClick();
}

void THouseGrid::keyPressEvent(QKeyEvent* event) {
  const bool move = event->modifiers().testFlag(Qt::ControlModifier);
  switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
      const int to = row_ + (event->key() == Qt::Key_Up ? -1 : 1);
      // Plain arrows move the selection. With Ctrl they move the record, but only when both rows
      // hold records, so neither end can be passed.
      if (!move) SetRow(to);
      else if (onRowMoved && list_ && list_->Valid(row_) && list_->Valid(to)) onRowMoved(row_, to);
      break;
    }
    case Qt::Key_Delete:
      if (onDeleteKey) onDeleteKey(row_);
      break;
    case Qt::Key_Home: SetRow(0); break;
    case Qt::Key_End: SetRow(RowCount() - 1); break;
    // A page is the number of whole rows the viewport shows, at least one.
    case Qt::Key_PageUp: SetRow(row_ - std::max(1, viewport()->height() / kRowHeight)); break;
    case Qt::Key_PageDown: SetRow(row_ + std::max(1, viewport()->height() / kRowHeight)); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // Enter, Return and F2 edit the row just as a double click does.
    case Qt::Key_F2:
      if (onDblClick) onDblClick();
      break;
    default: QAbstractScrollArea::keyPressEvent(event);
  }
}

// ---- THouseDlg ---------------------------------------------------------------------------

THouseDlg::THouseDlg(HouseDlgEnv env, TLandList list, QWidget* parent)
    : TPanelDialog(parent, env.panel, 2), env_(std::move(env)), list_(std::move(list)), dayWatch_(env_.now()) {
  setObjectName(QStringLiteral("HouseDlg"));
  setWindowTitle(Q("土地利用期限アラーム設定"));
  // A fixed-size dialog: a title and a close box, nothing to maximise.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(397, 373);

  auto* caption = new QLabel(Q("登録済み土地リスト(ﾀﾞﾌﾞﾙｸﾘｯｸで編集)"), this);
  caption->setGeometry(8, 10, 300, 16);

  HouseAdd = new QPushButton(Q("追加"), this);
  HouseAdd->setObjectName(QStringLiteral("HouseAdd"));
  HouseAdd->setToolTip(Q("アラームを追加します"));
  HouseAdd->setGeometry(316, 4, 73, 25);

  HouseList = new THouseGrid(this);
  HouseList->setGeometry(4, 32, 389, 244);
  // The grid compares deadlines with the date part of now; Timer1Timer updates it when the date
  // changes.
  HouseList->Today = DateOf(env_.now());
  HouseList->SetList(&list_);
  HouseList->onMouseUp = [this](int row, int x, int y) { HouseListMouseUp(row, x, y); };
  HouseList->onDblClick = [this] { HouseListDblClick(); };
  HouseList->onRowMoved = [this](int from, int to) { HouseListRowMoved(from, to); };
  HouseList->onDeleteKey = [this](int row) { DeleteRow(row); };

  Button1 = new QPushButton(Q("利用期限延長"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(4, 280, 389, 25);

  AlarmSWBox = new QCheckBox(this);
  AlarmSWBox->setObjectName(QStringLiteral("AlarmSW"));
  AlarmSWBox->setGeometry(8, 312, 18, 18);
  AlarmSWBox->setChecked(list_.AlarmSW);
  alarmLabel_ = new QLabel(Q("利用期限切れアラームを使う（起動時と０時に状況表示）"), this);
  alarmLabel_->setObjectName(QStringLiteral("AlarmSWLabel"));
  alarmLabel_->setGeometry(28, 313, 361, 16);
  // The label is a separate widget, so the filter makes a click on it toggle the box.
  alarmLabel_->installEventFilter(this);

  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  OKBtn->setDefault(true);
  OKBtn->setGeometry(316, 340, 73, 25);

  connect(HouseAdd, &QPushButton::clicked, this, [this] { HouseAddClick(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);

  Timer1 = new QTimer(this);
  // Twice a second the dialog checks whether the date has changed.
  Timer1->setInterval(500);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  Timer1->start();
  HouseList->setFocus();
}

TLandList THouseDlg::List() const {
  TLandList out = list_;
  // The checkbox state reaches the result only here; list_ keeps the flag it came with.
  out.AlarmSW = AlarmSWBox->isChecked();
  return out;
}

bool THouseDlg::EditRecord(HList& record) {
  THouseEditDlg editor(env_.panel, this);
  editor.SetRecord(record);
  // The record is changed only when the editor is accepted.
  if (editor.exec() != QDialog::Accepted) return false;
  record = editor.Record();
  return true;
}

void THouseDlg::HouseAddClick() {
  // Checked before the editor opens, so the user types nothing that cannot be stored.
  if (list_.Full()) {
    if (env_.notifier) env_.notifier->ShowMessage(kLimitReached, NoticeKind::Warning);
    return;
  }
  HList record = TLandList::NewRecord(env_.now());
  if (!EditRecord(record)) return;
  list_.Add(record);
  HouseList->Refresh();
  // The new record is last; selecting it also scrolls it into view.
  HouseList->SetRow(list_.Count() - 1);
}

void THouseDlg::HouseListDblClick() {
  const int row = HouseList->Row();
  if (!list_.Valid(row)) return;
  // A copy is edited, so a cancelled editor leaves the list as it was.
  HList record = list_.At(row);
  if (!EditRecord(record)) return;
  list_.Replace(row, record);
  HouseList->Refresh();
}

void THouseDlg::HouseListMouseUp(int row, int x, int y) {
  if (HitsLandDeleteMark(x, y)) DeleteRow(row);
}

void THouseDlg::DeleteRow(int row) {
  if (!list_.Valid(row)) return;
  // Deleting needs a Yes answer; without a notifier to ask, nothing is removed.
  if (!env_.notifier ||
      !env_.notifier->Ask(kDeleteQuestion + list_.At(row).Caption, NoticeKind::Warning, QuestionButtons::YesNo))
    return;
  list_.Remove(row);
  HouseList->Refresh();
}

void THouseDlg::HouseListRowMoved(int from, int to) {
  // Nothing changes when Move refuses the pair.
  if (!list_.Move(from, to)) return;
  HouseList->SetRow(to);
  HouseList->Refresh();
}

void THouseDlg::Button1Click() {
  const int row = HouseList->Row();
  if (!list_.Valid(row)) return;
  THouseCoinDlg calculator(this);
  if (calculator.exec() != QDialog::Accepted) return;
  list_.Extend(row, calculator.Days());
  HouseList->Refresh();
  // The pay sound follows only a completed extension.
  if (env_.playPay) env_.playPay();
}

bool THouseDlg::Timer1Timer() {
  const TDateTime now = env_.now();
  // Returns whether the date changed; the grid repaints only then.
  if (!dayWatch_.Changed(now)) return false;
  HouseList->Today = DateOf(now);
  HouseList->Refresh();
  return true;
}

bool THouseDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == alarmLabel_ && event->type() == QEvent::MouseButtonRelease) {
    AlarmSWBox->toggle();
    // The release is consumed, so the label does nothing else with it.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void THouseDlg::showEvent(QShowEvent* event) {
  if (!placed_) {
    placed_ = true;
    // Only the first showing places the window; later showings leave the position alone.
    PlaceWindow();
  }
  QDialog::showEvent(event);
}

void THouseDlg::PlaceWindow() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a screen, a 1024 by 768 area at the origin is used.
  const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
  int left = area.x() + (area.width() - width()) / 2;
  int top = area.y() + (area.height() - height()) / 2;
  int row = 1;
  if (!env_.iniPath.empty()) {
    const IniFile ini(env_.iniPath);
    left = ini.ReadInteger("Window", "HusListL", left);
    top = ini.ReadInteger("Window", "HusListT", top);
    row = ini.ReadInteger("Window", "HusListRw", row);
  }
  // A place stored on a monitor that is gone would leave the window out of reach.
  const QRect desktop = screen ? screen->virtualGeometry() : area;
  // On a desktop from 0 to 1919 with a 397-pixel window, left is kept in 0..1523, so a stored 3000
  // becomes 1523. std::max keeps the range valid when the window is wider than the desktop.
  left = std::clamp(left, desktop.left(), std::max(desktop.left(), desktop.right() + 1 - width()));
  top = std::clamp(top, desktop.top(), std::max(desktop.top(), desktop.bottom() + 1 - height()));
  move(left, top);
  // A stored row outside the list is ignored; the default of 1 selects the second row when there
  // is one.
  if (row >= 0 && row < HouseList->RowCount()) HouseList->SetRow(row);
}

void THouseDlg::SaveWindow() {
  if (env_.iniPath.empty()) return;
  IniFile ini(env_.iniPath);
  ini.WriteInteger("Window", "HusListL", x());
  ini.WriteInteger("Window", "HusListT", y());
  ini.WriteInteger("Window", "HusListRw", HouseList->Row());
  ini.Flush();
}

bool RunHouseDlg(THouseDlg& dialog, std::vector<HList>& landList, bool& alarmSW) {
  // On cancel, the caller's list and switch are left as they were.
  if (dialog.exec() != QDialog::Accepted) return false;
  const TLandList edited = dialog.List();
  landList = edited.Records();
  alarmSW = edited.AlarmSW;
  return true;
}

void THouseDlg::done(int result) {
  // Runs for OK and cancel alike: the timer stops, and the position and row are saved each time.
  Timer1->stop();
  SaveWindow();
  QDialog::done(result);
}

}  // namespace kw
