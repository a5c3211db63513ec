// The quest time table window on the offscreen platform, with real schedule files and a
// clock that stands still.
#include "clock/alarms/f_questtimetable.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <memory>
#include <tuple>

#include "clock/engine/u_orvtime.h"
#include "clock/face/u_facefonts.h"
#include "common/ini_file.h"
#include "tests/support/test_support.h"
#include "tests/support/widget_support.h"

namespace kw {

namespace {

using test::Shot;

QString Q(const char* s) { return QString::fromUtf8(s); }

using Call = std::tuple<int32_t, int32_t, int32_t, std::string>;

}  // namespace

// Each test gets server names, two event files and a clock that stands still. Make hands the
// dialog a getter for orv_, so a test can destroy the engine while the dialog still exists.
class TestQuestTimeTable : public QObject {
  Q_OBJECT

  std::unique_ptr<test::TempDir> dir_;
  std::unique_ptr<ManualClock> clock_;
  std::unique_ptr<TOrvTime> orv_;
  test::MemoryLog log_;
  std::vector<Call> calls_;
  bool timerRanDuringCall_ = false;

  std::unique_ptr<TQuestListDlg> Make(int32_t server = 0) {
    // The engine is reached through a getter rather than a stored pointer, so after orv_.reset()
    // the dialog sees null.
    auto dlg = std::make_unique<TQuestListDlg>([this] { return orv_.get(); }, dir_->path(), server, &log_);
    TQuestListDlg* d = dlg.get();
    dlg->RegisterAlarm = [this, d](int32_t w, int32_t h, int32_t m, const std::string& name) {
      // Records whether Timer1 was running during the callback. The registration test expects it
      // stopped for each call and running again afterwards.
      timerRanDuringCall_ |= d->Timer1->isActive();
      calls_.emplace_back(w, h, m, name);
    };
    return dlg;
  }
  static void ClickRow(TQuestListDlg& d, int32_t row) {
    // Rows are counted from 1 as the dialog counts them, with 0 meaning the header, so table index
    // row - 1 is clicked.
    const QRect cell = d.QTT->visualRect(d.QTT->model()->index(row - 1, 0));
    QTest::mouseClick(d.QTT->viewport(), Qt::LeftButton, {}, cell.center());
  }
  static QString Panel(TQuestListDlg& d) {
    // Seven fields joined by "|", so a panel with every field blank reads as six bars.
    return QStringList{d.eName->text(),  d.eDTime->text(),  d.eWeek->text(),  d.eRTimeS->text(),
                       d.eRRestS->text(), d.eRTimeE->text(), d.eRRestE->text()}
        .join(QLatin1Char('|'));
  }

 private slots:
  void initTestCase() { InstallFaceFontSubstitutions(); }

  void init() {
    dir_ = std::make_unique<test::TempDir>();
    test::WriteWindowsFile(dir_->File("httpctrl.cfg"),
                           "[ServerInfo]\nServers=3\n"
                           "[ServerInfo1]\nServerName=ディアナ\nHTMLHead3=Diana:\n"
                           "[ServerInfo2]\nServerName=ポーラ\nHTMLHead3=Pola:\n"
                           "[ServerInfo3]\nServerName=エリス\nHTMLHead3=Eris:\n");
    test::WriteWindowsFile(dir_->File("eventsys.cfg"),
                           "[EventSchedule]\nCount=3\n"
                           "ES1=*706000900朝市の特売\n"
                           "ES2=*621002700混沌市\n"
                           "ES3=*x1a000900壊れた行\n");
    test::WriteWindowsFile(dir_->File("eventuser.cfg"),
                           "[UserEventSchedule]\nCount=1\nES1=@212001500私の用事\n");
    const TDateTime now = test::At(2026, 12, 11, 20, 0, 0);
    clock_ = std::make_unique<ManualClock>(now);
    orv_ = std::make_unique<TOrvTime>(dir_->path(), *clock_, &log_);
    // Server 0 shows 地の日 10:00 now, server 1 one game hour less.
    orv_->Servers[0].RealBase = now;
    // One game hour lasts 3 min 36 s of real time, so server 1, an hour behind, counts 07:12 to a
    // start as 10:48.
    orv_->Servers[0].GameBase = {2, 10, 0, 0};
    orv_->Servers[1].RealBase = now;
    orv_->Servers[1].GameBase = {2, 9, 0, 0};
    calls_.clear();
    timerRanDuringCall_ = false;
  }

  void listsBothFilesWithTabsPerServer() {
    auto d = Make(1);
    QCOMPARE(d->windowTitle(), Q("クエストタイムテーブル"));
    // Three system entries come first and the one user entry last.
    QCOMPARE(d->QTT->rowCount(), 4);
    QCOMPARE(d->QTT->horizontalHeaderItem(0)->text(), Q("クエスト・イベント名"));
    QCOMPARE(d->QTT->horizontalHeaderItem(1)->text(), Q("時間帯"));
    QCOMPARE(d->QTT->columnWidth(0), 170);
    QCOMPARE(d->QTT->rowHeight(0), 15);
    const char* const expected[][2] = {{"朝市の特売", "06:00～09:00"},
                                       {"混沌市", "21:00～27:00(沌)"},
                                       {"壊れた行", "1a:00～09:00"},
                                       {"私の用事", "12:00～15:00(地)"}};
    for (int r = 0; r < 4; ++r) {
      QCOMPARE(d->QTT->item(r, 0)->text(), Q(expected[r][0]));
      QCOMPARE(d->QTT->item(r, 1)->text(), Q(expected[r][1]));
    }
    QCOMPARE(d->eTab->count(), 3);
    QCOMPARE(d->eTab->tabText(2), Q("エリス"));
    QCOMPARE(d->eTab->currentIndex(), 1);  // the game client's server
    QCOMPARE(d->Row(), 1);
    QCOMPARE(d->eName->text(), Q("朝市の特売"));
    QVERIFY(!d->Timer1->isActive());  // a hidden table wakes nothing
    d->show();
    QVERIFY(d->Timer1->isActive());
    d->hide();
    QVERIFY(!d->Timer1->isActive());
    QCOMPARE(d->bSetStartAlm->toolTip(), Q("選択しているクエストの開始時刻（Orv時間）をアラームに設定します"));
  }

  void rowsTabsAndTheHeaderRefreshThePanel() {
    auto d = Make(0);
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    ClickRow(*d, 4);
    QCOMPARE(d->Row(), 4);
    // From game 10:00 to the 12:00 start is two game hours, 2 × 3:36 = 07:12 from 20:00; the 15:00
    // end is five hours, 18:00 away.
    QCOMPARE(Panel(*d), Q("私の用事|12:00～15:00|地の日のみ|開始 12/11 20:07:12|あと 07分12秒|"
                          "終了 12/11 20:18:00|あと 18分00秒"));
    Shot(*d, "questtimetable");

    // Another server: recomputed at once, one game hour (3 min 36 s) later.
    QTest::mouseClick(d->eTab, Qt::LeftButton, {}, d->eTab->tabRect(1).center());
    QCOMPARE(d->eTab->currentIndex(), 1);
    QCOMPARE(d->eRRestS->text(), Q("あと 10分48秒"));

    // The timer's tick follows the clock.
    clock_->AdvanceMs(5000);
    d->Timer1Timer();  // what the timer runs
    // 5 s later, 10:48 becomes 10:43: the tick reads the clock, so nothing is counted down
    // locally.
    QCOMPARE(d->eRRestS->text(), Q("あと 10分43秒"));

    // The damaged entry shows what it has.
    ClickRow(*d, 3);
    QCOMPARE(Panel(*d), Q("壊れた行|1a:00～09:00|||||"));

    // Clicking the header selects row 0, blanks the panel and clears the table's selection.
    QTest::mouseClick(d->QTT->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(20, 5));
    QCOMPARE(d->Row(), 0);
    QCOMPARE(Panel(*d), Q("||||||"));
    QVERIFY(d->QTT->selectedItems().isEmpty());
  }

  void registrationButtonsPassTheEntry() {
    auto d = Make(0);
    d->show();
    ClickRow(*d, 2);
    QTest::mouseClick(d->bSetStartAlm, Qt::LeftButton);
    QTest::mouseClick(d->bSetEndAlm, Qt::LeftButton);
    ClickRow(*d, 1);
    QTest::mouseClick(d->bSetEndAlm, Qt::LeftButton);
    QCOMPARE(calls_.size(), size_t{3});
    // Calls pass weekday, hour, minute and name. The end alarm appends " 終", and an end hour past
    // 24 stays as 27 rather than wrapping.
    QVERIFY(calls_[0] == (Call{6, 21, 0, "混沌市"}));
    QVERIFY(calls_[1] == (Call{6, 27, 0, "混沌市 終"}));
    QVERIFY(calls_[2] == (Call{7, 9, 0, "朝市の特売 終"}));
    QVERIFY(!timerRanDuringCall_);
    QVERIFY(d->Timer1->isActive());

    // The header, a damaged entry: nothing.
    calls_.clear();
    // Row 0 and the damaged row 3 register nothing from either button.
    d->SelectRow(0);
    QTest::mouseClick(d->bSetStartAlm, Qt::LeftButton);
    QTest::mouseClick(d->bSetEndAlm, Qt::LeftButton);
    ClickRow(*d, 3);
    QTest::mouseClick(d->bSetStartAlm, Qt::LeftButton);
    QTest::mouseClick(d->bSetEndAlm, Qt::LeftButton);
    QVERIFY(calls_.empty());
  }

  void emptyListKeepsOneBlankRow() {
    std::filesystem::remove(dir_->File("eventsys.cfg"));
    std::filesystem::remove(dir_->File("eventuser.cfg"));
    auto d = Make(0);
    QCOMPARE(d->QTT->rowCount(), 1);
    // With no entries, one blank row remains. Row 1 is selected but the panel stays empty and the
    // buttons register nothing.
    QCOMPARE(d->Row(), 1);
    QCOMPARE(Panel(*d), Q("||||||"));
    QTest::mouseClick(d->bSetStartAlm, Qt::LeftButton);
    QVERIFY(calls_.empty());
  }

  void closingHidesAndKeepsPositionAndRow() {
    // Another program's keys in the same section stay.
    test::WriteWindowsFile(dir_->File("kronwel.ini"), "[Window]\nFServer=2\n");
    auto d = Make(0);
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    d->move(40, 50);
    ClickRow(*d, 3);
    QTest::mouseClick(d->bClose, Qt::LeftButton);
    QVERIFY(!d->isVisible());
    QVERIFY(!d->Timer1->isActive());  // closed, it wakes nothing
    // Closing writes QListL, QListT and QListRw into [Window] and leaves the FServer key already
    // in that section.
    IniFile ini(dir_->File("kronwel.ini"));
    QCOMPARE(ini.ReadInteger("Window", "QListL", -1), 40);
    QCOMPARE(ini.ReadInteger("Window", "QListT", -1), 50);
    QCOMPARE(ini.ReadInteger("Window", "QListRw", -1), 3);
    QCOMPARE(ini.ReadInteger("Window", "FServer", -1), 2);

    // Shown again by the menu after the row changed; and made anew at the next start.
    d->SelectRow(1);
    d->show();
    QCOMPARE(d->Row(), 3);
    QCOMPARE(d->pos(), QPoint(40, 50));
    d->close();  // the close box
    QVERIFY(!d->isVisible());
    // A new dialog reads its position and row back from kronwel.ini.
    auto again = Make(0);
    again->show();
    QCOMPARE(again->pos(), QPoint(40, 50));
    QCOMPARE(again->Row(), 3);
    QCOMPARE(again->eName->text(), Q("壊れた行"));
  }

  void firstShowingIsCentredAndOddRowsAreIgnored() {
    // Row 99 is out of range, so row 1 is chosen. With no stored place, the window is centred on
    // the available area to within 2 px.
    test::WriteWindowsFile(dir_->File("kronwel.ini"), "[Window]\nQListRw=99\n");
    auto d = Make(0);
    d->show();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(qAbs(d->geometry().center().x() - screen.center().x()) <= 2);
    QVERIFY(qAbs(d->geometry().center().y() - screen.center().y()) <= 2);
    QCOMPARE(d->Row(), 1);
    d->close();
    // A position far off every screen is moved onto one, while row 0 is accepted as stored.
    test::WriteWindowsFile(dir_->File("kronwel.ini"), "[Window]\nQListL=-30000\nQListT=40000\nQListRw=0\n");
    auto off = Make(0);
    off->show();
    QVERIFY(screen.intersects(off->frameGeometry()));  // not left off every screen
    QCOMPARE(off->Row(), 0);                           // the header, as stored
    QCOMPARE(Panel(*off), Q("||||||"));
  }

  // A hidden table does not count; shown again, it counts from now.
  void shownAgainItCountsFromNow() {
    auto d = Make(0);
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    ClickRow(*d, 4);
    QCOMPARE(d->eRRestS->text(), Q("あと 07分12秒"));
    // While hidden the timer stops. Showing again recomputes from the clock, so the 60 s that
    // passed show as 07:12 becoming 06:12.
    d->reject();  // "閉じる"
    clock_->AdvanceMs(60000);
    d->show();
    QCOMPARE(d->eRRestS->text(), Q("あと 06分12秒"));
  }

  void goneEngineShowsNothing() {
    auto d = Make(0);
    ClickRow(*d, 2);
    orv_.reset();
    // With the engine gone, the getter gives null, and the tick blanks every panel field instead
    // of showing stale times.
    d->Timer1Timer();  // what the timer runs
    QCOMPARE(Panel(*d), Q("||||||"));
  }
};

}  // namespace kw

QTEST_MAIN(kw::TestQuestTimeTable)
#include "test_questtimetable.moc"
