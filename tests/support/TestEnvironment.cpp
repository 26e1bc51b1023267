// Every test runs without a sound card or a display unless the caller chose otherwise, so a
// developer's desktop (or CTest's environment) cannot change what the tests see.
#include <cstdlib>

namespace {
struct QuietDevices {
  QuietDevices() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
  }
} quietDevices;
}  // namespace
