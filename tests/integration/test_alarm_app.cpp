// The real kronwel on a virtual desktop sees an alarm come due: the clock starts with a time
// base prepared so that its first server reaches the alarm's game time a few seconds later;
// the alarm popup comes up on the screen and the alarm's own sound is heard through SDL's disk
// audio driver. Acknowledged, the popup goes, the program the user was in gets the focus back,
// and the popup's place is kept in kronwel.ini. A land plot near its deadline is told of at
// the start.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "common/clock.h"
#include "common/ini_file.h"
#include "platform/endpoints.h"
#include "tests/support/desktop.h"
#include "tests/support/peers.h"
#include "tests/support/sound_support.h"
#include "tests/support/test_support.h"

namespace kw {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::Process;
using test::WaitFor;

std::string g_kronwel;

constexpr int kToneHz = 1000;

// A popup's geometry as "X Y WIDTH HEIGHT", empty while it is not on the screen.
std::string PopupGeometry(const std::string& title = "時間になりました") {
  return test::CommandOutput(
      "id=$(xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null | head -1); "
      "[ -n \"$id\" ] && xdotool getwindowgeometry --shell $id | "
      "awk -F= '/^X=/{x=$2} /^Y=/{y=$2} /^WIDTH=/{w=$2} /^HEIGHT=/{h=$2} END{print x, y, w, h}'");
}

// The frequency of the sound in the captured output (16-bit stereo at 44.1 kHz), from the sign
// changes of the left channel over its loud frames (the quiet ends of a fade would add changes
// of their own); 0 when it is silent.
double HeardFrequency(const std::string& raw) {
  constexpr int kQuiet = 256;
  size_t loud = 0;
  int changes = 0, sign = 0;
  for (size_t i = 0; i + 4 <= raw.size(); i += 4) {
    const int v = static_cast<int16_t>(static_cast<uint8_t>(raw[i]) | static_cast<uint8_t>(raw[i + 1]) << 8);
    if (std::abs(v) <= kQuiet) continue;
    ++loud;
    const int s = v > 0 ? 1 : -1;
    if (sign != 0 && s != sign) ++changes;
    sign = s;
  }
  return loud < 2205 ? 0 : changes / 2.0 / (static_cast<double>(loud) / 44100);
}

void WriteCachedTime(std::string& ini, const char* prefix, TDateTime t) {
  const DateTimeParts p = DecodeDateTime(t);
  const int parts[] = {p.year, p.month, p.day, p.hour, p.minute, p.second, p.millisecond};
  const char* suffixes[] = {"Y", "M", "D", "H", "N", "S", "MS"};
  for (int i = 0; i < 7; ++i) ini += std::string(prefix) + suffixes[i] + "0=" + std::to_string(parts[i]) + "\n";
}

class AlarmApp : public ::testing::Test {
 protected:
  AlarmApp() : home(test::PrepareProgramHome(dir.path())) {
    fs::copy(fs::path(g_kronwel).parent_path() / "skins", home + "/skins", fs::copy_options::recursive);
    test::WriteBytes(home + "/tone.wav", test::SquareWav(kToneHz, 4));
    test::WriteWindowsFile(home + "/httpctrl.cfg",
                           "[ServerInfo]\nServers=3\n"
                           "[ServerInfo1]\nServerName=ディアナ\nHTMLHead3=Diana:\n"
                           "[ServerInfo2]\nServerName=ポーラ\nHTMLHead3=Pola:\n"
                           "[ServerInfo3]\nServerName=エリス\nHTMLHead3=Eris:\n");
    test::WriteBytes(home + "/debug.log", "");
  }

  // Server 1 shows 12:00 of every game day at due, seconds from now; the alarm (a one-shot,
  // by default with its own tone and no pre-notice) is set for then, announced by its popup or,
  // without, by a balloon. No network: no synchronisation, no radio. extra adds sections to
  // kronwel.ini.
  TDateTime SetAlarmDueIn(int seconds, const std::string& extra = {},
                          const std::string& sounds = "Alarm1PreCall=0\nAlarm1mySound=tone.wav\n", bool popup = true) {
    const TDateTime due = FromMs((ToMs(SystemClock().Now()) / 1000 + seconds) * 1000);
    const std::string balloons = popup ? "0" : "1", popups = popup ? "1" : "0";
    std::string ini =
        "[Network]\nStartupSync=0\nAutoSync=0\nOrvRadiSensorSW=0\n"
        "[Window]\nFLeft=40\nFTop=40\nGlobalBalloon=" + balloons + "\n"
        "[AlarmSets]\nAlarmNum=1\nAlarm1Server=0\nAlarm1Week=7\nAlarm1H=12\nAlarm1M=0\nAlarm1DlgPop=" + popups + "\n"
        "Alarm1ReSet=0\nAlarm1Caption=見張りの交代\nAlarm1ActiveSW=1\n" + sounds + extra +
        "\n[OrvTimeSystemCache]\nServerNames=DPE\nOrwBaseWeek0=0\nOrwBaseHour0=12\nOrwBaseMin0=0\n";
    WriteCachedTime(ini, "RealBase", due);
    WriteCachedTime(ini, "RealLast", due);
    test::WriteWindowsFile(home + "/kronwel.ini", ini);
    return due;
  }

  // Starts the clock with what it plays captured in audio (SDL's disk driver).
  std::unique_ptr<Process> StartHeard(const std::string& audio) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", audio.c_str(), 1);
    auto clock = std::make_unique<Process>(std::vector<std::string>{g_kronwel}, home);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    return clock;
  }

  bool Started() const {
    return WaitFor([&] { return test::ReadWindowsFile(home + "/debug.log").find(":TaskTray Activate") != std::string::npos; }, 40s);
  }

  test::TempDir dir;
  std::string home;
};

TEST_F(AlarmApp, AnAlarmDueAfterTheStartPopsUpAndIsHeard) {
  // The clock starts about 12 game minutes before the alarm is due.
  const TDateTime due = SetAlarmDueIn(
      45, "[HousingInfo]\nAlarmSW=1\nHouseNum=1\nHouse1Caption=風車の丘\nHouse1LimitDate=" +
              FormatIniDate(DateOf(SystemClock().Now()) + 2));

  const std::string audio = dir.File("audio.raw");
  const auto clock = StartHeard(audio);
  ASSERT_TRUE(Started()) << test::ReadWindowsFile(home + "/debug.log");
  const double secondsLeft = (due - SystemClock().Now()) * 86400;
  std::cout << "started " << secondsLeft << " s before the alarm is due\n";
  ASSERT_GT(secondsLeft, 1) << "the start took too long for this test";
  EXPECT_EQ(PopupGeometry(), "") << "up before it was due";
  const std::string shots = std::getenv("KRONWEL_SCREENSHOTS") ? std::getenv("KRONWEL_SCREENSHOTS") : dir.path();

  // The land plot two days from its deadline was told of at the start; that popup waits for
  // the user.
  const std::string land = "土地利用有効期限アラーム";
  std::string landGeometry;
  ASSERT_TRUE(WaitFor([&] { return !(landGeometry = PopupGeometry(land)).empty(); }, 5s)) << "no land notice";
  test::CommandOutput("import -window root " + shots + "/alarm-app-land.png");
  int lx = 0, ly = 0, lw = 0, lh = 0;
  ASSERT_EQ(std::sscanf(landGeometry.c_str(), "%d %d %d %d", &lx, &ly, &lw, &lh), 4);
  EXPECT_EQ(lw, 315);
  test::CommandOutput("xdotool mousemove " + std::to_string(lx + 280) + " " + std::to_string(ly + 112) + " click 1");
  EXPECT_TRUE(WaitFor([&] { return PopupGeometry(land).empty(); }, 5s)) << "the land notice stays after the click";

  // The user works in another program when the alarm comes.
  Process other({"xmessage", "-geometry", "+700+600", "another program"});
  ASSERT_TRUE(WaitFor([] { return test::ActiveWindowName() == "xmessage"; }, 10s)) << test::ActiveWindowName();

  std::string geometry;
  ASSERT_TRUE(WaitFor([&] { return !(geometry = PopupGeometry()).empty(); }, std::chrono::seconds(static_cast<int>(secondsLeft) + 15)))
      << "no popup\n" << test::ReadWindowsFile(home + "/debug.log");
  const double late = (SystemClock().Now() - due) * 86400;
  std::cout << "popup seen " << late << " s after due, at " << geometry << "\n";
  EXPECT_GE(late, -0.2);
  int x = 0, y = 0, width = 0, height = 0;
  ASSERT_EQ(std::sscanf(geometry.c_str(), "%d %d %d %d", &x, &y, &width, &height), 4);
  EXPECT_EQ(width, 317);
  EXPECT_EQ(height, 125);
  EXPECT_TRUE(WaitFor([] { return test::ActiveWindowName() == "時間になりました"; }, 5s)) << test::ActiveWindowName();

  // The alarm's own tone, not some other sound.
  double frequency = 0;
  EXPECT_TRUE(WaitFor([&] { return (frequency = HeardFrequency(test::ReadFile(audio))) > 0; }, 10s)) << "nothing was heard";
  EXPECT_NEAR(frequency, kToneHz, kToneHz * 0.05);

  test::CommandOutput("import -window root " + shots + "/alarm-app.png");

  // "了　解" at (232, 96), 85 x 29: the popup goes.
  test::CommandOutput("xdotool mousemove " + std::to_string(x + 270) + " " + std::to_string(y + 110) + " click 1");
  EXPECT_TRUE(WaitFor([] { return PopupGeometry().empty(); }, 5s)) << "still there after the click";
  // The program that had the focus when the popup came up has it again.
  EXPECT_TRUE(WaitFor([] { return test::ActiveWindowName() == "xmessage"; }, 5s)) << test::ActiveWindowName();

  ASSERT_TRUE(SendCommand(QStringLiteral("Kronwel"), QStringLiteral("close")));
  EXPECT_EQ(clock->WaitExit(15s), 0);
  const IniFile saved(home + "/kronwel.ini");
  EXPECT_EQ(saved.ReadInteger("Window", "AlarmpopL", -1), x);
  EXPECT_EQ(saved.ReadInteger("Window", "AlarmpopT", -1), y);
  EXPECT_FALSE(saved.ReadBool("AlarmSets", "Alarm1ActiveSW", true)) << "a one-shot alarm switches itself off";
}

// Most desktops make no sound for the display's bell: a pre-notice without a sound of its own
// beeps through the sound engine with the shipped beep.
TEST_F(AlarmApp, APreNoticeWithoutItsOwnSoundIsHeard) {
  fs::copy(fs::path(g_kronwel).parent_path() / "sound", home + "/sound", fs::copy_options::recursive);
  const TDateTime due = SetAlarmDueIn(30 + 60, {}, "Alarm1PreCall=1\n") - 60.0 / 86400;
  const std::string audio = dir.File("audio.raw");
  const auto clock = StartHeard(audio);
  ASSERT_TRUE(Started()) << test::ReadWindowsFile(home + "/debug.log");
  const double secondsLeft = (due - SystemClock().Now()) * 86400;
  ASSERT_GT(secondsLeft, 1) << "the start took too long for this test";
  EXPECT_EQ(HeardFrequency(test::ReadFile(audio)), 0) << "heard before the pre-notice was due";
  double frequency = 0;
  EXPECT_TRUE(WaitFor([&] { return (frequency = HeardFrequency(test::ReadFile(audio))) > 0; },
                      std::chrono::seconds(static_cast<int>(secondsLeft) + 10)))
      << "nothing was heard\n" << test::ReadWindowsFile(home + "/debug.log");
  EXPECT_NEAR(frequency, 1760, 1760 * 0.05) << "not the beep";
  ASSERT_TRUE(SendCommand(QStringLiteral("Kronwel"), QStringLiteral("close")));
  EXPECT_EQ(clock->WaitExit(15s), 0);
}

// On a desktop with a notification server (GNOME has no tray) the alarm's balloon is a
// notification: critical and silent, with the two buttons. "了解" closes it and the tone is
// heard no more.
TEST_F(AlarmApp, AnAlarmBalloonIsANotificationWithButtons) {
  test::NotificationPeer notifications;
  ASSERT_TRUE(notifications.ok()) << "no notification server";
  const TDateTime due = SetAlarmDueIn(20, {}, "Alarm1PreCall=0\nAlarm1mySound=tone.wav\n", false);
  const std::string audio = dir.File("audio.raw");
  const auto clock = StartHeard(audio);
  ASSERT_TRUE(Started()) << test::ReadWindowsFile(home + "/debug.log");

  test::NotificationPeer::Call alarm;
  const auto left = std::chrono::seconds(std::max(static_cast<int>((due - SystemClock().Now()) * 86400), 0) + 15);
  ASSERT_TRUE(WaitFor([&] {
    for (const auto& call : notifications.Notifies())
      if (call.id != 0 && call.arguments.find("Kronwelアラ～ム") != std::string::npos) alarm = call;
    return alarm.id != 0;
  }, left)) << notifications.Monitor() << test::ReadWindowsFile(home + "/debug.log");
  for (const char* expected : {"string \"【見張りの交代】\n\nディアナ の時刻が 12時0分 になりました。\"", "string \"了解\"",
                               "string \"5分後に再通知\"", "byte 2", "string \"suppress-sound\""})
    EXPECT_NE(alarm.arguments.find(expected), std::string::npos) << expected << " in\n" << alarm.arguments;
  ASSERT_TRUE(WaitFor([&] { return HeardFrequency(test::ReadFile(audio)) > 0; }, 5s)) << "the tone is not heard";

  notifications.InvokeAction(alarm.id, "acknowledge");
  EXPECT_TRUE(WaitFor([&] {
    return notifications.Monitor().find("member=CloseNotification\n   uint32 " + std::to_string(alarm.id) + "\n") !=
           std::string::npos;
  }, 5s)) << notifications.Monitor();
  const size_t heard = test::ReadFile(audio).size();
  std::this_thread::sleep_for(1500ms);  // the tone would last 4 s
  EXPECT_EQ(HeardFrequency(test::ReadFile(audio).substr(heard)), 0) << "still heard after 了解";

  ASSERT_TRUE(SendCommand(QStringLiteral("Kronwel"), QStringLiteral("close")));
  EXPECT_EQ(clock->WaitExit(15s), 0);
}

// Dialogs of the clock block only the clock: an alarm that comes while one is open pops up
// above it and is acknowledged, and the dialog stays.
TEST_F(AlarmApp, AnAlarmDuringADialogIsAcknowledged) {
  const TDateTime due = SetAlarmDueIn(25);
  Process clock({g_kronwel}, home);
  ASSERT_TRUE(Started()) << test::ReadWindowsFile(home + "/debug.log");
  ASSERT_TRUE(SendCommand(QStringLiteral("Kronwel"), QStringLiteral("hotkeys")));
  const std::string dialogTitle = "グローバルホットキーの設定";
  std::string dialog;
  ASSERT_TRUE(WaitFor([&] { return !(dialog = test::VisibleWindow(dialogTitle)).empty(); }, 10s));

  std::string geometry;
  const int left = static_cast<int>((due - SystemClock().Now()) * 86400);
  ASSERT_TRUE(WaitFor([&] { return !(geometry = PopupGeometry()).empty(); }, std::chrono::seconds(std::max(left, 0) + 15)))
      << "no popup\n" << test::ReadWindowsFile(home + "/debug.log");
  const std::string popup = test::VisibleWindow("時間になりました");
  const auto stack = test::StackingOrder();
  const auto place = [&](const std::string& id) { return std::find(stack.begin(), stack.end(), id) - stack.begin(); };
  EXPECT_GT(place(popup), place(dialog)) << "the popup is under the dialog";

  int x = 0, y = 0, width = 0, height = 0;
  ASSERT_EQ(std::sscanf(geometry.c_str(), "%d %d %d %d", &x, &y, &width, &height), 4);
  test::CommandOutput("xdotool mousemove " + std::to_string(x + 270) + " " + std::to_string(y + 110) + " click 1");
  EXPECT_TRUE(WaitFor([] { return PopupGeometry().empty(); }, 5s)) << "the popup took no click while the dialog was open";
  EXPECT_EQ(test::VisibleWindow(dialogTitle), dialog) << "the dialog went with the popup";

  test::CommandOutput("xdotool mousemove --window " + dialog + " 354 52 click 1");  // キャンセル
  ASSERT_TRUE(WaitFor([&] { return test::VisibleWindow(dialogTitle).empty(); }, 5s));
  ASSERT_TRUE(SendCommand(QStringLiteral("Kronwel"), QStringLiteral("close")));
  EXPECT_EQ(clock.WaitExit(15s), 0);
}

}  // namespace
}  // namespace kw

int main(int argc, char** argv) {
  return kw::test::RunOnVirtualDesktop(argc, argv, "test_alarm_app <path of kronwel>", kw::g_kronwel);
}
