#pragma once
// One balloon: rises at 450 units per second from its start, bursts with a pop when a tap or
// a click begins on its box, and goes once it is above y 2000. Its template carries the
// sprite, the box collider and the physics body.
#include "engine/core/Component.h"

class Baloon : public engine::Behaviour {
 public:
  static constexpr float kRiseSpeed = 450;
  static constexpr float kGoneAboveY = 2000;

 protected:
  void Start() override;
  void Update() override;
};
