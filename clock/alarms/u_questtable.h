// What the quest time table shows, worked out without a window: the list's texts, the detail
// panel for one entry on one server (next start and end in real time with countdowns) and
// the 120 x 120 dial of weekdays and game hours.
#pragma once

#include <QImage>
#include <cstdint>
#include <string>
#include <string_view>

#include "clock/alarms/u_eventschedule.h"
#include "common/datetime.h"

namespace kw {

class TOrvTime;

// "hh:mm～hh:mm" from the entry's fields as they stand.
std::string QuestRangeText(const TScheduleEntry& e);
// The list's time column: the range, followed by "(天)" etc. for a single weekday.
std::string QuestListTimeText(const TScheduleEntry& e);
// The hours ("1時間"), minutes ("02分") and seconds ("05秒") until an event; the hours are
// left out below one hour and the minutes below one minute. Negative counts read as 0.
std::string QuestCountdownText(int64_t seconds);
// prefix + "MM/DD hh:mm:ss".
std::string QuestRealTimeText(std::string_view prefix, TDateTime t);

// What the dial draws. Active is false for the header row and when no server is chosen: only
// the face is drawn then.
struct TQuestDial {
  bool Active = false;
  int32_t Week = -1;                    // 0..6, 7 every day, -1 unusable
  int32_t StartMinute = -1, EndMinute = -1;  // game minutes of the day (end may pass 1440)
  int32_t Today = -1;                   // the server's game weekday now, -1 unknown
  int32_t NowMinute = -1;               // the server's game minute of the day now
};

struct TQuestPanel {
  std::string Name, DTime, Week;
  std::string RTimeS, RRestS, RTimeE, RRestE;
  TQuestDial Dial;
};

// The panel for entry (null for the header or a blank row) on server (a tab index; one that
// is no server shows no real times). A server without a time base shows no real times
// either. Damaged fields leave out what depends on them.
TQuestPanel QuestPanel(const TOrvTime& orv, const TScheduleEntry* entry, int32_t server);

inline constexpr int kQuestDialSize = 120;
QImage DrawQuestDial(const TQuestDial& dial);

}  // namespace kw
