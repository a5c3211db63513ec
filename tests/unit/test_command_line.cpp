// orvtime's command line: its exit statuses, and --watch, which writes anew at every game
// minute of any server, on a clock the test moves.
#include "orvtime/command_line.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/test_support.h"

namespace kw {
namespace {

using test::At;

class CommandLineTest : public ::testing::Test {
 protected:
  CommandLineTest() {
    test::WriteWindowsFile(dir.File("httpctrl.cfg"),
                           "[ServerInfo]\nServers=2\n[ServerInfo1]\nServerName=Diana\nHTMLHead3=D\n"
                           "[ServerInfo2]\nServerName=Pola\nHTMLHead3=P\n");
    env.kronwelHome = dir.path();
  }
  // Diana's base: 天の日 00:00 at 2026/12/11 12:00; Pola's too when both.
  void CacheBases(bool both) {
    std::string ini = "[OrvTimeSystemCache]\n";
    for (int i = 0; i < (both ? 2 : 1); ++i) {
      const std::string n = std::to_string(i);
      ini += "RealBaseY" + n + "=2026\nRealBaseM" + n + "=12\nRealBaseD" + n + "=11\nRealBaseH" + n + "=12\nRealBaseN" + n +
             "=0\nRealBaseS" + n + "=0\nRealBaseMS" + n + "=0\n";
    }
    test::WriteWindowsFile(dir.File("kronwel.ini"), ini);
  }
  int Run(std::vector<std::string> args) {
    out.str({}), err.str({});
    OrvtimeOptions options;
    std::string error;
    if (!ParseOrvtimeArgs(args, options, error)) return -1;
    return RunOrvtime(options, env, clock, out, err, [this](int64_t ms) {
      sleeps.push_back(ms);
      clock.AdvanceMs(ms);
      if (sleeps.size() == 3) out.setstate(std::ios::badbit);  // the reader went away
    });
  }

  test::TempDir dir;
  ProgramFolderEnv env;
  ManualClock clock{At(2026, 12, 11, 12, 0, 0, 100)};
  std::ostringstream out, err;
  std::vector<int64_t> sleeps;
};

TEST_F(CommandLineTest, ExitStatuses) {
  CacheBases(false);
  EXPECT_EQ(Run({}), kExitNoBase);
  EXPECT_EQ(out.str(), "Diana 天の日 00:00\nPola no cached time base\n");
  EXPECT_EQ(Run({"--server", "Diana"}), kExitShown);
  EXPECT_EQ(Run({"--json", "--server=Pola"}), kExitNoBase);
  EXPECT_EQ(Run({"--server", "Eris"}), kExitUsage);
  EXPECT_EQ(err.str(), "orvtime: there is no server Eris (the servers: Diana, Pola)\n");
  EXPECT_EQ(Run({"--server"}), -1);
  EXPECT_EQ(Run({"--verbose"}), -1);
  EXPECT_EQ(Run({"--help"}), kExitShown);
  EXPECT_EQ(out.str(), kOrvtimeUsage);

  std::filesystem::remove(dir.File("httpctrl.cfg"));
  EXPECT_EQ(Run({}), kExitNoServerTable);
  EXPECT_NE(err.str().find("no httpctrl.cfg"), std::string::npos);
  env.kronwelHome = dir.File("gone");
  EXPECT_EQ(Run({}), kExitNoFolder);
  EXPECT_FALSE(std::filesystem::exists(dir.File("gone")));
}

// One game minute lasts 3.6 real seconds; with both servers on the same base every wake-up
// finds the next minute, and the reader's going away ends the watch.
TEST_F(CommandLineTest, WatchWritesAtEveryGameMinute) {
  CacheBases(true);
  EXPECT_EQ(Run({"--watch", "--server", "Pola"}), kExitShown);
  EXPECT_EQ(out.str(), "Pola 天の日 00:00\nPola 天の日 00:01\nPola 天の日 00:02\n");
  // Each wake-up within a game second (60 ms) after the minute changed.
  ASSERT_EQ(sleeps.size(), 3u);
  EXPECT_GE(sleeps[0], 3500);
  EXPECT_LE(sleeps[0], 3500 + 80);
  EXPECT_GE(sleeps[1], 3540);
  EXPECT_LE(sleeps[1], 3600 + 80);

  // A server that is not there is said once, and nothing else is written meanwhile.
  sleeps.clear();
  EXPECT_EQ(Run({"--watch", "--server", "Eris"}), kExitShown);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), "orvtime: there is no server Eris (the servers: Diana, Pola)\n");
}

}  // namespace
}  // namespace kw
