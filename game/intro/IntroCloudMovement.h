#pragma once
// A cloud drifting across the intro: Speed world units a frame along x; one that leaves on
// the left comes back just outside the right edge of the view. Reads its own sprite only.
#include "engine/core/Component.h"

class IntroCloudMovement : public engine::Behaviour {
 public:
  float Speed = 1;  // per frame, not per second; only leftward drift wraps

  // Where a cloud of this full width wraps (measured from world x = 0): half the visible
  // width plus the cloud's width. Uses the main camera; the reference width without one.
  static float WrapDistance(float cloudWidth);

 protected:
  void Update() override;
};
