// The XDG autostart entry that starts the clock with the desktop.
#include "platform/autostart.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/test_support.h"

namespace kw {
namespace {

TEST(Autostart, AnEntryInTheAutostartFolder) {
  test::TempDir config;
  setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  EXPECT_EQ(AutostartEntryPath(), config.path() + "/autostart/Kronwel.desktop");
  ASSERT_TRUE(CreateStartupShortcut("/opt/my \"clock\"/kronwel", "/opt/my \"clock\""));
  const std::string entry = test::ReadFile(AutostartEntryPath());
  EXPECT_NE(entry.find("Exec=\"/opt/my \\\\\"clock\\\\\"/kronwel\"\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("Type=Application\n"), std::string::npos);
  EXPECT_TRUE(DeleteStartupShortcut());
  EXPECT_FALSE(std::filesystem::exists(AutostartEntryPath()));
  EXPECT_TRUE(DeleteStartupShortcut());  // already gone: no error
  unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace kw
