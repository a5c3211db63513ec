// The tray without a tray host: it does nothing but remember the last balloon's title.
#include "platform/qt_tray.h"

#include <QCoreApplication>
#include <QIcon>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

namespace kw {

class TestQtTray : public QObject {
  Q_OBJECT

 private slots:
  void trayWithoutHostDoesNothingButRemembersTheBalloon() {
    if (QSystemTrayIcon::isSystemTrayAvailable()) QSKIP("a tray host is running");
    QtTray tray(QIcon{});
    QSignalSpy clicked(&tray, &QtTray::clicked);
    QSignalSpy balloonClicked(&tray, &QtTray::balloonClicked);
    tray.SetTip("12:34\r\nServer 1");
    tray.SetVisible(true);
    tray.ShowBalloon(BalloonKind::Warning, "アラーム\r\n1", "text\r", 1000);
    QCOMPARE(tray.LastBalloonTitle(), QStringLiteral("アラーム\r\n1"));
    tray.ShowBalloon(BalloonKind::None, "", "", 0);
    QCOMPARE(tray.LastBalloonTitle(), QString());
    tray.ShowBalloon(BalloonKind::Error, "Latest", "text", 1000);
    tray.SetVisible(false);
    QCOMPARE(tray.LastBalloonTitle(), QStringLiteral("Latest"));
    QCoreApplication::processEvents();
    QCOMPARE(clicked.count(), 0);
    QCOMPARE(balloonClicked.count(), 0);
  }
};

}  // namespace kw

QTEST_MAIN(kw::TestQtTray)
#include "test_qt_tray.moc"
