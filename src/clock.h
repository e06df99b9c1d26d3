#ifndef PONDEROO_CLOCK_H_
#define PONDEROO_CLOCK_H_

#include <ctime>

/// Where the game's random seed comes from, so that a test can fix it.
class Clock {
 public:
  /// Calendar time in seconds.
  virtual std::time_t now() = 0;

 protected:
  ~Clock() = default;
};

class SystemClock final : public Clock {
 public:
  std::time_t now() override { return std::time(nullptr); }
};

#endif  // PONDEROO_CLOCK_H_
