/*
 * Keeps process-wide lists of the live colliders and bodies, answers point queries against the
 * first and moves the second forward in time. Components enter their list in the constructor and
 * leave it in the destructor, so the raw pointers last exactly as long as the objects. A body's
 * Awake attaches a FixedStep hook to the current world, and that hook runs Step. Forces and
 * requested moves wait in the body until a Step uses and clears them. Queries read transforms as
 * they stand, without waiting for a step.
 */
#include "engine/physics/Physics2D.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {
namespace {

// A function-local static exists before the first collider finishes constructing, whatever the
// initialisation order of other globals.
std::vector<BoxCollider2D*>& Colliders() {
  static std::vector<BoxCollider2D*> list;
  return list;
}
std::vector<Rigidbody2D*>& Bodies() {
  static std::vector<Rigidbody2D*> list;
  return list;
}

Vec2 gGravity = Physics2D::kDefaultGravity;

// One entry per world the step is attached to. The hook holds the token, so the entry reads
// as expired once the hook is removed or its world is gone (even if another World later
// reuses the address).
struct Attachment {
  World* world;
  std::weak_ptr<int> token;
  int hookId;
};
std::vector<Attachment>& Attachments() {
  static std::vector<Attachment> list;
  return list;
}

template <class T>
void Unregister(std::vector<T*>& list, T* item) {
  // Erasing shifts the rest down instead of swapping in the last one, because OverlapPointAll
  // relies on the list staying in creation order. An item that is not listed is ignored.
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}

}  // namespace

// ---- BoxCollider2D ----------------------------------------------------------------------

BoxCollider2D::BoxCollider2D() { Colliders().push_back(this); }
BoxCollider2D::~BoxCollider2D() { Unregister(Colliders(), this); }
const std::vector<BoxCollider2D*>& BoxCollider2D::All() { return Colliders(); }

// Negative sizes count by their absolute value. A 2 x 1 box turned by 90 degrees has a = d = 0 and
// |b| = |c| = 1, so ex = 0.5 and ey = 1, giving a 1 x 2 rectangle.
Rect BoxCollider2D::Bounds() const {
  Vec2 half{std::fabs(size.x) / 2, std::fabs(size.y) / 2};
  // Without an object there is no transform, so the box is reported in its own local units.
  if (!GetGameObject()) return {offset.x - half.x, offset.y - half.y, half.x * 2, half.y * 2};
  Affine2D m = GetTransform()->LocalToWorld();
  Vec2 centre = m.Apply(Vec3(offset)).XY();
  // Extent of a transformed box: sum of the absolute axis contributions.
  float ex = std::fabs(m.a) * half.x + std::fabs(m.c) * half.y;
  float ey = std::fabs(m.b) * half.x + std::fabs(m.d) * half.y;
  return {centre.x - ex, centre.y - ey, ex * 2, ey * 2};
}

bool BoxCollider2D::OverlapPoint(Vec2 world) const {
  if (!GetGameObject()) return false;
  Affine2D m = GetTransform()->LocalToWorld();
  // The determinant is the area scale of the transform; near zero there is no usable inverse for
  // the next step.
  if (std::fabs(m.a * m.d - m.b * m.c) < 1e-12f) return false;  // scaled to nothing
  // The offset is in local units, so it is subtracted only after the inverse has been applied.
  Vec2 local = m.Inverse().Apply(Vec3(world)).XY() - offset;
  float hx = std::fabs(size.x) / 2, hy = std::fabs(size.y) / 2;
  // A hair of slack so points on an edge survive the round trip through the inverse.
  float ex = 1e-5f * std::max(1.0f, hx), ey = 1e-5f * std::max(1.0f, hy);
  return std::fabs(local.x) <= hx + ex && std::fabs(local.y) <= hy + ey;
}

// ---- Rigidbody2D ------------------------------------------------------------------------

Rigidbody2D::Rigidbody2D() { Bodies().push_back(this); }
Rigidbody2D::~Rigidbody2D() { Unregister(Bodies(), this); }
const std::vector<Rigidbody2D*>& Rigidbody2D::All() { return Bodies(); }

void Rigidbody2D::Awake() {
  // With no current world nothing is attached, but the body is already listed and moves whenever
  // Step runs.
  if (World* world = World::Current()) Physics2D::Attach(*world);
}

float Rigidbody2D::EffectiveMass() const {
  if (std::isfinite(mass) && mass > 0) return mass;
  // The flag is per body and never reset, so a second bad value on the same body stays silent. The
  // mass field itself is left as it was.
  if (!warnedMass_) {
    warnedMass_ = true;
    char value[32];
    std::snprintf(value, sizeof value, "%g", double(mass));
    Log::Warning("Rigidbody2D on '" + (GetGameObject() ? Name() : std::string("?")) + "' has mass " + value +
                 "; using 1");
  }
  return 1;
}

// With mass 2, an Impulse of 10 adds 5 to the velocity at once. As a Force over a 0.02 s step it
// adds 10 / 2 * 0.02 = 0.1. Several Force calls before a step add up.
void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
  if (bodyType != RigidbodyType2D::Dynamic) return;
  if (mode == ForceMode2D::Impulse)
    velocity += force / EffectiveMass();
  else
    force_ += force;
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
  if (bodyType != RigidbodyType2D::Dynamic) return;
  if (mode == ForceMode2D::Impulse)
    angularVelocity += torque / EffectiveMass();
  else
    torque_ += torque;
}

// A later call before the step replaces the earlier one. Step skips inactive bodies without
// clearing anything, so their request waits until they are active again.
void Rigidbody2D::MovePosition(Vec2 position) {
  movePosition_ = position;
  hasMovePosition_ = true;
}

void Rigidbody2D::MoveRotation(float degrees) {
  moveRotation_ = degrees;
  hasMoveRotation_ = true;
}

Vec2 Rigidbody2D::Position() const { return GetGameObject() ? GetTransform()->Position().XY() : Vec2{}; }
float Rigidbody2D::Rotation() const { return GetGameObject() ? GetTransform()->Rotation() : 0.0f; }

// ---- Physics2D --------------------------------------------------------------------------

Vec2 Physics2D::Gravity() { return gGravity; }

void Physics2D::SetGravity(Vec2 gravity) {
  // A NaN or infinity here would spread through velocity into the positions of falling bodies, so
  // the old gravity stays.
  if (!std::isfinite(gravity.x) || !std::isfinite(gravity.y)) {
    Log::Warning("Physics2D: ignoring a gravity that is not a finite number");
    return;
  }
  gGravity = gravity;
}

std::vector<BoxCollider2D*> Physics2D::OverlapPointAll(Vec2 world) {
  std::vector<BoxCollider2D*> hits;
  for (BoxCollider2D* c : Colliders())
    if (c->Queryable() && c->OverlapPoint(world)) hits.push_back(c);
  // The sort must be stable to keep creation order among equal z. Every hit has a transform, since
  // OverlapPoint rejects colliders without an object.
  std::stable_sort(hits.begin(), hits.end(), [](BoxCollider2D* l, BoxCollider2D* r) {
    return l->GetTransform()->Position().z < r->GetTransform()->Position().z;
  });
  return hits;
}

BoxCollider2D* Physics2D::OverlapPoint(Vec2 world) {
  auto hits = OverlapPointAll(world);
  return hits.empty() ? nullptr : hits.front();
}

void Physics2D::Step(float dt) {
  // Written as !(dt > 0) so that NaN is rejected along with zero and negatives. Pending forces and
  // moves survive a rejected step.
  if (!(dt > 0) || !std::isfinite(dt)) return;
  for (Rigidbody2D* body : Bodies()) {
    if (!body->IsActiveAndEnabled()) continue;
    Transform* t = body->GetTransform();
    const Vec3 startPosition = t->Position();
    const float startRotation = t->Rotation();
    Vec3 position = startPosition;
    float rotation = startRotation;
    // Remembered in locals because the requests are cleared before the integration below, which
    // still has to know about them.
    bool moved = body->hasMovePosition_, turned = body->hasMoveRotation_;
    // Only x and y are replaced; z, which orders the query hits, is kept.
    if (moved) position = {body->movePosition_.x, body->movePosition_.y, position.z};
    if (turned) rotation = body->moveRotation_;
    body->hasMovePosition_ = body->hasMoveRotation_ = false;

    if (body->bodyType == RigidbodyType2D::Dynamic) {
      float m = body->EffectiveMass();
      // From rest under the default gravity with dt = 0.02 and no drag, velocity becomes -19.62
      // and the position then drops by 0.3924. Velocity is updated first, and the new value moves
      // the body.
      Vec2 accel = gGravity * body->gravityScale + body->force_ / m;
      body->velocity += accel * dt;
      // Dividing keeps the factor between 0 and 1 however large the drag: drag 100 at dt 0.02
      // gives 1/3, where 1 - drag * dt would give -1 and reverse the motion. Negative drag counts
      // as 0.
      body->velocity = body->velocity * (1.0f / (1.0f + std::max(0.0f, body->drag) * dt));
      // A requested move wins over this step's travel; velocity carries on from there.
      if (!moved) position += Vec3(body->velocity * dt);

      body->angularVelocity += body->torque_ / m * dt;
      body->angularVelocity *= 1.0f / (1.0f + std::max(0.0f, body->angularDrag) * dt);
      if (!turned) rotation += body->angularVelocity * dt;
    } else if (body->bodyType == RigidbodyType2D::Kinematic) {
      if (!moved) position += Vec3(body->velocity * dt);
      if (!turned) rotation += body->angularVelocity * dt;
    }
    // Cleared for every body type, so a force queued before a body stopped being Dynamic does not
    // linger.
    body->force_ = {};
    body->torque_ = 0;
    // Untouched transforms are left alone: a round trip through a parent's inverse drifts.
    if (position != startPosition) t->SetPosition(position);
    if (rotation != startRotation) t->SetRotation(rotation);
  }
}

int Physics2D::Attach(World& world) {
  auto& list = Attachments();
  // Expired entries go first; otherwise a new world at a reused address would match one and never
  // get its own hook.
  std::erase_if(list, [](const Attachment& a) { return a.token.expired(); });
  for (const Attachment& a : list)
    if (a.world == &world) return a.hookId;
  auto token = std::make_shared<int>(0);
  int id = world.AddHook(FramePhase::FixedStep, [token] { Physics2D::Step(Time::FixedDeltaTime()); });
  list.push_back({&world, token, id});
  return id;
}

}  // namespace engine
