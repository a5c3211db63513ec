// The zone the clock server's local date-times are in (an IANA name such as Asia/Tokyo),
// independent of the host's zone, and a clock that tells the time there.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/clock.h"

class QTimeZone;

namespace kw::server {

class TimeZone {
 public:
  // Empty when the name is not a zone of the system's time-zone database.
  static std::optional<TimeZone> Named(const std::string& id);
  // The host's zone (TZ, else the system's setting).
  static TimeZone Host();

  const std::string& Id() const { return id_; }
  // Seconds east of UTC at an instant (milliseconds since 1970-01-01 UTC).
  int OffsetSeconds(int64_t unixMs) const;
  // An instant as milliseconds on the local day count of this zone (ToMs of a TDateTime).
  int64_t LocalMs(int64_t unixMs) const;
  // The instant a local time stands for; of a time that occurs twice (the hour the clocks go
  // back) the first, and a time that is skipped counts with the offset before the change.
  int64_t UnixMs(int64_t localMs) const;

  // A change of the zone's offset.
  struct Transition {
    int64_t unixMs;
    int offsetBefore, offsetAfter;  // seconds east of UTC
    bool daylight;                  // the offset after it is daylight-saving time
    std::string abbreviation;       // "JST", "CEST"
  };
  std::vector<Transition> Transitions(int64_t fromUnixMs, int64_t toUnixMs) const;
  std::string Abbreviation(int64_t unixMs) const;
  bool DaylightAt(int64_t unixMs) const;

 private:
  TimeZone(std::string id, std::shared_ptr<const QTimeZone> zone);
  std::string id_;
  std::shared_ptr<const QTimeZone> zone_;
};

// Now in a zone: the system's UTC time turned into the zone's local day count.
class ZoneClock final : public Clock {
 public:
  explicit ZoneClock(TimeZone zone) : zone_(std::move(zone)) {}
  TDateTime Now() const override;

 private:
  TimeZone zone_;
};

// Milliseconds since 1970-01-01 UTC now.
int64_t UnixMsNow();

}  // namespace kw::server
