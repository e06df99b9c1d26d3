#include <gtest/gtest.h>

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

}  // namespace
