// Frames on the page's animation frames: the browser calls one a display refresh, and between
// them the page runs (input, storage, network), so nothing here sleeps.
#include <emscripten.h>

#include "engine/base/FrameLoop.h"

namespace engine {
namespace {

std::function<bool()> gFrame;

void OnAnimationFrame() {
  if (!gFrame()) emscripten_cancel_main_loop();
}

}  // namespace

void FrameLoop::Run(const std::function<bool()>& frame) {
  gFrame = frame;
  // true: never returns to the caller, as a loop that never ends would not; the caller's
  // locals stay where they are (the stack is left, not unwound). The app ends with the page.
  emscripten_set_main_loop(&OnAnimationFrame, 0, true);
}

void FrameLoop::Wait(int64_t, double, double) {}

}  // namespace engine
