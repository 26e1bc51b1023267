// The menus as the app runs them, headless from the logo intro on: a category reaching the
// real drawing menu, and the more-games offers behind the parental gate.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/app/AppRunner.h"
#include "engine/base/Platform.h"
#include "engine/core/GameObject.h"
#include "engine/core/PictureCache.h"
#include "engine/core/World.h"
#include "engine/platform/Links.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Text.h"
#include "game/core/FirebaseManager.h"
#include "game/core/StoreLinks.h"
#include "game/dialogs/ParentalControlDialogController.h"
#include "game/draw/DrawingGameManager.h"
#include "game/draw/DrawingMenuController.h"
#include "game/localization/LocalizationManager.h"
#include "game/menus/MainMenuBase.h"
#include "game/menus/MoreGamesModal.h"
#include "scenes/common/SceneKit.h"
#include "scenes/dialogs/DialogTemplates.h"
#include "scenes/draw/DrawScenes.h"
#include "scenes/draw/PageCatalog.h"
#include "scenes/menus/MenuScenes.h"
#include "support/SceneSteps.h"
#include "support/TempFiles.h"

using namespace engine;

namespace {

// Shared setup for the menu tests. A test adjusts options first, then builds its AppRunner from
// them, registers the scenes and calls Start. Much of what SetUp touches is static, so it outlives
// a test: SetUp puts it in a known state and TearDown undoes the language, the link opener and the
// Firebase instance.
class MenusRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    Platform::SetDataDir(dir.Path());
    Platform::SetLanguageOverride("en");
    // The fixed values this road is written for (the new-app offer shown).
    FirebaseManager::SetInstance(std::make_unique<FirebaseWrapperIOS>());
    LocalizationManager::Reset();
    MainMenuBase::StartWithLoadingImage = false;
    DrawingGameManager::StartWithLoadingImage = false;
    // Static, so a page opened by an earlier test in the same process would otherwise still be
    // named here.
    DrawingGameManager::PageConfigName.clear();
    Links::SetAllowedHosts({});
    // Records each URL in opened and reports success, so the tests can check which store page was
    // asked for.
    Links::SetOpener([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
    StoreLinks::Configure();
    options.headless = true;
    options.width = 552, options.height = 310;  // small: the software rasterizer is the cost here
    // The default start; tests that do not need the intro replace it before building the runner.
    options.scene = "Intro";
  }
  void TearDown() override {
    FirebaseManager::SetInstance(nullptr);
    // The opener captures this fixture, so it has to go before the fixture is destroyed.
    Links::SetOpener(nullptr);
    Links::SetAllowedHosts({});
    Platform::SetLanguageOverride("");
    LocalizationManager::Reset();
  }
  static void Register(World& world) { testsupport::RegisterAppScenes(world); }
  static bool StepUntil(AppRunner& runner, double seconds, const std::function<bool()>& pred) {
    return testsupport::StepUntil(runner, seconds, pred);
  }
  // Schedules the tap 0.05 s ahead of the run's clock: at 2.0 s it loads "2.050 tap @App_Jigsy".
  // Nothing is pressed until the caller steps the runner past that time.
  static void TapSoon(AppRunner& runner, const std::string& name) {
    char line[160];
    std::snprintf(line, sizeof line, "%.3f tap @%s\n", runner.Elapsed() + 0.05, name.c_str());
    runner.Script().LoadText(line);
  }
  // A missing object or one without a Text gives an empty string, so callers can compare the
  // result directly.
  static std::string TextUnder(GameObject* go) {
    Text* t = go ? go->GetComponentInChildren<Text>(true) : nullptr;
    return t ? t->text : "";
  }
  // The name of an answer button with a right (or a wrong) number, read as a grown-up would.
  static std::string Answer(ParentalControlDialogController* gate, bool right) {
    int a = 0, b = 0;
    // "3 + 4 =" gives a = 3 and b = 4, so the right button is the one that reads "7".
    std::sscanf(TextUnder(gate->QuestionText.Get()).c_str(), "%d + %d =", &a, &b);
    for (const char* name : {"Option0", "Option1", "Option2"}) {
      Transform* t = gate->GetTransform()->Find(name);
      // Comparing the match with right serves both cases. With a sum of 7 and buttons 5, 7, 9,
      // right = true returns Option1 and right = false returns Option0, the first that does not
      // match.
      if (t && (TextUnder(t->GetGameObject()) == std::to_string(a + b)) == right) return name;
    }
    return "";
  }
  // Null means no gate is open; the waits below use that to see the gate come and go. Look it up
  // again after each opening, as a closed gate's pointer must not be kept.
  static ParentalControlDialogController* Gate() {
    GameObject* go = GameObject::Find("ParentalControl");
    return go ? go->GetComponent<ParentalControlDialogController>() : nullptr;
  }

  testsupport::TempDir dir;
  AppOptions options;
  std::vector<std::string> opened;
};

TEST_F(MenusRoad, TheHorseOfTheIntroMenuOpensTheToysInTheRealDrawingMenu) {
  // The times depend on each other: the menu must be up by 4.5 s, the tap falls at 5.0 s, and the
  // run ends at 7 s, which leaves two seconds for the drawing menu to open.
  options.seconds = 7;
  options.scriptText = "5.0 tap @CaballoButton\n";
  AppRunner runner(options);
  Register(runner.GetWorld());
  ASSERT_TRUE(runner.Start());
  ASSERT_TRUE(StepUntil(runner, 4.5, [&] { return runner.GetWorld().ActiveScene() == "TottleMainMenu"; }))
      << "the intro hands over to the main menu";
  EXPECT_GT(runner.Elapsed(), 3.5) << "after the bounce and the jingle";
  // Carries on with the runner already stepped to the main menu, so the scripted tap happens in
  // here.
  EXPECT_EQ(runner.Run(), kExitOk);
  EXPECT_EQ(runner.GetWorld().ActiveScene(), "DrawingMenu");
  EXPECT_EQ(DrawingMenuController::CategoryName, "Juguetes");
  EXPECT_NE(GameObject::Find("BallPage"), nullptr) << "the gallery shows the toys' pages";
  // The cat is a page of the animals' gallery, so its absence shows that the category was really
  // applied.
  EXPECT_EQ(GameObject::Find("CatPage"), nullptr);
}

// A tap, by finger or mouse, anywhere on the intro once the emblem has landed opens the main
// menu at once; a tap while it still bounces in changes nothing.
TEST_F(MenusRoad, ATapAfterTheEmblemLandedOpensTheMenuAtOnce) {
  struct Case {
    const char* name;
    const char* script;
    // The menu must appear within menuBefore and later than menuAfter. A tap at 2.0 s has the
    // window 1.9 to 2.1 s; an ignored early tap has 3.5 to 4.5 s, the time of an untouched intro.
    double menuBefore, menuAfter;  // seconds from the start
  } cases[] = {
      {"mouse, after landing", "2.0 tap 100 80\n", 2.1, 1.9},
      {"finger, after landing", "2.0 tap 450 250 0\n", 2.1, 1.9},
      {"on the emblem", "1.5 tap @Hook\n", 1.6, 1.4},
      {"mouse, while bouncing", "0.5 tap 276 155\n1.0 tap 100 80\n", 4.5, 3.5},
      {"finger, while bouncing", "0.6 tap 276 155 1\n", 4.5, 3.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    options.scriptText = c.script;
    AppRunner runner(options);
    Register(runner.GetWorld());
    ASSERT_TRUE(runner.Start());
    ASSERT_TRUE(StepUntil(runner, c.menuBefore, [&] { return runner.GetWorld().ActiveScene() == "TottleMainMenu"; }));
    // For the bouncing cases this is the real check: a tap at 0.5 s that was not ignored would
    // bring the menu well before 3.5 s.
    EXPECT_GT(runner.Elapsed(), c.menuAfter);
    EXPECT_EQ(runner.Script().ErrorCount(), 0);
  }
}

TEST_F(MenusRoad, TheGalleryOutlinesGoWithTheGalleryAndComeBackFromTheCache) {
  options.scene = "DrawingMenu";
  AppRunner runner(options);
  Register(runner.GetWorld());
  ASSERT_TRUE(runner.Start());
  // Counts the pages, over all categories, that hold an icon sprite now. The catalog is static and
  // outlives the scenes, so it shows whether leaving the gallery let the sprites go.
  auto outlines = [] {
    int n = 0;
    for (auto& category : scenes::PageCatalog::Categories())
      for (auto& page : category->Pages) n += page->iconSprite != nullptr;
    return n;
  };
  ASSERT_TRUE(StepUntil(runner, 1, [&] { return outlines() > 0; }));
  // Taken at the first frame that has an outline. The return visit waits for the same condition,
  // so the two counts can be compared.
  int shown = outlines();
  runner.GetWorld().LoadScene("TottleMainMenu");
  runner.StepFrame();
  EXPECT_EQ(outlines(), 0);

  // The totals keep running, so the return visit is judged by the difference from this snapshot.
  auto before = PictureCache::Totals();
  runner.GetWorld().LoadScene("DrawingMenu");
  ASSERT_TRUE(StepUntil(runner, 1, [&] { return outlines() > 0; }));
  EXPECT_EQ(outlines(), shown);
  // Each outline shown must have come from a cache read, and the unchanged rasterised total below
  // proves that none was drawn anew. More reads than outlines are allowed.
  EXPECT_GE(PictureCache::Totals().read - before.read, shown);
  EXPECT_EQ(PictureCache::Totals().rasterised, before.rasterised);
}

TEST_F(MenusRoad, AnOfferOpensNothingOnAWrongAnswerAndItsStorePageOnARightOne) {
  options.scene = "TottleMainMenu";
  AppRunner runner(options);
  Register(runner.GetWorld());
  ASSERT_TRUE(runner.Start());
  runner.StepFrame();
  TapSoon(runner, "MoreGamesButton");
  ASSERT_TRUE(StepUntil(runner, 2, [] { return GameObject::Find("App_Jigsy") != nullptr; }));
  EXPECT_EQ(GameObject::Find("App_Wimbly"), nullptr) << "this app is not offered";
  // A condition that is never true simply runs the scene for the given time, here before the offer
  // is tapped.
  StepUntil(runner, 0.5, [] { return false; });

  TapSoon(runner, "App_Jigsy");
  ASSERT_TRUE(StepUntil(runner, 1, [] { return Gate() != nullptr; }));
  StepUntil(runner, 1.2, [] { return false; });  // the answers grow in
  // The name is taken while the gate is open, because the tap closes the gate and its buttons go
  // with it.
  std::string wrong = Answer(Gate(), false);
  ASSERT_FALSE(wrong.empty());
  TapSoon(runner, wrong);
  ASSERT_TRUE(StepUntil(runner, 1, [] { return Gate() == nullptr; }));
  EXPECT_TRUE(opened.empty()) << "a wrong answer opens nothing";
  ASSERT_NE(GameObject::Find("MoreGamesModal"), nullptr) << "the offers stay";
  EXPECT_TRUE(GameObject::Find("App_Jigsy")->GetComponent<Button>()->interactable) << "and can be pressed again";

  // The second round opens a new gate, so its question is read afresh and not assumed to be the
  // first one.
  TapSoon(runner, "App_Jigsy");
  ASSERT_TRUE(StepUntil(runner, 1, [] { return Gate() != nullptr; }));
  StepUntil(runner, 1.2, [] { return false; });
  TapSoon(runner, Answer(Gate(), true));
  ASSERT_TRUE(StepUntil(runner, 1, [] { return GameObject::Find("MoreGamesModal") == nullptr; }));
  // The list spans both rounds, so a single entry also shows that the right answer opened its page
  // just once.
  ASSERT_EQ(opened.size(), 1u);
  // The referrer is percent-encoded to stay one parameter: %3D is "=" and %26 is "&", so it
  // decodes to utm_source=wimbly&utm_medium=banner.
  EXPECT_EQ(opened[0],
            "https://play.google.com/store/apps/"
            "details?id=com.fernhook.jigsy&referrer=utm_source%3Dwimbly%26utm_medium%3Dbanner");
  EXPECT_EQ(runner.Script().ErrorCount(), 0);
  EXPECT_TRUE(GameObject::Find("PerroButton")->GetComponent<Button>()->interactable) << "the menu is live again";
  runner.Finish();
}

}  // namespace

// The menus' backgrounds fill the screen at any shape, not only at 16:9.
TEST_F(MenusRoad, BackgroundsCoverTheWholeViewAtEveryShape) {
  // Window sizes in pixels, with width to height ratios of about 1.78, 1.33, 0.67 and 2.33: the
  // usual shape, a squarer one, a portrait one and a very wide one.
  struct Shape {
    int w, h;
  } shapes[] = {{552, 310}, {400, 300}, {300, 450}, {630, 270}};
  for (const Shape& shape : shapes) {
    for (const char* scene : {"Intro", "TottleMainMenu", "GameMode"}) {
      SCOPED_TRACE(std::string(scene) + " at " + std::to_string(shape.w) + "x" + std::to_string(shape.h));
      options.width = shape.w, options.height = shape.h;
      options.scene = scene;
      AppRunner runner(options);
      Register(runner.GetWorld());
      ASSERT_TRUE(runner.Start());
      // One frame is played before the camera and the background are measured.
      ASSERT_TRUE(runner.StepFrame());
      GameObject* background = GameObject::Find("Background");
      ASSERT_TRUE(background && Camera::Main());
      auto* sprite = background->GetComponent<SpriteRenderer>();
      ASSERT_TRUE(sprite);
      Rect b = sprite->WorldBounds(), view = Camera::Main()->VisibleWorldRect();
      // The four checks let the picture reach past the view but not fall short of it by more than
      // half a world unit.
      EXPECT_LE(b.x, view.x + 0.5f);
      EXPECT_LE(b.y, view.y + 0.5f);
      EXPECT_GE(b.XMax(), view.XMax() - 0.5f);
      EXPECT_GE(b.YMax(), view.YMax() - 0.5f);
      // Up to 4:3 the art's bleed fills the extra height: its sides stay in view.
      if (view.width <= 2208.5f && view.height <= scenes::kBledArtHeight + 0.5f) {
        // Stricter than the cover checks above: the side edges must coincide with the view's, so
        // no art is cropped left or right.
        EXPECT_NEAR(b.x, view.x, 0.5f);
        EXPECT_NEAR(b.XMax(), view.XMax(), 0.5f);
      }
      runner.Finish();
    }
  }
}
