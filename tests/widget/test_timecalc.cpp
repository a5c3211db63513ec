// The time converter on the offscreen platform, driven through its lists and buttons against a
// manual clock.
#include "clock/tools/f_timecalc.h"

#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>
#include <memory>

#include "clock/engine/u_orvtime.h"
#include "clock/face/u_facefonts.h"
#include "clock/tools/u_timecalc.h"
#include "common/clock.h"
#include "tests/support/test_support.h"
#include "tests/support/tools_support.h"
#include "tests/support/widget_support.h"

namespace kw {
namespace {

using test::At;
using test::Shot;

QString Cell(QTableWidget* grid, int row, int column) { return grid->item(row, column)->text(); }

QStringList Items(QComboBox* combo) {
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}

void Choose(QComboBox* combo, const QString& text) {
  const int index = combo->findText(text);
  QVERIFY2(index >= 0, qPrintable(text));
  combo->setCurrentIndex(index);
}

QString RealDate(TTimeCalcForm& f) {
  return f.RDYear->currentText() + "/" + f.RDMonth->currentText() + "/" + f.RDDay->currentText();
}

}  // namespace

class TestTimeCalcForm : public QObject, test::ToolsFixture {
  Q_OBJECT

  std::unique_ptr<TTimeCalcForm> Calc(int32_t server = 1) {
    return std::make_unique<TTimeCalcForm>(*orv_, server, notifier_, nullptr, QLocale(QLocale::Japanese));
  }

 private slots:
  void initTestCase() { InstallFaceFontSubstitutions(); }
  void init() { SetUpTools(); }
  void cleanup() { TearDownTools(); }

  void converterOpensAtTheCurrentTimesAndConverts() {
    auto f = Calc();
    QCOMPARE(f->windowTitle(), QStringLiteral("時間相互変換計算器"));
    QCOMPARE(Items(f->DRServer), QStringList({"ディアナ", "ポーラ"}));
    QCOMPARE(f->DRServer->currentIndex(), 1);
    QCOMPARE(Items(f->DRWeek).first(), QStringLiteral("毎日"));
    QCOMPARE(f->DRWeek->itemText(7), QStringLiteral("沌の日"));
    QCOMPARE(f->DRWeek->currentIndex(), 0);
    // The game side starts at the server's game time, the real side at now.
    QCOMPARE(f->DRHour->currentText() + ":" + f->DRMinute->currentText(), QStringLiteral("09:30"));
    QCOMPARE(Items(f->RDYear), QStringList({"2026", "2027"}));
    QCOMPARE(RealDate(*f), QStringLiteral("2026/12/11"));
    QCOMPARE(f->RDDay->count(), 31);
    QCOMPARE(f->RDHour->currentText() + ":" + f->RDMinute->currentText(), QStringLiteral("20:00"));
    QCOMPARE(f->DRResult->columnWidth(0), 40);
    QCOMPARE(f->DRResult->columnWidth(1), 211);
    QCOMPARE(f->RDResult->columnWidth(0), 64);
    QCOMPARE(f->RDResult->columnWidth(1), 187);

    // Every day: one game day (1 h 26 min 24 s) apart, across midnight.
    const QStringList everyDay = {"今日(金)  20時00分00秒", "今日(金)  21時26分24秒", "今日(金)  22時52分48秒",
                                  "明日(土)  00時19分12秒", "明日(土)  01時45分36秒"};
    for (int k = 0; k < 5; ++k) {
      QCOMPARE(Cell(f->DRResult, k, 0), QStringLiteral("%1回目").arg(k + 1));
      QCOMPARE(Cell(f->DRResult, k, 1), everyDay[k]);
    }
    // 火の日: one game week (10 h 4 min 48 s) apart; later days show the date.
    Choose(f->DRWeek, QStringLiteral("火の日"));
    const QStringList tuesday = {"今日(金)  21時26分24秒", "明日(土)  07時31分12秒", "明日(土)  17時36分00秒",
                                 "2026年12月13日(日)  03時40分48秒", "2026年12月13日(日)  13時45分36秒"};
    for (int k = 0; k < 5; ++k) QCOMPARE(Cell(f->DRResult, k, 1), tuesday[k]);

    // Real to game, each server in its row.
    QCOMPARE(Cell(f->RDResult, 0, 0), QStringLiteral("ディアナ"));
    QCOMPARE(Cell(f->RDResult, 0, 1), QStringLiteral("天の日  00時00分"));
    QCOMPARE(Cell(f->RDResult, 1, 1), QStringLiteral("水の日  09時30分"));
    Choose(f->RDMinute, QStringLiteral("01"));  // 1 real minute: 16 game minutes 40 s
    QCOMPARE(Cell(f->RDResult, 0, 1), QStringLiteral("天の日  00時16分"));
    QCOMPARE(Cell(f->RDResult, 1, 1), QStringLiteral("水の日  09時46分"));

    f->show();
    Shot(*f, "timecalc_game_to_real");
    f->Tabs->setCurrentIndex(1);
    Shot(*f, "timecalc_real_to_game");
    QTest::mouseClick(f->Button1, Qt::LeftButton);
    QVERIFY(!f->isVisible());
  }

  void converterResultsKeepTheMomentOfTheLastChoice() {
    StartAt(At(2026, 12, 11, 23, 59, 0));
    auto f = Calc();
    Choose(f->DRMinute, QStringLiteral("31"));  // one game minute ahead: 3.6 s
    QCOMPARE(Cell(f->DRResult, 0, 1), QStringLiteral("今日(金)  23時59分03秒"));
    // Past midnight the list still says today until a choice recomputes it.
    clock_.AdvanceMs(120000);
    f->show();
    f->hide();
    f->show();
    QCOMPARE(Cell(f->DRResult, 0, 1), QStringLiteral("今日(金)  23時59分03秒"));
    Choose(f->DRHour, QStringLiteral("10"));
    QVERIFY(Cell(f->DRResult, 0, 1).startsWith(QStringLiteral("今日(土)")));
  }

  void converterMonthsHaveTheirDays() {
    StartAt(At(2027, 1, 31, 12, 0));
    auto f = Calc();
    QCOMPARE(Items(f->RDYear), QStringList({"2027", "2028"}));
    QCOMPARE(RealDate(*f), QStringLiteral("2027/01/31"));
    Choose(f->RDMonth, QStringLiteral("04"));  // the 31st becomes the 30th
    QCOMPARE(f->RDDay->count(), 30);
    QCOMPARE(RealDate(*f), QStringLiteral("2027/04/30"));
    Choose(f->RDYear, QStringLiteral("2028"));
    Choose(f->RDMonth, QStringLiteral("02"));  // a leap year
    QCOMPARE(f->RDDay->count(), 29);
    QCOMPARE(RealDate(*f), QStringLiteral("2028/02/29"));
    const QString leapDay = Cell(f->RDResult, 1, 1);
    // Another year leaves the day as chosen: 29 February 2027 does not exist, and the results
    // stay those of the last date that did.
    Choose(f->RDHour, QStringLiteral("13"));
    const QString leapDayAt13 = Cell(f->RDResult, 1, 1);
    QVERIFY(leapDayAt13 != leapDay);
    Choose(f->RDYear, QStringLiteral("2027"));
    QCOMPARE(f->RDDay->count(), 29);
    QCOMPARE(RealDate(*f), QStringLiteral("2027/02/29"));
    QCOMPARE(Cell(f->RDResult, 1, 1), leapDayAt13);
    Choose(f->RDHour, QStringLiteral("12"));
    QCOMPARE(Cell(f->RDResult, 1, 1), leapDayAt13);
    Choose(f->RDDay, QStringLiteral("28"));
    QCOMPARE(Cell(f->RDResult, 1, 1).toStdString(),
             GameTimeText(orv_->GameSecondsOfWeek(1, At(2027, 2, 28, 12, 0))));
    Choose(f->RDMonth, QStringLiteral("03"));
    Choose(f->RDMonth, QStringLiteral("02"));  // a month chosen counts the year's days
    QCOMPARE(f->RDDay->count(), 28);
  }

  void converterTodayAndTomorrow() {
    StartAt(At(2026, 12, 31, 22, 0));
    auto f = Calc();
    f->Tabs->setCurrentIndex(1);
    Choose(f->RDMonth, QStringLiteral("02"));
    QCOMPARE(f->RDDay->count(), 28);
    Choose(f->RDHour, QStringLiteral("07"));
    QTest::mouseClick(f->RDToday, Qt::LeftButton);
    QCOMPARE(RealDate(*f), QStringLiteral("2026/12/31"));
    QCOMPARE(f->RDDay->count(), 31);
    QCOMPARE(f->RDHour->currentText(), QStringLiteral("07"));  // the time stays as chosen
    QTest::mouseClick(f->RDTomorrow, Qt::LeftButton);
    QCOMPARE(RealDate(*f), QStringLiteral("2027/01/01"));
    QCOMPARE(Cell(f->RDResult, 1, 1).toStdString(),
             GameTimeText(orv_->GameSecondsOfWeek(1, At(2027, 1, 1, 7, 0))));
    QVERIFY(notifier_.notices.empty());

    // A year beyond the two listed at the start: the user is told; month and day still move.
    clock_.Set(At(2028, 3, 5, 9, 0));
    QTest::mouseClick(f->RDToday, Qt::LeftButton);
    QCOMPARE(notifier_.notices.size(), size_t{1});
    QCOMPARE(notifier_.notices[0].text, std::string("年の指定に失敗しました。"));
    QCOMPARE(notifier_.notices[0].kind, NoticeKind::Error);
    QCOMPARE(RealDate(*f), QStringLiteral("2027/03/05"));
  }
};

}  // namespace kw

QTEST_MAIN(kw::TestTimeCalcForm)
#include "test_timecalc.moc"
