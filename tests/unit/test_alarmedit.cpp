// The alarm dialogs' rules without a window: the working list, the grid's row texts, the
// chaos choices, the editor's values, the schedule pick list, real time to game time and the
// quick registration.
#include "clock/alarms/u_alarmedit.h"

#include <gtest/gtest.h>

#include "clock/alarms/u_eventschedule.h"
#include "clock/engine/u_orvtime.h"
#include "clock/settings/u_appinfos.h"
#include "common/clock.h"
#include "tests/support/test_support.h"

namespace kw {
namespace {

using test::At;

// Builds a record with only the caption set, so the list tests can tell records apart by caption
// while every other field keeps the AList default.
AList Named(const std::string& caption) {
  AList r;
  r.Caption = caption;
  return r;
}

// Reduces a list to its captions in order, so the result of a move or a removal can be checked as
// one vector.
std::vector<std::string> Captions(const std::vector<AList>& list) {
  std::vector<std::string> c;
  for (const AList& r : list) c.push_back(r.Caption);
  return c;
}

TEST(AlarmWorkList, MoveTogglesAndRemoveTouchOnlyRowsThatHoldRecords) {
  // Each case moves a record within a fresh four-record list. For example, {0, 2} takes "a" out
  // and inserts it at index 2, giving b, c, a, d. A case whose two indexes are equal, or whose
  // index lies outside 0..3, reports false and leaves the order unchanged.
  struct Case {
    int from, to;
    std::vector<std::string> after;
    bool moved;
  } cases[] = {
      {0, 2, {"b", "c", "a", "d"}, true},
      {3, 0, {"d", "a", "b", "c"}, true},
      {1, 2, {"a", "c", "b", "d"}, true},
      {2, 2, {"a", "b", "c", "d"}, false},
      {4, 0, {"a", "b", "c", "d"}, false},
      {-1, 1, {"a", "b", "c", "d"}, false},
      {0, 4, {"a", "b", "c", "d"}, false},
  };
  // A new list for each case keeps one case's move from shifting the records the next case
  // expects.
  for (const Case& c : cases) {
    std::vector<AList> list{Named("a"), Named("b"), Named("c"), Named("d")};
    EXPECT_EQ(MoveAlarm(list, c.from, c.to), c.moved) << c.from << "->" << c.to;
    EXPECT_EQ(Captions(list), c.after) << c.from << "->" << c.to;
  }
  // With a single record the only possible target is its own row, which counts as no move.
  std::vector<AList> one{Named("a")};
  EXPECT_FALSE(MoveAlarm(one, 0, 0));

  // On an empty list no row holds a record, so toggling or removing row 0 reports false.
  std::vector<AList> empty;
  EXPECT_FALSE(ToggleAlarm(empty, 0));
  EXPECT_FALSE(RemoveAlarm(empty, 0));
  std::vector<AList> list{Named("a"), Named("b")};
  EXPECT_TRUE(ToggleAlarm(list, 1));
  EXPECT_FALSE(list[1].ActiveSW);
  EXPECT_TRUE(list[0].ActiveSW);
  // Index 2 is one past the end of the two-record list, so nothing is removed; the valid removal
  // of row 0 then leaves "b" alone.
  EXPECT_FALSE(RemoveAlarm(list, 2));
  EXPECT_TRUE(RemoveAlarm(list, 0));
  EXPECT_EQ(Captions(list), std::vector<std::string>{"b"});
}

TEST(AlarmWorkList, LimitAndDeleteQuestion) {
  // One below kMaxAlarmRecords still allows an addition. Reaching the limit exactly turns
  // CanAddAlarm false.
  std::vector<AList> list(kMaxAlarmRecords - 1);
  EXPECT_TRUE(CanAddAlarm(list));
  list.emplace_back();
  EXPECT_FALSE(CanAddAlarm(list));
  // The caption follows a blank line and a full-width space. An empty caption leaves the question
  // without that tail.
  EXPECT_EQ(DeleteQuestion(Named("GK戦")), "このアラームを削除してよろしいですか？\r\n\r\n　GK戦");
  EXPECT_EQ(DeleteQuestion(Named("")), "このアラームを削除してよろしいですか？");
}

// While the dialog was open the clock evaluated its list: "one-shot" fired and switched itself
// off, "daily" was evaluated at minute 12. OK must not re-arm or repeat either.
TEST(AlarmWorkList, OkKeepsWhatTheClockDidMeanwhileToRecordsTheUserLeftAlone) {
  AList oneShot = Named("one-shot"), daily = Named("daily"), edited = Named("edited");
  const std::vector<AList> opened{oneShot, daily, edited};
  std::vector<AList> live = opened;
  live[0].ActiveSW = false;
  live[0].LastMinute = 12;
  live[1].LastMinute = 12;
  live[2].LastMinute = 12;

  // The user moved "daily" to the top, changed the time of "edited" and added one.
  std::vector<AList> working{daily, oneShot, edited, Named("new")};
  working[2].H = 5;
  // The index list maps each working row to its position in the opened list, with -1 for a record
  // added in the dialog. Here {1, 0, 2, -1} says working row 0 came from opened index 1. Records
  // whose values still equal their opened copy take ActiveSW and LastMinute from live. Changed and
  // new records get LastMinute 99.
  const std::vector<AList> back = TakeBackAlarms(working, {1, 0, 2, -1}, opened, live);
  ASSERT_EQ(Captions(back), (std::vector<std::string>{"daily", "one-shot", "edited", "new"}));
  EXPECT_EQ(back[0].LastMinute, 12);
  EXPECT_FALSE(back[1].ActiveSW);
  EXPECT_EQ(back[1].LastMinute, 12);
  EXPECT_EQ(back[2].H, 5);
  EXPECT_EQ(back[2].LastMinute, 99);  // a changed alarm is evaluated afresh
  EXPECT_EQ(back[3].LastMinute, 99);

  working = {oneShot};
  ToggleAlarm(working, 0);
  ToggleAlarm(working, 0);
  // Toggled on and off again, the record equals its opened copy. It therefore counts as untouched
  // and takes live's switched-off state.
  EXPECT_FALSE(TakeBackAlarms(working, {0}, {oneShot}, {live[0]})[0].ActiveSW) << "toggled twice is as it was";
}

// Weekday 2 is shown as "地", the time is zero padded, and the server name is looked up by index in
// servers.
TEST(AlarmGridRow, TextsOfARecord) {
  const std::vector<std::string> servers{"ディアナ", "ポーラ", "エリス"};
  AList r;
  r.Caption = "釣り大会";
  r.Server = 1;
  r.Week = 2;
  r.H = 7;
  r.M = 5;
  r.DlgPop = true;
  r.ReSet = true;
  r.PreCall = 3;
  AlarmRowTexts t = RowTextsOf(r, servers);
  EXPECT_EQ(t.caption, "釣り大会");
  EXPECT_EQ(t.weekday, "地");
  EXPECT_EQ(t.time, "07:05");
  EXPECT_EQ(t.server, "ポーラ");
  EXPECT_EQ(t.popup, "Popup");
  EXPECT_EQ(t.repeat, "REP");
  EXPECT_EQ(t.preCall, "予5分");
  EXPECT_EQ(t.activeMark, "●");

  // Every day, automatic server, nothing announced, switched off.
  AList plain;
  // Server 3 equals servers.size(), the automatic choice, which shows no name; week 7 shows "毎日".
  plain.Server = 3;
  plain.Week = 7;
  plain.H = 23;
  plain.M = 55;
  plain.ActiveSW = false;
  t = RowTextsOf(plain, servers);
  EXPECT_EQ(t.weekday, "毎日");
  EXPECT_EQ(t.time, "23:55");
  EXPECT_EQ(t.server, "");
  EXPECT_EQ(t.popup + t.repeat + t.preCall, "");
  EXPECT_EQ(t.activeMark, "○");

  // PreCall 1 to 7 show their lead in minutes (1 gives 1分, 7 gives 30分). Values above 7 show only
  // the "予" mark, and zero or below show nothing.
  struct Case {
    int32_t preCall;
    const char* text;
  } cases[] = {{1, "予1分"}, {7, "予30分"}, {8, "予"}, {99, "予"}, {0, ""}, {-1, ""}};
  for (const Case& c : cases) {
    plain.PreCall = c.preCall;
    EXPECT_EQ(RowTextsOf(plain, servers).preCall, c.text) << c.preCall;
  }
  plain.Server = 17;  // above automatic: no name either
  EXPECT_EQ(RowTextsOf(plain, servers).server, "");
}

TEST(AlarmGridRow, DeleteMarkHitArea) {
  // The hit area is the closed rectangle x 245..259, y 12..28; each point in the loop lies one
  // pixel outside one of its edges.
  EXPECT_TRUE(InDeleteMark(245, 12));
  EXPECT_TRUE(InDeleteMark(259, 28));
  EXPECT_TRUE(InDeleteMark(252, 19));
  for (auto [x, y] : {std::pair{244, 19}, {260, 19}, {252, 11}, {252, 29}}) EXPECT_FALSE(InDeleteMark(x, y)) << x << "," << y;
}

TEST(AlarmSettings, ChaosChoicesOutsideTheirListsGoBackToZero) {
  TAppInfos a;
  a.ChaosAlarmMode1 = 2;   // last mode: kept
  a.ChaosAlarmMode2 = 3;   // one past
  a.ChaosAlarmMode3 = -1;  // selects nothing
  a.ChaosAlarmPre1 = 5;    // the first list has six choices
  a.ChaosAlarmPre2 = 4;    // the others four
  a.ChaosAlarmPre3 = 3;
  // Modes are valid from 0 to 2. The first pre-notice list accepts 0 to 5 and the other two 0 to
  // 3. Any value outside its range is reset to 0.
  ResetChaosChoices(a);
  EXPECT_EQ(a.ChaosAlarmMode1, 2);
  EXPECT_EQ(a.ChaosAlarmMode2, 0);
  EXPECT_EQ(a.ChaosAlarmMode3, 0);
  EXPECT_EQ(a.ChaosAlarmPre1, 5);
  EXPECT_EQ(a.ChaosAlarmPre2, 0);
  EXPECT_EQ(a.ChaosAlarmPre3, 3);

  // The second argument is the number of servers, which is also the index of the automatic choice.
  // Values up to it are kept, while 9 and -1 lie outside and become 3.
  EXPECT_EQ(TimeSignalChoice(2, 3), 2);
  EXPECT_EQ(TimeSignalChoice(3, 3), 3);
  EXPECT_EQ(TimeSignalChoice(9, 3), 3);
  EXPECT_EQ(TimeSignalChoice(-1, 3), 3);
}

TEST(AlarmEditorValues, NewAlarmAndRoundTrip) {
  // A new alarm starts on the automatic server (the count passed in), on every day at 00:00,
  // switched on, with nothing announced.
  const AlarmEditorValues fresh = NewAlarmValues(3);
  EXPECT_EQ(fresh.server, 3);
  EXPECT_EQ(fresh.week, 7);
  EXPECT_EQ(fresh.hour, 0);
  EXPECT_EQ(fresh.minuteIndex, 0);
  EXPECT_TRUE(fresh.activeSW);
  EXPECT_FALSE(fresh.dlgPop || fresh.reSet);
  EXPECT_EQ(fresh.preCall, 0);

  AList r;
  r.Server = 1;
  r.Week = 4;
  r.H = 13;
  r.M = 45;
  r.DlgPop = true;
  r.Caption = "x";
  r.mySound = "/a.wav";
  r.PreCall = 6;
  r.myPreSound = "/b.wav";
  r.ActiveSW = false;
  r.LastMinute = 44;
  AList back;
  // Stored back through the editor values, every field survives except LastMinute, which becomes
  // 99 so the clock evaluates the record afresh.
  StoreEditorValues(EditorValuesOf(r, 3), back);
  AList expected = r;
  expected.LastMinute = 99;
  EXPECT_EQ(back, expected);
}

TEST(AlarmEditorValues, ValuesNoListHoldsTakeTheNearestSoundChoice) {
  struct Case {
    int32_t server, week, h, m, preCall;
    int32_t vServer, vWeek, vHour, vMinuteIndex, vPreCall;
  } cases[] = {
      {0, 0, 0, 17, 1, 0, 0, 0, 3, 1},      // off the grid: rounded down, stored as 15
      {2, 6, 23, 59, 7, 2, 6, 23, 11, 7},
      {3, 7, 0, 0, 0, 3, 7, 0, 0, 0},       // automatic
      {9, 9, 24, 60, 8, 3, 7, 23, 11, 0},   // above every list
      {-1, -1, -1, -5, -1, 3, 7, 0, 0, 0},  // below every list
  };
  for (const Case& c : cases) {
    AList r;
    r.Server = c.server;
    r.Week = c.week;
    r.H = c.h;
    r.M = c.m;
    r.PreCall = c.preCall;
    const AlarmEditorValues v = EditorValuesOf(r, 3);
    EXPECT_EQ(v.server, c.vServer) << c.server;
    EXPECT_EQ(v.week, c.vWeek) << c.week;
    EXPECT_EQ(v.hour, c.vHour) << c.h;
    EXPECT_EQ(v.minuteIndex, c.vMinuteIndex) << c.m;
    EXPECT_EQ(v.preCall, c.vPreCall) << c.preCall;
  }
  AList r;
  r.M = 17;
  StoreEditorValues(EditorValuesOf(r, 3), r);
  EXPECT_EQ(r.M, 15);
}

std::vector<TScheduleEntry> Entries(std::initializer_list<const char*> texts) {
  std::vector<TScheduleEntry> entries;
  for (const char* t : texts) entries.push_back(ParseScheduleEntry(t));
  return entries;
}

TEST(QuestPick, ItemsCarryTagsAndTheFieldsAsTheyStand) {
  const auto entries = Entries({"@6200025" "10深夜の狩り", "*700000000無し", "@3x0", "", "@9120013" "00壊れ"});
  // Each entry yields two items, a start and an end, tagged 1 to 10 in order. Only the first
  // entry's pair and the second entry's pair are usable, and tags outside them, or outside 1..10,
  // decode to nothing.
  const std::vector<QuestPickItem> items = QuestPickItems(entries);
  ASSERT_EQ(items.size(), 10u);
  for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i].tag, static_cast<int32_t>(i + 1));
  EXPECT_EQ(items[0].text, "深夜の狩り - 開始 (20:00～)");
  EXPECT_EQ(items[1].text, "深夜の狩り - 終了 (～25:10)");
  EXPECT_TRUE(items[0].usable && items[1].usable && items[2].usable && items[3].usable);
  // A short entry shows what it has; nothing of it is usable.
  EXPECT_EQ(items[4].text, " - 開始 (x0:～)");
  EXPECT_EQ(items[6].text, " - 開始 (:～)");
  for (int i : {4, 5, 6, 7, 8, 9}) EXPECT_FALSE(items[i].usable) << i;  // 9 is no weekday
  for (int32_t tag : {5, 6, 7, 8, 9, 10, 0, 11, -1}) EXPECT_FALSE(DecodeQuestPick(entries, tag)) << tag;
}

TEST(QuestPick, EndAfterMidnightIsTheNextWeekday) {
  const auto entries = Entries({"@6200025" "17深夜の狩り", "@7233024" "05毎晩", "@0001500" "00朝", "@2480099" "99壊れ"});
  struct Case {
    int32_t tag, week, hour, minute;
    const char* caption;
  } cases[] = {
      {1, 6, 20, 0, "深夜の狩り"},
      {2, 0, 1, 17, "深夜の狩り 終"},  // 沌の日 25:17 is 天の日 01:17; the editor rounds the minute
      {4, 7, 0, 5, "毎晩 終"},         // every day stays every day
      {5, 0, 0, 15, "朝"},
  };
  for (const Case& c : cases) {
    const auto p = DecodeQuestPick(entries, c.tag);
    ASSERT_TRUE(p) << c.tag;
    EXPECT_EQ(p->week, c.week) << c.tag;
    EXPECT_EQ(p->hour, c.hour) << c.tag;
    EXPECT_EQ(p->minute, c.minute) << c.tag;
    EXPECT_EQ(p->caption, c.caption) << c.tag;
  }
  EXPECT_FALSE(DecodeQuestPick(entries, 7));  // hour 48
  EXPECT_FALSE(DecodeQuestPick(entries, 8));  // hour 99, minute 99
}

TEST(RealTime, GameTimeOfTheChosenOrTheClientsServer) {
  test::TempDir dir;
  test::WriteWindowsFile(dir.File("httpctrl.cfg"),
                         "[ServerInfo]\nServers=2\n[ServerInfo1]\nServerName=ディアナ\nHTMLHead3=Diana:\n"
                         "[ServerInfo2]\nServerName=ポーラ\nHTMLHead3=Pola:\n");
  ManualClock clock(At(2026, 5, 3, 14, 5, 30));
  TOrvTime orv(dir.path(), clock);
  orv.Servers[0].RealBase = At(2026, 5, 3, 14, 0);
  orv.Servers[0].GameBase = {6, 23, 0, 0};  // 沌の日 23:00
  orv.Servers[1].RealBase = At(2026, 5, 3, 14, 0);
  orv.Servers[1].GameBase = {2, 10, 0, 0};

  // A choice below the server count is used as given, while a choice equal to the count takes the
  // game client's server, here 0.
  EXPECT_EQ(RealTimeServer(1, 2, 0), 1);
  EXPECT_EQ(RealTimeServer(2, 2, 0), 0);  // automatic: the game client's
  // 5 real minutes are 83 game minutes 20 seconds: 天の日 00:23 on the first server.
  const PickedTime p = GameTimeAtReal(orv, 0, At(2026, 5, 3, 14, 5));
  EXPECT_EQ(p.week, 0);
  EXPECT_EQ(p.hour, 0);
  EXPECT_EQ(p.minute, 23);
  EXPECT_EQ(p.caption, "5月3日 14時5分頃");
  // The second server starts at 10:00 on weekday 2. Adding the same 83 game minutes 20 seconds
  // gives 11:23, and the seconds are dropped.
  const PickedTime q = GameTimeAtReal(orv, 1, At(2026, 5, 3, 14, 5));
  EXPECT_EQ(q.week, 2);
  EXPECT_EQ(q.hour, 11);
  EXPECT_EQ(q.minute, 23);
  // The caption shows the real month, day, hour and minute without zero padding.
  EXPECT_EQ(RealTimeCaption(At(2026, 12, 31, 0, 0)), "12月31日 0時0分頃");
}

TEST(QuickRegistration, LabelAndRecord) {
  // Weekday 3 is named, while 7 gives the no-weekday text. Hour and minute are padded to two
  // digits, and hour 25 is shown as given.
  EXPECT_EQ(QuickRegisterLabel(3, 9, 5), "ﾛｸﾞｲﾝ中のｻｰﾊﾞｰのVelmora時間\r\n水の日 09時 05分");
  EXPECT_EQ(QuickRegisterLabel(7, 25, 30), "ﾛｸﾞｲﾝ中のｻｰﾊﾞｰのVelmora時間\r\n曜日指定無し 25時 30分");

  struct Case {
    int32_t week, hour, minute;
    int32_t wantWeek, wantHour;
  } cases[] = {
      {3, 9, 17, 3, 9},   // the minute is kept exactly
      {6, 25, 0, 0, 1},   // past midnight of the last weekday: the first
      {7, 25, 10, 7, 1},  // every day stays every day
      {7, 3, 10, 7, 3},
      {0, -1, 0, 6, 23},  // before midnight of the first weekday: the last
      {2, 24, 0, 3, 0},
  };
  for (const Case& c : cases) {
    // The hour carries over into the weekday: 25 on weekday 6 becomes 01 on weekday 0, and -1 on
    // weekday 0 becomes 23 on weekday 6. Every day (7) keeps 7 with only the hour wrapped, and the
    // minute is never changed.
    const AList r = QuickAlarmRecord(c.week, c.hour, c.minute, "GK", true, false, 4, 3);
    EXPECT_EQ(r.Week, c.wantWeek) << c.week << " " << c.hour;
    EXPECT_EQ(r.H, c.wantHour) << c.week << " " << c.hour;
    EXPECT_EQ(r.M, c.minute);
  }
  // The trailing arguments give the caption, popup, repeat, pre-notice choice and server. The
  // record starts switched on, with LastMinute 99 and no sound files.
  const AList r = QuickAlarmRecord(1, 2, 3, "GK", true, false, 4, 3);
  EXPECT_EQ(r.Server, 3);
  EXPECT_EQ(r.Caption, "GK");
  EXPECT_TRUE(r.DlgPop);
  EXPECT_FALSE(r.ReSet);
  EXPECT_EQ(r.PreCall, 4);
  EXPECT_TRUE(r.ActiveSW);
  EXPECT_EQ(r.LastMinute, 99);
  EXPECT_TRUE(r.mySound.empty() && r.myPreSound.empty());
}

}  // namespace
}  // namespace kw
