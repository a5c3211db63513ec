#include "clock/alarms/u_eventschedule.h"

#include <algorithm>

#include "common/ini_file.h"
#include "common/log_sink.h"

namespace kw {

namespace {

// Entry numbers are read up to this many; a larger Count is a damaged file.
constexpr int32_t kMaxEntries = 10000;

int32_t Digits(std::string_view field, size_t width) {
  if (field.size() != width) return -1;
  int32_t value = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::string_view Field(std::string_view text, size_t pos, size_t len) {
  if (pos >= text.size()) return {};
  return text.substr(pos, len);
}

void ReadFile(const std::string& path, std::string_view section, LogSink* log,
              std::vector<TScheduleEntry>& entries) {
  IniFile ini(path, log);
  int32_t count = ini.ReadInteger(section, "Count", 0);
  if (count > kMaxEntries) {
    if (log) log->WriteLog("Schedule file " + path + ": Count " + std::to_string(count) + " capped at " +
                        std::to_string(kMaxEntries) + "\r");
    count = kMaxEntries;
  }
  for (int32_t i = 1; i <= count; ++i)
    entries.push_back(ParseScheduleEntry(
        ini.ReadString(section, "ES" + std::to_string(i), kPlaceholderEntry)));
}

}  // namespace

bool TScheduleEntry::WellFormed() const {
  return Week >= 0 && Week <= 7 && StartH >= 0 && StartM >= 0 && EndH >= 0 && EndM >= 0;
}

TScheduleEntry ParseScheduleEntry(std::string_view text) {
  TScheduleEntry e;
  e.Text = text;
  e.WeekText = Field(text, 1, 1);
  e.StartHText = Field(text, 2, 2);
  e.StartMText = Field(text, 4, 2);
  e.EndHText = Field(text, 6, 2);
  e.EndMText = Field(text, 8, 2);
  e.Name = Field(text, 10, std::string_view::npos);
  e.Week = Digits(e.WeekText, 1);
  e.StartH = Digits(e.StartHText, 2);
  e.StartM = Digits(e.StartMText, 2);
  e.EndH = Digits(e.EndHText, 2);
  e.EndM = Digits(e.EndMText, 2);
  return e;
}

std::vector<TScheduleEntry> LoadEventSchedule(const std::string& programFolder, LogSink* log) {
  std::vector<TScheduleEntry> entries;
  ReadFile(programFolder + "/eventsys.cfg", "EventSchedule", log, entries);
  ReadFile(programFolder + "/eventuser.cfg", "UserEventSchedule", log, entries);
  return entries;
}

}  // namespace kw
