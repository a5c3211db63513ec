/*
 * Window-free logic behind the alarm dialogs, working on plain lists of AList records and on
 * editor values. The list operations check the row first and leave the list unchanged on a bad
 * index. EditorValuesOf and StoreEditorValues convert between a record and the editor's list
 * positions, and storing always marks the record unevaluated. The schedule pick list, the
 * real-time conversion and the quick registration each produce a weekday, hour and minute, and
 * normalise hours past 23 into the next weekday.
 */
#include "clock/alarms/u_alarmedit.h"

#include <algorithm>
#include <cstdio>

#include "clock/alarms/u_eventschedule.h"
#include "clock/engine/u_orvtime.h"
#include "clock/settings/u_appinfos.h"

namespace kw {

namespace {

bool HoldsRow(const std::vector<AList>& list, int row) {
  return row >= 0 && static_cast<size_t>(row) < list.size();
}

// The first character of UTF-8 text.
std::string FirstCharacter(const std::string& text) {
  if (text.empty()) return {};
  // The lead byte gives the sequence length; a stray continuation byte counts as one. The length
  // is capped at the text size so a cut-off sequence is returned as it stands.
  const auto lead = static_cast<unsigned char>(text[0]);
  const size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return text.substr(0, std::min(n, text.size()));
}

// An hour of the next game day counts from 24 on.
constexpr int32_t kLastHourOfTwoDays = 47;

// Week 7 means every day. Hours run to 47 because schedule times after midnight stay on the same
// game day.
bool UsableTime(int32_t week, int32_t hour, int32_t minute) {
  return week >= 0 && week <= 7 && hour >= 0 && hour <= kLastHourOfTwoDays && minute >= 0 && minute <= 59;
}

}  // namespace

bool CanAddAlarm(const std::vector<AList>& list) { return list.size() < static_cast<size_t>(kMaxAlarmRecords); }

std::string DeleteQuestion(const AList& record) {
  const std::string question = "このアラームを削除してよろしいですか？";
  return record.Caption.empty() ? question : question + "\r\n\r\n　" + record.Caption;
}

bool ToggleAlarm(std::vector<AList>& list, int row) {
  if (!HoldsRow(list, row)) return false;
  list[row].ActiveSW = !list[row].ActiveSW;
  return true;
}

bool RemoveAlarm(std::vector<AList>& list, int row) {
  if (!HoldsRow(list, row)) return false;
  list.erase(list.begin() + row);
  return true;
}

bool MoveAlarm(std::vector<AList>& list, int from, int to) {
  // Erasing before inserting means the record lands exactly at index to. For example, moving from
  // 0 to 2 in [a,b,c,d] gives [b,c,a,d].
  if (list.size() < 2 || !HoldsRow(list, from) || !HoldsRow(list, to) || from == to) return false;
  AList moved = std::move(list[from]);
  list.erase(list.begin() + from);
  list.insert(list.begin() + to, std::move(moved));
  return true;
}

std::vector<AList> TakeBackAlarms(std::vector<AList> edited, const std::vector<int>& origin,
                                  const std::vector<AList>& opened, const std::vector<AList>& live) {
  for (size_t i = 0; i < edited.size(); ++i) {
    AList& record = edited[i];
    const int o = i < origin.size() ? origin[i] : -1;
    // An origin of -1, or a position missing from either list, counts as a new record.
    const bool known = o >= 0 && static_cast<size_t>(o) < opened.size() && static_cast<size_t>(o) < live.size();
    AList before = known ? opened[static_cast<size_t>(o)] : AList{};
    // LastMinute is copied from the edited record so the comparison ignores evaluation state and
    // only sees the user's edits.
    before.LastMinute = record.LastMinute;
    if (known && record == before) record = live[static_cast<size_t>(o)];
    else record.LastMinute = kNotEvaluated;
  }
  return edited;
}

// The mark's box uses inclusive bounds on both axes.
bool InDeleteMark(int x, int y) { return x >= 245 && x <= 259 && y >= 12 && y <= 28; }

AlarmRowTexts RowTextsOf(const AList& record, const std::vector<std::string>& serverNames) {
  AlarmRowTexts t;
  t.caption = record.Caption;
  // Names other than every day are cut to their first character, which is why the UTF-8 lead byte
  // is measured.
  t.weekday = record.Week == 7 ? "毎日" : FirstCharacter(TOrvTime::WeekdayName(record.Week));
  t.time = TOrvTime::ZeroPad(record.H, 2) + ":" + TOrvTime::ZeroPad(record.M, 2);
  if (record.Server >= 0 && static_cast<size_t>(record.Server) < serverNames.size())
    t.server = serverNames[record.Server];
  if (record.DlgPop) t.popup = "Popup";
  if (record.ReSet) t.repeat = "REP";
  if (record.PreCall > 0)
    t.preCall = record.PreCall < kPreCallChoices ? "予" + std::to_string(PreCallMinutes(record.PreCall)) + "分" : "予";
  t.activeMark = record.ActiveSW ? "●" : "○";
  return t;
}

void ResetChaosChoices(TAppInfos& infos) {
  int32_t* modes[3] = {&infos.ChaosAlarmMode1, &infos.ChaosAlarmMode2, &infos.ChaosAlarmMode3};
  int32_t* pres[3] = {&infos.ChaosAlarmPre1, &infos.ChaosAlarmPre2, &infos.ChaosAlarmPre3};
  // A negative choice selects nothing in its list either, and would be saved as it stands.
  for (int i = 0; i < 3; ++i) {
    if (*modes[i] < 0 || *modes[i] >= kChaosModeChoices) *modes[i] = 0;
    // Each slot's pre-notice list has its own length: 6 choices for the first, 4 for the other
    // two.
    if (*pres[i] < 0 || *pres[i] >= kChaosPreChoices[i]) *pres[i] = 0;
  }
}

int32_t TimeSignalChoice(int32_t server, int32_t serverCount) {
  // Any server outside the table maps to the last position, which is automatic.
  return server >= 0 && server < serverCount ? server : serverCount;
}

AlarmEditorValues NewAlarmValues(int32_t serverCount) {
  AlarmEditorValues v;
  v.server = serverCount;
  return v;
}

AlarmEditorValues EditorValuesOf(const AList& record, int32_t serverCount) {
  AlarmEditorValues v;
  v.server = record.Server >= 0 && record.Server < serverCount ? record.Server : serverCount;
  v.week = record.Week >= 0 && record.Week <= 7 ? record.Week : 7;
  v.hour = std::clamp(record.H, 0, 23);
  // The minute is rounded down to its 5-minute slot. For example, 37 gives index 7, which
  // StoreEditorValues writes back as 35.
  v.minuteIndex = std::clamp(record.M, 0, 59) / 5;
  v.dlgPop = record.DlgPop;
  v.reSet = record.ReSet;
  v.activeSW = record.ActiveSW;
  v.caption = record.Caption;
  v.mySound = record.mySound;
  v.myPreSound = record.myPreSound;
  v.preCall = record.PreCall >= 0 && record.PreCall < kPreCallChoices ? record.PreCall : 0;
  return v;
}

void StoreEditorValues(const AlarmEditorValues& v, AList& record) {
  record.Server = v.server;
  record.Week = v.week;
  record.H = v.hour;
  record.M = 5 * v.minuteIndex;
  record.DlgPop = v.dlgPop;
  record.ReSet = v.reSet;
  record.Caption = v.caption;
  record.mySound = v.mySound;
  record.PreCall = v.preCall;
  record.myPreSound = v.myPreSound;
  record.ActiveSW = v.activeSW;
  // Marking the record unevaluated lets the edited time fire at its next match, even in the minute
  // already evaluated.
  record.LastMinute = kNotEvaluated;
}

std::vector<QuestPickItem> QuestPickItems(const std::vector<TScheduleEntry>& entries) {
  std::vector<QuestPickItem> items;
  items.reserve(entries.size() * 2);
  // Tags start at 1, so entry c (counted from 0) gets 2c+1 for its start and 2c+2 for its end.
  // DecodeQuestPick reverses this.
  int32_t tag = 0;
  for (const TScheduleEntry& e : entries) {
    items.push_back({e.Name + " - 開始 (" + e.StartHText + ":" + e.StartMText + "～)", ++tag,
                     UsableTime(e.Week, e.StartH, e.StartM)});
    items.push_back({e.Name + " - 終了 (～" + e.EndHText + ":" + e.EndMText + ")", ++tag,
                     UsableTime(e.Week, e.EndH, e.EndM)});
  }
  return items;
}

std::optional<PickedTime> DecodeQuestPick(const std::vector<TScheduleEntry>& entries, int32_t tag) {
  if (tag < 1 || static_cast<size_t>(tag) > entries.size() * 2) return std::nullopt;
  // Tag 3 gives entry (3-1)/2 = 1, and being odd it is that entry's start; tag 4 is the same
  // entry's end.
  const TScheduleEntry& e = entries[(tag - 1) / 2];
  const bool end = tag % 2 == 0;
  PickedTime p{e.Week, end ? e.EndH : e.StartH, end ? e.EndM : e.StartM, e.Name + (end ? " 終" : "")};
  if (!UsableTime(p.week, p.hour, p.minute)) return std::nullopt;
  if (p.hour >= 24) {
    p.hour -= 24;
    // After midnight of the game day: the next weekday; every day stays every day.
    if (p.week < 7) p.week = (p.week + 1) % 7;
  }
  return p;
}

int32_t RealTimeServer(int32_t serverChoice, int32_t serverCount, int32_t selectedGameServer) {
  // An out-of-range choice means automatic and falls back to the game client's server.
  return serverChoice >= 0 && serverChoice < serverCount ? serverChoice : selectedGameServer;
}

PickedTime GameTimeAtReal(const TOrvTime& orv, int32_t server, TDateTime real) {
  const TGameWeekTime g = TGameWeekTime::FromSeconds(orv.GameSecondsOfWeek(server, real));
  return {g.Weekday, g.Hour, g.Minute, RealTimeCaption(real)};
}

std::string RealTimeCaption(TDateTime real) {
  const DateTimeParts p = DecodeDateTime(real);
  char text[64];
  std::snprintf(text, sizeof text, "%d月%d日 %d時%d分頃", p.month, p.day, p.hour, p.minute);
  return text;
}

std::string QuickRegisterLabel(int32_t week, int32_t hour, int32_t minute) {
  char time[48];
  std::snprintf(time, sizeof time, " %.2d時 %.2d分", hour, minute);
  const std::string head = "ﾛｸﾞｲﾝ中のｻｰﾊﾞｰのVelmora時間\r\n";
  return head + (week == 7 ? "曜日指定無し" : TOrvTime::WeekdayName(week)) + time;
}

AList QuickAlarmRecord(int32_t week, int32_t hour, int32_t minute, const std::string& name, bool dlgPop,
                       bool reSet, int32_t preCall, int32_t serverCount) {
  // Every day is carried as 9 through the day arithmetic, so it comes out as every day.
  int32_t day = week == 7 ? 9 : week;
  if (hour >= 24) {
    hour -= 24;
    ++day;
  } else if (hour < 0) {
    hour += 24;
    --day;
  }
  if (day < 0) day += 7;
  // A shift past Saturday wraps to 0; it only comes from a real weekday 6 plus one.
  if (day == 7) day = 0;
  else if (day > 7) day = 7;

  AList r;
  // Server serverCount is the automatic choice, so the alarm follows the game client's server.
  r.Server = serverCount;
  r.Week = day;
  r.H = hour;
  r.M = minute;
  r.DlgPop = dlgPop;
  r.ReSet = reSet;
  r.Caption = name;
  r.PreCall = preCall;
  r.ActiveSW = true;
  r.LastMinute = kNotEvaluated;
  return r;
}

}  // namespace kw
