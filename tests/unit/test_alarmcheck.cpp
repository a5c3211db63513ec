// The alarm evaluation on a clock that stands still until a test moves it: alarms and their
// pre-notices, the time signal, the chaos alarms, the land notice and the maintenance alert,
// and what a sleep or a jump of the clock does to them.
#include "clock/alarms/u_alarmcheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "clock/engine/u_orvtime.h"
#include "clock/settings/u_appinfos.h"
#include "common/clock.h"
#include "tests/support/test_support.h"

namespace kw {
namespace {

using test::At;
using Calls = std::vector<std::string>;

// Every announcement as one line of text.
class RecordingAnnouncer final : public AlarmAnnouncer {
 public:
  void PlaySoundFile(const std::string& path) override { calls.push_back("file " + path); }
  void PlaySoundEvent(int32_t event) override { calls.push_back("event " + std::to_string(event)); }
  void Beep() override { calls.push_back("beep"); }
  void ShowAlarmPopup(int32_t index) override { calls.push_back("alarm popup " + std::to_string(index)); }
  void ShowPreAlarmPopup(int32_t index, const std::string& label) override {
    calls.push_back("pre popup " + std::to_string(index) + " " + label);
  }
  void ShowChaosPopup(const std::string& message, const std::string& background) override {
    calls.push_back("chaos popup " + background + " " + message);
  }
  void ShowLandPopup(const QImage& picture) override {
    calls.push_back("land popup");
    land = picture;
  }
  void ShowBalloon(BalloonKind kind, const std::string& title, const std::string& text, BalloonUse use) override {
    calls.push_back("balloon " + std::to_string(static_cast<int>(kind)) + " " + title + " | " + text);
    uses.push_back(use);
  }
  Calls Take() { return std::exchange(calls, {}); }
  Calls calls;
  std::vector<BalloonUse> uses;
  QImage land;
};

// Three servers. Server 0 shows 天の日 00:00 at kBase, so its game time is the real time since
// kBase times 50/3; server 1 is 3 game hours and 30 minutes ahead of it.
const TDateTime kBase = At(2026, 12, 11, 12, 0);  // a Friday
constexpr int kServer1AheadMinutes = 210;

class AlarmCheckTest : public ::testing::Test {
 protected:
  AlarmCheckTest() {
    test::WriteWindowsFile(dir.File("httpctrl.cfg"),
                           "[ServerInfo]\nServers=3\n"
                           "[ServerInfo1]\nServerName=ディアナ\nHTMLHead3=Diana:\n"
                           "[ServerInfo2]\nServerName=ポーラ\nHTMLHead3=Pola:\n"
                           "[ServerInfo3]\nServerName=エリス\nHTMLHead3=Eris:\n");
    orv = std::make_unique<TOrvTime>(dir.path(), clock);
    for (TOrvTimeSystem& s : orv->Servers) s.RealBase = kBase;
    orv->Servers[1].GameBase = {0, 3, 30, 0};
    settings.GlobalBalloon = true;
    check = std::make_unique<TAlarmCheck>(*orv, settings, out, [this] { return selected; }, dir.path());
  }

  // The clock where server 0 shows game day d, h:m, plus ms into that game minute (a game
  // minute lasts 3.6 real seconds).
  void AtGame(int d, int h, int m, int ms = 500) {
    clock.Set(kBase);
    clock.AdvanceMs((d * 1440LL + h * 60 + m) * 3600 + ms);
  }
  // Once-per-second passes for the real seconds given.
  void RunSeconds(int seconds) {
    for (int i = 0; i < seconds; ++i) {
      clock.AdvanceMs(1000);
      check->CheckAlarms();
      check->CheckChaosAlarms();
    }
  }
  AList& Add(int week, int h, int m) {
    AList a;
    a.Week = week, a.H = h, a.M = m, a.ReSet = true;
    settings.AlarmList.push_back(a);
    return settings.AlarmList.back();
  }
  int Count(const Calls& calls, const std::string& call) { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }

  test::TempDir dir;
  ManualClock clock{kBase};
  std::unique_ptr<TOrvTime> orv;
  TAppInfos settings;
  RecordingAnnouncer out;
  int32_t selected = 0;
  std::unique_ptr<TAlarmCheck> check;
};

TEST_F(AlarmCheckTest, AnAlarmFiresOncePerGameMinuteHoweverManyPasses) {
  Add(0, 1, 2);
  AtGame(0, 1, 1, 0);
  check->Start();
  RunSeconds(15);  // 01:01 to about 01:05, four passes inside 01:02
  EXPECT_EQ(out.Take(), (Calls{"event 3", "balloon 1 Kronwelアラ～ム | ディアナ の時刻が 1時2分 になりました。"}));
  EXPECT_EQ(out.uses, std::vector<BalloonUse>{BalloonUse::Alarm});
  EXPECT_TRUE(settings.AlarmList[0].ActiveSW);

  // Switched off, it is skipped and keeps the minute it saw last.
  settings.AlarmList[0].ActiveSW = false;
  const int32_t seen = settings.AlarmList[0].LastMinute;
  AtGame(1, 1, 2);
  RunSeconds(3);
  EXPECT_TRUE(out.Take().empty());
  EXPECT_EQ(settings.AlarmList[0].LastMinute, seen);
}

// Both sounds start, from the last record toward the first (each stops the one before, so the
// upper one is heard); the popup is asked for the lower one first.
TEST_F(AlarmCheckTest, TwoPopupAlarmsInOnePass) {
  test::WriteBytes(dir.File("upper.wav"), "RIFF");
  AList& upper = Add(0, 2, 0);
  upper.DlgPop = true, upper.mySound = "upper.wav";
  AList& lower = Add(7, 2, 0);
  lower.DlgPop = true, lower.mySound = dir.File("missing.wav");  // falls back to the alarm event
  AtGame(0, 1, 59, 3000);
  RunSeconds(1);
  EXPECT_EQ(out.Take(), (Calls{"event 3", "alarm popup 1", "file " + dir.File("upper.wav"), "alarm popup 0"}));
  EXPECT_EQ(check->PopupAlarmIndex, 0);
}

TEST_F(AlarmCheckTest, EveryDayAlarmsFireDailyAndOneShotsOnce) {
  struct Case {
    bool repeat;
    int fired;
    bool activeAfter;
  } cases[] = {{true, 3, true}, {false, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.repeat);
    settings.AlarmList.clear();
    Add(7, 23, 59).ReSet = c.repeat;
    AtGame(0, 23, 58);
    check->Start();
    int fired = 0;
    for (int day = 0; day < 3; ++day) {
      AtGame(day, 23, 58);
      RunSeconds(8);
      fired += Count(out.Take(), "event 3");
    }
    EXPECT_EQ(fired, c.fired);
    EXPECT_EQ(settings.AlarmList[0].ActiveSW, c.activeAfter);
  }
}

// An alarm on the automatic server (ServerCount, or any value above it) follows the game
// client's choice at each evaluation, and its balloon names the server it was timed on.
TEST_F(AlarmCheckTest, TheAutomaticServerFollowsTheGameClient) {
  for (int32_t automatic : {3, 7}) {
    SCOPED_TRACE(automatic);
    settings.AlarmList.clear();
    AList& a = Add(0, 5, 0);  // 05:00 on server 1 is 01:30 on server 0
    a.Server = automatic, a.Caption = "ボス";
    selected = 0;
    AtGame(0, 1, 29, 1000);
    check->Start();
    RunSeconds(1);
    selected = 1;  // the player switched the game client to server 1
    RunSeconds(5);
    EXPECT_EQ(out.Take(), (Calls{"event 3", "balloon 1 Kronwelアラ～ム | 【ボス】\r\n\r\nポーラ の時刻が 5時0分 になりました。"}));
  }
}

// 30 real minutes are 8 game hours and 20 minutes: the pre-notice for 冥の日 02:00 comes on
// 天の日 at 17:40.
TEST_F(AlarmCheckTest, PreNoticesLookAheadInRealMinutes) {
  struct Case {
    const char* caption;
    bool popup, balloons;
    Calls expected;
  } cases[] = {
      {"ボス", true, true, {"beep", "pre popup 0 「ボス」の30分前予告アラーム"}},
      {"", true, true, {"beep", "pre popup 0 30分前予告アラーム"}},
      {"ボス", false, true,
       {"beep", "balloon 1 Kronwelアラ～ム予告 | 【ボス】\r\n\r\nまもなく ディアナ の時刻が 2時0分 になります。"}},
      {"", false, false, {"beep"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption + std::string(c.popup ? " popup" : "") + (c.balloons ? " balloons" : ""));
    settings.AlarmList.clear();
    AList& a = Add(1, 2, 0);
    a.PreCall = 7, a.Caption = c.caption, a.DlgPop = c.popup;
    settings.GlobalBalloon = c.balloons;
    AtGame(0, 17, 39, 1000);
    check->Start();
    RunSeconds(6);
    EXPECT_EQ(out.Take(), c.expected);
  }
}

// Every lead announces once, in every phase of the passes against the game minutes. An own
// sound file is played instead of the beep when it exists.
TEST_F(AlarmCheckTest, EachPreNoticeIsAnnouncedOnce) {
  test::WriteBytes(dir.File("pre.wav"), "RIFF");
  for (int32_t preCall = 1; preCall <= 7; ++preCall)
    for (int phaseMs : {0, 300, 700}) {
      SCOPED_TRACE(testing::Message() << "PreCall " << preCall << " phase " << phaseMs);
      settings.AlarmList.clear();
      AList& a = Add(2, 12, 0);
      a.PreCall = preCall, a.myPreSound = preCall == 1 ? "pre.wav" : "";
      const int64_t lead = PreCallMinutes(preCall) * 60000LL;
      AtGame(2, 12, 0, phaseMs);
      clock.AdvanceMs(-lead - 10000);
      check->Start();
      RunSeconds(20);
      const Calls calls = out.Take();
      EXPECT_EQ(Count(calls, preCall == 1 ? "file " + dir.File("pre.wav") : "beep"), 1);
      EXPECT_EQ(Count(calls, "balloon 1 Kronwelアラ～ム予告 | まもなく ディアナ の時刻が 12時0分 になります。"), 1);
      EXPECT_EQ(calls.size(), 2u) << ::testing::PrintToString(calls);
    }
}

// A tick held up for ten seconds (a synchronisation waiting for the network) passes over
// almost three game minutes: an alarm, a pre-notice or a full hour in them is announced late,
// not lost.
TEST_F(AlarmCheckTest, AHeldUpTickStillAnnouncesWhatFellInIt) {
  Add(0, 12, 10);
  Add(0, 12, 30).PreCall = 2;  // 3 real minutes: 50 game minutes
  settings.TimeSignalEnabled = true;
  settings.GlobalBalloon = false;
  AtGame(0, 11, 38, 0);
  check->Start();
  RunSeconds(1);
  EXPECT_EQ(out.Take(), Calls{});
  clock.AdvanceMs(10000);  // 11:41:05: the pre-notice's 11:40 passed over
  check->CheckAlarms();
  EXPECT_EQ(out.Take(), Calls{"beep"});
  AtGame(0, 11, 58, 0);
  RunSeconds(1);
  clock.AdvanceMs(10000);  // 12:01:05: the full hour passed over
  check->CheckAlarms();
  EXPECT_EQ(out.Take(), Calls{"event 4"});
  AtGame(0, 12, 8, 0);
  RunSeconds(1);
  clock.AdvanceMs(10000);  // 12:11:05
  check->CheckAlarms();
  EXPECT_EQ(out.Take(), Calls{"event 3"});
  RunSeconds(10);
  EXPECT_EQ(out.Take(), Calls{});

  clock.AdvanceMs(-30000);  // the PC clock set back half a minute: nothing was passed over
  RunSeconds(3);
  EXPECT_EQ(out.Take(), Calls{});
}

// One real minute is 16 game minutes 40 seconds ahead, so the alarm's minute lies ahead in
// two successive game minutes. When the tick was held up (a synchronisation waiting for the
// network) the first pass of the earlier one comes late enough to see it: the later one must
// not announce it again.
TEST_F(AlarmCheckTest, APreNoticeAfterAHeldUpTickIsNotRepeated) {
  Add(2, 12, 0).PreCall = 1;
  AtGame(2, 12, 0, 0);
  clock.AdvanceMs(-62000);  // 11:42:47, 12:00 is 17 minutes 13 seconds ahead
  check->Start();
  check->CheckAlarms();
  clock.AdvanceMs(2600);  // held up; 11:43:30, it is 16:30 ahead
  check->CheckAlarms();
  EXPECT_EQ(Count(out.Take(), "beep"), 1);
  RunSeconds(3);  // 11:44:05 and on
  EXPECT_TRUE(out.Take().empty());
}

// Hours and minutes out of range carry over; day 7 (or more) is every day.
TEST_F(AlarmCheckTest, TargetsOutOfRangeCarryOver) {
  struct Case {
    int week, h, m;
    int day, hour, minute;  // where it fires
  } cases[] = {
      {2, 24, 0, 3, 0, 0}, {0, 0, -1, 6, 23, 59}, {1, 5, 60, 1, 6, 0}, {8, 4, 0, 5, 4, 0}, {6, 23, 60, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.week << " " << c.h << ":" << c.m);
    settings.AlarmList.clear();
    Add(c.week, c.h, c.m);
    AtGame(c.day, c.hour, c.minute, 200);
    check->Start();
    RunSeconds(1);
    EXPECT_EQ(Count(out.Take(), "event 3"), 1);
  }
}

TEST_F(AlarmCheckTest, TheTimeSignalSoundsAtEveryFullGameHour) {
  settings.TimeSignalEnabled = true;
  settings.TimeSignlaServer = 3;  // automatic
  selected = 1;
  // Started during minute 0 of a game hour on server 1: the first pass sounds it.
  AtGame(0, 2, 0 + 60 - kServer1AheadMinutes % 60, 500);
  check->Start();
  RunSeconds(1);
  EXPECT_EQ(out.Take(), Calls{"event 4"});
  RunSeconds(220);  // to the next full hour and past it: once more
  EXPECT_EQ(out.Take(), Calls{"event 4"});

  settings.TimeSignalEnabled = false;
  RunSeconds(216);
  EXPECT_TRUE(out.Take().empty());
}

// The evaluation keeps no list of what is due, so a sleep fires nothing of what it slept
// through (one balloon lists it); and the minute seen before the sleep can no longer hide the
// alarm due now.
TEST_F(AlarmCheckTest, ASleepFiresNothingStaleAndSkipsNothingDue) {
  Add(7, 12, 10);  // passes while asleep
  Add(7, 12, 30);  // due on waking, in minute 30 as the last pass before the sleep was
  settings.TimeSignalEnabled = true;
  settings.GlobalBalloon = false;
  AtGame(0, 11, 30, 0);
  check->Start();
  RunSeconds(1);
  out.Take();
  // Woken three game days later, then the clock set back two game days: both times in a
  // minute 30, both times the alarm due then fires, and only that one.
  const char* const sleptThrough[] = {
      // 12:30 on days 0-2 (day 3's is due now), 12:10 on days 0-3; the real times of the last.
      "balloon 1 Kronwel お休み中のアラーム | お休みしている間に過ぎました。\r\n"
      "12/11 15:37 ディアナ 12時30分（3回）\r\n12/11 17:03 ディアナ 12時10分（4回）",
      nullptr};  // set back: nothing was passed over
  for (int day : {3, 1}) {
    SCOPED_TRACE(day);
    AtGame(day, 12, 30, 200);
    check->CheckAlarms();
    Calls expected{"event 3"};
    if (const char* report = sleptThrough[day == 3 ? 0 : 1]) expected.insert(expected.begin(), report);
    EXPECT_EQ(out.Take(), expected);
    RunSeconds(2);
    EXPECT_TRUE(out.Take().empty());
  }
  // Woken into minute 0 of the hour seen last: the time signal sounds, as at a start.
  AtGame(5, 12, 0, 0);
  out.uses.clear();
  check->CheckAlarms();
  const Calls calls = out.Take();
  EXPECT_EQ(calls.back(), "event 4");
  EXPECT_EQ(out.uses, std::vector<BalloonUse>{BalloonUse::Report});
}

// What a long sleep passed over comes in time order, the first ten with how many more; chaos
// boundaries with it when chaos alarms are on, each boundary whose alarm is used.
TEST_F(AlarmCheckTest, TheSleptThroughListIsShortAndInOrder) {
  for (int m = 0; m < 12; ++m) Add(2, 3, m).Caption = "A" + std::to_string(m);  // 地の日 03:00..03:11
  settings.AlarmList[5].ActiveSW = false;
  settings.ChaosAlarmEnabled = true;
  settings.ChaosAlarmMode1 = 1, settings.ChaosAlarmMode2 = 0, settings.ChaosAlarmMode3 = 2;
  clock.Set(At(2026, 12, 12, 17, 30));  // Saturday, before the first slot
  check->Start();
  check->CheckAlarms();
  clock.Set(At(2026, 12, 12, 18, 30));
  check->CheckAlarms();
  const Calls calls = out.Take();
  ASSERT_FALSE(calls.empty());
  // Server 0 shows 地の日 03:00 at 12:00 + (2 x 1440 + 180) x 3.6 s = 15:03:36, before the
  // sleep: only the two chaos boundaries fell in it.
  EXPECT_EQ(calls.front(), "balloon 1 Kronwel お休み中のアラーム | お休みしている間に過ぎました。\r\n"
                           "12/12 17:40 ゲート開放\r\n12/12 18:00 ゲートキーパー出現");

  // Till noon the next day: the game week (10:04:48) brought 地の日 03:00 at 21:18:00 and
  // 07:22:48; four boundaries fell on Saturday evening. 15 in all, ten shown.
  clock.Set(At(2026, 12, 13, 12, 0));
  check->CheckAlarms();
  const std::string report = out.Take().front();
  EXPECT_NE(report.find("した。\r\n12/12 19:40 ゲート開放\r\n12/12 20:00 ゲートキーパー出現\r\n12/12 21:40 ゲート開放"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("\r\n12/13 07:22 【A0】ディアナ 3時0分（2回）\r\n"), std::string::npos) << report;
  EXPECT_EQ(report.find("【A5】"), std::string::npos) << report;
  EXPECT_NE(report.find("【A6】"), std::string::npos) << report;
  EXPECT_EQ(report.find("【A7】"), std::string::npos) << report;
  EXPECT_TRUE(report.ends_with("\r\nほか 5 件")) << report;
}

// ---- Chaos alarms ---------------------------------------------------------------------------

// Saturday 2026-12-12: gate 17:40, torrent 17:50, gatekeeper 18:00; again at 19:40 and 21:40.
TDateTime Saturday(int h, int m, int s = 0) { return At(2026, 12, 12, h, m, s); }

class ChaosTest : public AlarmCheckTest {
 protected:
  ChaosTest() {
    settings.ChaosAlarmEnabled = true;
    settings.ChaosAlarmMode1 = settings.ChaosAlarmMode2 = settings.ChaosAlarmMode3 = 1;
    settings.ChaosAlarmPre1 = settings.ChaosAlarmPre2 = settings.ChaosAlarmPre3 = 0;
  }
  void StartAt(TDateTime t) {
    clock.Set(t);
    check->Start();
  }
  // Once-per-second chaos passes (with 250 ms past the second, as the tick would) up to t.
  Calls RunTo(TDateTime t) {
    while (ToMs(clock.Now()) < ToMs(t)) {
      clock.AdvanceMs(1000);
      check->CheckChaosAlarms();
    }
    return out.Take();
  }
};

TEST_F(ChaosTest, EachBoundaryIsAnnouncedOnceWithItsPreNotice) {
  settings.ChaosAlarmPre1 = 1;  // 60 s
  settings.ChaosAlarmPre2 = 3;  // 300 s
  settings.ChaosAlarmMode3 = 2;
  StartAt(Saturday(17, 0, 0) + 250.0 / kMsPerDay);
  EXPECT_EQ(RunTo(Saturday(17, 38)), Calls{});
  EXPECT_EQ(RunTo(Saturday(17, 39, 30)), Calls{"event 12"});
  EXPECT_EQ(RunTo(Saturday(17, 42)), Calls{"event 9"});
  EXPECT_EQ(RunTo(Saturday(17, 46)), Calls{"event 13"});
  EXPECT_EQ(RunTo(Saturday(17, 55)), Calls{"event 10"});
  EXPECT_EQ(RunTo(Saturday(18, 5)),
            (Calls{"event 11", "chaos popup bChaosAlarmDialogBG3 ゲートキーパーの\r\n出現時刻です",
                   "balloon 1 Kronwelカオスアラ～ム | ゲートキーパーの\r\n出現時刻です"}));
  // Beside the popup, where a desktop notification shows it (over a full-screen game too).
  EXPECT_EQ(out.uses, std::vector<BalloonUse>{BalloonUse::AlarmBesidePopup});
  // Mode 0 (or anything but 1 and 2) is silent.
  settings.ChaosAlarmMode1 = 0, settings.ChaosAlarmMode2 = 5;
  EXPECT_EQ(RunTo(Saturday(19, 55)), Calls{});
}

// The 10 and 30 minute notices of the later slots fall into the battle of the slot before.
TEST_F(ChaosTest, LongPreNoticesComeBeforeEverySlot) {
  settings.ChaosAlarmPre1 = 5;  // 30 minutes
  settings.ChaosAlarmMode1 = 2;
  settings.GlobalBalloon = false;
  StartAt(Saturday(17, 0, 0));
  EXPECT_EQ(RunTo(Saturday(17, 11)),
            (Calls{"event 12", "chaos popup bChaosAlarmDialogBG1p まもなく\r\nゲート開放です"}));
  out.Take();
  RunTo(Saturday(19, 9));
  EXPECT_EQ(RunTo(Saturday(19, 11)),
            (Calls{"event 12", "chaos popup bChaosAlarmDialogBG1p まもなく\r\nゲート開放です"}));
}

// A pre-notice belongs to the boundary ahead whatever the phase of the previous pass: heard
// once per slot, at the boundary less its offset, also inside the battle of the slot before.
TEST_F(ChaosTest, EveryPreNoticeIsHeardOncePerSlot) {
  const struct {
    int32_t k, choice;
    std::vector<TDateTime> heard;
  } cases[] = {
      {1, 5, {Saturday(17, 10), Saturday(19, 10), Saturday(21, 10)}},
      {1, 4, {Saturday(17, 30), Saturday(19, 30), Saturday(21, 30)}},
      {2, 5, {Saturday(17, 20), Saturday(19, 20), Saturday(21, 20)}},
      {3, 5, {Saturday(17, 30), Saturday(19, 30), Saturday(21, 30)}},
      {3, 1, {Saturday(17, 59), Saturday(19, 59), Saturday(21, 59)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("pre-notice " + std::to_string(c.k) + ", choice " + std::to_string(c.choice));
    settings.ChaosAlarmPre1 = c.k == 1 ? c.choice : 0;
    settings.ChaosAlarmPre2 = c.k == 2 ? c.choice : 0;
    settings.ChaosAlarmPre3 = c.k == 3 ? c.choice : 0;
    StartAt(Saturday(16, 50));
    const std::string event = "event " + std::to_string(11 + c.k);
    std::vector<TDateTime> heard;
    while (ToMs(clock.Now()) < ToMs(Saturday(22, 30))) {
      clock.AdvanceMs(1000);
      check->CheckChaosAlarms();
      for (const std::string& call : out.Take())
        if (call == event) heard.push_back(clock.Now());
    }
    ASSERT_EQ(heard.size(), c.heard.size());
    for (size_t i = 0; i < heard.size(); ++i) EXPECT_EQ(ToMs(heard[i]), ToMs(c.heard[i])) << i;
  }
}

TEST_F(ChaosTest, APreNoticeChoiceAbove5SoundsWithTheAlarm) {
  settings.ChaosAlarmPre1 = 9;
  StartAt(Saturday(17, 39, 50));
  EXPECT_EQ(RunTo(Saturday(17, 40, 5)), (Calls{"event 12", "event 9"}));
}

// While switched off the check time stands still; switched on, the first pass announces the
// boundary passed meanwhile, once, without a pre-notice that came too late.
TEST_F(ChaosTest, SwitchedOnAfterAPauseAnnouncesThePassedBoundaryOnce) {
  settings.ChaosAlarmPre1 = 1;
  settings.ChaosAlarmEnabled = false;
  StartAt(Saturday(17, 0));
  RunTo(Saturday(17, 45));
  settings.ChaosAlarmEnabled = true;
  EXPECT_EQ(RunTo(Saturday(17, 45, 1)), Calls{"event 9"});
  EXPECT_EQ(RunTo(Saturday(17, 49, 59)), Calls{});
  EXPECT_EQ(RunTo(Saturday(17, 50)), Calls{"event 10"});
}

// After a sleep (or a jump of the clock) boundaries slept through are not announced; the next
// one still is.
TEST_F(ChaosTest, ASleepAnnouncesNothingStaleAndTheNextBoundaryStill) {
  settings.ChaosAlarmPre1 = 1;
  StartAt(Saturday(17, 0));
  RunTo(Saturday(17, 30));
  clock.Set(Saturday(18, 30));  // woken
  EXPECT_EQ(RunTo(Saturday(19, 38)), Calls{});
  EXPECT_EQ(RunTo(Saturday(19, 40)), (Calls{"event 12", "event 9"}));
  // The clock set back by two hours: counted on from there.
  clock.Set(Saturday(17, 38));
  EXPECT_EQ(RunTo(Saturday(17, 39, 30)), Calls{"event 12"});
}

// ---- Land deadlines and maintenance -----------------------------------------------------------

TEST(LandNotice, LinesByDaysLeft) {
  const TDateTime today = At(2026, 12, 11);
  std::vector<HList> lands;
  for (int days : {-2, 0, 1, 3, 4, 7, 8}) {
    HList h;
    h.Caption = "区画" + std::to_string(days);
    h.LimitDate = today + days;
    lands.push_back(h);
  }
  const std::vector<LandNoticeLine> expected = {
      {"｢区画-2｣が期限切れです！", Rgb(255, 128, 128)}, {"｢区画0｣の利用期限日です", Rgb(255, 255, 128)},
      {"｢区画1｣は残り1日です", Rgb(255, 255, 128)},    {"｢区画3｣は残り3日です", Rgb(255, 255, 128)},
      {"｢区画7｣は残り7日です", Rgb(255, 255, 255)},
  };
  EXPECT_EQ(LandNoticeLines(lands, today + 0.75), expected);  // any time of the day
}

TEST_F(AlarmCheckTest, LandNoticeShowsTheLinesThatFit) {
  clock.Set(At(2026, 12, 11, 9, 30));
  check->CheckLandDeadlines();
  EXPECT_TRUE(out.Take().empty()) << "nothing to tell, no popup";

  for (int i = 0; i < 9; ++i) {
    HList h;
    h.Caption = "区画" + std::to_string(i);
    h.LimitDate = At(2026, 12, 10);
    settings.LandList.push_back(h);
  }
  check->CheckLandDeadlines();
  EXPECT_EQ(out.Take(), Calls{"land popup"});
  ASSERT_EQ(out.land.size(), QSize(320, 128));
  // The picture equals that of the first few lines alone: the rest did not fit.
  const std::vector<LandNoticeLine> all = LandNoticeLines(settings.LandList, At(2026, 12, 11));
  size_t shown = 0;
  while (shown < all.size() &&
         LandNoticePicture({all.begin(), all.begin() + static_cast<ptrdiff_t>(shown)}) != out.land)
    ++shown;
  EXPECT_GE(shown, 3u);
  EXPECT_LT(shown, all.size());
  EXPECT_NE(LandNoticePicture({}), LandNoticePicture({all.front()})) << "the line is drawn";
}

TEST_F(AlarmCheckTest, MaintenanceAlertsAlwaysBalloon) {
  settings.GlobalBalloon = false;
  orv->RegularMaintTitle = "定期メンテナンス";
  orv->RegularMaintStart = 10.0 / 24;
  orv->RegularMaintEnd = 15.5 / 24;
  orv->TempMaintTitle[1] = "臨時メンテナンス";
  orv->TempMaintStart[1] = At(2026, 12, 11, 9, 5);
  orv->TempMaintEnd[1] = At(2026, 12, 11, 11, 0);
  struct Case {
    int32_t from, to;
    const char* text;
    const char* event;
  } cases[] = {
      {0, -1, "定期メンテナンスを実施しています。\r\n予定時間：10時00分～15時30分", "event 5"},
      {-1, 0, "定期メンテナンスが終了しました。", "event 6"},
      {0, 2, "臨時メンテナンスを実施しています。\r\n予定時間：09時05分～11時00分", "event 7"},
      {2, 0, "臨時メンテナンスが終了しました。", "event 8"},
  };
  for (const Case& c : cases) {
    check->MaintenanceAlert(c.from, c.to);
    EXPECT_EQ(out.Take(), (Calls{std::string("balloon 2 Orvメンテナンスアラート | ") + c.text, c.event}));
  }
  EXPECT_EQ(out.uses, std::vector<BalloonUse>(4, BalloonUse::Maintenance));
}

}  // namespace
}  // namespace kw
