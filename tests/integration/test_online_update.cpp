// The configuration set and the self-update against real servers on loopback: orvclockd
// offers the set with its stamp, nginx the failures, redirects and the installer.
#include <gtest/gtest.h>

#include <filesystem>

#include "clock/engine/u_orvtime.h"
#include "clock/update/u_autoupdate.h"
#include "clock/update/u_configupdate.h"
#include "common/ini_file.h"
#include "common/sha256.h"
#include "tests/server/orvclockd_process.h"
#include "tests/support/peers.h"
#include "tests/support/test_support.h"

namespace kw {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteBytes;

// Both the installed copy and the offered copy are built from this text, so they differ only in
// their stamp. Every address points at the same base, and each line ends in CRLF.
std::string HttpCtrl(const std::string& base, const std::string& stamp) {
  return "[ServerInfo]\r\nServers=1\r\n[GeneralSettingUpdate]\r\nHttpCtrl=" + base + "/cfg/httpctrl.cfg\r\nUrlList=" +
         base + "/cfg/urllist.cfg\r\nMrList=" + base + "/cfg/mrlist.cfg\r\nstamp=" + stamp + "\r\n";
}

// The fixture runs an nginx peer that serves the offered set and keeps a temporary program folder
// that holds the local set. It counts how often the updater asks for the direct-URL menu to be
// rebuilt.
class ConfigSet : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(site.ok()) << site.ErrorLog(); }
  // The set the server offers for version 3.0.0.0.
  void Offer(const std::string& stamp) {
    // Each file on the server carries the product version as a suffix. That suffix matches the
    // productVersion that Update passes, so these paths are the ones the updater requests.
    site.Put("/cfg/httpctrl.cfg.3.0.0.0", HttpCtrl(site.url(""), stamp));
    site.Put("/cfg/urllist.cfg.3.0.0.0", "new urls " + stamp);
    site.Put("/cfg/mrlist.cfg.3.0.0.0", "new radio " + stamp);
  }
  void Local(const std::string& stamp) {
    // Update passes no server address, so the local httpctrl.cfg must itself point at the site for
    // any request to reach it.
    WriteBytes(folder.File("httpctrl.cfg"), HttpCtrl(site.url(""), stamp));
    WriteBytes(folder.File("urllist.cfg"), "old urls");
    WriteBytes(folder.File("mrlist.cfg"), "old radio");
  }
  bool Update() {
    // The tests expect one rebuild after a replacement and none when nothing was replaced.
    return UpdateConfigFiles({.programFolder = folder.path(), .productVersion = "3.0.0.0", .log = log,
                              .rebuildDirectURLMenu = [this] { ++rebuilt; }});
  }
  // Only the three files and kronwel.ini: no .new or .old left behind.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder.path())) names.push_back(e.path().filename());
    // The directory order is unspecified, so the names are sorted before they are compared with
    // the fixed, alphabetical lists below.
    std::sort(names.begin(), names.end());
    return names;
  }

  test::NginxPeer site;
  test::TempDir folder;
  test::MemoryLog log;
  int rebuilt = 0;
};

TEST_F(ConfigSet, ReplacedTogetherWhenTheStampDiffers) {
  Local("000000200");
  Offer("000000200");
  // With equal stamps nothing is replaced and Update returns false.
  EXPECT_FALSE(Update());
  EXPECT_EQ(ReadFile(folder.File("urllist.cfg")), "old urls");
  EXPECT_EQ(Files(), (std::vector<std::string>{"httpctrl.cfg", "mrlist.cfg", "urllist.cfg"}));
  // The whole set is still fetched with an equal stamp: the access log shows a 200 for mrlist.cfg.
  EXPECT_NE(site.AccessLineFor("/cfg/mrlist.cfg.3.0.0.0").find(" 200 "), std::string::npos);

  Offer("000000100");  // an older-looking stamp is just as new
  EXPECT_TRUE(Update());
  // The offered httpctrl.cfg replaces the local one, so the stamp now stored is the server's.
  EXPECT_EQ(IniFile(folder.File("httpctrl.cfg")).ReadString("GeneralSettingUpdate", "stamp", ""), "000000100");
  EXPECT_EQ(ReadFile(folder.File("urllist.cfg")), "new urls 000000100");
  EXPECT_EQ(ReadFile(folder.File("mrlist.cfg")), "new radio 000000100");
  EXPECT_EQ(Files(), (std::vector<std::string>{"httpctrl.cfg", "mrlist.cfg", "urllist.cfg"}));
  EXPECT_TRUE(log.Contains("新しい情報を見つけました！\r"));
  EXPECT_TRUE(log.Contains("少し賢くなりました。\r"));
  EXPECT_EQ(rebuilt, 1);
}

TEST_F(ConfigSet, NothingChangesWithoutTheWholeSet) {
  Local("000000200");
  Offer("000000300");
  // Without the file, nginx answers 404 for urllist.cfg, while the other two files are still
  // served.
  fs::remove(site.root() + "/cfg/urllist.cfg.3.0.0.0");  // one 404
  EXPECT_FALSE(Update());
  EXPECT_EQ(ReadFile(folder.File("urllist.cfg")), "old urls");
  EXPECT_EQ(IniFile(folder.File("httpctrl.cfg")).ReadString("GeneralSettingUpdate", "stamp", ""), "000000200");
  EXPECT_TRUE(log.Contains("[はわわ]　実家に繋がりませんでした...\r"));
  EXPECT_EQ(Files(), (std::vector<std::string>{"httpctrl.cfg", "mrlist.cfg", "urllist.cfg"}));

  // A page that is no configuration set (a login portal answering 200) replaces nothing.
  Offer("000000300");
  // This answer has no [GeneralSettingUpdate] stamp, so the set is rejected even though all three
  // requests succeed.
  site.Put("/cfg/httpctrl.cfg.3.0.0.0", "<html>Please log in</html>");
  EXPECT_FALSE(Update());
  EXPECT_EQ(ReadFile(folder.File("mrlist.cfg")), "old radio");
  // The count stays at zero across both failed attempts in this test.
  EXPECT_EQ(rebuilt, 0);
}

TEST_F(ConfigSet, DeniedMeansNoRequest) {
  Local("000000200");
  Offer("000000300");
  // The denial is read from kronwel.ini in the program folder.
  WriteBytes(folder.File("kronwel.ini"), "[Network]\r\nUpdateDenied=1\r\n");
  EXPECT_FALSE(Update());
  EXPECT_TRUE(log.Contains("[はわわ]　自動更新しちゃダメみたいです。\r"));
  // No access lines means the server received no request at all, not just a refused one.
  EXPECT_TRUE(site.AccessLines().empty());
  EXPECT_EQ(ReadFile(folder.File("urllist.cfg")), "old urls");
}

TEST(ConfigSetFromOrvclockd, TheServedSetIsTaken) {
  test::TempDir dir;
  // Port 0 lets the demo bind a free port, which port() then reports.
  server::test::OrvclockdProcess demo({"demo", "--dir", dir.File("demo"), "--port", "0"});
  ASSERT_GT(demo.port(), 0);
  const std::string folder = dir.File("demo/kronwel");
  // An older set here: the demo's is taken whole, and the engine reads it.
  IniFile ini(folder + "/httpctrl.cfg");
  // The stamp differs from the demo's, and Servers=1 differs from the demo's count. A ServerCount
  // of 3 afterwards therefore shows that the demo's file was taken and read.
  ini.WriteString("GeneralSettingUpdate", "stamp", "000000001");
  ini.WriteString("ServerInfo", "Servers", "1");
  ASSERT_TRUE(ini.Flush());
  test::MemoryLog log;
  EXPECT_TRUE(UpdateConfigFiles({.programFolder = folder, .productVersion = KRONWEL_VERSION, .log = log,
                                 .rebuildDirectURLMenu = {}}));
  ManualClock clock;
  EXPECT_EQ(TOrvTime(folder, clock).ServerCount, 3);
  // The stamps now match, so a second run replaces nothing.
  EXPECT_FALSE(UpdateConfigFiles({.programFolder = folder, .productVersion = KRONWEL_VERSION, .log = log,
                                  .rebuildDirectURLMenu = {}}));
}

// ---- Self-update -------------------------------------------------------------------------

class RecordingProgress final : public UpdateProgress {
 public:
  // Each step is recorded as one string. The tests read the tail of the list: on success "hide"
  // comes last, and on failure the failure action is third from last and "beep" second from last.
  void Show() override { steps.push_back("show"); }
  void Hide() override { steps.push_back("hide"); }
  void SetAction(std::string_view action, std::string_view status) override {
    steps.push_back(std::string(action) + "/" + std::string(status));
  }
  void SetProgress(int64_t position, int64_t maximum, std::string_view status) override {
    // Only the last progress report is kept.
    lastPosition = position, lastMaximum = maximum, lastStatus = status;
  }
  void Beep() override { steps.push_back("beep"); }
  // Pauses are skipped so that the tests never wait.
  void Pause(int) override {}
  std::vector<std::string> steps;
  int64_t lastPosition = -1, lastMaximum = -1;
  std::string lastStatus;
};

// The installer writes its first argument into a file named "installed" next to itself and exits
// with 3. AutoUpdate still succeeds, so a nonzero exit from the installer does not count as
// failure.
constexpr const char* kInstaller = "#!/bin/sh\necho \"$1\" > \"$(dirname \"$0\")/installed\"\nexit 3\n";

class SelfUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(site.ok()) << site.ErrorLog();
    site.Put("/files/kronwel-setup.exe", kInstaller);
  }
  AutoUpdateEnv Env() {
    // The fixed clock's day shows up in the name of the downloaded installer, which the tests
    // check is gone afterwards.
    return AutoUpdateEnv{.programFolder = folder.path(), .fileVersion = "3.0.0.0", .upgradeInfo2 = site.url("/upgrade.txt"),
                         .proxy = {}, .winePrefix = prefix.path(), .clock = clock, .log = log, .runAndWait = RunAndWait};
  }
  void Installed(const char* displayName, const char* version) {
    // A Wine registry file with one Uninstall entry. AutoUpdateAvailable compares its
    // DisplayVersion with ExpectedInstallerVersion of the file version.
    WriteBytes(prefix.File("system.reg"), std::string("WINE REGISTRY Version 2\n[Software\\\\Microsoft\\\\Windows\\\\"
                                                      "CurrentVersion\\\\Uninstall\\\\{K}] 1\n\"DisplayName\"=\"") +
                                              displayName + "\"\n\"DisplayVersion\"=\"" + version + "\"\n");
  }

  // /go reaches the installer in two redirects and /far in three, one more than a download is
  // allowed.
  test::NginxPeer site{{.authLocation = {}, .authUser = {}, .authPassword = {}, .redirects = {{"/go", "/go2"}, {"/go2", "/files/kronwel-setup.exe"},
                                      {"/far", "/far2"}, {"/far2", "/far3"}, {"/far3", "/files/kronwel-setup.exe"}}}};
  test::TempDir folder, prefix;
  ManualClock clock{test::At(2026, 12, 11, 20, 0)};
  test::MemoryLog log;
};

TEST_F(SelfUpdate, AvailableOnlyForAnInstalledCopyOfThisVersion) {
  EXPECT_EQ(ExpectedInstallerVersion("1.2.3.4"), "1.02.0003");
  EXPECT_EQ(ExpectedInstallerVersion("2.1.40.512"), "2.01.0040");
  // Leading spaces and the CRLF around the address are ignored.
  site.Put("/upgrade.txt", "  " + site.url("/files/kronwel-setup.exe") + "\r\n");
  EXPECT_FALSE(AutoUpdateAvailable(Env()));  // no installation record
  Installed("Kronwel 3", "3.00.0001");
  EXPECT_FALSE(AutoUpdateAvailable(Env()));  // another version
  EXPECT_TRUE(log.Contains(":Found Kronwel \r"));
  Installed("Kronwel 3", "3.00.0000");
  EXPECT_TRUE(AutoUpdateAvailable(Env()));
  EXPECT_TRUE(log.Contains(":Found 3.0.0.0\r"));
  // A line of only whitespace counts as no offer.
  site.Put("/upgrade.txt", " \r\n");  // nothing offered
  EXPECT_FALSE(AutoUpdateAvailable(Env()));
}

TEST_F(SelfUpdate, DownloadsThroughRedirectsRunsAndRemovesTheInstaller) {
  site.Put("/upgrade.txt", site.url("/go") + "\n");
  RecordingProgress progress;
  ASSERT_TRUE(AutoUpdate(Env(), progress));
  // The installer ran with this single argument.
  EXPECT_EQ(ReadFile(folder.File("installed")), "/V\"/quiet /passive /norestart\"\n");
  // The downloaded installer is deleted after it has run.
  EXPECT_FALSE(fs::exists(folder.File("update_20261211.exe")));
  EXPECT_TRUE(log.Contains("Download Response Code : 200\r"));
  EXPECT_TRUE(log.Contains("セットアップの実行と終了を検知しました\r"));
  EXPECT_EQ(progress.lastStatus, "ダウンロード完了");
  EXPECT_EQ(progress.steps.back(), "hide");
  EXPECT_NE(std::find(progress.steps.begin(), progress.steps.end(), "Kronwelを再起動します/セットアップ終了"),
            progress.steps.end());

  // Three redirects are one too many.
  site.Put("/upgrade.txt", site.url("/far"));
  fs::remove(folder.File("installed"));
  RecordingProgress failed;
  EXPECT_FALSE(AutoUpdate(Env(), failed));
  EXPECT_FALSE(fs::exists(folder.File("installed")));
  // Counted from the end, since "hide" still follows the failure and the beep.
  EXPECT_EQ(failed.steps[failed.steps.size() - 3], "アップデートに失敗しました/ダウンロードエラー");
  EXPECT_EQ(failed.steps[failed.steps.size() - 2], "beep");

  // A transfer that began ends as complete, whatever it brought (here a page of 404).
  site.Put("/upgrade.txt", site.url("/files/gone.exe"));
  RecordingProgress missing;
  EXPECT_FALSE(AutoUpdate(Env(), missing));
  EXPECT_TRUE(log.Contains("Download Response Code : 404\r"));
  // A transfer that began ends as "complete" even though it brought a 404 page, and the update
  // still fails.
  EXPECT_EQ(missing.lastStatus, "ダウンロード完了");
  EXPECT_EQ(missing.steps[missing.steps.size() - 3], "アップデートに失敗しました/ダウンロードエラー");
}

TEST_F(SelfUpdate, TheInstallerMustMatchItsDigest) {
  const std::string address = site.url("/files/kronwel-setup.exe");
  // A digest that the installer does not match: nothing runs, and the download is not kept.
  site.Put("/upgrade.txt", address + "#sha256=" + std::string(64, '0'));
  RecordingProgress progress;
  EXPECT_FALSE(AutoUpdate(Env(), progress));
  EXPECT_FALSE(fs::exists(folder.File("installed")));
  EXPECT_FALSE(fs::exists(folder.File("update_20261211.exe")));

  std::string hex = Sha256Hex(kInstaller);
  for (char& c : hex) c = static_cast<char>(std::toupper(c));
  // Neither the label nor the hex digits are case-sensitive.
  site.Put("/upgrade.txt", address + "#SHA256=" + hex);
  EXPECT_TRUE(AutoUpdate(Env(), progress));
  EXPECT_TRUE(fs::exists(folder.File("installed")));

  // No information at all.
  site.Put("/upgrade.txt", "");
  RecordingProgress none;
  EXPECT_FALSE(AutoUpdate(Env(), none));
  EXPECT_NE(std::find(none.steps.begin(), none.steps.end(), "アップデートに失敗しました/Upgrade情報取得に失敗"),
            none.steps.end());
}

}  // namespace
}  // namespace kw
