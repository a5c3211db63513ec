/*
 * A two-tab converter. The game-to-real tab takes a server, a weekday or "毎日", an hour and a
 * minute, and lists the next kTimeCalcRows real moments from NextRealTimes; the real-to-game tab
 * takes a real date and time and shows each server's game time from GameTimesAt. Every combo
 * change recomputes its own tab; a month change and the today and tomorrow buttons first fit the
 * day list to the month. Fill and the signal blockers keep list rebuilds and the program's own
 * selections from running handlers midway.
 */
#include "clock/tools/f_timecalc.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <algorithm>

#include "clock/engine/u_orvtime.h"
#include "clock/tools/u_timecalc.h"
#include "platform/qt_text.h"
#include "platform/user_notifier.h"

namespace kw {
namespace {


QComboBox* Combo(QWidget* parent, const char* name, int x, int y, int width) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(QString::fromLatin1(name));
  combo->setGeometry(x, y, width, 22);
  combo->setMaxVisibleItems(12);
  return combo;
}

void Fill(QComboBox* combo, const std::vector<QString>& items) {
  // Clearing and adding change the current index; blocked, they run none of the recalculation
  // slots connected to the combo.
  const QSignalBlocker quiet(combo);
  combo->clear();
  for (const QString& item : items) combo->addItem(item);
}

void Label(QWidget* parent, const QString& text, int x, int y) {
  auto* label = new QLabel(text, parent);
  label->move(x, y);
}

// A read-only two-column grid whose header row is the table's header.
QTableWidget* Grid(QWidget* parent, const char* name, int rows, int col0, int col1, const QString& head0,
                   const QString& head1) {
  // The row count is fixed here; the dialog never adds rows later, so a longer result list is cut
  // off at this count.
  auto* grid = new QTableWidget(rows, 2, parent);
  grid->setObjectName(QString::fromLatin1(name));
  grid->setHorizontalHeaderLabels({head0, head1});
  grid->verticalHeader()->hide();
  grid->verticalHeader()->setDefaultSectionSize(20);
  grid->horizontalHeader()->setFixedHeight(20);
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid->setColumnWidth(0, col0);
  grid->setColumnWidth(1, col1);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionMode(QAbstractItemView::NoSelection);
  grid->setFocusPolicy(Qt::NoFocus);
  grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Half-width digits of a Japanese Gothic keep a full date inside its column.
  QFont gothic(QStringLiteral("MS Gothic"));
  gothic.setPixelSize(12);
  grid->setFont(gothic);
  // Every cell gets an item now, so the item(r, c) calls that write results never meet an empty
  // cell.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < 2; ++c) grid->setItem(r, c, new QTableWidgetItem);
  return grid;
}

}  // namespace

TTimeCalcForm::TTimeCalcForm(const TOrvTime& orv, int32_t currentServer, UserNotifier& notifier, QWidget* parent,
                             QLocale locale)
    : QDialog(parent), orv_(orv), notifier_(notifier), locale_(std::move(locale)) {
  setWindowTitle(QStringLiteral("時間相互変換計算器"));
  setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(290, 324);
  // The narrow Japanese dialog font, so a full date fits its column.
  QFont small(QStringLiteral("MS UI Gothic"));
  small.setPixelSize(12);
  setFont(small);

  Tabs = new QTabWidget(this);
  Tabs->setGeometry(4, 4, 282, 246);
  auto* dr = new QWidget;
  auto* rd = new QWidget;
  Tabs->addTab(dr, QStringLiteral("Velmora→地球"));
  Tabs->addTab(rd, QStringLiteral("地球→Velmora"));

  // Game to real.
  DRServer = Combo(dr, "DRServer", 8, 8, 112);
  DRWeek = Combo(dr, "DRWeek", 128, 8, 80);
  DRHour = Combo(dr, "DRHour", 8, 36, 48);
  Label(dr, QStringLiteral("時"), 60, 40);
  DRMinute = Combo(dr, "DRMinute", 78, 36, 48);
  Label(dr, QStringLiteral("分"), 130, 40);
  Label(dr, QStringLiteral("現実時間に換算すると"), 8, 66);
  DRResult = Grid(dr, "DRResult", kTimeCalcRows, 40, 211, QString(), QStringLiteral("現実時間"));
  DRResult->setGeometry(8, 84, 255, 124);
  // Row labels count from one: k = 0 gives "1回目".
  for (int k = 0; k < kTimeCalcRows; ++k) DRResult->item(k, 0)->setText(QStringLiteral("%1回目").arg(k + 1));

  // Real to game.
  RDYear = Combo(rd, "RDYear", 8, 8, 60);
  Label(rd, QStringLiteral("年"), 72, 12);
  RDMonth = Combo(rd, "RDMonth", 92, 8, 48);
  Label(rd, QStringLiteral("月"), 144, 12);
  RDDay = Combo(rd, "RDDay", 164, 8, 48);
  Label(rd, QStringLiteral("日"), 216, 12);
  RDHour = Combo(rd, "RDHour", 8, 36, 48);
  Label(rd, QStringLiteral("時"), 60, 40);
  RDMinute = Combo(rd, "RDMinute", 78, 36, 48);
  Label(rd, QStringLiteral("分"), 130, 40);
  RDToday = new QPushButton(QStringLiteral("今日"), rd);
  RDToday->setObjectName(QStringLiteral("RDToday"));
  RDToday->setGeometry(156, 36, 50, 23);
  RDTomorrow = new QPushButton(QStringLiteral("明日"), rd);
  RDTomorrow->setObjectName(QStringLiteral("RDTomorrow"));
  RDTomorrow->setGeometry(210, 36, 50, 23);
  Label(rd, QStringLiteral("Velmora時間に換算すると"), 8, 66);
  // One row per server, its name in column 0; column 1 is filled by RDRecalc.
  RDResult = Grid(rd, "RDResult", orv_.ServerCount, 64, 187, QStringLiteral("サーバ"), QStringLiteral("Velmora時間"));
  RDResult->setGeometry(8, 84, 255, 124);
  for (int32_t i = 0; i < orv_.ServerCount; ++i) RDResult->item(i, 0)->setText(Q(orv_.ServerName(i)));

  auto* note = new QLabel(
      QStringLiteral("定期・臨時メンテナンスを跨いだ場合は、この画面の計算結果と一致しない場合があります。"), this);
  note->setObjectName(QStringLiteral("Note"));
  note->setWordWrap(true);
  note->setStyleSheet(QStringLiteral("color: red;"));
  note->setGeometry(8, 254, 274, 32);

  Button1 = new QPushButton(QStringLiteral("閉じる"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(198, 292, 84, 25);
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, &TTimeCalcForm::Button1Click);

  // The choices start at the current game time of the clock's server and at the real now.
  // "All servers" and other choices that name no server start at the first one.
  if (currentServer < 0 || currentServer >= orv_.ServerCount) currentServer = 0;
  const TDateTime now = orv_.CurrentTime();
  // The server's game time of week is split into hour and minute to preset the hour and minute
  // combos; DRWeek stays on "毎日", the item at index 0 after Fill.
  const TGameWeekTime g = TGameWeekTime::FromSeconds(orv_.GameSecondsOfWeek(currentServer, now));
  const DateTimeParts p = DecodeDateTime(now);

  std::vector<QString> servers;
  for (int32_t i = 0; i < orv_.ServerCount; ++i) servers.push_back(Q(orv_.ServerName(i)));
  Fill(DRServer, servers);
  DRServer->setCurrentIndex(currentServer);
  std::vector<QString> weeks{QStringLiteral("毎日")};
  for (int32_t d = 0; d < 7; ++d) weeks.push_back(Q(TOrvTime::WeekdayName(d)));
  Fill(DRWeek, weeks);

  // SetRealDate looks these years up by their four-digit text.
  Fill(RDYear, NumberItems(p.year, p.year + 1, 4));
  Fill(RDMonth, NumberItems(1, 12));
  RDMonth->setCurrentIndex(p.month - 1);
  // The day list is sized for the current month; a day's index is the day minus one.
  Fill(RDDay, NumberItems(1, DaysInMonth(p.year, p.month)));
  RDDay->setCurrentIndex(p.day - 1);
  for (QComboBox* hour : {DRHour, RDHour}) Fill(hour, NumberItems(0, 23));
  for (QComboBox* minute : {DRMinute, RDMinute}) Fill(minute, NumberItems(0, 59));
  // The hour and minute lists run from 0 in steps of one, so an index equals its value.
  DRHour->setCurrentIndex(g.Hour);
  DRMinute->setCurrentIndex(g.Minute);
  RDHour->setCurrentIndex(p.hour);
  RDMinute->setCurrentIndex(p.minute);

  // Connected only after every list is filled and selected, so setup runs no handler; the two
  // calls at the end compute both tabs once.
  for (QComboBox* combo : {DRServer, DRWeek, DRHour, DRMinute})
    connect(combo, &QComboBox::currentIndexChanged, this, &TTimeCalcForm::DRRecalc);
  connect(RDMonth, &QComboBox::currentIndexChanged, this, &TTimeCalcForm::RDMonthSelect);
  // A year only recomputes: 29 February left chosen in another year is no date, and the
  // results stay those of the last date that was one.
  for (QComboBox* combo : {RDYear, RDDay, RDHour, RDMinute})
    connect(combo, &QComboBox::currentIndexChanged, this, &TTimeCalcForm::RDRecalc);
  connect(RDToday, &QPushButton::clicked, this, &TTimeCalcForm::RDTodayClick);
  connect(RDTomorrow, &QPushButton::clicked, this, &TTimeCalcForm::RDTomorrowClick);

  DRRecalc();
  RDRecalc();
}

void TTimeCalcForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Centred once, on the first show, over the primary screen's available area; later shows keep
  // the window's place.
  if (centred_) return;
  centred_ = true;
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void TTimeCalcForm::DRRecalc() {
  const TDateTime now = orv_.CurrentTime();
  const auto rows =
      NextRealTimes(orv_, DRServer->currentIndex(), DRWeek->currentIndex(), DRHour->currentIndex(), DRMinute->currentIndex());
  for (int k = 0; k < kTimeCalcRows; ++k)
    DRResult->item(k, 1)->setText(rows ? RealTimeRowText((*rows)[k], now, locale_) : QString());
}

void TTimeCalcForm::RDRecalc() {
  // The year comes from the item's text, the month and day from their indexes plus one.
  const auto texts = GameTimesAt(orv_, RDYear->currentText().toInt(), RDMonth->currentIndex() + 1,
                                 RDDay->currentIndex() + 1, RDHour->currentIndex(), RDMinute->currentIndex());
  // A date that does not exist keeps the last results.
  if (!texts) return;
  // Bounded by both the texts and the rows, so neither a short nor a long result overruns the
  // other.
  for (int32_t i = 0; i < static_cast<int32_t>(texts->size()) && i < RDResult->rowCount(); ++i)
    RDResult->item(i, 1)->setText(Q((*texts)[i]));
}

void TTimeCalcForm::FitDayList() {
  const int days = DaysInMonth(RDYear->currentText().toInt(), RDMonth->currentIndex() + 1);
  // A month length of 0 or less leaves the list alone, and an unchanged length needs no rebuild,
  // which keeps the choice.
  if (days <= 0 || RDDay->count() == days) return;
  const int chosen = RDDay->currentIndex();
  Fill(RDDay, NumberItems(1, days));
  const QSignalBlocker quiet(RDDay);
  // The old choice is clamped: 31 (index 30) chosen and a move to a 30-day month gives index 29,
  // the 30th. Blocked because the caller recomputes afterwards.
  RDDay->setCurrentIndex(chosen < 0 ? 0 : std::min(chosen, days - 1));
}

void TTimeCalcForm::RDMonthSelect() {
  FitDayList();
  RDRecalc();
}

void TTimeCalcForm::SetRealDate(double date) {
  const DateTimeParts p = DecodeDateTime(date);
  if (p.year != RDYear->currentText().toInt()) {
    // Years are matched as four digits with leading zeros; a year missing from the list is
    // reported and the year choice stays as it was.
    const int index = RDYear->findText(QStringLiteral("%1").arg(p.year, 4, 10, QLatin1Char('0')));
    if (index < 0) {
      notifier_.ShowMessage("年の指定に失敗しました。", NoticeKind::Error);
    } else {
      const QSignalBlocker quiet(RDYear);
      RDYear->setCurrentIndex(index);
    }
  }
  if (p.month != RDMonth->currentIndex() + 1) {
    // Both blocked, so neither RDMonthSelect nor RDRecalc runs on a half-set date; FitDayList and
    // RDRecalc below run once for the finished one.
    const QSignalBlocker quietDay(RDDay), quietMonth(RDMonth);
    RDDay->setCurrentIndex(0);
    RDMonth->setCurrentIndex(p.month - 1);
  }
  // The day list follows the month in every case, so the day can always be chosen.
  FitDayList();
  if (p.day != RDDay->currentIndex() + 1) {
    const QSignalBlocker quiet(RDDay);
    // Clamped to the list: day 31 with 30 days listed picks index 29.
    RDDay->setCurrentIndex(std::min(p.day, RDDay->count()) - 1);
  }
  RDRecalc();
}

// Only the date part goes in, and SetRealDate leaves the hour and minute combos as the user set
// them.
void TTimeCalcForm::RDTodayClick() { SetRealDate(DateOf(orv_.CurrentTime())); }

void TTimeCalcForm::RDTomorrowClick() { SetRealDate(DateOf(orv_.CurrentTime()) + 1); }

// Hides rather than rejects, so the choices are still there at the next show.
void TTimeCalcForm::Button1Click() { hide(); }

}  // namespace kw
