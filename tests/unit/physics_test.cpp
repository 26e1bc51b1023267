/*
 * Drives the 2D physics step, the hook that runs it from a World, and box collider queries, and
 * compares the results with hand-computed values. Most body tests bypass world time by calling
 * Physics2D::Step with their own step length, so a result depends on the step count and dt alone.
 * The hook tests instead advance the World and read the number of fixed steps back from a falling
 * body's velocity. Gravity is one static setting shared by all bodies, so the physics fixture puts
 * it back after each test. The collider tests build boxes from a local transform, size and offset,
 * then ask both the box itself and the global point query.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Physics2D.h"
#include "support/WorldFixture.h"

using namespace engine;
using testsupport::LogWatch;
using testsupport::WorldTest;

namespace {

class Physics2DTest : public WorldTest {
 protected:
  // Several tests change the static gravity. Without this reset the next test would start from
  // their value, and StepsTaken, which divides by the default -981, would miscount.
  void TearDown() override { Physics2D::SetGravity(Physics2D::kDefaultGravity); }

  // The position is set after the parent, and in world space, so a child body starts at the given
  // point whatever its parent's transform is.
  Rigidbody2D* Body(Vec3 at = {}, Transform* parent = nullptr) {
    GameObject* go = CreateGameObject("body", parent);
    go->GetTransform()->SetPosition(at);
    return go->AddComponent<Rigidbody2D>();
  }
  // Runs the step directly, without world frames, so neither the time scale nor leftover frame
  // time affects the count.
  static void Steps(int n, float dt) {
    for (int i = 0; i < n; ++i) Physics2D::Step(dt);
  }
};

// y after n semi-implicit steps from rest: sum over k of (k * g * dt) * dt.
float FallDistance(float g, float dt, int n) { return g * dt * dt * n * (n + 1) / 2.0f; }

TEST_F(Physics2DTest, FreeFallMatchesSemiImplicitEuler) {
  struct Case {
    float gravityScale;
    float dt;
    int steps;
  };
  // Case 2 tells the integration orders apart: 981 * 0.02 * 0.02 * 50 * 51 / 2 is a fall of
  // 500.31, while moving before updating the velocity would use 49 * 50 / 2 and fall 480.69.
  for (Case c : {Case{1, 0.02f, 1}, Case{1, 0.02f, 50}, Case{0.5f, 0.01f, 30}, Case{2, 0.05f, 7}}) {
    SCOPED_TRACE("scale " + std::to_string(c.gravityScale) + " steps " + std::to_string(c.steps));
    Rigidbody2D* body = Body({10, 500, 3});
    body->gravityScale = c.gravityScale;
    Steps(c.steps, c.dt);
    float g = -981 * c.gravityScale;
    EXPECT_NEAR(body->velocity.y, g * c.dt * c.steps, 1e-2f);
    EXPECT_NEAR(body->Position().y, 500 + FallDistance(g, c.dt, c.steps), 1e-2f);
    EXPECT_FLOAT_EQ(body->Position().x, 10);
    EXPECT_FLOAT_EQ(body->GetTransform()->Position().z, 3);  // depth is never touched
    // Destroy only marks the object. The frame that follows frees it, and its zero length adds no
    // fixed step.
    Destroy(body->GetGameObject());
    Frames(1, 0);
  }
}

TEST_F(Physics2DTest, CustomGravityAndSidewaysVelocity) {
  Physics2D::SetGravity({100, 0});
  Rigidbody2D* body = Body();
  body->velocity = {0, 50};
  Steps(10, 0.1f);
  // Gravity acts along x here: 100 * 0.01 * 55 = 55. Along y nothing accelerates the body, so it
  // covers 50 units in the one second.
  EXPECT_NEAR(body->Position().x, FallDistance(100, 0.1f, 10), 1e-3f);
  EXPECT_NEAR(body->Position().y, 50, 1e-3f);
}

// Gravity has to act in world space. Under this parent a world fall of d is a local move of d / 2
// along negative x. Adding the fall to the local position instead would push the body sideways by
// 2d, about 165 units here, and leave its height alone.
TEST_F(Physics2DTest, MovesWorldPositionOfAChildUnderATurnedScaledParent) {
  GameObject* parent = CreateGameObject("parent");
  parent->GetTransform()->SetPosition({100, 0, 0});
  parent->GetTransform()->SetLocalRotation(90);
  parent->GetTransform()->SetLocalScale(2);
  Rigidbody2D* body = Body({100, 300, 0}, parent->GetTransform());
  Steps(20, 0.02f);
  EXPECT_NEAR(body->Position().x, 100, 1e-2f);
  EXPECT_NEAR(body->Position().y, 300 + FallDistance(-981, 0.02f, 20), 1e-2f);
}

// Each step multiplies the velocity by 1 / (1 + drag * dt), a factor that stays positive however
// large the drag is.
TEST_F(Physics2DTest, DragDampsVelocityByTheImplicitFactor) {
  Physics2D::SetGravity({0, 0});
  std::vector<std::pair<float, Rigidbody2D*>> bodies;
  for (float drag : {0.0f, 0.5f, 2.0f, 10.0f}) {
    Rigidbody2D* b = Body();
    b->drag = drag;
    b->velocity = {100, 0};
    bodies.push_back({drag, b});
  }
  Steps(25, 0.02f);
  // Starts above any distance reached here, so the first body passes. The comparison needs the
  // drags listed in rising order.
  float previousX = 1e9f;
  for (auto [drag, b] : bodies) {
    SCOPED_TRACE("drag " + std::to_string(drag));
    // With drag 10 the factor is 1 / 1.2, which leaves about 1.05 after 25 steps. The explicit
    // form 1 - drag * dt would leave about 0.38, well outside the tolerance.
    EXPECT_NEAR(b->velocity.x, 100 * std::pow(1 / (1 + drag * 0.02f), 25.0f), 1e-2f);
    EXPECT_LT(b->Position().x, previousX);  // more drag, less travel
    previousX = b->Position().x;
  }
  EXPECT_NEAR(bodies[0].second->Position().x, 50, 1e-3f);
}

TEST_F(Physics2DTest, ForceActsOverOneStepImpulseAtOnce) {
  Physics2D::SetGravity({0, 0});
  Rigidbody2D* pushed = Body();
  Rigidbody2D* kicked = Body();
  // A mass other than 1 shows that both modes divide by it: the impulse gives 100 / 2 = 50 at
  // once, the summed force gives 200 / 2 = 100 per second squared.
  pushed->mass = kicked->mass = 2;
  pushed->AddForce({100, 0});
  pushed->AddForce({100, 0}, ForceMode2D::Force);  // forces add up until the step
  kicked->AddForce({100, 0}, ForceMode2D::Impulse);
  // AddForce in Force mode only collects. The velocity stays zero until the next step, whose dt
  // decides how much the force adds.
  EXPECT_EQ(pushed->velocity, (Vec2{0, 0}));
  EXPECT_EQ(pushed->PendingForce(), (Vec2{200, 0}));
  EXPECT_FLOAT_EQ(kicked->velocity.x, 50);

  Physics2D::Step(0.1f);
  EXPECT_NEAR(pushed->velocity.x, 200 / 2 * 0.1f, 1e-4f);
  // The new velocity of 10 already moves the body in this same step: 10 * 0.1 = 1.
  EXPECT_NEAR(pushed->Position().x, 1, 1e-4f);
  EXPECT_NEAR(kicked->Position().x, 5, 1e-4f);
  EXPECT_EQ(pushed->PendingForce(), (Vec2{0, 0}));

  // If the step did not clear the pending force, the velocity would now be 20 and the position 3.
  Physics2D::Step(0.1f);  // the force was used up: the body coasts
  EXPECT_NEAR(pushed->velocity.x, 10, 1e-4f);
  EXPECT_NEAR(pushed->Position().x, 2, 1e-4f);
}

// Rotation follows the same scheme as movement, with torque divided by the mass. Gravity stays on
// because it has no effect on the angles checked here.
TEST_F(Physics2DTest, TorqueAndAngularDragTurnTheBody) {
  Rigidbody2D* spun = Body();
  spun->angularDrag = 0;
  spun->angularVelocity = 90;
  Rigidbody2D* torqued = Body();
  torqued->angularDrag = 0;
  torqued->mass = 4;
  torqued->AddTorque(400);  // 100 deg/s^2 for one step
  Rigidbody2D* damped = Body();
  damped->angularVelocity = 90;
  damped->angularDrag = 1;
  Steps(50, 0.02f);
  EXPECT_NEAR(spun->Rotation(), 90, 1e-2f);
  // 400 / 4 gives 100 degrees per second squared, and one step of 0.02 turns that into 2. With no
  // angular drag the other 49 steps leave it unchanged.
  EXPECT_NEAR(torqued->angularVelocity, 2, 1e-4f);
  // About 33.4 degrees per second remain after one second.
  EXPECT_NEAR(damped->angularVelocity, 90 * std::pow(1 / 1.02f, 50.0f), 1e-2f);
  EXPECT_LT(damped->Rotation(), 90);
}

// Forces and impulses on these two body types are dropped, not stored: after 30 steps both are
// exactly where they began.
TEST_F(Physics2DTest, KinematicAndStaticIgnoreGravityAndForces) {
  Rigidbody2D* kinematic = Body({5, 5, 0});
  kinematic->bodyType = RigidbodyType2D::Kinematic;
  Rigidbody2D* fixed = Body({7, 7, 0});
  fixed->bodyType = RigidbodyType2D::Static;
  kinematic->AddForce({1000, 1000});
  kinematic->AddForce({1000, 1000}, ForceMode2D::Impulse);
  fixed->AddForce({1000, 1000}, ForceMode2D::Impulse);
  Steps(30, 0.02f);
  EXPECT_EQ(kinematic->Position(), (Vec2{5, 5}));
  EXPECT_EQ(fixed->Position(), (Vec2{7, 7}));
  EXPECT_EQ(kinematic->velocity, (Vec2{0, 0}));

  // A kinematic body glides at the velocity it is given; a static one never does.
  kinematic->velocity = fixed->velocity = {100, 0};
  // The kinematic body covers 100 * 1 second from x = 5. The static one keeps its place although
  // its velocity field holds the same value.
  Steps(10, 0.1f);
  EXPECT_NEAR(kinematic->Position().x, 105, 1e-3f);
  EXPECT_FLOAT_EQ(kinematic->Position().y, 5);
  EXPECT_EQ(fixed->Position(), (Vec2{7, 7}));
}

// A move is a request carried out by the next step, and it works on static bodies too, which a
// velocity cannot shift.
TEST_F(Physics2DTest, MovePositionAndRotationApplyAtTheNextStep) {
  Rigidbody2D* fixed = Body();
  fixed->bodyType = RigidbodyType2D::Static;
  Rigidbody2D* falling = Body();
  fixed->MovePosition({40, 60});
  fixed->MoveRotation(30);
  falling->MovePosition({-10, 0});
  EXPECT_EQ(fixed->Position(), (Vec2{0, 0}));
  Physics2D::Step(0.02f);
  EXPECT_EQ(fixed->Position(), (Vec2{40, 60}));
  EXPECT_FLOAT_EQ(fixed->Rotation(), 30);
  // The match is exact, so the step that performs the move does not add the velocity's own
  // displacement on top of the target.
  EXPECT_EQ(falling->Position(), (Vec2{-10, 0}));
  EXPECT_LT(falling->velocity.y, 0);  // gravity still counted during the move
  // The target no longer holds the falling body: it now drops with the velocity gathered over both
  // steps.
  Physics2D::Step(0.02f);
  EXPECT_EQ(fixed->Position(), (Vec2{40, 60}));
  EXPECT_LT(falling->Position().y, 0);
}

TEST_F(Physics2DTest, DisabledBodiesAndInactiveObjectsStayPut) {
  Rigidbody2D* off = Body();
  off->SetEnabled(false);
  GameObject* parent = CreateGameObject("parent");
  Rigidbody2D* hidden = Body({}, parent->GetTransform());
  // The child's own active flag is untouched. It is left out of the step because an ancestor is
  // inactive.
  parent->SetActive(false);
  Steps(10, 0.02f);
  EXPECT_EQ(off->Position(), (Vec2{0, 0}));
  EXPECT_EQ(hidden->Position(), (Vec2{0, 0}));
  // A skipped body does not gather speed either, so it would not jump when enabled again.
  EXPECT_EQ(off->velocity, (Vec2{0, 0}));
}

TEST_F(Physics2DTest, BadMassFallsBackToOneWithOneWarning) {
  LogWatch log;
  Physics2D::SetGravity({0, 0});
  Rigidbody2D* body = Body();
  // Dividing by this mass would give an infinite velocity. With 1 in its place the two impulses of
  // 10 add up to 20.
  body->mass = 0;
  body->AddForce({10, 0}, ForceMode2D::Impulse);
  body->AddForce({10, 0}, ForceMode2D::Impulse);
  Physics2D::Step(0.1f);
  EXPECT_FLOAT_EQ(body->velocity.x, 20);
  EXPECT_TRUE(std::isfinite(body->Position().x));
  // Two impulses and a step all meet the bad mass, yet the log gets a single line.
  EXPECT_EQ(log.Count("mass"), 1);
}

// A NaN accepted here would spread to the velocity and position of each falling body, so the call
// leaves the default in force and logs one line.
TEST_F(Physics2DTest, NonFiniteGravityIsRefused) {
  LogWatch log;
  Physics2D::SetGravity({NAN, 0});
  EXPECT_EQ(Physics2D::Gravity(), Physics2D::kDefaultGravity);
  EXPECT_EQ(log.lines.size(), 1u);
}

// ---- the fixed step hook ------------------------------------------------------------------

class Physics2DHookTest : public Physics2DTest {
 protected:
  // Fixed steps taken so far, read off a body falling from rest.
  int StepsTaken(const Rigidbody2D* body) const { return int(std::lround(body->velocity.y / (-981 * 0.02f))); }
};

// Checks the accumulator: scaled frame time is collected, whole fixed steps are taken from it, and
// the remainder waits for the next frame. Counting by velocity works because the body has default
// gravity and no drag.
TEST_F(Physics2DHookTest, RunsOncePerFixedStepOfScaledTime) {
  Time::SetFixedDeltaTime(0.02f);
  Physics2D::Attach(world);
  Rigidbody2D* body = Body();
  // 0.05 holds two steps of 0.02 and leaves 0.01.
  world.Step(0.05);
  EXPECT_EQ(StepsTaken(body), 2);
  world.Step(0.05);  // 0.01 left over plus 0.05
  EXPECT_EQ(StepsTaken(body), 5);
  // At time scale 0 no time is collected, so ten frames add no step.
  Time::SetTimeScale(0);
  Frames(10, 0.05);
  EXPECT_EQ(StepsTaken(body), 5);
  Time::SetTimeScale(0.5f);
  // 0.04 * 0.5 is 0.02, exactly one more step.
  world.Step(0.04);
  EXPECT_EQ(StepsTaken(body), 6);
}

TEST_F(Physics2DHookTest, AttachIsOncePerWorldAndCanBeRemoved) {
  // The id identifies the hook within the world. A repeated Attach returns the same id instead of
  // adding a second hook, which would double the speed of all physics.
  int id = Physics2D::Attach(world);
  EXPECT_EQ(Physics2D::Attach(world), id);
  Rigidbody2D* body = Body();  // attaching again on its own must not double the step
  world.Step(0.02);
  EXPECT_EQ(StepsTaken(body), 1);

  world.RemoveHook(id);
  world.Step(0.02);
  EXPECT_EQ(StepsTaken(body), 1);
  int again = Physics2D::Attach(world);
  // Attach notices that its hook was removed and installs a new one under a new id. The body kept
  // its velocity meanwhile, so the count goes on from 1 to 2.
  EXPECT_NE(again, id);
  world.Step(0.02);
  EXPECT_EQ(StepsTaken(body), 2);
}

// No test code calls Attach here: adding the component is enough to get one step per 0.02 frame.
TEST_F(Physics2DHookTest, AddingABodyAttachesTheStep) {
  Rigidbody2D* body = Body();
  Frames(5, 0.02);
  EXPECT_EQ(StepsTaken(body), 5);
}

TEST(Physics2DWorlds, AFreshWorldGetsItsOwnHook) {
  // A new World may reuse the old one's address: it still needs the step.
  for (int round = 0; round < 3; ++round) {
    // Lives for one round only, so the next World is likely to take the same stack slot.
    World world;
    Physics2D::Attach(world);
    Rigidbody2D* body = CreateGameObject("b")->AddComponent<Rigidbody2D>();
    world.Step(0.02);
    EXPECT_NEAR(body->velocity.y, -981 * 0.02f, 1e-3f) << "round " << round;
  }
}

// ---- colliders ----------------------------------------------------------------------------

class BoxCollider2DTest : public WorldTest {
 protected:
  // The transform values are local, so under a parent they are in the parent's space. Size and
  // offset are in the box's own units, before scale and rotation apply.
  BoxCollider2D* Box(Vec3 at, float rotation, Vec3 scale, Vec2 size, Vec2 offset = {}, Transform* parent = nullptr) {
    GameObject* go = CreateGameObject("box", parent);
    go->GetTransform()->SetLocalPosition(at);
    go->GetTransform()->SetLocalRotation(rotation);
    go->GetTransform()->SetLocalScale(scale);
    auto* box = go->AddComponent<BoxCollider2D>();
    box->size = size;
    box->offset = offset;
    return box;
  }
};

void ExpectRect(const Rect& r, const Rect& want) {
  EXPECT_NEAR(r.x, want.x, 1e-2f);
  EXPECT_NEAR(r.y, want.y, 1e-2f);
  EXPECT_NEAR(r.width, want.width, 1e-2f);
  EXPECT_NEAR(r.height, want.height, 1e-2f);
}

TEST_F(BoxCollider2DTest, OverlapPointOnATurnedStretchedOffsetBox) {
  // Local x spans [-40, 60], y [-25, 25]; scaled x2 on x, turned 90: world x = 200 - y,
  // world y = 100 + 2x, so the box covers x 175..225, y 20..220.
  BoxCollider2D* box = Box({200, 100, 0}, 90, {2, 1, 1}, {100, 50}, {10, 0});
  ExpectRect(box->Bounds(), {175, 20, 50, 200});
  struct Case {
    Vec2 p;
    bool inside;
  };
  const Case cases[] = {
      {{200, 120}, true},                                               // centre
      {{176, 21}, true},                                                // near a corner
      {{219, 219}, true},                                               // near the opposite corner
      {{200, 219.5f}, true}, {{200, 221}, false},                       // past the far end
      {{174, 120}, false},                                              // past a long side
      {{226, 120}, false},   {{200, 19}, false},  {{300, 100}, false},  // inside the box it would be without the turn
      {{150, 100}, false},
  };
  for (const Case& c : cases) {
    // The collider and the global query have to agree on each point. This box is the one collider
    // in the world, so a hit means a list of one.
    EXPECT_EQ(box->OverlapPoint(c.p), c.inside) << c.p.x << "," << c.p.y;
    auto hits = Physics2D::OverlapPointAll(c.p);
    EXPECT_EQ(hits.size(), c.inside ? 1u : 0u) << c.p.x << "," << c.p.y;
  }
}

TEST_F(BoxCollider2DTest, OverlapPointOnADiamond) {
  BoxCollider2D* box = Box({}, 45, {1, 1, 1}, {100, 100});
  // The turned square reaches 50 * sqrt(2), about 70.7, along each axis. A point is inside when
  // |x| + |y| stays below that: 34 + 34 = 68 is in, 40 + 40 = 80 is out although it lies within
  // Bounds.
  float r = 50 * std::sqrt(2.0f);
  ExpectRect(box->Bounds(), {-r, -r, 2 * r, 2 * r});
  struct Case {
    Vec2 p;
    bool inside;
  };
  const Case cases[] = {
      {{0, 0}, true},   {{60, 0}, true},   {{0, -70}, true},
      {{34, 34}, true}, {{45, 45}, false},  // a corner of the unturned square
      {{0, 72}, false}, {{-72, 0}, false}, {{40, 40}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(box->OverlapPoint(c.p), c.inside) << c.p.x << "," << c.p.y;
}

TEST_F(BoxCollider2DTest, ParentTransformCountsAndMirroringWorks) {
  GameObject* parent = CreateGameObject("parent");
  parent->GetTransform()->SetLocalPosition({1000, 0, 0});
  parent->GetTransform()->SetLocalScale(3);
  BoxCollider2D* box = Box({10, 0, 0}, 0, {-1, 1, 1}, {20, 20}, {5, 0}, parent->GetTransform());
  // Child origin at 1030; the offset is mirrored by the child's -1 then tripled.
  ExpectRect(box->Bounds(), {1030 - 15 - 30, -30, 60, 60});
  // Tells a mirrored offset from a plain one: mirrored, the box spans 985 to 1045, while an
  // unmirrored offset would put it at 1015 to 1075 and miss this point.
  EXPECT_TRUE(box->OverlapPoint({1000, 0}));
  // x = 1045 lies exactly on the right edge, and the edge counts as inside.
  EXPECT_TRUE(box->OverlapPoint({1045, 29}));
  EXPECT_FALSE(box->OverlapPoint({1046, 0}));
  EXPECT_FALSE(box->OverlapPoint({984, 0}));
}

// A zero scale cannot be inverted to bring a world point into box space, so even the box's own
// centre reports no hit.
TEST_F(BoxCollider2DTest, CollapsedBoxHitsNothing) {
  BoxCollider2D* flat = Box({}, 0, {0, 1, 1}, {100, 100});
  EXPECT_FALSE(flat->OverlapPoint({0, 0}));
  EXPECT_TRUE(Physics2D::OverlapPointAll({0, 0}).empty());
}

TEST_F(BoxCollider2DTest, QueriesSkipDisabledInactiveAndDestroyed) {
  BoxCollider2D* on = Box({}, 0, {1, 1, 1}, {10, 10});
  BoxCollider2D* off = Box({}, 0, {1, 1, 1}, {10, 10});
  off->SetEnabled(false);
  GameObject* parent = CreateGameObject("hidden");
  Box({}, 0, {1, 1, 1}, {10, 10}, {}, parent->GetTransform());
  parent->SetActive(false);
  GameObject* hiddenSelf = Box({}, 0, {1, 1, 1}, {10, 10})->GetGameObject();
  hiddenSelf->SetActive(false);
  BoxCollider2D* doomed = Box({}, 0, {1, 1, 1}, {10, 10});
  Destroy(doomed->GetGameObject());  // marked now, freed at the end of the frame

  // Five boxes cover this point but one is reported. The one marked for destruction is already
  // left out before the frame frees it.
  EXPECT_EQ(Physics2D::OverlapPointAll({0, 0}), std::vector<BoxCollider2D*>{on});
  EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), on);
  Frames(1);
  // All() also lists disabled and inactive colliders: one of the five is gone, the other four
  // stay.
  EXPECT_EQ(BoxCollider2D::All().size(), 4u);

  off->SetEnabled(true);
  parent->SetActive(true);
  // The re-enabled box and the child of the reactivated parent join the first one. hiddenSelf is
  // still inactive.
  EXPECT_EQ(Physics2D::OverlapPointAll({0, 0}).size(), 3u);
  EXPECT_EQ(Physics2D::OverlapPoint({50, 50}), nullptr);
}

// Hits are sorted by rising z, with creation order breaking ties. The farthest box is made first
// and the nearest last, so creation order alone would fail.
TEST_F(BoxCollider2DTest, NearestTheCameraComesFirstThenCreationOrder) {
  BoxCollider2D* far = Box({0, 0, 5}, 0, {1, 1, 1}, {10, 10});
  BoxCollider2D* first = Box({0, 0, 0}, 0, {1, 1, 1}, {10, 10});
  BoxCollider2D* second = Box({0, 0, 0}, 0, {1, 1, 1}, {10, 10});
  BoxCollider2D* near = Box({0, 0, -1}, 0, {1, 1, 1}, {10, 10});
  near->isTrigger = true;  // triggers are reported like any other
  EXPECT_EQ(Physics2D::OverlapPointAll({1, 1}), (std::vector<BoxCollider2D*>{near, first, second, far}));
  EXPECT_EQ(Physics2D::OverlapPoint({1, 1}), near);
}

}  // namespace
