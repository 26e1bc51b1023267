// Particle cost per frame at 2,000 live particles: the simulation step (goal: well under a
// millisecond), and the draw: building the batched quads plus the headless renderer's
// rasterising of them (most of that time is the rasteriser's).
#include <benchmark/benchmark.h>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"

using namespace engine;

namespace {

constexpr int kParticles = 2000;

ParticleSystem* Fountain() {
  auto* ps = CreateGameObject("fx")->AddComponent<ParticleSystem>();
  ps->maxParticles = kParticles;
  ps->startLifetime = 1e9f;  // nobody dies: the count stays put
  ps->startSpeed = {100, 400};
  ps->startSize = 2;
  ps->startRotation = {0, 360};
  ps->rotationSpeed = {-90, 90};
  ps->gravityModifier = 0.3f;
  ps->emission.rateOverTime = 0;
  ps->Emit(kParticles);
  return ps;
}

void BM_ParticleSimulate(benchmark::State& state) {
  World world;
  ParticleSystem* ps = Fountain();
  for (auto _ : state) {
    ps->Simulate(1.0f / 60);
    benchmark::DoNotOptimize(ps->GetParticle(0));
  }
  state.counters["particles"] = ps->ParticleCount();
}
BENCHMARK(BM_ParticleSimulate)->Unit(benchmark::kMicrosecond);

void BM_ParticleDraw(benchmark::State& state) {
  Renderer renderer({.headless = true, .width = 64, .height = 36});
  World world;
  CreateGameObject("camera")->AddComponent<Camera>();
  ParticleSystem* ps = Fountain();
  RenderContext context = renderer.Context();
  for (auto _ : state) ps->Draw(context);
  state.counters["particles"] = ps->ParticleCount();
}
BENCHMARK(BM_ParticleDraw)->Unit(benchmark::kMicrosecond);

}  // namespace
