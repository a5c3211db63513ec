/*
 * Converts between UTC instants and a zone's local millisecond count (the instant shifted by the
 * zone's offset and rebased by kUnixEpochMs), and reports the zone's offset changes, abbreviations
 * and daylight-saving state through a shared QTimeZone. Named checks a name against the time-zone
 * database, and Host tries TZ before the system zone. UnixMs inverts LocalMs by testing candidate
 * offsets. ZoneClock feeds the current instant through LocalMs and FromMs to produce a TDateTime.
 */
#include "server/time_zone.h"

#include <QDateTime>
#include <QTimeZone>

#include <chrono>
#include <cstdlib>

namespace kw::server {
namespace {

QDateTime Utc(int64_t unixMs) { return QDateTime::fromMSecsSinceEpoch(unixMs, QTimeZone::utc()); }

}  // namespace

TimeZone::TimeZone(std::string id, std::shared_ptr<const QTimeZone> zone)
    : id_(std::move(id)), zone_(std::move(zone)) {}

std::optional<TimeZone> TimeZone::Named(const std::string& id) {
  // Names that are empty or contain ".." are refused before Qt is asked.
  if (id.empty() || id.find("..") != std::string::npos) return std::nullopt;
  auto zone = std::make_shared<const QTimeZone>(QByteArray::fromStdString(id));
  if (!zone->isValid()) return std::nullopt;
  return TimeZone(id, std::move(zone));
}

TimeZone TimeZone::Host() {
  // TZ as the C library reads it ("Asia/Tokyo" or ":Asia/Tokyo"), else the system's setting.
  if (const char* tz = std::getenv("TZ"); tz && *tz)
    if (auto zone = Named(tz[0] == ':' ? tz + 1 : tz)) return *zone;
  const QByteArray id = QTimeZone::systemTimeZoneId();
  auto zone = std::make_shared<const QTimeZone>(QTimeZone::systemTimeZone());
  // An empty system id is reported as "UTC", but the zone used is still the system's own.
  return TimeZone(id.isEmpty() ? std::string("UTC") : id.toStdString(), std::move(zone));
}

int TimeZone::OffsetSeconds(int64_t unixMs) const { return zone_->offsetFromUtc(Utc(unixMs)); }

int64_t TimeZone::LocalMs(int64_t unixMs) const {
  // For example, in Asia/Tokyo (+32400 s) the instant 0 gives 32,400,000 + kUnixEpochMs.
  return unixMs + OffsetSeconds(unixMs) * 1000LL + kUnixEpochMs;
}

int64_t TimeZone::UnixMs(int64_t localMs) const {
  // Try the offsets in force a day around the wall time: the first whose instant shows that
  // wall time wins; none does inside a skipped hour, where the earlier offset counts.
  const int64_t wall = localMs - kUnixEpochMs;
  // At a spring change from +3600 to +7200 s at 01:00 UTC, local 02:30 matches neither offset, so
  // before gives 01:30 UTC, which shows as 03:30.
  const int before = OffsetSeconds(wall - kMsPerDay), after = OffsetSeconds(wall + kMsPerDay);
  for (int offset : {before, after})
    if (LocalMs(wall - offset * 1000LL) == localMs) return wall - offset * 1000LL;
  return wall - before * 1000LL;
}

std::vector<TimeZone::Transition> TimeZone::Transitions(int64_t fromUnixMs,
                                                         int64_t toUnixMs) const {
  std::vector<Transition> out;
  for (const auto& t : zone_->transitions(Utc(fromUnixMs), Utc(toUnixMs))) {
    const int64_t at = t.atUtc.toMSecsSinceEpoch();
    // offsetBefore is read one millisecond before the change, where the old offset still holds.
    out.push_back({at, OffsetSeconds(at - 1), t.offsetFromUtc, t.daylightTimeOffset != 0,
                   t.abbreviation.toStdString()});
  }
  return out;
}

std::string TimeZone::Abbreviation(int64_t unixMs) const {
  return zone_->abbreviation(Utc(unixMs)).toStdString();
}

bool TimeZone::DaylightAt(int64_t unixMs) const {
  return zone_->isDaylightTime(Utc(unixMs));
}

int64_t UnixMsNow() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

TDateTime ZoneClock::Now() const { return FromMs(zone_.LocalMs(UnixMsNow())); }

}  // namespace kw::server
