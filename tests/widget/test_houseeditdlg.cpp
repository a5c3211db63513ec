// The land-use deadline editor on the offscreen platform: it keeps what it shows.
#include "clock/tools/f_houseeditdlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

#include "clock/face/u_facefonts.h"
#include "clock/tools/u_landlist.h"
#include "tests/support/land_support.h"
#include "tests/support/test_support.h"
#include "tests/support/widget_support.h"

namespace kw {

using test::At;
using test::Plot;
using test::Shot;

class TestHouseEditDlg : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    test::QuietOffscreenWarnings();
    InstallFaceFontSubstitutions();
  }

  void editorKeepsWhatItShows() {
    THouseEditDlg d;
    QCOMPARE(d.size(), QSize(233, 169));
    // A colour the list does not name (from a settings file) survives OK untouched.
    const HList odd = Plot("丘の家", At(2027, 2, 28), 0x123456u, "西通り");
    d.SetRecord(odd);
    QCOMPARE(d.Record(), odd);
    d.HCColor->setCurrentIndex(d.HCColor->findText(QStringLiteral("Red")));
    QCOMPARE(d.Record().CaptColor, LandRgb(255, 0, 0));
    // Names and notes stop at 80 CP932 bytes, as the settings file and the list's rows hold
    // them: a kanji takes two.
    const struct {
      QString typed;
      QString kept;
    } cases[] = {
        {QString(90, QLatin1Char('x')), QString(80, QLatin1Char('x'))},
        {QString(50, QChar(0x4E18)), QString(40, QChar(0x4E18))},
        {QStringLiteral("a") + QString(45, QChar(0x4E18)), QStringLiteral("a") + QString(39, QChar(0x4E18))},
        {QString(79, QLatin1Char('x')) + QChar(0x4E18), QString(79, QLatin1Char('x'))},
    };
    for (const auto& c : cases) {
      for (QLineEdit* edit : {d.HCaption, d.HSubText}) {
        edit->clear();
        for (QChar ch : c.typed) edit->insert(ch);  // typed one by one
        QCOMPARE(edit->text(), c.kept);
      }
    }
    // Put in before the end, what does not fit is cut where it went in; the rest stays.
    d.HCaption->setText(QString(38, QChar(0x4E18)) + QStringLiteral("end"));
    d.HCaption->setCursorPosition(1);
    d.HCaption->insert(QStringLiteral("12"));  // pasted
    QCOMPARE(d.HCaption->text(), QString(1, QChar(0x4E18)) + QStringLiteral("1") + QString(37, QChar(0x4E18)) + QStringLiteral("end"));
    d.HSubText->setText(QString(100, QLatin1Char('y')));
    QCOMPARE(d.Record().SubText.size(), size_t{80});
    d.SetRecord(Plot("丘の家", At(2027, 2, 28), LandRgb(0, 128, 0), "西通り 4"));
    d.show();
    Shot(d, "house_edit");
  }
};

}  // namespace kw

QTEST_MAIN(kw::TestHouseEditDlg)
#include "test_houseeditdlg.moc"
