#include "clock/alarms/u_eventschedule.h"

#include <algorithm>

#include "common/cp932.h"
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
  // The positions count the bytes of the file's CP932 text. While the fixed fields are plain
  // ASCII they are the same bytes in UTF-8; otherwise (a damaged entry) the fields are cut
  // from the CP932 form, so the name starts where it does in the file.
  const std::string_view head = text.substr(0, std::min<size_t>(text.size(), 10));
  const bool asciiHead = std::all_of(head.begin(), head.end(), [](char c) { return (c & 0x80) == 0; });
  std::string cp932;
  std::string_view bytes = text;
  if (!asciiHead && Utf8ToCp932(text, cp932)) bytes = cp932;
  const auto field = [&](size_t pos, size_t len) {
    const std::string_view f = Field(bytes, pos, len);
    return bytes.data() == text.data() ? std::string(f) : Cp932ToUtf8(f);
  };
  e.WeekText = field(1, 1);
  e.StartHText = field(2, 2);
  e.StartMText = field(4, 2);
  e.EndHText = field(6, 2);
  e.EndMText = field(8, 2);
  e.Name = field(10, std::string_view::npos);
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
