// Desktop notifications against a real notification server: dunst on a session bus of the
// test's own, every message captured by dbus-monitor, the buttons pressed by sending the
// server's ActionInvoked signal on that bus. Then the way of an alarm's notice from the
// evaluation's announcer to the server and back.
#include "platform/dbus_notifications.h"

#include <QTest>
#include <memory>

#include "clock/alarms/u_alarmnotices.h"
#include "common/clock.h"
#include "tests/support/desktop.h"
#include "tests/support/peers.h"
#include "tests/support/test_support.h"

namespace kw {

class TestDBusNotifications : public QObject {
  Q_OBJECT

  std::unique_ptr<test::VirtualDesktop> desktop_;
  std::unique_ptr<test::NotificationPeer> peer_;

  static std::unique_ptr<DBusNotifications> Client() {
    return std::make_unique<DBusNotifications>(QStringLiteral("Kronwel"), QStringLiteral("kronwel"),
                                               QStringLiteral(KRONWEL_APP_ID));
  }
  // The arguments of the latest Notify call the server answered with id (a server that
  // started again counts from 1 again).
  std::string ArgumentsOf(uint32_t id) const {
    const auto calls = peer_->Notifies();
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
      if (it->id == id) return it->arguments;
    return {};
  }

 private slots:
  void initTestCase() {
    desktop_ = std::make_unique<test::VirtualDesktop>();
    QVERIFY(desktop_->ok());
    peer_ = std::make_unique<test::NotificationPeer>();
    QVERIFY2(peer_->ok(), "dbus-daemon, dbus-monitor or dunst did not start");
  }
  void cleanupTestCase() {
    peer_.reset();
    desktop_.reset();
  }

  // The program's name and icon, the desktop entry, the urgency byte and the silence hint, the
  // buttons, the time-out; a body that the server would read as markup is escaped.
  void aNoticeAsTheServerGetsIt() {
    auto client = Client();
    QVERIFY(client->Available());
    const uint32_t id = client->Notify({.summary = "Kronwelアラ～ム",
                                        .body = "【<見張り> & 交代】\r\nディアナ",
                                        .timeoutMs = 10000,
                                        .urgency = NoticeUrgency::Critical,
                                        .suppressSound = true,
                                        .actions = {{"acknowledge", "了解"}, {"snooze", "5分後に再通知"}}});
    QVERIFY(id != 0);
    QTRY_VERIFY(!ArgumentsOf(id).empty());
    const std::string args = ArgumentsOf(id);
    size_t at = 0;
    for (const char* expected :
         {"string \"Kronwel\"", "uint32 0", "string \"kronwel\"", "string \"Kronwelアラ～ム\"",
          "string \"【&lt;見張り&gt; &amp; 交代】\nディアナ\"", "string \"acknowledge\"", "string \"了解\"",
          "string \"snooze\"", "string \"5分後に再通知\"", "string \"desktop-entry\"", "string \"" KRONWEL_APP_ID "\"",
          "string \"suppress-sound\"", "boolean true", "string \"urgency\"", "byte 2", "int32 10000"}) {
      const size_t next = args.find(expected, at);
      QVERIFY2(next != std::string::npos, (std::string(expected) + " missing in order from\n" + args).c_str());
      at = next;
    }
  }

  // A button pressed comes back with the notice's id; a close, with the server's reason.
  void buttonsAndClosesComeBack() {
    auto client = Client();
    std::vector<std::string> got;
    client->onAction = [&](uint32_t id, const std::string& action) { got.push_back(std::to_string(id) + " " + action); };
    client->onClosed = [&](uint32_t id, NoticeClosed reason) {
      got.push_back(std::to_string(id) + " closed " + std::to_string(static_cast<int>(reason)));
    };
    const uint32_t id = client->Notify({.summary = "a", .actions = {{"snooze", "後で"}}});
    QVERIFY(id != 0);
    peer_->InvokeAction(id, "snooze");
    QTRY_COMPARE(got, std::vector<std::string>{std::to_string(id) + " snooze"});
    client->Close(id);
    QTRY_COMPARE(got.size(), 2u);
    QCOMPARE(got[1], std::to_string(id) + " closed 3");
  }

  // Without a server on the bus the notices are not taken; once one takes the name again it
  // is used again.
  void aServerThatGoesAndComesBack() {
    peer_->StopServer();
    auto client = Client();
    QVERIFY(!client->Available());
    QCOMPARE(client->Notify({.summary = "nowhere"}), 0u);
    QVERIFY(!client->LastError().isEmpty());
    QVERIFY(peer_->StartServer());
    QTRY_VERIFY(client->Available());
    QVERIFY(client->Notify({.summary = "back"}) != 0);
  }

  // An alarm's notice: "了解" stops its sound and closes it; "5分後に再通知" stops it and,
  // five minutes on, sends it again; a click on a notice is the balloon click.
  void anAlarmAcknowledgedPutOffAndClicked() {
    auto client = Client();
    test::RecordingTray tray;
    test::MemoryLog log;
    Balloons balloons(tray, *client, [] { return false; }, log);
    std::vector<std::string> clicks;
    balloons.onClick = [&](const std::string& title) { clicks.push_back(title); };
    ManualClock clock(test::At(2026, 12, 11, 12, 0));
    std::vector<std::string> sounds;
    TAlarmNotices notices(balloons, [&] { return clock.Now(); }, [&] { sounds.push_back("stop"); });
    const auto announce = [&](const std::string& title) {
      const auto play = [&] { sounds.push_back("play"); };
      play();
      notices.SoundStarted(play);
      notices.Show(BalloonKind::Information, title, "ディアナ の時刻が 12時0分 になりました。", BalloonUse::Alarm);
      (void)QTest::qWaitFor([&] { return !peer_->Notifies().empty() && peer_->Notifies().back().id != 0; });
      return peer_->Notifies().empty() ? 0u : peer_->Notifies().back().id;
    };

    const uint32_t first = announce("Kronwelアラ～ム");
    QVERIFY(ArgumentsOf(first).find("string \"了解\"") != std::string::npos);
    peer_->InvokeAction(first, TAlarmNotices::kAcknowledge);
    QTRY_COMPARE(sounds, (std::vector<std::string>{"play", "stop"}));
    QTRY_VERIFY(peer_->Monitor().find("member=CloseNotification\n   uint32 " + std::to_string(first) + "\n") !=
                std::string::npos);

    const uint32_t second = announce("Kronwelアラ～ム予告");
    peer_->InvokeAction(second, TAlarmNotices::kSnooze);
    QTRY_COMPARE(sounds.back(), std::string("stop"));
    const size_t sent = peer_->Notifies().size();
    clock.AdvanceMs(TAlarmNotices::kSnoozeMs);
    notices.CheckSnoozes();
    QTRY_VERIFY(peer_->Notifies().size() == sent + 1 && peer_->Notifies().back().id != 0);
    QCOMPARE(sounds.back(), std::string("play"));
    QVERIFY(ArgumentsOf(peer_->Notifies().back().id).find("string \"Kronwelアラ～ム予告\"") != std::string::npos);

    const uint32_t third = peer_->Notifies().back().id;
    peer_->InvokeAction(third, kDefaultAction);
    QTRY_COMPARE(clicks, std::vector<std::string>{"Kronwelアラ～ム予告"});
    QVERIFY(tray.balloons.empty());
  }
};

}  // namespace kw

QTEST_GUILESS_MAIN(kw::TestDBusNotifications)
#include "test_dbus_notifications.moc"
