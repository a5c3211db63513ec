/*
 * Tests three startup helpers: the greeting for each hour, the version check, and the last
 * synchronisation time assumed at startup. The version check writes log lines and a warning
 * balloon only when the fetched version is newer. It stays silent when nothing was fetched.
 * StartupLastSyncTime moves the current time back by an interval in minutes.
 */
#include "clock/window/u_startupinfo.h"

#include <gtest/gtest.h>

#include "clock/engine/u_orvtime.h"
#include "tests/support/test_support.h"

namespace kw {
namespace {

using test::At;

using test::RecordingTray;

// Each greeting's range is tested at both ends: 6–8, 9–16, 17–19, and 20 through 5 across
// midnight.
TEST(StartupInfo, GreetingByHour) {
  const std::pair<int, const char*> cases[] = {
      {0, "こんばんわ！"},   {5, "こんばんわ！"},       {6, "おはよう！"},   {8, "おはよう！"},
      {9, "こんにちは！"},   {16, "こんにちは！"},      {17, "一日お疲れ様！"}, {19, "一日お疲れ様！"},
      {20, "こんばんわ！"},  {23, "こんばんわ！"}};
  for (const auto& [hour, greeting] : cases) EXPECT_EQ(GreetingForHour(hour), greeting) << hour;
}

TEST(StartupInfo, VersionCheckTellsOfANewerVersion) {
  test::MemoryLog log;
  RecordingTray tray;
  TUpgradeInfo latest{3, 1, 0, 2, 2026, 12, 1, "http://127.0.0.1/dl"};
  // A newer version returns true. Its log lines sit between two colour lines, red first and black
  // last, and the balloon gives the release date and both versions.
  EXPECT_TRUE(StartupVersionCheck(latest, "3.0.0.0", log, tray));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"\003clRed", "新しい Kronwel を見つけました！\r",
                                                  ":Current=3.0.0.0\r", ":Latest =3.1.0.2\r", "\003clBlack"}));
  ASSERT_EQ(tray.balloons.size(), 1u);
  EXPECT_EQ(tray.balloons[0].kind, BalloonKind::Warning);
  EXPECT_EQ(tray.balloons[0].title, "更新センサー");
  EXPECT_EQ(tray.balloons[0].timeoutMs, 30000);
  EXPECT_EQ(tray.balloons[0].text,
            "新しい Kronwel が公開されています！\r\n　2026/12/1 に 3.1.0.2 が公開\r\n\r\n"
            "この Kronwel のﾊﾞｰｼﾞｮﾝ：3.0.0.0\r\n\r\nこのメッセージをクリックするとダウンロードページを開きます。");
}

TEST(StartupInfo, VersionCheckUpToDateOrNothingFetched) {
  test::MemoryLog log;
  RecordingTray tray;
  EXPECT_FALSE(StartupVersionCheck(TUpgradeInfo{3, 0, 0, 0, 2026, 1, 1, ""}, "3.0.0.0", log, tray));
  EXPECT_EQ(log.lines, std::vector<std::string>{"この Kronwel は最新です。\r"});
  log.lines.clear();
  // A default TUpgradeInfo, as when nothing was fetched, returns false and writes no log line,
  // while an up-to-date result writes one. Neither case shows a balloon.
  EXPECT_FALSE(StartupVersionCheck(TUpgradeInfo{}, "3.0.0.0", log, tray));
  EXPECT_TRUE(log.lines.empty());
  EXPECT_TRUE(tray.balloons.empty());
}

// The interval is taken modulo 1440 minutes and then subtracted. For example, 1500 leaves 60, so
// 12:00 becomes 11:00.
TEST(StartupInfo, LastSyncTimeWithoutStartupSync) {
  const TDateTime now = At(2026, 12, 11, 12, 0);
  EXPECT_EQ(StartupLastSyncTime(now, 30), At(2026, 12, 11, 11, 30));
  EXPECT_EQ(StartupLastSyncTime(now, 1440), now);  // the hours wrap at 24
  EXPECT_EQ(StartupLastSyncTime(now, 90), At(2026, 12, 11, 10, 30));
  EXPECT_EQ(StartupLastSyncTime(now, 1500), At(2026, 12, 11, 11, 0));
}

}  // namespace
}  // namespace kw
