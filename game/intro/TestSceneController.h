#pragma once
// A developer's tap probe: while exactly one finger is down, logs the name of the object
// with a collider under it. Holds nothing.
#include "engine/core/Component.h"

class TestSceneController : public engine::Behaviour {
 protected:
  void Update() override;
};
