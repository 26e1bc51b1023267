#include <SDL.h>

#include <chrono>
#include <thread>

#include "engine/base/Clock.h"
#include "engine/base/FrameLoop.h"

namespace engine {

void FrameLoop::Run(const std::function<bool()>& frame) {
  while (frame()) {
  }
}

void FrameLoop::Wait(int64_t startNs, double holdSeconds, double frameSeconds) {
  auto spent = [startNs] { return double(Clock::Nanoseconds() - startNs) * 1e-9; };
  if (holdSeconds > 0) {
    const double hold = holdSeconds - spent();
    if (hold > 0) std::this_thread::sleep_for(std::chrono::duration<double>(hold));
  }
  // An idle frame costs one wake-up: input ends the wait at once.
  const double left = frameSeconds - spent();
  if (left > 0.001) SDL_WaitEventTimeout(nullptr, int(left * 1000));
}

}  // namespace engine
