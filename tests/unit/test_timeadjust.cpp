#include "clock/tools/u_timeadjust.h"

#include <gtest/gtest.h>

#include "clock/engine/u_orvtime.h"
#include "tests/support/test_support.h"

namespace kw {
namespace {

using test::At;

TEST(TimeAdjustCarry, MinuteAndHourCarryAcrossWeekdays) {
  struct Case {
    TAdjustFields in, out;
  } cases[] = {
      {{2, 5, -1}, {2, 4, 59}},   // minute below 0: one hour back
      {{2, 0, -1}, {1, 23, 59}},  // and from hour 0 the day before
      {{0, 0, -1}, {6, 23, 59}},  // from the first weekday the last
      {{3, 4, 60}, {3, 5, 0}},
      {{6, 23, 60}, {0, 0, 0}},   // from the last weekday the first
      {{3, 24, 10}, {4, 0, 10}},
      {{3, -1, 10}, {2, 23, 10}},
      {{0, -1, 0}, {6, 23, 0}},
      {{4, 12, 30}, {4, 12, 30}},
  };
  for (const Case& c : cases) {
    const TAdjustFields got = CarryAdjustFields(c.in);
    EXPECT_EQ(got, c.out) << c.in.Weekday << " " << c.in.Hour << ":" << c.in.Minute << " -> " << got.Weekday << " "
                          << got.Hour << ":" << got.Minute;
  }
}

TEST(TimeAdjustCarry, InitialServer) {
  struct Case {
    int32_t fServer, count, selected, server;
  } cases[] = {
      {0, 3, 2, 0}, {2, 3, 0, 2},
      {99, 3, 2, 2}, {999, 3, 1, 1},  // the game client's server
      {5, 3, 1, 0},                   // a server the shrunk table no longer has
      {999, 3, 7, 0}, {999, 3, -1, 0}, {11, 5, 4, 0}, {-3, 3, 1, 0}, {0, 0, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(InitialAdjustServer(c.fServer, c.count, c.selected), c.server) << c.fServer << "/" << c.selected;
}

TEST(TimeAdjustCarry, RemoteUpdateSpacingInWholeSeconds) {
  const TDateTime last = At(2026, 12, 11, 20, 0, 0, 900);
  EXPECT_FALSE(RemoteUpdateAllowed(At(2026, 12, 11, 20, 0, 29, 999), last));
  EXPECT_TRUE(RemoteUpdateAllowed(At(2026, 12, 11, 20, 0, 30, 0), last));  // 30 whole seconds apart
  EXPECT_FALSE(RemoteUpdateAllowed(At(2026, 12, 11, 19, 0), last));         // last one in the future
  EXPECT_TRUE(RemoteUpdateAllowed(At(2026, 12, 11, 20, 0), 0));              // never sent
}

TEST(TimeAdjustCarry, RealBaseText) {
  EXPECT_EQ(FormatRealBase(At(2026, 1, 2, 3, 4, 5, 67)), "2026/01/02 03:04:05 067");
}

constexpr const char* kServers =
    "[ServerInfo]\nServers=2\n"
    "[ServerInfo1]\nServerName=Diana\nHTMLHead3=Diana:\n"
    "[ServerInfo2]\nServerName=Pallas\nHTMLHead3=Pallas:\n";

class TimeAdjustTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteWindowsFile(dir.File("httpctrl.cfg"), kServers);
    orv = std::make_unique<TOrvTime>(dir.path(), clock, &log);
    ASSERT_EQ(orv->Servers.size(), 2u);
    orv->Servers[0].RealBase = At(2026, 12, 11, 18, 0);
    orv->Servers[0].RealLast = At(2026, 12, 11, 18, 0);
    orv->Servers[0].GameBase = {3, 10, 20, 0};
    orv->Servers[1].RealBase = 0;  // no base
  }
  TTimeAdjust Make() {
    return TTimeAdjust({.orv = *orv,
                        .notifier = notifier,
                        .tray = &tray,
                        .globalBalloon = balloon,
                        .playSoundEvent = [this](int32_t e) { sounds.push_back(e); },
                        .pcNow = [this] { return clock.Now(); }});
  }

  test::TempDir dir;
  ManualClock clock{At(2026, 12, 11, 20, 0, 0, 250)};
  test::MemoryLog log;
  test::RecordingNotifier notifier;
  test::RecordingTray tray;
  std::vector<int32_t> sounds;
  bool balloon = true;
  std::unique_ptr<TOrvTime> orv;
};

TEST_F(TimeAdjustTest, ApplyMakesTheClickTheNewBase) {
  orv->Servers[0].GameBase.Second = 17;
  orv->TimeAdjustOffset = 2000.0 / kMsPerDay;  // the SNTP correction counts
  TTimeAdjust adjust = Make();
  const TAdjustFields f{5, 7, 45};
  EXPECT_TRUE(adjust.MayApply(0, f));
  EXPECT_FALSE(adjust.MaySend(0, f));

  const TDateTime t = adjust.Apply(0, f, false);
  EXPECT_EQ(ToMs(t), ToMs(At(2026, 12, 11, 20, 0, 2, 250)));
  const TOrvTimeSystem& s = orv->Servers[0];
  EXPECT_EQ(s.RealBase, t);
  EXPECT_EQ(s.RealLast, t);
  EXPECT_EQ(s.GameBase, (TGameWeekTime{5, 7, 45, 17}));  // the second stays
  EXPECT_EQ(sounds, (std::vector<int32_t>{kUcManualSync}));
  ASSERT_EQ(tray.balloons.size(), 1u);
  EXPECT_EQ(tray.balloons[0].kind, BalloonKind::Information);
  EXPECT_EQ(tray.balloons[0].title, "Kronwel");
  EXPECT_EQ(tray.balloons[0].text, kAdjustAppliedText);
  EXPECT_TRUE(notifier.notices.empty());
  // Now it can be sent, and applying the same again is not offered.
  EXPECT_FALSE(adjust.MayApply(0, f));
  EXPECT_TRUE(adjust.MaySend(0, f));
  EXPECT_FALSE(adjust.MaySend(0, {5, 7, 46}));
  // The other server is untouched.
  EXPECT_EQ(orv->Servers[1].RealBase, 0);
}

TEST_F(TimeAdjustTest, ApplyWith500msCorrectionAndWithoutBalloons) {
  balloon = false;
  TTimeAdjust adjust = Make();
  const TDateTime t = adjust.Apply(1, {0, 0, 0}, true);
  EXPECT_EQ(ToMs(t), ToMs(clock.Now()) - 500);
  EXPECT_EQ(orv->GameSecondsOfWeek(1, clock.Now()), 8);  // 500 ms are 8.3 game seconds
  EXPECT_TRUE(tray.balloons.empty());
  ASSERT_EQ(notifier.notices.size(), 1u);
  EXPECT_EQ(notifier.notices[0].kind, NoticeKind::Information);
  EXPECT_EQ(notifier.notices[0].text, kAdjustAppliedText);
  // An unknown server changes nothing.
  EXPECT_EQ(adjust.Apply(2, {1, 1, 1}, false), 0);
  EXPECT_EQ(sounds.size(), 1u);
}

TEST_F(TimeAdjustTest, CurrentGameTimeAndServerWithoutBase) {
  TTimeAdjust adjust = Make();
  // Two real hours after a base of 水の日 10:20 the game is 33 game hours 20 minutes further.
  EXPECT_EQ(adjust.CurrentFields(0), (TAdjustFields{4, 19, 40}));
  // Five real hours are 83 game hours 20 minutes: three days on, 21:40.
  clock.Set(At(2026, 12, 11, 23, 0));
  EXPECT_EQ(adjust.CurrentFields(0), (TAdjustFields{6, 21, 40}));
  // Another day on, the week wraps round to its first day.
  clock.Set(FromMs(ToMs(At(2026, 12, 11, 23, 0)) + 5184000));  // one game day
  EXPECT_EQ(adjust.CurrentFields(0), (TAdjustFields{0, 21, 40}));
  // Server 1 has no base: its fields equal its (empty) base, but nothing is offered for sending.
  EXPECT_EQ(adjust.BaseFields(1), (TAdjustFields{}));
  EXPECT_FALSE(adjust.MaySend(1, {}));
  EXPECT_FALSE(adjust.MayApply(1, {}));
}

TEST_F(TimeAdjustTest, SendIsSpacedConfirmedAndReportsFailure) {
  TTimeAdjust adjust = Make();
  const TAdjustFields f = adjust.BaseFields(0);

  // Within 30 s of the last send: refused before anything is asked or sent.
  TDateTime last = clock.Now() - 10.0 / 86400;
  EXPECT_EQ(adjust.Send(0, f, last), RemoteUpdateResult::TooSoon);
  ASSERT_EQ(notifier.notices.size(), 1u);
  EXPECT_EQ(notifier.notices[0].kind, NoticeKind::Error);
  EXPECT_EQ(notifier.notices[0].text, kRemoteTooSoonText);

  // Not confirmed: nothing sent, nothing changed.
  notifier.notices.clear();
  last = 0;
  notifier.answers = {false};
  EXPECT_EQ(adjust.Send(0, f, last), RemoteUpdateResult::NotConfirmed);
  ASSERT_EQ(notifier.notices.size(), 1u);
  EXPECT_TRUE(notifier.notices[0].question);
  EXPECT_EQ(notifier.notices[0].kind, NoticeKind::Warning);
  EXPECT_EQ(notifier.notices[0].text, kRemoteConfirmText);
  EXPECT_EQ(last, 0);

  // Confirmed, but remote updates are off in httpctrl.cfg: the server "does not answer".
  notifier.notices.clear();
  notifier.answers = {true};
  EXPECT_EQ(adjust.Send(0, f, last), RemoteUpdateResult::Failed);
  ASSERT_EQ(notifier.notices.size(), 2u);
  EXPECT_EQ(notifier.notices[1].kind, NoticeKind::Error);
  EXPECT_EQ(notifier.notices[1].text, kRemoteFailedText);
  EXPECT_EQ(last, 0);
}

}  // namespace
}  // namespace kw
