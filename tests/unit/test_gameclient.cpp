// The game client in a Wine prefix made by the test: its folder, its uninstall entries, the
// selected server and the password switch.
#include "clock/client/u_gameclient.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "clock/engine/u_orvtime.h"
#include "platform/wine_prefix.h"
#include "tests/support/test_support.h"

namespace kw {
namespace {

namespace fs = std::filesystem;
using test::WriteBytes;

// Each test gets a fresh temporary folder used as the Wine prefix, and a memory log that collects
// the lines written by the calls given &log, so log checks see only this test's output.
class GameClient : public ::testing::Test {
 protected:
  // Maps the Windows folder into the prefix with WindowsToUnixPath and puts an Orvane.exe holding
  // just "MZ" there; the checks below count a folder as holding the client once that file is in
  // it.
  void InstallClient(const std::string& windowsFolder) {
    const std::string folder = WindowsToUnixPath(windowsFolder, prefix.path());
    fs::create_directories(folder);
    WriteBytes(folder + "/Orvane.exe", "MZ");
  }
  // Replaces the whole system.reg each call, so entries from an earlier call do not carry over.
  // The header is the first line of a Wine registry file, and the entries are read after it.
  void Registry(const std::string& entries) { WriteBytes(prefix.File("system.reg"), "WINE REGISTRY Version 2\n" + entries); }

  test::TempDir prefix;
  test::MemoryLog log;
};

// The three stages share one prefix and build on each other: nothing installed, then uninstall
// entries, then the default folders. Each stage expects a source that ranks higher to win over the
// ones before it.
TEST_F(GameClient, FindsTheClient) {
  // Nothing installed: the second default folder, after telling the user.
  EXPECT_EQ(FindClientPath(prefix.path(), &log), "C:\\Program Files\\BRIGHTWATER\\Orvane\\");
  EXPECT_TRUE(log.Contains("[はわわ]　クライアントが見つからないよぉ！\r"));
  EXPECT_TRUE(log.Contains(":Client Path \"C:\\Program Files\\BRIGHTWATER\\Orvane\\\"\r"));

  // Of "The Orvane" and "Orvane Online" only the second counts; its location gets a backslash.
  const std::string key = "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\";
  // Backslashes are doubled once for the registry file and again for the C++ literal, so the value
  // read for entry B is D:\Games\Orvane. Entry C comes after B, and its name does not count as a
  // match either.
  Registry(key + "A] 1\n\"DisplayName\"=\"The Orvane\"\n\"InstallLocation\"=\"C:\\\\A\"\n" + key +
           "B] 1\n\"DisplayName\"=\"Orvane Online\"\n\"InstallLocation\"=\"D:\\\\Games\\\\Orvane\"\n" + key +
           "C] 1\n\"DisplayName\"=\"Orvane Later\"\n\"InstallLocation\"=\"C:\\\\C\"\n");
  EXPECT_EQ(FindClientPath(prefix.path(), &log), "D:\\Games\\Orvane\\");

  // The second default folder holding the client wins over the list, the first over both.
  InstallClient("C:\\Program Files\\BRIGHTWATER\\Orvane\\");
  EXPECT_EQ(FindClientPath(prefix.path(), &log), "C:\\Program Files\\BRIGHTWATER\\Orvane\\");
  InstallClient("C:\\PELLUCID\\Orvane\\");
  log.lines.clear();
  EXPECT_EQ(FindClientPath(prefix.path(), &log), "C:\\PELLUCID\\Orvane\\");
  EXPECT_TRUE(log.lines.empty());
  EXPECT_TRUE(ClientFolderHasClient("C:\\PELLUCID\\Orvane\\", prefix.path()));
  EXPECT_FALSE(ClientFolderHasClient("C:\\PELLUCID\\", prefix.path()));

  // C: maps to drive_c under the prefix. The program is wine, its only argument is the Unix path
  // of the exe, and the working folder keeps the trailing slash.
  const ClientLaunch launch = ClientLaunchCommand("C:\\PELLUCID\\Orvane\\", prefix.path());
  EXPECT_EQ(launch.program, "wine");
  EXPECT_EQ(launch.arguments, std::vector<std::string>{prefix.path() + "/drive_c/PELLUCID/Orvane/Orvane.exe"});
  EXPECT_EQ(launch.workingFolder, prefix.path() + "/drive_c/PELLUCID/Orvane/");
}

// A client folder chosen in another prefix is started there; its folders are found whatever
// the letter case of their names.
TEST_F(GameClient, StartsInThePrefixThatHoldsItAndFindsItsFoldersInAnyCase) {
  // A second prefix with the client under its own drive_c, and with folders named in mixed case,
  // for the case-insensitive lookups below.
  test::TempDir other;
  const std::string cpath = other.path() + "/drive_c/Games/Orvane/";
  fs::create_directories(cpath + "UserData");
  fs::create_directories(cpath + "ScreenShot");
  WriteBytes(cpath + "Orvane.exe", "MZ");
  WriteBytes(cpath + "UserData/Game.ini", "[server]\r\nselect=1\r\n");
  const struct {
    std::string cpath, prefix;
  } prefixes[] = {{"C:\\PELLUCID\\Orvane\\", prefix.path()},
                  {cpath, other.path()},
                  {"/opt/Orvane/", prefix.path()}};
  // A Unix path under another prefix's drive_c gives that prefix. A Windows path, or a Unix path
  // outside any drive_c, gives the default prefix passed in.
  for (const auto& p : prefixes) EXPECT_EQ(ClientWinePrefix(p.cpath, prefix.path()), p.prefix) << p.cpath;
  const ClientLaunch launch = ClientLaunchCommand(cpath, prefix.path());
  EXPECT_EQ(launch.winePrefix, other.path());
  EXPECT_EQ(launch.arguments, std::vector<std::string>{cpath + "Orvane.exe"});

  const struct {
    const char* relative;
    const char* found;
  } files[] = {{"userdata\\", "UserData"}, {"screenshot\\", "ScreenShot"}, {"userdata\\game.ini", "UserData/Game.ini"},
               {"Orvane.exe", "Orvane.exe"}};
  // Lower-case relative names with Windows separators resolve to the names as created on disk; a
  // trailing backslash for a folder leaves no trailing slash in the result.
  for (const auto& f : files) EXPECT_EQ(ClientFile(cpath, f.relative, prefix.path()), cpath + f.found) << f.relative;
}

TEST_F(GameClient, FollowsTheSelectedServerEveryThreeSeconds) {
  test::TempDir folder;
  test::WriteWindowsFile(folder.File("httpctrl.cfg"),
                         "[ServerInfo]\nServers=3\n[ServerInfo1]\nServerName=Diana\nHTMLHead3=D\n"
                         "[ServerInfo2]\nServerName=Pallas\nHTMLHead3=P\n[ServerInfo3]\nServerName=Elmo\nHTMLHead3=E\n");
  ManualClock clock(test::At(2026, 12, 11, 20, 0));
  const TOrvTime orv(folder.path(), clock);
  const std::string cpath = "C:\\PELLUCID\\Orvane\\";
  const std::string gameIni = ClientFile(cpath, "userdata\\game.ini", prefix.path());
  TSelectedServer selected;

  // No game.ini: FServer when it names a server, else 0.
  EXPECT_EQ(selected.Get(orv, cpath, 2, prefix.path()), 2);
  // Reset drops the cached answer. Without it, this Get would return the 2 cached just above,
  // because the clock has not moved.
  selected.Reset();
  EXPECT_EQ(selected.Get(orv, cpath, 99, prefix.path()), 0);

  fs::create_directories(fs::path(gameIni).parent_path());
  WriteBytes(gameIni, "[server]\r\nselect=pallas\r\n");
  clock.AdvanceMs(3000);
  EXPECT_EQ(selected.Get(orv, cpath, 99, prefix.path()), 0);  // still cached
  clock.AdvanceMs(1);
  // "pallas" matches ServerName Pallas, the second entry, which gives index 1.
  EXPECT_EQ(selected.Get(orv, cpath, 99, prefix.path()), 1);  // case ignored
  WriteBytes(gameIni, "[server]\r\nselect=Unknown\r\n");
  // Another 3001 ms lets the cache expire. Once game.ini names an unknown server, the 2 passed in
  // is not used.
  clock.AdvanceMs(3001);
  EXPECT_EQ(selected.Get(orv, cpath, 2, prefix.path()), 0);  // no match: 0
}

// The cases show the rules. Only [User] changes, with section and key names matched in any case.
// Disabling drops Password there but keeps it elsewhere. Spaces before "=" stay while those after
// it go. A missing key is added before the next section. A missing section is appended with CRLF,
// even after a last line that has no line ending.
TEST(PasswordMemory, OnlyItsTwoKeysChange) {
  const struct {
    const char* before;
    bool enable;
    const char* after;
  } cases[] = {
      {"[Window]\r\nX=1\r\n[User]\r\nID=me\r\nEnableSavePass=1\r\nPassword=abc\r\n[Other]\r\nPassword=keep\r\n", false,
       "[Window]\r\nX=1\r\n[User]\r\nID=me\r\nEnableSavePass=0\r\n[Other]\r\nPassword=keep\r\n"},
      {"[user]\nID=me\nenablesavepass = 0\nPassword=abc\n", true, "[user]\nID=me\nenablesavepass =1\nPassword=abc\n"},
      {"[User]\r\nID=me\r\n\r\n[Next]\r\nA=1", true, "[User]\r\nID=me\r\n\r\nEnableSavePass=1\r\n[Next]\r\nA=1"},
      {"[Window]\r\nX=1", true, "[Window]\r\nX=1\r\n[User]\r\nEnableSavePass=1\r\n"},
      {"", false, "[User]\r\nEnableSavePass=0\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(SetPasswordMemory(c.before, c.enable), c.after) << c.before;
}

TEST_F(GameClient, PasswordSwitchAsksFirst) {
  const std::string cpath = "C:\\PELLUCID\\Orvane\\";
  const std::string gameIni = ClientFile(cpath, "userdata\\game.ini", prefix.path());
  test::RecordingNotifier notifier;
  TogglePasswordMemory(cpath, prefix.path(), notifier, &log);
  EXPECT_TRUE(notifier.notices.empty());  // no file, no question

  fs::create_directories(fs::path(gameIni).parent_path());
  // The password holds bytes outside ASCII. The disabling write still drops that line whole.
  const std::string original = "[User]\r\nEnableSavePass=1\r\nPassword=\x82\xa0secret\r\n";
  WriteBytes(gameIni, original);
  TogglePasswordMemory(cpath, prefix.path(), notifier, &log);  // answered No
  EXPECT_EQ(test::ReadFile(gameIni), original);
  ASSERT_EQ(notifier.notices.size(), 1u);
  EXPECT_TRUE(notifier.notices[0].text.starts_with("パスワード記憶機能を無効化しますか？"));

  notifier.answers = {true};
  TogglePasswordMemory(cpath, prefix.path(), notifier, &log);
  EXPECT_EQ(test::ReadFile(gameIni), "[User]\r\nEnableSavePass=0\r\n");
  EXPECT_EQ(notifier.notices.back().text, "設定が変更されました。");

  notifier.answers = {true};
  TogglePasswordMemory(cpath, prefix.path(), notifier, &log);
  // The question is second from the end because the "settings changed" notice follows it. Enabling
  // does not bring back the removed Password line.
  EXPECT_TRUE(notifier.notices[notifier.notices.size() - 2].text.starts_with("パスワード記憶機能を有効化しますか？"));
  EXPECT_EQ(test::ReadFile(gameIni), "[User]\r\nEnableSavePass=1\r\n");
}

}  // namespace
}  // namespace kw
