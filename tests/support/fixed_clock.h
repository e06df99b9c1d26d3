#ifndef PONDEROO_TESTS_SUPPORT_FIXED_CLOCK_H_
#define PONDEROO_TESTS_SUPPORT_FIXED_CLOCK_H_

#include <cstdint>

#include "clock.h"

/// A clock stopped at one second, counting how often it is read.
class FixedClock final : public Clock {
 public:
  explicit FixedClock(std::int64_t seconds) : seconds_(seconds) {}
  std::int64_t now() override {
    ++readings_;
    return seconds_;
  }
  int readings() const { return readings_; }

 private:
  std::int64_t seconds_;
  int readings_ = 0;
};

#endif  // PONDEROO_TESTS_SUPPORT_FIXED_CLOCK_H_
