/*
 * Implements the alarm settings dialog: a scrolling grid that paints each alarm as a handle cell
 * and a record cell from bitmaps, plus the time-signal and chaos-alarm controls. The grid owns no
 * editing logic; it turns clicks, drags and keys into the callbacks onRightClick, onLeftClick,
 * onDoubleClick and onMove, which the dialog maps to toggle, delete, edit and move, calling
 * Refresh after each change. The dialog works on a copy of the alarms in list_ and keeps origin_
 * parallel to it, holding each row's index in the list as opened or -1 for a new alarm.
 * RunAlarmDlg fixes the call order: Load fills the copy and the controls, exec runs the dialog,
 * and Store writes back only on acceptance.
 */
#include "clock/alarms/f_alarmdlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "clock/engine/u_orvtime.h"
#include "clock/face/abitmap_etcs.h"
#include "clock/face/u_resources.h"
#include "clock/settings/u_appinfos.h"
#include "clock/widgets/u_dialogbuttons.h"
#include "platform/qt_text.h"
#include "platform/user_notifier.h"

namespace kw {

namespace {


constexpr TColor kGrey = Rgb(128, 128, 128);
constexpr TColor kWhite = Rgb(255, 255, 255);
const QString kGridFont = QStringLiteral("ＭＳ Ｐゴシック");

// The grey line under every cell.
void RowLine(TABitmap& cell) { FillRect(cell, 0, cell.Height() - 2, cell.Width(), 1, kGrey); }

// Builds a combo box named for lookup, with items given as UTF-8. It has no parent until a layout
// adopts it.
QComboBox* ChoiceList(const char* name, std::initializer_list<const char*> items) {
  auto* list = new QComboBox;
  list->setObjectName(QString::fromUtf8(name));
  for (const char* item : items) list->addItem(QString::fromUtf8(item));
  return list;
}

}  // namespace

// Light grey cell with small up and down arrows near one third and two thirds of the height. For h
// = 40 the arrows go at y = 9 and y = 22. paintEvent draws it once and reuses it for every row.
TABitmap DrawAlarmHandleCell(int w, int h) {
  TABitmap cell(w, h);
  FillRect(cell, 0, 0, w, h, Rgb(240, 240, 240));
  RowLine(cell);
  const TFont arrows = TFont::FromPoints(kGridFont, 5, kGrey);
  EffectTextOutAA(kEffectPlain, 2, h / 3 - 4, QStringLiteral("▲"), arrows, 0, cell);
  EffectTextOutAA(kEffectPlain, 2, 2 * h / 3 - 4, QStringLiteral("▼"), arrows, 0, cell);
  return cell;
}

// Places the six detail texts at their nominal x columns, skipping empty ones and pushing each one
// right so it starts at least kGap pixels after the previous text ends. Example: a weekday at 16
// that is 40 pixels wide sets free to 60, so a time whose column is 46 is drawn at 60. An empty
// text leaves free unchanged.
std::vector<PlacedText> AlarmRowDetails(const AlarmRowTexts& t, const TFont& font) {
  constexpr int kGap = 4;  // pixels between texts pushed apart
  const std::pair<int, const std::string*> line[] = {{16, &t.weekday}, {46, &t.time},   {78, &t.server},
                                                      {128, &t.popup}, {168, &t.repeat}, {194, &t.preCall}};
  std::vector<PlacedText> placed;
  // Starting at 0 means the first text that is present always sits at its own column.
  int free = 0;  // the first x after the text before
  for (const auto& [x, text] : line) {
    if (text->empty()) continue;
    placed.push_back({std::max(x, free), Q(*text)});
    free = placed.back().x + TextWidth(font, placed.back().text) + kGap;
  }
  return placed;
}

// Paints one alarm row: the background, the grey line, the caption at the top, the detail texts at
// y = 24, the active mark at the left, and a red dot at x = 244 with a white bar across it.
TABitmap DrawAlarmRecordCell(const AList& record, bool selected, const std::vector<std::string>& serverNames, int w,
                             int h) {
  TABitmap cell(w, h);
  // Example with h = 40: f runs from 0 to 10, and band f covers y = 2f to 40 - 2f in colour
  // (160+2f, 180+2f, 255). Each band overdraws the one before it, so the lightest colour ends up
  // in the middle.
  if (selected) {
    // Nested bands that lighten toward the middle.
    for (int f = 0; f <= h / 4; ++f) FillRect(cell, 0, 2 * f, w, h - 4 * f, Rgb(160 + 2 * f, 180 + 2 * f, 255));
  } else {
    FillRect(cell, 0, 0, w, h, kWhite);
  }
  RowLine(cell);

  const AlarmRowTexts t = RowTextsOf(record, serverNames);
  EffectTextOutAA(kEffectPlain, 16, 4, Q(t.caption), TFont::FromPoints(kGridFont, 12, 0), 0, cell);
  const TFont small = TFont::FromPoints(kGridFont, 9, 0, true);
  for (const PlacedText& p : AlarmRowDetails(t, small)) EffectTextOutAA(kEffectPlain, p.x, 24, p.text, small, 0, cell);

  // The active mark is blue with a white outline, vertically centred at the left edge.
  EffectTextOutAA(kEffectOutline, 2, h / 2 - 6, Q(t.activeMark), TFont::FromPoints(kGridFont, 8, Rgb(0, 0, 255)), kWhite, cell);
  EffectTextOutAA(kEffectOutline, 244, h / 2 - 7, QStringLiteral("●"), TFont::FromPoints(kGridFont, 12, Rgb(255, 128, 128)),
                  kWhite, cell);
  // A white bar 10 x 3 across the middle of the red dot, drawn over it.
  FillRect(cell, 247, h / 2 - 1, 10, 3, kWhite);
  return cell;
}

// ---- The grid -------------------------------------------------------------------------------

TAlarmGrid::TAlarmGrid(QWidget* parent, const std::vector<AList>& records, std::vector<std::string> serverNames)
    : QAbstractScrollArea(parent), records_(records), serverNames_(std::move(serverNames)) {
  setObjectName(QStringLiteral("AlarmList"));
  setFocusPolicy(Qt::StrongFocus);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // One scroll step is one row, so the arrow buttons and the wheel move by whole rows.
  verticalScrollBar()->setSingleStep(kAlarmRowHeight);
  viewport()->setAutoFillBackground(true);
  QPalette p = viewport()->palette();
  p.setColor(QPalette::Window, Qt::white);
  viewport()->setPalette(p);
  // The width fits the handle and record columns, both frames and the always-present scroll bar,
  // so nothing is ever cut off horizontally.
  setFixedWidth(kAlarmHandleWidth + kAlarmRecordWidth + 2 * frameWidth() + verticalScrollBar()->sizeHint().width());
  // Exactly five rows are visible. Anything more scrolls.
  setFixedHeight(5 * kAlarmRowHeight + 2 * frameWidth());
}

// Never below 1, so an empty list still has row 0. This keeps the clamps in SetRow and Refresh in
// a valid range, and callers compare against records_.size() before touching a record.
int TAlarmGrid::RowCount() const { return std::max<int>(1, static_cast<int>(records_.size())); }

// With 3 records, SetRow(5) selects 2 and SetRow(-1) selects 0.
void TAlarmGrid::SetRow(int row) {
  row_ = std::clamp(row, 0, RowCount() - 1);
  viewport()->update();
}

// Scrolls by the least amount that makes the row fully visible. The +1 is needed because
// QRect::bottom is top + height - 1.
void TAlarmGrid::ShowRow(int row) {
  const QRect cell = CellRect(row, 1);
  QScrollBar* bar = verticalScrollBar();
  if (cell.top() < 0) bar->setValue(bar->value() + cell.top());
  else if (cell.bottom() >= viewport()->height()) bar->setValue(bar->value() + cell.bottom() + 1 - viewport()->height());
}

// Converts a viewport y into a drop target among the existing records, clamped to the first and
// last index. While the pointer is above the viewport, one is subtracted from the row.
int TAlarmGrid::DropRow(int y) const {
  // Above or below the rows: the first or the last position.
  const int last = static_cast<int>(records_.size()) - 1;
  return std::clamp((y + verticalScrollBar()->value()) / kAlarmRowHeight - (y < 0 ? 1 : 0), 0, last);
}

// Returns -1 above the grid or past RowCount. On an empty list it can still return 0, which
// callers reject.
int TAlarmGrid::RowAt(int y) const {
  const int row = (y + verticalScrollBar()->value()) / kAlarmRowHeight;
  return y >= 0 && row < RowCount() ? row : -1;
}

// Column 0 is the handle and any other column is the record to its right. Top is in viewport
// coordinates. Example: row 3, a row height of 40 and a scroll value of 100 give a top of 20.
QRect TAlarmGrid::CellRect(int row, int column) const {
  const int top = row * kAlarmRowHeight - verticalScrollBar()->value();
  return column == 0 ? QRect(0, top, kAlarmHandleWidth, kAlarmRowHeight)
                     : QRect(kAlarmHandleWidth, top, kAlarmRecordWidth, kAlarmRowHeight);
}

// The range lets the last row's bottom reach the viewport's bottom, with 0 as the minimum when all
// rows fit. The selection is clamped again because rows may have been removed.
void TAlarmGrid::Refresh() {
  verticalScrollBar()->setRange(0, std::max(0, RowCount() * kAlarmRowHeight - viewport()->height()));
  verticalScrollBar()->setPageStep(viewport()->height());
  row_ = std::clamp(row_, 0, RowCount() - 1);
  viewport()->update();
}

void TAlarmGrid::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  Refresh();
}

// Rebuilds the bitmap of every visible record on each paint and skips rows entirely outside the
// viewport. An empty list paints only the white background.
void TAlarmGrid::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const TABitmap handle = DrawAlarmHandleCell(kAlarmHandleWidth, kAlarmRowHeight);
  for (int row = 0; row < static_cast<int>(records_.size()); ++row) {
    const QRect cell = CellRect(row, 1);
    if (cell.bottom() < 0 || cell.top() > viewport()->height()) continue;
    painter.drawImage(CellRect(row, 0).topLeft(), handle.Image());
    painter.drawImage(cell.topLeft(),
                      DrawAlarmRecordCell(records_[row], row == row_, serverNames_, kAlarmRecordWidth, kAlarmRowHeight)
                          .Image());
  }
  // Where a held handle would put its row: a line on that side of the target row.
  if (dragFrom_ >= 0 && dragTo_ >= 0 && dragTo_ != dragFrom_) {
    const QRect target = CellRect(dragTo_, 1);
    // Moving down marks the bottom of the target row and moving up marks its top, matching where
    // the held row will land.
    const int y = dragTo_ > dragFrom_ ? target.bottom() - 2 : target.top();
    painter.fillRect(0, y, kAlarmHandleWidth + kAlarmRecordWidth, 2, QColor(0, 0, 160));
  }
}

// Only the left button acts. On the handle column it starts a drag, but only on a real record.
// Anywhere else it selects the row. Each press clears afterDouble_.
void TAlarmGrid::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const int row = RowAt(at.y());
  if (event->button() != Qt::LeftButton || row < 0) return;
  afterDouble_ = false;
  if (at.x() < kAlarmHandleWidth) {
    if (row < static_cast<int>(records_.size())) {
      dragFrom_ = row;
      viewport()->setCursor(Qt::SizeVerCursor);
    }
  } else {
    SetRow(row);
  }
}

void TAlarmGrid::mouseMoveEvent(QMouseEvent* event) {
  // Dragging past the top or bottom edge scrolls.
  if (dragFrom_ < 0) return;
  const int y = event->position().toPoint().y();
  // Each move event past an edge scrolls by one row, so holding the mouse outside keeps scrolling
  // as it moves.
  if (y < 0) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
  if (y > viewport()->height()) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  dragTo_ = DropRow(y);
  viewport()->update();
}

// A drag ends here before any click handling. Its state is cleared and repainted before onMove
// runs, since onMove changes the list. The drop row is taken from the release position. Otherwise
// a right release toggles the row, and a left release on the delete mark asks to delete it, unless
// this release ends a double-click.
void TAlarmGrid::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (dragFrom_ >= 0 && event->button() == Qt::LeftButton) {
    const int from = dragFrom_;
    dragFrom_ = dragTo_ = -1;
    viewport()->unsetCursor();
    viewport()->update();
    const int to = DropRow(at.y());
    if (to != from && onMove) onMove(from, to);
    return;
  }
  const int row = RowAt(at.y());
  if (row < 0 || row >= static_cast<int>(records_.size())) return;
  if (event->button() == Qt::RightButton) {
    if (onRightClick) onRightClick(row);
  } else if (event->button() == Qt::LeftButton && !afterDouble_) {
    const QRect cell = CellRect(row, 1);
    if (InDeleteMark(at.x() - cell.left(), at.y() - cell.top()) && onLeftClick) onLeftClick(row);
  }
  afterDouble_ = false;
}

void TAlarmGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The second click of a double-click never deletes: the first may have removed the row
  // under the mouse already.
  afterDouble_ = true;
  const QPoint at = event->position().toPoint();
  const int row = RowAt(at.y());
  if (row < 0 || row >= static_cast<int>(records_.size())) return;
  const QRect cell = CellRect(row, 1);
  // A double-click on the handle or on the delete mark does not open the editor.
  if (at.x() < kAlarmHandleWidth || InDeleteMark(at.x() - cell.left(), at.y() - cell.top())) return;
  SetRow(row);
  if (onDoubleClick) onDoubleClick(row);
}

void TAlarmGrid::keyPressEvent(QKeyEvent* event) {
  // The arrow keys move the selection; Return edits and Space switches the selected alarm.
  const bool holds = row_ < static_cast<int>(records_.size());
  switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
      SetRow(row_ + (event->key() == Qt::Key_Up ? -1 : 1));
      ShowRow(row_);
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (holds && onDoubleClick) onDoubleClick(row_);
      break;
    case Qt::Key_Space:
      if (holds && onRightClick) onRightClick(row_);
      break;
    // Other keys, such as Page Up and Page Down, fall through to the scroll area.
    default: QAbstractScrollArea::keyPressEvent(event); return;
  }
  event->accept();
}

// ---- The dialog -----------------------------------------------------------------------------

TAlarmDlg::TAlarmDlg(QWidget* parent, const AlarmEditorEnv& env, UserNotifier& notifier)
    : TPanelDialog(parent, env.panel, 2), env_(env), notifier_(notifier) {
  setObjectName(QStringLiteral("AlarmDlg"));
  setWindowTitle(QStringLiteral("アラームの設定"));
  // With no orv, servers is 0 and names stays empty, leaving only the automatic choice.
  const int32_t servers = env_.orv ? env_.orv->ServerCount : 0;
  std::vector<std::string> names;
  for (int32_t i = 0; i < servers; ++i) names.push_back(env_.orv->ServerName(i));

  // The grid receives list_ while it is still empty. Load fills it later and then calls Refresh.
  AlarmList = new TAlarmGrid(this, list_, names);
  AlarmList->onRightClick = [this](int row) { ToggleRow(row); };
  AlarmList->onLeftClick = [this](int row) { AlarmListClick(row); };
  AlarmList->onDoubleClick = [this](int row) { EditRow(row); };
  AlarmList->onMove = [this](int from, int to) { MoveRow(from, to); };

  AlmAdd = new QPushButton(QStringLiteral("追加"));
  AlmAdd->setObjectName(QStringLiteral("AlmAdd"));
  AlmAdd->setToolTip(QStringLiteral("アラームを追加します"));

  sTimeSignalEnabled = new QCheckBox(QStringLiteral("Orv時間の時報を使う"));
  sTimeSignalEnabled->setObjectName(QStringLiteral("sTimeSignalEnabled"));
  sTimeSignalEnabled->setToolTip(QStringLiteral("毎正時に時報サウンドを再生します"));
  sTimeSignalServer = new QComboBox;
  sTimeSignalServer->setObjectName(QStringLiteral("sTimeSignalServer"));
  sTimeSignalServer->setToolTip(QStringLiteral("どのサーバの時計で時報を鳴らすかを選択します"));
  for (const std::string& n : names) sTimeSignalServer->addItem(Q(n));
  // The automatic entry follows the server names, so its index equals the server count.
  sTimeSignalServer->addItem(QStringLiteral("自動"));
  sTimeSignalServer->setMaxVisibleItems(servers + 1);

  sChaosAlarmEnabled = new QCheckBox(QStringLiteral("カオス進行アラームを使う"));
  sChaosAlarmEnabled->setObjectName(QStringLiteral("sChaosAlarmEnabled"));
  sChaosAlarmEnabled->setToolTip(QStringLiteral("カオス進行に合わせてアラームを再生・表示する機能です"));
  auto* chaosIcon = new QLabel;
  chaosIcon->setObjectName(QStringLiteral("bChaosAlarmIcon"));
  chaosIcon->setPixmap(QPixmap::fromImage(ResourceBitmap("bChaosAlarmIcon")));

  const auto modes = {"このｱﾗｰﾑを使用しない", "音だけで知らせる", "音とダイアログで知らせる"};
  sChaos1SW = ChoiceList("sChaos1SW", modes);
  sChaos2SW = ChoiceList("sChaos2SW", modes);
  sChaos3SW = ChoiceList("sChaos3SW", modes);
  sChaos1Timing = ChoiceList("sChaos1Timing", {"予告なし", "１分前予告有", "３分前予告有", "５分前予告有",
                                               "１０分前予告有", "３０分前予告有"});
  sChaos2Timing = ChoiceList("sChaos2Timing", {"予告なし", "１分前予告有", "３分前予告有", "５分前予告有"});
  sChaos3Timing = ChoiceList("sChaos3Timing", {"予告なし", "１分前予告有", "３分前予告有", "５分前予告有"});
  const char* chaosNames[3] = {"ゲート開放", "奔流開放", "ＧＫ出現"};
  for (int i = 0; i < 3; ++i) {
    chaosLabels[i] = new QLabel(QString::fromUtf8(chaosNames[i]));
    chaosLabels[i]->setObjectName(QStringLiteral("ChaosLabel%1").arg(i + 1));
  }

  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(10, 10, 10, 10);
  auto* gridLabel = new QLabel(QStringLiteral("Orv時間ｱﾗｰﾑ(ﾀﾞﾌﾞﾙCで編集、右CでON/OFF)"));
  gridLabel->setObjectName(QStringLiteral("Label1"));
  top->addWidget(gridLabel);
  top->addWidget(AlarmList);
  auto* addRow = new QHBoxLayout;
  addRow->addStretch(1);
  addRow->addWidget(AlmAdd);
  top->addLayout(addRow);

  auto* signalRow = new QHBoxLayout;
  signalRow->addWidget(sTimeSignalEnabled);
  signalRow->addWidget(sTimeSignalServer, 1);
  top->addLayout(signalRow);

  auto* chaosHead = new QHBoxLayout;
  chaosHead->addWidget(chaosIcon);
  chaosHead->addWidget(sChaosAlarmEnabled);
  chaosHead->addStretch(1);
  top->addLayout(chaosHead);
  auto* chaos = new QGridLayout;
  QComboBox* chaosModes[3] = {sChaos1SW, sChaos2SW, sChaos3SW};
  QComboBox* chaosTimings[3] = {sChaos1Timing, sChaos2Timing, sChaos3Timing};
  for (int i = 0; i < 3; ++i) {
    chaos->addWidget(chaosLabels[i], i, 0);
    chaos->addWidget(chaosModes[i], i, 1);
    chaos->addWidget(chaosTimings[i], i, 2);
  }
  chaos->setColumnMinimumWidth(0, 70);
  top->addLayout(chaos);

  QHBoxLayout* buttons = OkCancelRow(this, OKBtn, CancelBtn);
  top->addSpacing(6);
  top->addLayout(buttons);

  connect(AlmAdd, &QPushButton::clicked, this, [this] { AlmAddClick(); });
  connect(sTimeSignalEnabled, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
  connect(sChaosAlarmEnabled, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
  // Sets the initial enabling to match the unchecked boxes before any toggled signal has fired.
  UpdateEnabling();
  setFixedSize(sizeHint());
}

// Copies the alarms into list_, recording each one's original index in origin_ and resetting
// LastMinute to kNotEvaluated in the copy. opened_ keeps the list exactly as it was opened, for
// Store to compare against.
void TAlarmDlg::Load(TAppInfos& infos) {
  list_.clear();
  origin_.clear();
  opened_ = infos.AlarmList;
  for (const AList& r : infos.AlarmList) {
    origin_.push_back(static_cast<int>(list_.size()));
    list_.push_back(r);
    list_.back().LastMinute = kNotEvaluated;
  }
  AlarmList->SetRow(0);
  AlarmList->Refresh();

  const int32_t servers = env_.orv ? env_.orv->ServerCount : 0;
  sTimeSignalEnabled->setChecked(infos.TimeSignalEnabled);
  sTimeSignalServer->setCurrentIndex(TimeSignalChoice(infos.TimeSignlaServer, servers));
  sChaosAlarmEnabled->setChecked(infos.ChaosAlarmEnabled);
  ResetChaosChoices(infos);
  sChaos1SW->setCurrentIndex(infos.ChaosAlarmMode1);
  sChaos2SW->setCurrentIndex(infos.ChaosAlarmMode2);
  sChaos3SW->setCurrentIndex(infos.ChaosAlarmMode3);
  sChaos1Timing->setCurrentIndex(infos.ChaosAlarmPre1);
  sChaos2Timing->setCurrentIndex(infos.ChaosAlarmPre2);
  sChaos3Timing->setCurrentIndex(infos.ChaosAlarmPre3);
  // Called explicitly because setChecked emits toggled only when the state changes.
  UpdateEnabling();
}

void TAlarmDlg::Store(TAppInfos& infos) const {
  // TakeBackAlarms receives the edited copy, each row's origin, the snapshot from opening and the
  // current stored list, and returns the list to keep.
  infos.AlarmList = TakeBackAlarms(list_, origin_, opened_, infos.AlarmList);
  infos.TimeSignalEnabled = sTimeSignalEnabled->isChecked();
  infos.TimeSignlaServer = sTimeSignalServer->currentIndex();
  infos.ChaosAlarmEnabled = sChaosAlarmEnabled->isChecked();
  infos.ChaosAlarmMode1 = sChaos1SW->currentIndex();
  infos.ChaosAlarmMode2 = sChaos2SW->currentIndex();
  infos.ChaosAlarmMode3 = sChaos3SW->currentIndex();
  infos.ChaosAlarmPre1 = sChaos1Timing->currentIndex();
  infos.ChaosAlarmPre2 = sChaos2Timing->currentIndex();
  infos.ChaosAlarmPre3 = sChaos3Timing->currentIndex();
}

void TAlarmDlg::UpdateEnabling() {
  sTimeSignalServer->setEnabled(sTimeSignalEnabled->isChecked());
  const bool chaos = sChaosAlarmEnabled->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{chaosLabels[0], chaosLabels[1], chaosLabels[2], sChaos1SW,
                                                    sChaos2SW, sChaos3SW, sChaos1Timing, sChaos2Timing, sChaos3Timing})
    w->setEnabled(chaos);
}

// values is both input and output. It is overwritten only when the editor is accepted. Cancel
// returns false and leaves it as it was.
bool TAlarmDlg::RunEditor(const char* caption, AlarmEditorValues& values) {
  TAlarmSetupDlg editor(this, env_);
  editor.setWindowTitle(QString::fromUtf8(caption));
  editor.SetValues(values);
  if (editor.exec() != QDialog::Accepted) return false;
  values = editor.Values();
  return true;
}

void TAlarmDlg::AlmAddClick() {
  // Refuses with a warning once CanAddAlarm says the list is full, before the editor opens.
  if (!CanAddAlarm(list_)) {
    notifier_.ShowMessage(kAlarmLimitWarning, NoticeKind::Warning);
    return;
  }
  AlarmEditorValues values = NewAlarmValues(env_.orv ? env_.orv->ServerCount : 0);
  if (!RunEditor("Orvアラームの追加", values)) return;
  AList record;
  StoreEditorValues(values, record);
  list_.push_back(std::move(record));
  // -1 marks a row that did not exist when the dialog opened.
  origin_.push_back(-1);
  // Refresh comes first so the scroll range covers the new row; otherwise ShowRow's setValue would
  // be held to the old maximum.
  AlarmList->Refresh();
  // The new alarm is the last row: select it and bring it into view.
  AlarmList->SetRow(static_cast<int>(list_.size()) - 1);
  AlarmList->ShowRow(AlarmList->Row());
}

// Edits the record in place, so its origin_ entry stays unchanged.
void TAlarmDlg::EditRow(int row) {
  if (row < 0 || row >= static_cast<int>(list_.size())) return;
  AlarmEditorValues values = EditorValuesOf(list_[row], env_.orv ? env_.orv->ServerCount : 0);
  if (!RunEditor("Orvアラームの変更", values)) return;
  StoreEditorValues(values, list_[row]);
  AlarmList->Refresh();
}

// Repaints only when ToggleAlarm reports that it changed something.
void TAlarmDlg::ToggleRow(int row) {
  if (ToggleAlarm(list_, row)) AlarmList->Refresh();
}

void TAlarmDlg::AlarmListClick(int row) {
  if (row < 0 || row >= static_cast<int>(list_.size())) return;
  if (!notifier_.Ask(DeleteQuestion(list_[row]), NoticeKind::Warning, QuestionButtons::YesNo)) return;
  // origin_ shrinks only when RemoveAlarm succeeds, keeping it the same length as list_. Refresh
  // then clamps the selection if the last row went.
  if (RemoveAlarm(list_, row)) origin_.erase(origin_.begin() + row);
  AlarmList->Refresh();
}

// Repeats the move on origin_ so that origin_[i] still describes list_[i]. The selection follows
// the moved row.
void TAlarmDlg::MoveRow(int from, int to) {
  if (!MoveAlarm(list_, from, to)) return;
  const int moved = origin_[from];
  origin_.erase(origin_.begin() + from);
  origin_.insert(origin_.begin() + to, moved);
  AlarmList->SetRow(to);
  AlarmList->Refresh();
}

// infos changes only on acceptance; a cancelled dialog discards every edit.
bool RunAlarmDlg(TAlarmDlg& dialog, TAppInfos& infos) {
  dialog.Load(infos);
  if (dialog.exec() != QDialog::Accepted) return false;
  dialog.Store(infos);
  return true;
}

}  // namespace kw
