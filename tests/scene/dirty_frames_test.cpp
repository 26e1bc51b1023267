// Frames drawn only where the picture changed, played headless on the real scenes: a redraw of
// just the changed rectangles must equal a full redraw pixel for pixel, and screens where
// nothing moves draw nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>

#include "engine/app/AppRunner.h"
#include "engine/base/Platform.h"
#include "engine/core/Picture.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "paintkit/PaintingCanvas.h"
#include "support/SceneSteps.h"
#include "support/TempFiles.h"

using namespace engine;

namespace {

class DirtyFrames : public ::testing::Test {
 protected:
  // Runs the app's scenes from options.scene = "DrawingMenu" until the gallery is up.
  static void StartInGallery(AppRunner& runner) {
    testsupport::RegisterAppScenes(runner.GetWorld());
    ASSERT_TRUE(runner.Start());
    ASSERT_TRUE(testsupport::StepUntil(runner, 6, [&] { return runner.GetWorld().ActiveScene() == "DrawingMenu"; }));
  }
  // From the gallery, opens the cat page with a drag ("x0 y0 x1 y1 seconds") due `dragAt`
  // seconds after the gallery was up at `t`; returns 3.5 s after that.
  static void OpenCatPage(AppRunner& runner, double dragAt, const char* drag, double& t) {
    ASSERT_NO_FATAL_FAILURE(StartInGallery(runner));
    t = runner.Elapsed();
    char script[128];
    std::snprintf(script, sizeof script, "%.3f tap @CatPage\n%.3f drag %s\n", t + 0.3, t + dragAt, drag);
    runner.Script().LoadText(script);
    ASSERT_TRUE(testsupport::StepUntil(runner, 4, [&] { return runner.Elapsed() > t + 3.5; }));
  }
  void SetUp() override {
    Platform::SetDataDir(dir.Path());
    testsupport::StartDrawingRoad();
    options.headless = true;
    options.width = 552, options.height = 310;
    // The sparkle at a stroke's end bursts at a random size, at times past a fifth of this
    // screen (seed 1 does); a fixed seed makes every run the same.
    ParticleSystem::SeedNewSystems(7);
  }
  void TearDown() override { testsupport::EndDrawingRoad(); }
  static bool SamePixels(const Picture& a, const Picture& b, int& x, int& y) {
    for (y = 0; y < a.Height(); ++y)
      if (std::memcmp(a.Pixels() + y * a.Pitch(), b.Pixels() + y * b.Pitch(), size_t(a.Width()) * 4) != 0) {
        for (x = 0; x < a.Width(); ++x)
          if (std::memcmp(a.Pixels() + y * a.Pitch() + x * 4, b.Pixels() + y * b.Pitch() + x * 4, 4) != 0) break;
        return false;
      }
    return true;
  }
  testsupport::TempDir dir;
  AppOptions options;
};

struct Road {
  const char* name;
  const char* scene;
  const char* ready;   // the scene the script starts in
  const char* script;  // times from when that scene is active
  double settled;      // from then on (0: never) each frame redraws under a fifth of the screen
  friend void PrintTo(const Road& road, std::ostream* out) { *out << road.name; }
};

// Clouds drifting and a dialog growing in over the main menu; a page opened from the gallery
// and strokes drawn on it.
const Road kRoads[] = {
    {"MainMenuCloudsAndSettingsDialog", "Intro", "TottleMainMenu", "0.5 tap @SettingsButton\n", 0},
    // Once the curtain is up, a stroke redraws little more than where it paints.
    {"PageWithStrokes", "DrawingMenu", "DrawingMenu",
     "0.3 tap @CatPage\n2.0 drag 150 60 300 150 0.4\n2.6 drag 160 200 320 90 0.3\n", 1.9},
};

class DirtyFramesRoad : public DirtyFrames, public ::testing::WithParamInterface<Road> {};

TEST_P(DirtyFramesRoad, EachRedrawOfChangedRectanglesEqualsAFullRedraw) {
  const Road& road = GetParam();
  options.scene = road.scene;
  AppRunner runner(options);
  testsupport::RegisterAppScenes(runner.GetWorld());
  ASSERT_TRUE(runner.Start());
  ASSERT_TRUE(testsupport::StepUntil(runner, 6, [&] { return runner.GetWorld().ActiveScene() == road.ready; }));
  runner.Script().LoadText(testsupport::ScriptFrom(runner.Elapsed(), road.script));
  Renderer& renderer = *runner.GetRenderer();
  const int64_t screen = int64_t(options.width) * options.height;
  const double start = runner.Elapsed();
  int partial = 0;
  for (int frame = 0; frame < 200; ++frame) {
    ASSERT_TRUE(runner.StepFrame());
    if (!renderer.LastFrameDrawn()) continue;
    int64_t area = 0;
    for (const SDL_Rect& r : renderer.FrameStats().lastRects) area += int64_t(r.w) * r.h;
    partial += area < screen;
    if (road.settled > 0 && runner.Elapsed() - start > road.settled) {
      EXPECT_LT(area * 5, screen) << "frame " << frame << " redrew " << area << " pixels";
    }
    auto dirty = renderer.ReadPixels();
    renderer.Invalidate();
    renderer.RenderFrame();
    auto full = renderer.ReadPixels();
    ASSERT_TRUE(dirty && full);
    int x = 0, y = 0;
    ASSERT_TRUE(SamePixels(*dirty, *full, x, y)) << "frame " << frame << " differs at " << x << "," << y;
  }
  // Else this road never tried a partial redraw.
  EXPECT_GT(partial, 0);
  EXPECT_EQ(runner.Script().ErrorCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Scenes, DirtyFramesRoad, ::testing::ValuesIn(kRoads),
                         [](const auto& info) { return std::string(info.param.name); });

// Off the reference size the page is shown from a layer at display size: at 16:9 and 4:3,
// while strokes go on, each frame equals the page drawn as it is.
struct LayerSize {
  const char* name;
  int width, height;
  friend void PrintTo(const LayerSize& size, std::ostream* out) { *out << size.name; }
};

class PageLayer : public DirtyFrames, public ::testing::WithParamInterface<LayerSize> {
 protected:
  void TearDown() override {
    paintkit::PaintingCanvas::displayLayers = true;
    DirtyFrames::TearDown();
  }
};

TEST_P(PageLayer, EqualsThePageDrawnAsItIs) {
  options.width = GetParam().width, options.height = GetParam().height;
  options.scene = "DrawingMenu";
  AppRunner runner(options);
  ASSERT_NO_FATAL_FAILURE(StartInGallery(runner));
  char script[256];
  const double t = runner.Elapsed();
  const int w = options.width, h = options.height;
  std::snprintf(script, sizeof script, "%.3f tap @CatPage\n%.3f drag %d %d %d %d 0.4\n%.3f drag %d %d %d %d 0.3\n",
                t + 0.3, t + 2.0, w * 3 / 10, h / 5, w * 6 / 10, h / 2, t + 2.6, w / 3, h * 2 / 3, w * 2 / 3, h / 4);
  runner.Script().LoadText(script);
  Renderer& renderer = *runner.GetRenderer();
  int compared = 0;
  for (int frame = 0; frame < 200; ++frame) {
    ASSERT_TRUE(runner.StepFrame());
    if (!renderer.LastFrameDrawn() || runner.GetWorld().ActiveScene() != "Draw") continue;
    auto layered = renderer.ReadPixels();
    paintkit::PaintingCanvas::displayLayers = false;
    renderer.Invalidate();
    renderer.RenderFrame();
    auto direct = renderer.ReadPixels();
    paintkit::PaintingCanvas::displayLayers = true;
    renderer.Invalidate();
    renderer.RenderFrame();
    ASSERT_TRUE(layered && direct);
    int x = 0, y = 0;
    ASSERT_TRUE(SamePixels(*layered, *direct, x, y)) << "frame " << frame << " differs at " << x << "," << y;
    ++compared;
  }
  EXPECT_GT(compared, 20);
  EXPECT_EQ(runner.Script().ErrorCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PageLayer,
                         ::testing::Values(LayerSize{"Wide", 640, 360}, LayerSize{"FourByThree", 512, 384}),
                         [](const auto& info) { return std::string(info.param.name); });

// Left (the curtain starts to fall), the page ends its strokes, starts none, and is shown from
// its layer alone: the same pixels without its page-sized texture.
TEST_F(DirtyFrames, ALeftPageLooksTheSameAndTakesNoNewStroke) {
  options.width = 640, options.height = 360;
  options.scene = "DrawingMenu";
  AppRunner runner(options);
  double t = 0;
  ASSERT_NO_FATAL_FAILURE(OpenCatPage(runner, 2.0, "200 80 380 180 0.4", t));
  paintkit::PaintingCanvas* page = paintkit::PaintingCanvas::Current();
  ASSERT_NE(page, nullptr);
  Renderer& renderer = *runner.GetRenderer();
  const int stroke = page->BeginStroke(page->CanvasToWorld({100, 100}));  // a finger still down
  EXPECT_NE(stroke, 0);
  renderer.Invalidate();
  renderer.RenderFrame();
  auto before = renderer.ReadPixels();

  page->LeavingPage();
  EXPECT_EQ(page->BeginStroke(page->CanvasToWorld({200, 200})), 0);
  page->MoveStroke(stroke, page->CanvasToWorld({400, 300}));  // ended: draws nothing
  renderer.Invalidate();
  renderer.RenderFrame();
  renderer.Invalidate();
  renderer.RenderFrame();  // the second one without the page's own texture
  auto after = renderer.ReadPixels();
  ASSERT_TRUE(before && after);
  int x = 0, y = 0;
  EXPECT_TRUE(SamePixels(*before, *after, x, y)) << "differs at " << x << "," << y;
}

TEST_F(DirtyFrames, ScreensAtRestDrawAndPresentNothing) {
  options.scene = "Intro";
  AppRunner runner(options);
  testsupport::RegisterAppScenes(runner.GetWorld());
  ASSERT_TRUE(runner.Start());
  ASSERT_TRUE(testsupport::StepUntil(runner, 6, [&] { return runner.GetWorld().ActiveScene() == "TottleMainMenu"; }));
  Renderer& renderer = *runner.GetRenderer();
  testsupport::StepUntil(runner, 1, [] { return false; });
  // The main menu after its intro: only the drifting clouds change, and each frame where
  // nothing moved on screen is skipped.
  auto last = renderer.ReadPixels();
  const int64_t screen = int64_t(options.width) * options.height;
  const uint64_t walks = Canvas::TreeLayouts();
  for (int frame = 0; frame < 120; ++frame) {
    ASSERT_TRUE(runner.StepFrame());
    auto now = renderer.ReadPixels();
    int x = 0, y = 0;
    if (!renderer.LastFrameDrawn()) {
      EXPECT_TRUE(SamePixels(*last, *now, x, y)) << "frame " << frame;
      continue;
    }
    int64_t area = 0;
    for (const SDL_Rect& r : renderer.FrameStats().lastRects) area += int64_t(r.w) * r.h;
    EXPECT_LT(area * 5, screen) << "frame " << frame << " redrew more than the clouds";
    last = now;
  }
  EXPECT_EQ(Canvas::TreeLayouts(), walks) << "the UI layout was walked again on a screen at rest";
}

// A drawing page at rest once its curtain is up: nothing is drawn and the UI layout is not
// walked again, while a stroke after it is drawn as ever.
TEST_F(DirtyFrames, APageAtRestNeitherDrawsNorLaysOutAgain) {
  options.scene = "DrawingMenu";
  AppRunner runner(options);
  double t = 0;
  ASSERT_NO_FATAL_FAILURE(OpenCatPage(runner, 6.0, "150 60 300 150 0.3", t));
  ASSERT_EQ(runner.GetWorld().ActiveScene(), "Draw");
  Renderer& renderer = *runner.GetRenderer();
  const uint64_t walks = Canvas::TreeLayouts();
  const uint64_t drawn = renderer.FrameStats().framesDrawn;
  for (int frame = 0; frame < 120; ++frame) ASSERT_TRUE(runner.StepFrame());
  EXPECT_EQ(Canvas::TreeLayouts(), walks);
  EXPECT_EQ(renderer.FrameStats().framesDrawn, drawn);
  ASSERT_TRUE(testsupport::StepUntil(runner, 2, [&] { return runner.Elapsed() > t + 7.0; }));
  EXPECT_GT(renderer.FrameStats().framesDrawn, drawn);
  EXPECT_EQ(runner.Script().ErrorCount(), 0);
}

}  // namespace
