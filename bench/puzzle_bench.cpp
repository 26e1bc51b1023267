// The puzzle screen at 1280 x 720 on the headless software renderer: a finger dragging the
// offered piece (from the input event to the frame drawn with the piece at its new place;
// p50 and p99 of that step), a frame with 200 balloons rising, and opening "Puzzle" from the
// menu to its first frame drawn. Goals: under one 60 Hz frame (16.7 ms) for the drag step,
// under 8 ms a frame with the balloons, under 100 ms to the first frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "app/run/RunContext.h"
#include "engine/audio/Audio.h"
#include "engine/base/Platform.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "game/helpers/RandomHelper.h"
#include "game/puzzle/Baloon.h"
#include "game/puzzle/PuzzleGameManager.h"
#include "scenes/puzzle/PuzzleScenes.h"

using namespace engine;
using Clock = std::chrono::steady_clock;

namespace {

struct PuzzleScreen {
  static Renderer::Options Headless() {
    Renderer::Options o;
    o.headless = true;
    o.width = 1280, o.height = 720;
    return o;
  }
  PuzzleScreen() : renderer(Headless()) {
    Audio::Init(false);
    std::string dir = (std::filesystem::temp_directory_path() / "wimbly-puzzle-bench").string();
    std::filesystem::create_directories(dir);
    Platform::SetDataDir(dir);
    Assets::Helpers::RandomHelper::SetSeed(5);
    Input::Reset();
    PuzzleGameManager::PuzzleIndex = 0;
    PuzzleGameManager::StartWithLoadingImage = false;
    scenes::RegisterPuzzleScenes(world);
    renderer.Attach(world);
    world.LoadScene("Puzzle");
    Frames(60);  // the first piece has grown into the tray
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void Frame() {
    Input::BeginFrame();  // the app's input hook, minus SDL
    world.Step(1.0 / 60);
  }
  static Vec2 Screen(Vec3 w) { return Camera::Main()->WorldToScreen(w); }

  app::RunContext run;  // the run's services, ads and save queue; it ends after the world
  World world;
  Renderer renderer;
};

double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(q * v.size()))];
}

void Report(benchmark::State& state, const std::vector<double>& ms) {
  state.counters["p50_ms"] = Percentile(ms, 0.50);
  state.counters["p99_ms"] = Percentile(ms, 0.99);
}

void BM_PuzzleDragStep(benchmark::State& state) {
  PuzzleScreen s;
  Puzzle* board = PuzzleGameManager::instance()->currentPuzzle.Get();
  Piece* piece = board ? board->ActivePiece.Get() : nullptr;
  if (!piece) return state.SkipWithError("no piece offered");
  // Grabbed in the tray, then swept to and fro across the empty middle of the board.
  Vec2 at = PuzzleScreen::Screen(piece->GetTransform()->Position());
  Input::FingerDown(0, at);
  s.Frame();
  std::vector<double> ms;
  int i = 0;
  for (auto _ : state) {
    Vec2 to{at.x + 200 + 150 * static_cast<float>(i++ % 2), at.y - 120};
    auto t0 = Clock::now();
    Input::FingerMove(0, to);
    s.Frame();
    double took = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    state.SetIterationTime(took / 1000);
    ms.push_back(took);
  }
  if (piece->IsPlaced || !piece->offset) state.SkipWithError("the piece was not held");
  Report(state, ms);
}
BENCHMARK(BM_PuzzleDragStep)->UseManualTime()->Unit(benchmark::kMillisecond);

// Arg: balloons in flight. A real celebration has about 125 alive at once (released every
// 0.05 s, gone above y 2000) and some 70 of them on screen; 200 is the whole release at once.
void BM_PuzzleFrameWithBalloons(benchmark::State& state) {
  PuzzleScreen s;
  GameObject* area = GameObject::Find("BaloonCelebration");
  auto* celebration = area ? area->GetComponent<BaloonCelebration>() : nullptr;
  if (!celebration) return state.SkipWithError("no celebration");
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) {
    const ObjectTemplate* t = celebration->GetNextBaloonTemplate();
    GameObject* b = Instantiate(*t, {static_cast<float>(i % 20) * 100 - 1000, -700.0f + i * 2500.0f / count, 0}, 0,
                                area->GetTransform());
    b->GetTransform()->SetLocalScale(0.70f + static_cast<float>(i % 30) / 100);
  }
  // Balloons that rise past the top come back under the screen, so 200 stay in flight.
  int hook = s.world.AddHook(FramePhase::EndOfFrame, [area] {
    for (Transform* b : area->GetTransform()->Children())
      if (b->Position().y > 1900) b->SetPosition(b->Position() - Vec3{0, 2600, 0});
  });
  s.Frames(2);
  std::vector<double> ms;
  for (auto _ : state) {
    auto t0 = Clock::now();
    s.Frame();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  state.counters["balloons"] = static_cast<double>(area->GetTransform()->ChildCount());
  Report(state, ms);
  s.world.RemoveHook(hook);
}
BENCHMARK(BM_PuzzleFrameWithBalloons)->Arg(0)->Arg(70)->Arg(125)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_OpenPuzzleToFirstFrame(benchmark::State& state) {
  PuzzleScreen s;
  std::vector<double> ms;
  for (auto _ : state) {
    auto t0 = Clock::now();
    s.world.LoadScene("Puzzle");  // outside a frame: built at once, as the menu's load is
    s.Frame();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  Report(state, ms);
}
BENCHMARK(BM_OpenPuzzleToFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace
