// Where balloons go: the desktop's notification server when it is there, the tray otherwise,
// and a log line once when neither can show them.
#include "platform/balloons.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace kw {
namespace {

struct BalloonsTest : ::testing::Test {
  test::RecordingTray tray;
  test::RecordingNotifications server;
  bool trayThere = true;
  test::MemoryLog log;
  Balloons balloons{tray, server, [this] { return trayThere; }, log};
  std::vector<std::string> clicks;
  std::vector<std::string> events;
  BalloonsTest() {
    balloons.onClick = [this](const std::string& title) { clicks.push_back(title); };
    balloons.onAction = [this](uint32_t id, const std::string& a) { events.push_back(std::to_string(id) + " " + a); };
    balloons.onClosed = [this](uint32_t id, NoticeClosed r) {
      events.push_back(std::to_string(id) + " closed " + std::to_string(static_cast<int>(r)));
    };
  }
};

// A click on the notice is the balloon click, reported with its title; the notices of other
// programs (ids not ours) are left alone.
TEST_F(BalloonsTest, ToTheServerWithTheClickAsDefaultAction) {
  balloons.ShowBalloon(BalloonKind::Warning, "更新センサー", "新しい版\r\nがあります", 30000);
  ASSERT_EQ(server.notices.size(), 1u);
  const DesktopNotice& n = server.notices[0];
  EXPECT_EQ(n.summary, "更新センサー");
  EXPECT_EQ(n.body, "新しい版\r\nがあります");
  EXPECT_EQ(n.timeoutMs, 30000);
  EXPECT_EQ(n.urgency, NoticeUrgency::Normal);
  ASSERT_EQ(n.actions.size(), 1u);
  EXPECT_EQ(n.actions[0].first, kDefaultAction);
  EXPECT_TRUE(tray.balloons.empty());

  const uint32_t id = balloons.Show(BalloonKind::Information, {.summary = "Alarm", .actions = {{"snooze", "後で"}}});
  EXPECT_EQ(id, 2u);
  server.Act(1, kDefaultAction);
  server.Act(2, "snooze");
  server.Act(7, kDefaultAction);
  server.UserCloses(7);
  server.UserCloses(2, NoticeClosed::Expired);
  server.Act(2, "snooze");  // gone
  EXPECT_EQ(clicks, std::vector<std::string>{"更新センサー"});
  EXPECT_EQ(events, (std::vector<std::string>{"2 snooze", "2 closed 1"}));
  balloons.Close(1);
  balloons.Close(2);
  EXPECT_EQ(server.closed, std::vector<uint32_t>{1});
}

TEST_F(BalloonsTest, ToTheTrayWithoutAServerAndTheLogOnceWithNeither) {
  server.available = false;
  EXPECT_EQ(balloons.Show(BalloonKind::Error, {.summary = "Sync", .body = "failed", .timeoutMs = 10000}), 0u);
  ASSERT_EQ(tray.balloons.size(), 1u);
  EXPECT_EQ(tray.balloons[0].kind, BalloonKind::Error);
  EXPECT_EQ(tray.balloons[0].text, "failed");
  EXPECT_TRUE(log.lines.empty());

  trayThere = false;
  balloons.ShowBalloon(BalloonKind::Information, "a", "b", 1000);
  balloons.ShowBalloon(BalloonKind::Information, "c", "d", 1000);
  EXPECT_EQ(log.lines, std::vector<std::string>{
                           ">Balloons cannot be shown: there is no notification server on the session bus and no tray\r"});
  EXPECT_EQ(tray.balloons.size(), 3u);  // the tray still keeps them, for a tray host that comes

  // Only where a notification server shows it: nowhere else.
  EXPECT_EQ(balloons.Show(BalloonKind::Information, {.summary = "beside"}, false), 0u);
  EXPECT_EQ(tray.balloons.size(), 3u);
}

TEST_F(BalloonsTest, AServerThatDoesNotTakeANoticeLeavesItToTheTray) {
  server.refuse = true;
  balloons.ShowBalloon(BalloonKind::Information, "a", "b", 1000);
  balloons.ShowBalloon(BalloonKind::Information, "c", "d", 1000);
  EXPECT_EQ(tray.balloons.size(), 2u);
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_TRUE(log.ContainsLineStartingWith(">The notification server did not take a notice"));
}

}  // namespace
}  // namespace kw
