#pragma once
// Playing the real scenes headless: every scene and dialog template registered, and frames
// stepped until something holds.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "engine/app/AppRunner.h"
#include "engine/base/Platform.h"
#include "engine/core/World.h"
#include "game/draw/DrawingGameManager.h"
#include "game/draw/DrawingMenuController.h"
#include "game/localization/LocalizationManager.h"
#include "game/menus/MainMenuBase.h"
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

// The menus and the drawing game as the drawing roads start them: in English, without loading
// pictures, in the animals' gallery, which a page goes back to. EndDrawingRoad undoes it.
inline void StartDrawingRoad() {
  engine::Platform::SetLanguageOverride("en");
  LocalizationManager::Reset();
  MainMenuBase::StartWithLoadingImage = false;
  DrawingGameManager::StartWithLoadingImage = false;
  DrawingGameManager::PageConfigName.clear();
  DrawingMenuController::CategoryName = "animales";
  DrawingGameManager::SceneReturnName = "DrawingMenu";
}

inline void EndDrawingRoad() {
  engine::Platform::SetLanguageOverride("");
  LocalizationManager::Reset();
}

// A script whose lines are timed from `start` seconds ("0.3 tap @CatPage" runs at start + 0.3).
inline std::string ScriptFrom(double start, const char* script) {
  std::string out;
  for (const char* line = script; *line;) {
    const char* end = std::strchr(line, '\n');
    char at[32];
    std::snprintf(at, sizeof at, "%.3f", start + std::atof(line));
    out += at + std::string(std::strchr(line, ' '), end + 1);
    line = end + 1;
  }
  return out;
}

}  // namespace testsupport
