/*
 * Checks tweens, which change a transform or color over time, and the easing curves that shape
 * them. The tween tests mostly create a tween, step the world in frames of 0.1 s and compare the
 * result with the curve worked out by hand. A tween counts its time from its creation or from the
 * end of its delay, and reads its start value at its first step. Running tweens, the time scale
 * and the shake seed are shared state behind static calls.
 */
#include "engine/core/Tween.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/World.h"
#include "support/WorldFixture.h"

using namespace engine;
using testsupport::WorldTest;

namespace {

// The least a color tween needs as a target: a component that stores what it is given, so a test
// can read it directly.
class Swatch : public Component, public Colored {
 public:
  Color color = Color::White();
  Color GetColor() const override { return color; }
  void SetColor(Color c) override { color = c; }
};

class TweenTest : public WorldTest {
 protected:
  Transform* t = CreateGameObject("Target")->GetTransform();
};

}  // namespace

TEST(Eases, KnownValues) {
  // The inputs give short exact results. OutExpo at 0.5 is 1 - 2^-5 = 0.96875, and InBounce
  // mirrors OutBounce: 1 - 0.765625 = 0.234375.
  struct Case {
    EaseFn fn;
    float t, expected;
  } cases[] = {
      {Ease::OutBounce, 0.5f, 0.765625f}, {Ease::InQuad, 0.5f, 0.25f},        {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},   {Ease::InCubic, 0.5f, 0.125f},      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InOutSine, 0.5f, 0.5f},      {Ease::Linear, 0.3f, 0.3f},         {Ease::InBounce, 0.5f, 0.234375f},
      {Ease::OutExpo, 0.5f, 0.96875f},    {Ease::InOutCubic, 0.75f, 0.9375f},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.fn(c.t), c.expected, 1e-5) << c.t;
  // Back overshoots; elastic rings past 1 before it settles.
  EXPECT_LT(Ease::InBack(0.3f), 0);
  EXPECT_GT(Ease::OutBack(0.7f), 1);
  EXPECT_GT(Ease::OutElastic(0.2f), 1);
}

TEST(Eases, AllStartAtZeroAndEndAtOne) {
  const char* names[] = {"Linear",    "InQuad",    "OutQuad",    "InOutQuad", "InCubic",   "OutCubic",   "InOutCubic",
                         "InQuart",   "OutQuart",  "InOutQuart", "InQuint",   "OutQuint",  "InOutQuint", "InSine",
                         "OutSine",   "InOutSine", "InExpo",     "OutExpo",   "InOutExpo", "InCirc",     "OutCirc",
                         "InOutCirc", "InBack",    "OutBack",    "InOutBack", "InElastic", "OutElastic", "InOutElastic",
                         "InBounce",  "OutBounce", "InOutBounce"};
  for (const char* name : names) {
    EaseFn fn = Ease::ByName(name);
    ASSERT_NE(fn, nullptr) << name;
    // The tolerance leaves room for exponential curves: a plain 2^(10t - 10) is 2^-10, about
    // 0.00098, at 0 and not exactly 0.
    EXPECT_NEAR(fn(0), 0, 1e-3) << name;
    EXPECT_NEAR(fn(1), 1, 1e-3) << name;
  }
  EXPECT_EQ(Ease::ByName("OutWobble"), nullptr);
}

TEST_F(TweenTest, MovesWithTheDefaultOrAGivenEase) {
  Transform* u = CreateGameObject("Other")->GetTransform();
  Tween::Move(t, {100, 0, 0}, 1.0);  // default out-quad
  Tween::Move(u, {100, 0, 0}, 1.0).SetEase(Ease::OutBounce);
  Frames(5);
  // Half way, out-quad gives 1 - 0.5^2 = 0.75 and out-bounce 0.765625, each times the 100 to
  // travel.
  EXPECT_NEAR(t->Position().x, 75, 1e-3);
  EXPECT_NEAR(u->Position().x, 76.5625, 1e-3);
  Frames(5);
  EXPECT_FLOAT_EQ(t->Position().x, 100);
  EXPECT_EQ(Tween::RunningCount(), 0u);
}

TEST_F(TweenTest, TimeCountsFromCreationInsideAFrame) {
  int completions = 0;
  Tween tween;
  // Created during a frame's update: completes exactly its duration later.
  class Starter : public Behaviour {
   public:
    Transform* target;
    int* completions;
    Tween* out;

   protected:
    void Update() override {
      if (Time::FrameCount() == 2) *out = Tween::Move(target, {10, 0, 0}, 0.3).OnComplete([this] { ++*completions; });
    }
  };
  auto* s = CreateGameObject("S")->AddComponent<Starter>();
  // The pointers have no initial values, so they are set before the first frame; Update uses them
  // in frame 2.
  s->target = t;
  s->completions = &completions;
  s->out = &tween;
  Frames(4);
  EXPECT_TRUE(tween.IsRunning());
  Frames(1);  // frame 5 = 0.3 s after frame 2
  EXPECT_FALSE(tween.IsRunning());
  EXPECT_EQ(completions, 1);
  Frames(3);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, StoppingNeverCompletes) {
  int done = 0;
  Transform* u = CreateGameObject("U")->GetTransform();
  Transform* v = CreateGameObject("V")->GetTransform();
  // Stopped tweens would add 1 and the completed one adds 10, so a final 10 shows that only c
  // finished.
  Tween a = Tween::Move(t, {100, 0, 0}, 1).SetEase(Ease::Linear).OnComplete([&] { ++done; });
  Tween::Move(u, {100, 0, 0}, 1).SetEase(Ease::Linear).SetId("curtain").OnComplete([&] { ++done; });
  Tween c = Tween::Move(v, {100, 0, 0}, 1).SetEase(Ease::Linear).OnComplete([&] { done += 10; });
  Frames(3);
  a.Stop();
  EXPECT_EQ(Tween::StopById("curtain"), 1);
  Frames(3);
  EXPECT_NEAR(t->Position().x, 30, 1e-3);  // where it stood
  EXPECT_NEAR(u->Position().x, 30, 1e-3);
  c.Stop(true);  // jump to the end and complete
  EXPECT_FLOAT_EQ(v->Position().x, 100);
  EXPECT_EQ(done, 10);

  Tween::Move(t, {0, 0, 0}, 1).OnComplete([&] { ++done; });
  Tween::Scale(u, 2.0f, 1).OnComplete([&] { ++done; });
  Frames(2);
  Tween::StopAll();
  Frames(20);
  EXPECT_EQ(done, 10);
  // From 30 towards 0, two frames of out-quad cover 36 percent and leave about 19.2. The 20 frames
  // after StopAll would have finished the move had it still been running.
  EXPECT_GT(t->Position().x, 0);
  EXPECT_LT(u->LocalScale().x, 2);
}

TEST_F(TweenTest, TargetDestroyedStopsSilently) {
  int done = 0;
  Ref<Transform> ref = t;
  Tween tw = Tween::Move(t, {100, 0, 0}, 0.5).OnComplete([&] { ++done; });
  Frames(2);
  Destroy(t->GetGameObject());
  Frames(10);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(tw.IsRunning());
  EXPECT_EQ(done, 0);
}

TEST_F(TweenTest, ZeroDurationAppliesAtOnce) {
  int done = 0;
  Tween::Move(t, {5, 6, 7}, 0).OnComplete([&] { ++done; });
  // No frame has run yet, so the value must already be applied.
  EXPECT_EQ(t->Position(), (Vec3{5, 6, 7}));
  Frames(1);
  EXPECT_EQ(done, 1);
  // With a delay the end value waits for it.
  Tween::Move(t, {1, 1, 1}, 0).SetDelay(0.2);
  EXPECT_EQ(t->Position(), (Vec3{5, 6, 7}));
  Frames(2);
  EXPECT_EQ(t->Position(), (Vec3{1, 1, 1}));
}

TEST_F(TweenTest, DelayedTweenReadsItsStartWhenItStarts) {
  Tween::Move(t, {100, 0, 0}, 1).SetEase(Ease::Linear).SetDelay(0.3);
  Frames(2);
  EXPECT_FLOAT_EQ(t->Position().x, 0);
  t->SetPosition({50, 0, 0});
  Frames(1);  // delay over, starts from 50
  EXPECT_FLOAT_EQ(t->Position().x, 50);
  Frames(5);
  // Half of the way from 50 to 100. Had the start been read at creation, it would be half of 100,
  // or 50.
  EXPECT_NEAR(t->Position().x, 75, 1e-3);
}

TEST_F(TweenTest, UnscaledTweensRunAtTimeScaleZero) {
  Transform* u = CreateGameObject("U")->GetTransform();
  Time::SetTimeScale(0);
  Tween::Move(t, {10, 0, 0}, 0.5).SetUnscaled();
  Tween::Move(u, {10, 0, 0}, 0.5);
  Frames(5);
  EXPECT_FLOAT_EQ(t->Position().x, 10);
  EXPECT_FLOAT_EQ(u->Position().x, 0);
  // The time scale is shared state, so it is put back before leaving.
  Time::SetTimeScale(1);
}

TEST_F(TweenTest, ShakeRotationReturnsToItsStart) {
  t->SetLocalRotation(15);
  Tween::ShakeRotation(t, 0.5, {0, 0, 30}, 10, 90, true);
  float maxOffset = 0;
  for (int i = 0; i < 4; ++i) {
    world.Step(0.1);
    maxOffset = std::max(maxOffset, std::fabs(t->LocalRotation() - 15));
  }
  EXPECT_GT(maxOffset, 1);
  EXPECT_LE(maxOffset, 30);
  Frames(2);
  // Six frames are past the 0.5 s, so the rotation must be back at its start, with no leftover
  // offset.
  EXPECT_FLOAT_EQ(t->LocalRotation(), 15);
}

TEST_F(TweenTest, SeededShakesRepeat) {
  auto path = [&] {
    t->SetLocalRotation(0);
    Tween::ShakeRotation(t, 0.5, {0, 0, 30}, 10, 90, true);
    std::vector<float> out;
    // Five frames finish the 0.5 s shake, so none is left running into the next call.
    for (int i = 0; i < 5; ++i) {
      world.Step(0.1);
      out.push_back(t->LocalRotation());
    }
    return out;
  };
  Tween::SeedShakes(7);
  auto first = path();
  Tween::SeedShakes(7);
  EXPECT_EQ(path(), first);
  Tween::SeedShakes(8);
  EXPECT_NE(path(), first);
}

TEST_F(TweenTest, ColorAndFade) {
  auto* s = t->GetGameObject()->AddComponent<Swatch>();
  Tween::Tint(s, Color{0, 0, 0, 1}, 1).SetEase(Ease::Linear);
  Frames(5);
  EXPECT_NEAR(s->color.r, 0.5f, 1e-4);
  Frames(5);
  Tween::Fade(s, 0.0f, 0.4).SetEase(Ease::Linear);
  Frames(2);
  // White has alpha 1 and the tint kept it there, so half of the 0.4 s leaves 0.5.
  EXPECT_NEAR(s->color.a, 0.5f, 1e-4);
  EXPECT_FLOAT_EQ(s->color.r, 0);  // fading leaves the color alone
}

TEST_F(TweenTest, StartIsReadAtTheFirstStepNotAtCreation) {
  // A dialog made from a button's handler: its creator starts the grow-in at once, while the
  // dialog's own Start (the next frame) shrinks it to 0. The tween must grow it from 0.
  class Shrinker : public Behaviour {
   protected:
    void Start() override { GetTransform()->SetLocalScale(0.0f); }
  };
  class Opener : public Behaviour {
   public:
    Transform* opened = nullptr;

   protected:
    void Update() override {
      // Update runs each frame, but the dialog must be made just once.
      if (Time::FrameCount() != 2) return;
      GameObject* go = CreateGameObject("Dialog");
      go->AddComponent<Shrinker>();
      opened = go->GetTransform();
      Tween::Scale(opened, 1.0f, 1.0).SetEase(Ease::Linear);
    }
  };
  auto* opener = CreateGameObject("Opener")->AddComponent<Opener>();
  Frames(3);  // made in frame 2, shrunk and first stepped in frame 3
  ASSERT_NE(opener->opened, nullptr);
  // The first step, in frame 3, already counts 0.1 s since creation, a tenth of the way from 0 to
  // 1.
  EXPECT_NEAR(opener->opened->LocalScale().x, 0.1f, 1e-4);
  Frames(4);
  EXPECT_NEAR(opener->opened->LocalScale().x, 0.5f, 1e-4);
  Frames(6);
  EXPECT_FLOAT_EQ(opener->opened->LocalScale().x, 1.0f);

  // Made between frames and changed before the next one: starts from the changed value.
  t->SetLocalScale(2.0f);
  Tween::Scale(t, 4.0f, 1.0).SetEase(Ease::Linear);
  t->SetLocalScale(3.0f);
  Frames(5);
  // Half way from 3 to 4; a start read at creation, 2, would give 3.
  EXPECT_NEAR(t->LocalScale().x, 3.5f, 1e-4);
}
