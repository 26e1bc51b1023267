// One whole frame of a busy screen at 2208 x 1242: 500 sprites, 2,000 particles and 50 UI
// elements (an event system looking at a resting pointer), drawn by the headless software
// renderer, and the same frame's engine work without drawing. Goals: under 4 ms a frame with
// drawing, under 0.5 ms without.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/run/RunContext.h"
#include "engine/core/Picture.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {

constexpr int kSprites = 500, kParticles = 2000, kImages = 40, kTexts = 10;

// The scene, built once per benchmark run into a fresh world.
struct BusyFrame {
  static Renderer::Options Headless() {
    Renderer::Options o;
    o.headless = true;
    o.width = 2208, o.height = 1242;
    return o;
  }

  BusyFrame() : renderer(Headless()) {
    Input::Reset();
    CreateGameObject("Main Camera")->AddComponent<Camera>();
    CreateGameObject("EventSystem")->AddComponent<EventSystem>();

    auto picture = Picture::Create(64, 64, Color::FromBytes(255, 160, 80));
    auto sprite = Sprite::FromTexture(renderer.CreateTexture(*picture));
    for (int i = 0; i < kSprites; ++i) {
      GameObject* go = CreateGameObject("Sprite");
      go->GetTransform()->SetPosition({float(i % 25) * 84 - 1000, float(i / 25) * 56 - 560, 0});
      go->GetTransform()->SetLocalRotation(float(i * 7 % 360));
      go->AddComponent<SpriteRenderer>()->sprite = sprite;
    }

    GameObject* fx = CreateGameObject("Particles");
    particles = fx->AddComponent<ParticleSystem>();
    particles->Seed(7);
    particles->playOnAwake = false;
    particles->emission.rateOverTime = 0;
    particles->maxParticles = kParticles;
    particles->startLifetime = 1e6f;  // all of them stay alive for the whole run
    particles->startSpeed = {0, 20};
    particles->startSize = {16, 32};
    particles->shape.type = ParticleShapeType::Box;
    particles->shape.boxSize = {2000, 1100};
    particles->Emit(kParticles);

    GameObject* canvasGo = CreateGameObject("Canvas");
    canvasGo->AddComponent<Canvas>();
    canvasGo->AddComponent<CanvasScaler>();
    for (int i = 0; i < kImages; ++i) {
      GameObject* go = CreateGameObject("Image", canvasGo->GetTransform());
      RectTransform* rt = RectTransform::Of(go);
      rt->SetSize({160, 100});
      rt->SetAnchoredPosition({float(i % 10) * 200 - 900, float(i / 10) * 130 + 100});
      go->AddComponent<Image>()->color = Color::FromBytes(100, 180, 255, 220);
      if (i % 4 == 0) go->AddComponent<Button>();
    }
    for (int i = 0; i < kTexts; ++i) {
      GameObject* go = CreateGameObject("Text", canvasGo->GetTransform());
      RectTransform* rt = RectTransform::Of(go);
      rt->SetSize({400, 80});
      rt->SetAnchoredPosition({float(i % 5) * 420 - 840, float(i / 5) * 100 - 300});
      auto* t = go->AddComponent<Text>();
      t->text = "Label " + std::to_string(i);
      t->fontSize = 48;
    }
    Input::MouseMove({1104, 621});
    // Warm up: textures made, text rendered, layouts settled.
    for (int i = 0; i < 3; ++i) world.Step(1.0 / 60);
  }

  app::RunContext run;  // the run's services, ads and save queue; it ends after the world
  World world;
  Renderer renderer;
  ParticleSystem* particles = nullptr;
};

void Frame(World& world) {
  Input::BeginFrame();  // the app's input hook, minus SDL
  world.Step(1.0 / 60);
}

void BM_FrameWithDrawing(benchmark::State& state) {
  BusyFrame scene;
  scene.renderer.Attach(scene.world);
  if (!scene.renderer.Ok()) state.SkipWithError("no headless renderer");
  for (auto _ : state) Frame(scene.world);
  state.counters["frame_time"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["particles"] = scene.particles->ParticleCount();
}
// Real time: the frame's bands are drawn on two threads.
BENCHMARK(BM_FrameWithDrawing)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FrameEngineOnly(benchmark::State& state) {
  BusyFrame scene;  // the renderer exists for textures but draws nothing
  for (auto _ : state) Frame(scene.world);
  state.counters["frame_time"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["particles"] = scene.particles->ParticleCount();
}
BENCHMARK(BM_FrameEngineOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
