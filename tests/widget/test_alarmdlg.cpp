// The alarm list dialog on the offscreen platform, driven with the mouse as a user would: the
// working list, its rows, the switches and the editor it opens.
#include "clock/alarms/f_alarmdlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "clock/alarms/f_alarmsetupdlg.h"
#include "clock/face/u_facefonts.h"
#include "clock/settings/u_appinfos.h"
#include "tests/support/alarm_dialogs.h"
#include "tests/support/test_support.h"
#include "tests/support/widget_support.h"

namespace kw {
namespace {

using test::Click;
using test::Record;
using test::Shot;
using test::WhenOpen;

// Points of a grid row, in the grid's viewport.
QPoint OnRecord(TAlarmGrid* g, int row, int x = 100, int y = 10) { return g->CellRect(row, 1).topLeft() + QPoint(x, y); }
// The handle is grid column 0 and the record column 1; drags start and end on the handle cell's
// centre.
QPoint OnHandle(TAlarmGrid* g, int row) { return g->CellRect(row, 0).center(); }

void RightClick(TAlarmGrid* g, int row) { QTest::mouseClick(g->viewport(), Qt::RightButton, {}, OnRecord(g, row)); }
// At 252,19 in the record cell the click hits the delete mark, whose pink pixels the drawing test
// below finds within x 245–259 and y 12–28.
void ClickDeleteMark(TAlarmGrid* g, int row) {
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, OnRecord(g, row, 252, 19));
}
// What the desktop sends for a double-click: press, release, double-click, release.
void DoubleClickAt(TAlarmGrid* g, QPoint at) {
  // The plain click delivers a first press before the double-click event, so anything that acts on
  // a press runs once before the double-click arrives.
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, at);
}
void DoubleClick(TAlarmGrid* g, int row) { DoubleClickAt(g, OnRecord(g, row)); }
// Pressing on one row's handle and releasing on another's moves the record there.
void DragHandle(TAlarmGrid* g, int from, int to) {
  QTest::mousePress(g->viewport(), Qt::LeftButton, {}, OnHandle(g, from));
  QTest::mouseMove(g->viewport(), OnHandle(g, to));
  QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, OnHandle(g, to));
}

// The captions show the working list's order in one comparable value.
std::vector<std::string> Captions(const std::vector<AList>& list) {
  std::vector<std::string> c;
  for (const AList& r : list) c.push_back(r.Caption);
  return c;
}

}  // namespace

// The fixture supplies env_, which initTestCase fills through MakeEditorEnv; the notifier records
// notices and answers questions from its queue.
class TestAlarmDlg : public QObject, test::AlarmEditorFixture {
  Q_OBJECT

  test::RecordingNotifier notifier_;

  // Three records: a with its evaluation state, b off the 5-minute grid, c every day.
  static TAppInfos ThreeAlarms() {
    // Record takes the caption, server, weekday, hour and minute, as the editor's fields checked
    // below bear out.
    TAppInfos a;
    a.AlarmList = {Record("a", 0, 1, 8, 0), Record("b", 1, 2, 9, 17), Record("c", 3, 7, 22, 30)};
    // LastMinute is compared after OK to show an existing record keeps its evaluation state.
    a.AlarmList[0].LastMinute = 33;
    a.AlarmList[1].DlgPop = true;
    a.AlarmList[2].ReSet = true;
    a.AlarmList[2].PreCall = 3;
    return a;
  }

 private slots:
  // QtTest runs this once before all the slots, so the fonts and editor environment are shared.
  void initTestCase() {
    test::QuietOffscreenWarnings();
    InstallFaceFontSubstitutions();
    MakeEditorEnv();
  }

  // QtTest runs init before each slot; a fresh notifier keeps one test's answers and notices out
  // of the next.
  void init() { notifier_ = {}; }

  // The dialog edits a working copy: Cancel makes RunAlarmDlg return false and leaves AlarmList as
  // it was, while Chaos settings outside their lists are still set to 0 on loading.
  void cancelLeavesTheListExactlyAsBefore() {
    TAppInfos infos = ThreeAlarms();
    infos.ChaosAlarmMode1 = 2;
    infos.ChaosAlarmMode2 = 5;  // outside the lists: reset on opening
    infos.ChaosAlarmPre1 = 5;
    infos.ChaosAlarmPre2 = 4;
    const std::vector<AList> before = infos.AlarmList;
    // One Yes, for the delete question.
    notifier_.answers = {true};
    TAlarmDlg dialog(nullptr, env_, notifier_);
    // Trace: right-click switches a off; the drag gives b c a; the delete mark removes b; Add
    // appends a blank record; the double-click sets c's hour to 3, giving c a and a blank.
    WhenOpen<TAlarmDlg>([&](TAlarmDlg& d) {
      QCOMPARE(d.sChaos2SW->currentIndex(), 0);
      RightClick(d.AlarmList, 0);
      DragHandle(d.AlarmList, 0, 4);  // dropped on the empty rows: the last position
      ClickDeleteMark(d.AlarmList, 0);
      // The editor handler is set up before the click that opens the editor.
      WhenOpen<TAlarmSetupDlg>([](TAlarmSetupDlg& e) { Click(e.OKBtn); });
      Click(d.AlmAdd);
      WhenOpen<TAlarmSetupDlg>([](TAlarmSetupDlg& e) {
        e.sAlarmH->setCurrentIndex(3);
        Click(e.OKBtn);
      });
      DoubleClick(d.AlarmList, 0);
      QCOMPARE(Captions(d.WorkList()), (std::vector<std::string>{"c", "a", ""}));
      QCOMPARE(d.WorkList()[0].H, 3);
      QVERIFY(!d.WorkList()[1].ActiveSW);
      Click(d.CancelBtn);
    });
    QVERIFY(!RunAlarmDlg(dialog, infos));
    QVERIFY(infos.AlarmList == before);
    QCOMPARE(infos.ChaosAlarmMode1, 2);
    QCOMPARE(infos.ChaosAlarmMode2, 0);
    QCOMPARE(infos.ChaosAlarmPre1, 5);
    QCOMPARE(infos.ChaosAlarmPre2, 0);
  }

  // OK copies the working list and the switches back into infos.
  void okTakesBackTheWorkingListAndTheSettings() {
    TAppInfos infos = ThreeAlarms();
    notifier_.answers = {true};
    TAlarmDlg dialog(nullptr, env_, notifier_);
    WhenOpen<TAlarmDlg>([&](TAlarmDlg& d) {
      QVERIFY(!d.sTimeSignalServer->isEnabled());
      // The moved record stays selected at its new row.
      DragHandle(d.AlarmList, 0, 2);  // b c a
      QCOMPARE(d.AlarmList->Row(), 2);
      RightClick(d.AlarmList, 0);     // b off
      // With b c a, row 1 is c, and its caption ends the question checked below.
      ClickDeleteMark(d.AlarmList, 1);  // c
      WhenOpen<TAlarmSetupDlg>([](TAlarmSetupDlg& e) {
        QCOMPARE(e.windowTitle(), QStringLiteral("Orvアラームの追加"));
        QCOMPARE(e.sAlarmServer->currentText(), QStringLiteral("自動"));
        QCOMPARE(e.sAlarmWeek->currentText(), QStringLiteral("毎日"));
        QVERIFY(e.sAlarmActiveSW->isChecked());
        e.sAlarmServer->setCurrentIndex(1);
        e.sAlarmWeek->setCurrentIndex(4);
        e.sAlarmH->setCurrentIndex(13);
        // Minute index 9 in 5-minute steps is 45, as the record expected below shows.
        e.sAlarmM->setCurrentIndex(9);
        Click(e.sAlarmDlgPop);
        e.sAlarmCaption->setText(QStringLiteral("新規"));
        e.sAlarmPreCall->setCurrentIndex(2);
        Shot(e, "alarmsetupdlg");
        Click(e.OKBtn);
      });
      Click(d.AlmAdd);
      // After the delete the list is b a, so the new record is row 2.
      QCOMPARE(d.AlarmList->Row(), 2);  // the new alarm is selected
      WhenOpen<TAlarmSetupDlg>([](TAlarmSetupDlg& e) {
        QCOMPARE(e.windowTitle(), QStringLiteral("Orvアラームの変更"));
        QCOMPARE(e.sAlarmCaption->text(), QStringLiteral("b"));
        QCOMPARE(e.sAlarmServer->currentIndex(), 1);
        QCOMPARE(e.sAlarmM->currentText(), QStringLiteral("15"));  // 17 rounded down
        QVERIFY(e.sAlarmDlgPop->isChecked());
        Click(e.OKBtn);
      });
      DoubleClick(d.AlarmList, 0);
      Click(d.sTimeSignalEnabled);
      QVERIFY(d.sTimeSignalServer->isEnabled());
      d.sTimeSignalServer->setCurrentIndex(1);
      Click(d.sChaosAlarmEnabled);
      d.sChaos3Timing->setCurrentIndex(3);
      Shot(d, "alarmdlg");
      Click(d.OKBtn);
    });
    QVERIFY(RunAlarmDlg(dialog, infos));
    QCOMPARE(notifier_.notices.size(), size_t{1});
    // The caption follows a blank line and a full-width space.
    QCOMPARE(notifier_.notices[0].text, std::string("このアラームを削除してよろしいですか？\r\n\r\n　c"));
    QVERIFY(notifier_.notices[0].kind == NoticeKind::Warning);

    AList b = Record("b", 1, 2, 9, 15);
    b.DlgPop = true;
    b.ActiveSW = false;
    AList a = Record("a", 0, 1, 8, 0);
    a.LastMinute = 33;  // left alone: still evaluated in this minute
    AList added = Record("新規", 1, 4, 13, 45);
    added.DlgPop = true;
    added.PreCall = 2;
    QVERIFY(infos.AlarmList == (std::vector<AList>{b, a, added}));  // the changed and new ones at 99
    QVERIFY(infos.TimeSignalEnabled);
    // The field name is spelled as the settings type declares it.
    QCOMPARE(infos.TimeSignlaServer, 1);
    QVERIFY(infos.ChaosAlarmEnabled);
    QCOMPARE(infos.ChaosAlarmPre3, 3);
  }

  // On an empty list the grid still shows one row, and right-click, the delete mark and a
  // double-click on it change nothing and ask nothing.
  void emptyListFullListAndAnsweredNo() {
    TAppInfos infos;
    TAlarmDlg dialog(nullptr, env_, notifier_);
    dialog.Load(infos);
    dialog.show();
    QCOMPARE(dialog.AlarmList->RowCount(), 1);
    RightClick(dialog.AlarmList, 0);
    ClickDeleteMark(dialog.AlarmList, 0);
    DoubleClick(dialog.AlarmList, 0);  // no editor opens: the test would stall otherwise
    QVERIFY(dialog.WorkList().empty());
    QVERIFY(notifier_.notices.empty());

    // A record without a name is asked about by the question alone; No keeps it.
    infos.AlarmList = {Record("", 0, 0, 0, 0), Record("next", 0, 0, 0, 0)};
    dialog.Load(infos);
    // No answer is queued, so the question is answered No.
    ClickDeleteMark(dialog.AlarmList, 0);
    QCOMPARE(dialog.WorkList().size(), size_t{2});
    QCOMPARE(notifier_.notices.back().text, std::string("このアラームを削除してよろしいですか？"));
    QVERIFY(notifier_.lastButtons == QuestionButtons::YesNo);
    // A double-click on the mark deletes once: the record that moves up under the mouse stays.
    notifier_.answers = {true, true};
    DoubleClickAt(dialog.AlarmList, OnRecord(dialog.AlarmList, 0, 252, 19));
    QCOMPARE(Captions(dialog.WorkList()), std::vector<std::string>{"next"});
    QCOMPARE(notifier_.notices.size(), size_t{2});

    // At kMaxAlarmRecords records Add only warns.
    infos.AlarmList.assign(kMaxAlarmRecords, Record("x", 0, 0, 0, 0));
    dialog.Load(infos);
    Click(dialog.AlmAdd);  // refused before any editor opens
    QCOMPARE(dialog.WorkList().size(), size_t(kMaxAlarmRecords));
    QCOMPARE(notifier_.notices.back().text, std::string(kAlarmLimitWarning));
    QVERIFY(notifier_.notices.back().kind == NoticeKind::Warning);
    // The keys: Down selects the next row, Space switches it, and the last row scrolls into view.
    QTest::keyClick(dialog.AlarmList, Qt::Key_Down);
    QCOMPARE(dialog.AlarmList->Row(), 1);
    QTest::keyClick(dialog.AlarmList, Qt::Key_Space);
    QVERIFY(!dialog.WorkList()[1].ActiveSW && dialog.WorkList()[0].ActiveSW);
    // From the second-last row, two Downs stop at the last row, and the viewport's bottom pixel
    // shows that row, so it has scrolled into view.
    dialog.AlarmList->SetRow(kMaxAlarmRecords - 2);
    QTest::keyClick(dialog.AlarmList, Qt::Key_Down);
    QTest::keyClick(dialog.AlarmList, Qt::Key_Down);
    QCOMPARE(dialog.AlarmList->Row(), kMaxAlarmRecords - 1);
    QCOMPARE(dialog.AlarmList->RowAt(dialog.AlarmList->viewport()->height() - 1), kMaxAlarmRecords - 1);
  }

  // The cells are drawn to bitmaps and checked pixel by pixel, with no window.
  void rowsAreDrawnAsTheListShowsThem() {
    AList r = Record("GK戦", 3, 7, 23, 55);
    const int h = kAlarmRowHeight;
    const TABitmap plain = DrawAlarmRecordCell(r, false, {}, kAlarmRecordWidth, h);
    const TABitmap selected = DrawAlarmRecordCell(r, true, {}, kAlarmRecordWidth, h);
    auto at = [](const TABitmap& b, int x, int y) { return QColor(b.Image().pixel(x, y)); };
    QCOMPARE(at(plain, 270, 2), QColor(255, 255, 255));
    // The selected row's bands grow lighter inward, from 160,180,255 at the edge to 178,198,255 at
    // y 18.
    QCOMPARE(at(selected, 270, 0), QColor(160, 180, 255));  // the outer band
    QCOMPARE(at(selected, 270, 18), QColor(178, 198, 255));  // the innermost band (f = 9)
    // Both kinds of cell carry a grey line one pixel above the bottom.
    QCOMPARE(at(selected, 270, h - 2), QColor(128, 128, 128));
    QCOMPARE(at(plain, 250, h / 2), QColor(255, 255, 255));  // the bar across the delete mark
    bool pink = false;
    // A 15 by 17 box is searched for the pink mark, so a small shift of the drawing does not fail
    // the test.
    for (int y = 12; y <= 28; ++y)
      for (int x = 245; x <= 259; ++x) pink = pink || at(plain, x, y) == QColor(255, 128, 128);
    QVERIFY(pink);
    const TABitmap handle = DrawAlarmHandleCell(kAlarmHandleWidth, h);
    QCOMPARE(at(handle, 9, 1), QColor(240, 240, 240));
    QCOMPARE(at(handle, 0, h - 2), QColor(128, 128, 128));
  }

  // Each detail text keeps its nominal x unless the one before it would run into it; then it is
  // pushed right to start no more than 4 pixels after that text ends.
  void rowTextsNeverRunIntoEachOther() {
    const TFont font = TFont::FromPoints(QStringLiteral("ＭＳ Ｐゴシック"), 9, 0, true);
    const struct {
      AlarmRowTexts texts;
      std::vector<int> nominal;  // where the row lays each text out
    } cases[] = {
        {{.weekday = "毎日", .time = "00:06", .server = "Dawn", .popup = "Popup", .repeat = "REP", .preCall = "予30分"},
         {16, 46, 78, 128, 168, 194}},
        {{.weekday = "風", .time = "23:59", .server = "ポーラリス・ノース", .preCall = "予5分"}, {16, 46, 78, 194}},
        {{.weekday = "天", .time = "12:00", .repeat = "REP"}, {16, 46, 168}},
    };
    for (const auto& c : cases) {
      const std::vector<PlacedText> placed = AlarmRowDetails(c.texts, font);
      QCOMPARE(placed.size(), c.nominal.size());
      for (size_t i = 0; i < placed.size(); ++i) {
        QVERIFY(placed[i].x >= c.nominal[i]);
        if (i > 0) {
          const PlacedText& before = placed[i - 1];
          QVERIFY2(placed[i].x >= before.x + TextWidth(font, before.text), qPrintable(before.text + " runs into " + placed[i].text));
          QVERIFY(placed[i].x == c.nominal[i] || placed[i].x <= before.x + TextWidth(font, before.text) + 4);
        }
      }
    }
  }

  // A server number with no list entry shows automatic; the time signal list is off until its
  // switch is on, and turning the Chaos switch off disables every Chaos control and label.
  void switchesEnableTheirLists() {
    TAppInfos infos;
    infos.ChaosAlarmEnabled = true;
    infos.TimeSignlaServer = 7;  // a server that no longer exists shows automatic
    TAlarmDlg dialog(nullptr, env_, notifier_);
    dialog.Load(infos);
    dialog.show();
    QVERIFY(!dialog.sTimeSignalServer->isEnabled());
    QCOMPARE(dialog.sTimeSignalServer->currentText(), QStringLiteral("自動"));
    QVERIFY(dialog.sChaos2Timing->isEnabled() && dialog.chaosLabels[2]->isEnabled());
    Click(dialog.sChaosAlarmEnabled);
    QVERIFY(!dialog.sChaos1SW->isEnabled() && !dialog.sChaos3Timing->isEnabled() && !dialog.chaosLabels[0]->isEnabled());
    Click(dialog.sTimeSignalEnabled);
    QVERIFY(dialog.sTimeSignalServer->isEnabled());
  }
};

}  // namespace kw

// QTEST_MAIN creates the application and runs each private slot; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(kw::TestAlarmDlg)
#include "test_alarmdlg.moc"
