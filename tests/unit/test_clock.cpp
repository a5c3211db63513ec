// The clock every "now" comes from.
#include "common/clock.h"

#include <gtest/gtest.h>

#include <ctime>

#include "tests/support/test_support.h"

namespace kw {
namespace {

using test::At;

// The PC's clock in the local zone (the tests run in Asia/Tokyo, nine hours east of UTC), also
// when asked again within the same minute.
TEST(DateTime, SystemClockIsTheLocalTime) {
  const SystemClock clock;
  for (int i = 0; i < 2; ++i) {
    const time_t before = time(nullptr);
    const TDateTime now = clock.Now();
    tm local{};
    localtime_r(&before, &local);
    const TDateTime expected = At(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                                  local.tm_sec > 59 ? 59 : local.tm_sec);
    EXPECT_GE(now, expected);
    EXPECT_LT((now - expected) * 86400, 2.0);
  }
}

}  // namespace
}  // namespace kw
