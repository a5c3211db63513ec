/*
 * Turns the stored game servers, maintenance and version into the exact bytes the clock reads.
 * Each page function builds one string by joining fields: numbers are zero-padded with Pad, free
 * text is converted to CP932, instants are split by DecodeDateTime, and every line ends in CRLF.
 * PublishedBaseMs decides which base instant a sync line shows. CacheControl pairs each resource
 * path with its caching header.
 */
#include "server/pages.h"

#include <algorithm>
#include <cstdio>

#include "common/cp932.h"
#include "common/datetime.h"

namespace kw::server {
namespace {

// "%0*lld" pads with zeros up to width but never cuts: Pad(12345, 4) gives "12345", and Pad(-5, 4)
// gives "-005".
std::string Pad(int64_t n, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*lld", width, static_cast<long long>(n));
  return buf;
}

std::string Cp932(const std::string& utf8) {
  std::string out;
  Utf8ToCp932(utf8, out);  // the store refuses texts without a CP932 form
  return out;
}

// yyyymmddhhnnss of a stored instant.
std::string Compact(int64_t ms) {
  const DateTimeParts p = DecodeDateTime(FromMs(ms));
  return Pad(p.year, 4) + Pad(p.month, 2) + Pad(p.day, 2) + Pad(p.hour, 2) + Pad(p.minute, 2) +
         Pad(p.second, 2);
}

// Seconds since midnight as hh:mm:ss, e.g. 3725 gives "01:02:05"; hours do not wrap, so 86400
// gives "24:00:00".
std::string TimeOfDay(int sec) {
  return Pad(sec / 3600, 2) + ":" + Pad(sec / 60 % 60, 2) + ":" + Pad(sec % 60, 2);
}

// Pads with leading blanks only; a number longer than width comes back whole and pushes the later
// columns right.
std::string RightAligned(int v, size_t width) {
  std::string s = std::to_string(v);
  return std::string(width > s.size() ? width - s.size() : 0, ' ') + s;
}

}  // namespace

int64_t PublishedBaseMs(int64_t realBaseMs) {
  // The double modulo keeps the millisecond in 0..999 even for an instant before the epoch.
  const int64_t ms = ((realBaseMs % 1000) + 1000) % 1000;
  if (ms <= 99) return realBaseMs;
  // Below 550 ms the base moves back to .099, otherwise forward to the next whole second. For
  // example, .120 becomes .099 and .600 becomes the next .000, so the shift is at most 451 ms.
  return ms < 550 ? realBaseMs - ms + 99 : realBaseMs - ms + 1000;
}

std::string SyncLine(const GameServer& s) {
  std::string marker = Cp932(s.marker);
  // resize fills a short marker with blanks and cuts a longer one to four bytes, so the time
  // fields always start at byte 4.
  marker.resize(4, ' ');
  const int64_t baseMs = PublishedBaseMs(s.realBaseMs);
  // After PublishedBaseMs the millisecond is at most 99, so two digits always hold it.
  return marker + Pad(s.hour, 2) + Pad(s.minute, 2) + Pad(s.weekday, 2) + Compact(baseMs) +
         Pad(DecodeDateTime(FromMs(baseMs)).millisecond, 2) + " " + Compact(s.realLastMs) + " " +
         Cp932(s.name);
}

std::string SyncPage(const std::vector<GameServer>& servers) {
  std::string page =
      "<html>\r\n<head><meta http-equiv=\"Content-Type\" content=\"text/html; "
      "charset=Shift_JIS\"></head>\r\n<body><pre>\r\n";
  for (const auto& s : servers)
    if (s.hasBase) page += SyncLine(s) + "\r\n";
  page += "</pre></body>\r\n</html>\r\n";
  return page;
}

std::string MaintenancePage(const Maintenance& m) {
  std::string page = std::to_string(m.regularWeekday) + " " + TimeOfDay(m.regularStartSec) + " " +
                     TimeOfDay(m.regularEndSec) + " " + Cp932(m.regularTitle) + "\r\n";
  for (const auto& slot : m.slots) {
    if (!slot.set) {
      // Keeps the field layout of a set slot, with blank-free times and an empty title.
      page += "2000/01/01 00:00:00 00:00:00 \r\n";
      continue;
    }
    const DateTimeParts d = DecodeDateTime(FromMs(slot.dateMs));
    page += Pad(d.year, 4) + "/" + Pad(d.month, 2) + "/" + Pad(d.day, 2) + " " +
            TimeOfDay(slot.startSec) + " " + TimeOfDay(slot.endSec) + " " + Cp932(slot.title) +
            "\r\n";
  }
  page += Cp932(m.sntp1) + "\r\n" + Cp932(m.sntp2) + "\r\n" + std::to_string(m.sntpTimeoutMs) +
          "\r\n";
  return page;
}

std::string StatusFile(const std::vector<GameServer>& servers, int64_t nowMs) {
  const DateTimeParts p = DecodeDateTime(FromMs(nowMs));
  std::string text = Pad(p.year, 4) + "/" + Pad(p.month, 2) + "/" + Pad(p.day, 2) + " " +
                     Pad(p.hour, 2) + ":" + Pad(p.minute, 2) + ":" + Pad(p.second, 2) + "\r\n" +
                     std::to_string(servers.size()) + "\r\n";
  for (const auto& s : servers) {
    // resize below also cuts a name longer than 25 bytes, so the numeric columns always begin at
    // the same offset.
    std::string name = Cp932(s.name);
    name.resize(25, ' ');  // name in 1-8, blank up to 25
    text += name + RightAligned(s.state, 8) + " " + RightAligned(s.column3, 8) + " " +
            RightAligned(s.column4, 8) + "\r\n";
  }
  return text;
}

std::string VersionFile(const LatestVersion& v) {
  return Pad(v.v[0], 4) + "." + Pad(v.v[1], 4) + "." + Pad(v.v[2], 4) + "." + Pad(v.v[3], 4) +
         " " + Pad(v.year, 4) + "/" + Pad(v.month, 2) + "/" + Pad(v.day, 2) + " " + v.url;
}

// Paths are compared as whole strings, so the configuration files and every other unlisted path
// get the one-minute default.
std::string CacheControl(std::string_view path) {
  if (path == kStatusPath)  // clocks take it for an hour; it is rewritten every half minute
    return "public, max-age=5, stale-while-revalidate=25, stale-if-error=600";
  if (path == kSyncPath) return "public, max-age=10, stale-while-revalidate=50, stale-if-error=86400";
  if (path == kCalendarPath)
    return "public, max-age=3600, stale-while-revalidate=3600, stale-if-error=604800";
  return "public, max-age=60, stale-while-revalidate=540, stale-if-error=86400";
}

}  // namespace kw::server
