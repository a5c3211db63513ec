/*
 * Runs the command-line entry RunCli in-process against a database in a temporary folder, with a
 * manual clock so every stamp a command writes is known in advance. Each test issues commands
 * through Run, then opens the same database file with Store::Open and checks what the commands
 * left there; some tests also write through the store and read the result back through the command
 * line. The tests cover the admin commands, the exit codes and messages for mistakes, the update
 * log with bans and revert, and the demo set written out as a program folder that the clock's
 * engine reads.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "clock/engine/u_orvtime.h"
#include "server/cli.h"
#include "tests/server/server_fixture.h"

namespace kw::server::test {
namespace {

// A plain test, not ServerTest: no server runs, so only the command line and the database file are
// involved.
class CliTest : public ::testing::Test {
 protected:
  // Puts --db with this test's database path in front of the arguments, so every command targets
  // the same file. It clears out and err so each call's output can be checked on its own, and
  // passes &clock so any command that stamps a time uses the manual clock.
  int Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--db", dir.File("orvclockd.db")});
    out.str("");
    err.str("");
    return RunCli(args, out, err, &clock);
  }
  kw::test::TempDir dir;
  // The clock stands at 2026/12/11 20:00, a little after the base given to set-base below, so
  // realLastMs can be checked exactly.
  ManualClock clock{FromMs(AtMs(2026, 12, 11, 20, 0))};
  std::ostringstream out, err;
};

TEST_F(CliTest, AdminCommandsChangeTheDatabase) {
  ASSERT_EQ(Run({"init"}), 0) << err.str();
  ASSERT_EQ(Run({"add-server", "Diana", "DIA"}), 0) << err.str();
  // The arguments after the date are weekday, hour and minute; the tuple check below expects 3, 12
  // and 30 in that order.
  ASSERT_EQ(Run({"set-base", "Diana", "2026/12/11 19:58:07.420", "3", "12", "30"}), 0) << err.str();
  // The three numbers land in state, column3 and column4.
  ASSERT_EQ(Run({"set-status", "Diana", "1", "5", "6"}), 0) << err.str();
  ASSERT_EQ(Run({"set-maintenance", "regular", "4", "09:00:00", "13:00:00", "定期"}), 0) << err.str();
  // Slot 10 on the command line is checked as slots[9]: the command counts slots from one.
  ASSERT_EQ(Run({"set-maintenance", "slot", "10", "2026/12/24", "01:00:00", "02:00:00", "臨時"}), 0)
      << err.str();
  ASSERT_EQ(Run({"set-maintenance", "sntp", "a.example", "b.example", "900"}), 0) << err.str();
  ASSERT_EQ(Run({"publish-version", "3.1.0.7", "2026/12/01", "http://x/", "http://x/setup"}), 0)
      << err.str();
  ASSERT_EQ(Run({"add-user", "alice", "secret"}), 0) << err.str();

  std::string error;
  // Opened after the commands have run, so it sees only what they wrote to the file.
  auto store = Store::Open(dir.File("orvclockd.db"), &error);
  ASSERT_TRUE(store) << error;
  const GameServer s = store->Servers().at(0);
  EXPECT_EQ(s.realBaseMs, AtMs(2026, 12, 11, 19, 58, 7, 420));
  // set-base records the moment it ran, taken from the manual clock, as the server's last real
  // time.
  EXPECT_EQ(s.realLastMs, ToMs(clock.Now()));
  EXPECT_EQ(std::tuple(s.weekday, s.hour, s.minute, s.state, s.column3, s.column4),
            std::tuple(3, 12, 30, 1, 5, 6));
  const Maintenance m = store->GetMaintenance();
  EXPECT_EQ(std::tuple(m.regularWeekday, m.regularStartSec, m.regularTitle), std::tuple(4, 9 * 3600, std::string("定期")));
  EXPECT_TRUE(m.slots[9].set);
  EXPECT_EQ(m.slots[9].dateMs, AtMs(2026, 12, 24, 0, 0));
  EXPECT_EQ(m.sntp2, "b.example");
  EXPECT_EQ(store->GetVersion()->v, (std::array<int, 4>{3, 1, 0, 7}));
  EXPECT_EQ(store->GetVersion()->installer, "http://x/setup");
  EXPECT_TRUE(store->CheckUser("alice", "secret"));

  // The store opened earlier is expected to see this change, so GetMaintenance reads the database
  // rather than a copy held at opening.
  ASSERT_EQ(Run({"set-maintenance", "clear-slot", "10"}), 0) << err.str();
  EXPECT_FALSE(store->GetMaintenance().slots[9].set);

  // "diana" finds Diana, so the name lookup ignores case; the marker is kept through the rename.
  ASSERT_EQ(Run({"rename-server", "diana", "Diane"}), 0) << err.str();
  EXPECT_EQ(store->Servers().at(0).name, "Diane");
  EXPECT_EQ(store->Servers().at(0).marker, "DIA");
  ASSERT_EQ(Run({"add-server", "Pallas", "PAL"}), 0) << err.str();
  // Renaming to a name another server has is refused, and Pallas keeps its name, as checked two
  // lines down.
  EXPECT_NE(Run({"rename-server", "Pallas", "Diane"}), 0);   // taken
  EXPECT_NE(Run({"rename-server", "Nobody", "Someone"}), 0);  // no such server
  EXPECT_EQ(store->Servers().at(1).name, "Pallas");
}

TEST_F(CliTest, BadCommandsFailWithoutChanges) {
  ASSERT_EQ(Run({"add-server", "Diana", "DIA"}), 0);
  // Each case expects its exit code and a message on err. 2 comes with an unknown command, too few
  // arguments or a value that cannot be read; 1 comes with a marker clash, an unknown server, a
  // user name with a colon and weekdays 7 and 8. After all of them the database is checked for any
  // leftover change.
  const struct {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"frobnicate"}, 2},
      {{"add-server", "OnlyName"}, 2},
      {{"add-server", "Dup", "DI"}, 1},  // marker clash
      {{"set-base", "Diana", "2026/13/01 00:00:00", "0", "0", "0"}, 2},
      {{"set-base", "Diana", "2026/12/01 00:00:00", "7", "0", "0"}, 1},
      {{"set-base", "Nobody", "2026/12/01 00:00:00", "0", "0", "0"}, 1},
      {{"set-status", "Diana", "x"}, 2},
      {{"set-maintenance", "slot", "11", "2026/12/24", "01:00:00", "02:00:00", "t"}, 2},
      {{"set-maintenance", "regular", "4", "25:00:00", "13:00:00", "t"}, 2},
      {{"set-maintenance", "regular", "8", "09:00:00", "13:00:00", "t"}, 1},
      {{"publish-version", "3.1.0", "2026/12/01", "u"}, 2},
      {{"add-user", "a:b", "pw"}, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.args), c.status) << c.args[0];
    EXPECT_FALSE(err.str().empty()) << c.args[0];
  }
  std::ostringstream o, e;
  // Without --db the command is refused with 2 before any database is touched.
  EXPECT_EQ(RunCli({"init"}, o, e, &clock), 2);  // no --db

  std::string error;
  auto store = Store::Open(dir.File("orvclockd.db"), &error);
  // Only the setup's server is left, still without a base. Weekday 3 is the value left when none
  // of the set-maintenance cases took effect.
  ASSERT_EQ(store->Servers().size(), 1u);
  EXPECT_FALSE(store->Servers()[0].hasBase);
  EXPECT_EQ(store->GetMaintenance().regularWeekday, 3);
}

TEST_F(CliTest, HelpAndTheOperatorsMistakesAreToldPlainly) {
  std::ostringstream o, e;
  // --help succeeds, writes its usage to out and nothing to err.
  EXPECT_EQ(RunCli({"--help"}, o, e, &clock), 0);
  EXPECT_NE(o.str().find("usage: orvclockd"), std::string::npos);
  EXPECT_TRUE(e.str().empty());

  const struct {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      // The configuration would send every clock to an address none can reach.
      {{"serve", "--listen", "0.0.0.0", "--port", "0"}, 2, "needs --public-url"},
      {{"serve", "--listen", "::", "--port", "0"}, 2, "needs --public-url"},
      {{"serve", "--port", "0", "--tz", "Mars/Olympus"}, 2, "unknown time zone"},
      {{"serve", "--port", "0", "--update-user", "u"}, 2, "go together"},
      {{"serve", "--port", "0", "--agree", "0"}, 2, "--agree"},
      {{"serve", "--port", "0", "--access-log", "/nonexistent/dir/log"}, 1, "/nonexistent/dir/log"},
      {{"revert", "Nobody"}, 1, "no server named"},
      {{"unban", "1.2.3.4"}, 1, "not banned"},
  };
  // Each case expects its exit code and a fragment of the message on err. A failure to open the
  // access log names the path that could not be opened.
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.args), c.status) << c.args[0] << " " << c.args[1];
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
  }
}

// What remote updates became, newest first, and the bans, as the operator reads them.
TEST_F(CliTest, UpdatesBansAndRevertFromTheCommandLine) {
  ASSERT_EQ(Run({"add-server", "Diana", "DIA"}), 0) << err.str();
  // --trusted marks the user as trusted, which the store reports through IsTrusted.
  ASSERT_EQ(Run({"add-user", "keeper", "pw", "--trusted"}), 0) << err.str();
  std::string error;
  auto store = Store::Open(dir.File("orvclockd.db"), &error);
  ASSERT_TRUE(store) << error;
  EXPECT_TRUE(store->IsTrusted("keeper"));
  // The report goes straight to the store, with no server. Judged for a trusted user it is
  // published; the same report is then logged again as refused with a reason.
  Report r;
  r.atMs = ToMs(clock.Now());
  r.user = "keeper";
  r.address = "203.0.113.9";
  r.clock = "543021";
  r.hasBase = true;
  r.base = {AtMs(2026, 12, 11, 19, 58, 7, 420), 3, 12, 30};
  EXPECT_EQ(store->Judge(r, 0, true, CrowdRules{}, r.atMs).outcome, "published");
  r.reason = "rate limit per clock";
  store->AddRefused(r);
  // --server takes the name in any case. The refused entry, added last, is listed first.
  ASSERT_EQ(Run({"updates", "--server", "diana"}), 0) << err.str();
  const auto lines = Lines(out.str());
  ASSERT_EQ(lines.size(), 2u) << out.str();
  EXPECT_NE(lines[0].find("refused"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("(rate limit per clock)"), std::string::npos) << lines[0];
  // The base is printed with its date, the weekday as the day name 水の日 for weekday 3, and the
  // time; the trusted user's publish is marked as such.
  EXPECT_NE(lines[1].find("Diana  published  keeper  203.0.113.9  clock 543021  base "
                          "2026/12/11 19:58:07.420 水の日 12:30  (trusted user)"),
            std::string::npos)
      << lines[1];
  // --limit 1 keeps only the newest entry.
  ASSERT_EQ(Run({"updates", "--limit", "1"}), 0);
  EXPECT_EQ(Lines(out.str()).size(), 1u);

  ASSERT_EQ(Run({"ban", "203.0.113.9"}), 0) << err.str();
  // ban takes an address or a clock number alike; bans lists them one per line in the order they
  // were added.
  ASSERT_EQ(Run({"ban", "543021"}), 0) << err.str();
  ASSERT_EQ(Run({"bans"}), 0);
  EXPECT_EQ(out.str(), "203.0.113.9\n543021\n");
  // A ban on the address alone is enough for IsBanned, whatever the clock number ("x" here).
  EXPECT_TRUE(store->IsBanned("203.0.113.9", "x"));

  ASSERT_EQ(Run({"revert", "Diana"}), 0) << err.str();
  EXPECT_FALSE(store->Servers()[0].hasBase);  // back to no base at all
  // After the first revert there is no base left to revert, so the second one exits 1.
  EXPECT_EQ(Run({"revert", "Diana"}), 1);
}

// The demo set makes a program folder the clock reads as three servers with the default
// signature, pointing at the demo server; filling it again keeps what is there.
TEST_F(CliTest, DemoSetAndProgramFolder) {
  std::string error;
  auto store = Store::Open(dir.File("demo.db"), &error);
  ASSERT_TRUE(store) << error;
  // now is 20:00:00.345. The servers' base is expected at now - 345, that is 20:00:00.000.
  const int64_t now = ToMs(clock.Now()) + 345;
  ASSERT_TRUE(FillDemo(*store, now, &error)) << error;
  // Elmo's state is set to 0 between the two fills, and the checks below expect it to stay 0 after
  // the second fill.
  ASSERT_TRUE(store->SetStatus("Elmo", 0, 0, 0, &error)) << error;
  ASSERT_TRUE(FillDemo(*store, now + 1000, &error)) << error;
  const auto servers = store->Servers();
  ASSERT_EQ(servers.size(), 3u);
  EXPECT_EQ(servers[2].state, 0);
  // The second fill, 1000 ms later, leaves each base at the first fill's value: filling again
  // keeps what is there.
  for (const auto& s : servers) EXPECT_EQ(s.realBaseMs, now - 345) << s.name;
  EXPECT_TRUE(store->CheckUser("demo", "demo"));
  EXPECT_TRUE(store->GetVersion().has_value());

  // The base URL, update user and update password that the written files point the clock at.
  PublishOptions publish{"http://127.0.0.1:4321", "demo", "demo"};
  const std::string folder = dir.File("kronwel");
  ASSERT_TRUE(WriteProgramFolder(folder, MakeConfigSet(servers, publish), &error)) << error;
  TOrvTime engine(folder, clock);
  EXPECT_EQ(engine.ServerSignature(), "DPE");
  // The folder's server table is read as written: the engine reports no change to it.
  EXPECT_FALSE(engine.ServerTableChanged);
  EXPECT_EQ(engine.SyncURL[0], "http://127.0.0.1:4321/sync.html");
  EXPECT_TRUE(std::filesystem::exists(folder + "/urllist.cfg"));
  EXPECT_TRUE(std::filesystem::exists(folder + "/mrlist.cfg"));
}

}  // namespace
}  // namespace kw::server::test
