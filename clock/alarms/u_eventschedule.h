// The quest and event schedules: eventsys.cfg (shipped) and eventuser.cfg (the user's own),
// read into one list of entries. An entry's text is a weekday digit, start hour and minute,
// end hour and minute (two digits each) and the name, after a one-character kind mark.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kw {

class LogSink;

// What a missing entry key reads as: every day, 00:00 to 00:00, "none".
inline constexpr std::string_view kPlaceholderEntry = "*700000000無し";

struct TScheduleEntry {
  std::string Text;  // the entry as stored
  // The fields as they stand in the text (shorter or empty when the text is short).
  std::string WeekText, StartHText, StartMText, EndHText, EndMText;
  std::string Name;  // from position 11 on
  // The fields as numbers; -1 where the field is not all decimal digits.
  int32_t Week = -1;  // 0..6, 7 every day
  int32_t StartH = -1, StartM = -1, EndH = -1, EndM = -1;

  // Every numeric field is a number and the weekday is 0..7.
  bool WellFormed() const;
};

TScheduleEntry ParseScheduleEntry(std::string_view text);

// eventsys.cfg's entries in key order, then eventuser.cfg's. Missing files or sections give
// no entries; a missing key gives the placeholder. A Count beyond what the file can hold is
// capped, with a log line.
std::vector<TScheduleEntry> LoadEventSchedule(const std::string& programFolder, LogSink* log);

}  // namespace kw
