/*
 * Reads the monotonic clock for intervals and the real-time clock, which may jump when reset, for
 * dates.
 */
#include <time.h>

#include "engine/base/Clock.h"

namespace engine {
namespace {

int64_t Read(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

const int64_t kStart = Read(CLOCK_MONOTONIC);

}  // namespace

int64_t Clock::Nanoseconds() { return Read(CLOCK_MONOTONIC); }

// Subtracting as integers first keeps nanoseconds a double would round off large readings.
double Clock::Seconds() { return double(Read(CLOCK_MONOTONIC) - kStart) * 1e-9; }

int64_t Clock::WallSeconds() { return Read(CLOCK_REALTIME) / 1000000000; }

int64_t Clock::WallMilliseconds() { return Read(CLOCK_REALTIME) / 1000000; }

}  // namespace engine
