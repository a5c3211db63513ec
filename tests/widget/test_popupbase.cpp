// What the four alarm popups share, on the offscreen platform: their timers stepped by hand
// (fade, closing themselves), acknowledging, dragging with the snap onto the clock's monitor,
// and where they open.
#include "clock/alarms/f_popupbase.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QtTest>
#include <functional>
#include <memory>

#include "clock/alarms/f_alarmpopupdlg.h"
#include "clock/alarms/f_alarmprepopupdlg.h"
#include "clock/alarms/f_chaospopupdlg.h"
#include "clock/alarms/f_housepopupdlg.h"
#include "clock/face/u_facefonts.h"
#include "clock/face/u_resources.h"
#include "tests/support/popup_support.h"
#include "tests/support/test_support.h"
#include "tests/support/widget_support.h"

namespace kw {
namespace {

using test::Shot;

void Mouse(QWidget& w, QEvent::Type type, QPoint global, Qt::MouseButtons held) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent e(type, QPointF(global - w.pos()), QPointF(global), button, held, Qt::NoModifier);
  QApplication::sendEvent(&w, &e);
}

}  // namespace

class TestPopupBase : public QObject, test::PopupFixture {
  Q_OBJECT

 private slots:
  void initTestCase() {
    test::QuietOffscreenWarnings();
    InstallFaceFontSubstitutions();
  }
  void init() { ResetPopupEnv(); }

  // Per popup: fade threshold, closing threshold (0 never), and the counter's stop.
  void fadeAndSelfClose_data() {
    QTest::addColumn<QString>("popup");
    QTest::addColumn<int>("fadeAt");
    QTest::addColumn<int>("closeAt");
    QTest::addColumn<int>("counterStop");
    QTest::newRow("alarm") << "alarm" << 900 << 18000 << 0;      // 3 minutes, 1 hour
    QTest::newRow("pre-alarm") << "pre" << 150 << 300 << 0;      // 30 s, 60 s
    QTest::newRow("chaos") << "chaos" << 0 << 30 << 0;           // no fading, 30 s
    QTest::newRow("land") << "land" << 150 << 0 << 300;          // never closes
  }
  void fadeAndSelfClose() {
    QFETCH(QString, popup);
    QFETCH(int, fadeAt);
    QFETCH(int, closeAt);
    QFETCH(int, counterStop);
    std::unique_ptr<TPopupBase> p;
    std::function<void()> show;
    if (popup == "alarm") {
      auto* a = new TAlarmPop(settings_, Env());
      show = [a] { a->ShowAlarm(0); };
      p.reset(a);
    } else if (popup == "pre") {
      auto* a = new TPreAlarmPop(settings_, Env());
      show = [a] { a->ShowPreAlarm(QStringLiteral("x")); };
      p.reset(a);
    } else if (popup == "chaos") {
      auto* a = new TChaosPop(settings_, Env());
      show = [a] { a->ShowChaos(QStringLiteral("x"), ResourceBitmap("bChaosAlarmDialogBG1")); };
      p.reset(a);
    } else {
      auto* a = new THousePop(Env());
      show = [a] { a->ShowLand(ResourceBitmap("bHouseAlarmDialogBG")); };
      p.reset(a);
    }
    show();
    const int quiet = fadeAt ? fadeAt - 1 : 1000;
    Step(*p, std::min(quiet, closeAt ? closeAt - 1 : quiet));
    QCOMPARE(p->Alpha(), 255);
    if (fadeAt) {
      Step(*p, fadeAt + 20 - p->Counter());
      QCOMPARE(p->Alpha(), 199);  // 14 steps of 4, then it stays
    }
    if (closeAt) {
      Step(*p, closeAt - 1 - p->Counter());
      QVERIFY(p->isVisible());
      QCOMPARE(stops_, 0);
      p->Timer1Timer();
      QVERIFY(!p->isVisible());
      QCOMPARE(stops_, 1);
      QCOMPARE(foreground_.activated, std::vector<uint32_t>{42});
    } else {
      Step(*p, 5000);
      QVERIFY(p->isVisible());
      QCOMPARE(p->Counter(), counterStop);
    }
    // Shown again after it hid: counting and opacity start afresh.
    p->Button1->click();
    show();
    QCOMPARE(p->Counter(), 0);
    QCOMPARE(p->Alpha(), 255);
  }

  // Acknowledging stops whatever sound plays and gives the focus back to the window that had
  // it when the popup came up.
  void acknowledgeStopsTheSoundAndGivesTheFocusBack() {
    TChaosPop pop(settings_, Env());
    pop.ShowChaos(QStringLiteral("ゲート開放の\r\n時間です"), ResourceBitmap("bChaosAlarmDialogBG1"));
    QCOMPARE(pop.PopMessage->text(), QStringLiteral("ゲート開放の\n時間です"));
    Shot(pop, "chaospopup");
    foreground_.active = 7;  // the popup itself has the focus now
    pop.ShowChaos(QStringLiteral("まもなく\r\n奔流の開放です"), ResourceBitmap("bChaosAlarmDialogBG2p"));
    QCOMPARE(pop.PopMessage->text(), QStringLiteral("まもなく\n奔流の開放です"));
    pop.Button1->click();
    QVERIFY(!pop.isVisible());
    QCOMPARE(stops_, 1);
    QCOMPARE(foreground_.activated, std::vector<uint32_t>{42});
  }

  // Dragged partly off the clock's monitor, the popup is put back inside when let go, one
  // pixel short of the far edges; the stored position is the snapped one. The land popup keeps
  // no position.
  void dragSnapsOntoTheClocksMonitor() {
    TAlarmPop pop(settings_, Env());
    pop.ShowAlarm(0);
    pop.move(1400, 100);
    Mouse(pop, QEvent::MouseButtonPress, {1410, 110}, Qt::LeftButton);
    Mouse(pop, QEvent::MouseMove, {1500, 200}, Qt::LeftButton);
    QCOMPARE(pop.pos(), QPoint(1490, 190));
    QCOMPARE(QPoint(settings_.AlarmpopL, settings_.AlarmpopT), QPoint(1490, 190));  // stored while moving
    Mouse(pop, QEvent::MouseMove, {2300, 760}, Qt::LeftButton);
    Mouse(pop, QEvent::MouseButtonRelease, {2300, 760}, Qt::NoButton);
    const QPoint snapped(1280 + 1024 - 317 - 1, 768 - 125 - 1);
    QCOMPARE(pop.pos(), snapped);
    QCOMPARE(QPoint(settings_.AlarmpopL, settings_.AlarmpopT), snapped);
    Mouse(pop, QEvent::MouseButtonPress, {2000, 700}, Qt::LeftButton);
    Mouse(pop, QEvent::MouseMove, {900, 650}, Qt::LeftButton);
    Mouse(pop, QEvent::MouseButtonRelease, {900, 650}, Qt::NoButton);
    QCOMPARE(pop.pos(), QPoint(1280, 592));

    QCOMPARE(SnapOntoMonitor(QRect(-5, -9, 100, 50), QRect(0, 0, 800, 600)), QPoint(0, 0));
    THousePop land(Env());
    land.ShowLand(ResourceBitmap("bHouseAlarmDialogBG"));
    const TAppInfos before = settings_;
    Mouse(land, QEvent::MouseButtonPress, land.pos() + QPoint(5, 5), Qt::LeftButton);
    Mouse(land, QEvent::MouseMove, {1300, 20}, Qt::LeftButton);
    Mouse(land, QEvent::MouseButtonRelease, {1300, 20}, Qt::NoButton);
    QCOMPARE(land.pos(), QPoint(1295, 15));
    QVERIFY(settings_ == before);
  }

  // A stored place is used when both values are set and it is on a screen; else the middle.
  void opensWhereItWasLeft() {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPoint centre = screen.center() - QRect(0, 0, 320, 137).center();
    struct Case {
      int left, top;
      QPoint expected;
    } cases[] = {{100, 50, {100, 50}}, {-1, -1, centre}, {100, -1, centre}, {screen.right() + 4000, 10, centre}};
    for (const Case& c : cases) {
      settings_.AlarmpreL = c.left, settings_.AlarmpreT = c.top;
      TPreAlarmPop pop(settings_, Env());
      QCOMPARE(pop.pos(), c.expected);
    }
  }
};

}  // namespace kw

QTEST_MAIN(kw::TestPopupBase)
#include "test_popupbase.moc"
