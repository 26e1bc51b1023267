/*
 * Checks the random shuffles, the audio fades and the explosion force of the game's helpers. The
 * fades run as coroutines on a host behaviour and move on as the fixture steps frames of 0.1 s, so
 * their lengths are counted in frames.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/World.h"
#include "game/helpers/Extensions.h"
#include "game/helpers/RandomHelper.h"
#include "support/TempFiles.h"
#include "support/WorldFixture.h"

using namespace engine;
using Assets::Helpers::Extensions;
using Assets::Helpers::RandomHelper;

TEST(RandomHelper, TheTwoShufflesWalkInOppositeDirections) {
  // The generator is shared, so its state is put back at the end of the test.
  std::mt19937 saved = RandomHelper::Rng();
  std::array<int, 6> array{0, 1, 2, 3, 4, 5};
  std::vector<int> list{0, 1, 2, 3, 4, 5};
  RandomHelper::Rng().seed(42);
  RandomHelper::Randomize(array);
  // The same seed gives both shuffles the same draws; a different result can then only come from
  // how they walk.
  RandomHelper::Rng().seed(42);
  RandomHelper::Randomize(list);
  EXPECT_NE(std::vector<int>(array.begin(), array.end()), list);
  std::sort(array.begin(), array.end());
  std::sort(list.begin(), list.end());
  EXPECT_EQ(list, (std::vector<int>{0, 1, 2, 3, 4, 5}));  // a permutation, nothing lost

  // Fewer than two items: nothing drawn.
  RandomHelper::Rng().seed(7);
  std::mt19937 before = RandomHelper::Rng();
  std::vector<int> one{9};
  std::array<int, 0> none{};
  RandomHelper::Randomize(one);
  RandomHelper::Randomize(none);
  // Equal generator states prove that no number was drawn.
  EXPECT_TRUE(RandomHelper::Rng() == before);
  EXPECT_EQ(one, std::vector<int>{9});
  RandomHelper::Rng() = saved;
}

TEST(RandomHelper, EveryOrderCanComeOut) {
  std::map<std::vector<int>, int> seen;
  for (int i = 0; i < 600; ++i) {
    std::vector<int> v{0, 1, 2};
    RandomHelper::Randomize(v);
    ++seen[v];
  }
  EXPECT_EQ(seen.size(), 6u);
  // Six orders in 600 shuffles make about 100 each, so 50 leaves wide room for chance.
  for (auto& [order, n] : seen) EXPECT_GT(n, 50);
}

class FadeTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    Audio::Init(false);
    // Ten seconds, so the clip never runs out by itself during a fade.
    testsupport::WriteWav(dir / "tone.wav", 10);
    source = host->GetGameObject()->AddComponent<AudioSource>();
    source->clip = AudioClip::LoadFile(dir / "tone.wav");
  }
  testsupport::TempDir dir;
  class Host : public Behaviour {};
  // Member initialisers run after the base class is constructed, so the fixture's world is already
  // there.
  Host* host = CreateGameObject("Host")->AddComponent<Host>();
  AudioSource* source = nullptr;
};

TEST_F(FadeTest, FadeInLastsFiveTimesItsFadeTime) {
  source->volume = 0.7f;
  host->StartCoroutine(Extensions::FadeIn(source, 0.2f));
  // The fade's first part runs inside StartCoroutine, before any frame.
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_FLOAT_EQ(source->volume, 0);
  Frames(9);  // 0.9 s: not there yet (0.1 a frame)
  EXPECT_LT(source->volume, 1);
  EXPECT_EQ(host->RunningCoroutines(), 1u);
  // Eleven frames make 1.1 s, past the 5 x 0.2 = 1 s. The volume ends at 1, not at the 0.7 it had
  // before.
  Frames(2);
  EXPECT_FLOAT_EQ(source->volume, 1);
  EXPECT_EQ(host->RunningCoroutines(), 0u);
}

TEST_F(FadeTest, FadeOutStopsAndRestoresTheVolume) {
  source->volume = 0.6f;
  source->Play();
  host->StartCoroutine(Extensions::FadeOut(source, 0.5f));
  Frames(3);
  EXPECT_TRUE(source->IsPlaying());
  // 0.7 s in all, past the 0.5 s fade.
  Frames(4);
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_FALSE(source->IsPaused());
  EXPECT_FLOAT_EQ(source->volume, 0.6f);

  // A silent source stops at once.
  source->volume = 0;
  source->Play();
  host->StartCoroutine(Extensions::FadeOut(source, 0.5f));
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_FLOAT_EQ(source->volume, 0);
}

TEST(ExplosionForce, WearsOffWithDistanceAndUpliftStays) {
  World world;
  auto* body = CreateGameObject("Body")->AddComponent<Rigidbody2D>();
  body->GetTransform()->SetPosition({30, 40, 0});
  Extensions::AddExplosionForce(body, 100, {0, 0, 0}, 100);  // distance 50: half strength
  // The direction is (30, 40) / 50 = (0.6, 0.8) and the strength 100 * (1 - 50 / 100) = 50.
  EXPECT_NEAR(body->PendingForce().x, 0.6f * 50, 1e-3);
  EXPECT_NEAR(body->PendingForce().y, 0.8f * 50, 1e-3);

  auto* center = CreateGameObject("Center")->AddComponent<Rigidbody2D>();
  Extensions::AddExplosionForce(center, 100, {0, 0, 0}, 100);
  // At the centre there is no direction to push in, so the force is zero and not a division by
  // zero.
  EXPECT_EQ(center->PendingForce(), (Vec2{0, 0}));

  auto* far = CreateGameObject("Far")->AddComponent<Rigidbody2D>();
  far->GetTransform()->SetPosition({0, 0, 150});  // z counts too
  Extensions::AddExplosionForce(far, 100, {0, 0, 0}, 100, 20);
  EXPECT_NEAR(far->PendingForce().x, 0, 1e-4);
  // At distance 150 the push itself has worn off, but the uplift of 20 still gives 100 * (1 - 0.2)
  // = 80 upwards.
  EXPECT_NEAR(far->PendingForce().y, 100 * (1 - 20.0f / 100), 1e-3);
}
