/*
 * Shows the schedule entries in a table and one tab per game server, with a detail panel for the
 * selected entry on the current tab. row_ is 1-based for entries, with 0 meaning the header, and
 * is kept in step by the table's currentCellChanged signal. A one-second timer, running only while
 * the dialog is visible, asks QuestPanel and DrawQuestDial for fresh texts and the dial picture.
 * The position and row are read from the ini file on an application-driven show and written back
 * when the dialog is closed through done while visible. The two buttons check the selected entry
 * and pass its start or end to the RegisterAlarm callback.
 */
#include "clock/alarms/f_questtimetable.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <climits>

#include "clock/alarms/u_questtable.h"
#include "clock/engine/u_orvtime.h"
#include "common/ini_file.h"
#include "common/log_sink.h"
#include "common/program_folder.h"
#include "platform/qt_text.h"

namespace kw {

namespace {


// With w of zero or less the label keeps whatever size Qt gives it; otherwise only the width is
// set, and the height comes from the size hint.
QLabel* Label(QWidget* parent, const char* text, int x, int y, int w = -1) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->move(x, y);
  if (w > 0) label->resize(w, label->sizeHint().height());
  return label;
}

// Value labels start empty at a fixed 16-pixel height; Timer1Timer fills in their text.
QLabel* Value(QWidget* parent, const char* name, int x, int y, int w) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(x, y, w, 16);
  return label;
}

void SetTextColour(QLabel* label, const QColor& colour) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
}

// hint may be null, which leaves no tooltip; when set, the status tip mirrors it.
QPushButton* Button(QWidget* parent, const char* name, const char* text, const char* hint) {
  auto* b = new QPushButton(QString::fromUtf8(text), parent);
  b->setObjectName(QString::fromLatin1(name));
  if (hint) {
    b->setToolTip(QString::fromUtf8(hint));
    b->setStatusTip(b->toolTip());
  }
  return b;
}

constexpr int kWidth = 596, kHeight = 330;

}  // namespace

TQuestListDlg::TQuestListDlg(std::function<const TOrvTime*()> engine, std::string programFolder,
                             int32_t initialServer, LogSink* log, QWidget* parent)
    : QDialog(parent), engine_(std::move(engine)), iniPath_(SettingsFile(programFolder)), log_(log) {
  setWindowTitle(QStringLiteral("クエストタイムテーブル"));
  // There is no maximise button, and together with setFixedSize the dialog cannot be resized.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(kWidth, kHeight);
  // The controls are placed for a 12-pixel font, whatever the desktop's default size.
  QFont font = this->font();
  font.setPixelSize(12);
  setFont(font);

  Label(this, "主な時間制限のあるクエスト", 8, 6);
  QTT = new QTableWidget(this);
  QTT->setObjectName(QStringLiteral("QTT"));
  QTT->setGeometry(8, 24, 292, 262);
  QFont gridFont(QStringLiteral("ＭＳ ゴシック"));
  gridFont.setPixelSize(12);
  QTT->setFont(gridFont);
  QTT->setColumnCount(2);
  QTT->setHorizontalHeaderLabels({QStringLiteral("クエスト・イベント名"), QStringLiteral("時間帯")});
  QTT->setColumnWidth(0, 170);
  QTT->setColumnWidth(1, 100);
  QTT->horizontalHeader()->setStretchLastSection(true);
  QTT->horizontalHeader()->setHighlightSections(false);
  QTT->verticalHeader()->hide();
  QTT->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  QTT->verticalHeader()->setMinimumSectionSize(15);
  QTT->verticalHeader()->setDefaultSectionSize(15);
  QTT->setSelectionBehavior(QAbstractItemView::SelectRows);
  QTT->setSelectionMode(QAbstractItemView::SingleSelection);
  QTT->setEditTriggers(QAbstractItemView::NoEditTriggers);
  QTT->setWordWrap(false);
  QTT->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  auto* page = new QFrame(this);
  page->setFrameShape(QFrame::StyledPanel);
  page->setGeometry(308, 28, 280, 258);
  eTab = new QTabBar(this);
  eTab->setObjectName(QStringLiteral("eTab"));
  eTab->setGeometry(308, 6, 280, 23);
  eTab->setExpanding(false);
  eTab->setDrawBase(false);

  Label(page, "クエスト・イベント名", 8, 6);
  eName = Value(page, "eName", 16, 22, 256);
  QFont bold = eName->font();
  bold.setBold(true);
  eName->setFont(bold);
  Label(page, "時間帯（Velmora時間）", 8, 42);
  eDTime = Value(page, "eDTime", 16, 58, 110);
  eWeek = Value(page, "eWeek", 130, 58, 140);
  eClockBoard = new QLabel(page);
  eClockBoard->setObjectName(QStringLiteral("eClockBoard"));
  eClockBoard->setGeometry(8, 78, kQuestDialSize, kQuestDialSize);
  auto* note1 = Label(page, "赤字は現在の曜日", 134, 160);
  auto* note2 = Label(page, "赤線は現在の時刻", 134, 178);
  SetTextColour(note1, QColor(128, 128, 128));
  SetTextColour(note2, QColor(128, 128, 128));
  Label(page, "次回（現実時間）", 8, 202);
  eRTimeS = Value(page, "eRTimeS", 12, 218, 130);
  eRRestS = Value(page, "eRRestS", 142, 218, 130);
  eRTimeE = Value(page, "eRTimeE", 12, 234, 130);
  eRRestE = Value(page, "eRRestE", 142, 234, 130);
  eRRestS->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  eRRestE->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  for (QLabel* start : {eRTimeS, eRRestS}) SetTextColour(start, QColor(0, 0, 128));
  for (QLabel* end : {eRTimeE, eRRestE}) SetTextColour(end, QColor(128, 0, 0));

  bSetStartAlm = Button(this, "bSetStartAlm", "開始時刻をアラームに追加(&S)",
                        "選択しているクエストの開始時刻（Orv時間）をアラームに設定します");
  bSetStartAlm->setGeometry(8, 296, 200, 26);
  bSetEndAlm = Button(this, "bSetEndAlm", "終了時刻をアラームに追加(&E)",
                      "選択しているクエストの終了時刻（Orv時間）をアラームに設定します");
  bSetEndAlm->setGeometry(214, 296, 200, 26);
  bClose = Button(this, "bClose", "閉じる(&C)", nullptr);
  bClose->setGeometry(508, 296, 80, 26);

  Timer1 = new QTimer(this);
  Timer1->setInterval(1000);

  // FormCreate: the tabs, then the list (row 1 selected).
  if (const TOrvTime* orv = engine_())
    for (int32_t i = 0; i < orv->ServerCount; ++i) eTab->addTab(Q(orv->ServerName(i)));
  // An out-of-range server leaves the tab bar's own default: the first tab, or none when there are
  // no servers.
  if (initialServer >= 0 && initialServer < eTab->count()) eTab->setCurrentIndex(initialServer);

  entries_ = LoadEventSchedule(programFolder, log_);
  // At least one row is kept, so an empty schedule still shows a blank row 1, which matches
  // RowCount and the header's description of Row.
  QTT->setRowCount(std::max<int>(1, static_cast<int>(entries_.size())));
  for (size_t i = 0; i < entries_.size(); ++i) {
    const int row = static_cast<int>(i);
    QTT->setItem(row, 0, new QTableWidgetItem(Q(entries_[i].Name)));
    QTT->setItem(row, 1, new QTableWidgetItem(Q(QuestListTimeText(entries_[i]))));
  }

  // Qt reports -1 when no cell is current, which maps to row_ 0, the header. The panel is
  // refreshed at once instead of waiting for the next tick.
  connect(QTT, &QTableWidget::currentCellChanged, this, [this](int currentRow) {
    row_ = currentRow + 1;
    Timer1Timer();
  });
  // The header row is a row of its own: choosing it empties the panel.
  QHeaderView* header = QTT->horizontalHeader();
  // Cutting the header's press and enter signals off from the table keeps a header click from
  // selecting a whole column; the click selects row 0 instead.
  disconnect(header, &QHeaderView::sectionPressed, QTT, nullptr);
  disconnect(header, &QHeaderView::sectionEntered, QTT, nullptr);
  header->setSectionsClickable(true);
  connect(header, &QHeaderView::sectionClicked, this, [this] { SelectRow(0); });
  connect(eTab, &QTabBar::currentChanged, this, [this] { Timer1Timer(); });
  // The panel's clock runs while the table shows; showing it brings the panel up to date.
  connect(Timer1, &QTimer::timeout, this, &TQuestListDlg::Timer1Timer);
  connect(bSetStartAlm, &QPushButton::clicked, this, &TQuestListDlg::bSetStartAlmClick);
  connect(bSetEndAlm, &QPushButton::clicked, this, &TQuestListDlg::bSetEndAlmClick);
  connect(bClose, &QPushButton::clicked, this, &QDialog::reject);

  // Selecting row 1 fires currentCellChanged, which sets row_. The explicit refresh that follows
  // covers the case where no change signal is emitted.
  SelectRow(1);
  Timer1Timer();
}

TQuestListDlg::~TQuestListDlg() = default;

// The header counts as a row. Example: 5 entries give 5 table rows and RowCount 6, so valid rows
// are 0..5.
int32_t TQuestListDlg::RowCount() const { return QTT->rowCount() + 1; }

void TQuestListDlg::SelectRow(int32_t row) {
  // Clearing the current cell sends row -1 through currentCellChanged, so row_ becomes 0.
  if (row <= 0) {
    QTT->clearSelection();
    QTT->setCurrentCell(-1, -1);
  } else if (row < RowCount()) {
    QTT->setCurrentCell(row - 1, 0);
  }
}

const TScheduleEntry* TQuestListDlg::EntryOfRow(int32_t row) const {
  // The blank row 1 of an empty list maps to null, just as the header does.
  if (row < 1 || row > static_cast<int32_t>(entries_.size())) return nullptr;
  return &entries_[static_cast<size_t>(row - 1)];
}

void TQuestListDlg::Timer1Timer() {
  const TOrvTime* orv = engine_();
  // Without an engine, a default TQuestPanel blanks every label and the dial.
  const TQuestPanel panel = orv ? QuestPanel(*orv, EntryOfRow(row_), eTab->currentIndex()) : TQuestPanel{};
  eName->setText(Q(panel.Name));
  eDTime->setText(Q(panel.DTime));
  eWeek->setText(Q(panel.Week));
  eRTimeS->setText(Q(panel.RTimeS));
  eRRestS->setText(Q(panel.RRestS));
  eRTimeE->setText(Q(panel.RTimeE));
  eRRestE->setText(Q(panel.RRestE));
  eClockBoard->setPixmap(QPixmap::fromImage(DrawQuestDial(panel.Dial)));
}

void TQuestListDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only an application-driven show restores position and row; a spontaneous show, one raised by
  // the window system, just refreshes the panel and restarts the timer.
  if (!event->spontaneous()) FormShow();
  Timer1Timer();
  Timer1->start();
}

// A hidden table wakes nothing.
void TQuestListDlg::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  Timer1->stop();
}

void TQuestListDlg::FormShow() {
  IniFile ini(iniPath_, log_);
  // INT32_MIN marks a missing key, so both coordinates must be present before the stored position
  // counts.
  const int32_t left = ini.ReadInteger("Window", "QListL", INT32_MIN);
  const int32_t top = ini.ReadInteger("Window", "QListT", INT32_MIN);
  const bool stored = left != INT32_MIN && top != INT32_MIN;
  QPoint at(left, top);
  // The point tested lies mid-width, 8 pixels below the top edge. Example: with width 596, that is
  // at + (298, 8).
  if (!stored || !QGuiApplication::screenAt(at + QPoint(width() / 2, 8))) {
    // No position yet, or one on a screen that is no longer there: the middle of the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen())
      move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
  } else {
    move(at);
  }
  // The stored row defaults to 1. It is skipped when it is already selected or out of range; for
  // example, 9 with RowCount 6 is ignored.
  const int32_t row = ini.ReadInteger("Window", "QListRw", 1);
  if (row != row_ && row >= 0 && row < RowCount()) SelectRow(row);
}

void TQuestListDlg::done(int result) {
  // Position and row are saved only while the dialog is still visible.
  if (isVisible()) FormCloseQuery();
  QDialog::done(result);
}

void TQuestListDlg::FormCloseQuery() {
  IniFile ini(iniPath_, log_);
  ini.WriteInteger("Window", "QListL", pos().x());
  ini.WriteInteger("Window", "QListT", pos().y());
  ini.WriteInteger("Window", "QListRw", row_);
  std::string error;
  // A failed write is only logged, and the dialog still closes.
  if (!ini.Flush(&error) && log_) log_->WriteLog(">Quest table position not saved: " + error + "\r");
}

void TQuestListDlg::bSetStartAlmClick() {
  const TScheduleEntry* e = EntryOfRow(row_);
  // A damaged entry gives no alarm: its weekday or time would be made up.
  if (!e || !RegisterAlarm || e->Week < 0 || e->Week > 7 || e->StartH < 0 || e->StartM < 0) return;
  // The panel's timer is stopped while RegisterAlarm runs and restarted afterwards, so no refresh
  // runs during the call.
  Timer1->stop();
  RegisterAlarm(e->Week, e->StartH, e->StartM, e->Name);
  Timer1->start();
}

void TQuestListDlg::bSetEndAlmClick() {
  const TScheduleEntry* e = EntryOfRow(row_);
  // The same checks as the start button, but on the end time. Week must be 0..7, where 7 means
  // every day.
  if (!e || !RegisterAlarm || e->Week < 0 || e->Week > 7 || e->EndH < 0 || e->EndM < 0) return;
  Timer1->stop();
  // The appended suffix gives the end alarm a different name from the entry's start alarm.
  RegisterAlarm(e->Week, e->EndH, e->EndM, e->Name + " 終");
  Timer1->start();
}

}  // namespace kw
