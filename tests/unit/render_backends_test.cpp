// The same scenes drawn through both back-ends, SDL's renderer (its software renderer on an
// offscreen surface, as headless gives it) and our rasteriser, must look alike.
//
// Tolerance, per pixel the largest difference of R, G or B:
// - Along polygon edges the fill rules differ, SDL's software renderer places an unturned
//   quad on whole pixels, and it samples textures nearest where ours filters: such pixels may
//   differ by anything, so only a share of the pixels may differ by more than `level`, and the
//   mean difference stays below `mean`. The textures of the primitives are smooth, so inside a
//   shape the two samplings differ by a few levels only; the app's art is shown at half its
//   size, where they differ more.
// - Means of 8 x 8 pixel blocks differ by at most `block`: an edge a pixel off moves little ink
//   in a block, while a wrong tint, premultiply, texture corner, clip or stacking order changes
//   whole blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/app/AppRunner.h"
#include "engine/base/Platform.h"
#include "engine/core/Picture.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/helpers/RandomHelper.h"
#include "support/SceneSteps.h"
#include "support/TempFiles.h"

using namespace engine;

namespace {

constexpr const char* kBackends[] = {"gpu", "software"};  // SDL's renderer, our rasteriser

struct Tolerance {
  int level;     // a pixel differs when a channel differs by more than this
  double share;  // of the pixels, at most this many may differ
  double mean;   // mean of the per-pixel largest channel difference
  int block;     // largest difference of the means of 8 x 8 blocks
};

struct Difference {
  double share = 0, mean = 0;
  int worst = 0;
};

Difference Compare(const Picture& a, const Picture& b, int level) {
  Difference d;
  int64_t over = 0, sum = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      const uint8_t* p = a.Pixels() + size_t(y) * a.Pitch() + size_t(x) * 4;
      const uint8_t* q = b.Pixels() + size_t(y) * b.Pitch() + size_t(x) * 4;
      int m = 0;
      for (int c = 0; c < 3; ++c) m = std::max(m, std::abs(p[c] - q[c]));
      over += m > level;
      sum += m;
      d.worst = std::max(d.worst, m);
    }
  const double n = double(a.Width()) * a.Height();
  d.share = double(over) / n;
  d.mean = double(sum) / n;
  return d;
}

// Means of block x block pixels: where one back-end samples a texel and the other its
// neighbours (a thin outline shrunk to the screen), the block holds the same ink.
std::shared_ptr<Picture> Blocks(const Picture& p, int block) {
  auto out = Picture::Create(p.Width() / block, p.Height() / block, Color::Clear());
  for (int by = 0; by < out->Height(); ++by)
    for (int bx = 0; bx < out->Width(); ++bx) {
      int sum[3] = {0, 0, 0};
      for (int y = by * block; y < (by + 1) * block; ++y)
        for (int x = bx * block; x < (bx + 1) * block; ++x)
          for (int c = 0; c < 3; ++c) sum[c] += p.Pixels()[size_t(y) * p.Pitch() + size_t(x) * 4 + size_t(c)];
      uint8_t* q = out->Pixels() + size_t(by) * out->Pitch() + size_t(bx) * 4;
      for (int c = 0; c < 3; ++c) q[c] = uint8_t(sum[c] / (block * block));
      q[3] = 255;
    }
  return out;
}

// Pixels unlike the top-left one: a blank frame compares equal to anything blank.
double Drawn(const Picture& p) {
  int64_t n = 0;
  const uint8_t* corner = p.Pixels();
  for (int y = 0; y < p.Height(); ++y)
    for (int x = 0; x < p.Width(); ++x) {
      const uint8_t* q = p.Pixels() + size_t(y) * p.Pitch() + size_t(x) * 4;
      n += std::abs(q[0] - corner[0]) + std::abs(q[1] - corner[1]) + std::abs(q[2] - corner[2]) > 24;
    }
  return double(n) / (double(p.Width()) * p.Height());
}

void ExpectAlike(const Picture& sdl, const Picture& ours, const Tolerance& t, const std::string& name) {
  ASSERT_EQ(sdl.Width(), ours.Width());
  ASSERT_EQ(sdl.Height(), ours.Height());
  EXPECT_GT(Drawn(ours), 0.02) << "nothing drawn";
  EXPECT_GT(Drawn(sdl), 0.02) << "nothing drawn through SDL";
  const Difference d = Compare(sdl, ours, t.level), blocks = Compare(*Blocks(sdl, 8), *Blocks(ours, 8), t.block);
  EXPECT_LE(d.share, t.share) << "mean " << d.mean << ", worst " << d.worst;
  EXPECT_LE(d.mean, t.mean) << "share " << d.share << ", worst " << d.worst;
  EXPECT_LE(blocks.worst, t.block);
  if (::testing::Test::HasFailure() && std::getenv("WIMBLY_KEEP_FRAMES")) {  // to look at
    SDL_SaveBMP(sdl.Surface(), ("/tmp/" + name + "-sdl.bmp").c_str());
    SDL_SaveBMP(ours.Surface(), ("/tmp/" + name + "-ours.bmp").c_str());
  }
}

// ---- Primitives ---------------------------------------------------------------------------

class Painter : public Renderable {
 public:
  std::function<void(const RenderContext&)> paint;
  void Draw(const RenderContext& context) override {
    if (paint) paint(context);
  }
};

// Smooth in every channel, alpha included, so that nearest and filtered sampling agree
// within a few levels inside the shape.
std::shared_ptr<Picture> Gradient(int w, int h) {
  auto p = Picture::Create(w, h, Color::Clear());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* px = p->Pixels() + size_t(y) * p->Pitch() + size_t(x) * 4;
      px[0] = uint8_t(255 * x / (w - 1));
      px[1] = uint8_t(255 * y / (h - 1));
      px[2] = uint8_t(255 - 200 * x / (w - 1));
      px[3] = uint8_t(80 + 175 * (x + y) / (w + h - 2));
    }
  return p;
}

Painter* AddPainter(World& world, std::function<void(const RenderContext&)> paint, int order = 0) {
  auto* painter = world.CreateObject("painter")->AddComponent<Painter>();
  painter->paint = std::move(paint);
  painter->SetSortingOrder(order);
  return painter;
}

SpriteRenderer* AddSprite(World& world, std::shared_ptr<Sprite> sprite, Vec3 at, float degrees, Vec3 scale,
                          Color color) {
  GameObject* go = world.CreateObject("sprite");
  go->GetTransform()->SetLocalPosition(at);
  go->GetTransform()->SetLocalRotation(degrees);
  go->GetTransform()->SetLocalScale(scale);
  auto* sr = go->AddComponent<SpriteRenderer>();
  sr->sprite = std::move(sprite);
  sr->color = color;
  return sr;
}

struct PrimitiveCase {
  const char* name;
  std::function<void(World&, Renderer&)> build;
  Tolerance tolerance;
  friend void PrintTo(const PrimitiveCase& c, std::ostream* out) { *out << c.name; }
};

// 320 x 180 pixels show the 2208 x 1242 reference at 0.145 pixels a unit, origin at the centre.
constexpr int kW = 320, kH = 180;

std::shared_ptr<Picture> DrawPrimitives(const char* backend, const PrimitiveCase& c) {
  Renderer renderer({.headless = true, .width = kW, .height = kH, .renderer = backend});
  World world;  // after the renderer: its objects let go of their textures first
  renderer.Attach(world);
  world.CreateObject("Main Camera")->AddComponent<Camera>()->backgroundColor = Color::FromBytes(40, 90, 160);
  c.build(world, renderer);
  world.Step(1 / 60.0);
  world.Step(1 / 60.0);
  return renderer.ReadPixels();
}

const Tolerance kShapes{32, 0.01, 2, 40};

const PrimitiveCase kPrimitives[] = {
    {"SpritesScaledRotatedTinted",
     [](World& world, Renderer& renderer) {
       auto sprite = Sprite::FromTexture(renderer.CreateTexture(*Gradient(64, 48)));
       AddSprite(world, sprite, {-600, 150, 0}, 0, {6, 6, 1}, Color::White());
       AddSprite(world, sprite, {450, 100, 0}, 30, {8, 5, 1}, Color{1, 0.6f, 0.3f, 0.8f});
       AddSprite(world, sprite, {0, -300, 0}, -115, {4, 4, 1}, Color{0.5f, 1, 1, 1});
     },
     kShapes},
    {"QuadsOpaqueAndSeeThrough",
     [](World& world, Renderer&) {
       AddPainter(world, [](const RenderContext& context) {
         context.FillQuadScreen({20, 20, 120, 80}, Affine2D{}, Color::FromBytes(230, 40, 40));
         context.FillQuadScreen({80, 50, 150, 100}, Affine2D{}, Color{0.1f, 0.9f, 0.2f, 0.5f});
         Affine2D turned = Affine2D::TRS({230, 90, 0}, 35, {1, 1, 1});
         context.FillQuadScreen({-50, -30, 100, 60}, turned, Color{1, 1, 0.2f, 0.7f});
       });
     },
     kShapes},
    {"GeometryWithAndWithoutTexture",
     [](World& world, Renderer& renderer) {
       auto texture = renderer.CreateTexture(*Gradient(32, 32));
       AddPainter(world, [texture](const RenderContext& context) {
         SDL_Color red{255, 0, 0, 255}, blue{0, 0, 255, 200}, white{255, 255, 255, 255};
         context.DrawGeometry(nullptr, {{{10, 10}, red, {0, 0}}, {{150, 20}, blue, {0, 0}}, {{40, 170}, red, {0, 0}}});
         std::vector<SDL_Vertex> quads;
         for (int i = 0; i < 4; ++i) {  // particle-like pairs of triangles
           float x = 170 + 35.0f * float(i), y = 30 + 30.0f * float(i), s = 40;
           SDL_Color tint{255, uint8_t(255 - 40 * i), 255, uint8_t(255 - 30 * i)};
           SDL_Vertex tl{{x, y}, tint, {0, 0}}, tr{{x + s, y}, tint, {1, 0}};
           SDL_Vertex br{{x + s, y + s}, tint, {1, 1}}, bl{{x, y + s}, tint, {0, 1}};
           quads.insert(quads.end(), {tl, tr, br, tl, br, bl});
         }
         context.DrawGeometry(texture.get(), quads);
         context.DrawGeometry(
             texture.get(),
             {{{60, 100}, white, {0, 0}}, {{160, 110}, white, {1, 0.2f}}, {{90, 175}, white, {0.3f, 1}}});
       });
     },
     kShapes},
    {"LayerOrItsPartsDirectly",
     [](World& world, Renderer& renderer) {
       auto page =
           Sprite::FromTexture(renderer.CreateTexture(*Picture::Create(40, 30, Color::FromBytes(250, 250, 240))));
       auto outline = Sprite::FromTexture(renderer.CreateTexture(*Gradient(40, 30)));
       auto layer = renderer.CreateStreamingTexture(kW, kH);
       auto shown = Sprite::FromTexture(layer, {0, 1}, 1);
       AddPainter(world, [=](const RenderContext& context) {
         // Scaled 3.3 times: what a page off its reference size is shown from.
         Affine2D screen = Affine2D::TRS({160, 90, 0}, 12, {3.3f, -3.3f, 1});
         std::vector<LayerPart> parts{{page.get(), screen, Color::White()}, {outline.get(), screen, Color::White()}};
         const SDL_Rect all{0, 0, kW, kH};
         if (context.DrawLayer(*layer, all, all, parts)) {
           context.DrawSpriteScreen(*shown, Affine2D::TRS({0, 0, 0}, 0, {1, -1, 1}), Color::White());
           return;
         }
         for (const LayerPart& p : parts) context.DrawSpriteScreen(*p.sprite, p.screen, p.tint);
       });
     },
     kShapes},
    {"ClipLimitsSpritesAndQuads",
     [](World& world, Renderer& renderer) {
       auto sprite = Sprite::FromTexture(renderer.CreateTexture(*Gradient(64, 64)));
       AddPainter(world, [sprite](const RenderContext& context) {
         RenderContext clipped = context;
         clipped.clip = {60, 40, 150, 70};
         clipped.DrawSpriteScreen(*sprite, Affine2D::TRS({130, 80, 0}, 17, {3, -3, 1}), Color::White());
         clipped.FillQuadScreen({0, 0, 320, 60}, Affine2D{}, Color{1, 1, 1, 0.5f});
       });
     },
     kShapes},
    {"Text",
     [](World& world, Renderer&) {
       GameObject* root = world.CreateObject("Canvas");
       root->AddComponent<Canvas>()->renderMode = RenderMode::ScreenSpaceOverlay;
       root->AddComponent<CanvasScaler>();
       for (int i = 0; i < 2; ++i) {
         GameObject* go = world.CreateObject(i ? "Small" : "Big");
         go->GetTransform()->SetParent(root->GetTransform(), false);
         RectTransform* rt = RectTransform::Of(go);
         rt->SetSizeDelta({2000, 500});
         rt->SetAnchoredPosition({0, i ? -350.0f : 150.0f});
         auto* label = go->AddComponent<Text>();
         label->text = i ? "Wimbly draws, paints and plays" : "Hello 123";
         label->color = i ? Color{1, 0.9f, 0.2f, 1} : Color::White();
         label->fontSize = i ? 110 : 320;
         label->alignment = TextAnchor::MiddleCenter;
       }
     },
     kShapes},
};

class BackendPrimitives : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(BackendPrimitives, LookAlikeThroughBothBackends) {
  const PrimitiveCase& c = GetParam();
  auto sdl = DrawPrimitives(kBackends[0], c), ours = DrawPrimitives(kBackends[1], c);
  ASSERT_TRUE(sdl && ours);
  ExpectAlike(*sdl, *ours, c.tolerance, c.name);
}

INSTANTIATE_TEST_SUITE_P(Scenes, BackendPrimitives, ::testing::ValuesIn(kPrimitives),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The app's scenes ---------------------------------------------------------------------

struct SceneCase {
  const char* name;
  const char* scene;
  const char* ready;   // the scene the script starts in
  const char* script;  // times from when that scene is active
  double seconds;      // then the frame is taken
  Tolerance tolerance;
  friend void PrintTo(const SceneCase& c, std::ostream* out) { *out << c.name; }
};

class BackendScenes : public ::testing::TestWithParam<SceneCase> {
 protected:
  void SetUp() override { testsupport::StartDrawingRoad(); }
  void TearDown() override { testsupport::EndDrawingRoad(); }

  std::shared_ptr<Picture> Play(const char* backend) {
    const SceneCase& c = GetParam();
    testsupport::TempDir dir;  // a fresh data folder: nothing saved by the other run shows
    Platform::SetDataDir(dir.Path());
    Assets::Helpers::RandomHelper::SetSeed(5);
    ParticleSystem::SeedNewSystems(5);
    Tween::SeedShakes(5);
    AppOptions options;
    options.headless = true;
    options.width = 1104, options.height = 621;  // half the reference size
    options.scene = c.scene;
    options.renderer = backend;
    AppRunner runner(options);
    testsupport::RegisterAppScenes(runner.GetWorld());
    if (!runner.Start()) return nullptr;
    if (!testsupport::StepUntil(runner, 6, [&] { return runner.GetWorld().ActiveScene() == c.ready; })) return nullptr;
    const double t = runner.Elapsed();
    runner.Script().LoadText(testsupport::ScriptFrom(t, c.script));
    testsupport::StepUntil(runner, c.seconds + 1, [&] { return runner.Elapsed() > t + c.seconds; });
    EXPECT_EQ(runner.Script().ErrorCount(), 0);
    return runner.GetRenderer()->ReadPixels();
  }
};

TEST_P(BackendScenes, LookAlikeThroughBothBackends) {
  const SceneCase& c = GetParam();
  auto sdl = Play(kBackends[0]), ours = Play(kBackends[1]);
  ASSERT_TRUE(sdl && ours);
  ExpectAlike(*sdl, *ours, c.tolerance, c.name);
}

const Tolerance kArt{32, 0.05, 4, 40};

const SceneCase kScenes[] = {
    {"MainMenu", "TottleMainMenu", "TottleMainMenu", "", 2.0, kArt},
    {"DrawingPageWithStrokes", "DrawingMenu", "DrawingMenu",
     "0.3 tap @CatPage\n2.0 drag 150 60 300 150 0.4\n2.6 drag 160 200 320 90 0.3\n", 3.6, kArt},
};

INSTANTIATE_TEST_SUITE_P(Scenes, BackendScenes, ::testing::ValuesIn(kScenes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
