/*
 * Checks the land-deadline helpers and TLandList against fixed dates. Whole days to a deadline
 * pick one of four colour bands. A fixed pixel box counts as a hit on the delete mark, and coins
 * convert to days by land type. The record list reorders, removes, replaces and extends records,
 * refuses rows that do not exist, and holds no more than kMaxLandRecords. TDayWatch reports each
 * change of calendar date once.
 */
#include "clock/tools/u_landlist.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace kw {
namespace {

using test::At;

TEST(LandDeadline, DaysAndColoursAroundToday) {
  const TDateTime today = At(2026, 12, 11, 15, 30);  // the time of day counts for nothing
  // The bands are 0 to 2 days soon, 3 to 6 near, and 7 or more far. Past deadlines are overdue,
  // with days given as a positive count.
  struct Case {
    int offset;
    bool overdue;
    int days;
    uint32_t color;
  } cases[] = {
      {0, false, 0, kLandSoonColor},  {2, false, 2, kLandSoonColor},  {3, false, 3, kLandNearColor},
      {6, false, 6, kLandNearColor},  {7, false, 7, kLandFarColor},   {400, false, 400, kLandFarColor},
      {-1, true, 1, kLandOverdueColor}, {-30, true, 30, kLandOverdueColor},
  };
  for (const Case& c : cases) {
    // Adding an int to a TDateTime adds whole days, so each offset moves the deadline by that many
    // days.
    const LandDeadline d = LandDeadlineFor(At(2026, 12, 11) + c.offset, today);
    EXPECT_EQ(d.overdue, c.overdue) << c.offset;
    EXPECT_EQ(d.days, c.days) << c.offset;
    EXPECT_EQ(d.color, c.color) << c.offset;
  }
  EXPECT_EQ(LandDeadlineFor(At(2026, 12, 11), today).text, "期限 2026/12/11　　残 0日");
  EXPECT_EQ(LandDeadlineFor(At(2026, 12, 10), today).text, "期限 2026/12/10　　1日超過");
  // A deadline read with a time of day still counts whole days.
  EXPECT_EQ(LandDeadlineFor(At(2026, 12, 12, 23, 59), At(2026, 12, 11, 0, 0, 1)).days, 1);
  // Across the end of a month and a year.
  EXPECT_EQ(LandDeadlineFor(At(2027, 1, 1), At(2026, 12, 31, 23, 59, 59)).days, 1);
}

TEST(LandDeadline, DeleteMarkIsHitOnlyOnIts15By17Pixels) {
  struct Case {
    int x, y;
    bool hit;
  } cases[] = {{329, 17, true},  {343, 33, true},  {336, 24, true},  {328, 24, false},
               {344, 24, false}, {336, 16, false}, {336, 34, false}, {320, 24, false}};
  // Hits cover x 329 to 343 and y 17 to 33, both inclusive. The misses lie one pixel past each
  // edge, plus one further left.
  for (const Case& c : cases) EXPECT_EQ(HitsLandDeleteMark(c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST(LandCoins, RatesPerLandType) {
  struct Case {
    int type, coins, days;
  } cases[] = {{0, 18, 108}, {1, 18, 90}, {0, 1, 6}, {1, 1, 5}, {0, 10, 60},
               // Out of range, held to the ends.
               {0, 0, 6}, {1, 40, 90}, {-1, 2, 12}, {5, 2, 10}};
  // Type 0 gives 6 days a coin and type 1 gives 5. Coins are held to 1 to 18 (0 gives 6, 40 gives
  // 90), and the type to 0 or 1 (-1 with 2 coins gives 12, 5 with 2 coins gives 10).
  for (const Case& c : cases) EXPECT_EQ(CoinExtendDays(c.type, c.coins), c.days) << c.type << "/" << c.coins;
}

HList Plot(const std::string& name, TDateTime date = 0) {
  HList h;
  h.Caption = name;
  h.LimitDate = date;
  return h;
}

std::vector<std::string> Names(const TLandList& l) {
  std::vector<std::string> out;
  for (const HList& h : l.Records()) out.push_back(h.Caption);
  return out;
}

TEST(LandList, WorkingCopyOperations) {
  TLandList l({Plot("a"), Plot("b"), Plot("c")}, true);
  // Move takes the record out and puts it in at the target index: a, b, c becomes b, c, a.
  EXPECT_TRUE(l.Move(0, 2));
  EXPECT_EQ(Names(l), (std::vector<std::string>{"b", "c", "a"}));
  EXPECT_TRUE(l.Move(2, 0));
  EXPECT_EQ(Names(l), (std::vector<std::string>{"a", "b", "c"}));
  // Rows that do not exist change nothing.
  EXPECT_FALSE(l.Move(0, 3));
  EXPECT_FALSE(l.Move(-1, 0));
  EXPECT_FALSE(l.Remove(3));
  EXPECT_FALSE(l.Replace(-1, Plot("x")));
  EXPECT_FALSE(l.Extend(3, 5));
  EXPECT_EQ(Names(l), (std::vector<std::string>{"a", "b", "c"}));

  EXPECT_TRUE(l.Remove(1));
  EXPECT_EQ(Names(l), (std::vector<std::string>{"a", "c"}));
  TLandList one({Plot("only")}, false);
  EXPECT_FALSE(one.Move(0, 0));  // nothing to reorder with one record

  TLandList dated({Plot("d", At(2026, 12, 11, 13, 0))}, false);
  // 108 days from 2026/12/11 is 20 + 31 + 28 + 29, which lands on March 29 at midnight; the 13:00
  // is dropped.
  EXPECT_TRUE(dated.Extend(0, 108));
  EXPECT_EQ(dated.At(0).LimitDate, At(2027, 3, 29));

  // NewRecord keeps only the date of the time given, and its other fields start empty or zero.
  const HList fresh = TLandList::NewRecord(At(2026, 12, 11, 23, 59));
  EXPECT_EQ(fresh.Caption, "");
  EXPECT_EQ(fresh.LimitDate, At(2026, 12, 11));
  EXPECT_EQ(fresh.CaptColor, 0u);
  EXPECT_EQ(fresh.SubText, "");
}

TEST(LandList, HoldsAtMost128) {
  TLandList l;
  for (int i = 0; i < kMaxLandRecords; ++i) ASSERT_TRUE(l.Add(Plot(std::to_string(i))));
  EXPECT_TRUE(l.Full());
  EXPECT_FALSE(l.Add(Plot("one too many")));
  EXPECT_EQ(l.Count(), kMaxLandRecords);
}

TEST(LandList, DayWatchSeesEachNewDateOnce) {
  // The watch starts on the 11th, so a later time on that same date is no change.
  TDayWatch watch(At(2026, 12, 11, 23, 59, 59, 600));
  EXPECT_FALSE(watch.Changed(At(2026, 12, 11, 23, 59, 59, 999)));
  // The first time on the 12th reports a change, and a second time on the same date does not.
  EXPECT_TRUE(watch.Changed(At(2026, 12, 12, 0, 0, 0, 100)));
  EXPECT_FALSE(watch.Changed(At(2026, 12, 12, 0, 0, 0, 600)));
  // The PC clock set back a day counts as a change as well.
  EXPECT_TRUE(watch.Changed(At(2026, 12, 11, 12, 0)));
}

}  // namespace
}  // namespace kw
