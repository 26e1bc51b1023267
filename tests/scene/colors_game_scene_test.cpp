// The colors game as the app runs it, headless with a fixed seed: in from the games hub, two
// whole rounds played with script drags (every object onto the bag of its color, one
// deliberate miss), Next, the bags seen on screen in their new colors, and Back home.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/app/AppRunner.h"
#include "engine/base/Platform.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "game/colors/ColorsGameManager.h"
#include "game/helpers/RandomHelper.h"
#include "game/localization/LocalizationManager.h"
#include "game/menus/MainMenuBase.h"
#include "scenes/colors/ColorsScenes.h"
#include "scenes/dialogs/DialogTemplates.h"
#include "scenes/draw/DrawScenes.h"
#include "scenes/menus/MenuScenes.h"
#include "support/TempFiles.h"

using namespace engine;

namespace {

struct Rgb {
  int r, g, b;
};

// The bags' body colors as the art draws them.
Rgb BodyColor(const std::string& suffix) {
  // Channels are 0 to 255. A name that matches none of the tests below falls through to the pink
  // at the end, so a misspelled suffix gives pink, not an error.
  if (suffix == "rojo") return {0xe6, 0x39, 0x46};
  if (suffix == "azul") return {0x2f, 0x7f, 0xe0};
  if (suffix == "amarillo") return {0xff, 0xd2, 0x3f};
  if (suffix == "verde") return {0x43, 0xb6, 0x49};
  if (suffix == "naranja") return {0xff, 0x8c, 0x1a};
  if (suffix == "morado") return {0x8e, 0x4f, 0xd1};
  return {0xff, 0x8f, 0xc8};
}

// Each test builds its own runner from the options SetUp fills in, then drives it by queueing
// script commands and stepping frames until a condition on the live scene holds.
class ColorsRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    Platform::SetDataDir(dir.Path());
    Platform::SetLanguageOverride("en");
    LocalizationManager::Reset();
    // A static that outlives a test: cleared before and after, so that the first test's check that
    // it became true can't pass on a leftover.
    MainMenuBase::StartWithLoadingImage = false;
    Assets::Helpers::RandomHelper::SetSeed(14);
    options.headless = true;
    options.width = 1104, options.height = 621;  // half the reference: 0.5 px per world unit
    options.dt = 1.0 / 30;
    options.scene = "GameMode";
  }
  void TearDown() override {
    Platform::SetLanguageOverride("");
    LocalizationManager::Reset();
    MainMenuBase::StartWithLoadingImage = false;
  }
  static void Register(World& world) {
    scenes::RegisterDrawScenes(world);
    scenes::RegisterDialogTemplates();
    scenes::RegisterMenuScenes(world);
    scenes::RegisterColorsScenes(world);
  }
  // Time here is the runner's own clock, not the wall clock. The condition is tested before each
  // frame and once more after the deadline, so a change made by the very last frame still counts.
  // A runner that stops stepping ends the wait with false.
  bool StepUntil(double seconds, const std::function<bool()>& pred) {
    double end = runner->Elapsed() + seconds;
    while (runner->Elapsed() < end) {
      if (pred()) return true;
      if (!runner->StepFrame()) return false;
    }
    return pred();
  }
  void Idle(double seconds) {
    // A condition that never holds makes the wait run its full length.
    StepUntil(seconds, [] { return false; });
  }
  void Script(const std::string& command) {
    char at[32];
    // Commands are stamped slightly ahead of the present: at 2.0 s elapsed, a tap goes in as
    // "2.050 tap @NextButton".
    std::snprintf(at, sizeof at, "%.3f ", runner->Elapsed() + 0.05);
    runner->Script().LoadText(at + command + "\n");
  }
  static ColorsGameManager* Manager() {
    GameObject* go = GameObject::Find("ColorsGameManager");
    return go ? go->GetComponent<ColorsGameManager>() : nullptr;
  }
  // The pointers are a snapshot that owns nothing, with emptied references left out. The list is
  // empty while there is no manager.
  static std::vector<ColorsGamePiece*> Active() {
    std::vector<ColorsGamePiece*> out;
    if (ColorsGameManager* m = Manager())
      for (const Ref<ColorsGamePiece>& p : m->activePieces)
        if (p) out.push_back(p.Get());
    return out;
  }
  static bool SequenceShown() {
    std::vector<ColorsGamePiece*> ps = Active();
    if (ps.size() != 3) return false;
    for (ColorsGamePiece* p : ps)
      if (p->IsPlaced || p->GetTransform()->LocalScale().x < 0.999f) return false;
    return true;
  }
  // The body of every bag on screen has the color of its name.
  void ExpectBagsOnScreen(const std::vector<std::string>& colors) {
    auto frame = runner->GetRenderer()->ReadPixels();
    ASSERT_NE(frame, nullptr);
    for (int i = 0; i < 3; ++i) {
      ColorsGameTarget* bag = Manager()->Targets[i].Get();
      EXPECT_EQ(bag->GetGameObject()->Name(), "Bag_" + colors[i]);
      // Low on the right of the front, clear of the emblem, the shine and what lies inside.
      Vec2 p = runner->GetRenderer()->Context().WorldToScreen(bag->GetTransform()->Position() + Vec3{150, -150, 0});
      // Rows are Pitch() bytes apart and a pixel takes 4 bytes. At 0.5 px per unit the sample lies
      // 75 px right of and 75 px below the bag's position.
      const uint8_t* px = frame->Pixels() + static_cast<int>(p.y) * frame->Pitch() + static_cast<int>(p.x) * 4;
      Rgb want = BodyColor(colors[i]);
      // The tolerance is per channel: for "rojo" a red of 206 to 254 passes around 230.
      EXPECT_NEAR(px[0], want.r, 24) << colors[i];
      EXPECT_NEAR(px[1], want.g, 24) << colors[i];
      EXPECT_NEAR(px[2], want.b, 24) << colors[i];
    }
  }
  // Every object of the sequence onto the bag of its color, one drag after another.
  void DeliverSequence() {
    for (ColorsGamePiece* p : Active()) {
      Script("drag @" + p->GetGameObject()->Name() + " @Bag_" + p->RoundColor.ColorName + " 0.3");
      // The piece may be gone once it is delivered, so the wait holds a Ref and takes an emptied
      // one as success, too.
      Ref<ColorsGamePiece> ref = p;
      ASSERT_TRUE(StepUntil(1.5, [ref] { return !ref || ref->IsPlaced; })) << p->GetGameObject()->Name();
      Idle(0.2);
    }
  }
  void PlayRound(bool withMiss) {
    // Three sequences of three pieces make nine deliveries a round. The miss comes before the
    // first, and its piece is then delivered like the others.
    for (int sequence = 0; sequence < 3; ++sequence) {
      ASSERT_TRUE(StepUntil(3, SequenceShown)) << "sequence " << sequence;
      if (withMiss && sequence == 0) {
        ColorsGamePiece* p = Active()[0];
        // Taken before the drag, as the piece must slide back to exactly this place.
        Vec3 home = p->GetStartPosition();
        std::string other;
        for (const RoundColor& c : Manager()->roundColors)
          if (c.ColorName != p->RoundColor.ColorName) other = c.ColorName;
        Script("drag @" + p->GetGameObject()->Name() + " @Bag_" + other + " 0.3");
        Idle(1.4);  // the drag, the shake and the slide back
        EXPECT_FALSE(p->IsPlaced) << "dropped on the " << other << " bag";
        EXPECT_NEAR(p->GetTransform()->Position().x, home.x, 1);
        EXPECT_NEAR(p->GetTransform()->Position().y, home.y, 1);
      }
      DeliverSequence();
    }
  }

  // Members are destroyed in reverse order, so the runner is gone before the directory it was
  // given for its data.
  testsupport::TempDir dir;
  AppOptions options;
  std::unique_ptr<AppRunner> runner;
};

TEST_F(ColorsRoad, TwoRoundsFromTheHubWithAMissThenNextShowsTheNewColorsAndBackGoesHome) {
  runner = std::make_unique<AppRunner>(options);
  Register(runner->GetWorld());
  ASSERT_TRUE(runner->Start());
  runner->StepFrame();
  Script("tap @ColorsButton");
  ASSERT_TRUE(StepUntil(2, [&] { return runner->GetWorld().ActiveScene() == "ColorsGame"; }));
  EXPECT_TRUE(MainMenuBase::StartWithLoadingImage) << "the way back raises the menu's curtain";

  PlayRound(true);
  ColorsGameManager* m = Manager();
  ASSERT_TRUE(StepUntil(3, [m] { return m->NextButton->ActiveSelf(); })) << "celebration, then Next";
  ExpectBagsOnScreen({"rojo", "azul", "amarillo"});
  Script("tap @NextButton");
  // Rounds count from 0, so 1 is the second.
  ASSERT_TRUE(StepUntil(1, [m] { return m->roundIndex == 1; }));
  Idle(0.35);  // the bags' scale tween
  ExpectBagsOnScreen({"verde", "naranja", "morado"});

  PlayRound(false);
  ASSERT_TRUE(StepUntil(3, [m] { return m->NextButton->ActiveSelf(); }));
  EXPECT_EQ(runner->Script().ErrorCount(), 0);

  Script("tap @BackButton");
  ASSERT_TRUE(StepUntil(2, [&] { return runner->GetWorld().ActiveScene() == "TottleMainMenu"; }));
  // One more frame after the scene change, before the flag is read.
  runner->StepFrame();
  EXPECT_FALSE(MainMenuBase::StartWithLoadingImage) << "the menu's start used it";
}

}  // namespace

namespace {

TEST_F(ColorsRoad, TheColorsButtonActsOnceAndOpensTheGameBehindTheClosingCurtain) {
  runner = std::make_unique<AppRunner>(options);
  Register(runner->GetWorld());
  ASSERT_TRUE(runner->Start());
  runner->StepFrame();
  GameObject* curtain = GameObject::Find("Courtain");
  ASSERT_NE(curtain, nullptr);
  // The height before the tap; a smaller y later means the curtain has come down.
  const float open = curtain->GetTransform()->Position().y;
  Script("tap @ColorsButton");
  // The tap falls due after 0.05 s, which leaves about 0.3 s of closing: long enough to see
  // movement, too short for the scene to change.
  Idle(0.35);
  EXPECT_EQ(runner->GetWorld().ActiveScene(), "GameMode") << "the curtain closes first";
  EXPECT_LT(curtain->GetTransform()->Position().y, open);
  EXPECT_FALSE(GameObject::Find("ColorsButton")->GetComponent<Button>()->interactable);
  Script("tap @ColorsButton");
  Script("tap @AnimalesButton");  // a second way out in the same moment leads nowhere
  ASSERT_TRUE(StepUntil(1, [&] { return runner->GetWorld().ActiveScene() == "ColorsGame"; }));
  EXPECT_TRUE(ColorsGameManager::StartWithLoadingImage);
  // Time for a late effect of the extra taps to show as another scene change.
  Idle(0.5);
  EXPECT_EQ(runner->GetWorld().ActiveScene(), "ColorsGame");
}

}  // namespace
