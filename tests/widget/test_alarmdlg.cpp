// The alarm list dialog, the alarm editor, the real-time dialog and the quick registration on
// the offscreen platform, driven with the mouse as a user would.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimeEdit>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "clock/alarms/f_alarmdlg.h"
#include "clock/alarms/f_alarmregdlg.h"
#include "clock/alarms/f_alarmsetupdlg.h"
#include "clock/engine/u_orvtime.h"
#include "clock/face/u_facefonts.h"
#include "clock/settings/u_appinfos.h"
#include "clock/tools/f_realtoorvdlg.h"
#include "common/clock.h"
#include "tests/support/test_support.h"
#include "tests/support/widget_support.h"

namespace kw {
namespace {

using test::At;
using test::Shot;
using test::WhenOpen;

void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
// A check box is clicked on its box.
void Click(QCheckBox* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2)); }

// Points of a grid row, in the grid's viewport.
QPoint OnRecord(TAlarmGrid* g, int row, int x = 100, int y = 10) { return g->CellRect(row, 1).topLeft() + QPoint(x, y); }
QPoint OnHandle(TAlarmGrid* g, int row) { return g->CellRect(row, 0).center(); }

void RightClick(TAlarmGrid* g, int row) { QTest::mouseClick(g->viewport(), Qt::RightButton, {}, OnRecord(g, row)); }
void ClickDeleteMark(TAlarmGrid* g, int row) {
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, OnRecord(g, row, 252, 19));
}
// What the desktop sends for a double-click: press, release, double-click, release.
void DoubleClickAt(TAlarmGrid* g, QPoint at) {
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, at);
}
void DoubleClick(TAlarmGrid* g, int row) { DoubleClickAt(g, OnRecord(g, row)); }
void DragHandle(TAlarmGrid* g, int from, int to) {
  QTest::mousePress(g->viewport(), Qt::LeftButton, {}, OnHandle(g, from));
  QTest::mouseMove(g->viewport(), OnHandle(g, to));
  QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, OnHandle(g, to));
}

AList Record(const char* caption, int32_t server, int32_t week, int32_t h, int32_t m) {
  AList r;
  r.Caption = caption;
  r.Server = server;
  r.Week = week;
  r.H = h;
  r.M = m;
  return r;
}

std::vector<std::string> Captions(const std::vector<AList>& list) {
  std::vector<std::string> c;
  for (const AList& r : list) c.push_back(r.Caption);
  return c;
}

}  // namespace

class TestAlarmDlg : public QObject {
  Q_OBJECT

  std::unique_ptr<test::TempDir> dir_;
  std::unique_ptr<ManualClock> clock_;
  std::unique_ptr<TOrvTime> orv_;
  test::RecordingNotifier notifier_;
  AlarmEditorEnv env_;

  // Three records: a with its evaluation state, b off the 5-minute grid, c every day.
  static TAppInfos ThreeAlarms() {
    TAppInfos a;
    a.AlarmList = {Record("a", 0, 1, 8, 0), Record("b", 1, 2, 9, 17), Record("c", 3, 7, 22, 30)};
    a.AlarmList[0].LastMinute = 33;
    a.AlarmList[1].DlgPop = true;
    a.AlarmList[2].ReSet = true;
    a.AlarmList[2].PreCall = 3;
    return a;
  }

 private slots:
  void initTestCase() {
    test::QuietOffscreenWarnings();
    InstallFaceFontSubstitutions();
    dir_ = std::make_unique<test::TempDir>();
    test::WriteWindowsFile(dir_->File("httpctrl.cfg"),
                           "[ServerInfo]\nServers=3\n"
                           "[ServerInfo1]\nServerName=ディアナ\nHTMLHead3=Diana:\n"
                           "[ServerInfo2]\nServerName=ポーラ\nHTMLHead3=Pola:\n"
                           "[ServerInfo3]\nServerName=エリス\nHTMLHead3=Eris:\n");
    // A well-formed entry that ends after midnight, a missing key, a cut-off entry; the user's
    // file adds an every-day entry that ends at 24:05.
    test::WriteWindowsFile(dir_->File("eventsys.cfg"),
                           "[EventSchedule]\nCount=3\nES1=@6200025" "17深夜の狩り\nES3=@3x\n");
    test::WriteWindowsFile(dir_->File("eventuser.cfg"), "[UserEventSchedule]\nCount=1\nES1=@7233024" "05毎晩\n");
    clock_ = std::make_unique<ManualClock>(At(2026, 5, 3, 14, 5, 30));
    orv_ = std::make_unique<TOrvTime>(dir_->path(), *clock_);
    for (TOrvTimeSystem& s : orv_->Servers) s.RealBase = At(2026, 5, 3, 14, 0);
    orv_->Servers[1].GameBase = {2, 10, 0, 0};
    env_ = {.orv = orv_.get(),
            .selectedGameServer = [] { return 1; },
            .schedule = LoadEventSchedule(dir_->path(), nullptr),
            .programFolder = dir_->path(),
            .panel = QPixmap(QString::fromUtf8(KRONWEL_DATA "/skins/standard/panel.jpg"))};
  }

  void init() { notifier_ = {}; }

  void cancelLeavesTheListExactlyAsBefore() {
    TAppInfos infos = ThreeAlarms();
    infos.ChaosAlarmMode1 = 2;
    infos.ChaosAlarmMode2 = 5;  // outside the lists: reset on opening
    infos.ChaosAlarmPre1 = 5;
    infos.ChaosAlarmPre2 = 4;
    const std::vector<AList> before = infos.AlarmList;
    notifier_.answers = {true};
    TAlarmDlg dialog(nullptr, env_, notifier_);
    WhenOpen<TAlarmDlg>([&](TAlarmDlg& d) {
      QCOMPARE(d.sChaos2SW->currentIndex(), 0);
      RightClick(d.AlarmList, 0);
      DragHandle(d.AlarmList, 0, 4);  // dropped on the empty rows: the last position
      ClickDeleteMark(d.AlarmList, 0);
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

  void okTakesBackTheWorkingListAndTheSettings() {
    TAppInfos infos = ThreeAlarms();
    notifier_.answers = {true};
    TAlarmDlg dialog(nullptr, env_, notifier_);
    WhenOpen<TAlarmDlg>([&](TAlarmDlg& d) {
      QVERIFY(!d.sTimeSignalServer->isEnabled());
      DragHandle(d.AlarmList, 0, 2);  // b c a
      QCOMPARE(d.AlarmList->Row(), 2);
      RightClick(d.AlarmList, 0);     // b off
      ClickDeleteMark(d.AlarmList, 1);  // c
      WhenOpen<TAlarmSetupDlg>([](TAlarmSetupDlg& e) {
        QCOMPARE(e.windowTitle(), QStringLiteral("Orvアラームの追加"));
        QCOMPARE(e.sAlarmServer->currentText(), QStringLiteral("自動"));
        QCOMPARE(e.sAlarmWeek->currentText(), QStringLiteral("毎日"));
        QVERIFY(e.sAlarmActiveSW->isChecked());
        e.sAlarmServer->setCurrentIndex(1);
        e.sAlarmWeek->setCurrentIndex(4);
        e.sAlarmH->setCurrentIndex(13);
        e.sAlarmM->setCurrentIndex(9);
        Click(e.sAlarmDlgPop);
        e.sAlarmCaption->setText(QStringLiteral("新規"));
        e.sAlarmPreCall->setCurrentIndex(2);
        Shot(e, "alarmsetupdlg");
        Click(e.OKBtn);
      });
      Click(d.AlmAdd);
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
    QCOMPARE(infos.TimeSignlaServer, 1);
    QVERIFY(infos.ChaosAlarmEnabled);
    QCOMPARE(infos.ChaosAlarmPre3, 3);
  }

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
    ClickDeleteMark(dialog.AlarmList, 0);
    QCOMPARE(dialog.WorkList().size(), size_t{2});
    QCOMPARE(notifier_.notices.back().text, std::string("このアラームを削除してよろしいですか？"));
    QVERIFY(notifier_.lastButtons == QuestionButtons::YesNo);
    // A double-click on the mark deletes once: the record that moves up under the mouse stays.
    notifier_.answers = {true, true};
    DoubleClickAt(dialog.AlarmList, OnRecord(dialog.AlarmList, 0, 252, 19));
    QCOMPARE(Captions(dialog.WorkList()), std::vector<std::string>{"next"});
    QCOMPARE(notifier_.notices.size(), size_t{2});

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
    dialog.AlarmList->SetRow(kMaxAlarmRecords - 2);
    QTest::keyClick(dialog.AlarmList, Qt::Key_Down);
    QTest::keyClick(dialog.AlarmList, Qt::Key_Down);
    QCOMPARE(dialog.AlarmList->Row(), kMaxAlarmRecords - 1);
    QCOMPARE(dialog.AlarmList->RowAt(dialog.AlarmList->viewport()->height() - 1), kMaxAlarmRecords - 1);
  }

  void rowsAreDrawnAsTheListShowsThem() {
    AList r = Record("GK戦", 3, 7, 23, 55);
    const int h = kAlarmRowHeight;
    const TABitmap plain = DrawAlarmRecordCell(r, false, {}, kAlarmRecordWidth, h);
    const TABitmap selected = DrawAlarmRecordCell(r, true, {}, kAlarmRecordWidth, h);
    auto at = [](const TABitmap& b, int x, int y) { return QColor(b.Image().pixel(x, y)); };
    QCOMPARE(at(plain, 270, 2), QColor(255, 255, 255));
    QCOMPARE(at(selected, 270, 0), QColor(160, 180, 255));  // the outer band
    QCOMPARE(at(selected, 270, 18), QColor(178, 198, 255));  // the innermost band (f = 9)
    QCOMPARE(at(selected, 270, h - 2), QColor(128, 128, 128));
    QCOMPARE(at(plain, 250, h / 2), QColor(255, 255, 255));  // the bar across the delete mark
    bool pink = false;
    for (int y = 12; y <= 28; ++y)
      for (int x = 245; x <= 259; ++x) pink = pink || at(plain, x, y) == QColor(255, 128, 128);
    QVERIFY(pink);
    const TABitmap handle = DrawAlarmHandleCell(kAlarmHandleWidth, h);
    QCOMPARE(at(handle, 9, 1), QColor(240, 240, 240));
    QCOMPARE(at(handle, 0, h - 2), QColor(128, 128, 128));
  }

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

  void editorNameSoundsAndPreNotice() {
    TAlarmSetupDlg e(nullptr, env_);
    e.show();
    QCOMPARE(e.sAlarmCaption->text(), QString());
    QCOMPARE(e.sAlarmCaption->placeholderText(), QStringLiteral("(入力は任意です)"));
    QCOMPARE(e.Values().caption, std::string());
    QVERIFY(!e.sAlarmmyPreSound->isEnabled() && !e.Button3->isEnabled() && !e.preSoundLabel->isEnabled());
    e.sAlarmPreCall->setCurrentIndex(4);
    QVERIFY(e.sAlarmmyPreSound->isEnabled() && e.Button4->isEnabled() && e.preSoundLabel->isEnabled());
    QCOMPARE(e.sAlarmPreCall->currentText(), QStringLiteral("10分前にお知らせ"));

    QString answer;
    QStringList asked;
    e.askSoundFile = [&](const QString& folder) {
      asked << folder;
      return answer;
    };
    e.sAlarmmySound->setText(QStringLiteral("/old.wav"));
    Click(e.Button1);  // cancelled
    QCOMPARE(e.sAlarmmySound->text(), QStringLiteral("/old.wav"));
    answer = QStringLiteral("/sounds/gk.mp3");
    Click(e.Button3);
    QCOMPARE(e.sAlarmmyPreSound->text(), answer);
    Click(e.Button2);
    QCOMPARE(e.sAlarmmySound->text(), QString());
    QCOMPARE(e.Values().myPreSound, std::string("/sounds/gk.mp3"));
    QCOMPARE(asked.size(), 2);

    AlarmEditorValues v = NewAlarmValues(3);
    v.preCall = 1;
    v.caption = "名前";
    e.SetValues(v);
    QVERIFY(e.sAlarmmyPreSound->isEnabled());
    QCOMPARE(e.Values(), v);
  }

  void pickListWithDamagedEntries() {
    TAlarmSetupDlg e(nullptr, env_);
    e.show();
    const QList<QAction*> items = e.QTTPick->actions();
    QCOMPARE(items.size(), 8);
    QCOMPARE(items[1]->text(), QStringLiteral("深夜の狩り - 終了 (～25:17)"));
    QCOMPARE(items[2]->text(), QStringLiteral("無し - 開始 (00:00～)"));  // the missing key
    QCOMPARE(items[4]->text(), QStringLiteral(" - 開始 (x:～)"));
    QVERIFY(items[0]->isEnabled() && items[3]->isEnabled() && items[7]->isEnabled());
    QVERIFY(!items[4]->isEnabled() && !items[5]->isEnabled());

    Click(e.bLoad);
    QVERIFY(e.QTTPick->isVisible());
    Shot(*e.QTTPick, "alarmsetupdlg_pick");
    e.QTTPick->hide();

    items[1]->trigger();  // 沌の日 25:17, end
    QCOMPARE(e.sAlarmWeek->currentText(), QStringLiteral("天の日"));
    QCOMPARE(e.sAlarmH->currentText(), QStringLiteral("1"));
    QCOMPARE(e.sAlarmM->currentText(), QStringLiteral("15"));
    QCOMPARE(e.sAlarmCaption->text(), QStringLiteral("深夜の狩り 終"));
    const AlarmEditorValues before = e.Values();
    e.QTTPickClick(5);  // the cut-off entry, were it chosen anyway
    QCOMPARE(e.Values(), before);
    items[7]->trigger();  // every day, 24:05
    QCOMPARE(e.sAlarmWeek->currentText(), QStringLiteral("毎日"));
    QCOMPARE(e.sAlarmH->currentText(), QStringLiteral("0"));
    QCOMPARE(e.sAlarmM->currentText(), QStringLiteral("05"));
  }

  void editorTakesTheGameTimeOfARealTime() {
    TAlarmSetupDlg e(nullptr, env_);
    e.show();
    e.sAlarmCaption->setText(QStringLiteral("前の名前"));
    WhenOpen<TRealToOrv>([](TRealToOrv& r) { Click(r.CancelBtn); });
    Click(e.TimesetFromRealTime);
    QCOMPARE(e.sAlarmCaption->text(), QStringLiteral("前の名前"));

    // Automatic: the game client's server (1), whose 地の日 10:00 was at 14:00.
    WhenOpen<TRealToOrv>([](TRealToOrv& r) {
      QCOMPARE(r.SpeedSelect->currentIndex(), 0);
      QVERIFY(r.DayToday->isChecked());
      QCOMPARE(r.TimePicker->time(), QTime(14, 5));
      r.SpeedSelect->setCurrentIndex(4);  // about 15 minutes: 14:20
      Shot(r, "realtoorv");
      Click(r.OKBtn);
    });
    Click(e.TimesetFromRealTime);
    QCOMPARE(e.sAlarmCaption->text(), QStringLiteral("5月3日 14時20分頃"));
    QCOMPARE(e.sAlarmWeek->currentText(), QStringLiteral("地の日"));
    QCOMPARE(e.sAlarmH->currentText(), QStringLiteral("15"));  // 10:00 + 20 x 50/3 min = 15:33:20
    QCOMPARE(e.sAlarmM->currentText(), QStringLiteral("30"));

    // A chosen server: the first, which starts the week at 14:00.
    e.sAlarmServer->setCurrentIndex(0);
    WhenOpen<TRealToOrv>([](TRealToOrv& r) {
      r.SpeedSelect->setCurrentIndex(1);  // 14:08
      Click(r.OKBtn);
    });
    Click(e.TimesetFromRealTime);
    QCOMPARE(e.sAlarmWeek->currentText(), QStringLiteral("天の日"));
    QCOMPARE(e.sAlarmH->currentText(), QStringLiteral("2"));  // 2:13:20
    QCOMPARE(e.sAlarmM->currentText(), QStringLiteral("10"));
  }

  void realTimeDialogDaysAndOkRule() {
    TDateTime now = At(2026, 12, 11, 23, 30, 20);
    TRealToOrv r(nullptr, [&] { return now; });
    r.show();
    QCOMPARE(r.TimePicker->time(), QTime(23, 30));
    r.SpeedSelect->setCurrentIndex(8);  // about an hour: tomorrow 00:30
    QVERIFY(r.DayTomorrow->isChecked());
    QCOMPARE(r.TimePicker->time(), QTime(0, 30));
    QCOMPARE(r.Picked(), At(2026, 12, 12, 0, 30));
    QVERIFY(r.OKBtn->isEnabled());

    struct Step {
      std::function<void()> act;
      TDateTime picked;
      bool ok;
    } steps[] = {
        {[&] { r.TimePicker->setTime(QTime(23, 29)); }, At(2026, 12, 12, 23, 29), false},  // 24 h ahead
        {[&] { Click(r.DayToday); }, At(2026, 12, 11, 23, 29), false},                      // a minute ago
        {[&] { r.TimePicker->setTime(QTime(23, 45)); }, At(2026, 12, 11, 23, 45), true},
        {[&] { Click(r.DayTomorrow); }, At(2026, 12, 12, 23, 45), false},
        {[&] { r.TimePicker->setTime(QTime(9, 35)); }, At(2026, 12, 12, 9, 35), true},  // 10 h 4 min 40 s
        {[&] { r.TimePicker->setTime(QTime(9, 36)); }, At(2026, 12, 12, 9, 36), false},
        {[&] { r.SpeedSelect->setCurrentIndex(2); }, At(2026, 12, 11, 23, 35), true},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
      steps[i].act();
      QCOMPARE(r.Picked(), steps[i].picked);
      QVERIFY2(r.OKBtn->isEnabled() == steps[i].ok, QByteArray::number(int(i)));
    }
    r.TimePicker->setTime(QTime(23, 50));
    QCOMPARE(r.SpeedSelect->currentIndex(), 0);  // an edit goes back to "直接指定する"
    QVERIFY(r.DayToday->isChecked());
  }

  void quickRegistrationAppendsOrRefuses() {
    std::vector<AList> list{Record("a", 0, 0, 0, 0)};
    WhenOpen<TAlarmRegDlg>([](TAlarmRegDlg& d) {
      QCOMPARE(d.Label3->text(), QStringLiteral("ﾛｸﾞｲﾝ中のｻｰﾊﾞｰのVelmora時間\n曜日指定無し 25時 07分"));
      QCOMPARE(d.sAlarmPreCall->currentRow(), 0);
      QCOMPARE(d.sAlarmPreCall->count(), 8);
      Click(d.sPopupDlgSW);
      d.sAlarmPreCall->setCurrentRow(3);
      Shot(d, "alarmregdlg");
      Click(d.OKBtn);
    });
    QVERIFY(RegisterQuestAlarm(nullptr, list, notifier_, 3, 7, 25, 7, "毎晩 終"));
    AList want = Record("毎晩 終", 3, 7, 1, 7);
    want.DlgPop = true;
    want.PreCall = 3;
    QCOMPARE(list.size(), size_t{2});
    QVERIFY(list[1] == want);

    WhenOpen<TAlarmRegDlg>([](TAlarmRegDlg& d) { Click(d.CancelBtn); });
    QVERIFY(!RegisterQuestAlarm(nullptr, list, notifier_, 3, 2, 10, 0, "x"));
    QCOMPARE(list.size(), size_t{2});
    QVERIFY(notifier_.notices.empty());

    // A full list: the warning, and no dialog (the test would stall on one).
    list.resize(kMaxAlarmRecords);
    QVERIFY(!RegisterQuestAlarm(nullptr, list, notifier_, 3, 2, 10, 0, "x"));
    QCOMPARE(list.size(), size_t(kMaxAlarmRecords));
    QCOMPARE(notifier_.notices.size(), size_t{1});
    QCOMPARE(notifier_.notices[0].text, std::string(kAlarmLimitWarning));
  }
};

}  // namespace kw

QTEST_MAIN(kw::TestAlarmDlg)
#include "test_alarmdlg.moc"
