// The converter and the mini timer in the real kronwel on a virtual desktop: opened by the
// hotkey and from the clock menu, driven by keys, and the timer's keypad kept at exit.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/ini_file.h"
#include "platform/endpoints.h"
#include "tests/support/desktop.h"
#include "tests/support/test_support.h"

namespace kw {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::CommandOutput;
using test::WaitFor;

std::string g_kronwel;  // path of the program under test

bool Visible(const std::string& title) {
  return !CommandOutput("xdotool search --onlyvisible --name '^" + title + "$'").empty();
}

// Gives the window of that title the focus; true once it has it.
bool Activate(const std::string& title) { return test::FocusWindow(test::VisibleWindow(title), 5s); }

void Screenshot(const char* name) {
  if (const char* dir = std::getenv("KRONWEL_SCREENSHOTS"))
    CommandOutput(std::string("import -window root ") + dir + "/" + name + ".png");
}

class ToolsApp : public ::testing::Test {
 protected:
  ToolsApp() : home(test::PrepareProgramHome(dir.path())) {
    fs::copy(fs::path(g_kronwel).parent_path() / "skins", home + "/skins", fs::copy_options::recursive);
    for (const char* sound : {"tms1.kws", "tms2.kws", "tms3.kws"})
      fs::copy_file(fs::path(g_kronwel).parent_path() / sound, home + "/" + sound);
  }
  test::TempDir dir;
  std::string home;
};

TEST_F(ToolsApp, ConverterByHotkeyTimerFromTheMenu) {
  // Ctrl+Shift+C calls the converter.
  test::WriteWindowsFile(home + "/kronwel.ini", "[HotKeys]\nsc6K=67\nsc6S=6\n[Window]\nFLeft=40\nFTop=40\n");
  test::WriteBytes(home + "/debug.log", "");
  test::Process clock({g_kronwel}, home);
  ASSERT_TRUE(WaitFor([&] { return test::ReadWindowsFile(home + "/debug.log").find(":TaskTray Activate") != std::string::npos; }, 30s));

  ASSERT_EQ(std::system("xdotool key ctrl+shift+c"), 0);
  ASSERT_TRUE(WaitFor([] { return Visible("時間相互変換計算器"); }, 10s));
  Screenshot("tools_app_converter");
  ASSERT_TRUE(Activate("時間相互変換計算器")) << test::ActiveWindowName();
  ASSERT_EQ(std::system("xdotool key Escape"), 0);
  EXPECT_TRUE(WaitFor([] { return !Visible("時間相互変換計算器"); }, 5s));

  // The clock menu from a click on the tray icon, once the tray host shows it: the clock's
  // small window there. The menu is a tall window of the clock that the window manager leaves
  // alone; "ミニタイマー(&M)" is its second item with M.
  const auto clockWindows = [] {
    std::vector<std::pair<std::string, test::WindowBox>> windows;
    for (const std::string& id : test::VisibleWindowsOfClass("kronwel"))
      if (const auto b = test::WindowGeometry(id)) windows.emplace_back(id, *b);
    return windows;
  };
  const auto menuWindow = [&] {
    for (const auto& [id, g] : clockWindows())
      if (g.height > 100 && test::WindowType(id) != "TOOLTIP" &&
          CommandOutput("xwininfo -id " + id + " | grep -c 'Override Redirect State: yes'") == "1")
        return id;
    return std::string();
  };
  std::string icon;
  ASSERT_TRUE(WaitFor([&] {
    for (const auto& [id, g] : clockWindows())
      if (g.width < 40 && g.height < 40) icon = std::to_string(g.x + g.width / 2) + " " + std::to_string(g.y + g.height / 2);
    return !icon.empty();
  }, 20s)) << "no tray icon";
  ASSERT_EQ(std::system(("xdotool mousemove " + icon + " click 1").c_str()), 0);
  std::string menu;
  ASSERT_TRUE(WaitFor([&] { return !(menu = menuWindow()).empty(); }, 10s)) << "no menu";
  Screenshot("tools_app_menu");
  // Sent to the menu itself: a key typed before the menu has taken the keyboard would be lost,
  // and a lost "m" opens the memo pad instead.
  CommandOutput("xdotool key --window " + menu + " m m Return 2>/dev/null");
  ASSERT_TRUE(WaitFor([] { return Visible("ミニタイマー"); }, 10s)) << CommandOutput("xdotool getactivewindow getwindowname");

  // Two seconds, hidden with H: the timer comes back when the time is up.
  ASSERT_TRUE(Activate("ミニタイマー")) << test::ActiveWindowName();
  ASSERT_EQ(std::system("xdotool key 2 Return"), 0);
  std::this_thread::sleep_for(300ms);
  Screenshot("tools_app_timer_running");
  ASSERT_EQ(std::system("xdotool key h"), 0);
  ASSERT_TRUE(WaitFor([] { return !Visible("ミニタイマー"); }, 2s));
  EXPECT_TRUE(WaitFor([] { return Visible("ミニタイマー"); }, 5s)) << "the timer did not come back";
  Screenshot("tools_app_timer_ringing");

  ASSERT_TRUE(SendCommand(QStringLiteral("Kronwel"), QStringLiteral("close")));
  EXPECT_EQ(clock.WaitExit(15s), 0);
  const IniFile ini(home + "/kronwel.ini");
  EXPECT_EQ(ini.ReadString("MiniTimer", "TimeMem", ""), "00002");
  EXPECT_EQ(ini.ReadString("MiniTimer", "TimeVal", ""), "00002");
  EXPECT_EQ(ini.ReadInteger("HotKeys", "sc6K", 0), 67);
}

}  // namespace
}  // namespace kw

int main(int argc, char** argv) {
  return kw::test::RunOnVirtualDesktop(argc, argv, "test_tools_app <path of kronwel>", kw::g_kronwel);
}
