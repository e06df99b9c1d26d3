#ifndef PONDEROO_CLOCK_H_
#define PONDEROO_CLOCK_H_

#include <cstdint>
#include <ctime>

// A 32-bit calendar time ends in January 2038, after which every game would
// be seeded alike. The build asks each platform for a 64-bit one.
static_assert(sizeof(std::time_t) >= sizeof(std::int64_t),
              "std::time_t must hold 64-bit time");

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
