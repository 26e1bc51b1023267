// Finding where two frames differ from their draw lists, and choosing the renderer.
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Picture.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

constexpr int kW = 200, kH = 100;

// The rectangle is taken as frame pixels because the item's screen mapping keeps its default.
// Finish gets the frame size and runs last, once the shape and color are set.
DrawItem Quad(uint64_t drawer, Rect local, Color color = Color::White()) {
  DrawItem item;
  item.kind = DrawItem::Kind::Quad;
  item.drawer = drawer;
  item.local = local;
  item.color = color;
  DrawList::Finish(item, kW, kH);
  return item;
}

// SDL_PointInRect leaves out the right and bottom edges, so a rectangle at x 10 with width 20
// holds 10 to 29. An empty list covers nothing, which is what the unchanged case expects.
bool Covers(const std::vector<SDL_Rect>& rects, int x, int y) {
  SDL_Point p{x, y};
  for (const SDL_Rect& r : rects)
    if (SDL_PointInRect(&p, &r)) return true;
  return false;
}

// One pair of frames to compare. GoogleTest finds PrintTo by argument lookup, so a failure prints
// the case's name instead of raw bytes.
struct Change {
  const char* name;
  std::vector<DrawItem> before, now;
  std::vector<SDL_Point> mustRedraw, mayKeep;  // pixels that must be inside, and outside
  friend void PrintTo(const Change& c, std::ostream* out) { *out << c.name; }
};

std::vector<Change> Changes() {
  // a holds pixels 10 to 29 both ways, b holds 100 to 129 across and 50 to 79 down. So (20, 20)
  // probes a alone and (110, 60) probes b alone.
  DrawItem a = Quad(1, {10, 10, 20, 20}), b = Quad(2, {100, 50, 30, 30}, Color::FromBytes(255, 0, 0));
  // The moved quad keeps drawer 1 and now holds x 40 to 59. Both (20, 20), which it left, and (50,
  // 20), which it reached, have to be redrawn.
  DrawItem aMoved = Quad(1, {40, 10, 20, 20}), bRed = b,
           bBlue = Quad(2, {100, 50, 30, 30}, Color::FromBytes(0, 0, 255));
  // Overlaps a from 15 to 29 both ways, so (17, 17) lies under both and shows whichever is drawn
  // last.
  DrawItem over = Quad(3, {15, 15, 20, 20});
  return {
      {"Unchanged", {a, b}, {a, b}, {}, {{20, 20}, {110, 60}}},
      {"Moved", {a, b}, {aMoved, b}, {{20, 20}, {50, 20}}, {{110, 60}}},
      {"Recolored", {a, bRed}, {a, bBlue}, {{110, 60}}, {{20, 20}}},
      {"Appeared", {a}, {a, b}, {{110, 60}}, {{20, 20}}},
      {"Vanished", {a, b}, {a}, {{110, 60}}, {{20, 20}}},
      // The same items stacked the other way round change where they overlap.
      {"Restacked", {a, over}, {over, a}, {{17, 17}}, {{110, 60}}},
  };
}

class ChangedRects : public ::testing::TestWithParam<Change> {};

TEST_P(ChangedRects, CoverWhatChangedAndLeaveTheRest) {
  const Change& c = GetParam();
  // The earlier frame is passed as a trace, the current one as full items. Redrawing the whole
  // frame would satisfy the first loop but fail the second.
  auto rects = DrawList::Merge(DrawList::ChangedRects(DrawList::TraceOf(c.before), c.now), kW, kH);
  for (const SDL_Point& p : c.mustRedraw) EXPECT_TRUE(Covers(rects, p.x, p.y)) << p.x << "," << p.y;
  for (const SDL_Point& p : c.mayKeep) EXPECT_FALSE(Covers(rects, p.x, p.y)) << p.x << "," << p.y;
}

// The case name becomes part of the test name, so it must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Lists, ChangedRects, ::testing::ValuesIn(Changes()),
                         [](const auto& info) { return std::string(info.param.name); });

class DrawListTexture : public testsupport::WorldTest {};

// A painted layer shown at twice its size: painting a few texels redraws just around them.
TEST_F(DrawListTexture, ChangedTexelsRedrawOnlyWhereTheyShow) {
  Renderer renderer({.headless = true, .width = kW, .height = kH});
  auto texture = renderer.CreateStreamingTexture(100, 50);
  ASSERT_NE(texture, nullptr);
  auto sprite = Sprite::FromTexture(texture, {0, 1});  // pivot top-left
  // Reads the texture's version at each call, so calls before and after an update give items that
  // differ in version only.
  auto item = [&] {
    DrawItem i;
    i.kind = DrawItem::Kind::Sprite;
    i.sprite = *sprite;
    i.texture = texture.get();
    i.textureVersion = texture->Version();
    i.screen = {2, 0, 0, -2, 0, 0, 0};  // y down, 2 px per texel
    DrawList::Finish(i, kW, kH);
    return i;
  };
  // Must be taken before the update below, or both lists would carry the same version.
  std::vector<DrawItem> before = {item()};
  texture->SettleChanges();
  std::vector<uint8_t> dab(4 * 4 * 4, 255);
  SDL_Rect texels{60, 20, 4, 4};
  // The pitch of 16 is four texels of four bytes.
  texture->Update(dab.data(), 16, &texels);
  auto rects = DrawList::Merge(DrawList::ChangedRects(DrawList::TraceOf(before), {item()}), kW, kH);
  // Texels 60 to 63 across and 20 to 23 down show at twice the size, as pixels 120 to 127 and 40
  // to 47. This point and the next lie near opposite corners of that square.
  EXPECT_TRUE(Covers(rects, 121, 41));
  EXPECT_TRUE(Covers(rects, 127, 47));
  EXPECT_FALSE(Covers(rects, 20, 20));
  EXPECT_FALSE(Covers(rects, 180, 90));
  // A texture replaced at the same address is a new one: its whole use is redrawn.
  SDL_Rect area;
  EXPECT_FALSE(texture->ChangedSince(before[0].textureVersion - 1, area));
}

// A still scene is drawn once; a window uncovered has lost its pixels, so it is drawn again.
TEST_F(DrawListTexture, StillFramesAreSkippedUntilTheWindowIsExposed) {
  Renderer renderer({.headless = true, .width = kW, .height = kH});
  world.CreateObject("Main Camera")->AddComponent<Camera>();
  auto* sr = world.CreateObject("dot")->AddComponent<SpriteRenderer>();
  sr->sprite = Sprite::FromTexture(renderer.CreateTexture(*Picture::Create(8, 8, Color::FromBytes(200, 0, 0))));
  renderer.RenderFrame();
  EXPECT_TRUE(renderer.LastFrameDrawn());
  renderer.RenderFrame();
  EXPECT_FALSE(renderer.LastFrameDrawn());
  SDL_Event exposed{};
  exposed.type = SDL_WINDOWEVENT;
  exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
  ASSERT_EQ(SDL_PushEvent(&exposed), 1) << SDL_GetError();
  // SDL calls event watchers while the event is being pushed. With the queue emptied here, the
  // renderer cannot learn of the exposure by polling and must have noted it by then.
  SDL_FlushEvent(SDL_WINDOWEVENT);
  renderer.RenderFrame();
  ASSERT_TRUE(renderer.LastFrameDrawn());
  ASSERT_EQ(renderer.FrameStats().lastRects.size(), 1u);
  EXPECT_EQ(renderer.FrameStats().lastRects[0].w, kW);
  EXPECT_EQ(renderer.FrameStats().lastRects[0].h, kH);
  // Moving the dot redraws around it only.
  sr->GetTransform()->SetPosition({300, 0, 0});
  renderer.RenderFrame();
  ASSERT_TRUE(renderer.LastFrameDrawn());
  // Less than 100 of the 200 pixels: a full redraw, as after the exposure, would fail here.
  EXPECT_LT(renderer.FrameStats().lastRects[0].w, kW / 2);
}

struct Choice {
  const char* requested;
  const char* glRenderer;
  const char* chosen;
  friend void PrintTo(const Choice& c, std::ostream* out) { *out << c.requested << " / '" << c.glRenderer << "'"; }
};

class RendererChoice : public ::testing::TestWithParam<Choice> {};

TEST_P(RendererChoice, CpuRasterisersGetTheSoftwarePathUnlessAskedOtherwise) {
  const Choice& c = GetParam();
  std::string why;
  // The reason is an output argument and has to be filled for each choice, including the plain
  // ones.
  EXPECT_EQ(Renderer::ChooseBackend(c.requested, c.glRenderer, why), c.chosen);
  EXPECT_FALSE(why.empty());
}

// With "auto", software rasterizer names lead to the software path, in upper case too, while an
// empty name leads to the GPU. An explicit "gpu" or "software" wins over the name. The unknown
// request "fastest" ends where "auto" would for the same name.
INSTANTIATE_TEST_SUITE_P(
    Names, RendererChoice,
    ::testing::Values(Choice{"auto", "llvmpipe (LLVM 15.0.6, 256 bits)", "software"},
                      Choice{"auto", "softpipe", "software"}, Choice{"auto", "Mesa X11 SWRAST", "software"},
                      Choice{"auto", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "gpu"}, Choice{"auto", "", "gpu"},
                      Choice{"gpu", "llvmpipe (LLVM 15.0.6, 256 bits)", "gpu"},
                      Choice{"software", "AMD Radeon RX 6600", "software"}, Choice{"fastest", "llvmpipe", "software"}));

}  // namespace
