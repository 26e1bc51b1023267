#include <emscripten.h>

#include <utility>

#include "engine/app/FrameLoop.h"

namespace engine {
namespace {

std::function<bool()>& Frame() {
  static std::function<bool()> frame;
  return frame;
}

void OnAnimationFrame() {
  if (!Frame()()) emscripten_cancel_main_loop();
}

}  // namespace

void RunFrameLoop(std::function<bool()> frame) {
  Frame() = std::move(frame);
  // 0: on requestAnimationFrame. true: leaves the caller here for good (its locals stay where
  // they are on the stack, which is never unwound), as a loop that never ends would.
  emscripten_set_main_loop(&OnAnimationFrame, 0, true);
}

bool SystemPacesFrames() { return true; }

}  // namespace engine
