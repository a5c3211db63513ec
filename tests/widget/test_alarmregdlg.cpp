// The quick registration of a quest alarm on the offscreen platform: appended on OK, refused
// when cancelled or when the list is full.
#include "clock/alarms/f_alarmregdlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include "clock/face/u_facefonts.h"
#include "tests/support/alarm_dialogs.h"
#include "tests/support/test_support.h"
#include "tests/support/widget_support.h"

namespace kw {

using test::Click;
using test::Record;
using test::Shot;
using test::WhenOpen;

class TestAlarmRegDlg : public QObject {
  Q_OBJECT

  test::RecordingNotifier notifier_;

 private slots:
  void initTestCase() {
    test::QuietOffscreenWarnings();
    InstallFaceFontSubstitutions();
  }

  void init() { notifier_ = {}; }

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

QTEST_MAIN(kw::TestAlarmRegDlg)
#include "test_alarmregdlg.moc"
