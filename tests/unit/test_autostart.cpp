// The XDG autostart entry that starts the clock with the desktop, and a user who switched it
// off in the desktop's own settings.
#include "platform/autostart.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/test_support.h"

namespace kw {
namespace {

namespace fs = std::filesystem;

class Autostart : public ::testing::Test {
 protected:
  Autostart() { setenv("XDG_CONFIG_HOME", config.path().c_str(), 1); }
  ~Autostart() override { unsetenv("XDG_CONFIG_HOME"); }
  test::TempDir config;
};

TEST_F(Autostart, AnEntryInTheAutostartFolder) {
  EXPECT_EQ(AutostartEntryPath(), config.path() + "/autostart/" KRONWEL_APP_ID ".desktop");
  ASSERT_TRUE(CreateStartupShortcut("/opt/my \"clock\"/kronwel", "/opt/my \"clock\""));
  const std::string entry = test::ReadFile(AutostartEntryPath());
  EXPECT_NE(entry.find("Exec=\"/opt/my \\\\\"clock\\\\\"/kronwel\"\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("Type=Application\n"), std::string::npos);
  EXPECT_TRUE(DeleteStartupShortcut());
  EXPECT_FALSE(fs::exists(AutostartEntryPath()));
  EXPECT_TRUE(DeleteStartupShortcut());  // already gone: no error
}

// The desktop's settings switch an entry off in the user's copy; the clock leaves it so and
// says why. Other values, or the keys outside the entry's group, switch nothing off.
TEST_F(Autostart, SwitchedOffByTheUserStaysOff) {
  struct Case {
    const char* entry;
    bool off;
  } cases[] = {
      {"[Desktop Entry]\nName=Kronwel\nHidden=true\n", true},
      {"[Desktop Entry]\r\nX-GNOME-Autostart-enabled=false\r\n", true},
      {"[Desktop Entry]\nHidden=false\nX-GNOME-Autostart-enabled=true\n", false},
      {"[Desktop Entry]\nName=Kronwel\n[Desktop Action x]\nHidden=true\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    fs::create_directories(config.File("autostart"));
    test::WriteBytes(AutostartEntryPath(), c.entry);
    std::string error;
    EXPECT_EQ(CreateStartupShortcut("/usr/bin/kronwel", "/usr/bin", &error), !c.off);
    if (c.off) {
      EXPECT_EQ(test::ReadFile(AutostartEntryPath()), c.entry);
      EXPECT_NE(error.find("switched off in the desktop's settings"), std::string::npos) << error;
    } else {
      EXPECT_NE(test::ReadFile(AutostartEntryPath()).find("X-GNOME-Autostart-enabled=true"), std::string::npos);
    }
  }
}

// The entry of an older version ("Kronwel.desktop") becomes the one named after the
// application id, keeping the user's switch; removing the entry removes both names.
TEST_F(Autostart, TheOldEntryKeepsTheUsersSwitch) {
  const std::string old = config.File("autostart/Kronwel.desktop");
  fs::create_directories(config.File("autostart"));
  test::WriteBytes(old, "[Desktop Entry]\nHidden=true\n");
  EXPECT_FALSE(CreateStartupShortcut("/usr/bin/kronwel", "/usr/bin"));
  EXPECT_FALSE(fs::exists(old));
  EXPECT_EQ(test::ReadFile(AutostartEntryPath()), "[Desktop Entry]\nHidden=true\n");
  test::WriteBytes(old, "[Desktop Entry]\n");
  EXPECT_TRUE(DeleteStartupShortcut());
  EXPECT_FALSE(fs::exists(old));
  EXPECT_FALSE(fs::exists(AutostartEntryPath()));
}

}  // namespace
}  // namespace kw
