#include "common/clock.h"

#include <cstdint>
#include <ctime>

#include "common/tick_path.h"

namespace kw {

KW_TICK_PATH TDateTime SystemClock::Now() const {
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
  // The day count straight from the local milliseconds, without a calendar round trip.
  const int64_t localSeconds = static_cast<int64_t>(ts.tv_sec) + offset;
  return FromMs(localSeconds * 1000 + ts.tv_nsec / 1000000 + kUnixEpochMs);
}

}  // namespace kw
