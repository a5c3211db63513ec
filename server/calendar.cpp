/*
 * Renders the week's chaos slots and maintenance as RFC 5545 calendar text. CalendarFeed writes
 * the VCALENDAR header first. Then comes a VTIMEZONE built from the zone's offset on 1 January of
 * last year and its transitions over the following eleven years. Last come one weekly VEVENT per
 * chaos slot, one for the regular maintenance and one per set temporary slot. Every line passes
 * through Writer, which folds it and ends it in CRLF; free text passes through Text and local
 * instants through Local. HostOf stands apart and cuts the host out of an address.
 */
#include "server/calendar.h"

#include <array>
#include <cstdio>

#include "common/chaos_schedule.h"
#include "common/datetime.h"

namespace kw::server {
namespace {

// The names of a chaos slot's four boundaries, and the weekdays' codes in event ids.
constexpr const char* kPhaseNames[] = {"ゲート解放", "奔流解放", "カオス交戦", "終了"};
// Indexed directly by a weekday counted from 1 for Sunday, so entry 0 is a blank placeholder.
constexpr const char* kDayCodes[] = {"", "su", "mo", "tu", "we", "th", "fr", "sa"};

std::string Two(int n) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", n);
  return b;
}

// Minutes since midnight as hh:mm, so 1230 gives 20:30.
std::string Clock(int minuteOfDay) { return Two(minuteOfDay / 60) + ":" + Two(minuteOfDay % 60); }

// 20261211T200000 of a local day count in milliseconds.
std::string Local(int64_t ms) {
  const DateTimeParts p = DecodeDateTime(FromMs(ms));
  char b[32];
  std::snprintf(b, sizeof b, "%04d%02d%02dT%02d%02d%02d", p.year, p.month, p.day, p.hour,
                p.minute, p.second);
  return b;
}

// A UTC offset in iCalendar form: 32400 gives +0900 and -16200 gives -0430; seconds are appended
// only when nonzero, so 3723 gives +010203.
std::string Offset(int seconds) {
  const int a = seconds < 0 ? -seconds : seconds;
  std::string s = std::string(seconds < 0 ? "-" : "+") + Two(a / 3600) + Two(a / 60 % 60);
  return a % 60 ? s + Two(a % 60) : s;
}

// TEXT values: backslash, semicolon, comma and line ends escaped.
std::string Text(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\\' || c == ';' || c == ',') out += '\\';
    // A line feed becomes the two characters \n and a carriage return is dropped, so a CRLF line
    // end turns into one escaped break.
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    if (c == '\r') continue;
    out += c;
  }
  return out;
}

// Content lines end in CRLF and are folded after at most 75 octets, never inside a UTF-8
// character.
class Writer {
 public:
  void Line(const std::string& line) {
    size_t at = 0, room = 75;
    // The first piece holds up to 75 octets; each continuation begins with a space that counts
    // toward its 75, so later pieces hold 74. A 200-byte ASCII line yields pieces of 75, 74 and 51
    // bytes.
    while (line.size() - at > room) {
      size_t cut = at + room;
      while (cut > at && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
      out_ += line.substr(at, cut - at) + "\r\n ";
      at = cut;
      room = 74;
    }
    out_ += line.substr(at) + "\r\n";
  }
  std::string Take() { return std::move(out_); }

 private:
  std::string out_;
};

// The first day at or after the day count whose weekday is the given one (1 = Sunday).
int64_t FirstWeekday(int64_t dayMs, int weekday) {
  const int d = DayOfWeek(FromMs(dayMs));
  // Days forward modulo 7: from a Tuesday (3), asking for Sunday (1) adds (1 - 3 + 7) % 7 = 5
  // days; the same weekday adds none.
  return dayMs + ((weekday - d + 7) % 7) * kMsPerDay;
}

}  // namespace

std::string HostOf(const std::string& url) {
  size_t start = url.find("://");
  // Without a scheme the host starts at the text's beginning; it ends at the first '/', '?' or
  // '#'.
  start = start == std::string::npos ? 0 : start + 3;
  std::string host = url.substr(start, url.find_first_of("/?#", start) - start);
  if (host.starts_with('[')) return host.substr(0, host.find(']') + 1);
  return host.substr(0, host.find(':'));
}

std::string CalendarFeed(const Maintenance& m, const TimeZone& zone, int64_t nowLocalMs,
                         const std::string& domain) {
  const std::string at = "@" + (domain.empty() ? std::string("orvclockd") : domain);
  const std::string tz = zone.Id();
  // Stamped with the start of the day, so the feed's bytes change only when its events do
  // (or once a day).
  const int64_t stampUnix = zone.UnixMs(nowLocalMs - nowLocalMs % kMsPerDay);
  const DateTimeParts now = DecodeDateTime(FromMs(nowLocalMs));
  // The zone's rules and the weekly events start on 1 January of last year; the rules run ten
  // years ahead.
  TDateTime from = 0, to = 0;
  TryEncodeDate(now.year - 1, 1, 1, from);
  TryEncodeDate(now.year + 10, 1, 1, to);
  const int64_t fromMs = ToMs(from), fromUnix = zone.UnixMs(fromMs);
  // stampUnix counts from 1970; adding kUnixEpochMs puts it back on the day-count scale
  // DecodeDateTime reads, so the parts are UTC, hence the trailing Z.
  const DateTimeParts u = DecodeDateTime(FromMs(stampUnix + kUnixEpochMs));
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02dT%02d%02d%02dZ", u.year, u.month, u.day, u.hour,
                u.minute, u.second);

  Writer w;
  w.Line("BEGIN:VCALENDAR");
  w.Line("VERSION:2.0");
  w.Line(std::string("PRODID:-//Kronwel//orvclockd ") + KRONWEL_VERSION + "//JA");
  w.Line("CALSCALE:GREGORIAN");
  w.Line("METHOD:PUBLISH");
  w.Line("NAME:Velmora カオスとメンテナンス");
  w.Line("X-WR-CALNAME:Velmora カオスとメンテナンス");
  w.Line("X-WR-TIMEZONE:" + tz);
  w.Line("REFRESH-INTERVAL;VALUE=DURATION:PT1H");
  w.Line("X-PUBLISHED-TTL:PT1H");

  w.Line("BEGIN:VTIMEZONE");
  w.Line("TZID:" + tz);
  // The first sub-component pins the offset in force at the window's start, with equal FROM and
  // TO, so times before the first transition still resolve.
  const int first = zone.OffsetSeconds(fromUnix);
  const char* firstKind = zone.DaylightAt(fromUnix) ? "DAYLIGHT" : "STANDARD";
  w.Line(std::string("BEGIN:") + firstKind);
  w.Line("DTSTART:" + Local(fromMs));
  w.Line("TZOFFSETFROM:" + Offset(first));
  w.Line("TZOFFSETTO:" + Offset(first));
  w.Line("TZNAME:" + Text(zone.Abbreviation(fromUnix)));
  w.Line(std::string("END:") + firstKind);
  for (const auto& t : zone.Transitions(fromUnix, zone.UnixMs(ToMs(to)))) {
    const char* kind = t.daylight ? "DAYLIGHT" : "STANDARD";
    // A transition's DTSTART is written in the local time in effect before it, so its UTC instant
    // is shifted by the old offset.
    const int64_t localBefore = t.unixMs + t.offsetBefore * 1000LL + kUnixEpochMs;
    w.Line(std::string("BEGIN:") + kind);
    w.Line("DTSTART:" + Local(localBefore));
    w.Line("TZOFFSETFROM:" + Offset(t.offsetBefore));
    w.Line("TZOFFSETTO:" + Offset(t.offsetAfter));
    w.Line("TZNAME:" + Text(t.abbreviation));
    w.Line(std::string("END:") + kind);
  }
  w.Line("END:VTIMEZONE");

  auto event = [&](const std::string& uid, int64_t startMs, int64_t endMs, bool weekly,
                   const std::string& summary, const std::string& description) {
    w.Line("BEGIN:VEVENT");
    w.Line("UID:" + uid + at);
    w.Line(std::string("DTSTAMP:") + stamp);
    w.Line("DTSTART;TZID=" + tz + ":" + Local(startMs));
    w.Line("DTEND;TZID=" + tz + ":" + Local(endMs));
    if (weekly) w.Line("RRULE:FREQ=WEEKLY");
    w.Line("SUMMARY:" + Text(summary));
    if (!description.empty()) w.Line("DESCRIPTION:" + Text(description));
    w.Line("TRANSP:TRANSPARENT");
    w.Line("END:VEVENT");
  };
  for (const ChaosSlot& s : kChaosSlots) {
    // Each weekly event starts on the first matching weekday on or after the window's start, and
    // its RRULE repeats it from there.
    const int64_t day = FirstWeekday(fromMs, s.weekday);
    std::string phases;
    for (int k = 0; k < 4; ++k) phases += Clock(s.minuteOfDay[k]) + " " + kPhaseNames[k] + (k < 3 ? "\n" : "");
    // The UID names the weekday and start time; a Sunday slot at 20:00 gives chaos-su-2000, so the
    // UID stays the same from feed to feed while the slot does.
    event(std::string("chaos-") + kDayCodes[s.weekday] + "-" + Two(s.minuteOfDay[0] / 60) + Two(s.minuteOfDay[0] % 60),
          day + s.minuteOfDay[0] * 60000LL, day + s.minuteOfDay[3] * 60000LL, true,
          "カオス " + Clock(s.minuteOfDay[0]) + "～" + Clock(s.minuteOfDay[3]), phases);
  }
  const int64_t regularDay = FirstWeekday(fromMs, m.regularWeekday);
  // regularStartSec and regularEndSec are seconds after that day's midnight.
  event("maintenance-regular", regularDay + m.regularStartSec * 1000LL,
        regularDay + m.regularEndSec * 1000LL, true, m.regularTitle, "");
  for (size_t i = 0; i < m.slots.size(); ++i) {
    const TempMaintenance& s = m.slots[i];
    if (!s.set) continue;
    const int64_t start = s.dateMs + s.startSec * 1000LL;
    // The UID carries the local start and the 1-based slot number, so moving a slot gives it a new
    // UID.
    event("maintenance-" + Local(start) + "-" + std::to_string(i + 1), start,
          s.dateMs + s.endSec * 1000LL, false, s.title.empty() ? "臨時メンテナンス" : s.title, "");
  }
  w.Line("END:VCALENDAR");
  return w.Take();
}

}  // namespace kw::server
