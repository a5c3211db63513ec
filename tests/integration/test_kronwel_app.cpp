// The real kronwel on a real X server: Xvfb with a window manager and a tray host, each
// program in its own runtime folder and program folder.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>


#include "common/ini_file.h"
#include "platform/endpoints.h"
#include "tests/server/orvclockd_process.h"
#include "tests/support/desktop.h"
#include "tests/support/peers.h"
#include "tests/support/test_support.h"

namespace kw {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

std::string g_kronwel;  // path of the program under test

using test::Process;
using test::WaitFor;

class KronwelApp : public ::testing::Test {
 protected:
  KronwelApp() : home(test::PrepareProgramHome(dir.path())) {}

  // Starts the clock in home, with the shipped skins from beside the program unless a test
  // says otherwise: without one the clock does not start.
  std::unique_ptr<Process> Start() {
    if (withSkins && !fs::exists(home + "/skins"))
      fs::copy(fs::path(g_kronwel).parent_path() / "skins", home + "/skins", fs::copy_options::recursive);
    return std::make_unique<Process>(std::vector<std::string>{g_kronwel}, home);
  }
  // orvclockd's demo, offering version 9, with the clock's program folder (home from now on).
  std::unique_ptr<server::test::OrvclockdProcess> ServeANewerVersion() {
    auto demo = std::make_unique<server::test::OrvclockdProcess>(
        std::vector<std::string>{"demo", "--dir", dir.File("demo"), "--port", "0"});
    if (demo->port() > 0)
      EXPECT_EQ(server::test::RunOrvclockd({"--db", dir.File("demo/orvclockd.db"), "publish-version", "9.0.0.0",
                                             "2026/12/10", "http://127.0.0.1/kronwel/"}),
                0);
    home = dir.File("demo/kronwel");
    setenv("KRONWEL_HOME", home.c_str(), 1);
    return demo;
  }
  bool withSkins = true;
  static bool Running() { return EndpointAlive(QStringLiteral("Kronwel")); }
  std::string Ini() const { return home + "/kronwel.ini"; }

  test::TempDir dir;
  std::string home;
};

TEST_F(KronwelApp, SecondStartEndsAndRaisesTheFirst) {
  auto first = Start();
  ASSERT_TRUE(WaitFor(Running, 20s)) << "kronwel did not come up";
  // Another program has the focus when the clock is started again.
  Process other({"xmessage", "-geometry", "+300+300", "another program"});
  ASSERT_TRUE(WaitFor([] { return test::ActiveWindowName() == "xmessage"; }, 10s)) << test::ActiveWindowName();

  const auto started = Steady::now();
  auto second = Start();
  EXPECT_EQ(second->WaitExit(5s), 0);
  std::cout << "second start ended after "
            << std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - started).count() << " ms\n";
  EXPECT_EQ(first->WaitExit(300ms), -1) << "the first instance ended";
  EXPECT_TRUE(Running());
  EXPECT_TRUE(WaitFor([] { return test::ActiveWindowName() == "Kronwel"; }, 5s)) << test::ActiveWindowName();
  // The desktop finds the clock's desktop entry (its icon, its name) by the window's class.
  const std::vector<std::string> windows = test::VisibleWindowsOfClass("kronwel");
  ASSERT_FALSE(windows.empty());
  const std::string entry = test::ReadFile(DESKTOP_ENTRY);
  const size_t at = entry.find("\nStartupWMClass=");
  ASSERT_NE(at, std::string::npos);
  const std::string windowClass = entry.substr(at + 16, entry.find('\n', at + 1) - at - 16);
  EXPECT_EQ(test::CommandOutput("xprop -id " + windows[0] + " WM_CLASS"),
            "WM_CLASS(STRING) = \"kronwel\", \"" + windowClass + "\"");

  // SIGTERM closes it through the normal close sequence, which saves the settings.
  first->Signal(SIGTERM);
  EXPECT_EQ(first->WaitExit(15s), 0);
  ASSERT_TRUE(fs::exists(Ini()));
  const IniFile ini(Ini());
  EXPECT_EQ(ini.ReadInteger("Window", "FAlpha", 0), 100);
  EXPECT_EQ(ini.ReadString("Window", "CurrentSkinName", ""), "標準設定");
  EXPECT_FALSE(Running());
}

// A logout or kill while a dialog is open: the dialog is dismissed, the command that opened it
// finishes, and only then the clock closes and saves.
TEST_F(KronwelApp, ASignalWhileADialogIsOpenClosesCleanly) {
  auto clock = Start();
  ASSERT_TRUE(WaitFor(Running, 20s));
  ASSERT_TRUE(SendCommand(QStringLiteral("Kronwel"), QStringLiteral("hotkeys")));
  ASSERT_TRUE(WaitFor([] { return test::ActiveWindowName() == "グローバルホットキーの設定"; }, 10s)) << test::ActiveWindowName();
  clock->Signal(SIGTERM);
  EXPECT_EQ(clock->WaitExit(15s), 0);
  const IniFile ini(Ini());
  EXPECT_EQ(ini.ReadString("Window", "CurrentSkinName", ""), "標準設定");
}

TEST_F(KronwelApp, AKilledInstanceDoesNotBlockTheNextStart) {
  auto first = Start();
  ASSERT_TRUE(WaitFor(Running, 20s));
  first->Signal(SIGKILL);
  first->WaitExit(5s);
  auto second = Start();
  EXPECT_TRUE(WaitFor(Running, 20s)) << "the stale endpoint blocked the start";
  EXPECT_EQ(second->WaitExit(200ms), -1);
  EXPECT_TRUE(SendCommand(QStringLiteral("Kronwel"), QStringLiteral("close")));
  EXPECT_EQ(second->WaitExit(15s), 0);
}

TEST_F(KronwelApp, DebugLogAndRestart) {
  test::WriteBytes(home + "/debug.log", "");
  auto first = Start();
  ASSERT_TRUE(WaitFor(Running, 20s));
  ASSERT_TRUE(WaitFor([&] { return test::ReadWindowsFile(home + "/debug.log").find(":TaskTray Activate") != std::string::npos; }, 20s));

  // A restart request saves, says goodbye and a fresh process comes up.
  ASSERT_TRUE(SendCommand(QStringLiteral("Kronwel"), QStringLiteral("restart")));
  EXPECT_EQ(first->WaitExit(15s), 0);
  ASSERT_TRUE(WaitFor(Running, 20s)) << "no fresh process after the restart";
  EXPECT_TRUE(fs::exists(Ini()));
  EXPECT_TRUE(SendCommand(QStringLiteral("Kronwel"), QStringLiteral("close")));
  ASSERT_TRUE(WaitFor([] { return !Running(); }, 15s));
  ASSERT_TRUE(WaitFor([&] {
    const std::string log = test::ReadWindowsFile(home + "/debug.log");
    return log.find("Logging Stop at") != log.rfind("Logging Stop at");  // two runs ended
  }, 10s));

  // The lines of both runs, in order.
  const std::string log = test::ReadWindowsFile(home + "/debug.log");
  const char* expected[] = {
      "-----", "Logging Start at", "Starting Kronwel ver.3.0.0.0 ", "Kronwel を起こしています... ",
      "\003clRed", "少し待ってね!  ", "\003clBlack", "実家に新しい情報がないか探しています... ", ":Done ",
      "本体を起動しています... ", ":Creating TOrvTime ", ":Check UIN = ", ":Creating TOrvRadi ",
      ":Screen Buffer Initialize ", ":SE Engine Initialize ", ":Alarm Control Initialize ",
      ":House Control Initialize ", ":Skin System Initialize ", ":Alarm Dialogs PreLoad ",
      ":Time Calculater PreLoad ", ":Monitor System Initialize ", ":Registing Global HotKeys ",
      "なんとなく目が覚めました。 ", ":Window Presetting ", ":TaskTray Startup ",
      "前回の設定を思い出しています... ", ":Loading AppInfos : Network ", ":Loading AppInfos...DoneOrvTimeSystemCache ",
      ":Done ", ":Parameter Check ", "起きてスグやる事をしています... ", ":RadioSensor First Update ",
      ":Version Check(Online)... ", ":Done ", "\003clBlue", "Kronwel が起動しました。 ", "\003clBlack",
      ":TaskTray Activate ", "\003clRed", " おやすみの準備をしています... ", ":UnRegisting Global HotKeys ",
      "今回の出来事を日記に書いています ", ":Saving AppInfos : Network ", ":Saving AppInfos...Done ",
      "Notaluを閉じています ", "片付けています ", ":Stopping Alarm Control ", ":Stopping House Control ",
      ":Stopping Draw System ", ":Stopping OrvRadi ", ":Stopping Skin System ", ":Stopping OrvTime ",
      " 再起動します☆", ":Restart Switch ENABLED! ", ":Stopping Logging System ", "Logging Stop at",
      "-----", "Logging Start at", "Starting Kronwel ver.3.0.0.0 ", ":TaskTray Activate ",
      " おやすみの準備をしています... ", " お疲れ様でした☆", ":Stopping Logging System ", "Logging Stop at"};
  size_t at = 0;
  for (const char* line : expected) {
    const size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing after offset " << at << ": " << line << "\n" << log;
    at = found + std::string(line).size();
  }
}

// At start the clock takes every server's time base from the clock server and keeps it in
// kronwel.ini when it closes.
TEST_F(KronwelApp, SynchronisesWithTheClockServerAtStart) {
  server::test::OrvclockdProcess demo({"demo", "--dir", dir.File("demo"), "--port", "0"});
  ASSERT_GT(demo.port(), 0) << demo.firstLine();
  home = dir.File("demo/kronwel");
  setenv("KRONWEL_HOME", home.c_str(), 1);
  test::WriteBytes(home + "/debug.log", "");
  auto clock = Start();
  ASSERT_TRUE(WaitFor([&] { return test::ReadWindowsFile(home + "/debug.log").find(":TaskTray Activate") != std::string::npos; }, 30s));
  const std::string log = test::ReadWindowsFile(home + "/debug.log");
  EXPECT_NE(log.find(":Clock sync to server!!"), std::string::npos) << log;
  EXPECT_NE(log.find(":Pallas Velmora Time 水の日12:3"), std::string::npos) << log;

  ASSERT_TRUE(SendCommand(QStringLiteral("Kronwel"), QStringLiteral("close")));
  EXPECT_EQ(clock->WaitExit(15s), 0);
  const IniFile ini(Ini());
  EXPECT_EQ(ini.ReadInteger("OrvTimeSystemCache", "OrwBaseWeek1", -1), 3);
  EXPECT_EQ(ini.ReadInteger("OrvTimeSystemCache", "OrwBaseHour1", -1), 12);
  EXPECT_EQ(ini.ReadInteger("OrvTimeSystemCache", "OrwBaseMin1", -1), 30);
}

// The synchronisation at start sounds through the sound device (SDL's disk driver writes what
// it plays to a file); without a device the clock says so and runs on.
TEST_F(KronwelApp, TheSynchronisationAtStartIsHeard) {
  server::test::OrvclockdProcess demo({"demo", "--dir", dir.File("demo"), "--port", "0"});
  ASSERT_GT(demo.port(), 0) << demo.firstLine();
  home = dir.File("demo/kronwel");
  setenv("KRONWEL_HOME", home.c_str(), 1);
  const fs::path bin = fs::path(g_kronwel).parent_path();
  fs::copy_file(bin / "res.lib", home + "/res.lib");
  fs::copy(bin / "sound", home + "/sound", fs::copy_options::recursive);
  const std::string audio = dir.File("audio.raw");
  const auto heard = [&] {
    const std::string raw = test::ReadFile(audio);
    for (size_t i = 0; i + 1 < raw.size(); i += 2)
      if (raw[i] != 0 || raw[i + 1] != 0) return true;
    return false;
  };
  const auto started = [&] {
    return test::ReadWindowsFile(home + "/debug.log").find(":TaskTray Activate") != std::string::npos;
  };

  for (const char* driver : {"disk", "no-such-driver"}) {
    SCOPED_TRACE(driver);
    setenv("SDL_AUDIODRIVER", driver, 1);
    setenv("SDL_DISKAUDIOFILE", audio.c_str(), 1);
    test::WriteBytes(home + "/debug.log", "");
    auto clock = Start();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    ASSERT_TRUE(WaitFor(started, 30s));
    const std::string log = test::ReadWindowsFile(home + "/debug.log");
    if (std::string(driver) == "disk") {
      EXPECT_NE(log.find(":Clock sync to server!!"), std::string::npos) << log;
      EXPECT_EQ(log.find(">SE Engine Initialize FAILED!"), std::string::npos) << log;
      EXPECT_TRUE(WaitFor(heard, 10s)) << "nothing was played";
    } else {
      EXPECT_NE(log.find(">SE Engine Initialize FAILED!"), std::string::npos) << log;
      EXPECT_NE(log.find("このパソコンでは音を出せないみたい"), std::string::npos) << log;
    }
    ASSERT_TRUE(SendCommand(QStringLiteral("Kronwel"), QStringLiteral("close")));
    EXPECT_EQ(clock->WaitExit(15s), 0);
  }
}

TEST_F(KronwelApp, WithoutDebugLogNothingIsWritten) {
  auto first = Start();
  ASSERT_TRUE(WaitFor(Running, 20s));
  EXPECT_TRUE(SendCommand(QStringLiteral("Kronwel"), QStringLiteral("close")));
  EXPECT_EQ(first->WaitExit(15s), 0);
  for (const auto& entry : fs::directory_iterator(home))
    EXPECT_NE(entry.path().filename(), "debug.log");
}

TEST_F(KronwelApp, WithoutSkinsItSaysSoAndEnds) {
  withSkins = false;
  auto clock = Start();
  // The error box shows (the clock window never does) and waits for the user.
  const std::string visible = "xdotool search --onlyvisible --name '^Kronwel$'";
  ASSERT_TRUE(WaitFor([&] { return !test::CommandOutput(visible).empty(); }, 20s));
  EXPECT_EQ(clock->WaitExit(500ms), -1) << "ended before the user saw the box";
  // Return in the box; pressed again if it went nowhere.
  int status = -1;
  EXPECT_TRUE(WaitFor([&] {
    test::PressKeysIn(test::CommandOutput(visible + " 2>/dev/null | head -1"), "Return");
    return (status = clock->WaitExit(2s)) != -1;
  }, 20s));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(IniFile(Ini()).ReadString("Window", "CurrentSkinName", ""), "") << "nothing was loaded, so nothing is saved";
}

TEST_F(KronwelApp, TheWindowHasTheSizeOfItsFaceAndSeeThroughCorners) {
  auto clock = Start();
  ASSERT_TRUE(WaitFor(Running, 20s));
  // Three game servers, the real clock and the chaos clock side by side: 5 cells of 80 x 40.
  std::string geometry;
  const bool sized = WaitFor([&] {
    geometry = test::CommandOutput("xdotool search --onlyvisible --name '^Kronwel$' getwindowgeometry --shell 2>/dev/null | tr '\\n' ' '");
    return geometry.find("WIDTH=400 HEIGHT=40") != std::string::npos;
  }, 20s);
  ASSERT_TRUE(sized) << geometry;
  const auto number = [&](const char* key) {
    const size_t at = geometry.find(key);
    return at == std::string::npos ? 0 : std::stoi(geometry.substr(at + std::strlen(key)));
  };
  const int x = number("X="), y = number("Y=");
  // The window is shaped, and no key-coloured pixel reaches the screen: the rounded corners
  // of the plates show the desktop.
  EXPECT_NE(test::CommandOutput("xwininfo -shape -name Kronwel | grep -c 'Window shape extents'"), "0");
  const std::string keyPixels = test::CommandOutput(
      "import -window root -crop 400x40+" + std::to_string(x) + "+" + std::to_string(y) + " -depth 8 txt:- | grep -ci '#0101FF'");
  EXPECT_EQ(keyPixels, "0");
  EXPECT_TRUE(SendCommand(QStringLiteral("Kronwel"), QStringLiteral("close")));
  EXPECT_EQ(clock->WaitExit(15s), 0);
}

// Where the clock window is on screen; {-1, -1} while it is not shown.
std::pair<int, int> ClockPosition() {
  const std::string g = test::CommandOutput(
      "xdotool search --onlyvisible --name '^Kronwel$' getwindowgeometry --shell 2>/dev/null | tr '\\n' ' '");
  const size_t x = g.find("X="), y = g.find(" Y=");
  if (x == std::string::npos || y == std::string::npos) return {-1, -1};
  return {std::stoi(g.substr(x + 2)), std::stoi(g.substr(y + 3))};
}

TEST_F(KronwelApp, DraggedWhereTheUserWantsAndKeptThere) {
  test::WriteBytes(Ini(), "[Window]\r\nFLeft=200\r\nFTop=150\r\n");
  auto clock = Start();
  ASSERT_TRUE(WaitFor([] { return ClockPosition() == std::pair{200, 150}; }, 20s)) << ClockPosition().first;
  test::CommandOutput("xdotool mousemove 220 160 mousedown 1 mousemove 260 180 mousemove 320 210 mouseup 1");
  EXPECT_TRUE(WaitFor([] { return ClockPosition() == std::pair{300, 200}; }, 5s)) << ClockPosition().first;
  // Dragged past the right edge of the 1280-pixel screen: back inside, one pixel short.
  test::CommandOutput("xdotool mousemove 320 210 mousedown 1 mousemove 900 210 mousemove 1250 210 mouseup 1");
  EXPECT_TRUE(WaitFor([] { return ClockPosition().first == 1279 - 400; }, 5s)) << ClockPosition().first;
  EXPECT_TRUE(SendCommand(QStringLiteral("Kronwel"), QStringLiteral("close")));
  EXPECT_EQ(clock->WaitExit(15s), 0);
  EXPECT_EQ(IniFile(Ini()).ReadInteger("Window", "FLeft", 0), 879);
  EXPECT_EQ(IniFile(Ini()).ReadInteger("Window", "FTop", 0), 200);
}

// A locked clock does not move and says why in the debug log; settings out of range are put
// right and saved so.
TEST_F(KronwelApp, ALockedClockStaysWhereItIs) {
  test::WriteBytes(Ini(), "[Window]\r\nFLeft=200\r\nFTop=150\r\nPosLock=1\r\nFAlpha=60\r\nFServer=5\r\n");
  test::WriteBytes(home + "/debug.log", "");
  auto clock = Start();
  ASSERT_TRUE(WaitFor([] { return ClockPosition() == std::pair{200, 150}; }, 20s)) << ClockPosition().first;
  test::CommandOutput("xdotool mousemove 220 160 mousedown 1 mousemove 260 180 mousemove 320 210 mouseup 1");
  EXPECT_TRUE(WaitFor([&] { return test::ReadWindowsFile(home + "/debug.log").find("PosLock有効によりWinAutoAdjustスキップ") != std::string::npos; }, 5s));
  EXPECT_EQ(ClockPosition(), (std::pair{200, 150}));
  EXPECT_TRUE(SendCommand(QStringLiteral("Kronwel"), QStringLiteral("close")));
  EXPECT_EQ(clock->WaitExit(15s), 0);
  const IniFile ini(Ini());
  EXPECT_EQ(ini.ReadInteger("Window", "FAlpha", 0), 50);
  EXPECT_EQ(ini.ReadInteger("Window", "FServer", 0), 99);
  EXPECT_EQ(ini.ReadInteger("Window", "FLeft", 0), 200);
}

TEST_F(KronwelApp, HidesNearTheMouseAndWhileTheGameRuns) {
  test::WriteBytes(Ini(), "[Window]\r\nFLeft=200\r\nFTop=150\r\nAutoHidden=1\r\nHideOnOrv=1\r\n");
  test::CommandOutput("xdotool mousemove 900 700");
  auto clock = Start();
  const auto shown = [] { return ClockPosition().first == 200; };
  const auto hidden = [] { return ClockPosition().first == -1; };
  ASSERT_TRUE(WaitFor(shown, 20s));
  test::CommandOutput("xdotool mousemove 190 140");  // 10 pixels off the corner
  EXPECT_TRUE(WaitFor(hidden, 5s));
  test::CommandOutput("xdotool keydown shift");
  EXPECT_TRUE(WaitFor(shown, 5s)) << "Shift brings it back";
  test::CommandOutput("xdotool keyup shift mousemove 900 700");
  EXPECT_TRUE(WaitFor(shown, 5s));

  // The game's window: hidden wherever the mouse is, until Shift is held within 64 pixels.
  Process game({"xmessage", "-title", "Orvane -The Vastmere Universe-", "-geometry", "+900+600", "game"});
  EXPECT_TRUE(WaitFor(hidden, 10s));
  test::CommandOutput("xdotool mousemove 150 140 keydown shift");
  EXPECT_TRUE(WaitFor(shown, 5s));
  test::CommandOutput("xdotool keyup shift");
  EXPECT_TRUE(WaitFor(hidden, 5s));
  game.Stop();
  test::CommandOutput("xdotool mousemove 900 700");
  EXPECT_TRUE(WaitFor(shown, 10s)) << "the game ended";
  EXPECT_TRUE(SendCommand(QStringLiteral("Kronwel"), QStringLiteral("close")));
  EXPECT_EQ(clock->WaitExit(15s), 0);
}

// The geometries of the clock's visible windows, each as "WxH+X+Y".
std::vector<std::string> KronwelWindows() {
  std::vector<std::string> windows;
  for (const std::string& id : test::VisibleWindowsOfClass("kronwel"))
    if (const auto b = test::WindowGeometry(id))
      windows.push_back(std::to_string(b->width) + "x" + std::to_string(b->height) + "+" + std::to_string(b->x) + "+" +
                        std::to_string(b->y));
  return windows;
}

// A visible window of the clock of this type ("DIALOG", "TOOLTIP"); empty when there is none.
std::string KronwelWindowOfType(const std::string& type) {
  for (const std::string& id : test::VisibleWindowsOfClass("kronwel"))
    if (test::WindowType(id) == type) return id;
  return {};
}

// A newer version on the clock server: the start-up balloon tells of it, and a click on it
// offers the download page.
TEST_F(KronwelApp, TheUpdateBalloonLeadsToTheDownloadPage) {
  const auto demo = ServeANewerVersion();
  ASSERT_GT(demo->port(), 0) << demo->firstLine();
  test::WriteBytes(home + "/debug.log", "");
  auto clock = Start();
  // The balloon is the clock's tool-tip window; the question comes as a dialog.
  const auto windowOfType = KronwelWindowOfType;
  std::string balloon;
  ASSERT_TRUE(WaitFor([&] { return !(balloon = windowOfType("TOOLTIP")).empty(); }, 30s))
      << "no balloon; windows: " << ::testing::PrintToString(KronwelWindows()) << "\n" << test::ReadWindowsFile(home + "/debug.log");
  // On a busy machine the balloon may still be moving into place or not yet taking clicks, so
  // a balloon that stays is clicked again, but only while it is the window under the pointer:
  // the box that comes may open where the balloon was. The middle of the balloon is clicked:
  // its arrow toward the tray icon leaves a corner of the window see-through.
  const auto clickBalloon = [&] {
    const auto b = test::WindowGeometry(balloon);
    if (!b) return;
    const std::string under = test::CommandOutput("xdotool mousemove " + std::to_string(b->x + b->width / 2) + " " +
                                                  std::to_string(b->y + b->height / 2) +
                                                  " getmouselocation --shell | grep WINDOW=");
    if (under == "WINDOW=" + balloon) test::CommandOutput("xdotool click 1");
  };
  clickBalloon();
  // The balloon goes and the question about the download page comes, a box with OK and Cancel.
  // The notice of the start-up synchronisation, held back until the tray icon shows, may come
  // first: a click on it does nothing, and the update notice follows in a new balloon.
  QElapsedTimer sinceClick;
  sinceClick.start();
  std::string box;
  ASSERT_TRUE(WaitFor([&] {
    if (!(box = windowOfType("DIALOG")).empty()) return true;
    const std::string shown = windowOfType("TOOLTIP");
    if (!shown.empty() && (shown != balloon || sinceClick.elapsed() > 3000)) {
      balloon = shown;
      clickBalloon();
      sinceClick.restart();
    }
    return false;
  }, 30s)) << ::testing::PrintToString(KronwelWindows()) << "\n" << test::ReadWindowsFile(home + "/debug.log");
  EXPECT_TRUE(WaitFor([&] {
    if (windowOfType("DIALOG").empty()) return true;
    test::PressKeysIn(box, "Escape");
    return WaitFor([&] { return windowOfType("DIALOG").empty(); }, 2s);
  }, 15s)) << "the box stays after Cancel";
  EXPECT_TRUE(SendCommand(QStringLiteral("Kronwel"), QStringLiteral("close")));
  EXPECT_EQ(clock->WaitExit(15s), 0);
}

// With a notification server on the session bus the update notice is a notification, and a
// click on it (its default action) offers the download page as the balloon's click does.
TEST_F(KronwelApp, TheUpdateNoticeAsANotification) {
  test::NotificationPeer notifications;
  ASSERT_TRUE(notifications.ok()) << "no notification server";
  const auto demo = ServeANewerVersion();
  ASSERT_GT(demo->port(), 0) << demo->firstLine();
  auto clock = Start();
  uint32_t id = 0;
  ASSERT_TRUE(WaitFor([&] {
    for (const auto& call : notifications.Notifies())
      if (call.arguments.find("string \"更新センサー\"") != std::string::npos) id = call.id;
    return id != 0;
  }, 30s)) << notifications.Monitor();
  EXPECT_NE(notifications.Monitor().find("string \"" KRONWEL_APP_ID "\""), std::string::npos);
  notifications.InvokeAction(id, "default");
  std::string box;
  ASSERT_TRUE(WaitFor([&] { return !(box = KronwelWindowOfType("DIALOG")).empty(); }, 20s))
      << "no question after the click";
  test::PressKeysIn(box, "Escape");
  EXPECT_TRUE(SendCommand(QStringLiteral("Kronwel"), QStringLiteral("close")));
  EXPECT_EQ(clock->WaitExit(15s), 0);
}

TEST_F(KronwelApp, WaitsWhileKronwelWaitExists) {
  Endpoint wait;
  ASSERT_TRUE(wait.Listen(QStringLiteral("KronwelWait")));  // an installer at work
  QElapsedTimer held;
  held.start();
  auto clock = Start();
  EXPECT_FALSE(WaitFor(Running, 2500ms)) << "started while KronwelWait was there";
  wait.Close();
  ASSERT_TRUE(WaitFor(Running, 20s));
  EXPECT_GE(held.elapsed(), 2500);
  EXPECT_TRUE(SendCommand(QStringLiteral("Kronwel"), QStringLiteral("close")));
  EXPECT_EQ(clock->WaitExit(15s), 0);
}

TEST_F(KronwelApp, ClosingAsksTheMemoProgramToClose) {
  Endpoint memo;
  ASSERT_TRUE(memo.Listen(QStringLiteral("Notalu")));
  QStringList received;
  QObject::connect(&memo, &Endpoint::commandReceived, [&](const QString& c) { received << c; });
  auto clock = Start();
  ASSERT_TRUE(WaitFor(Running, 20s));
  clock->Signal(SIGINT);
  const bool asked = WaitFor([&] {
    QCoreApplication::processEvents();
    return received.contains(QStringLiteral("close"));
  }, 15s);
  EXPECT_TRUE(asked);
  EXPECT_EQ(clock->WaitExit(15s), 0);
  EXPECT_TRUE(IniFile(Ini()).ReadBool("Notalu", "OpenSW", false));  // it was open at the close
}

// With the radio sensor on, the first showing scans the stations of mrlist.cfg and announces
// what is on air; the web-page menu is built from urllist.cfg while the settings load.
TEST_F(KronwelApp, RadioShowsAndWebPagesAtStart) {
  test::NginxPeer web;
  ASSERT_TRUE(web.ok()) << web.ErrorLog();
  web.Put("/onair.html", "<b>Morning Velmora</b><b>Secret</b> OFFRECO");
  test::WriteWindowsFile(home + "/mrlist.cfg",
                         "[OrvRadiSensor]\nStationNum=1\n[Server1]\nStationName=FM\nStationURL=https://fm.example/\n"
                         "ProcURL=" + web.url("/onair.html") + "\nProcNameKey=<b>\n");
  test::WriteWindowsFile(home + "/urllist.cfg", "0,x,\"公式 サイト\",https://example.org/\n");
  test::WriteWindowsFile(Ini(), "[Network]\nOrvRadiSensorSW=1\n");
  test::WriteBytes(home + "/debug.log", "");
  auto clock = Start();
  ASSERT_TRUE(WaitFor([&] { return test::ReadWindowsFile(home + "/debug.log").find(":TaskTray Activate") != std::string::npos; }, 30s));
  const std::string log = test::ReadWindowsFile(home + "/debug.log");
  EXPECT_NE(log.find(":Add Item to Root=公式 サイト"), std::string::npos) << log;
  const size_t first = log.find(":RadioSensor First Update");
  const size_t announced = log.find(":OrvRadi Sensor > (FM) Morning Velmora 放送中");
  EXPECT_NE(announced, std::string::npos) << log;
  EXPECT_LT(first, announced);
  EXPECT_EQ(log.find("Secret"), std::string::npos);
  EXPECT_NE(web.AccessLineFor("/onair.html").find("ua=\"Kronwel\""), std::string::npos);

  ASSERT_TRUE(SendCommand(QStringLiteral("Kronwel"), QStringLiteral("close")));
  EXPECT_EQ(clock->WaitExit(15s), 0);
  EXPECT_EQ(web.AccessLines().size(), 1u);
}

// Hotkeys from kronwel.ini work from any window: Ctrl+Shift+K brings the clock to the front,
// Ctrl+Alt+L opens the memo pad. While the hotkey dialog is open they are released.
TEST_F(KronwelApp, GlobalHotkeysRaiseTheClockAndOpenTheMemoPad) {
  test::WriteWindowsFile(Ini(), "[HotKeys]\nsc1K=75\nsc1S=6\nsc4K=76\nsc4S=3\n");
  test::WriteBytes(home + "/debug.log", "");
  auto clock = Start();
  ASSERT_TRUE(WaitFor([&] { return test::ReadWindowsFile(home + "/debug.log").find(":TaskTray Activate") != std::string::npos; }, 30s));
  const std::string log = test::ReadWindowsFile(home + "/debug.log");
  EXPECT_NE(log.find(":Registing Global HotKey 1, Shift=6, Key=75, "), std::string::npos) << log;
  EXPECT_NE(log.find(":Registing Global HotKey 4, Shift=3, Key=76, "), std::string::npos) << log;
  EXPECT_NE(log.find(":Regist-Skip Global HotKey 2"), std::string::npos) << log;

  Process other({"xmessage", "-geometry", "+300+300", "another program"});
  ASSERT_TRUE(WaitFor([] { return test::ActiveWindowName() == "xmessage"; }, 10s)) << test::ActiveWindowName();
  ASSERT_EQ(std::system("xdotool key ctrl+shift+k"), 0);
  EXPECT_TRUE(WaitFor([] { return test::ActiveWindowName() == "Kronwel"; }, 5s)) << test::ActiveWindowName();

  // The hotkey dialog holds them: pressing Ctrl+Alt+L then starts nothing.
  ASSERT_TRUE(SendCommand(QStringLiteral("Kronwel"), QStringLiteral("hotkeys")));
  ASSERT_TRUE(WaitFor([] { return test::ActiveWindowName() == "グローバルホットキーの設定"; }, 10s)) << test::ActiveWindowName();
  ASSERT_EQ(std::system("xdotool key ctrl+alt+l"), 0);  // typed into the dialog's first control
  EXPECT_FALSE(WaitFor([] { return EndpointAlive(QStringLiteral("Notalu")); }, 2s));
  // "キャンセル": the same hotkeys again.
  ASSERT_EQ(std::system("xdotool getactivewindow mousemove --window %1 354 52 click 1"), 0);
  ASSERT_TRUE(WaitFor([] { return test::ActiveWindowName() != "グローバルホットキーの設定"; }, 5s));

  ASSERT_EQ(std::system("xdotool key ctrl+alt+l"), 0);
  EXPECT_TRUE(WaitFor([] { return EndpointAlive(QStringLiteral("Notalu")); }, 20s)) << "the memo pad did not start";
  EXPECT_TRUE(WaitFor([] { return !test::CommandOutput("xdotool search --name '^Notalu$'").empty(); }, 10s));

  ASSERT_TRUE(SendCommand(QStringLiteral("Kronwel"), QStringLiteral("close")));  // closes the memo pad too
  EXPECT_EQ(clock->WaitExit(15s), 0);
  EXPECT_TRUE(WaitFor([] { return !EndpointAlive(QStringLiteral("Notalu")); }, 10s));
  const IniFile ini(Ini());
  EXPECT_EQ(ini.ReadInteger("HotKeys", "sc4K", 0), 76);  // kept as they were
  EXPECT_EQ(ini.ReadInteger("HotKeys", "sc4S", 0), 3);
}

// The X id of the clock window (the tray icon's window carries the same title).
std::string ClockWindow() {
  return test::CommandOutput("xdotool search --onlyvisible --name '^Kronwel$' 2>/dev/null | while read w; do "
                             "xdotool getwindowgeometry --shell $w | grep -q '^WIDTH=400$' && echo $w; done | head -1");
}

// Opens the clock menu with a right click and picks items by their keys. The click waits for
// the clock shown and in place: a slow start (the sanitizers) may still be mapping it, and a
// click on the bare desktop opens the window manager's menu.
void PickFromClockMenu(const std::string& keys) {
  std::pair<int, int> at{-1, -1};
  auto since = std::chrono::steady_clock::now();
  EXPECT_TRUE(WaitFor([&] {
    const auto now = ClockPosition();
    if (now != at) since = std::chrono::steady_clock::now();
    at = now;
    return at.first >= 0 && std::chrono::steady_clock::now() - since >= 300ms;
  }, 20s)) << "the clock is not shown";
  test::CommandOutput("xdotool mousemove " + std::to_string(at.first + 10) + " " + std::to_string(at.second + 10) +
                      " click 3 sleep 0.5 key --delay 200 " + keys);
}

// The clock never has a taskbar button, and it goes on top and back from its menu as the same
// window in the same place: the window manager is asked, the window is not made anew.
TEST_F(KronwelApp, NeverInTheTaskbarAndOnTopWithoutBeingMadeAnew) {
  test::WriteBytes(Ini(), "[Window]\r\nFLeft=200\r\nFTop=150\r\nFAlwaysTop=0\r\nTaskHidden=0\r\n");
  auto clock = Start();
  std::string id;
  ASSERT_TRUE(WaitFor([&] { return !(id = ClockWindow()).empty(); }, 20s));
  const auto states = [&] { return test::WindowStates(id); };
  EXPECT_NE(states().find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos) << states();
  EXPECT_EQ(states().find("_NET_WM_STATE_SKIP_PAGER"), std::string::npos) << states();
  EXPECT_EQ(states().find("_NET_WM_STATE_ABOVE"), std::string::npos) << states();

  // 表示オプション(&D) > 常に手前に表示(&T).
  PickFromClockMenu("d t");
  EXPECT_TRUE(WaitFor([&] { return states().find("_NET_WM_STATE_ABOVE") != std::string::npos; }, 5s)) << states();
  EXPECT_EQ(ClockWindow(), id);
  EXPECT_EQ(ClockPosition(), (std::pair{200, 150}));
  EXPECT_NE(states().find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos) << states();
  PickFromClockMenu("d t");
  EXPECT_TRUE(WaitFor([&] { return states().find("_NET_WM_STATE_ABOVE") == std::string::npos; }, 5s)) << states();
  EXPECT_EQ(ClockWindow(), id);

  ASSERT_TRUE(SendCommand(QStringLiteral("Kronwel"), QStringLiteral("close")));
  EXPECT_EQ(clock->WaitExit(15s), 0);
  EXPECT_FALSE(IniFile(Ini()).ReadBool("Window", "FAlwaysTop", true));

  // Kept out of the task switcher as well when the settings say so, from the first showing.
  test::WriteBytes(Ini(), "[Window]\r\nFLeft=200\r\nFTop=150\r\nFAlwaysTop=1\r\nTaskHidden=1\r\n");
  clock = Start();
  ASSERT_TRUE(WaitFor([&] { return !(id = ClockWindow()).empty(); }, 20s));
  EXPECT_TRUE(WaitFor([&] {
    return states().find("_NET_WM_STATE_SKIP_PAGER") != std::string::npos &&
           states().find("_NET_WM_STATE_ABOVE") != std::string::npos;
  }, 5s)) << states();
  ASSERT_TRUE(SendCommand(QStringLiteral("Kronwel"), QStringLiteral("close")));
  EXPECT_EQ(clock->WaitExit(15s), 0);
}

// Dragged within 10 pixels of an edge of the work area, the clock lies on that edge; let go
// there, it is kept on its monitor as always (against the right edge, one pixel short).
TEST_F(KronwelApp, SnapsToTheEdgesWhileDragged) {
  test::WriteBytes(Ini(), "[Window]\r\nFLeft=200\r\nFTop=150\r\n");
  auto clock = Start();
  ASSERT_TRUE(WaitFor([] { return ClockPosition() == std::pair{200, 150}; }, 20s)) << ClockPosition().first;
  const auto at = [] { return std::to_string(ClockPosition().first) + "," + std::to_string(ClockPosition().second); };
  // The left edge 7 pixels off the screen's.
  test::CommandOutput("xdotool mousemove 210 160 mousedown 1 mousemove 100 300 mousemove 17 310 mouseup 1");
  EXPECT_TRUE(WaitFor([] { return ClockPosition() == std::pair{0, 300}; }, 5s)) << at();
  // The right edge 6 pixels short of the 1280-pixel screen's.
  test::CommandOutput("xdotool mousemove 10 310 mousedown 1 mousemove 600 400 mousemove 884 410 mouseup 1");
  EXPECT_TRUE(WaitFor([] { return ClockPosition() == std::pair{1279 - 400, 400}; }, 5s)) << at();
  // Further away than 10 pixels it stays where it is let go.
  test::CommandOutput("xdotool mousemove 889 410 mousedown 1 mousemove 600 500 mousemove 510 510 mouseup 1");
  EXPECT_TRUE(WaitFor([] { return ClockPosition() == std::pair{500, 500}; }, 5s)) << at();
  ASSERT_TRUE(SendCommand(QStringLiteral("Kronwel"), QStringLiteral("close")));
  EXPECT_EQ(clock->WaitExit(15s), 0);
}

// While the options dialog is open the hotkeys are released; Cancel takes them back. A bare
// letter from kronwel.ini is never grabbed: it would be taken from every program.
TEST_F(KronwelApp, HotkeysAreReleasedWhileTheOptionsAreOpen) {
  test::WriteWindowsFile(Ini(), "[HotKeys]\nsc2K=75\nsc2S=3\nsc3K=74\nsc3S=0\n");  // Ctrl+Alt+K; J alone
  test::WriteBytes(home + "/debug.log", "");
  auto clock = Start();
  ASSERT_TRUE(WaitFor([&] { return test::ReadWindowsFile(home + "/debug.log").find(":TaskTray Activate") != std::string::npos; }, 30s));
  constexpr uint16_t kCtrlAlt = 4 | 8;  // X's ControlMask and Mod1Mask
  constexpr uint32_t kK = 0x6b, kJ = 0x6a;  // the keysyms
  EXPECT_TRUE(test::KeyGrabbedElsewhere(kK, kCtrlAlt));
  EXPECT_FALSE(test::KeyGrabbedElsewhere(kJ, 0));
  EXPECT_NE(test::ReadWindowsFile(home + "/debug.log").find(">Global HotKey 3 not registered"), std::string::npos);

  PickFromClockMenu("o");  // 動作 の設定(&O)...
  ASSERT_TRUE(WaitFor([] { return test::ActiveWindowName() == "動作の設定"; }, 10s)) << test::ActiveWindowName();
  EXPECT_TRUE(WaitFor([] { return !test::KeyGrabbedElsewhere(kK, kCtrlAlt); }, 5s)) << "still held by the clock";
  test::PressKeysIn(test::CommandOutput("xdotool getactivewindow"), "Escape");
  ASSERT_TRUE(WaitFor([] { return test::ActiveWindowName() != "動作の設定"; }, 10s));
  EXPECT_TRUE(WaitFor([] { return test::KeyGrabbedElsewhere(kK, kCtrlAlt); }, 5s)) << "not registered again";

  ASSERT_TRUE(SendCommand(QStringLiteral("Kronwel"), QStringLiteral("close")));
  EXPECT_EQ(clock->WaitExit(15s), 0);
}

// Brought up by the user while it hides for the game, the clock stays up; once the game has
// gone and comes again, it hides again.
TEST_F(KronwelApp, BroughtUpWhileHiddenForTheGame) {
  test::WriteBytes(Ini(), "[Window]\r\nFLeft=200\r\nFTop=150\r\nHideOnOrv=1\r\n");
  test::CommandOutput("xdotool mousemove 900 700");
  auto clock = Start();
  const auto shown = [] { return ClockPosition().first == 200; };
  const auto hidden = [] { return ClockPosition().first == -1; };
  ASSERT_TRUE(WaitFor(shown, 20s));
  auto game = std::make_unique<Process>(
      std::vector<std::string>{"xmessage", "-title", "Orvane -The Vastmere Universe-", "-geometry", "+900+600", "game"});
  ASSERT_TRUE(WaitFor(hidden, 10s));

  ASSERT_TRUE(SendCommand(QStringLiteral("Kronwel"), QStringLiteral("raise")));  // a second start
  ASSERT_TRUE(WaitFor(shown, 5s));
  EXPECT_FALSE(WaitFor(hidden, 2s)) << "hidden again while the game still runs";
  game.reset();
  std::this_thread::sleep_for(1s);
  game = std::make_unique<Process>(
      std::vector<std::string>{"xmessage", "-title", "Orvane -The Vastmere Universe-", "-geometry", "+900+600", "game"});
  EXPECT_TRUE(WaitFor(hidden, 10s)) << "not hidden for the game started anew";

  ASSERT_TRUE(SendCommand(QStringLiteral("Kronwel"), QStringLiteral("close")));
  EXPECT_EQ(clock->WaitExit(15s), 0);
}

// A save that fails at the close is told of in a box that stands alone: the clock's other
// windows have left the screen before.
TEST_F(KronwelApp, ABoxAboutAFailedSaveStandsAlone) {
  test::WriteWindowsFile(Ini(), "[HotKeys]\nsc5K=81\nsc5S=3\n");  // Ctrl+Alt+Q: the quest table
  auto clock = Start();
  ASSERT_TRUE(WaitFor(Running, 20s));
  ASSERT_TRUE(WaitFor([] {
    std::system("xdotool key ctrl+alt+q");
    return WaitFor([] { return !test::VisibleWindow("クエストタイムテーブル").empty(); }, 2s);
  }, 20s)) << "no quest table";
  fs::create_directory(Ini() + ".tmp");  // the save cannot write its new file
  ASSERT_TRUE(SendCommand(QStringLiteral("Kronwel"), QStringLiteral("close")));
  std::string box;
  ASSERT_TRUE(WaitFor([&] { return !(box = KronwelWindowOfType("DIALOG")).empty(); }, 15s))
      << ::testing::PrintToString(KronwelWindows());
  EXPECT_TRUE(test::VisibleWindow("クエストタイムテーブル").empty()) << "the quest table stays during the close";
  test::PressKeysIn(box, "Return");
  EXPECT_EQ(clock->WaitExit(15s), 0);
}

}  // namespace
}  // namespace kw

int main(int argc, char** argv) {
  return kw::test::RunOnVirtualDesktop(argc, argv, "test_kronwel_app <path of kronwel>", kw::g_kronwel);
}
