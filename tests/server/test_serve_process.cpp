// The real orvclockd as an operator starts it: on a UTC host serving players in Japan time,
// with the remote-update user given on the command line and an access log.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdio>
#include <regex>
#include <thread>

#include "common/file_io.h"
#include "server/store.h"
#include "server/time_zone.h"
#include "tests/server/orvclockd_process.h"
#include "tests/server/server_fixture.h"

namespace kw::server::test {
namespace {

TEST(ServeProcess, AUtcHostServesJapanTimeWithItsUpdateUserAndAnAccessLog) {
  kw::test::TempDir dir;
  const std::string db = dir.File("orvclockd.db"), log = dir.File("access.log");
  const TimeZone tokyo = *TimeZone::Named("Asia/Tokyo");
  ASSERT_EQ(RunOrvclockd({"--db", db, "add-server", "Diana", "DIA"}), 0);
  // Its base twenty seconds ago in Japan.
  ASSERT_EQ(RunOrvclockd({"--db", db, "set-base", "Diana",
                          FormatIniDateTime(FromMs(tokyo.LocalMs(UnixMsNow()) - 20000)), "3",
                          "12", "30"}),
            0);
  OrvclockdProcess server({"--db", db, "serve", "--port", "0", "--tz", "Asia/Tokyo",
                           "--update-user", "keeper", "--update-pass", "pw", "--access-log", log},
                          {"TZ=UTC"});
  ASSERT_GT(server.port(), 0) << server.firstLine();
  EXPECT_NE(server.firstLine().find("(time zone Asia/Tokyo;"), std::string::npos) << server.firstLine();
  httplib::Client http("127.0.0.1", server.port());

  // The status file's production time is Japan's now, nine hours ahead of the host's.
  const int64_t japanNow = tokyo.LocalMs(UnixMsNow());
  auto status = http.Get("/status.txt");
  ASSERT_TRUE(status && status->status == 200);
  TDateTime produced;
  ASSERT_TRUE(ParseIniDateTime(Lines(status->body)[0], produced)) << status->body;
  EXPECT_LT(std::llabs(ToMs(produced) - japanNow), 5000) << status->body;

  // A base the player read off a clock in Japan ten seconds ago, near the stored one: in range
  // for this server (a host-zone server would take it for nine hours in the future), sent
  // with the credentials the command line created, and published.
  const DateTimeParts p = DecodeDateTime(FromMs(japanNow - 10000));
  char query[200];
  std::snprintf(query, sizeof query,
                "/update?sv=0&mw=3&mh=12&mn=30&ry=%d&rm=%d&rd=%d&rh=%d&rn=%d&rs=%d&rms=0&upi=77",
                p.year, p.month, p.day, p.hour, p.minute, p.second);
  http.set_basic_auth("keeper", "pw");
  auto res = http.Get(query);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_NE(http.Get("/sync.html")->body.find("DIA 123003"), std::string::npos);

  // One common-log-format line per request, stamped in the zone.
  std::string lines;
  for (int i = 0; i < 100 && std::count(lines.begin(), lines.end(), '\n') < 3; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ReadWholeFile(log, lines);
  }
  const auto logged = Lines(lines);
  ASSERT_EQ(logged.size(), 3u) << lines;
  const std::regex clf(R"(127\.0\.0\.1 - (-|keeper) \[\d\d/[A-Z][a-z]{2}/\d{4}:\d\d:\d\d:\d\d \+0900\] "GET (\S+) HTTP/1\.1" (\d{3}) (\d+|-))");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(logged[1], m, clf)) << logged[1];
  EXPECT_EQ(m[1], "keeper");
  EXPECT_EQ(m[2], std::string(query));
  EXPECT_EQ(m[3], "200");
  ASSERT_TRUE(std::regex_match(logged[0], m, clf)) << logged[0];
  EXPECT_EQ(m[4], std::to_string(status->body.size()));

  const int stopped = server.Stop(SIGTERM, std::chrono::seconds(10));
  EXPECT_TRUE(WIFEXITED(stopped) && WEXITSTATUS(stopped) == 0) << stopped;
}

// Without --tz the host's zone is used, and the start-up line names it.
TEST(ServeProcess, WithoutAZoneTheHostsIsNamed) {
  kw::test::TempDir dir;
  OrvclockdProcess server({"--db", dir.File("orvclockd.db"), "serve", "--port", "0"},
                          {"TZ=America/New_York"});
  ASSERT_GT(server.port(), 0) << server.firstLine();
  EXPECT_NE(server.firstLine().find("(time zone America/New_York;"), std::string::npos)
      << server.firstLine();
}

// Local times around the changes of a zone with daylight-saving time.
TEST(ServeProcess, LocalTimesOfAZoneWithDaylightSavingTime) {
  const TimeZone berlin = *TimeZone::Named("Europe/Berlin");
  EXPECT_FALSE(TimeZone::Named("Mars/Olympus_Mons"));
  const struct {
    int mo, d, h, mi;
    int offsetHours;  // in force at that local time
  } cases[] = {
      {1, 15, 12, 0, 1}, {7, 15, 12, 0, 2},
      {3, 29, 1, 59, 1},    // just before the clocks go forward
      {3, 29, 3, 0, 2},     // just after
      {10, 25, 2, 30, 2},   // the repeated hour: its first pass counts
      {10, 25, 3, 30, 1},
  };
  for (const auto& c : cases) {
    const int64_t local = AtMs(2026, c.mo, c.d, c.h, c.mi);
    const int64_t unix = berlin.UnixMs(local);
    EXPECT_EQ(berlin.OffsetSeconds(unix), c.offsetHours * 3600) << c.mo << "/" << c.d << " " << c.h;
    EXPECT_EQ(berlin.LocalMs(unix), local) << c.mo << "/" << c.d << " " << c.h;
  }
  const auto changes = berlin.Transitions(berlin.UnixMs(AtMs(2026, 1, 1, 0, 0)),
                                          berlin.UnixMs(AtMs(2027, 1, 1, 0, 0)));
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_TRUE(changes[0].daylight);
  EXPECT_EQ(changes[0].abbreviation, "CEST");
  EXPECT_EQ(std::pair(changes[1].offsetBefore, changes[1].offsetAfter), std::pair(7200, 3600));
}

}  // namespace
}  // namespace kw::server::test
