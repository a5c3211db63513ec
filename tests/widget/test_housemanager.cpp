// The land-use deadline manager on the offscreen platform, driven by clicks and keys: its grid,
// adding, editing, deleting, reordering and extending plots, midnight, and its place.
#include "clock/tools/f_housemanager.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "clock/face/abitmap.h"
#include "clock/face/u_facefonts.h"
#include "clock/tools/f_housecoindlg.h"
#include "clock/tools/f_houseeditdlg.h"
#include "common/clock.h"
#include "common/ini_file.h"
#include "tests/support/land_support.h"
#include "tests/support/test_support.h"
#include "tests/support/widget_support.h"

namespace kw {
namespace {

using test::At;
using test::Plot;
using test::Shot;
using test::WhenOpen;

// Left click at the widget's centre, which is where QTest clicks when no position is given.
void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }

// Turns a TColor into a QRgb through its channel accessors, so drawn pixels can be compared with
// colour constants such as kLandOverdueBox.
QRgb PixelOf(TColor c) { return qRgb(RedOf(c), GreenOf(c), BlueOf(c)); }

}  // namespace

// Every slot builds a THouseDlg from Env(); init resets the clock, the notices, the pay count and
// the temp directory, so no ini file or answer carries over from one test to the next.
class TestHouseManager : public QObject {
  Q_OBJECT

  ManualClock clock_{At(2026, 12, 11, 12, 0)};
  test::RecordingNotifier notifier_;
  // Counts the calls to playPay, so a test can tell whether an extension was paid for.
  int pays_ = 0;
  // A fresh temporary directory for each test, recreated in init; the dialog's ini file lives in
  // it.
  std::unique_ptr<test::TempDir> dir_;

  // Connects the dialog to the manual clock, the recording notifier, the pay counter and an ini
  // file in the temp directory; panel stays empty unless a test sets its own.
  HouseDlgEnv Env() {
    return {.now = [this] { return clock_.Now(); },
            .notifier = &notifier_,
            .playPay = [this] { ++pays_; },
            .iniPath = dir_->File("kronwel.ini"),
            .panel = {}};
  }
  // Three plots with dates against the clock's 2026-12-11: the first is due today, the second in
  // three days and the third a day past.
  static std::vector<HList> Plots() {
    return {Plot("ヴェルモラ北区 3-12", At(2026, 12, 11), LandRgb(0, 0, 128), "北の丘"),
            Plot("港の倉庫", At(2026, 12, 14), LandRgb(128, 0, 0), "港通り 8"),
            Plot("湖畔の別荘", At(2026, 12, 10), LandRgb(0, 128, 0))};
  }
  // A point in viewport coordinates, offset from the top-left of a row's data column (column 1);
  // (336, 24) there is the pink delete mark.
  static QPoint InData(THouseDlg& d, int row, int x, int y) {
    return d.HouseList->CellRect(row, 1).topLeft() + QPoint(x, y);
  }
  static std::vector<std::string> Names(const TLandList& l) {
    std::vector<std::string> out;
    for (const HList& h : l.Records()) out.push_back(h.Caption);
    return out;
  }

 private slots:
  void initTestCase() {
    test::QuietOffscreenWarnings();
    InstallFaceFontSubstitutions();
  }
  void init() {
    dir_ = std::make_unique<test::TempDir>();
    notifier_ = {};
    pays_ = 0;
    // The clock is set back because daysCountDownAtMidnight moves it to just before midnight.
    clock_.Set(At(2026, 12, 11, 12, 0));
  }

  // An empty list still shows one blank row, yet double clicking, clicking the delete mark and
  // extending all do nothing and raise no notice.
  void emptyListShowsOneBlankRow() {
    THouseDlg d(Env(), TLandList());
    QCOMPARE(d.size(), QSize(397, 373));
    QCOMPARE(d.HouseList->RowCount(), 1);
    d.show();
    // Nothing to edit, delete or extend: no dialog, no question.
    d.HouseListDblClick();
    QTest::mouseClick(d.HouseList->viewport(), Qt::LeftButton, {}, InData(d, 0, 336, 24));
    Click(d.Button1);
    QVERIFY(notifier_.notices.empty());
    QCOMPARE(d.List().Count(), 0);
    Shot(d, "house_empty");
  }

  void addEditAndDeleteThroughTheGrid() {
    HouseDlgEnv env = Env();
    // KRONWEL_DATA is a build-time path; the QVERIFY makes sure the screenshot is taken with the
    // real panel image and not an empty pixmap.
    env.panel = QPixmap(QStringLiteral(KRONWEL_DATA "/skins/standard/panel.jpg"));
    QVERIFY(!env.panel.isNull());
    THouseDlg d(env, TLandList(Plots(), false));
    d.show();
    Shot(d, "house_manager");

    // Add: the editor starts empty on today's date, black.
    HList offered;
    WhenOpen<THouseEditDlg>([&](THouseEditDlg& e) {
      offered = e.Record();
      QTest::keyClicks(e.HCaption, "Villa 7");
      e.HDate->setDate(QDate(2027, 1, 5));
      QTest::keyClick(e.HCaption, Qt::Key_Return);  // OK is the default button
    });
    Click(d.HouseAdd);
    // The editor is offered an empty caption on the clock's date with the default colour, and the
    // new plot is appended at index 3, where the selection moves.
    QCOMPARE(offered, Plot("", At(2026, 12, 11)));
    QCOMPARE(d.List().Count(), 4);
    QCOMPARE(d.List().At(3), Plot("Villa 7", At(2027, 1, 5)));
    QCOMPARE(d.HouseList->Row(), 3);

    // Edit by a double click; the editor's close box cancels.
    WhenOpen<THouseEditDlg>([](THouseEditDlg& e) {
      e.HCaption->setText(QStringLiteral("changed"));
      e.close();
    });
    // Row 1 is double clicked at (100, 20) in its data column; closing the editor with the close
    // box keeps the old caption.
    QTest::mouseDClick(d.HouseList->viewport(), Qt::LeftButton, {}, InData(d, 1, 100, 20));
    QCOMPARE(d.List().At(1).Caption, std::string("港の倉庫"));
    WhenOpen<THouseEditDlg>([](THouseEditDlg& e) {
      QCOMPARE(e.HCaption->text(), QStringLiteral("港の倉庫"));
      e.HSubText->setText(QStringLiteral("港通り 9"));
      Click(e.findChild<QPushButton*>(QStringLiteral("OKBtn")));
    });
    QTest::mouseDClick(d.HouseList->viewport(), Qt::LeftButton, {}, InData(d, 1, 100, 20));
    QCOMPARE(d.List().At(1).SubText, std::string("港通り 9"));

    // A click beside the pink mark asks nothing; on it, the question names the plot.
    for (const QPoint& beside : {QPoint(326, 24), QPoint(346, 24), QPoint(336, 14), QPoint(336, 36)})
      QTest::mouseClick(d.HouseList->viewport(), Qt::LeftButton, {}, InData(d, 0, beside.x(), beside.y()));
    QVERIFY(notifier_.notices.empty());
    // The notifier answers the next question with false, so the plot is kept and the count stays
    // at 4.
    notifier_.answers = {false};
    QTest::mouseClick(d.HouseList->viewport(), Qt::LeftButton, {}, InData(d, 0, 336, 24));
    QCOMPARE(notifier_.notices.size(), size_t{1});
    QCOMPARE(notifier_.notices[0].text, std::string("この土地情報を削除してよろしいですか？\r\n\r\n　ヴェルモラ北区 3-12"));
    QVERIFY(notifier_.notices[0].question);
    QVERIFY(notifier_.notices[0].kind == NoticeKind::Warning);
    QCOMPARE(d.List().Count(), 4);
    notifier_.answers = {true};
    QTest::mouseClick(d.HouseList->viewport(), Qt::LeftButton, {}, InData(d, 0, 336, 24));
    QCOMPARE(Names(d.List()), (std::vector<std::string>{"港の倉庫", "湖畔の別荘", "Villa 7"}));
    // The Delete key asks the same question for the selected row.
    d.HouseList->SetRow(2);
    notifier_.answers = {true};
    QTest::keyClick(d.HouseList, Qt::Key_Delete);
    QCOMPARE(notifier_.notices.back().text, std::string("この土地情報を削除してよろしいですか？\r\n\r\n　Villa 7"));
    QCOMPARE(Names(d.List()), (std::vector<std::string>{"港の倉庫", "湖畔の別荘"}));
  }

  // Fills the list to kMaxLandRecords so that Add must warn instead of opening the editor.
  void addIsRefusedAt128() {
    TLandList full;
    for (int i = 0; i < kMaxLandRecords; ++i) full.Add(Plot("p", At(2027, 1, 1)));
    THouseDlg d(Env(), full);
    d.show();
    Click(d.HouseAdd);  // no editor opens: the test would hang in it
    QCOMPARE(notifier_.notices.size(), size_t{1});
    QCOMPARE(notifier_.notices[0].text, std::string("土地の登録数が上限に達しているため追加できません。"));
    QVERIFY(notifier_.notices[0].kind == NoticeKind::Warning);
    QCOMPARE(d.List().Count(), kMaxLandRecords);
  }

  // Rows are 48 px high and x = 4 falls in the handle column, so y = 2 * 48 + 20 is inside the
  // third row; dragging the first row there moves it last, and the selection follows it.
  void handleDragReorders() {
    THouseDlg d(Env(), TLandList(Plots(), false));
    d.show();
    QWidget* grid = d.HouseList->viewport();
    QTest::mousePress(grid, Qt::LeftButton, {}, QPoint(4, 20));
    QTest::mouseMove(grid, QPoint(4, 2 * 48 + 20));
    QTest::mouseRelease(grid, Qt::LeftButton, {}, QPoint(4, 2 * 48 + 20));
    QCOMPARE(Names(d.List()), (std::vector<std::string>{"港の倉庫", "湖畔の別荘", "ヴェルモラ北区 3-12"}));
    QCOMPARE(d.HouseList->Row(), 2);
    // Dropped below the last row: it goes last.
    QTest::mousePress(grid, Qt::LeftButton, {}, QPoint(4, 20));
    // y = 200 is below the three rows (144 px), and the dragged row goes last.
    QTest::mouseRelease(grid, Qt::LeftButton, {}, QPoint(4, 200));
    QCOMPARE(Names(d.List()), (std::vector<std::string>{"湖畔の別荘", "ヴェルモラ北区 3-12", "港の倉庫"}));
    // Ctrl+Up and Ctrl+Down move the selected row; at the ends nothing moves.
    d.HouseList->SetRow(1);
    QTest::keyClick(d.HouseList, Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(Names(d.List()), (std::vector<std::string>{"ヴェルモラ北区 3-12", "湖畔の別荘", "港の倉庫"}));
    QCOMPARE(d.HouseList->Row(), 0);
    // Ctrl+Up on the top row moves nothing, and a plain Down only moves the selection.
    QTest::keyClick(d.HouseList, Qt::Key_Up, Qt::ControlModifier);
    QTest::keyClick(d.HouseList, Qt::Key_Down);
    QCOMPARE(d.HouseList->Row(), 1);
    QTest::keyClick(d.HouseList, Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(Names(d.List()), (std::vector<std::string>{"ヴェルモラ北区 3-12", "港の倉庫", "湖畔の別荘"}));
    QTest::keyClick(d.HouseList, Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(Names(d.List()), (std::vector<std::string>{"ヴェルモラ北区 3-12", "港の倉庫", "湖畔の別荘"}));
    // Pressing in the data column selects without moving anything.
    QTest::mousePress(grid, Qt::LeftButton, {}, InData(d, 0, 100, 20));
    QTest::mouseRelease(grid, Qt::LeftButton, {}, InData(d, 2, 100, 20));
    QCOMPARE(Names(d.List()), (std::vector<std::string>{"ヴェルモラ北区 3-12", "港の倉庫", "湖畔の別荘"}));
  }

  // Button1 extends the selected plot through THouseCoinDlg; End takes the coin slider to its
  // maximum, which is 108 days for the first land type.
  void extendAddsTheDaysAndPays() {
    THouseDlg d(Env(), TLandList(Plots(), false));
    d.show();
    d.HouseList->SetRow(1);
    // Cancelled: nothing changes, nothing plays.
    WhenOpen<THouseCoinDlg>([](THouseCoinDlg& c) { Click(c.findChild<QPushButton*>(QStringLiteral("CancelBtn"))); });
    Click(d.Button1);
    QCOMPARE(d.List().At(1).LimitDate, At(2026, 12, 14));
    QCOMPARE(pays_, 0);
    WhenOpen<THouseCoinDlg>([](THouseCoinDlg& c) {
      c.CoinNumBar->setFocus();
      QTest::keyClick(c.CoinNumBar, Qt::Key_End);
      Click(c.findChild<QPushButton*>(QStringLiteral("OKBtn")));
    });
    Click(d.Button1);
    // 2026-12-14 plus 108 days: 17 days to Dec 31, 31 to Jan 31, 28 to Feb 28, 31 to Mar 31 (107),
    // then one more gives Apr 1.
    QCOMPARE(d.List().At(1).LimitDate, At(2027, 4, 1));  // 108 days on
    QCOMPARE(pays_, 1);
  }

  // RunHouseDlg copies the list and the alarm switch back only when OK closes the dialog; the
  // singleShot runs its script after the dialog's own event loop has started.
  void onlyOkTakesTheChanges() {
    std::vector<HList> list = Plots();
    bool alarmSW = true;
    {
      THouseDlg d(Env(), TLandList(list, alarmSW));
      QTimer::singleShot(0, &d, [&d, this] {
        notifier_.answers = {true};
        QTest::mouseClick(d.HouseList->viewport(), Qt::LeftButton, {}, InData(d, 0, 336, 24));
        // HouseListRowMoved is called directly, as a finished drag would call it.
        d.HouseListRowMoved(0, 1);
        d.AlarmSWBox->setChecked(false);
        d.close();  // the close box
      });
      QVERIFY(!RunHouseDlg(d, list, alarmSW));
    }
    QCOMPARE(list, Plots());
    QVERIFY(alarmSW);
    {
      THouseDlg d(Env(), TLandList(list, alarmSW));
      QTimer::singleShot(0, &d, [&d] {
        // Moving row 0 to row 2 makes the first plot the last, and that change survives OK.
        d.HouseListRowMoved(0, 2);
        // The label toggles the box as well.
        QTest::mouseClick(d.findChild<QLabel*>(QStringLiteral("AlarmSWLabel")), Qt::LeftButton);
        Click(d.OKBtn);
      });
      QVERIFY(RunHouseDlg(d, list, alarmSW));
    }
    QCOMPARE(list.back().Caption, std::string("ヴェルモラ北区 3-12"));
    QVERIFY(!alarmSW);
  }

  // The clock starts 300 ms before midnight; Timer1Timer must return true only on the call that
  // sees the new date.
  void daysCountDownAtMidnight() {
    clock_.Set(At(2026, 12, 11, 23, 59, 59, 700));
    THouseDlg d(Env(), TLandList(Plots(), false));
    d.Timer1->stop();  // the test plays the timer's part
    d.show();
    const QImage before = d.HouseList->viewport()->grab().toImage();
    // Still before midnight: no change of day, so false.
    QVERIFY(!d.Timer1Timer());
    clock_.AdvanceMs(500);  // 00:00:00.200
    QVERIFY(d.Timer1Timer());
    QCOMPARE(d.HouseList->Today, At(2026, 12, 12));
    // Called again on the same day it returns false, so the day change is reported only once.
    QVERIFY(!d.Timer1Timer());
    const QImage after = d.HouseList->viewport()->grab().toImage();
    QVERIFY(before != after);
    // What the rows show now: the first plot one day over.
    TABitmap cell(370, 48);
    // The first plot is due 2026-12-11, and with Today at 2026-12-12 it is one day over, so the
    // box near its bottom-left corner takes the overdue colour.
    DrawHouseCell(cell, 1, &d.List().At(0), false, d.HouseList->Today);
    QCOMPARE(cell.Image().pixel(2, 48 - 10), PixelOf(kLandOverdueBox));
    Shot(d, "house_after_midnight");
  }

  // Draws single 370×48 cells straight into a bitmap and checks chosen pixels, with no dialog
  // involved.
  void rowsAsDrawn() {
    const HList plot = Plot("A", At(2026, 12, 20));
    TABitmap cell(370, 48);
    DrawHouseCell(cell, 1, &plot, false, At(2026, 12, 11));
    const QImage& im = cell.Image();
    QCOMPARE(im.pixel(300, 10), qRgb(255, 255, 255));   // white background
    QCOMPARE(im.pixel(100, 46), qRgb(128, 128, 128));   // the separator on the second-to-last row
    QCOMPARE(im.pixel(2, 38), qRgb(255, 255, 255));     // not overdue: no dark red box
    QCOMPARE(im.pixel(336, 24), qRgb(255, 255, 255));   // the minus bar across the mark
    const QColor mark = im.pixelColor(336, 19);          // the pink circle above it
    QVERIFY2(mark.red() > 230 && mark.green() < 200 && mark.blue() < 200, qPrintable(mark.name()));
    // Selected: a band from blue at the edge to lighter in the middle.
    DrawHouseCell(cell, 1, &plot, true, At(2026, 12, 11));
    QCOMPARE(im.pixel(300, 0), qRgb(160, 180, 255));
    QCOMPARE(im.pixel(300, 24), qRgb(182, 202, 255));  // the middle band, k = 11
    // The handle column.
    TABitmap handle(10, 48);
    // The 10 px handle column has a light grey fill and the same separator line as the data
    // column.
    DrawHouseCell(handle, 0, &plot, false, At(2026, 12, 11));
    QCOMPARE(handle.Image().pixel(0, 0), qRgb(240, 240, 240));
    QCOMPARE(handle.Image().pixel(0, 46), qRgb(128, 128, 128));
  }

  // The dialog reads HusListL, HusListT and HusListRw from the Window section and writes them back
  // on close; the Other key must survive that rewrite.
  void windowPlaceIsRemembered() {
    {
      IniFile ini(dir_->File("kronwel.ini"));
      ini.WriteInteger("Window", "HusListL", 120);
      ini.WriteInteger("Window", "HusListT", 80);
      ini.WriteInteger("Window", "HusListRw", 2);
      ini.WriteString("Window", "Other", "kept");
      // The values must be written to disk before the dialog opens the same file.
      QVERIFY(ini.Flush());
    }
    {
      THouseDlg d(Env(), TLandList(Plots(), false));
      d.show();
      QCOMPARE(d.pos(), QPoint(120, 80));
      QCOMPARE(d.HouseList->Row(), 2);
      d.move(150, 90);
      d.HouseList->SetRow(1);
      // Closing saves the moved position and the selected row.
      d.close();
    }
    const IniFile ini(dir_->File("kronwel.ini"));
    QCOMPARE(ini.ReadInteger("Window", "HusListL", 0), 150);
    QCOMPARE(ini.ReadInteger("Window", "HusListT", 0), 90);
    QCOMPARE(ini.ReadInteger("Window", "HusListRw", 0), 1);
    QCOMPARE(ini.ReadString("Window", "Other", ""), std::string("kept"));
    // A stored row that does not exist leaves the selection on the first row.
    THouseDlg d(Env(), TLandList({Plot("one", At(2027, 1, 1))}, false));
    d.show();
    QCOMPARE(d.HouseList->Row(), 0);
  }
};

}  // namespace kw

QTEST_MAIN(kw::TestHouseManager)
#include "test_housemanager.moc"
