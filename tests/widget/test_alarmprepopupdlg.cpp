// The pre-alarm popup on the offscreen platform: its picture and its label.
#include "clock/alarms/f_alarmprepopupdlg.h"

#include <QLabel>
#include <QtTest>

#include "clock/face/u_facefonts.h"
#include "tests/support/popup_support.h"
#include "tests/support/test_support.h"
#include "tests/support/widget_support.h"

namespace kw {

using test::Shot;

// Checks the pre-alarm popup's size and picture, and that showing it a second time only swaps the
// label text while the running counter carries on.
class TestAlarmPrePopupDlg : public QObject, test::PopupFixture {
  Q_OBJECT

 private slots:
  void initTestCase() {
    test::QuietOffscreenWarnings();
    InstallFaceFontSubstitutions();
  }
  void init() { ResetPopupEnv(); }

  void preAlarmLabelIsReplaced() {
    TPreAlarmPop pop(settings_, Env());
    QCOMPARE(pop.size(), QSize(320, 137));
    pop.ShowPreAlarm(QStringLiteral("「朝のボス」の30分前予告アラーム"));
    QCOMPARE(pop.Image1->pixmap().size(), QSize(320, 128));  // read at the first showing
    // Step is expected to leave the counter at 3, and the second ShowPreAlarm must not reset it,
    // as the final check confirms; the picture size is read after the first showing because the
    // pixmap is set then.
    Step(pop, 3);
    Shot(pop, "prealarmpopup");
    pop.ShowPreAlarm(QStringLiteral("5分前予告アラーム"));
    QCOMPARE(pop.AlarmName->text(), QStringLiteral("5分前予告アラーム"));
    QCOMPARE(pop.Counter(), 3);
  }
};

}  // namespace kw

QTEST_MAIN(kw::TestAlarmPrePopupDlg)
#include "test_alarmprepopupdlg.moc"
