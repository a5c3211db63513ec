// A base set by hand, sent to the real orvclockd and read back by another clock.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "clock/engine/u_orvtime.h"
#include "clock/tools/u_timeadjust.h"
#include "common/clock.h"
#include "tests/server/orvclockd_process.h"
#include "tests/support/test_support.h"

namespace kw {
namespace {

using server::test::OrvclockdProcess;

TEST(TimeAdjustAgainstOrvclockd, ASentBaseReachesTheOtherClocks) {
  test::TempDir dir;
  OrvclockdProcess demo{{"demo", "--dir", dir.File("demo"), "--port", "0"}};
  ASSERT_GT(demo.port(), 0) << demo.firstLine();
  const std::string folder = dir.File("demo/kronwel");

  // A whole second and 50 ms: the sync page carries milliseconds below 100 as they are.
  ManualClock clock(FromMs(ToMs(SystemClock().Now()) / 1000 * 1000 + 50));
  test::MemoryLog log;
  TOrvTime receiver(folder, clock, &log);
  ASSERT_EQ(receiver.SyncGameClock(), 2);
  TOrvTime sender(folder, clock, &log);
  ASSERT_EQ(sender.SyncGameClock(), 2);

  test::RecordingNotifier notifier;
  test::RecordingTray tray;
  TTimeAdjust adjust({.orv = sender,
                      .notifier = notifier,
                      .tray = &tray,
                      .playSoundEvent = [](int32_t) {},
                      .pcNow = [&clock] { return clock.Now(); }});
  // The last server of the page decides the receiver's code: set that one.
  const int32_t server = 2;
  const TAdjustFields f{1, 4, 5};
  ASSERT_TRUE(adjust.MayApply(server, f));
  const TDateTime base = adjust.Apply(server, f, false);
  ASSERT_TRUE(adjust.MaySend(server, f));

  // The clock server stamps the update with its own whole second; the receiver tells a changed
  // entry by that stamp, so the update must come in a later second than the demo's start.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  TDateTime lastUpdate = 0;
  notifier.answers = {true};
  ASSERT_EQ(adjust.Send(server, f, lastUpdate), RemoteUpdateResult::Sent) << log.lines.back();
  EXPECT_EQ(lastUpdate, clock.Now());
  EXPECT_EQ(notifier.notices.back().text, kRemoteDoneText);
  EXPECT_EQ(notifier.notices.back().kind, NoticeKind::Information);

  clock.AdvanceMs(1000);
  EXPECT_EQ(receiver.SyncGameClock(), 2);
  const TOrvTimeSystem& got = receiver.Servers[server];
  EXPECT_EQ(ToMs(got.RealBase), ToMs(base));
  EXPECT_EQ(got.GameBase, (TGameWeekTime{1, 4, 5, 0}));
  EXPECT_EQ(receiver.GameSecondsOfWeek(server, clock.Now()), sender.GameSecondsOfWeek(server, clock.Now()));

  // A second send at once is refused without a request.
  notifier.answers = {true};
  EXPECT_EQ(adjust.Send(server, f, lastUpdate), RemoteUpdateResult::TooSoon);
  // The clock server gone: the user is told it did not answer, and the time of the last send stays.
  clock.AdvanceMs(31000);
  demo.Kill(SIGTERM);
  notifier.answers = {true};
  EXPECT_EQ(adjust.Send(server, f, lastUpdate), RemoteUpdateResult::Failed);
  EXPECT_EQ(notifier.notices.back().text, kRemoteFailedText);
  EXPECT_EQ(ToMs(lastUpdate), ToMs(clock.Now()) - 32000);
}

}  // namespace
}  // namespace kw
