#include <gtest/gtest.h>

#include <filesystem>

#include "engine/app/AppRunner.h"
#include "engine/core/GameObject.h"
#include "engine/base/Platform.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/core/World.h"
#include "game/draw/DrawingGameManager.h"
#include "game/draw/DrawingMenuController.h"
#include "paintkit/JpegFile.h"
#include "paintkit/SaveQueue.h"
#include "scenes/draw/DrawScenes.h"
#include "support/TempFiles.h"

using namespace engine;

// The main road of a drawing, played headless: a page from the gallery, three strokes, undo,
// save, and back in the gallery with the new thumbnail on that page's button.
TEST(DrawingRoad, PageStrokesUndoSaveAndTheThumbnailInTheGallery) {
  testsupport::TempDir dir;
  Platform::SetDataDir(dir.Path());
  DrawingMenuController::CategoryName = "animales";
  DrawingGameManager::SceneReturnName = "DrawingMenu";
  DrawingGameManager::StartWithLoadingImage = false;

  AppOptions o;
  o.headless = true;
  o.width = 1104, o.height = 621;  // half the reference: 0.5 px per world unit
  o.scene = "DrawingMenu";
  o.seconds = 6;
  o.dt = 1.0 / 30;
  o.scriptText =
      "0.3 tap @CatPage\n"
      "1.5 drag 400 200 650 300 0.3\n"
      "2.0 drag 420 400 700 420 0.3\n"
      "2.5 drag 500 150 520 450 0.3\n"
      "3.0 tap @UndoButton\n"
      "3.4 tap @SaveButton\n";
  std::string gallerySprite;
  {
    AppRunner runner(o);
    scenes::RegisterDrawScenes(runner.GetWorld());
    EXPECT_EQ(runner.Run(), kExitOk);
    EXPECT_TRUE(runner.Script().Finished());
    EXPECT_EQ(runner.Script().ErrorCount(), 0);
    EXPECT_EQ(runner.GetWorld().ActiveScene(), "DrawingMenu");
    GameObject* button = GameObject::Find("CatPage");
    ASSERT_NE(button, nullptr);
    Transform* saved = button->GetTransform()->Find("background/savedDraw");
    ASSERT_NE(saved, nullptr);
    EXPECT_NE(saved->GetGameObject()->GetComponent<SpriteRenderer>()->sprite, nullptr);
    EXPECT_EQ(DrawingGameManager::PageConfigName, "CatPage");
  }
  paintkit::SaveQueue::Flush();
  auto drawing = paintkit::JpegFile::Load(dir / "Saves/animales_cat.jpg", 1352, 1152);
  auto icon = paintkit::JpegFile::Load(dir / "icons/animales_cat.jpg", 763, 650);
  ASSERT_NE(drawing, nullptr);
  ASSERT_NE(icon, nullptr);
  // Two strokes stayed (the third was undone): some colored pixels, most still paper.
  int colored = 0;
  const uint8_t* px = drawing->Pixels();
  for (int y = 0; y < drawing->Height(); y += 4)
    for (int x = 0; x < drawing->Width(); x += 4) {
      const uint8_t* p = px + y * drawing->Pitch() + x * 4;
      int spread = std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
      colored += spread > 80;
    }
  EXPECT_GT(colored, 50);
  EXPECT_LT(colored, drawing->Width() * drawing->Height() / 16 / 4);
}
