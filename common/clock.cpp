#include "common/clock.h"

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
  const time_t localSeconds = ts.tv_sec + offset;
  tm local{};
  gmtime_r(&localSeconds, &local);
  DateTimeParts p;
  p.year = local.tm_year + 1900;
  p.month = local.tm_mon + 1;
  p.day = local.tm_mday;
  p.hour = local.tm_hour;
  p.minute = local.tm_min;
  p.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second stays in its minute
  p.millisecond = static_cast<int>(ts.tv_nsec / 1000000);
  TDateTime t = 0;
  TryEncodeDateTime(p, t);
  return t;
}

}  // namespace kw
