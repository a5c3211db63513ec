// Remote updates over a real socket: credentials, limits per address, clock and user, bans,
// maintenance, and the crowd rules that keep one bad clock from moving a server's game clock.
// Addresses are told through X-Forwarded-For from loopback, the trusted proxy here.
#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "server/crowd.h"
#include "server/pages.h"
#include "tests/server/server_fixture.h"

namespace kw::server::test {
namespace {

// The query the clock sends: the published UpdateParam with every placeholder replaced.
std::string Query(std::map<std::string, std::string> values) {
  std::string q = kUpdateParam;
  for (const auto& [name, value] : values)
    q = std::regex_replace(q, std::regex("<" + name + ">", std::regex::icase), value);
  return q;
}

// The confirmed base of both servers: game Wednesday 12:30 at real 2026/12/11 19:00:00.
const BaseTime kTruth{AtMs(2026, 12, 11, 19, 0, 0), 3, 12, 30};

// A base as a clock reports it: k game minutes after the truth's instant (3.6 real seconds
// each, so the game time is a whole minute), off by offset game minutes.
BaseTime Reported(int k, int offset) {
  const int s = (kTruth.weekday * 1440 + kTruth.hour * 60 + kTruth.minute + k + offset) % 10080;
  return {kTruth.realBaseMs + k * 3600LL, s / 1440, s / 60 % 24, s % 60};
}

std::map<std::string, std::string> Values(const BaseTime& b, int server = 1) {
  const DateTimeParts p = DecodeDateTime(FromMs(b.realBaseMs));
  return {{"SV", std::to_string(server)}, {"MW", std::to_string(b.weekday)},
          {"MH", std::to_string(b.hour)}, {"MN", std::to_string(b.minute)},
          {"RY", std::to_string(p.year)}, {"RM", std::to_string(p.month)},
          {"RD", std::to_string(p.day)},  {"RH", std::to_string(p.hour)},
          {"RN", std::to_string(p.minute)}, {"RS", std::to_string(p.second)},
          {"RMS", std::to_string(p.millisecond)}, {"UPI", "543021"}};
}

class UpdateTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    AddServer("Diana", "DIA");
    AddServer("Pallas", "PAL");
    std::string error;
    for (const char* name : {"Diana", "Pallas"})
      ASSERT_TRUE(store->SetBase(name, kTruth.realBaseMs, kTruth.weekday, kTruth.hour,
                                 kTruth.minute, kTruth.realBaseMs, &error)) << error;
    ASSERT_TRUE(store->AddUser("clock", "shared", &error)) << error;
    ASSERT_TRUE(store->AddUser("keeper", "trusted", &error, true)) << error;
  }
  void StartWith(UpdateRules rules = {}) {
    ServerOptions options;
    rules.trustedProxies = {"127.0.0.1"};
    options.updates = rules;
    options.changed = [this] { ++changes; };
    Start(options);
  }
  httplib::Result Send(const std::map<std::string, std::string>& values,
                       const std::string& address = "198.51.100.1",
                       const std::string& user = "clock", const std::string& pass = "shared") {
    httplib::Headers h{{"X-Forwarded-For", "10.9.9.9, " + address}};
    if (!user.empty()) client->set_basic_auth(user, pass);
    return client->Get(std::string(kUpdatePath) + "?" + Query(values), h);
  }
  // A clock's report of a base from an address.
  int Report(const BaseTime& b, const std::string& address, const std::string& clockId,
             const std::string& user = "clock", const std::string& pass = "shared") {
    auto v = Values(b);
    v["UPI"] = clockId;
    auto res = Send(v, address, user, pass);
    return res ? res->status : -1;
  }
  BaseTime Published(int server = 1) {
    const GameServer s = store->Servers()[server];
    return {s.realBaseMs, s.weekday, s.hour, s.minute};
  }
  int changes = 0;
};

TEST_F(UpdateTest, AnAgreeingReportIsTakenAndRecorded) {
  StartWith();
  const BaseTime b = Reported(100, 2);  // two game minutes off: within the tolerance
  auto res = Send(Values(b));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->body, "OK\r\n");
  EXPECT_EQ(Published(), b);
  EXPECT_EQ(store->Servers()[1].realLastMs, ToMs(clock.Now()));  // adjusted now
  EXPECT_EQ(Published(0), kTruth);
  EXPECT_EQ(changes, 1);
  const auto reports = store->Reports("", 10);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].outcome, "accepted");
  EXPECT_EQ(reports[0].address, "198.51.100.1");  // the proxy's last entry, not the first
  EXPECT_EQ(reports[0].clock, "543021");
  EXPECT_EQ(reports[0].server, "Pallas");
}

TEST_F(UpdateTest, RefusedUpdatesChangeNothingAndHaveNoBody) {
  UpdateRules rules;
  rules.perClock = rules.perAddress = 100;
  StartWith(rules);
  const struct {
    const char* field;
    const char* value;
  } bad[] = {
      {"SV", "2"}, {"SV", "-1"}, {"MW", "7"}, {"MH", "24"}, {"MN", "60"}, {"RM", "13"},
      {"RD", "32"}, {"RH", "24"}, {"RMS", "1000"}, {"RMS", "x"}, {"SV", ""}, {"MH", "1.5"},
      {"RD", "12"},                // tomorrow: a base in the future
      {"RY", "2025"},              // a year ago: older than a week
      {"UPI", ""}, {"UPI", "a b"},  // no clock id to count by
  };
  int n = 0;
  for (const auto& c : bad) {
    auto values = Values(Reported(10, 0));
    values[c.field] = c.value;
    auto res = Send(values, "198.51.100." + std::to_string(++n));
    ASSERT_TRUE(res) << c.field;
    EXPECT_EQ(res->status, 400) << c.field << "=" << c.value;
    EXPECT_TRUE(res->body.empty()) << c.field << "=" << c.value;
  }
  EXPECT_EQ(Published(), kTruth);
  EXPECT_EQ(store->CountReports("refused"), static_cast<int>(std::size(bad)));
  EXPECT_EQ(changes, 0);
}

// Missing credentials are the usual challenge; wrong ones are recorded, and an address that
// fails too often is refused for ten minutes, even with the right password.
TEST_F(UpdateTest, FailedLoginsAreLimitedPerAddressAndRecorded) {
  StartWith();
  httplib::Client anonymous("127.0.0.1", port);
  EXPECT_EQ(anonymous.Get(std::string(kUpdatePath) + "?" + Query(Values(Reported(1, 0))))->status, 401);
  EXPECT_EQ(store->CountReports(), 0);

  for (int i = 0; i < 5; ++i) EXPECT_EQ(Report(Reported(1, 0), "203.0.113.7", "c1", "clock", "guess"), 401);
  EXPECT_EQ(Report(Reported(1, 0), "203.0.113.7", "c1"), 429);
  EXPECT_EQ(Report(Reported(1, 0), "203.0.113.8", "c1"), 200);  // another address is not held up
  EXPECT_EQ(store->CountReports("refused"), 5);
  clock.AdvanceMs(10 * 60000 + 1);
  EXPECT_EQ(Report(Reported(2, 0), "203.0.113.7", "c2"), 200);
}

TEST_F(UpdateTest, RequestsAreLimitedPerAddressPerClockAndPerUser) {
  UpdateRules rules;
  rules.perAddress = 3;
  rules.perClock = 2;
  rules.perUser = 5;
  StartWith(rules);
  // A request refused by one limit still counts against the limits checked before it.
  const struct {
    const char* address;
    const char* clock;
    int status;
  } steps[] = {
      {"192.0.2.1", "a", 200}, {"192.0.2.1", "a", 200}, {"192.0.2.1", "b", 200},
      {"192.0.2.1", "c", 429},  // the address's fourth in a minute
      {"192.0.2.2", "a", 429},  // the clock's third
      {"192.0.2.3", "d", 200}, {"192.0.2.4", "e", 200},
      {"192.0.2.5", "f", 429},  // the user's sixth: every clock shares the credentials
  };
  int k = 0;
  for (const auto& s : steps)
    EXPECT_EQ(Report(Reported(++k, 0), s.address, s.clock), s.status) << s.address << " " << s.clock;
  // A flood is written down once per source and window.
  EXPECT_EQ(store->CountReports("refused"), 3);
  clock.AdvanceMs(60001);
  EXPECT_EQ(Report(Reported(++k, 0), "192.0.2.5", "f"), 200);
}

// Report sequences against the crowd rules (tolerance 5 game minutes, 2 agreeing clocks).
// Each report: its source, how far off the truth it is, and what becomes of it; the base the
// clocks then read is the truth moved by `published` game minutes.
TEST_F(UpdateTest, LargeMovesArePublishedOnlyWhenDistinctClocksAgree) {
  StartWith();
  struct Step {
    const char* user;
    const char* address;
    const char* clock;
    int offset;  // game minutes off the truth
    const char* outcome;
  };
  const struct {
    const char* name;
    std::vector<Step> steps;
    int published;  // game minutes the published base is off the truth at the end
  } cases[] = {
      {"small correction", {{"clock", "a1", "c1", 4, "accepted"}}, 4},
      {"one bad clock", {{"clock", "a1", "c1", 60, "held"}}, 0},
      {"the same clock again", {{"clock", "a1", "c1", 60, "held"}, {"clock", "a1", "c1", 60, "held"}}, 0},
      {"two clocks at one address",
       {{"clock", "a1", "c1", 60, "held"}, {"clock", "a1", "c2", 60, "held"}}, 0},
      {"one clock from two addresses",
       {{"clock", "a1", "c1", 60, "held"}, {"clock", "a2", "c1", 60, "held"}}, 0},
      {"two clocks that disagree",
       {{"clock", "a1", "c1", 60, "held"}, {"clock", "a2", "c2", 70, "held"}}, 0},
      {"two clocks that agree",
       {{"clock", "a1", "c1", 60, "held"}, {"clock", "a2", "c2", 63, "published"}}, 63},
      {"a trusted user", {{"keeper", "a1", "c1", 60, "published"}}, 60},
      {"small steps cannot walk away",
       {{"clock", "a1", "c1", 4, "accepted"}, {"clock", "a1", "c1", 8, "held"}}, 4},
      {"after agreement the new base is confirmed",
       {{"clock", "a1", "c1", 60, "held"}, {"clock", "a2", "c2", 60, "published"},
        {"clock", "a3", "c3", 62, "accepted"}, {"clock", "a3", "c3", 0, "held"}}, 62},
  };
  int k = 0;
  for (const auto& c : cases) {
    std::string error;
    ASSERT_TRUE(store->SetBase("Pallas", kTruth.realBaseMs, kTruth.weekday, kTruth.hour,
                               kTruth.minute, kTruth.realBaseMs, &error)) << error;
    clock.AdvanceMs(2 * 3600000);  // earlier cases' held reports have expired, limits reset
    for (const Step& s : c.steps) {
      const BaseTime b = Reported(++k, s.offset);
      const int status = Report(b, std::string("198.51.100.") + (s.address + 1), s.clock, s.user,
                                s.user == std::string("keeper") ? "trusted" : "shared");
      EXPECT_EQ(status, 200) << c.name;
      const auto last = store->Reports("Pallas", 1);
      ASSERT_EQ(last.size(), 1u);
      EXPECT_EQ(last[0].outcome, s.outcome) << c.name << ": " << last[0].reason;
    }
    // Within a game second: the arithmetic counts whole real milliseconds.
    EXPECT_LE(GameDistance(Published(), Reported(0, c.published), ToMs(clock.Now())), 1) << c.name;
  }
  // A held report answers with a body too: the clock shows no failure for it.
  clock.AdvanceMs(2 * 3600000);
  auto held = Send(Values(Reported(++k, 90)), "198.51.100.77");
  EXPECT_EQ(held->body, "HELD\r\n");
}

TEST_F(UpdateTest, BannedSourcesAreRefusedAndTheirHeldReportsDoNotCount) {
  StartWith();
  EXPECT_EQ(Report(Reported(1, 60), "192.0.2.10", "bad1"), 200);  // held
  std::string error;
  ASSERT_TRUE(store->Ban("bad1", ToMs(clock.Now()), &error)) << error;
  ASSERT_TRUE(store->Ban("192.0.2.11", ToMs(clock.Now()), &error)) << error;
  EXPECT_EQ(Report(Reported(2, 60), "192.0.2.10", "bad1"), 403);
  EXPECT_EQ(Report(Reported(2, 60), "192.0.2.11", "other"), 403);
  EXPECT_EQ(Report(Reported(3, 60), "192.0.2.12", "good"), 200);
  EXPECT_EQ(store->Reports("Pallas", 1)[0].outcome, "held");  // bad1's report is not counted
  EXPECT_EQ(Published(), kTruth);
  ASSERT_TRUE(store->Unban("bad1", &error)) << error;
  EXPECT_FALSE(store->Unban("bad1", &error));
}

TEST_F(UpdateTest, RevertGoesBackOneBaseAtATime) {
  StartWith();
  const BaseTime first = Reported(5, 60), second = Reported(6, 120);
  EXPECT_EQ(Report(first, "192.0.2.1", "k", "keeper", "trusted"), 200);
  EXPECT_EQ(Report(second, "192.0.2.1", "k", "keeper", "trusted"), 200);
  EXPECT_EQ(Published(), second);
  std::string error;
  ASSERT_TRUE(store->Revert("pallas", ToMs(clock.Now()), &error)) << error;
  EXPECT_EQ(Published(), first);
  ASSERT_TRUE(store->Revert("Pallas", ToMs(clock.Now()), &error)) << error;
  EXPECT_EQ(Published(), kTruth);
  // The reverted base is the confirmed one again: a report near it is taken.
  EXPECT_EQ(Report(Reported(7, 1), "192.0.2.2", "c"), 200);
  EXPECT_EQ(store->Reports("Pallas", 1)[0].outcome, "accepted");
}

// The game clock does not run during maintenance: reports made then, or of an instant then,
// are refused, and the clock is told when to try again.
TEST_F(UpdateTest, UpdatesDuringMaintenanceAreRefused) {
  Maintenance m;
  m.regularWeekday = 6;  // Friday, today
  m.regularStartSec = 18 * 3600 + 30 * 60;
  m.regularEndSec = 19 * 3600 + 30 * 60;
  m.slots[4] = {true, AtMs(2026, 12, 11, 0, 0), 19 * 3600 + 55 * 60, 20 * 3600 + 10 * 60, "臨時"};
  std::string error;
  ASSERT_TRUE(store->SetMaintenance(m, &error)) << error;
  StartWith();
  auto res = Send(Values(Reported(10, 0)));  // now, 20:00, lies in slot 5
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 503);
  EXPECT_TRUE(res->body.empty());
  EXPECT_EQ(res->get_header_value("Retry-After"), "600");
  clock.AdvanceMs(15 * 60000);  // 20:15: over
  EXPECT_EQ(Send(Values(Reported(10, 0)), "192.0.2.5")->status, 503);   // 19:00:36: regular
  EXPECT_EQ(Send(Values(Reported(600, 0)), "192.0.2.6")->status, 200);  // 19:36: open
  EXPECT_EQ(store->CountReports("refused"), 2);
}

}  // namespace
}  // namespace kw::server::test
