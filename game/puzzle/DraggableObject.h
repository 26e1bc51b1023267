#pragma once
// A minimal draggable: follows the first touch that begins on its 2D box collider, with the
// same offset rule as a puzzle piece and keeping its own depth. Never snaps, raises nothing,
// and logs what it sees (touch phase, positions, collider) for whoever tunes touch areas.
#include <optional>

#include "engine/base/Math.h"
#include "engine/core/Component.h"

class DraggableObject : public engine::Behaviour {
 protected:
  void Update() override;

 private:
  std::optional<engine::Vec3> offset;
};
