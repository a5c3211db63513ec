// The Debian package as a user gets it: accepted by lintian, desktop-file-validate and
// appstreamcli; holding the programs, their data and what the desktop and the system need;
// and, unpacked into an empty folder, programs that find every library and a clock that
// finds its data there.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tests/support/desktop.h"
#include "tests/support/test_support.h"

namespace kw {
namespace {

namespace fs = std::filesystem;

// The exit status and what the command printed on both streams.
std::pair<int, std::string> Shell(const std::string& command) {
  std::string output;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return {-1, {}};
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) output.append(buf, n);
  const int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

class DebianPackage : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(KRONWEL_PACKAGE)) GTEST_SKIP() << KRONWEL_PACKAGE << " is not built (bash scripts/package.sh)";
    ASSERT_EQ(Shell("dpkg-deb -x " KRONWEL_PACKAGE " " + root).first, 0);
  }
  test::TempDir dir;
  std::string root = dir.File("root");
};

TEST_F(DebianPackage, TheValidatorsAcceptIt) {
  auto [status, output] = Shell("lintian --info --fail-on error " KRONWEL_PACKAGE);
  EXPECT_EQ(status, 0) << output;
  EXPECT_EQ(output.find("\nE: "), std::string::npos) << output;
  EXPECT_EQ(output.find("hardening-"), std::string::npos) << "built without Debian's hardening\n" << output;

  std::tie(status, output) =
      Shell("desktop-file-validate " + root + "/usr/share/applications/" KRONWEL_APP_ID ".desktop");
  EXPECT_EQ(status, 0) << output;
  EXPECT_EQ(output, "");
  std::tie(status, output) = Shell("appstreamcli validate --no-net " + root + "/usr/share/metainfo/" KRONWEL_APP_ID ".metainfo.xml");
  EXPECT_EQ(status, 0) << output;
}

TEST_F(DebianPackage, ItHoldsWhatAnInstallationNeeds) {
  for (const char* file :
       {"usr/bin/kronwel", "usr/bin/notalu", "usr/bin/orvtime", "usr/bin/orvclockd", "usr/share/kronwel/res.lib",
        "usr/share/kronwel/skins/standard.skn", "usr/share/kronwel/eventsys.cfg",
        "usr/share/icons/hicolor/256x256/apps/kronwel.png", "usr/lib/sysusers.d/orvclockd.conf",
        "usr/share/man/man1/kronwel.1.gz", "usr/share/man/man1/notalu.1.gz", "usr/share/man/man1/orvtime.1.gz",
        "usr/share/man/man8/orvclockd.8.gz", "usr/share/doc/kronwel/copyright", "usr/share/doc/kronwel/changelog.gz"})
    EXPECT_TRUE(fs::exists(root + "/" + file)) << file;
  EXPECT_EQ(test::ReadFile(root + "/usr/share/applications/" KRONWEL_APP_ID ".desktop").find("Icon=kronwel\n") != std::string::npos,
            true);
  const std::string unit = test::ReadFile(root + "/lib/systemd/system/orvclockd.service");
  EXPECT_NE(unit.find("ExecStart=/usr/bin/orvclockd "), std::string::npos) << unit;

  // Depends: the libraries the programs link, and what they load or look for at run time.
  const std::string depends = Shell("dpkg-deb -f " KRONWEL_PACKAGE " Depends").second;
  for (const char* package : {"libqt6widgets6", "libqt6dbus6", "libsdl2-mixer-2.0-0", "libxcb1", "libxcb-keysyms1",
                              "libcurl4", "libmicrohttpd12", "libsqlite3-0", "libjpeg62-turbo", "qt6-translations-l10n",
                              "fonts-ipafont-gothic", "fonts-dseg", "fonts-liberation", "fonts-dejavu-core"})
    EXPECT_NE(depends.find(package), std::string::npos) << package << " in " << depends;

  // The server's user is made at installation; the server is not started or enabled.
  const std::string scripts = dir.File("control");
  ASSERT_EQ(Shell("dpkg-deb -e " KRONWEL_PACKAGE " " + scripts).first, 0);
  const std::string postinst = test::ReadFile(scripts + "/postinst");
  EXPECT_NE(postinst.find("systemd-sysusers"), std::string::npos) << postinst;
  EXPECT_EQ(postinst.find("deb-systemd-invoke"), std::string::npos) << postinst;
}

TEST_F(DebianPackage, TheUnpackedProgramsFindEveryLibrary) {
  for (const char* program : {"kronwel", "notalu", "orvtime", "orvclockd"}) {
    const auto [status, output] = Shell("ldd " + root + "/usr/bin/" + program);
    EXPECT_EQ(status, 0) << program << "\n" << output;
    EXPECT_EQ(output.find("not found"), std::string::npos) << program << "\n" << output;
  }
}

// Unpacked, the clock fills the user's folder from the data beside it, starts with its skin
// and saves at SIGTERM; orvtime finds the same folder.
TEST_F(DebianPackage, TheUnpackedClockFindsItsData) {
  const std::string home = dir.File("home"), runtime = dir.File("runtime"), work = dir.File("work");
  fs::create_directories(work);
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  test::WriteBytes(work + "/debug.log", "");
  for (const char* name : {"KRONWEL_HOME", "XDG_DATA_HOME", "DBUS_SESSION_BUS_ADDRESS"}) unsetenv(name);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::string folder = home + "/.local/share/kronwel";

  test::Process clock({root + "/usr/bin/kronwel"}, work);
  ASSERT_TRUE(test::WaitFor(
      [&] { return test::ReadWindowsFile(work + "/debug.log").find(":TaskTray Activate") != std::string::npos; },
      std::chrono::seconds(60)))
      << test::ReadWindowsFile(work + "/debug.log");
  clock.Signal(SIGTERM);
  EXPECT_EQ(clock.WaitExit(std::chrono::seconds(20)), 0);
  EXPECT_TRUE(fs::exists(folder + "/skins/standard.skn"));
  EXPECT_NE(test::ReadFile(folder + "/kronwel.ini").find("CurrentSkinName=\x95\x57\x8f\x80\x90\xdd\x92\xe8"),
            std::string::npos)
      << "the clock did not close with its skin (標準設定)";

  // No httpctrl.cfg ships (it comes from the community's clock server): orvtime says so,
  // about the clock's folder.
  const auto [status, output] = Shell(root + "/usr/bin/orvtime");
  EXPECT_EQ(status, 4) << output;
  EXPECT_NE(output.find(folder), std::string::npos) << output;
}

}  // namespace
}  // namespace kw
