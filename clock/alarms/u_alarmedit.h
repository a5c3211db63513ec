// What the alarm dialogs decide without a window: the working list's operations, the texts of a
// grid row, the chaos choices that fit their lists, the editor's values to and from a record,
// the schedule pick list, the time taken from a real date-time, and the quick registration.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clock/settings/u_alarmrecord.h"
#include "common/datetime.h"

namespace kw {

struct TAppInfos;
struct TScheduleEntry;
class TOrvTime;

inline constexpr std::string_view kAlarmLimitWarning = "アラーム登録数が上限に達しているため追加できません。";

// ---- The working list ----------------------------------------------------------------------

bool CanAddAlarm(const std::vector<AList>& list);
// The question asked before a record is deleted; it names the record by its caption.
std::string DeleteQuestion(const AList& record);
// Each is false, with the list unchanged, for a row that holds no record.
bool ToggleAlarm(std::vector<AList>& list, int row);
bool RemoveAlarm(std::vector<AList>& list, int row);
// Moves the record at from to the position to (a list of one record stays as it is).
bool MoveAlarm(std::vector<AList>& list, int from, int to);

// The working list as OK hands it back to the clock. origin: each working record's position in
// opened, the list as the dialog opened (-1 for an added one); live: the clock's list now, which
// the evaluation kept changing meanwhile. A record the user left exactly as it was takes its
// live state (the minute already evaluated; a one-shot alarm that fired stays off), so OK can
// neither re-arm nor repeat an alarm. Every other record starts unevaluated.
std::vector<AList> TakeBackAlarms(std::vector<AList> edited, const std::vector<int>& origin,
                                  const std::vector<AList>& opened, const std::vector<AList>& live);

// ---- The grid ------------------------------------------------------------------------------

constexpr int kAlarmRowHeight = 38;
constexpr int kAlarmHandleWidth = 10;
constexpr int kAlarmRecordWidth = 280;

// Whether a point of the record cell (relative to its top left corner) lies on the delete mark.
bool InDeleteMark(int x, int y);

// The texts of one record's row; empty texts are not drawn.
struct AlarmRowTexts {
  std::string caption, weekday, time, server, popup, repeat, preCall;
  std::string activeMark;  // "●" on, "○" off
};
// serverNames: the servers in table order; a Server outside them (automatic) shows no name.
AlarmRowTexts RowTextsOf(const AList& record, const std::vector<std::string>& serverNames);

// ---- Time signal and chaos settings --------------------------------------------------------

constexpr int32_t kChaosModeChoices = 3;
constexpr int32_t kChaosPreChoices[3] = {6, 4, 4};
// Sets every chaos mode and pre-notice choice that its list cannot show back to 0.
void ResetChaosChoices(TAppInfos& infos);
// The time-signal server as a position of its list (the servers, then automatic).
int32_t TimeSignalChoice(int32_t server, int32_t serverCount);

// ---- The alarm editor ----------------------------------------------------------------------

// The editor's controls as values: list positions and switches.
struct AlarmEditorValues {
  int32_t server = 0;       // 0..serverCount-1, serverCount automatic
  int32_t week = 7;         // 0..6, 7 every day
  int32_t hour = 0;         // 0..23
  int32_t minuteIndex = 0;  // 0..11: minute 5 x minuteIndex
  bool dlgPop = false, reSet = false, activeSW = true;
  std::string caption, mySound, myPreSound;
  int32_t preCall = 0;  // 0..7

  bool operator==(const AlarmEditorValues&) const = default;
};

constexpr int32_t kMinuteChoices = 12;
// What a new alarm starts with: automatic server, every day, 00:00, active, nothing else.
AlarmEditorValues NewAlarmValues(int32_t serverCount);
// A record's values as the lists can show them: a minute off the 5-minute grid is rounded
// down, and a value no list holds (from a hand-edited settings file) takes the nearest sound
// choice (automatic server, every day, the hour or minute clamped, no pre-notice).
AlarmEditorValues EditorValuesOf(const AList& record, int32_t serverCount);
// Writes the values into the record; its evaluation state starts afresh.
void StoreEditorValues(const AlarmEditorValues& values, AList& record);

// The two pick-list items of every schedule entry: start tag 2c-1, end tag 2c for entry c
// (1-based). An item whose fields cannot make an alarm is shown but not usable.
struct QuestPickItem {
  std::string text;
  int32_t tag = 0;
  bool usable = false;
};
std::vector<QuestPickItem> QuestPickItems(const std::vector<TScheduleEntry>& entries);

// The weekday, time and name an item gives; an hour of 24 or more is the next weekday's (an
// every-day entry stays every day). Nothing for an unknown tag or unusable fields.
struct PickedTime {
  int32_t week = 0, hour = 0, minute = 0;
  std::string caption;
};
std::optional<PickedTime> DecodeQuestPick(const std::vector<TScheduleEntry>& entries, int32_t tag);

// The server whose game clock converts a real time: the chosen one, or the game client's when
// automatic is chosen.
int32_t RealTimeServer(int32_t serverChoice, int32_t serverCount, int32_t selectedGameServer);
// The game weekday and time that server shows at the real date-time, and a caption naming the
// real time ("5月3日 14時5分頃").
PickedTime GameTimeAtReal(const TOrvTime& orv, int32_t server, TDateTime real);
std::string RealTimeCaption(TDateTime real);

// ---- The quick registration ----------------------------------------------------------------

// The text that shows the time to register (hour as received, also 24 or more).
std::string QuickRegisterLabel(int32_t week, int32_t hour, int32_t minute);
// The finished record for the game client's server: the weekday and hour normalised like an
// alarm target (every day stays every day), the minute exactly as given.
AList QuickAlarmRecord(int32_t week, int32_t hour, int32_t minute, const std::string& name, bool dlgPop,
                       bool reSet, int32_t preCall, int32_t serverCount);

}  // namespace kw
