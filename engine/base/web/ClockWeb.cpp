#include <emscripten.h>

#include <chrono>

#include "engine/base/Clock.h"

namespace engine {
namespace {

// performance.now(): milliseconds, monotonic, fractions of a millisecond.
const double kStartMs = emscripten_get_now();

}  // namespace

int64_t Clock::Nanoseconds() { return int64_t(emscripten_get_now() * 1e6); }

double Clock::Seconds() { return (emscripten_get_now() - kStartMs) * 1e-3; }

int64_t Clock::WallSeconds() { return WallMilliseconds() / 1000; }

// Date.now(), through the C library.
int64_t Clock::WallMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace engine
