// Scene loads at the reference size 2208 x 1242, headless: opening the gallery ("DrawingMenu"),
// a coloring page ("Draw") and coming back to the main menu, each built and drawn once. The
// first visit fills the picture cache; these are the visits after it. Goal: each under 40 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "app/run/RunContext.h"
#include "engine/base/Platform.h"
#include "engine/core/PictureCache.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "game/draw/DrawingGameManager.h"
#include "game/localization/LocalizationManager.h"
#include "game/menus/MainMenuBase.h"
#include "paintkit/PageConfiguration.h"
#include "scenes/dialogs/DialogTemplates.h"
#include "scenes/draw/DrawScenes.h"
#include "scenes/draw/PageCatalog.h"
#include "scenes/menus/MenuScenes.h"

using namespace engine;

namespace {

struct Road {
  Road() : dir(std::filesystem::temp_directory_path() / ("wimbly-scene-bench-" + std::to_string(::getpid()))) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
    Platform::SetDataDir((dir / "data").string());
    Platform::SetLanguageOverride("en");
    LocalizationManager::Reset();
    MainMenuBase::StartWithLoadingImage = false;
    DrawingGameManager::StartWithLoadingImage = false;
    Input::Reset();
    scenes::RegisterDrawScenes(world);
    scenes::RegisterDialogTemplates();
    scenes::RegisterMenuScenes(world);
    renderer.Attach(world);
    // The first visit of each: it fills the picture cache.
    for (const char* scene : {"TottleMainMenu", "DrawingMenu", "Draw", "TottleMainMenu"}) Visit(scene);
  }
  ~Road() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  void Visit(const std::string& scene) {
    if (scene == "Draw") SelectPage();
    world.LoadScene(scene);
    world.Step(1 / 60.0);  // Start and the first frame
  }
  static void SelectPage() {
    for (auto& category : scenes::PageCatalog::Categories())
      for (auto& page : category->Pages)
        if (page->IsColoringPage()) return paintkit::PageConfiguration::SetSelected(page);
  }

  std::filesystem::path dir;
  app::RunContext run;  // the run's services, ads and save queue; it ends after the world
  World world;
  Renderer renderer{{.headless = true, .width = 2208, .height = 1242}};
};

// The scene the timed one is entered from.
void SceneLoad(benchmark::State& state, const char* from, const char* scene) {
  Road road;
  auto before = PictureCache::Totals();
  for (auto _ : state) {
    state.PauseTiming();
    road.Visit(from);
    state.ResumeTiming();
    road.Visit(scene);
  }
  // Per round trip: what still had to be rasterised, and what the cache gave back.
  auto after = PictureCache::Totals();
  state.counters["rasterised"] =
      benchmark::Counter(after.rasterised - before.rasterised, benchmark::Counter::kAvgIterations);
  state.counters["read"] = benchmark::Counter(after.read - before.read, benchmark::Counter::kAvgIterations);
}

BENCHMARK_CAPTURE(SceneLoad, OpenGallery, "TottleMainMenu", "DrawingMenu")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(SceneLoad, OpenPage, "DrawingMenu", "Draw")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(SceneLoad, BackToMainMenu, "DrawingMenu", "TottleMainMenu")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace
