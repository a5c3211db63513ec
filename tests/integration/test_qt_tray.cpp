// The tray without a tray host: it does nothing but remember the last balloon's title, and it
// shows the notices held back while it was hidden one after another.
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

  // Notices given while the icon was hidden (the start-up) come one after another once it
  // shows, in the order given: none replaces another unseen.
  void heldNoticesComeOneAfterAnother() {
    QtTray tray(QIcon{});
    tray.ShowBalloon(BalloonKind::Information, "Sync", "text", 10000);
    tray.ShowBalloon(BalloonKind::Warning, "Update", "text", 30000);
    tray.SetVisible(true);
    QCOMPARE(tray.LastBalloonTitle(), QStringLiteral("Sync"));
    QCOMPARE(tray.MsUntilLastHeldShows(), QtTray::kHeldNoticeMs);
    QTest::qWait(QtTray::kHeldNoticeMs / 2);
    QCOMPARE(tray.LastBalloonTitle(), QStringLiteral("Sync"));
    QTRY_COMPARE_WITH_TIMEOUT(tray.LastBalloonTitle(), QStringLiteral("Update"), QtTray::kHeldNoticeMs);
    QCOMPARE(tray.MsUntilLastHeldShows(), 0);
  }
};

}  // namespace kw

QTEST_MAIN(kw::TestQtTray)
#include "test_qt_tray.moc"
