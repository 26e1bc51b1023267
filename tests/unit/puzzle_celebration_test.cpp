// Balloons and fireworks: template rotation, sizes and places, bursting by touch, leaving the
// screen, and the fireworks' end; and the puzzle menu's endless ring, choice and way back.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/helpers/RandomHelper.h"
#include "game/puzzle/Baloon.h"
#include "game/puzzle/BaloonCelebration.h"
#include "game/puzzle/FireworksCelebration.h"
#include "game/puzzle/PuzzleGameManager.h"
#include "game/puzzle/PuzzleMenuController.h"
#include "support/PuzzleFixture.h"

using namespace engine;

namespace {

// Fixture for both celebrations. Make builds a celebration whose templates append their own index
// to `used`, so a test can read back which kinds were released, and in what order, even after the
// balloons themselves are gone. Balloons lists those still alive, as children of the celebration.
// Tests start the Celebrate coroutine and then step frames, since later releases and movement need
// time to pass.
class CelebrationTest : public testsupport::PuzzleWorld {
 protected:
  // A celebration over x in [-500, 500) at y -800, with `templates` kinds that note their use.
  BaloonCelebration* Make(int templates, int64_t count) {
    GameObject* go = CreateGameObject("BaloonCelebration");
    RectTransform::Of(go)->SetSize({1000, 10});
    go->GetTransform()->SetPosition({0, -800, 0});
    auto* c = go->AddComponent<BaloonCelebration>();
    c->BaloonCount = count;
    // Each lambda takes k by value, so template k keeps noting k after the loop has moved on. It
    // also holds `this`, so the templates must not be called once the fixture is gone.
    for (int k = 0; k < templates; ++k)
      c->BaloonTemplates.push_back(ObjectTemplate("B", [this, k](Transform* parent) {
        used.push_back(k);
        GameObject* b = CreateGameObject("Baloon" + std::to_string(k), parent);
        b->AddComponent<SpriteRenderer>()->color = Color{0.2f, 0.4f, 0.6f, 1};
        b->AddComponent<BoxCollider2D>()->size = {200, 200};
        b->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Kinematic;
        b->AddComponent<Baloon>();
        return b;
      }));
    return c;
  }
  std::vector<Transform*> Balloons(BaloonCelebration* c) {
    // A copy of the child list, so a caller can keep it while the celebration's own list changes.
    return std::vector<Transform*>(c->GetTransform()->Children().begin(), c->GetTransform()->Children().end());
  }
  std::vector<int> used;
};

TEST_F(CelebrationTest, TemplatesComeInRotationFromTheSecond) {
  struct Case {
    int templates;
    std::vector<int> expected;
  };
  // Seven balloons from three kinds stop in mid-rotation, so an index of 0 afterwards shows a
  // reset and not a lucky wrap. With two kinds and four balloons the rotation would land on 0
  // anyway.
  const Case cases[] = {{3, {1, 2, 0, 1, 2, 0, 1}}, {1, {0, 0, 0}}, {2, {1, 0, 1, 0}}};
  for (const Case& c : cases) {
    // `used` belongs to the fixture and would otherwise carry the previous row's kinds into this
    // one.
    used.clear();
    BaloonCelebration* cel = Make(c.templates, static_cast<int64_t>(c.expected.size()));
    cel->StartCoroutine(cel->Celebrate());
    // One second in all, within which even the longest row, seven balloons, must be out.
    Frames(20, 0.05);
    EXPECT_EQ(used, c.expected);
    EXPECT_EQ(cel->baloonIndex, 0);  // back to the start once the last one is out
    Destroy(cel->GetGameObject());
    Frames(1);
  }
}

TEST_F(CelebrationTest, EveryBalloonIsAlittleSmallerOrLargerSeeThroughAndAlongTheArea) {
  // Many balloons make the random ranges below worth checking: each one still alive is tested,
  // while `used` counts all 200, including those already gone.
  BaloonCelebration* c = Make(3, 200);
  c->StartCoroutine(c->Celebrate());
  for (int i = 0; i < 220; ++i) world.Step(0.05);
  // Balloons that rose away are gone; look at those that were made in the last frames.
  EXPECT_EQ(used.size(), 200u);
  ASSERT_FALSE(Balloons(c).empty());
  std::set<float> scales;
  for (Transform* b : Balloons(c)) {
    float s = b->LocalScale().x;
    scales.insert(s);
    EXPECT_GE(s, 0.70f);
    // The small allowance absorbs float rounding at the top of the range.
    EXPECT_LE(s, 0.99f + 1e-6f);
    EXPECT_EQ(b->LocalScale(), (Vec3{s, s, s}));
    Color col = b->GetGameObject()->GetComponent<SpriteRenderer>()->color;
    // Only alpha differs from the template's colour: 1 becomes 0.8, and red, green and blue stay.
    EXPECT_EQ(col, (Color{0.2f, 0.4f, 0.6f, 0.8f}));
    float x = b->Position().x;
    EXPECT_GE(x, -500);
    EXPECT_LT(x, 500);
    // Places are whole units; the seed test below relies on this when it packs place and scale
    // into one number.
    EXPECT_EQ(x, std::round(x));
  }
  // Guards against a constant scale, which would pass each range check above.
  EXPECT_GT(scales.size(), 3u);
}

TEST_F(CelebrationTest, NoBalloonsEndAtOnce) {
  BaloonCelebration* c = Make(3, 0);
  // The task is begun by hand, not through StartCoroutine, so the result of its very first run can
  // be checked without stepping a frame.
  Task t = c->Celebrate();
  EXPECT_TRUE(Task::Begin(t.GetHandle()));
  EXPECT_EQ(c->baloonIndex, 0);
  EXPECT_TRUE(used.empty());
}

TEST_F(CelebrationTest, BalloonsRiseAndGoAboveTheScreen) {
  BaloonCelebration* c = Make(1, 1);
  c->StartCoroutine(c->Celebrate());
  Frames(3, 0.02);
  ASSERT_EQ(Balloons(c).size(), 1u);
  Transform* b = Balloons(c)[0];
  float y0 = b->Position().y;
  Frames(50, 0.02);  // one second
  // The climb is about 450 units a second. From y -800, seven seconds add some 3150, which ends
  // near 2350.
  EXPECT_NEAR(b->Position().y - y0, 450, 15);
  Frames(300, 0.02);  // six more: past y 2000
  EXPECT_TRUE(Balloons(c).empty());
}

TEST_F(CelebrationTest, OnlyTheStartOfATouchBurstsAndEveryBalloonUnderIt) {
  BaloonCelebration* c = Make(1, 0);
  auto balloon = [&](Vec3 at) {
    GameObject* go = Instantiate(c->BaloonTemplates[0], at, 0, c->GetTransform());
    // Static bodies stay where they are put, so the touches below meet them at known places.
    go->GetComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Static;
    // A Ref tests false once its object is destroyed, where a raw pointer would dangle.
    return Ref<GameObject>(go);
  };
  Ref<GameObject> a = balloon({0, 0, 0}), b = balloon({80, 40, 0}), far = balloon({600, 0, 0});
  Frames(1);
  Down(0, {380, 0});  // next to the far one
  Move(0, {600, 0});  // slides over it: no burst
  Frames(3);
  EXPECT_TRUE(far);
  Up(0, {600, 0});
  // With full 200-unit boxes, a spans x -100 to 100 and b spans -20 to 180, so x 40, y 20 lies in
  // both.
  Down(0, {40, 20});  // on the two that overlap
  Frames(1);
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
  EXPECT_TRUE(far);
}

TEST_F(CelebrationTest, TheSameSeedReleasesTheSameBalloons) {
  auto run = [this] {
    // Seeding inside the lambda starts both runs from the same random state.
    Assets::Helpers::RandomHelper::SetSeed(99);
    BaloonCelebration* c = Make(1, 5);
    c->StartCoroutine(c->Celebrate());
    Frames(6, 0.05);
    std::vector<float> seen;
    // Packs both random values into one float: x is whole and the scale is below 1, so x 120 at
    // scale 0.85 gives 1200.85 and a change in either one shows.
    for (Transform* b : Balloons(c)) seen.push_back(b->Position().x * 10 + b->LocalScale().x);
    Destroy(c->GetGameObject());
    Frames(1);
    return seen;
  };
  std::vector<float> first = run();
  EXPECT_EQ(first.size(), 5u);
  EXPECT_EQ(first, run());
}

TEST_F(CelebrationTest, FireworksEndFiveSecondsAfterTheyStart) {
  GameObject* go = CreateGameObject("Fireworks");
  auto* cannon = go->AddComponent<ParticleSystem>();
  // Keeps the cannon quiet until Celebrate, so the emitting check can't pass because of an
  // automatic start.
  cannon->playOnAwake = false;
  auto* f = go->AddComponent<FireworksCelebration>();
  f->FireworksCannon = cannon;
  // Negative means not ended yet.
  double endedAt = -1;
  f->OnCelebrationEnd.Subscribe([&](FireworksCelebration*, const EventArgs&) { endedAt = world.Clock().time; });
  Frames(1);
  double start = world.Clock().time;
  f->Celebrate();
  EXPECT_TRUE(cannon->IsEmitting());
  // Frames are 0.1 s by default: 49 make 4.9 s, just short of the end, and two more reach 5.1 s.
  // The tolerance of 0.11 is one frame and a little rounding.
  Frames(49);
  EXPECT_LT(endedAt, 0);
  Frames(2);
  EXPECT_NEAR(endedAt - start, 5.0, 0.11);
  EXPECT_FALSE(cannon->IsEmitting());
}

// ---- the puzzle menu ----------------------------------------------------------------------

class PuzzleMenuTest : public testsupport::PuzzleWorld {
 protected:
  // The manager's two fields are static and outlive a test, so each test starts by resetting them.
  // The scenes hold just a marker; the tests look only at which one is active.
  PuzzleMenuTest() {
    PuzzleGameManager::StartWithLoadingImage = false;
    PuzzleGameManager::PuzzleIndex = 0;
    world.RegisterScene("Puzzle", [] { CreateGameObject("PuzzleMarker"); });
    world.RegisterScene("GameMode", [] { CreateGameObject("GameModeMarker"); });
  }
  // `count` buttons `spacing` apart in a row, the centre at x 0.
  PuzzleMenuController* Menu(int count, float spacing) {
    BuildScope build;
    GameObject* canvasObject = CreateGameObject("Canvas");
    canvasObject->AddComponent<Canvas>();
    canvasObject->AddComponent<CanvasScaler>();
    RectTransform* panel = RectTransform::Of(CreateGameObject("Panel", canvasObject->GetTransform()));
    auto* menu = CreateGameObject("PuzzleMenu")->AddComponent<PuzzleMenuController>();
    menu->panel = panel;
    menu->center = RectTransform::Of(CreateGameObject("Center", canvasObject->GetTransform()));
    for (int i = 0; i < count; ++i) {
      RectTransform* rt =
          RectTransform::Of(CreateGameObject("PuzzleBoard" + std::to_string(i + 1), panel->GetTransform()));
      rt->SetSize({300, 300});
      rt->SetAnchoredPosition({i * spacing, 0});
      rt->GetGameObject()->AddComponent<Image>();
      menu->bttn.push_back(rt->GetGameObject()->AddComponent<Button>());
    }
    GameObject* curtain = CreateGameObject("Courtain");
    // The open position, well above the view; the curtain test expects exactly this height after a
    // rise, or when no rise happens.
    curtain->GetTransform()->SetPosition({0, 1400, 0});
    menu->Courtain = curtain;
    RectTransform* back = RectTransform::Of(CreateGameObject("BackButton", canvasObject->GetTransform()));
    back->GetGameObject()->AddComponent<Image>();
    menu->BackButton = back->GetGameObject()->AddComponent<Button>();
    return menu;
  }
  // The place within the panel, not on screen. Add the panel's x for that: 400 with the panel at
  // -2400 is -2000.
  float X(PuzzleMenuController* m, int i) {
    return RectTransform::Of(m->bttn[i]->GetGameObject())->AnchoredPosition().x;
  }
};

TEST_F(PuzzleMenuTest, ThirteenButtonsFourHundredApartMakeARingOf5200) {
  PuzzleMenuController* m = Menu(13, 400);
  Frames(2);
  EXPECT_EQ(m->bttnDistance, 400);
  EXPECT_EQ(m->bttnLength, 13);
  // Scrolled 2400 left: the button more than 2200 left of the centre jumps 5200 right.
  m->panel->SetAnchoredPosition({-2400, 0});
  Frames(1);
  EXPECT_FLOAT_EQ(X(m, 0), 5200);  // was at -2400 on screen
  EXPECT_FLOAT_EQ(X(m, 1), 400);   // -2000 on screen: stays
  EXPECT_FLOAT_EQ(X(m, 12), 4800);
  m->panel->SetAnchoredPosition({0, 0});
  // With the panel back at 0, the first button would stand at 5200 on screen, so it moves one
  // whole ring left, 5200 - 5200 = 0.
  Frames(1);
  EXPECT_FLOAT_EQ(X(m, 0), 0);  // and back again the other way
  EXPECT_FLOAT_EQ(X(m, 1), 400);
}

TEST_F(PuzzleMenuTest, AButtonOpensItsBoardBehindTheCurtainAndOneBeyondThe13thDoesNothing) {
  PuzzleMenuController* m = Menu(14, 400);
  Frames(2);
  // Index 13 is the 14th button. It is tried first, while no choice has been made that could block
  // it.
  m->bttn[13]->onClick.Invoke();
  Frames(10);
  EXPECT_EQ(world.ActiveScene(), "");
  m->bttn[7]->onClick.Invoke();
  m->bttn[3]->onClick.Invoke();  // a second finger on another card: ignored
  EXPECT_TRUE(PuzzleGameManager::StartWithLoadingImage);
  // Still 7, not 3: the first choice holds while the curtain closes.
  EXPECT_EQ(PuzzleGameManager::PuzzleIndex, 7);
  EXPECT_FALSE(m->bttn[7]->interactable);
  Frames(5);  // the curtain closes in 0.7 s
  EXPECT_EQ(world.ActiveScene(), "");
  // 0.5 s have passed, short of the closing time; these four frames bring it to 0.9 s.
  Frames(4);
  EXPECT_EQ(world.ActiveScene(), "Puzzle");
}

TEST_F(PuzzleMenuTest, TheCurtainRisesOnlyWhenComingBackFromAPuzzle) {
  // Stands in for a return from a puzzle: the menu reads this flag when it opens.
  PuzzleGameManager::StartWithLoadingImage = true;
  PuzzleMenuController* m = Menu(13, 400);
  Frames(2, 1.0 / 60);
  // Two short frames in, about 0.03 s, the curtain must still be low, which shows that it was
  // moved down from 1400 before rising.
  EXPECT_LT(m->Courtain->GetTransform()->Position().y, 400);
  Frames(50, 1.0 / 60);
  EXPECT_NEAR(m->Courtain->GetTransform()->Position().y, 1400, 0.01f);
  m->Back_Clicked();
  // Leaving by Back clears the flag, and the second opening below depends on that.
  EXPECT_FALSE(PuzzleGameManager::StartWithLoadingImage);
  Frames(1);
  EXPECT_EQ(world.ActiveScene(), "GameMode");
  // Opened again from elsewhere: the curtain stays where the scene put it.
  for (auto& o : world.Objects()) Destroy(o.get());
  Frames(1);
  // The first menu was destroyed with the rest, so m must point to the new one before it is used
  // again.
  m = Menu(13, 400);
  Frames(2);
  EXPECT_FLOAT_EQ(m->Courtain->GetTransform()->Position().y, 1400);
}

}  // namespace
