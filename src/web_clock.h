#ifndef PONDEROO_WEB_CLOCK_H_
#define PONDEROO_WEB_CLOCK_H_

#include <emscripten/html5.h>

#include <cstdint>

#include "clock.h"

/// The browser's calendar time. Emscripten's time_t has 32 bits, so the C
/// library's clock would stop in 2038; the browser's does not.
class WebClock final : public Clock {
 public:
  /// The browser tells the time in milliseconds.
  std::int64_t now() override {
    constexpr double kMillisecondsPerSecond = 1000;
    return static_cast<std::int64_t>(emscripten_date_now() /
                                     kMillisecondsPerSecond);
  }
};

#endif  // PONDEROO_WEB_CLOCK_H_
