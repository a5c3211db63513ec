// The land-use extension calculator on the offscreen platform: the rates per land type and
// its two sliders, driven by keys.
#include "clock/tools/f_housecoindlg.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QtTest>

#include "clock/face/u_facefonts.h"
#include "tests/support/test_support.h"
#include "tests/support/widget_support.h"

namespace kw {

using test::Shot;

class TestHouseCoinDlg : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    test::QuietOffscreenWarnings();
    InstallFaceFontSubstitutions();
  }

  void coinCalculatorRates() {
    THouseCoinDlg d;
    QCOMPARE(d.size(), QSize(313, 214));
    d.show();
    QCOMPARE(d.LandType->currentIndex(), 0);
    QCOMPARE(d.AddDays->text(), QStringLiteral("6"));  // one coin
    d.CoinNumBar->setFocus();
    QTest::keyClick(d.CoinNumBar, Qt::Key_End);
    QCOMPARE(d.CoinNum->text(), QStringLiteral("18"));
    QCOMPARE(d.Days(), 108);
    QCOMPARE(d.AddDays->text(), QStringLiteral("108"));
    d.LandType->setFocus();
    QTest::keyClick(d.LandType, Qt::Key_Down);
    QCOMPARE(d.Days(), 90);
    QTest::keyClick(d.CoinNumBar, Qt::Key_Home);
    QCOMPARE(d.Days(), 5);
    Shot(d, "house_coin");
    // The days may be set on their own slider; OK takes its position.
    QTest::keyClick(d.AddDaysBar, Qt::Key_PageUp);
    QCOMPARE(d.Days(), 15);
    QCOMPARE(d.AddDays->text(), QStringLiteral("15"));
    QCOMPARE(d.CoinNum->text(), QStringLiteral("1"));
  }
};

}  // namespace kw

QTEST_MAIN(kw::TestHouseCoinDlg)
#include "test_housecoindlg.moc"
