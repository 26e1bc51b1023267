#pragma once
// Playing the real scenes headless: every scene and dialog template registered, and frames
// stepped until something holds.
#include <functional>

#include "engine/app/AppRunner.h"
#include "engine/core/World.h"
#include "scenes/dialogs/DialogTemplates.h"
#include "scenes/draw/DrawScenes.h"
#include "scenes/menus/MenuScenes.h"

namespace testsupport {

inline void RegisterAppScenes(engine::World& world) {
  scenes::RegisterDrawScenes(world);
  scenes::RegisterDialogTemplates();
  scenes::RegisterMenuScenes(world);
}

// Frames until pred holds, at most `seconds` of game time.
inline bool StepUntil(engine::AppRunner& runner, double seconds, const std::function<bool()>& pred) {
  double end = runner.Elapsed() + seconds;
  while (runner.Elapsed() < end) {
    if (pred()) return true;
    if (!runner.StepFrame()) return false;
  }
  return pred();
}

}  // namespace testsupport
