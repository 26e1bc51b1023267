#pragma once
// The two clocks the app reads: a monotonic one for frames, waits and durations, and the wall
// clock for what is stored or sent (file names, event times).
#include <cstdint>

namespace engine {

class Clock {
 public:
  // Monotonic nanoseconds from an arbitrary start; never goes back.
  static int64_t Nanoseconds();
  // The same in seconds since the process first read this clock.
  static double Seconds();
  // Wall time since 1970, in seconds and in milliseconds.
  static int64_t WallSeconds();
  static int64_t WallMilliseconds();
};

}  // namespace engine
