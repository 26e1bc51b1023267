#include <gtest/gtest.h>

#include "engine/base/Platform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "game/core/FirebaseManager.h"
#include "game/draw/DrawingGameManager.h"
#include "game/draw/DrawingMenuController.h"
#include "game/draw/ThumbnailDecoder.h"
#include "paintkit/JpegFile.h"
#include "paintkit/PaintCanvas.h"
#include "support/TempFiles.h"
#include "support/ThreadLimit.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

// Turns the sibling app off; the plain wrapper that SetUp installs leaves its button in the row.
struct NoColoringApp : FirebaseWrapperIOS {
  bool ShowColoringApp() override { return false; }
};

// Keeps the address of the fixture's menu pointer and reads it at each instantiation, so a button
// gets the menu that is current then. The pointer must therefore outlive the template.
ObjectTemplate PageButton(DrawingMenuController** menu) {
  return ObjectTemplate("PageButton", [menu](Transform* parent) {
    GameObject* go = CreateGameObject("PageButton", parent);
    RectTransform::Of(go);
    go->AddComponent<Button>();
    go->AddComponent<DrawMenuButtonController>()->Menu = *menu;
    // The child names matter: the saved picture is looked up by the path "background/savedDraw".
    GameObject* bg = CreateGameObject("background", go->GetTransform());
    CreateGameObject("savedDraw", bg->GetTransform())->AddComponent<SpriteRenderer>();
    CreateGameObject("outline", bg->GetTransform())->AddComponent<SpriteRenderer>();
    return go;
  });
}

// Member order matters: the world is declared after the renderer and the folder, so it is
// destroyed before either of them.
class DrawingMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Platform::SetDataDir(dir.Path());
    FirebaseManager::SetInstance(std::make_unique<FirebaseWrapperIOS>());
    DrawingGameManager::PageConfigName = "";
    DrawingGameManager::StartWithLoadingImage = false;
    auto animals = std::make_shared<DrawMenuCategory>();
    animals->Name = "Animales";
    // The name is the id with "Page" added, so "fish" is remembered as "fishPage" but its
    // thumbnail is fish.jpg.
    for (const char* id : {"cat", "dog", "fish", "cow"})
      animals->Pages.push_back(std::make_shared<paintkit::PageConfiguration>(id, std::string(id) + "Page", ""));
    auto empty = std::make_shared<DrawMenuCategory>();
    empty->Name = "Bebes";
    // The category without pages comes first, so falling back to the first one with pages differs
    // from simply taking the first.
    categories = {empty, animals};
    world.RegisterScene("DrawingMenu", [this] { Build(); });
    world.RegisterScene("Draw", [this] { ++drawLoads; });
  }
  void TearDown() override { FirebaseManager::SetInstance(nullptr); }
  void Build() {
    BuildScope build;
    // Only the test of decoded sizes needs a camera, to relate world units to pixels.
    if (withCamera) CreateGameObject("Main Camera")->AddComponent<Camera>();
    GameObject* canvas = CreateGameObject("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>();  // canvas units = world units
    menu = canvas->AddComponent<DrawingMenuController>();
    menu->Categories = categories;
    menu->panel = RectTransform::Of(CreateGameObject("Panel", canvas->GetTransform()));
    menu->center = RectTransform::Of(CreateGameObject("Center", canvas->GetTransform()));
    menu->ButtonTemplate = PageButton(&menu);
    // The row starts with a single button; the menu has to make the others from the template, one
    // for each page.
    menu->bttn = {Instantiate(menu->ButtonTemplate, menu->panel->GetTransform())};
    menu->ButtonOffset = CreateGameObject("ButtonOffset")->GetTransform();
    // Its x of 900 is the spacing between neighbouring buttons.
    menu->ButtonOffset->SetPosition({900, 0, 0});
    menu->DrawingGameButton = CreateGameObject("DrawingGameButton", menu->panel->GetTransform());
    menu->Courtain = CreateGameObject("Courtain")->GetTransform();
    menu->Courtain->SetPosition({0, 1400, 0});
  }
  float X(size_t i) const { return menu->bttn[i]->GetTransform()->Position().x; }
  testsupport::TempDir dir;
  Renderer renderer{{.headless = true, .width = 220, .height = 124}};
  World world;
  std::vector<std::shared_ptr<DrawMenuCategory>> categories;
  DrawingMenuController* menu = nullptr;
  int drawLoads = 0;
  bool withCamera = false;
};

}  // namespace

TEST_F(DrawingMenuTest, RowOfPagesThenTheSiblingAppAndItWraps) {
  DrawingMenuController::CategoryName = "animales";  // letter case does not matter
  world.LoadScene("DrawingMenu");
  world.Step(0.1);
  // Four pages and the sibling app's button, which comes last.
  ASSERT_EQ(menu->bttn.size(), 5u);
  EXPECT_EQ(menu->bttn.back(), menu->DrawingGameButton);
  // Laid out 900 apart from the first; the first frame already wrapped the two that were
  // more than 2500 right of the centre to the left end (5 x 900).
  const float expected[] = {0, 900, 1800, 2700 - 4500, 3600 - 4500};
  for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(X(i), expected[i], 1e-2) << i;
  EXPECT_EQ(menu->bttn[2]->GetComponent<DrawMenuButtonController>()->Page->Id(), "fish");
  // The row dragged far right: what is more than 2500 right of the centre jumps left.
  menu->panel->SetAnchoredPosition({2000, 0});
  world.Step(0.1);
  // The first button, at 2000, is within the limit of 2500 and stays. The third reaches 1800 +
  // 2000 = 3800 and jumps by 4500 to -700, while the fourth, already wrapped to -1800, just moves
  // along to 200.
  EXPECT_NEAR(X(0), 2000, 1e-2);
  EXPECT_NEAR(X(2), 3800 - 4500, 1e-2);
  EXPECT_NEAR(X(3), 200, 1e-2);
}

TEST_F(DrawingMenuTest, WithoutTheSwitchNoSiblingButtonAndUnknownCategoriesShowTheFirstWithPages) {
  // Replaces the wrapper before the load, since the menu decides about the sibling button while it
  // is being set up.
  FirebaseManager::SetInstance(std::make_unique<NoColoringApp>());
  testsupport::LogWatch log;
  DrawingMenuController::CategoryName = "Dinosaurios";
  world.LoadScene("DrawingMenu");
  world.Step(0.1);
  // These are the four pages of "Animales", as "Bebes" has none, and the sibling button is left
  // out.
  EXPECT_EQ(menu->bttn.size(), 4u);
  EXPECT_FALSE(menu->DrawingGameButton->ActiveSelf());
  EXPECT_EQ(log.Count("Dinosaurios"), 1);
}

TEST_F(DrawingMenuTest, ComingBackScrollsToThePageAndShowsItsThumbnail) {
  // A saved thumbnail for "fish".
  std::vector<uint8_t> rgba(763 * 650 * 4, 200);
  std::string jpeg;
  ASSERT_TRUE(paintkit::JpegFile::Encode(rgba.data(), 763, 650, 763 * 4, 90, jpeg));
  testsupport::WriteFile(dir / "icons/fish.jpg", jpeg);
  // A file that exists but cannot be decoded, as opposed to "cat" and "cow", which have no file at
  // all.
  testsupport::WriteFile(dir / "icons/dog.jpg", "not a jpeg");
  DrawingGameManager::PageConfigName = "fishPage";
  DrawingGameManager::StartWithLoadingImage = true;
  DrawingMenuController::CategoryName = "Animales";
  testsupport::LogWatch log;
  world.LoadScene("DrawingMenu");
  world.Step(0.1);
  // "fish" is third in the row, 2 x 900 to the right, so the panel moves 1800 to the left to
  // centre it.
  EXPECT_NEAR(menu->panel->AnchoredPosition().x, -1800, 1e-2);
  auto saved = [&](size_t i) {
    return menu->bttn[i]->GetTransform()->Find("background/savedDraw")->GetGameObject()->GetComponent<SpriteRenderer>();
  };
  ASSERT_NE(saved(2)->sprite, nullptr);
  EXPECT_NEAR(saved(2)->sprite->WorldSize().x, 763, 1e-3);
  EXPECT_EQ(saved(0)->sprite, nullptr);
  EXPECT_EQ(saved(1)->sprite, nullptr);
  // Only the broken "dog" file is logged; pages without a file are normal and stay silent.
  EXPECT_EQ(log.Count("No se puede crear la imagen del botón"), 1);
  EXPECT_LT(menu->Courtain->Position().y, 1400);  // rising

  // A page press: acts once, hands the page over, then "Draw" loads behind the curtain.
  auto* fish = menu->bttn[2]->GetComponent<DrawMenuButtonController>();
  fish->OnButtonClick();
  // The repeated press must not load "Draw" a second time, which the count at the end checks.
  fish->OnButtonClick();
  EXPECT_EQ(DrawingGameManager::PageConfig, fish->Page);
  EXPECT_EQ(paintkit::PageConfiguration::Selected(), fish->Page);
  // Ten steps of 0.1 give the curtain a full second to come down before the load is counted.
  for (int i = 0; i < 10; ++i) world.Step(0.1);
  EXPECT_EQ(drawLoads, 1);
}

TEST_F(DrawingMenuTest, ThumbnailsAreDecodedAtTheSizeTheyAreShownAndFitTheButton) {
  // 220 x 124 pixels show the 2208 x 1242 reference at a tenth: a 763 x 650 thumbnail takes
  // 76 x 65 of them. Whatever the file's size, the sprite holds that many pixels and covers
  // the button's 763 x 650 world units; a broken file leaves the outline alone, with a line.
  withCamera = true;
  // One buffer serves both pictures: each encode reads only the part that its own size and pitch
  // describe.
  std::vector<uint8_t> rgba(size_t(2000) * 900 * 4, 90);
  std::string wide, tall;
  ASSERT_TRUE(paintkit::JpegFile::Encode(rgba.data(), 2000, 300, 2000 * 4, 90, wide));
  ASSERT_TRUE(paintkit::JpegFile::Encode(rgba.data(), 100, 900, 100 * 4, 90, tall));
  testsupport::WriteFile(dir / "icons/cat.jpg", wide);
  testsupport::WriteFile(dir / "icons/dog.jpg", tall);
  // The first 40 bytes of a good file, so it begins like a JPEG but breaks off early.
  testsupport::WriteFile(dir / "icons/cow.jpg", wide.substr(0, 40));
  DrawingMenuController::CategoryName = "Animales";
  testsupport::LogWatch log;
  world.LoadScene("DrawingMenu");
  world.Step(0.1);
  auto saved = [&](size_t i) {
    return menu->bttn[i]->GetTransform()->Find("background/savedDraw")->GetGameObject()->GetComponent<SpriteRenderer>();
  };
  for (size_t i : {0u, 1u}) {
    ASSERT_NE(saved(i)->sprite, nullptr) << i;
    // 763 x 220 / 2208 is about 76 and 650 x 124 / 1242 about 65. The 2000 x 300 and the 100 x 900
    // file both end up at this size, so neither keeps its proportions.
    EXPECT_EQ(saved(i)->sprite->texture->Width(), 76) << i;
    EXPECT_EQ(saved(i)->sprite->texture->Height(), 65) << i;
    EXPECT_NEAR(saved(i)->sprite->WorldSize().x, 763, 1e-3) << i;
    // A shown pixel is about 10 units wide, so whole pixels cannot hit 650 exactly: at one scale
    // for both axes, 65 rows come to 65 x 763 / 76, about 652.6.
    EXPECT_NEAR(saved(i)->sprite->WorldSize().y, 650, 10) << i;
  }
  EXPECT_EQ(saved(2)->sprite, nullptr);  // fish: never drawn
  EXPECT_EQ(saved(3)->sprite, nullptr);  // cow: damaged
  // The line names the page, so the missing "fish" file would not be mistaken for the damaged
  // "cow".
  EXPECT_EQ(log.Count("No se puede crear la imagen del botón : cow: "), 1);
}

TEST_F(DrawingMenuTest, AGalleryOfSavedPagesOpensWhenNoThreadCanBeHad) {
  // Every page saved, and every thread a browser's pool holds busy: the menu must not wait
  // for a decoder that never starts; the thumbnails are decoded on the menu's own thread.
  std::vector<uint8_t> rgba(size_t(763) * 650 * 4, 120);
  std::string jpeg;
  ASSERT_TRUE(paintkit::JpegFile::Encode(rgba.data(), 763, 650, 763 * 4, 90, jpeg));
  for (const char* id : {"cat", "dog", "fish", "cow"})
    testsupport::WriteFile(dir / ("icons/" + std::string(id) + ".jpg"), jpeg);
  DrawingMenuController::CategoryName = "Animales";
  for (unsigned free : {0u, 1u}) {
    SCOPED_TRACE(testing::Message() << free << " threads free");
    testsupport::ThreadLimit limit(free);
    world.LoadScene("DrawingMenu");
    world.Step(0.1);
    for (size_t i = 0; i < 4; ++i) {
      auto* saved =
          menu->bttn[i]->GetTransform()->Find("background/savedDraw")->GetGameObject()->GetComponent<SpriteRenderer>();
      EXPECT_NE(saved->sprite, nullptr) << i;
    }
  }
}

TEST(ThumbnailDecoderTest, GivesEachFileItsPictureInWhateverOrderTheButtonsTakeThem) {
  // Eight files, each a different gray; taken last first (a row scrolled to its end), then a
  // decoder dropped with nothing taken: neither waits for ever.
  testsupport::TempDir dir;
  std::vector<std::string> paths;
  for (int i = 0; i < 8; ++i) {
    // The grays run from 20 to 195 in steps of 25, far enough apart that a swapped picture cannot
    // pass the tolerance of 3 below.
    std::vector<uint8_t> rgba(size_t(40) * 30 * 4, uint8_t(20 + 25 * i));
    std::string jpeg;
    ASSERT_TRUE(paintkit::JpegFile::Encode(rgba.data(), 40, 30, 40 * 4, 95, jpeg));
    paths.push_back(dir / ("t" + std::to_string(i) + ".jpg"));
    testsupport::WriteFile(paths.back(), jpeg);
  }
  // Index 8 has no file behind it: Take must return null with the reason "missing" rather than
  // wait.
  paths.push_back(dir / "none.jpg");
  {
    ThumbnailDecoder decoder(paths, 40, 30);
    std::string why;
    EXPECT_EQ(decoder.Take(8, &why), nullptr);
    EXPECT_EQ(why, "missing");
    for (int i = 7; i >= 0; --i) {
      auto p = decoder.Take(size_t(i), &why);
      ASSERT_NE(p, nullptr) << i << ": " << why;
      // Samples the first channel at row 15, column 20, the middle of the 40 x 30 picture. JPEG is
      // lossy, hence the small tolerance.
      EXPECT_NEAR(p->Pixels()[size_t(15) * p->Pitch() + 20 * 4], 20 + 25 * i, 3) << i;
    }
  }
  // Declared last, so it is destroyed first, while the paths and the temporary folder still exist.
  ThumbnailDecoder untouched(paths, 40, 30);
}

TEST(ThumbnailDecoderTest, ADrawingKeptInMemoryIsFittedLikeASavedThumbnailWithoutReadingItsFile) {
  // A 4:3 page, red, into a 40 x 40 box: fitted on white, its file (missing) never read.
  paintkit::PaintCanvas page(200, 150);
  std::vector<uint8_t> red(size_t(200) * 150 * 4, 0);
  for (size_t i = 0; i < red.size(); i += 4) red[i] = 255, red[i + 3] = 255;
  page.LoadPaint(red.data(), 200 * 4);
  std::vector<ThumbnailDecoder::Source> sources{{"/nowhere/cat.jpg", page.Snapshot()},
                                                {"/nowhere/dog.jpg", std::nullopt}};
  ThumbnailDecoder decoder(std::move(sources), 40, 40);
  std::string why;
  auto p = decoder.Take(0, &why);
  ASSERT_NE(p, nullptr) << why;
  ASSERT_EQ(p->Width(), 40);
  ASSERT_EQ(p->Height(), 40);
  auto at = [&](int x, int y) { return p->Pixels() + size_t(y) * p->Pitch() + size_t(x) * 4; };
  EXPECT_EQ(at(20, 20)[0], 255);
  EXPECT_EQ(at(20, 20)[1], 0);
  EXPECT_EQ(at(20, 1)[1], 255);  // the band above the page is white
  EXPECT_EQ(decoder.Take(1, &why), nullptr);
  EXPECT_EQ(why, "missing");
}

// A page button destroyed under the gallery leaves a gap: the others still wrap, scroll to
// and open their pages.
TEST_F(DrawingMenuTest, ADestroyedPageButtonLeavesAGap) {
  DrawingMenuController::CategoryName = "Animales";
  world.LoadScene("DrawingMenu");
  world.Step(0.1);
  Destroy(menu->bttn[1].Get());
  world.Step(0.1);
  EXPECT_FALSE(menu->bttn[1]);
  menu->panel->SetAnchoredPosition({2000, 0});
  world.Step(0.1);
  EXPECT_NEAR(X(0), 2000, 1e-2);
  EXPECT_NEAR(X(2), 3800 - 4500, 1e-2);
  menu->ScrollToItem("fishPage");
  world.Step(0.1);
  EXPECT_NEAR(X(2), 0, 1e-2);
  menu->bttn[2]->GetComponent<DrawMenuButtonController>()->OnButtonClick();
  for (int i = 0; i < 10; ++i) world.Step(0.1);
  EXPECT_EQ(drawLoads, 1);
  EXPECT_EQ(DrawingGameManager::PageConfig->Id(), "fish");
}
