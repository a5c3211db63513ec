// SIGTERM and SIGINT arrive through the event loop: real signals.
#include "platform/termination_signals.h"

#include <QSignalSpy>
#include <QTest>

#include <signal.h>
#include <unistd.h>

namespace kw {

class TestTerminationSignals : public QObject {
  Q_OBJECT

 private slots:
  void terminationSignalsArriveThroughTheEventLoop() {
    struct sigaction beforeTerm {};
    struct sigaction beforeInt {};
    QVERIFY(::sigaction(SIGTERM, nullptr, &beforeTerm) == 0);
    QVERIFY(::sigaction(SIGINT, nullptr, &beforeInt) == 0);
    {
      TerminationSignals handlers;
      QSignalSpy spy(&handlers, &TerminationSignals::terminationRequested);
      {
        // A second instance stays out of the way, also when it goes.
        QTest::ignoreMessage(QtWarningMsg, "TerminationSignals: the handlers are already installed");
        TerminationSignals second;
      }
      QVERIFY(::raise(SIGTERM) == 0);
      QCOMPARE(spy.count(), 0);  // not from inside the handler
      QVERIFY(::kill(::getpid(), SIGINT) == 0);
      QTRY_COMPARE(spy.count(), 2);
      QCOMPARE(spy.at(0).at(0).toInt(), SIGTERM);
      QCOMPARE(spy.at(1).at(0).toInt(), SIGINT);
    }
    struct sigaction after {};
    QVERIFY(::sigaction(SIGTERM, nullptr, &after) == 0);
    QVERIFY(after.sa_handler == beforeTerm.sa_handler);
    QVERIFY(::sigaction(SIGINT, nullptr, &after) == 0);
    QVERIFY(after.sa_handler == beforeInt.sa_handler);

    // Installed again after the first has gone.
    TerminationSignals again;
    QSignalSpy spy(&again, &TerminationSignals::terminationRequested);
    QVERIFY(::raise(SIGTERM) == 0);
    QVERIFY(spy.wait(2000));
    QCOMPARE(spy.at(0).at(0).toInt(), SIGTERM);
  }
};

}  // namespace kw

QTEST_MAIN(kw::TestTerminationSignals)
#include "test_termination_signals.moc"
