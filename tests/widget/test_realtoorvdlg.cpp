// The real-time dialog on the offscreen platform: the presets, today or tomorrow, and when OK
// is enabled.
#include "clock/tools/f_realtoorvdlg.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QtTest>
#include <functional>

#include "clock/face/u_facefonts.h"
#include "tests/support/test_support.h"
#include "tests/support/widget_support.h"

namespace kw {

using test::At;
using test::Click;

class TestRealToOrvDlg : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    test::QuietOffscreenWarnings();
    InstallFaceFontSubstitutions();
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
        // "直接指定する" takes the current minute, as the dialog opens, and never greys OK out.
        {[&] { r.SpeedSelect->setCurrentIndex(0); }, At(2026, 12, 11, 23, 30), true},
        {[&] { r.TimePicker->setTime(QTime(23, 0)); }, At(2026, 12, 11, 23, 0), false},
        {[&] { r.SpeedSelect->setCurrentIndex(1); }, At(2026, 12, 11, 23, 33), true},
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
};

}  // namespace kw

QTEST_MAIN(kw::TestRealToOrvDlg)
#include "test_realtoorvdlg.moc"
