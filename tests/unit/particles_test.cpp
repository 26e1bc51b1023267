/*
 * Checks the particle system in two ways: by stepping a world and reading particle counts, ages,
 * positions and velocities back, and by drawing frames headlessly and sampling pixels. The
 * counting tests configure a system after it is added and before the first frame, because playback
 * begins with the frames. Emit is the exception: it makes particles at once, so shapes and start
 * values can be read with no time elapsed. The drawing tests step the world first and render
 * afterwards, then look at the picture. Time scale and the seed for new systems are static
 * settings, not held by one system.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Picture.h"
#include "engine/core/World.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "support/WorldFixture.h"

using namespace engine;
using testsupport::WorldTest;

namespace {

// System() turns off the random and continuous parts, so a test switches on just what it measures;
// the ten-second lifetime keeps particles alive through the short runs. Run rounds its step count
// because 0.3 / 0.1 lands just under 3 in doubles, and truncating would lose a frame.
class ParticlesTest : public WorldTest {
 protected:
  // A quiet system: nothing emitted over time, long-lived still particles, one cycle.
  ParticleSystem* System(Vec3 at = {}) {
    GameObject* go = CreateGameObject("fx");
    go->GetTransform()->SetPosition(at);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->emission.rateOverTime = 0;
    ps->startLifetime = 10;
    ps->startSpeed = 0;
    ps->loop = false;
    // A fixed seed makes the statistical bounds below give the same result on each run.
    ps->Seed(7);
    return ps;
  }
  // Steps until `seconds` of frames have run.
  void Run(double seconds, double dt = 0.1) { Frames(int(std::lround(seconds / dt)), dt); }
};

TEST_F(ParticlesTest, BurstGivesThatManyAndTheyDieAfterTheirLifetime) {
  for (int count : {1, 30, 500}) {
    SCOPED_TRACE(count);
    ParticleSystem* ps = System();
    ps->startLifetime = 1;
    // The cycle has to be over as well as the particles gone before IsPlaying turns false, so it
    // is cut to the particles' one second. By the last check more than 1.1 s have run.
    ps->duration = 1;
    ps->emission.bursts = {{0, count}};
    Frames(1);
    EXPECT_EQ(ps->ParticleCount(), count);
    EXPECT_TRUE(ps->IsPlaying());
    Run(0.8);
    EXPECT_EQ(ps->ParticleCount(), count);  // 0.8 s old
    Run(0.3);
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_FALSE(ps->IsPlaying());  // one cycle, emission over, nothing alive
    Destroy(ps->GetGameObject());
  }
}

TEST_F(ParticlesTest, LifetimeRangeSpreadsDeaths) {
  ParticleSystem* ps = System();
  ps->startLifetime = {0.5f, 1.5f};
  ps->emission.bursts = {{0, 400}};
  Frames(1);
  for (int i = 0; i < ps->ParticleCount(); ++i) {
    EXPECT_GE(ps->GetParticle(i).lifetime, 0.5f);
    EXPECT_LE(ps->GetParticle(i).lifetime, 1.5f);
  }
  Run(1.0);
  // Lifetimes spread evenly over 0.5 to 1.5 s leave about 200 of 400 after one second. The bounds
  // are wide enough for chance, yet fail if all particles shared either end of the range. A
  // further 0.6 s passes the longest lifetime.
  EXPECT_GT(ps->ParticleCount(), 100);  // about half are left
  EXPECT_LT(ps->ParticleCount(), 300);
  Run(0.6);
  EXPECT_EQ(ps->ParticleCount(), 0);
}

TEST_F(ParticlesTest, RateOverTimeEmitsAboutRatePerSecond) {
  struct Case {
    float rate;
    double dt;
  };
  // Most of these rates give a fraction of a particle per frame, which must carry over to the
  // next. Rate 7 at 0.25 s is 1.75 a frame: dropping the fraction would give 4 after four frames,
  // and rate 50 at 1/60 s would never emit. Nothing dies within the second, so the live count is
  // the emitted count.
  for (Case c : {Case{10, 0.1}, Case{50, 1 / 60.0}, Case{200, 1 / 60.0}, Case{7, 0.25}}) {
    SCOPED_TRACE("rate " + std::to_string(c.rate) + " dt " + std::to_string(c.dt));
    ParticleSystem* ps = System();
    ps->emission.rateOverTime = c.rate;
    Run(1.0, c.dt);
    EXPECT_NEAR(ps->ParticleCount(), c.rate, 1.0);
    Destroy(ps->GetGameObject());
  }
}

TEST_F(ParticlesTest, LoopingRepeatsBurstsEachCycle) {
  ParticleSystem* ps = System();
  ps->loop = true;
  ps->duration = 0.5f;
  ps->emission.bursts = {{0, 5}, {0.25f, 1}};
  Run(1.2);  // cycles start at 0, 0.5, 1.0
  // The third cycle's second burst is due at 1.25 s, just after the run ends, so the sum stops at
  // 17.
  EXPECT_EQ(ps->ParticleCount(), 5 + 1 + 5 + 1 + 5);
  EXPECT_TRUE(ps->IsEmitting());
  EXPECT_LT(ps->PlaybackTime(), 0.5f);
}

TEST_F(ParticlesTest, OneCycleStopsEmittingAtItsDuration) {
  ParticleSystem* ps = System();
  ps->duration = 0.5f;
  ps->emission.rateOverTime = 100;
  ps->emission.bursts = {{0.7f, 10}};  // past the end: never fires
  Run(2);
  // 100 per second for the half-second cycle gives 50; emission going on for the whole two seconds
  // would give 200.
  EXPECT_NEAR(ps->ParticleCount(), 50, 1);
  EXPECT_FALSE(ps->IsEmitting());
  EXPECT_TRUE(ps->IsPlaying());  // the particles live on
}

TEST_F(ParticlesTest, StopKeepsLiveParticlesUntilTheyDie) {
  ParticleSystem* ps = System();
  ps->loop = true;
  ps->startLifetime = 0.5f;
  ps->emission.rateOverTime = 100;
  Run(0.3);
  // About 30 are alive after 0.3 s at 100 per second, and none has reached its 0.5 s lifetime yet.
  int alive = ps->ParticleCount();
  ASSERT_GT(alive, 20);
  ps->Stop();
  EXPECT_FALSE(ps->IsEmitting());
  EXPECT_TRUE(ps->IsPlaying());
  Frames(1);
  EXPECT_GT(ps->ParticleCount(), 0);
  EXPECT_LE(ps->ParticleCount(), alive);  // none added after Stop
  // Even a particle born just before Stop is past its 0.5 s lifetime after this.
  Run(0.5);
  EXPECT_EQ(ps->ParticleCount(), 0);
  EXPECT_FALSE(ps->IsPlaying());

  ps->Play();  // a fresh cycle
  EXPECT_EQ(ps->PlaybackTime(), 0);
  Run(0.2);
  EXPECT_GT(ps->ParticleCount(), 10);
}

TEST_F(ParticlesTest, ClearRemovesParticlesButKeepsEmitting) {
  ParticleSystem* ps = System();
  ps->loop = true;
  ps->emission.rateOverTime = 100;
  Run(0.5);
  ps->Clear();
  EXPECT_EQ(ps->ParticleCount(), 0);
  Run(0.2);
  // 0.2 s at 100 per second gives 20 new ones; a Clear that removed nothing would leave about 70.
  EXPECT_NEAR(ps->ParticleCount(), 20, 1);
}

TEST_F(ParticlesTest, MaxParticlesIsNeverExceeded) {
  ParticleSystem* ps = System();
  ps->maxParticles = 20;
  ps->loop = true;
  // At 0.1 s a step this asks for 100 particles a frame on top of the burst, so rate, burst and
  // the direct Emit each run into the cap of 20.
  ps->emission.rateOverTime = 1000;
  ps->emission.bursts = {{0, 100}};
  Frames(1);
  EXPECT_EQ(ps->ParticleCount(), 20);
  Run(1);
  EXPECT_EQ(ps->ParticleCount(), 20);
  ps->Emit(50);
  EXPECT_EQ(ps->ParticleCount(), 20);
  ps->maxParticles = 0;
  // The 20 live particles go first, so the zero at the end shows that a cap of 0 holds back both
  // Emit and the rate, which is still looping.
  ps->Clear();
  ps->Emit(5);
  Frames(1);
  EXPECT_EQ(ps->ParticleCount(), 0);
}

TEST_F(ParticlesTest, PlayOnAwakeOffWaitsForPlay) {
  ParticleSystem* ps = System();
  ps->playOnAwake = false;  // set after AddComponent, before the first frame
  ps->emission.bursts = {{0, 12}};
  Run(1);
  EXPECT_EQ(ps->ParticleCount(), 0);
  EXPECT_FALSE(ps->IsPlaying());
  ps->Play();
  EXPECT_TRUE(ps->IsPlaying());
  // The burst at time 0 fires in the first frame after Play, not during the second spent waiting.
  Frames(1);
  EXPECT_EQ(ps->ParticleCount(), 12);
}

TEST_F(ParticlesTest, PlayOnAwakeInsideABuildAndStopBeforeTheFirstFrame) {
  ParticleSystem* built = nullptr;
  {
    BuildScope scope;
    built = CreateGameObject("built")->AddComponent<ParticleSystem>();
    // The flag is set after AddComponent but inside the scope, so it must not be read as early as
    // AddComponent. A system that started anyway would hold about 50 particles after the half
    // second.
    built->playOnAwake = false;
    built->emission.rateOverTime = 100;
  }
  ParticleSystem* stopped = System();
  stopped->emission.rateOverTime = 100;
  stopped->Stop();  // the script's word beats playOnAwake
  ParticleSystem* autoPlayed = System();
  autoPlayed->emission.rateOverTime = 100;
  Run(0.5);
  EXPECT_EQ(built->ParticleCount(), 0);
  EXPECT_EQ(stopped->ParticleCount(), 0);
  EXPECT_NEAR(autoPlayed->ParticleCount(), 50, 1);
}

TEST_F(ParticlesTest, DeactivatingClearsAndReactivatingReplays) {
  ParticleSystem* ps = System();
  ps->emission.bursts = {{0, 8}};
  Frames(1);
  ASSERT_EQ(ps->ParticleCount(), 8);
  ps->GetGameObject()->SetActive(false);
  // No frame runs between SetActive and this check: the particles must go at once, not at the next
  // step.
  EXPECT_EQ(ps->ParticleCount(), 0);
  EXPECT_FALSE(ps->IsPlaying());
  ps->GetGameObject()->SetActive(true);
  Frames(1);
  // Exactly 8 means the burst fired again from a fresh cycle, with nothing kept from the first.
  EXPECT_EQ(ps->ParticleCount(), 8);
}

TEST_F(ParticlesTest, FrozenAtTimeScaleZero) {
  ParticleSystem* ps = System();
  ps->loop = true;
  ps->startSpeed = 100;
  ps->emission.rateOverTime = 50;
  Run(0.2);
  int count = ps->ParticleCount();
  ParticleSystem::ParticleView before = ps->GetParticle(0);
  Time::SetTimeScale(0);
  // Ten frames still run here; unscaled, they would add 50 particles and age the existing ones by
  // a second.
  Run(1);
  EXPECT_EQ(ps->ParticleCount(), count);
  EXPECT_EQ(ps->GetParticle(0).age, before.age);
  EXPECT_EQ(ps->GetParticle(0).position, before.position);
}

TEST_F(ParticlesTest, SpeedAndGravityMoveParticles) {
  ParticleSystem* ps = System();
  ps->startSpeed = 200;
  ps->shape.spread = 0;  // straight up
  ps->shape.radius = 0;
  ps->gravityModifier = 0.5f;
  ps->emission.bursts = {{0, 1}};
  Frames(1);  // born this frame, at rest in time
  ASSERT_EQ(ps->ParticleCount(), 1);
  // Velocity changes before position in each step, so ten steps of 0.1 s fall by 490.5 * 0.01 * 55
  // = 269.8, which puts y at 200 - 269.8 = -69.8. The continuous formula would give -45.3, far
  // outside the tolerance. The frame of birth must not move the particle, or there would be eleven
  // steps.
  Frames(10, 0.1);
  ParticleSystem::ParticleView p = ps->GetParticle(0);
  float g = -981 * 0.5f;
  EXPECT_NEAR(p.velocity.x, 0, 1e-3f);
  EXPECT_NEAR(p.velocity.y, 200 + g * 1.0f, 1e-2f);
  // Semi-implicit steps: 200 * t + g * dt^2 * n(n+1)/2.
  EXPECT_NEAR(p.position.y, 200 * 1.0f + g * 0.01f * 55, 1e-2f);
  EXPECT_NEAR(p.position.x, 0, 1e-3f);
}

TEST_F(ParticlesTest, ShapesAimAndPlaceParticles) {
  ParticleSystem* cone = System();
  cone->startSpeed = {50, 150};
  // The spread is the full angle of the fan, centred on straight up (90 degrees), so 60 allows
  // headings from 60 to 120.
  cone->shape.spread = 60;
  cone->shape.radius = 20;
  cone->Emit(300);
  for (int i = 0; i < cone->ParticleCount(); ++i) {
    auto p = cone->GetParticle(i);
    float heading = std::atan2(p.velocity.y, p.velocity.x) * kRad2Deg;
    EXPECT_GE(heading, 60 - 1e-3f);
    EXPECT_LE(heading, 120 + 1e-3f);
    EXPECT_GE(p.velocity.Length(), 50 - 1e-3f);
    EXPECT_LE(p.velocity.Length(), 150 + 1e-3f);
    EXPECT_LE(p.position.Length(), 20 + 1e-3f);
  }

  ParticleSystem* circle = System();
  circle->shape.type = ParticleShapeType::Circle;
  circle->shape.radius = 30;
  circle->startSpeed = 10;
  circle->Emit(300);
  int left = 0, down = 0;
  for (int i = 0; i < circle->ParticleCount(); ++i) {
    auto p = circle->GetParticle(i);
    // Outward from the centre.
    EXPECT_GT(p.velocity.x * p.position.x + p.velocity.y * p.position.y, -1e-3f);
    left += p.velocity.x < 0;
    down += p.velocity.y < 0;
  }
  // About 150 of the 300 should head left and as many down; 90 leaves room for chance.
  EXPECT_GT(left, 90);  // every direction, not a fan
  EXPECT_GT(down, 90);

  ParticleSystem* box = System();
  box->shape.type = ParticleShapeType::Box;
  box->shape.boxSize = {200, 40};
  box->Emit(300);
  float minX = 1e9f, maxX = -1e9f;
  for (int i = 0; i < box->ParticleCount(); ++i) {
    auto p = box->GetParticle(i);
    EXPECT_LE(std::fabs(p.position.x), 100);
    EXPECT_LE(std::fabs(p.position.y), 20);
    minX = std::min(minX, p.position.x);
    maxX = std::max(maxX, p.position.x);
  }
  // The strip from -100 to -80 is a tenth of the width, so about 30 of 300 evenly placed particles
  // fall in it. This catches a box filled only near its middle.
  EXPECT_LT(minX, -80);
  EXPECT_GT(maxX, 80);
}

TEST_F(ParticlesTest, WorldSpaceParticlesAreBornAtTheEmitterAndStayBehind) {
  ParticleSystem* ps = System({300, 200, 0});
  ps->simulationSpace = ParticleSpace::World;
  ps->GetTransform()->SetRotation(90);  // up turns to the left
  ps->shape.spread = 0;
  ps->shape.radius = 0;
  ps->startSpeed = 100;
  ps->Emit(1);
  auto p = ps->GetParticle(0);
  EXPECT_NEAR(p.position.x, 300, 1e-3f);
  EXPECT_NEAR(p.position.y, 200, 1e-3f);
  EXPECT_NEAR(p.velocity.x, -100, 1e-3f);
  EXPECT_NEAR(p.velocity.y, 0, 1e-3f);
  // The emitter moves away after the birth. The particle goes on from 300 at -100 per second,
  // reaching 290 after 0.1 s; one that followed its emitter would be near -10.
  ps->GetTransform()->SetPosition({0, 0, 0});
  Frames(1, 0.1);
  EXPECT_NEAR(ps->GetParticle(0).position.x, 290, 1e-3f);

  ParticleSystem* local = System({300, 200, 0});
  local->shape.radius = 0;
  local->Emit(1);
  EXPECT_EQ(local->GetParticle(0).position, (Vec2{0, 0}));  // local coordinates
}

TEST_F(ParticlesTest, StartValuesComeFromTheirRanges) {
  ParticleSystem* ps = System();
  Color red{1, 0, 0, 1}, blue{0, 0, 1, 0.5f};
  ps->startColor = {red, blue};
  ps->startSize = {10, 20};
  ps->Emit(200);
  int reds = 0, blues = 0;
  for (int i = 0; i < ps->ParticleCount(); ++i) {
    auto p = ps->GetParticle(i);
    reds += p.color == red;
    blues += p.color == blue;
    EXPECT_GE(p.size, 10);
    EXPECT_LE(p.size, 20);
  }
  // Each particle takes one of the two colors exactly, never a blend, so the two counts add up to
  // all 200.
  EXPECT_EQ(reds + blues, 200);
  EXPECT_GT(reds, 60);
  EXPECT_GT(blues, 60);
}

TEST_F(ParticlesTest, SameSeedSameParticles) {
  ParticleSystem* a = System();
  ParticleSystem* b = System();
  for (ParticleSystem* ps : {a, b}) {
    ps->startSpeed = {0, 100};
    ps->shape.spread = 180;
    // This replaces the seed from System() and comes right before Emit, so no other random draw
    // gets in between.
    ps->Seed(42);
    ps->Emit(10);
  }
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a->GetParticle(i).velocity, b->GetParticle(i).velocity);
}

// ---- drawing ------------------------------------------------------------------------------

struct Rgba {
  int r, g, b, a;
};

// Alpha is not compared. The tolerance absorbs rounding and blending, and `where` names the
// sampled spot in a failure.
void ExpectColor(Rgba got, int r, int g, int b, int tolerance, const std::string& where) {
  EXPECT_NEAR(got.r, r, tolerance) << where;
  EXPECT_NEAR(got.g, g, tolerance) << where;
  EXPECT_NEAR(got.b, b, tolerance) << where;
}

// The renderer outlives the world, so textures go before their SDL renderer.
class ParticlesDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(renderer.Ok());
    auto* camera = CreateGameObject("camera")->AddComponent<Camera>();
    camera->backgroundColor = Color::White();
  }
  // Particle units at this size: 0.1 pixel per world unit.
  ParticleSystem* StillDot(Vec3 at, Color color, float size = 300) {
    GameObject* go = CreateGameObject("fx");
    go->GetTransform()->SetPosition(at);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->emission.rateOverTime = 0;
    // With one particle, no speed and no radius, the dot sits exactly on its object, so pixel
    // positions can be worked out without a seed.
    ps->emission.bursts = {{0, 1}};
    ps->loop = false;
    ps->startSpeed = 0;
    ps->startSize = size;
    ps->startLifetime = 10;
    ps->shape.radius = 0;
    ps->startColor = color;
    return ps;
  }
  static Rgba PixelAt(const Picture& picture, int x, int y) {
    // Rows are found through the pitch, which may be larger than width * 4. Row 0 is the top, so a
    // point higher in the world has a smaller y here. The coordinates must lie inside the picture.
    const uint8_t* p = picture.Pixels() + y * picture.Pitch() + x * 4;
    return {p[0], p[1], p[2], p[3]};
  }
  // The step comes before the drawing, so a system made just before the call has already fired its
  // burst when the frame is rendered.
  std::shared_ptr<Picture> Frame() {
    world.Step(0.02);
    renderer.RenderFrame();
    return renderer.ReadPixels();
  }

  // Members are destroyed in reverse order, so the renderer has to stay declared above the world.
  // At 125 pixels high, a 300-unit dot is about 30 pixels across.
  Renderer renderer{Renderer::Options{.headless = true, .width = 221, .height = 125}};
  World world;
};

TEST_F(ParticlesDrawTest, ParticlesShowInTheirStartColor) {
  StillDot({0, 0, 0}, {1, 0, 0, 1});
  StillDot({600, 300, 0}, {0, 0, 1, 1});  // 60 px right, 30 px up of the centre
  auto picture = Frame();
  ASSERT_TRUE(picture);
  int cx = picture->Width() / 2, cy = picture->Height() / 2;
  Rgba centre = PixelAt(*picture, cx, cy);
  ExpectColor(centre, 255, 0, 0, 8, "red dot centre");
  Rgba blue = PixelAt(*picture, cx + 60, cy - 30);
  ExpectColor(blue, 0, 0, 255, 8, "blue dot centre");
  Rgba rim = PixelAt(*picture, cx + 14, cy);  // near the edge of a 30 px soft dot
  // A solid red pixel has no green, so green here is the white background showing through 14
  // pixels out from the centre of a 15-pixel radius.
  EXPECT_GT(rim.g, 30) << "the dot is soft, not a square";
  Rgba empty = PixelAt(*picture, 10, 10);
  ExpectColor(empty, 255, 255, 255, 2, "background");
}

TEST_F(ParticlesDrawTest, SpriteTextureAndFadeOverLifetime) {
  auto green = Picture::Create(8, 8, Color{0, 1, 0, 1});
  ASSERT_TRUE(green);
  auto texture = renderer.CreateTexture(*green);
  ASSERT_TRUE(texture);
  ParticleSystem* sprite = StillDot({-600, 0, 0}, Color::White());
  sprite->sprite = Sprite::FromTexture(texture);

  ParticleSystem* fading = StillDot({600, 0, 0}, {1, 0, 0, 1});
  fading->startLifetime = 1;
  fading->colorOverLifetime.enabled = true;  // white to clear
  Frame();
  // The particle is born in the first Frame at age 0. These 24 steps and the one in the next Frame
  // make 25 * 0.02 = 0.5 s of its one-second life, so red at half alpha over white gives 255, 128,
  // 128.
  for (int i = 0; i < 24; ++i) world.Step(0.02);  // about half-way through its life
  auto picture = Frame();
  ASSERT_TRUE(picture);
  int cx = picture->Width() / 2, cy = picture->Height() / 2;
  Rgba square = PixelAt(*picture, cx - 60, cy);
  ExpectColor(square, 0, 255, 0, 8, "sprite particle");
  // 13 pixels along both axes is about 18 from the centre, outside the round default dot's radius
  // of 15.
  Rgba corner = PixelAt(*picture, cx - 60 + 13, cy + 13);  // a square sprite fills its corners
  ExpectColor(corner, 0, 255, 0, 8, "sprite corner");
  Rgba faded = PixelAt(*picture, cx + 60, cy);
  ExpectColor(faded, 255, 128, 128, 20, "half faded red on white");
}

TEST_F(ParticlesDrawTest, LocalParticlesFollowTheirObject) {
  ParticleSystem* ps = StillDot({0, 0, 0}, {0, 0, 0, 1});
  // This frame lets the dot be born at the origin, so that the move afterwards tests a live
  // particle and not just the place of birth.
  Frame();
  ps->GetTransform()->SetPosition({-800, 0, 0});
  auto picture = Frame();
  ASSERT_TRUE(picture);
  int cx = picture->Width() / 2, cy = picture->Height() / 2;
  EXPECT_LT(PixelAt(*picture, cx - 80, cy).r, 10);
  // The old place must be white again: the dot moved and left no copy behind.
  EXPECT_GT(PixelAt(*picture, cx, cy).r, 245);
}

}  // namespace

// A replayed run (--seed) makes the same particles: each new system's seed comes in turn from
// the run's seed, so two systems of one run still differ.
TEST_F(ParticlesTest, ARunSeedRepeatsEveryNewSystemsParticles) {
  auto run = [&] {
    std::vector<float> xs;
    for (int s = 0; s < 2; ++s) {
      // Built without System(), whose own Seed(7) would hide the seed handed out from the run.
      auto* ps = CreateGameObject("fx")->AddComponent<ParticleSystem>();
      ps->emission.rateOverTime = 0;
      ps->shape.type = ParticleShapeType::Box;
      ps->shape.boxSize = {100, 100};
      ps->Emit(4);
      for (int i = 0; i < ps->ParticleCount(); ++i) xs.push_back(ps->GetParticle(i).position.x);
    }
    return xs;
  };
  ParticleSystem::SeedNewSystems(11);
  auto first = run();
  // Seeding with the same number restarts the sequence, so the third and fourth systems repeat the
  // first and second, although those still exist.
  ParticleSystem::SeedNewSystems(11);
  auto again = run();
  ASSERT_EQ(first.size(), 8u);
  EXPECT_EQ(first, again);
  // The first four values belong to one system and the last four to the other; equal halves would
  // mean both got the same seed.
  EXPECT_NE(std::vector<float>(first.begin(), first.begin() + 4), std::vector<float>(first.begin() + 4, first.end()));
  ParticleSystem::SeedNewSystems(12);
  EXPECT_NE(run(), first);
}
