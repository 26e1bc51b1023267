// The palettes' entries stay inside their frame on the drawing screen and the free canvas,
// in a 16:9 and a 4:3 window shape: every pixel an entry changes lies where the frame is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "engine/app/AppRunner.h"
#include "engine/app/ObjectDump.h"
#include "engine/base/Platform.h"
#include "engine/core/GameObject.h"
#include "engine/core/Picture.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"
#include "engine/ui/EventSystem.h"
#include "game/draw/DrawingGameManager.h"
#include "support/SceneSteps.h"
#include "support/TempFiles.h"

using namespace engine;

namespace {

struct Screen {
  const char* scene;
  int width, height;
  std::vector<std::string> palettes;
  friend void PrintTo(const Screen& s, std::ostream* out) { *out << s.scene << " " << s.width << "x" << s.height; }
};

const std::vector<std::string> kDrawPalettes = {"ColorPallete", "StickerPallete", "TexturePallete"};
const std::vector<std::string> kFreePalettes = {"ColorPallete", "StickerPallete"};
const Screen kScreens[] = {
    {"Draw", 1280, 720, kDrawPalettes},
    {"Draw", 1024, 768, kDrawPalettes},
    {"FreeCanvas", 1280, 720, kFreePalettes},
    {"FreeCanvas", 1024, 768, kFreePalettes},
};

class PaletteClip : public ::testing::TestWithParam<Screen> {
 protected:
  testsupport::TempDir dir;
};

bool Differs(const Picture& a, const Picture& b, int x, int y) {
  return std::memcmp(a.Pixels() + y * a.Pitch() + x * 4, b.Pixels() + y * b.Pitch() + x * 4, 3) != 0;
}

TEST_P(PaletteClip, EntriesShowOnlyWhereTheFrameIs) {
  const Screen& screen = GetParam();
  Platform::SetDataDir(dir.Path());
  DrawingGameManager::StartWithLoadingImage = false;
  AppOptions options;
  options.headless = true;
  options.width = screen.width, options.height = screen.height;
  options.scene = screen.scene;
  AppRunner runner(options);
  testsupport::RegisterAppScenes(runner.GetWorld());
  ASSERT_TRUE(runner.Start());
  testsupport::StepUntil(runner, 1.5, [] { return false; });
  Renderer& renderer = *runner.GetRenderer();
  auto frame = [&] {
    renderer.Invalidate();
    renderer.RenderFrame();
    return renderer.ReadPixels();
  };
  // The drawing screen shows one palette at a time: each is shown alone in turn.
  std::vector<GameObject*> views;
  for (const auto& object : runner.GetWorld().Objects())
    for (const std::string& name : screen.palettes)
      if (object->Name() == name) views.push_back(object.get());
  ASSERT_EQ(views.size(), screen.palettes.size());
  for (GameObject* view : views) {
    const std::string& name = view->Name();
    for (GameObject* other : views) other->SetActive(other == view);
    Transform* panel = view->GetTransform()->Find("Panel");
    Transform* frameSprite = view->GetTransform()->Find("Frame");
    ASSERT_TRUE(panel && frameSprite);
    auto all = frame();
    panel->GetGameObject()->SetActive(false);
    auto noEntries = frame();
    frameSprite->GetGameObject()->SetActive(false);
    auto noFrame = frame();
    panel->GetGameObject()->SetActive(true);
    frameSprite->GetGameObject()->SetActive(true);
    ASSERT_TRUE(all && noEntries && noFrame);

    // Inside the frame: on each row, from its leftmost to its rightmost drawn pixel (the
    // strip is convex, and what sits on top of it, like the selection ring, hides parts).
    int entryPixels = 0, outside = 0, firstX = -1, firstY = -1, frameTop = all->Height(), frameBottom = -1;
    for (int y = 0; y < all->Height(); ++y) {
      int left = all->Width(), right = -1;
      for (int x = 0; x < all->Width(); ++x)
        if (Differs(*noEntries, *noFrame, x, y)) left = std::min(left, x), right = std::max(right, x);
      if (right >= 0) frameTop = std::min(frameTop, y), frameBottom = std::max(frameBottom, y);
      for (int x = 0; x < all->Width(); ++x) {
        if (!Differs(*all, *noEntries, x, y)) continue;
        ++entryPixels;
        if (x >= left && x <= right) continue;
        if (outside++ == 0) firstX = x, firstY = y;
      }
    }
    EXPECT_GT(entryPixels, 0) << name << " shows no entries";

    // And what the frame hides cannot be pressed: no hit on an entry above or below the frame.
    EventSystem* events = EventSystem::Current();
    ASSERT_NE(events, nullptr);
    for (Transform* entry : panel->Children()) {
      auto rect = ObjectDump::ScreenRectOf(*entry->GetGameObject());
      if (!rect) continue;
      Vec2 c = rect->Center();
      int x = int(c.x), y = int(c.y);
      if (x < 0 || x >= all->Width() || (y >= frameTop && y <= frameBottom)) continue;
      for (GameObject* hit : events->RaycastAll(c))
        EXPECT_NE(hit, entry->GetGameObject())
            << name << ": a hidden " << hit->Name() << " takes a press at " << x << "," << y;
    }
    EXPECT_EQ(outside, 0) << name << ": entry pixels outside the frame, the first at " << firstX << "," << firstY;
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, PaletteClip, ::testing::ValuesIn(kScreens), [](const auto& info) {
  return std::string(info.param.scene) + "_" + std::to_string(info.param.width) + "x" +
         std::to_string(info.param.height);
});

}  // namespace
