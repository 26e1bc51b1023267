/*
 * Runs frames back to back until one returns false.
 */
#include "engine/app/FrameLoop.h"

namespace engine {

void RunFrameLoop(std::function<bool()> frame) {
  while (frame()) {
  }
}

bool SystemPacesFrames() { return false; }

}  // namespace engine
