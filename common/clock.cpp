#include "common/clock.h"

#include <cstdint>
#include <ctime>

namespace kw {

TDateTime SystemClock::Now() const {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  // The zone's offset is looked up once per minute of UTC: glibc works through the zone's
  // rules at every localtime call, and the clock asks for now many times a second. Zones
  // change their offset on whole minutes, and a jump of the clock lands in another minute.
  thread_local time_t offsetMinute = -1;
  thread_local long offset = 0;
  if (ts.tv_sec / 60 != offsetMinute) {
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    offset = local.tm_gmtoff;
    offsetMinute = ts.tv_sec / 60;
  }
  // The day count straight from the local seconds, as the calendar's parts would encode it:
  // the whole day exactly, then the milliseconds of the day.
  const int64_t local = static_cast<int64_t>(ts.tv_sec) + offset;
  const int64_t day = local / 86400 - (local % 86400 < 0 ? 1 : 0);
  const int64_t msOfDay = (local - day * 86400) * 1000 + ts.tv_nsec / 1000000;
  return static_cast<double>(day + static_cast<int64_t>(kUnixDateDelta)) + static_cast<double>(msOfDay) / kMsPerDay;
}

}  // namespace kw
