// Engine overhead per frame, per item: behaviours with an update step, running tweens and
// waiting timed sequences. The goal is well under 50 ns per item.
#include <benchmark/benchmark.h>

#include "engine/core/Task.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// Each benchmark fills a fresh world with this many items, takes one untimed step so that
// first-step work stays out, then times further steps. The counters divide by the same number, so
// the items made must match it.
constexpr int kItems = 10000;

// The update is a single addition, so the measured time is mostly the cost of reaching it.
class Spinner : public Behaviour {
 public:
  float angle = 0;

 protected:
  void Update() override { angle += Time::DeltaTime(); }
};

// Hosts sequences without an update step of its own to add to their cost.
class Idle : public Behaviour {};

Task Waiting() {
  // The wait far outlasts the run, so the timed steps find every sequence still waiting.
  for (;;) co_await Wait(1e9);
}

void BM_BehaviourUpdate(benchmark::State& state) {
  World world;
  for (int i = 0; i < kItems; ++i) CreateGameObject("B")->AddComponent<Spinner>();
  world.Step(1.0 / 60);
  for (auto _ : state) world.Step(1.0 / 60);
  // Rate plus invert gives time / (iterations * kItems), in seconds: a 200 us step over 10,000
  // items is 20 ns each.
  state.counters["ns_per_item"] =
      benchmark::Counter(kItems, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BehaviourUpdate)->Unit(benchmark::kMicrosecond);

void BM_RunningTweens(benchmark::State& state) {
  World world;
  std::vector<Transform*> targets;
  for (int i = 0; i < kItems; ++i) targets.push_back(CreateGameObject("T")->GetTransform());
  auto restart = [&] {
    // The huge duration keeps every tween running, so none finishes and drops out of the
    // measurement.
    for (int i = 0; i < kItems; ++i) Tween::Move(targets[i], {float(i), 100, 0}, 1e6).SetEase(Ease::OutQuad);
  };
  restart();
  world.Step(1.0 / 60);
  for (auto _ : state) world.Step(1.0 / 60);
  state.counters["ns_per_item"] =
      benchmark::Counter(kItems, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RunningTweens)->Unit(benchmark::kMicrosecond);

void BM_WaitingSequences(benchmark::State& state) {
  World world;
  // Spread over 100 behaviours, as a scene would have them.
  for (int b = 0; b < 100; ++b) {
    auto* host = CreateGameObject("S")->AddComponent<Idle>();
    // 100 hosts with 100 sequences each make the kItems that the counter divides by.
    for (int i = 0; i < kItems / 100; ++i) host->StartCoroutine(Waiting());
  }
  world.Step(1.0 / 60);
  for (auto _ : state) world.Step(1.0 / 60);
  state.counters["ns_per_item"] =
      benchmark::Counter(kItems, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WaitingSequences)->Unit(benchmark::kMicrosecond);

}  // namespace
