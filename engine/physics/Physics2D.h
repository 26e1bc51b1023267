#pragma once
// Light 2D physics: box colliders for point queries (touch hit tests) and rigid bodies that
// fly and fall. Bodies and colliders are components owned by their GameObject; Physics2D
// keeps plain pointers to the live ones and steps the bodies on the World's fixed step.
// Bodies do not collide with each other: the app only throws and drops things for effect.
#include <vector>

#include "engine/base/Math.h"
#include "engine/core/Component.h"

namespace engine {

class World;

// An oriented box in its object's space: centre `offset`, extent `size`, both in local units,
// so the object's position, rotation and scale place it in the world.
class BoxCollider2D : public Behaviour {
 public:
  BoxCollider2D();
  ~BoxCollider2D() override;

  Vec2 size{1, 1};
  Vec2 offset{};
  bool isTrigger = false;  // kept for scripts; queries report triggers too

  // World axis-aligned box around the rotated, scaled box.
  Rect Bounds() const;
  // Exact test in the box's own frame (edges count as inside). False for a collapsed box.
  bool OverlapPoint(Vec2 world) const;
  // Enabled, on an active object, not being destroyed: what queries look at.
  bool Queryable() const { return IsActiveAndEnabled(); }

  // Every live collider, in creation order.
  static const std::vector<BoxCollider2D*>& All();
};

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
enum class ForceMode2D {
  Force,    // spread over the next fixed step: acceleration = force / mass
  Impulse,  // at once: velocity += force / mass
};

// A moving body. Dynamic bodies feel gravity, forces and drag; Kinematic ones only glide at
// their velocity and angularVelocity; Static ones stay put. Any of them can be placed with
// MovePosition/MoveRotation or by their Transform. Adding one attaches the physics step to
// the current World.
class Rigidbody2D : public Behaviour {
 public:
  Rigidbody2D();
  ~Rigidbody2D() override;

  RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
  Vec2 velocity{};            // world units per second
  float angularVelocity = 0;  // degrees per second, counter-clockwise
  float gravityScale = 1;
  float drag = 0;             // linear damping per second
  float angularDrag = 0.05f;  // angular damping per second
  float mass = 1;             // also stands in for rotational inertia

  void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
  // Degrees/s^2 per unit of torque and mass with Force; degrees/s per unit with Impulse.
  void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);
  // Moves the body to this world position (or rotation) at the next fixed step.
  void MovePosition(Vec2 position);
  void MoveRotation(float degrees);

  Vec2 Position() const;  // world position of the Transform
  float Rotation() const;
  Vec2 PendingForce() const { return force_; }
  float PendingTorque() const { return torque_; }
  // mass when it is a positive number, else 1 (logged once).
  float EffectiveMass() const;

  static const std::vector<Rigidbody2D*>& All();

 protected:
  void Awake() override;

 private:
  friend class Physics2D;
  Vec2 force_{};
  float torque_ = 0;
  bool hasMovePosition_ = false, hasMoveRotation_ = false;
  Vec2 movePosition_{};
  float moveRotation_ = 0;
  mutable bool warnedMass_ = false;
};

class Physics2D {
 public:
  // World units are pixels of the 2208 x 1242 reference screen. At about 100 pixels to the
  // metre, Earth's 9.81 m/s^2 is 981 px/s^2: a dropped toy crosses the screen in ~1.6 s.
  static constexpr Vec2 kDefaultGravity{0, -981};
  static Vec2 Gravity();
  static void SetGravity(Vec2 gravity);

  // Queryable colliders containing the point, nearest the camera (lowest world z) first,
  // ties in creation order.
  static std::vector<BoxCollider2D*> OverlapPointAll(Vec2 world);
  // The first of those, or null.
  static BoxCollider2D* OverlapPoint(Vec2 world);

  // Integrates every Dynamic body on an active, enabled object by semi-implicit Euler:
  //   v += (gravity * gravityScale + force / mass) * dt;  v *= 1 / (1 + drag * dt);
  //   position += v * dt;   (the same for rotation, with torque and angularDrag)
  // then clears the accumulated forces. Kinematic bodies just move at their velocities.
  // Pending MovePosition/MoveRotation of any body apply, in place of that step's travel.
  static void Step(float dt);

  // Adds a FixedStep hook to the world that calls Step(Time::FixedDeltaTime()). Once per
  // world: attaching again returns the same hook id. World::RemoveHook(id) detaches it.
  static int Attach(World& world);
};

}  // namespace engine
