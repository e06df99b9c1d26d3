#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>

#include "system_clock.h"

namespace {

// The seed is the time of day: a clock stuck at one value would ask the same
// questions in every game.
TEST(SystemClockTest, TellsTheCalendarTime) {
  SystemClock clock;
  const std::time_t before = std::time(nullptr);
  const auto now = clock.now();
  const std::time_t after = std::time(nullptr);
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);
}

// A count of seconds that outgrows 32 bits, signed or not, is still the
// time, so the games of those years are seeded apart.
TEST(SystemClockTest, TellsTimesPast32Bits) {
  struct Case {
    const char* name;
    std::time_t seconds;
  };
  static constexpr Case kCases[] = {
      {"2040-01-01, past a signed 32-bit count", 2'208'988'800},
      {"2107-01-01, past an unsigned one", 4'323'283'200},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    static std::time_t calendarTime;
    calendarTime = c.seconds;
    SystemClock clock([] { return calendarTime; });
    EXPECT_EQ(clock.now(), std::int64_t{c.seconds});
  }
}

}  // namespace
