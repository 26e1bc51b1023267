#pragma once
// How the main loop meets the display: who calls each frame and how the time between two
// frames is spent. On Linux the loop is ours and sleeps until the next frame is due or input
// comes; a back-end whose system calls each frame (a page's animation frames) sleeps nothing
// but, after a frame that drew nothing, asks to be called when the next one is due or input
// comes instead of on the next display refresh.
#include <cstdint>
#include <functional>

namespace engine {

class FrameLoop {
 public:
  // Calls frame() until it returns false, then returns. frame() does one frame's work and then
  // calls Wait.
  static void Run(const std::function<bool()>& frame);
  // After a frame that began at startNs (Clock::Nanoseconds): holds at least holdSeconds from
  // its start (a presented frame stays one display refresh), then sleeps until frameSeconds
  // from its start have passed or input arrives, whichever is first. Input that comes during
  // the hold waits for the next frame, which takes all of it.
  static void Wait(int64_t startNs, double holdSeconds, double frameSeconds);
};

}  // namespace engine
