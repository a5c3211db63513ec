// The clock's tooltips: shown at once, gone after 9 seconds.
#include "clock/widgets/u_tooltips.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QStyle>
#include <QtTest>

namespace kw {

class TestToolTips : public QObject {
  Q_OBJECT

 private slots:
  void shownAtOnceForNineSeconds() {
    InstallToolTipTiming(*qApp);
    QCOMPARE(qApp->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 0);
    QLabel plain(QStringLiteral("x"));
    plain.setToolTip(QStringLiteral("hint"));
    QLabel own(QStringLiteral("y"));
    own.setToolTip(QStringLiteral("hint"));
    own.setToolTipDuration(2000);  // a control that chose its own keeps it
    for (QLabel* label : {&plain, &own}) {
      QHelpEvent event(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
      QApplication::sendEvent(label, &event);
    }
    QCOMPARE(plain.toolTipDuration(), kToolTipShowMs);
    QCOMPARE(own.toolTipDuration(), 2000);
  }
};

}  // namespace kw

QTEST_MAIN(kw::TestToolTips)
#include "test_tooltips.moc"
