// The alarm editor on the offscreen platform: the name, the sounds and the pre-notice, the
// schedule pick list and the game time of a real time.
#include "clock/alarms/f_alarmsetupdlg.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QtTest>

#include "clock/face/u_facefonts.h"
#include "clock/tools/f_realtoorvdlg.h"
#include "tests/support/alarm_dialogs.h"
#include "tests/support/test_support.h"
#include "tests/support/widget_support.h"

namespace kw {

using test::Click;
using test::Shot;
using test::WhenOpen;

// The editor environment is built once in initTestCase by MakeEditorEnv, and there is no per-test
// init, so all three slots share the same env_ and its schedule data.
class TestAlarmSetupDlg : public QObject, test::AlarmEditorFixture {
  Q_OBJECT

 private slots:
  void initTestCase() {
    test::QuietOffscreenWarnings();
    InstallFaceFontSubstitutions();
    MakeEditorEnv();
  }

  // With the pre-notice choice on its first entry, the pre-sound field, its buttons and its label
  // are disabled; choosing entry 4 enables them together.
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
    // askSoundFile is swapped for a lambda so no real file dialog opens; an empty answer stands
    // for a cancelled choice and leaves the field as it was. Button1 and Button3 ask, but Button2
    // clears its field without asking, which is why exactly two folders are recorded.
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

    // SetValues then Values must round-trip exactly; preCall 1 is a non-first entry, so it also
    // re-enables the pre-sound field.
    AlarmEditorValues v = NewAlarmValues(3);
    v.preCall = 1;
    v.caption = "名前";
    e.SetValues(v);
    QVERIFY(e.sAlarmmyPreSound->isEnabled());
    QCOMPARE(e.Values(), v);
  }

  // The pick list comes from the schedule data in env_, which holds damaged entries: a missing
  // name key shows the placeholder text with 00:00, and entries whose times cannot be read are
  // shown but disabled.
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

    // The entry at 25:17 lands on the following day at hour 1, and the minute drops to a multiple
    // of five (17 becomes 15); the caption takes the entry's name plus the end mark.
    items[1]->trigger();  // 沌の日 25:17, end
    QCOMPARE(e.sAlarmWeek->currentText(), QStringLiteral("天の日"));
    QCOMPARE(e.sAlarmH->currentText(), QStringLiteral("1"));
    QCOMPARE(e.sAlarmM->currentText(), QStringLiteral("15"));
    QCOMPARE(e.sAlarmCaption->text(), QStringLiteral("深夜の狩り 終"));
    const AlarmEditorValues before = e.Values();
    // Calling the handler directly for a disabled entry must leave every editor value unchanged.
    e.QTTPickClick(5);  // the cut-off entry, were it chosen anyway
    QCOMPARE(e.Values(), before);
    items[7]->trigger();  // every day, 24:05
    QCOMPARE(e.sAlarmWeek->currentText(), QStringLiteral("毎日"));
    QCOMPARE(e.sAlarmH->currentText(), QStringLiteral("0"));
    QCOMPARE(e.sAlarmM->currentText(), QStringLiteral("05"));
  }

  // TimesetFromRealTime opens TRealToOrv; cancelling it must not touch the caption or the time.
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
    // On OK the caption is replaced by the real date and time that were picked, and the game
    // weekday, hour and minute are filled in from that real time.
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
    // With a chosen server, the weekday and time come from that server's week start rather than
    // from the automatic one; 14:08 gives 2:13:20, so the minute is floored to 10.
    QCOMPARE(e.sAlarmWeek->currentText(), QStringLiteral("天の日"));
    QCOMPARE(e.sAlarmH->currentText(), QStringLiteral("2"));  // 2:13:20
    QCOMPARE(e.sAlarmM->currentText(), QStringLiteral("10"));
  }
};

}  // namespace kw

QTEST_MAIN(kw::TestAlarmSetupDlg)
#include "test_alarmsetupdlg.moc"
