// orvtime's game times from a program folder as the clock leaves it: cached bases whose game
// times are worked out by hand from the game-time rule (real milliseconds since the base,
// truncated, times 50/3, rounded; whole game seconds added to the base's week time).
#include "orvtime/game_clock.h"

#include <gtest/gtest.h>

#include <ostream>

#include "common/clock.h"
#include "orvtime/time_lines.h"
#include "tests/support/test_support.h"

namespace kw {
namespace {

using test::At;

// One server, named S, with its cached base.
struct Case {
  const char* what;
  int week, hour, minute;  // the base's game time
  int baseMs;              // the millisecond field of the real base 2026/12/11 12:00:00
  // The PC clock, in milliseconds after 2026/12/11 12:00:00.000: half a game minute (1800 ms)
  // past the minute that is meant, away from where the double's rounding of a whole number of
  // milliseconds could take a millisecond off.
  int64_t nowMs;
  const char* offset;      // [SubClockSystem] TimeAdjustOffset, in days
  const char* expected;
};

const Case kCases[] = {
    {"3600 real ms are one game minute", 0, 0, 0, 0, 3600 + 1800, "0", "S 天の日 00:01"},
    {"a game day lasts 5184 real seconds", 1, 23, 59, 0, 5184000 + 1800, "0", "S 地の日 23:59"},
    {"the week wraps to its start", 6, 23, 30, 0, 108000 + 1800, "0", "S 天の日 00:00"},
    {"before the base the week runs back", 0, 0, 0, 0, -1800, "0", "S 沌の日 23:59"},
    // 37.5 s of correction: 37500 ms x 50/3 = 625 game seconds, 00:10:25.
    {"the PC clock correction is added", 0, 0, 0, 0, 0, "0.000434027777777778", "S 天の日 00:10"},
    // The field 50 means 50 ms: 3550 ms x 50/3 = 59166.67, rounded 59167 game ms, 59 s.
    {"the base's milliseconds count", 0, 0, 0, 50, 3600, "0", "S 天の日 00:00"},
    {"a week and a game minute", 3, 12, 0, 0, 36288000 + 3600 + 1800, "0", "S 水の日 12:01"},
};

// The case's name in the test's name, not its bytes (which hold addresses).
void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

class GameClockTest : public ::testing::TestWithParam<Case> {};

void WriteFolder(const test::TempDir& dir, int servers, const std::string& ini) {
  std::string cfg = "[ServerInfo]\nServers=" + std::to_string(servers) + "\n";
  for (int i = 1; i <= servers; ++i)
    cfg += "[ServerInfo" + std::to_string(i) + "]\nServerName=" + (i == 1 ? std::string("S") : "T" + std::to_string(i)) +
           "\nHTMLHead3=" + std::to_string(i) + "\n";
  test::WriteWindowsFile(dir.File("httpctrl.cfg"), cfg);
  test::WriteWindowsFile(dir.File("kronwel.ini"), ini);
}

std::string Base(int i, int week, int hour, int minute, int month, int ms) {
  const std::string n = std::to_string(i);
  return "RealBaseY" + n + "=2026\nRealBaseM" + n + "=" + std::to_string(month) + "\nRealBaseD" + n +
         "=11\nRealBaseH" + n + "=12\nRealBaseN" + n + "=0\nRealBaseS" + n + "=0\nRealBaseMS" + n + "=" +
         std::to_string(ms) + "\nOrwBaseWeek" + n + "=" + std::to_string(week) + "\nOrwBaseHour" + n + "=" +
         std::to_string(hour) + "\nOrwBaseMin" + n + "=" + std::to_string(minute) + "\n";
}

TEST_P(GameClockTest, GameTimeFromTheCachedBase) {
  const Case& c = GetParam();
  test::TempDir dir;
  WriteFolder(dir, 1,
              std::string("[SubClockSystem]\nTimeAdjustOffset=") + c.offset + "\n[OrvTimeSystemCache]\n" +
                  Base(0, c.week, c.hour, c.minute, 12, c.baseMs));
  ManualClock clock(At(2026, 12, 11, 12, 0));
  clock.AdvanceMs(c.nowMs);
  NullLog log;
  GameClock game(dir.path(), clock, log);
  ASSERT_TRUE(game.Load());
  const GameClockSnapshot s = game.Now();
  ASSERT_EQ(s.servers.size(), 1u);
  EXPECT_EQ(ServerLine(s.servers[0]), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(HandWorked, GameClockTest, ::testing::ValuesIn(kCases));

// A server without a base in kronwel.ini, or with one that is not a date, says so; the others
// are shown. Nothing in the folder changes.
TEST(GameClock, ServersWithoutABaseSaySo) {
  test::TempDir dir;
  const std::string ini = "[OrvTimeSystemCache]\n" + Base(0, 0, 0, 0, 12, 0) + Base(2, 0, 0, 0, 13, 0);
  WriteFolder(dir, 3, ini);
  ManualClock clock(At(2026, 12, 11, 12, 0, 5, 400));
  test::MemoryLog log;
  GameClock game(dir.path(), clock, log);
  ASSERT_TRUE(game.Load());
  EXPECT_EQ(PlainOutput(game.Now(), -1), "S 天の日 00:01\nT2 no cached time base\nT3 no cached time base\n");
  EXPECT_TRUE(log.ContainsLineStartingWith(">The cached time base of server 2 is not a date"));
  EXPECT_EQ(test::ReadFile(dir.File("kronwel.ini")).find("ServerNames"), std::string::npos);

  std::filesystem::remove(dir.File("httpctrl.cfg"));
  EXPECT_FALSE(GameClock(dir.path(), clock, log).Load());
}

// The chaos countdown and the weekly maintenance follow the real time; a changed kronwel.ini
// (a clock that closed) is read again.
TEST(GameClock, ChaosMaintenanceAndReload) {
  test::TempDir dir;
  WriteFolder(dir, 1, "");
  ManualClock clock(At(2026, 12, 12, 17, 0, 30));  // Saturday; the gate opens at 17:40
  NullLog log;
  GameClock game(dir.path(), clock, log);
  ASSERT_TRUE(game.Load());
  EXPECT_EQ(ChaosLine(game.Now()), "ゲート開放まで 39分");
  EXPECT_FALSE(game.Now().maintenance);
  clock.Set(At(2026, 12, 12, 17, 45));
  EXPECT_EQ(ChaosLine(game.Now()), "奔流開放まで 5分");
  clock.Set(At(2026, 12, 15, 10, 30));  // Tuesday, in the weekly maintenance
  EXPECT_TRUE(game.Now().maintenance);
  EXPECT_EQ(ChaosLine(game.Now()), "ゲート開放まで 4日7時間");

  EXPECT_FALSE(game.Now().servers[0].cached);
  test::WriteWindowsFile(dir.File("kronwel.ini"), "[OrvTimeSystemCache]\n" + Base(0, 0, 0, 0, 12, 0));
  std::filesystem::last_write_time(dir.File("kronwel.ini"),
                                   std::filesystem::last_write_time(dir.File("kronwel.ini")) + std::chrono::seconds(2));
  game.ReloadIfChanged();
  EXPECT_TRUE(game.Now().servers[0].cached);
}

}  // namespace
}  // namespace kw
