// The schedule entries: their fields and damage, byte positions, the shipped list and the
// user's list together.
#include "clock/alarms/u_eventschedule.h"

#include <gtest/gtest.h>

#include "common/cp932.h"
#include "tests/support/test_support.h"

namespace kw {
namespace {

using test::TempDir;
using test::WriteWindowsFile;

TEST(ScheduleEntry, FieldsAndDamage) {
  struct Case {
    const char* text;
    int week, sh, sm, eh, em;
    const char* name;
    bool wellFormed;
  } cases[] = {
      {"*706000900朝市", 7, 6, 0, 9, 0, "朝市", true},
      {"@221002600釣り", 2, 21, 0, 26, 0, "釣り", true},
      {"*7000000", 7, 0, 0, 0, -1, "", false},       // short: the end minute is cut
      {"*3", 3, -1, -1, -1, -1, "", false},
      {"", -1, -1, -1, -1, -1, "", false},
      {"*x1a000900名前", -1, -1, 0, 9, 0, "名前", false},  // letters where digits belong
      {"*8060009001", 8, 6, 0, 9, 0, "1", false},     // no such weekday
      {"* 06000900abc", -1, 6, 0, 9, 0, "abc", false},
  };
  for (const Case& c : cases) {
    const TScheduleEntry e = ParseScheduleEntry(c.text);
    EXPECT_EQ(e.Week, c.week) << c.text;
    EXPECT_EQ(e.StartH, c.sh) << c.text;
    EXPECT_EQ(e.StartM, c.sm) << c.text;
    EXPECT_EQ(e.EndH, c.eh) << c.text;
    EXPECT_EQ(e.EndM, c.em) << c.text;
    EXPECT_EQ(e.Name, c.name) << c.text;
    EXPECT_EQ(e.WellFormed(), c.wellFormed) << c.text;
  }
}

TEST(ScheduleEntry, PositionsCountTheFilesBytes) {
  // A full-width digit takes two bytes in the file, so the name starts one character early.
  const TScheduleEntry e = ParseScheduleEntry("*７0600090朝市");
  EXPECT_EQ(e.Week, -1);
  EXPECT_EQ(e.WeekText, "\uFFFD");  // the first half of the wide digit
  EXPECT_EQ(e.EndMText, "90");
  EXPECT_EQ(e.Name, "朝市");
}

TEST(ScheduleEntry, BothFilesMakeOneList) {
  TempDir dir;
  test::MemoryLog log;
  EXPECT_TRUE(LoadEventSchedule(dir.path(), &log).empty());

  WriteWindowsFile(dir.File("eventsys.cfg"), "[EventSchedule]\nCount=2\nES1=*706000900朝市\n");
  WriteWindowsFile(dir.File("eventuser.cfg"), "[UserEventSchedule]\nCount=1\nES1=@012001300私の用事\n");
  const auto entries = LoadEventSchedule(dir.path(), &log);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].Name, "朝市");
  EXPECT_EQ(entries[1].Text, kPlaceholderEntry);  // ES2 is missing
  EXPECT_EQ(entries[1].Name, "無し");
  EXPECT_EQ(entries[1].Week, 7);
  EXPECT_EQ(entries[2].Name, "私の用事");
}

// The list that ships with the program: every entry well formed, with the kinds of entries
// the table has to show.
TEST(ScheduleEntry, ShippedList) {
  const std::string bytes = test::ReadFile(std::string(KRONWEL_DATA) + "/eventsys.cfg");
  ASSERT_FALSE(bytes.empty());
  EXPECT_TRUE(IsCp932(bytes));
  EXPECT_NE(bytes.find("\r\n"), std::string::npos);
  test::MemoryLog log;
  const auto entries = LoadEventSchedule(KRONWEL_DATA, &log);
  ASSERT_GE(entries.size(), 15u);
  bool everyDay = false, single = false, pastMidnight = false, allDay = false;
  for (const TScheduleEntry& e : entries) {
    EXPECT_TRUE(e.WellFormed()) << e.Text;
    EXPECT_NE(e.Text, kPlaceholderEntry);
    EXPECT_FALSE(e.Name.empty()) << e.Text;
    EXPECT_LT(e.StartH, 24) << e.Text;
    EXPECT_LT(e.StartM, 60) << e.Text;
    EXPECT_LT(e.EndM, 60) << e.Text;
    EXPECT_GT(e.EndH * 60 + e.EndM, e.StartH * 60 + e.StartM) << e.Text;
    everyDay |= e.Week == 7;
    single |= e.Week < 7;
    pastMidnight |= e.EndH >= 24 && e.EndH * 60 + e.EndM != e.StartH * 60 + e.StartM + 1440;
    allDay |= e.EndH * 60 + e.EndM == e.StartH * 60 + e.StartM + 1440;
  }
  EXPECT_TRUE(everyDay && single && pastMidnight && allDay);
}

}  // namespace
}  // namespace kw
