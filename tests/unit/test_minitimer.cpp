// The mini timer without its window, against a manual clock: the keypad, counting down in
// real and game time, ringing, and its settings.
#include "clock/tools/u_minitimer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/ini_file.h"
#include "tests/support/test_support.h"

namespace kw {
namespace {

using test::At;

class MiniTimerTest : public ::testing::Test {
 protected:
  // Every callback records into calls, so tests can compare the exact order of sounds, beeps and
  // window shows. soundExists answers with ringFileThere, which lets a test take the ring file
  // away.
  TMiniTimer Make() {
    return TMiniTimer(clock, {.playSound = [this](std::string_view f) { calls.push_back("play " + std::string(f)); },
                              .stopSound = [this] { calls.push_back("stop"); },
                              .soundExists = [this](std::string_view) { return ringFileThere; },
                              .beep = [this] { calls.push_back("beep"); },
                              .showWindow = [this] { calls.push_back("show"); }});
  }
  // Steps the clock by 100 ms and ticks, n times.
  void Ticks(TMiniTimer& t, int n) {
    for (int i = 0; i < n; ++i) {
      clock.AdvanceMs(100);
      t.Tick();
    }
  }
  static void Type(TMiniTimer& t, const std::string& digits) {
    // Each character becomes one Digit press, so only '0' to '9' belong in the string.
    for (const char c : digits) t.Digit(c - '0');
  }
  int Count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }

  // A manual clock, so the timer sees time move only when a test moves it.
  ManualClock clock{At(2026, 12, 11, 20, 0)};
  std::vector<std::string> calls;
  bool ringFileThere = true;
};

TEST_F(MiniTimerTest, DigitsShiftInFromTheRight) {
  TMiniTimer t = Make();
  Type(t, "123");
  EXPECT_EQ(t.TimeVal, "00123");
  EXPECT_EQ(t.Show().digits, "00123");
  Type(t, "456");
  EXPECT_EQ(t.TimeVal, "23456");  // six digits keep the last five
  EXPECT_TRUE(calls.empty());
}

TEST_F(MiniTimerTest, StartOnAnEmptyKeypadRecallsTheLastDuration) {
  TMiniTimer t = Make();
  // With the keypad at 00000, the first Start only loads TimeMem into TimeVal and stays Idle; the
  // second Start runs it. Each of the two Starts plays tms2.kws.
  t.TimeMem = "00045";
  t.Start();
  EXPECT_EQ(t.TimeVal, "00045");
  EXPECT_EQ(t.state(), TMiniTimer::Idle);
  t.Start();
  EXPECT_EQ(t.state(), TMiniTimer::Running);
  EXPECT_TRUE(t.IsActive());
  EXPECT_EQ(calls, (std::vector<std::string>{"play tms2.kws", "play tms2.kws"}));
  // While running the keypad and the mode are locked.
  t.Digit(7);
  t.SetTimeSystem(TMiniTimer::GameTime);
  t.Start();
  EXPECT_EQ(t.TimeVal, "00045");
  EXPECT_EQ(t.TimeSystem, TMiniTimer::RealTime);
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(MiniTimerTest, RealTimeCountsDownAndSecondsAbove59CountOnTheirOwn) {
  struct Step {
    int64_t elapsedMs;
    const char* shown;
  };
  // The last two digits are seconds that may go above 59. "00190" is 1 min 90 s, which is 150 s:
  // it counts its 90 seconds down to 00100 by 90 s, shows 00059 at 91 s, and rings at 150 s.
  // "00123" is 83 s.
  struct Case {
    const char* duration;
    std::vector<Step> steps;
    int64_t ringsAtMs;
  } cases[] = {
      {"00090", {{0, "00090"}, {1000, "00089"}, {31000, "00059"}, {89900, "00001"}}, 90000},
      {"00190", {{0, "00190"}, {90000, "00100"}, {90900, "00100"}, {91000, "00059"}, {149000, "00001"}, {149900, "00000"}}, 150000},
      {"00123", {{0, "00123"}, {1000, "00122"}, {23000, "00100"}, {24000, "00059"}}, 83000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.duration);
    TMiniTimer t = Make();
    Type(t, c.duration);
    const TDateTime start = clock.Now();
    t.Start();
    for (const Step& s : c.steps) {
      clock.Set(FromMs(ToMs(start) + s.elapsedMs));
      t.Tick();
      EXPECT_EQ(t.state(), TMiniTimer::Running) << s.elapsedMs;
      EXPECT_EQ(t.Show().digits, s.shown) << s.elapsedMs;
    }
    // 100 ms before the end it is still running and no window has been shown; at the exact end it
    // rings and shows the window once.
    clock.Set(FromMs(ToMs(start) + c.ringsAtMs - 100));
    t.Tick();
    EXPECT_EQ(t.state(), TMiniTimer::Running);
    EXPECT_EQ(Count("show"), 0);
    clock.Set(FromMs(ToMs(start) + c.ringsAtMs));
    t.Tick();
    EXPECT_EQ(t.state(), TMiniTimer::Ringing);
    EXPECT_EQ(t.Show().digits, "00000");
    EXPECT_EQ(Count("show"), 1);
    // Clearing calls lets Count("show") start from zero for each case.
    calls.clear();
  }
}

TEST_F(MiniTimerTest, OneGameMinuteRingsAfterAbout3Point6Seconds) {
  TMiniTimer t = Make();
  t.SetTimeSystem(TMiniTimer::GameTime);
  Type(t, "00001");
  t.Start();
  int ticks = 0;
  // The cap of 100 ticks stops the loop if the timer never stops running. One game minute is 3600
  // real ms, which is 36 ticks of 100 ms.
  while (t.state() == TMiniTimer::Running && ticks < 100) {
    Ticks(t, 1);
    ++ticks;
  }
  EXPECT_EQ(ticks, 36);
  // Game hours and minutes: 1 h 30 min shows as 001 30 and then counts game minutes down.
  TMiniTimer h = Make();
  h.SetTimeSystem(TMiniTimer::GameTime);
  Type(h, "00130");
  h.Start();
  EXPECT_EQ(h.Show().digits, "00130");
  Ticks(h, 36);  // 3.6 s: one game minute
  EXPECT_EQ(h.Show().digits, "00129");
}

TEST_F(MiniTimerTest, RingsOnceASecondForThirtySecondsThenGoesQuiet) {
  TMiniTimer t = Make();
  Type(t, "00001");
  t.Start();
  // Ten ticks are one second, the whole of "00001", so the first ring comes with the tenth tick.
  Ticks(t, 10);  // the time is up, the first ring
  ASSERT_EQ(t.state(), TMiniTimer::Ringing);
  EXPECT_TRUE(t.FlashOn());
  Ticks(t, 5);
  EXPECT_FALSE(t.FlashOn());
  Ticks(t, 5);
  EXPECT_TRUE(t.FlashOn());
  // The ringing began at tick 10 and 20 ticks have passed since, so 289 more plus 1 reach 30 s
  // after the first ring. Rings at 0 s to 30 s inclusive make 31.
  Ticks(t, 289);
  EXPECT_EQ(t.state(), TMiniTimer::Ringing);
  Ticks(t, 1);  // 30 s after the first ring: the last one, and the end
  EXPECT_EQ(t.state(), TMiniTimer::Idle);
  EXPECT_FALSE(t.FlashOn());
  EXPECT_EQ(Count("play tms3.kws"), 31);
  EXPECT_EQ(Count("stop"), 0);  // the last sound plays to its end
  EXPECT_EQ(t.TimeVal, "00001");  // the digits of the last start stay
  EXPECT_FALSE(t.IsActive());

  // Without the ring file the system beep sounds instead.
  ringFileThere = false;
  calls.clear();
  t.Start();
  // With a ring 1 s after the start and 2.5 s more, the beeps come at 0, 1 and 2 s into the
  // ringing: 3 in all.
  Ticks(t, 10 + 25);
  EXPECT_EQ(Count("beep"), 3);
  EXPECT_EQ(Count("play tms3.kws"), 0);
}

TEST_F(MiniTimerTest, ResetStopsKeepingTheDigitsThenClearsThem) {
  TMiniTimer t = Make();
  Type(t, "00123");
  t.Start();
  Ticks(t, 50);
  // The first Reset stops the timer and keeps the digits, and the second clears them while TimeMem
  // keeps 00123. Start and the two Resets each play tms2.kws, which makes 3.
  t.Reset();
  EXPECT_EQ(t.state(), TMiniTimer::Idle);
  EXPECT_EQ(t.TimeVal, "00123");
  EXPECT_EQ(t.Show().digits, "00123");
  t.Reset();
  EXPECT_EQ(t.TimeVal, "00000");
  EXPECT_EQ(t.TimeMem, "00123");
  EXPECT_EQ(Count("play tms2.kws"), 3);
}

TEST_F(MiniTimerTest, WaysOutOfTheRinging) {
  struct Case {
    const char* how;
    // A plain function pointer, which is enough because none of the lambdas capture anything.
    void (*act)(TMiniTimer&);
    bool stopsSound;
  } cases[] = {
      {"digit", [](TMiniTimer& t) { t.Digit(5); }, true},
      {"start", [](TMiniTimer& t) { t.Start(); }, true},
      {"reset", [](TMiniTimer& t) { t.Reset(); }, true},
      {"hide", [](TMiniTimer& t) { t.Hide(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    TMiniTimer t = Make();
    Type(t, "00001");
    t.Start();
    Ticks(t, 10);
    ASSERT_EQ(t.state(), TMiniTimer::Ringing);
    calls.clear();
    c.act(t);
    EXPECT_EQ(t.state(), TMiniTimer::Idle);
    EXPECT_FALSE(t.FlashOn());
    EXPECT_EQ(t.TimeVal, "00001");  // the keypad is untouched
    EXPECT_EQ(calls, c.stopsSound ? std::vector<std::string>{"stop"} : std::vector<std::string>{});
  }
}

TEST_F(MiniTimerTest, TheSpinnerTurnsWithTheRemainingFraction) {
  TMiniTimer t = Make();
  Type(t, "00010");
  t.Start();
  // 250 ms into 10 s leaves 9.75 s. The 0.75 of a second gives 0.75 × 360 = 270 degrees.
  clock.AdvanceMs(250);
  t.Tick();
  EXPECT_TRUE(t.Show().spinner);
  EXPECT_EQ(t.Show().angle, 270);  // 9.75 s left: three quarters of a second
  EXPECT_EQ(t.Show().digits, "00009");

  const auto real = SpinnerSpokes(0, TMiniTimer::RealTime, 129);
  ASSERT_EQ(real.size(), 12u);
  // The first spoke points to 150 degrees around (121, 8), the brightest.
  EXPECT_EQ(real[0].x1, 116);
  EXPECT_EQ(real[0].y1, 11);
  EXPECT_EQ(real[0].x2, 112);
  EXPECT_EQ(real[0].y2, 13);
  EXPECT_EQ(real[0].red, 192);
  EXPECT_EQ(real[11].red, 104);
  for (size_t k = 1; k < real.size(); ++k) EXPECT_LT(real[k].red, real[k - 1].red);
  // Game time draws 8 spokes instead of 12, with blue at half of red.
  const auto game = SpinnerSpokes(0, TMiniTimer::GameTime, 129);
  ASSERT_EQ(game.size(), 8u);
  EXPECT_EQ(game[0].blue, game[0].red / 2);
}

TEST_F(MiniTimerTest, SettingsAreNormalisedAndWrittenBack) {
  test::TempDir dir;
  const std::string ini = dir.File("kronwel.ini");
  struct Case {
    const char* stored;
    const char* loaded;
  } cases[] = {{"123", "00123"}, {"1234567", "34567"}, {"", "00000"}, {"12a45", "00000"}, {"９９", "00000"}};
  for (const Case& c : cases) {
    test::WriteWindowsFile(ini, std::string("[Window]\nFLeft=7\n[MiniTimer]\nTimeVal=") + c.stored +
                                    "\nTimeMem=42\nTimeSystemSW=5\n");
    TMiniTimer t = Make();
    t.Load(IniFile(ini));
    EXPECT_EQ(t.TimeVal, c.loaded) << c.stored;
    EXPECT_EQ(t.TimeMem, "00042");
    EXPECT_EQ(t.TimeSystem, TMiniTimer::RealTime);
  }
  TMiniTimer t = Make();
  Type(t, "00250");
  t.SetTimeSystem(TMiniTimer::GameTime);
  // Start makes the started duration the new TimeMem, so both TimeVal and TimeMem are saved as
  // 00250.
  t.Start();
  IniFile out(ini);
  t.Save(out);
  // The read-back below opens the file again, so the write has to have reached the disk. FLeft in
  // [Window] shows that the other sections are kept.
  ASSERT_TRUE(out.Flush());
  const IniFile back(ini);
  EXPECT_EQ(back.ReadString("MiniTimer", "TimeVal", ""), "00250");
  EXPECT_EQ(back.ReadString("MiniTimer", "TimeMem", ""), "00250");
  EXPECT_EQ(back.ReadInteger("MiniTimer", "TimeSystemSW", 0), 1);
  EXPECT_EQ(back.ReadInteger("Window", "FLeft", 0), 7);
}

}  // namespace
}  // namespace kw
