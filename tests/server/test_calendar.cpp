// The calendar feed, read by python3-icalendar: the weekly chaos slots as the clock's engine
// has them, the regular and temporary maintenance, and a VTIMEZONE that gives the zone's
// offsets, also for a zone with daylight-saving time.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>

#include "clock/engine/u_orvtime.h"
#include "common/file_io.h"
#include "server/calendar.h"
#include "tests/server/server_fixture.h"

namespace kw::server::test {
namespace {

struct Event {
  std::string start, end, rule, summary, description;
};

struct Reading {
  std::string calendar;
  std::vector<std::array<int, 2>> offsets;  // ours, the zone database's
  std::map<std::string, Event> events;      // by UID
  int status = -1;
};

// The feed as python3-icalendar reads it; the offsets compared are those of the year 2026,
// the fixture's.
Reading Read(const std::string& feed, const kw::test::TempDir& dir) {
  const std::string path = dir.File("feed.ics");
  EXPECT_TRUE(WriteFileAtomically(path, feed, 0644));
  const std::string command =
      "/usr/bin/python3 " KRONWEL_SOURCE "/tests/server/read_calendar.py " + path + " 2026";
  Reading r;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return r;
  char line[4096];
  while (fgets(line, sizeof line, p)) {
    std::istringstream in(line);
    std::string kind;
    in >> kind;
    if (kind == "CALENDAR") {
      std::getline(in, r.calendar);
    } else if (kind == "OFFSET") {
      std::string at;
      int a, b;
      in >> at >> a >> b;
      r.offsets.push_back({a, b});
    } else if (kind == "EVENT") {
      std::string uid, d1, t1, d2, t2;
      Event e;
      in >> uid >> d1 >> t1 >> d2 >> t2 >> e.rule >> e.summary >> e.description;
      e.start = d1 + " " + t1;
      e.end = d2 + " " + t2;
      r.events[uid] = e;
    }
  }
  r.status = pclose(p);
  return r;
}

int64_t Local(const std::string& text) {
  TDateTime t = 0;
  EXPECT_TRUE(ParseIniDateTime(text, t)) << text;
  return ToMs(t);
}

class CalendarTest : public ServerTest {};

TEST_F(CalendarTest, TheWeekAsCalendarProgramsReadIt) {
  Maintenance m;
  m.regularWeekday = 3;
  m.regularTitle = "定期メンテナンス";
  m.slots[1] = {true, AtMs(2026, 12, 24, 0, 0), 9 * 3600, 12 * 3600, "緊急メンテ; 延長あり, 予定"};
  std::string error;
  ASSERT_TRUE(store->SetMaintenance(m, &error)) << error;
  Start();
  auto res = client->Get(kCalendarPath);
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200);
  EXPECT_EQ(res->get_header_value("Content-Type"), "text/calendar; charset=utf-8");
  // Content lines end in CRLF and are folded after 75 octets.
  const std::string& feed = res->body;
  for (size_t at = 0, end; at < feed.size(); at = end + 2) {
    end = feed.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "a line without CRLF at " << at;
    EXPECT_LE(end - at, 75u) << feed.substr(at, end - at);
    EXPECT_EQ(feed.substr(at, end - at).find('\n'), std::string::npos);
  }

  const Reading r = Read(feed, dir);
  ASSERT_EQ(r.status, 0) << feed;
  EXPECT_NE(r.calendar.find("-//Kronwel//orvclockd"), std::string::npos);
  EXPECT_NE(r.calendar.find("PT1H PT1H"), std::string::npos) << r.calendar;  // refresh, TTL
  ASSERT_EQ(r.offsets.size(), 24u);
  for (const auto& o : r.offsets) EXPECT_EQ(o, (std::array<int, 2>{9 * 3600, 9 * 3600}));

  // Each chaos event starts as the engine's slot opens and ends with its battle.
  ManualClock engineClock;
  TOrvTime engine(dir.path(), engineClock);
  int chaos = 0;
  for (const auto& [uid, e] : r.events) {
    if (!uid.starts_with("chaos-")) continue;
    ++chaos;
    EXPECT_EQ(e.rule, "FREQ=WEEKLY") << uid;
    const int64_t start = Local(e.start), end = Local(e.end);
    for (int week : {0, 1, 60}) {  // the rule repeats what the engine repeats
      const int64_t s = start + week * 7 * kMsPerDay, x = end + week * 7 * kMsPerDay;
      EXPECT_EQ(engine.ChaosPhase(FromMs(s - 60000)), 0) << uid;
      EXPECT_EQ(engine.ChaosPhase(FromMs(s)), 1) << uid;
      EXPECT_EQ(engine.ChaosPhase(FromMs(s + 10 * 60000)), 2) << uid;
      EXPECT_EQ(engine.ChaosPhase(FromMs(s + 20 * 60000)), 3) << uid;
      EXPECT_EQ(engine.ChaosPhase(FromMs(x)), 3) << uid;
      EXPECT_EQ(engine.ChaosPhase(FromMs(x + 60000)), 0) << uid;
    }
    EXPECT_NE(e.description.find("奔流解放"), std::string::npos) << e.description;
  }
  EXPECT_EQ(chaos, 6);

  const Event& regular = r.events.at("maintenance-regular@127.0.0.1");
  EXPECT_EQ(regular.rule, "FREQ=WEEKLY");
  EXPECT_EQ(DayOfWeek(FromMs(Local(regular.start))), 3);
  EXPECT_TRUE(regular.start.ends_with("10:00:00"));
  EXPECT_TRUE(regular.end.ends_with("15:00:00"));
  EXPECT_EQ(regular.summary, "定期メンテナンス");
  const Event& slot = r.events.at("maintenance-20261224T090000-2@127.0.0.1");
  EXPECT_EQ(slot.start, "2026/12/24 09:00:00");
  EXPECT_EQ(slot.end, "2026/12/24 12:00:00");
  EXPECT_EQ(slot.rule, "-");
  EXPECT_EQ(slot.summary, "緊急メンテ;_延長あり,_予定");  // escapes read back
  EXPECT_EQ(r.events.size(), 8u);
}

TEST_F(CalendarTest, AZoneWithDaylightSavingTimeHasItsChangesInTheVtimezone) {
  const TimeZone berlin = *TimeZone::Named("Europe/Berlin");
  const std::string feed = CalendarFeed(Maintenance{}, berlin, ToMs(clock.Now()), "clock.example");
  const Reading r = Read(feed, dir);
  ASSERT_EQ(r.status, 0) << feed;
  ASSERT_EQ(r.offsets.size(), 24u);
  int summer = 0;
  for (const auto& o : r.offsets) {
    EXPECT_EQ(o[0], o[1]);
    summer += o[0] == 7200;
  }
  EXPECT_EQ(summer, 14);  // 1 April .. 15 October
  EXPECT_EQ(r.events.count("chaos-sa-1740@clock.example"), 1u);
}

}  // namespace
}  // namespace kw::server::test
