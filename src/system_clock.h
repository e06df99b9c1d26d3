#ifndef PONDEROO_SYSTEM_CLOCK_H_
#define PONDEROO_SYSTEM_CLOCK_H_

#include <cstdint>
#include <ctime>

#include "clock.h"

// The build asks each platform that has a C library clock for a 64-bit
// time_t; one that kept a 32-bit time_t would stop in 2038.
static_assert(sizeof(std::time_t) >= sizeof(std::int64_t),
              "std::time_t must hold 64-bit time");

/// The C library's calendar time.
class SystemClock final : public Clock {
 public:
  /// Where the calendar time is read: the C library, or a test's clock set
  /// to a date that the machine's is not at.
  using CalendarTime = std::time_t (*)();

  explicit SystemClock(CalendarTime calendarTime =
                           [] { return std::time(nullptr); })
      : calendarTime_(calendarTime) {}

  std::int64_t now() override { return calendarTime_(); }

 private:
  CalendarTime calendarTime_;
};

#endif  // PONDEROO_SYSTEM_CLOCK_H_
