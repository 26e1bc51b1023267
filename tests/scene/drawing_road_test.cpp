#include <gtest/gtest.h>

#include <filesystem>

#include "engine/app/AppRunner.h"
#include "engine/base/Platform.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/SpriteRenderer.h"
#include "game/draw/DrawingGameManager.h"
#include "game/draw/DrawingMenuController.h"
#include "paintkit/JpegFile.h"
#include "paintkit/PaintingCanvas.h"
#include "paintkit/SaveQueue.h"
#include "scenes/draw/DrawScenes.h"
#include "support/FullDisk.h"
#include "support/SceneSteps.h"
#include "support/TempFiles.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {
// A headless run from the animals' gallery at half the reference size (0.5 px per world unit).
AppOptions Road(const testsupport::TempDir& dir, double seconds, std::string script) {
  Platform::SetDataDir(dir.Path());
  DrawingMenuController::CategoryName = "animales";
  DrawingGameManager::SceneReturnName = "DrawingMenu";
  DrawingGameManager::StartWithLoadingImage = false;
  AppOptions o;
  o.headless = true;
  o.width = 1104, o.height = 621;
  o.scene = "DrawingMenu";
  o.seconds = seconds;
  o.dt = 1.0 / 30;
  o.scriptText = std::move(script);
  return o;
}
}  // namespace

// The main road of a drawing, played headless: a page from the gallery, three strokes, undo,
// save, and back in the gallery with the new thumbnail on that page's button.
TEST(DrawingRoad, PageStrokesUndoSaveAndTheThumbnailInTheGallery) {
  testsupport::TempDir dir;
  AppOptions o = Road(dir, 6,
                      "0.3 tap @CatPage\n"
                      "1.5 drag 400 200 650 300 0.3\n"
                      "2.0 drag 420 400 700 420 0.3\n"
                      "2.5 drag 500 150 520 450 0.3\n"
                      "3.0 tap @UndoButton\n"
                      "3.4 tap @SaveButton\n");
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

// The same road on a full disk: the stroke the disk refuses is the page's drawing in the
// gallery (with a mark) and on the page when it opens again, and it is written once the disk
// has room, when the page is left.
TEST(DrawingRoad, ADrawingTheDiskRefusesStaysInTheGalleryAndOnItsPageUntilTheDiskTakesIt) {
  namespace fs = std::filesystem;
  testsupport::TempDir dir;
  testsupport::FullDisk disk(dir.Path());
  disk.SetFull(true);
  AppOptions o = Road(dir, 12,
                      "0.3 tap @CatPage\n"
                      "1.5 drag 400 200 650 300 0.3\n"
                      "2.4 tap @SaveButton\n"
                      "5.0 tap @CatPage\n"
                      "7.0 tap @SaveButton\n");
  testsupport::LogWatch log;
  AppRunner runner(o);
  World& world = runner.GetWorld();
  scenes::RegisterDrawScenes(world);
  ASSERT_TRUE(runner.Start());
  auto mark = [](const char* page) {
    GameObject* button = GameObject::Find(page);
    Transform* t = button ? button->GetTransform()->Find("background/unsavedMark") : nullptr;
    return t ? std::optional<bool>(t->GetGameObject()->ActiveSelf()) : std::nullopt;
  };
  auto thumbnail = [] {
    GameObject* button = GameObject::Find("CatPage");
    Transform* t = button ? button->GetTransform()->Find("background/savedDraw") : nullptr;
    return t ? t->GetGameObject()->GetComponent<SpriteRenderer>()->sprite : nullptr;
  };

  auto saveMark = [] {
    GameObject* save = GameObject::Find("SaveButton");
    Transform* t = save ? save->GetTransform()->Find("unsavedMark") : nullptr;
    return t ? std::optional<bool>(t->GetGameObject()->ActiveSelf()) : std::nullopt;
  };
  // Before the stroke the Save button looks as always; once the disk refused it, it says so.
  ASSERT_TRUE(testsupport::StepUntil(runner, 1.4, [&] { return runner.Elapsed() > 1.4; }));
  EXPECT_EQ(saveMark(), std::optional<bool>(false));
  ASSERT_TRUE(testsupport::StepUntil(runner, 1, [&] { return runner.Elapsed() > 2.0; }));
  paintkit::SaveQueue::Wait(dir / "Saves/animales_cat.jpg");  // the save worker's pace is the machine's
  runner.StepFrame();
  EXPECT_EQ(saveMark(), std::optional<bool>(true));

  // Back in the gallery: the drawing shows though no file holds it, and the page is marked.
  ASSERT_TRUE(testsupport::StepUntil(runner, 2.5, [&] { return runner.Elapsed() > 4.5; }));
  ASSERT_EQ(world.ActiveScene(), "DrawingMenu");
  EXPECT_FALSE(fs::exists(dir / "icons/animales_cat.jpg"));
  EXPECT_NE(thumbnail(), nullptr);
  EXPECT_EQ(mark("CatPage"), std::optional<bool>(true));
  EXPECT_EQ(mark("DogPage"), std::optional<bool>(false));
  EXPECT_EQ(log.Count("Page 'animales_cat' is not saved yet (write: No space left on device)"), 1);
  EXPECT_EQ(log.Count("Page 'animales_cat' is left without being saved (write: No space left on device)"), 1);

  // Opened again, the page shows the stroke; the disk gets room while the child looks.
  ASSERT_TRUE(testsupport::StepUntil(runner, 2, [&] { return runner.Elapsed() > 6.5; }));
  ASSERT_EQ(world.ActiveScene(), "Draw");
  ASSERT_NE(paintkit::PaintingCanvas::Current(), nullptr);
  EXPECT_FALSE(paintkit::PaintingCanvas::Current()->Canvas()->IsBlank());
  disk.SetFull(false);

  // Leaving is the next chance: the pair is written and the mark is gone.
  ASSERT_TRUE(testsupport::StepUntil(runner, 4, [&] { return runner.Elapsed() > 9.5; }));
  ASSERT_EQ(world.ActiveScene(), "DrawingMenu");
  EXPECT_FALSE(paintkit::SaveQueue::Failed(dir / "Saves/animales_cat.jpg"));
  EXPECT_TRUE(paintkit::JpegFile::Load(dir / "Saves/animales_cat.jpg", 1352, 1152));
  EXPECT_TRUE(paintkit::JpegFile::Load(dir / "icons/animales_cat.jpg", 763, 650));
  EXPECT_EQ(mark("CatPage"), std::optional<bool>(false));
  EXPECT_NE(thumbnail(), nullptr);
  EXPECT_EQ(runner.Script().ErrorCount(), 0);
}
