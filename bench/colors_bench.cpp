// The colors game: opening "ColorsGame" from the games hub (the load request to the first frame
// drawn; goal 100 ms), and one frame of a round with confetti flying from all three bags at
// 1280 x 720 on the software renderer (goal 8 ms).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Platform.h"
#include "engine/Renderer.h"
#include "engine/World.h"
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

void BM_OpenColorsGameFromTheHub(benchmark::State& state) {
  static Setup setup;
  Renderer renderer({.headless = true, .width = static_cast<int>(state.range(0)), .height = static_cast<int>(state.range(1))});
  World world;
  renderer.Attach(world);
  Register(world);
  for (auto _ : state) {
    state.PauseTiming();
    world.LoadScene("GameMode");
    world.Step(1.0 / 60);
    state.ResumeTiming();
    world.LoadScene("ColorsGame");
    world.Step(1.0 / 60);  // the first frame, drawn
  }
}
BENCHMARK(BM_OpenColorsGameFromTheHub)->Args({1280, 720})->Args({2208, 1242})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RoundFrameWithConfettiFromThreeBags(benchmark::State& state) {
  static Setup setup;
  Renderer renderer({.headless = true, .width = 1280, .height = 720});
  World world;
  renderer.Attach(world);
  Register(world);
  ColorsGameManager::StartWithLoadingImage = false;
  world.LoadScene("ColorsGame");
  for (int i = 0; i < 150; ++i) world.Step(1.0 / 60);  // the bags and three objects in place
  ColorsGameManager* m = Manager();
  int particles = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (const Ref<ColorsGameTarget>& bag : m->Targets)
      if (ParticleSystem* c = bag->ConfettiCannon.Get(); c && !c->IsPlaying()) c->Play();
    state.ResumeTiming();
    world.Step(1.0 / 60);
    state.PauseTiming();
    particles = 0;
    for (const Ref<ColorsGameTarget>& bag : m->Targets) particles += bag->ConfettiCannon->ParticleCount();
    state.ResumeTiming();
  }
  state.counters["particles"] = particles;
}
BENCHMARK(BM_RoundFrameWithConfettiFromThreeBags)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
