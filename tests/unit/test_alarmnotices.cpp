// The announcements' desktop notifications: acknowledged, put off five minutes, or closed by
// the user, on a clock the test moves.
#include "clock/alarms/u_alarmnotices.h"

#include <gtest/gtest.h>

#include "common/clock.h"
#include "tests/support/test_support.h"

namespace kw {
namespace {

struct AlarmNoticesTest : ::testing::Test {
  test::RecordingTray tray;
  test::RecordingNotifications server;
  test::MemoryLog log;
  Balloons balloons{tray, server, [] { return true; }, log};
  ManualClock clock{test::At(2026, 12, 11, 12, 0)};
  std::vector<std::string> sounds;  // "play <name>", "stop"
  TAlarmNotices notices{balloons, [this] { return clock.Now(); }, [this] { sounds.push_back("stop"); }};

  // The evaluation plays a sound, then shows the balloon that goes with it.
  void Announce(const std::string& sound, const std::string& title, BalloonUse use = BalloonUse::Alarm) {
    const auto play = [this, sound] { sounds.push_back("play " + sound); };
    play();
    notices.SoundStarted(play);
    notices.Show(BalloonKind::Information, title, "text", use);
  }
};

TEST_F(AlarmNoticesTest, CriticalSilentAndWithTwoButtons) {
  Announce("alarm", "Kronwelアラ～ム");
  notices.Show(BalloonKind::Warning, "Orvメンテナンスアラート", "text", BalloonUse::Maintenance);
  notices.Show(BalloonKind::Information, "お休み中", "text", BalloonUse::Report);
  ASSERT_EQ(server.notices.size(), 3u);
  const DesktopNotice& alarm = server.notices[0];
  EXPECT_EQ(alarm.urgency, NoticeUrgency::Critical);
  EXPECT_TRUE(alarm.suppressSound);
  EXPECT_EQ(alarm.timeoutMs, 10000);
  ASSERT_EQ(alarm.actions.size(), 3u);  // the click, then the two buttons
  EXPECT_EQ(alarm.actions[1], (std::pair<std::string, std::string>{TAlarmNotices::kAcknowledge, "了解"}));
  EXPECT_EQ(alarm.actions[2], (std::pair<std::string, std::string>{TAlarmNotices::kSnooze, "5分後に再通知"}));
  EXPECT_EQ(server.notices[1].urgency, NoticeUrgency::Critical);
  EXPECT_EQ(server.notices[1].actions.size(), 1u);
  EXPECT_EQ(server.notices[2].urgency, NoticeUrgency::Normal);
  EXPECT_FALSE(server.notices[2].suppressSound);
}

// "了解" stops the sound and closes the notice; so does closing it. A notice whose sound was
// followed by another leaves that one playing, and one that expired stops nothing.
TEST_F(AlarmNoticesTest, AcknowledgedOrClosedStopsItsOwnSound) {
  Announce("a", "A");
  server.Act(1, TAlarmNotices::kAcknowledge);
  EXPECT_EQ(sounds, (std::vector<std::string>{"play a", "stop"}));
  EXPECT_EQ(server.closed, std::vector<uint32_t>{1});

  sounds.clear();
  Announce("b", "B");
  server.UserCloses(2, NoticeClosed::Expired);
  Announce("c", "C");
  Announce("d", "D");
  server.UserCloses(3);
  server.Act(3, TAlarmNotices::kAcknowledge);
  EXPECT_EQ(sounds, (std::vector<std::string>{"play b", "play c", "play d"}));
  server.UserCloses(4);
  EXPECT_EQ(sounds.back(), "stop");
}

// Each press puts the announcement off once: five real minutes later its sound and its notice
// come again, with the buttons, and may be put off again. One due while the computer slept is
// dropped.
TEST_F(AlarmNoticesTest, SnoozedComesAgainFiveMinutesLater) {
  Announce("alarm", "Kronwelアラ～ム");
  server.Act(1, TAlarmNotices::kSnooze);
  EXPECT_EQ(sounds, (std::vector<std::string>{"play alarm", "stop"}));
  clock.AdvanceMs(TAlarmNotices::kSnoozeMs - 1000);
  notices.CheckSnoozes();
  EXPECT_EQ(server.notices.size(), 1u);
  clock.AdvanceMs(1000);
  notices.CheckSnoozes();
  notices.CheckSnoozes();
  ASSERT_EQ(server.notices.size(), 2u);
  EXPECT_EQ(server.notices[1].summary, "Kronwelアラ～ム");
  EXPECT_EQ(server.notices[1].actions.size(), 3u);
  EXPECT_EQ(sounds.back(), "play alarm");

  server.Act(2, TAlarmNotices::kSnooze);
  server.Act(2, TAlarmNotices::kSnooze);  // the notice is gone after the first press
  clock.AdvanceMs(TAlarmNotices::kSnoozeMs + 60000);  // slept through it
  notices.CheckSnoozes();
  EXPECT_EQ(server.notices.size(), 2u);
}

// A chaos announcement beside its popup goes out only where a notification server shows it.
TEST_F(AlarmNoticesTest, BesideAPopupOnlyAsANotification) {
  server.available = false;
  Announce("chaos", "Kronwelカオスアラ～ム", BalloonUse::AlarmBesidePopup);
  Announce("alarm", "Kronwelアラ～ム");
  ASSERT_EQ(tray.balloons.size(), 1u);
  EXPECT_EQ(tray.balloons[0].title, "Kronwelアラ～ム");
  server.available = true;
  Announce("chaos", "Kronwelカオスアラ～ム", BalloonUse::AlarmBesidePopup);
  EXPECT_EQ(server.notices.size(), 1u);
}

}  // namespace
}  // namespace kw
