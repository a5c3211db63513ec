// The time converter's arithmetic: the next real times of a game time, the game times of a
// real date, the row texts and the month lengths.
#include "clock/tools/u_timecalc.h"

#include <gtest/gtest.h>

#include "clock/engine/u_orvtime.h"
#include "tests/support/test_support.h"

namespace kw {
namespace {

using test::At;

// Real milliseconds from a to b; the engine floors its answers to the millisecond.
double MsBetween(TDateTime a, TDateTime b) { return static_cast<double>(ToMs(b) - ToMs(a)); }
// Half a game second after t: the game time shown there is the one due at t.
TDateTime Settled(TDateTime t) { return t + 30.0 / kMsPerDay; }

class TimeCalcTest : public ::testing::Test {
 protected:
  TimeCalcTest() {
    test::WriteWindowsFile(dir.File("httpctrl.cfg"),
                           "[ServerInfo]\nServers=2\n"
                           "[ServerInfo1]\nServerName=ディアナ\nHTMLHead3=Diana:\n"
                           "[ServerInfo2]\nServerName=ポーラ\nHTMLHead3=Pola:\n");
  }
  // Server 0 shows the game time `shows` at the clock's now; server 1 a game day later.
  TOrvTime Engine(TGameWeekTime shows) {
    TOrvTime orv(dir.path(), clock);
    orv.Servers[0].RealBase = clock.Now();
    orv.Servers[0].GameBase = shows;
    orv.Servers[1].RealBase = clock.Now();
    orv.Servers[1].GameBase = {(shows.Weekday + 1) % 7, shows.Hour, shows.Minute, shows.Second};
    return orv;
  }

  test::TempDir dir;
  ManualClock clock{At(2026, 12, 11, 20, 0)};  // a Friday
};

TEST_F(TimeCalcTest, EveryDayRowsAreAGameDayApartFromTheEarliestWeekday) {
  const TOrvTime orv = Engine({3, 9, 30, 0});  // 水の日 09:30
  const auto rows = NextRealTimes(orv, 0, 0, 12, 0);
  ASSERT_TRUE(rows);
  // 2.5 game hours ahead: 150 game minutes = 540 real seconds.
  EXPECT_NEAR(MsBetween(clock.Now(), (*rows)[0]), 540000, 1);
  for (int k = 1; k < kTimeCalcRows; ++k) {
    EXPECT_NEAR(MsBetween((*rows)[k - 1], (*rows)[k]), kRealSecondsPerGameDay * 1000.0, 1) << k;
    EXPECT_EQ(orv.GameSecondsOfWeek(0, Settled((*rows)[k])) % 86400, 12 * 3600) << k;
  }
}

TEST_F(TimeCalcTest, WeekdayRowsAreAGameWeekApart) {
  const TOrvTime orv = Engine({3, 9, 30, 0});
  const auto rows = NextRealTimes(orv, 0, 1 + 1, 12, 0);  // 冥の日 12:00
  ASSERT_TRUE(rows);
  EXPECT_EQ(orv.GameSecondsOfWeek(0, Settled((*rows)[0])), 86400 + 12 * 3600);
  for (int k = 1; k < kTimeCalcRows; ++k)
    EXPECT_NEAR(MsBetween((*rows)[k - 1], (*rows)[k]), kRealSecondsPerGameWeek * 1000.0, 1) << k;
  // The other server is one game day ahead: the same game time comes a game day sooner.
  const auto other = NextRealTimes(orv, 1, 2, 12, 0);
  ASSERT_TRUE(other);
  EXPECT_NEAR(MsBetween((*other)[0], (*rows)[0]), kRealSecondsPerGameDay * 1000.0, 1);
}

TEST_F(TimeCalcTest, AGameTimeJustPassedLiesAlmostAStepAhead) {
  const TOrvTime orv = Engine({0, 12, 0, 1});  // 天の日 12:00:01, one game second past
  // One game second is 60 real milliseconds.
  EXPECT_NEAR(MsBetween(clock.Now(), (*NextRealTimes(orv, 0, 0, 12, 0))[0]), kRealSecondsPerGameDay * 1000.0 - 60, 1);
  EXPECT_NEAR(MsBetween(clock.Now(), (*NextRealTimes(orv, 0, 1, 12, 0))[0]), kRealSecondsPerGameWeek * 1000.0 - 60, 1);
  // Showing it right now counts as now.
  const TOrvTime onTime = Engine({0, 12, 0, 0});
  EXPECT_EQ((*NextRealTimes(onTime, 0, 0, 12, 0))[0], clock.Now());
}

TEST_F(TimeCalcTest, NoRowsWithoutATimeBase) {
  TOrvTime orv = Engine({});
  orv.Servers[1].RealBase = 0;
  EXPECT_FALSE(NextRealTimes(orv, 1, 0, 12, 0));
  EXPECT_FALSE(NextRealTimes(orv, 2, 0, 12, 0));
  EXPECT_FALSE(NextRealTimes(orv, -1, 3, 12, 0));
}

TEST(TimeCalcText, RealTimeRows) {
  const QLocale ja(QLocale::Japanese);
  const TDateTime now = At(2026, 12, 11, 23, 59, 50);  // Friday
  struct Case {
    TDateTime t;
    const char* text;
  } cases[] = {
      {At(2026, 12, 11, 23, 59, 59), "今日(金)  23時59分59秒"},
      {At(2026, 12, 12, 0, 0, 0), "明日(土)  00時00分00秒"},
      {At(2026, 12, 12, 23, 5, 9), "明日(土)  23時05分09秒"},
      {At(2026, 12, 13, 0, 1, 2), "2026年12月13日(日)  00時01分02秒"},
      {At(2027, 1, 4, 9, 8, 7), "2027年01月04日(月)  09時08分07秒"},
  };
  for (const Case& c : cases) EXPECT_EQ(RealTimeRowText(c.t, now, ja).toStdString(), c.text);
  EXPECT_EQ(RealTimeRowText(At(2026, 12, 11, 1, 2, 3), now, QLocale::c()).toStdString(), "今日(Fri)  01時02分03秒");
}

TEST_F(TimeCalcTest, GameTimesOfEveryServerAtARealDate) {
  const TOrvTime orv = Engine({6, 23, 59, 0});  // 沌の日 23:59 at 20:00
  const auto at = GameTimesAt(orv, 2026, 12, 11, 20, 1);  // one real minute: 16 game minutes 40 s
  ASSERT_TRUE(at);
  EXPECT_EQ(*at, (std::vector<std::string>{"天の日  00時15分", "冥の日  00時15分"}));
  // 29 February of a year that is not a leap year does not exist.
  EXPECT_FALSE(GameTimesAt(orv, 2027, 2, 29, 0, 0));
  EXPECT_TRUE(GameTimesAt(orv, 2028, 2, 29, 0, 0));
  EXPECT_EQ(GameTimeText(604799), "沌の日  23時59分");
}

TEST(TimeCalcText, MonthLengthsAndNumberLists) {
  struct Case {
    int year, month, days;
  } cases[] = {{2028, 2, 29}, {2027, 2, 28}, {2000, 2, 29}, {2100, 2, 28}, {2027, 4, 30}, {2027, 12, 31}, {2027, 13, 0}};
  for (const Case& c : cases) EXPECT_EQ(DaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
  const auto days = NumberItems(1, 29);
  ASSERT_EQ(days.size(), 29u);
  EXPECT_EQ(days.front(), "01");
  EXPECT_EQ(days.back(), "29");
  EXPECT_EQ(NumberItems(2027, 2028, 4).back(), "2028");
}

}  // namespace
}  // namespace kw
