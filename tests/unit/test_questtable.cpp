// What the quest time table shows for the schedule entries, without a window.
#include "clock/alarms/u_questtable.h"

#include <gtest/gtest.h>

#include <QColor>
#include <cmath>
#include <numbers>

#include "clock/alarms/u_eventschedule.h"
#include "clock/engine/u_orvtime.h"
#include "tests/support/test_support.h"

namespace kw {
namespace {

using test::At;
using test::TempDir;
using test::WriteWindowsFile;

constexpr const char* kThreeServers =
    "[ServerInfo]\nServers=3\n"
    "[ServerInfo1]\nServerName=ディアナ\nHTMLHead3=Diana:\n"
    "[ServerInfo2]\nServerName=ポーラ\nHTMLHead3=Pola:\n"
    "[ServerInfo3]\nServerName=エリス\nHTMLHead3=Eris:\n";

TEST(QuestTexts, ListColumn) {
  struct Case {
    const char* entry;
    const char* time;
  } cases[] = {
      {"*706000900朝市", "06:00～09:00"},
      {"*321002600釣り", "21:00～26:00(水)"},
      {"*000002400巡礼", "00:00～24:00(天)"},
      {"*6", ":～:(沌)"},
      {"*8ab000900x", "ab:00～09:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(QuestListTimeText(ParseScheduleEntry(c.entry)), c.time) << c.entry;
  EXPECT_EQ(QuestRangeText(ParseScheduleEntry("*321002600釣り")), "21:00～26:00");
}

TEST(QuestTexts, Countdown) {
  struct Case {
    int64_t seconds;
    const char* text;
  } cases[] = {
      {3725, "1時間02分05秒"}, {5, "05秒"},         {0, "00秒"},         {59, "59秒"},
      {60, "01分00秒"},        {3599, "59分59秒"},  {3600, "1時間00分00秒"}, {36000 + 61, "10時間01分01秒"},
      {-3, "00秒"},
  };
  for (const Case& c : cases) EXPECT_EQ(QuestCountdownText(c.seconds), c.text) << c.seconds;
  EXPECT_EQ(QuestRealTimeText("開始 ", At(2026, 3, 4, 5, 6, 7)), "開始 03/04 05:06:07");
}

// Server 0 shows 地の日 (2) 10:00:00 at now, server 1 is one game hour behind, server 2 has
// no time base. One game second is 0.06 real seconds.
class QuestPanelTest : public ::testing::Test {
 protected:
  QuestPanelTest() {
    WriteWindowsFile(dir.File("httpctrl.cfg"), kThreeServers);
    orv.Servers[0].RealBase = now;
    orv.Servers[0].GameBase = {2, 10, 0, 0};
    orv.Servers[1].RealBase = now;
    orv.Servers[1].GameBase = {2, 9, 0, 0};
    orv.Servers[2].RealBase = 0;
  }
  TQuestPanel Panel(const std::string& entry, int32_t server = 0) {
    const TScheduleEntry e = ParseScheduleEntry(entry);
    return QuestPanel(orv, &e, server);
  }

  TempDir dir;
  const TDateTime now = At(2026, 12, 11, 20, 0, 0);
  ManualClock clock{now};
  test::MemoryLog log;
  TOrvTime orv{(WriteWindowsFile(dir.File("httpctrl.cfg"), kThreeServers), dir.path()), clock, &log};
};

TEST_F(QuestPanelTest, NextStartAndEnd) {
  struct Case {
    const char* entry;
    const char* rtimeS;
    const char* rrestS;
    const char* rtimeE;
    const char* rrestE;
    const char* week;
  } cases[] = {
      // Every day: tomorrow's 06:00 (20 game hours = 72 real minutes), not 天の日's.
      {"*706000900朝市", "開始 12/11 21:12:00", "あと 1時間12分00秒", "終了 12/11 21:22:48", "あと 1時間22分48秒", "毎日"},
      // Under way: it ends in one game hour (3 min 36 s) and starts again tomorrow.
      {"*709001100見張り", "開始 12/11 21:22:48", "あと 1時間22分48秒", "終了 12/11 20:03:36", "あと 03分36秒", "毎日"},
      // Today later; the end after game midnight is on this game day's clock.
      {"*222002600釣り", "開始 12/11 20:43:12", "あと 43分12秒", "終了 12/11 20:57:36", "あと 57分36秒", "地の日のみ"},
      // Yesterday's weekday: six game days and two hours ahead.
      {"*112001300護衛", "開始 12/12 04:45:36", "あと 8時間45分36秒", "終了 12/12 04:49:12", "あと 8時間49分12秒", "冥の日のみ"},
      // Right now.
      {"*210001100今", "開始 12/11 20:00:00", "あと 00秒", "終了 12/11 20:03:36", "あと 03分36秒", "地の日のみ"},
  };
  for (const Case& c : cases) {
    const TQuestPanel p = Panel(c.entry);
    EXPECT_EQ(p.RTimeS, c.rtimeS) << c.entry;
    EXPECT_EQ(p.RRestS, c.rrestS) << c.entry;
    EXPECT_EQ(p.RTimeE, c.rtimeE) << c.entry;
    EXPECT_EQ(p.RRestE, c.rrestE) << c.entry;
    EXPECT_EQ(p.Week, c.week) << c.entry;
  }
  const TQuestPanel p = Panel("*222002600釣り");
  EXPECT_EQ(p.Name, "釣り");
  EXPECT_EQ(p.DTime, "22:00～26:00");
  EXPECT_TRUE(p.Dial.Active);
  EXPECT_EQ(p.Dial.Today, 2);
  EXPECT_EQ(p.Dial.NowMinute, 600);
  EXPECT_EQ(p.Dial.StartMinute, 1320);
  EXPECT_EQ(p.Dial.EndMinute, 1560);
}

TEST_F(QuestPanelTest, EveryDayIsTheEarliestOverAllWeekdays) {
  // Just after midnight of 沌の日 the earliest 00:30 is today's, the week's last day.
  orv.Servers[0].GameBase = {6, 0, 10, 0};
  const TQuestPanel every = Panel("*700300100夜");
  EXPECT_EQ(every.RRestS, "あと 01分12秒");
  EXPECT_EQ(every.RTimeS, Panel("*600300100夜").RTimeS);
  EXPECT_EQ(every.RTimeE, Panel("*600300100夜").RTimeE);
}

TEST_F(QuestPanelTest, ServerChoiceDecides) {
  // Server 1 is an hour of game time behind: 3 min 36 s more to go.
  EXPECT_EQ(Panel("*222002600釣り", 1).RRestS, "あと 46分48秒");
  for (int32_t server : {2, 3, -1}) {  // no time base; no server
    const TQuestPanel p = Panel("*222002600釣り", server);
    EXPECT_EQ(p.Name, "釣り") << server;
    EXPECT_EQ(p.DTime, "22:00～26:00") << server;
    EXPECT_EQ(p.Week, "地の日のみ") << server;
    EXPECT_EQ(p.RTimeS + p.RRestS + p.RTimeE + p.RRestE, "") << server;
    EXPECT_EQ(p.Dial.Today, -1) << server;
    EXPECT_EQ(p.Dial.NowMinute, -1) << server;
  }
  EXPECT_FALSE(Panel("*222002600釣り", 3).Dial.Active);
}

TEST_F(QuestPanelTest, HeaderRowEmptiesEverything) {
  const TQuestPanel p = QuestPanel(orv, nullptr, 0);
  EXPECT_EQ(p.Name + p.DTime + p.Week + p.RTimeS + p.RRestS + p.RTimeE + p.RRestE, "");
  EXPECT_FALSE(p.Dial.Active);
}

TEST_F(QuestPanelTest, DamagedEntriesShowWhatTheyCan) {
  const TQuestPanel badWeek = Panel("*x06000900名前");
  EXPECT_EQ(badWeek.Name, "名前");
  EXPECT_EQ(badWeek.DTime, "06:00～09:00");
  EXPECT_EQ(badWeek.Week, "");
  EXPECT_EQ(badWeek.RTimeS + badWeek.RTimeE, "");

  const TQuestPanel badStart = Panel("*2a6000900名前");
  EXPECT_EQ(badStart.RTimeS + badStart.RRestS, "");
  EXPECT_EQ(badStart.RRestE, "あと 10時間01分12秒");  // next week's 地の日 09:00
  EXPECT_EQ(badStart.Dial.StartMinute, -1);

  for (const char* text : {"", "*", "*7", "*70600", "*999999999", "*8ab000900x"}) {
    const TQuestPanel p = Panel(text);
    const QImage dial = DrawQuestDial(p.Dial);
    EXPECT_EQ(dial.size(), QSize(120, 120)) << text;
  }
  // Every cut of an entry (also inside a character) and odd bytes at every fixed position.
  const std::string whole = "*722002600夜盗";
  std::vector<std::string> damaged;
  for (size_t n = 0; n <= whole.size(); ++n) damaged.push_back(whole.substr(0, n));
  for (size_t pos = 0; pos < 11; ++pos)
    for (const char* odd : {"x", " ", "-", "９", "\xff", "夜"}) damaged.push_back(whole.substr(0, pos) + odd + whole.substr(pos + 1));
  for (const std::string& text : damaged) {
    const TQuestPanel p = Panel(text);
    EXPECT_EQ(DrawQuestDial(p.Dial).size(), QSize(120, 120)) << text;
    EXPECT_EQ(p.RTimeS.empty(), p.RRestS.empty()) << text;
  }
  // 99:99 is far beyond a day, yet a valid point of the week.
  EXPECT_FALSE(Panel("*799999999x").RRestS.empty());
}

// The dial: sample the colour at an angle (clockwise from the top, degrees) and radius.
QColor Pixel(const QImage& image, double degrees, double radius) {
  const double a = degrees * std::numbers::pi / 180;
  return image.pixelColor(static_cast<int>(std::lround(60 + radius * std::sin(a))),
                          static_cast<int>(std::lround(60 - radius * std::cos(a))));
}

int CountColour(const QImage& image, const QColor& colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == colour;
  return n;
}

const QColor kGrey(200, 200, 200), kYellow(255, 255, 200), kBlue(100, 100, 255), kRed(255, 64, 64);
const QColor kWhite(255, 255, 255);

// The ring sector of weekday i, away from its letter and its line.
QColor Sector(const QImage& image, int i) { return Pixel(image, i * 360.0 / 7 + 10, 56); }
// The range on the inner disc at a game minute.
QColor Range(const QImage& image, int minute) { return Pixel(image, minute / 4.0, 28); }

TEST_F(QuestPanelTest, DialForTodayAndAnotherWeekday) {
  const QImage today = DrawQuestDial(Panel("*212001500闘技場").Dial);  // today is 地の日 (2)
  EXPECT_EQ(Sector(today, 2), kYellow);
  EXPECT_EQ(Sector(today, 3), kWhite);
  EXPECT_EQ(Range(today, 13 * 60 + 30), kYellow);
  EXPECT_EQ(Range(today, 16 * 60 + 30), kWhite);
  EXPECT_GT(CountColour(today, kBlue), 20);
  EXPECT_EQ(Pixel(today, 150, 20), kRed);  // 10:00, the current game time

  const QImage other = DrawQuestDial(Panel("*412001500闘技場").Dial);
  EXPECT_EQ(Sector(other, 4), kGrey);
  EXPECT_EQ(Sector(other, 2), kWhite);
  EXPECT_EQ(Range(other, 13 * 60 + 30), kGrey);

  const QImage every = DrawQuestDial(Panel("*722002600夜").Dial);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(Sector(every, i), i == 2 ? kYellow : kGrey) << i;
  EXPECT_EQ(Range(every, 23 * 60), kYellow);
  EXPECT_EQ(Range(every, 60), kYellow);  // 25:00, after game midnight
  EXPECT_EQ(Range(every, 3 * 60), kWhite);
}

TEST_F(QuestPanelTest, AllDayDialHasNoRangeLines) {
  const QImage allDay = DrawQuestDial(Panel("*206003000一日").Dial);
  EXPECT_EQ(CountColour(allDay, kBlue), 0);
  for (int minute : {180, 540, 900, 1260}) EXPECT_EQ(Range(allDay, minute), kYellow) << minute;
}

TEST_F(QuestPanelTest, DialWithoutEntryOrServerIsTheBareFace) {
  for (const QImage& image : {DrawQuestDial(QuestPanel(orv, nullptr, 0).Dial),
                              DrawQuestDial(Panel("*212001500闘技場", -1).Dial)}) {
    EXPECT_EQ(CountColour(image, kYellow) + CountColour(image, kBlue), 0);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(Sector(image, i), kWhite) << i;
    EXPECT_EQ(Range(image, 180), kWhite);
    EXPECT_EQ(Pixel(image, 0, 37), QColor(Qt::black));  // the hour tick at 0
  }
}

}  // namespace
}  // namespace kw
