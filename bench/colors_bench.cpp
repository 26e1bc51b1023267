// The colors game: opening "ColorsGame" from the games hub (the load request to the first frame
// drawn; goal 100 ms), and one frame of a round with confetti flying from all three bags at
// 1280 x 720 on the software renderer (goal 8 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>

#include "app/run/RunContext.h"
#include "engine/audio/Audio.h"
#include "engine/base/Platform.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "game/colors/ColorsGameManager.h"
#include "scenes/colors/ColorsScenes.h"
#include "scenes/dialogs/DialogTemplates.h"
#include "scenes/draw/DrawScenes.h"
#include "scenes/menus/MenuScenes.h"

using namespace engine;

namespace {

struct Setup {
  Setup() {
    Audio::Init(false);
    auto dir = std::filesystem::temp_directory_path() / "wimbly-colors-bench";
    std::filesystem::create_directories(dir);
    Platform::SetDataDir(dir.string());
  }
};

void Register(World& world) {
  scenes::RegisterDrawScenes(world);
  scenes::RegisterDialogTemplates();
  scenes::RegisterMenuScenes(world);
  scenes::RegisterColorsScenes(world);
}

ColorsGameManager* Manager() {
  GameObject* go = GameObject::Find("ColorsGameManager");
  return go ? go->GetComponent<ColorsGameManager>() : nullptr;
}

// Args: width, height, and 1 to drop every cached picture and sound first (a first visit).
void BM_OpenColorsGameFromTheHub(benchmark::State& state) {
  static Setup setup;
  Renderer renderer(
      {.headless = true, .width = static_cast<int>(state.range(0)), .height = static_cast<int>(state.range(1))});
  app::RunContext run;  // the run's services, ads and save queue; it ends after the world
  World world;
  renderer.Attach(world);
  Register(world);
  const bool cold = state.range(2) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    world.LoadScene("GameMode");
    world.Step(1.0 / 60);
    if (cold) {
      Resources::UnloadUnused();
      renderer.UnloadUnused();
    }
    state.ResumeTiming();
    world.LoadScene("ColorsGame");
    world.Step(1.0 / 60);  // the first frame, drawn
  }
}
BENCHMARK(BM_OpenColorsGameFromTheHub)
    ->Args({1280, 720, 0})
    ->Args({1280, 720, 1})
    ->Args({2208, 1242, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_RoundFrameWithConfettiFromThreeBags(benchmark::State& state) {
  static Setup setup;
  Renderer renderer({.headless = true, .width = 1280, .height = 720});
  app::RunContext run;  // the run's services, ads and save queue; it ends after the world
  World world;
  renderer.Attach(world);
  Register(world);
  ColorsGameManager::StartWithLoadingImage = false;
  world.LoadScene("ColorsGame");
  for (int i = 0; i < 150; ++i) world.Step(1.0 / 60);  // the bags and three objects in place
  ColorsGameManager* m = Manager();
  int particles = 0, most = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (const Ref<ColorsGameTarget>& bag : m->Targets)
      if (ParticleSystem* c = bag->ConfettiCannon.Get(); c && !c->IsPlaying()) c->Play();
    state.ResumeTiming();
    world.Step(1.0 / 60);
    state.PauseTiming();
    particles = 0;
    for (const Ref<ColorsGameTarget>& bag : m->Targets) particles += bag->ConfettiCannon->ParticleCount();
    most = std::max(most, particles);
    state.ResumeTiming();
  }
  state.counters["most_particles"] = most;
}
// 300 frames: two whole confetti bursts, so every run averages the same phases.
BENCHMARK(BM_RoundFrameWithConfettiFromThreeBags)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
