// What ads cost a frame at 1280 x 720 on the headless software renderer: a frame that redraws
// the whole screen with and without the bottom banner (goal: under 1 ms more with it), and an
// interstitial from the decision to show it to its first drawn frame, its creative already
// loaded (goal: under 50 ms).
#include <benchmark/benchmark.h>

#include <memory>

#include "adsdk/AdViews.h"
#include "app/run/RunContext.h"
#include "engine/core/Picture.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

namespace {

struct AdFrame {
  static Renderer::Options Headless() {
    Renderer::Options o;
    o.headless = true;
    o.width = 1280, o.height = 720;
    return o;
  }
  AdFrame() : renderer(Headless()) {
    renderer.Attach(world);
    BuildScope build;
    CreateGameObject("Main Camera")->AddComponent<Camera>();
    GameObject* root = CreateGameObject("Canvas");
    root->AddComponent<Canvas>();
    GameObject* back = CreateGameObject("Back", root->GetTransform());
    RectTransform* rt = RectTransform::Of(back);
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetSizeDelta({0, 0});
    background = back->AddComponent<Image>();
  }
  static std::shared_ptr<adsdk::AdContent> Content(int w, int h) {
    auto c = std::make_shared<adsdk::AdContent>();
    c->creative = Picture::Create(w, h, Color::FromBytes(255, 210, 63));
    c->link = "https://play.google.com/store/apps/details?id=x";
    return c;
  }
  // A frame whose whole screen changed.
  void Frame(int i) {
    background->color = (i & 1) ? Color::FromBytes(240, 236, 255) : Color::FromBytes(236, 240, 255);
    world.Step(1.0 / 60);
  }
  app::RunContext run;  // the run's services, ads and save queue; it ends after the world
  World world;
  Renderer renderer;
  Image* background = nullptr;
};

void BM_FullFrame(benchmark::State& state) {
  AdFrame f;
  std::unique_ptr<adsdk::BannerView> banner;
  if (state.range(0)) {
    banner = std::make_unique<adsdk::BannerView>("bench", adsdk::AdSize::Anchored(false, 1280, 720),
                                                 adsdk::AdPosition::Bottom);
    banner->LoadAd(AdFrame::Content(1440, 180));
  }
  int i = 0;
  for (int k = 0; k < 3; ++k) f.Frame(i++);
  for (auto _ : state) f.Frame(i++);
  state.SetLabel(state.range(0) ? "with banner" : "without banner");
}
BENCHMARK(BM_FullFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_InterstitialToFirstFrame(benchmark::State& state) {
  AdFrame f;
  f.Frame(0);
  for (auto _ : state) {
    auto ad = std::make_shared<adsdk::InterstitialAd>(AdFrame::Content(1280, 720));
    ad->Show();
    f.world.Step(1.0 / 60);
    state.PauseTiming();
    ad->Destroy();
    f.world.Step(1.0 / 60);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InterstitialToFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace
