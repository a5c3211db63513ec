// The alarm popup on the offscreen platform: the caption of the alarm drawn on its picture.
#include "clock/alarms/f_alarmpopupdlg.h"

#include <QPushButton>
#include <QtTest>

#include "clock/face/u_facefonts.h"
#include "clock/face/u_resources.h"
#include "tests/support/popup_support.h"
#include "tests/support/test_support.h"
#include "tests/support/widget_support.h"

namespace kw {

using test::Shot;

class TestAlarmPopupDlg : public QObject, test::PopupFixture {
  Q_OBJECT

 private slots:
  void initTestCase() {
    test::QuietOffscreenWarnings();
    InstallFaceFontSubstitutions();
  }
  void init() { ResetPopupEnv(); }

  // The caption of the alarm shown is drawn on the picture; a second alarm only brings the
  // popup forward: same caption, the counter runs on. An index no longer in the list shows the
  // bare picture.
  void alarmPopupDrawsTheFirstAlarmsCaption() {
    AList a, b;
    a.Caption = "朝のボス";
    b.Caption = "夜の狩り";
    settings_.AlarmList = {a, b};
    TAlarmPop pop(settings_, Env());
    QCOMPARE(pop.size(), QSize(317, 125));
    QCOMPARE(pop.windowTitle(), QStringLiteral("時間になりました"));
    pop.ShowAlarm(1);
    QVERIFY(pop.isVisible());
    const QImage second = pop.Picture();
    QVERIFY(second != ResourceBitmap("bAlarmDialogBG"));
    Shot(pop, "alarmpopup");
    Step(pop, 5);
    pop.ShowAlarm(0);
    QCOMPARE(pop.Picture(), second);
    QCOMPARE(pop.Counter(), 5);
    QCOMPARE(foreground_.asked, 1);

    pop.Button1->click();
    pop.ShowAlarm(0);
    QVERIFY(pop.Picture() != second);
    QCOMPARE(pop.Counter(), 0);
    pop.Button1->click();
    settings_.AlarmList.clear();  // the list was replaced meanwhile
    pop.ShowAlarm(1);
    QCOMPARE(pop.Picture(), ResourceBitmap("bAlarmDialogBG"));
  }
};

}  // namespace kw

QTEST_MAIN(kw::TestAlarmPopupDlg)
#include "test_alarmpopupdlg.moc"
