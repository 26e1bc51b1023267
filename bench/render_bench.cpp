// One full frame of 500 sprites at the reference size (2208 x 1242) on the headless software
// path, which draws the same way as a window without an accelerated renderer. Goal: under
// 4 ms. The argument is the sprite's side in pixels: the cost is mostly per covered pixel.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "engine/core/Picture.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/RasterSpans.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/simd/Simd.h"

using namespace engine;

namespace {

constexpr int kSprites = 500;

// rotatedShare: 0 keeps every quad axis-aligned, 1 turns every one.
void FrameOfSprites(benchmark::State& state, float rotatedShare) {
  const int side = int(state.range(0));
  World world;
  Renderer renderer({.headless = true, .width = 2208, .height = 1242});
  world.CreateObject("Main Camera")->AddComponent<Camera>();
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> x(-1000, 1000), y(-560, 560), unit(0, 1);
  auto picture = Picture::Create(side, side, Color::FromBytes(200, 120, 40, 255));
  auto sprite = Sprite::FromTexture(renderer.CreateTexture(*picture));
  for (int i = 0; i < kSprites; ++i) {
    GameObject* go = world.CreateObject("s");
    go->GetTransform()->SetLocalPosition({x(rng), y(rng), 0});
    if (unit(rng) < rotatedShare) go->GetTransform()->SetLocalRotation(unit(rng) * 360);
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->sprite = sprite;
    sr->color = {1, 1, 1, 0.5f + unit(rng) / 2};
    sr->SetSortingOrder(i % 7);
  }
  // Whole frames: an unchanged scene would otherwise draw nothing after the first.
  for (auto _ : state) {
    renderer.Invalidate();
    renderer.RenderFrame();
  }
  state.counters["Mpixels"] = kSprites * double(side) * side / 1e6;
}

void BM_RenderAxisAligned(benchmark::State& state) { FrameOfSprites(state, 0); }
void BM_RenderMixedRotation(benchmark::State& state) { FrameOfSprites(state, 0.25f); }
void BM_RenderAllRotated(benchmark::State& state) { FrameOfSprites(state, 1); }
BENCHMARK(BM_RenderAxisAligned)->Arg(32)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderMixedRotation)->Arg(32)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderAllRotated)->Arg(32)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond);

// The same 500 sprites with one of them moving: the cost of a frame that changes a little
// (recording, comparing, redrawing one small rectangle).
void BM_RenderOneSpriteMoves(benchmark::State& state) {
  World world;
  Renderer renderer({.headless = true, .width = 2208, .height = 1242});
  world.CreateObject("Main Camera")->AddComponent<Camera>();
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> x(-1000, 1000), y(-560, 560);
  auto sprite =
      Sprite::FromTexture(renderer.CreateTexture(*Picture::Create(64, 64, Color::FromBytes(200, 120, 40, 255))));
  Transform* moving = nullptr;
  for (int i = 0; i < kSprites; ++i) {
    GameObject* go = world.CreateObject("s");
    go->GetTransform()->SetLocalPosition({x(rng), y(rng), 0});
    go->AddComponent<SpriteRenderer>()->sprite = sprite;
    moving = go->GetTransform();
  }
  float step = 0;
  for (auto _ : state) {
    moving->SetLocalPosition({std::sin(step += 0.01f) * 500, 0, 0});
    renderer.RenderFrame();
  }
}
BENCHMARK(BM_RenderOneSpriteMoves)->Unit(benchmark::kMillisecond);

// The mixed frame with each span kernel, for the speed-up of the SIMD spans.
void BM_RenderMixedRotationSpans(benchmark::State& state, const char* level) {
  simd::ForceLevel(level);
  state.SetLabel(simd::LevelName());
  FrameOfSprites(state, 0.25f);
  simd::ForceLevel(nullptr);
}
BENCHMARK_CAPTURE(BM_RenderMixedRotationSpans, scalar, "scalar")->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderMixedRotationSpans, sse2, "sse2")->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderMixedRotationSpans, avx2, "avx2")->Arg(64)->Unit(benchmark::kMillisecond);

// A frame with nothing but the clear, for scale.
void BM_RenderEmptyFrame(benchmark::State& state) {
  World world;
  Renderer renderer({.headless = true, .width = 2208, .height = 1242});
  world.CreateObject("Main Camera")->AddComponent<Camera>();
  for (auto _ : state) {
    renderer.Invalidate();
    renderer.RenderFrame();
  }
}
BENCHMARK(BM_RenderEmptyFrame)->Unit(benchmark::kMillisecond);

}  // namespace
