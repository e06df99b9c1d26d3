#ifndef PONDEROO_CLOCK_H_
#define PONDEROO_CLOCK_H_

#include <cstdint>

/// Where the game's random seed comes from, so that a test can fix it.
class Clock {
 public:
  /// Calendar time in seconds since 1970, in 64 bits whatever the platform's
  /// time_t: a 32-bit count ends in January 2038, after which every game
  /// would be seeded alike.
  virtual std::int64_t now() = 0;

 protected:
  ~Clock() = default;
};

#endif  // PONDEROO_CLOCK_H_
