// Frames on the page's animation frames while the app draws. A frame that drew nothing asks
// for no animation frame: the loop runs again on a timeout when the next frame is due, or at
// once on the page's input, as the desktop loop sleeps until then. Nothing here sleeps.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/base/Clock.h"
#include "engine/base/FrameLoop.h"

namespace engine {
namespace {

std::function<bool()> gFrame;
bool gIdle = false;
int64_t gStillSinceNs = 0;  // the start of the first frame of this still spell

// Once the screen has been still this long, an idle wait is stretched to kStillWaitSeconds:
// each wake-up costs the page a timer task and a frame's work, and what is due then (a tween
// after a pause, a hint) starts that much later at most. Input still wakes the loop at once.
constexpr double kStillAfterSeconds = 0.5;
constexpr double kStillWaitSeconds = 0.1;

// clang-format off
// Input on the page ends an idle wait at once: the loop goes back to animation frames, and the
// pending timeout is dropped (resume makes it stale). Main thread only.
EM_JS(void, wimbly_watch_input, (), {
  var wake = function() {
    if (!Module.wimblyIdle) return;
    Module.wimblyIdle = false;
    _emscripten_set_main_loop_timing(1, 1);
    Browser.mainLoop.resume();
  };
  ["pointerdown", "pointermove", "pointerup", "touchstart", "touchmove", "touchend", "mousedown",
   "mousemove", "mouseup", "wheel", "keydown", "keyup", "resize", "focus", "visibilitychange"]
    .forEach(function(type) { window.addEventListener(type, wake, {capture: true, passive: true}); });
});
// Next run in ms from now (the timeout scheduler counts from the frame's start otherwise).
EM_JS(void, wimbly_idle_for, (int ms), {
  Module.wimblyIdle = true;
  _emscripten_set_main_loop_timing(0, ms);
  Browser.mainLoop.tickStartTime = _emscripten_get_now();
});
EM_JS(void, wimbly_busy, (), {
  Module.wimblyIdle = false;
  _emscripten_set_main_loop_timing(1, 1);
});
// clang-format on

void OnAnimationFrame() {
  if (!gFrame()) emscripten_cancel_main_loop();
}

}  // namespace

void FrameLoop::Run(const std::function<bool()>& frame) {
  gFrame = frame;
  wimbly_watch_input();
  // true: never returns to the caller, as a loop that never ends would not; the caller's
  // locals stay where they are (the stack is left, not unwound). The app ends with the page.
  emscripten_set_main_loop(&OnAnimationFrame, 0, true);
}

void FrameLoop::Wait(int64_t startNs, double holdSeconds, double frameSeconds) {
  if (holdSeconds > 0) {
    // A drawn frame: the next one on the display's next refresh.
    if (gIdle) wimbly_busy();
    gIdle = false;
    return;
  }
  if (!gIdle) gStillSinceNs = startNs;
  const double still = double(startNs - gStillSinceNs) * 1e-9;
  const double wait = still >= kStillAfterSeconds ? std::max(frameSeconds, kStillWaitSeconds) : frameSeconds;
  const double left = wait - double(Clock::Nanoseconds() - startNs) * 1e-9;
  const int ms = std::max(1, int(std::lround(left * 1000)));
  gIdle = true;
  wimbly_idle_for(ms);
}

}  // namespace engine
