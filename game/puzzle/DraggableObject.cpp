/*
 * Drags an object by the first touch, using only the distance stored when that touch began. An
 * empty offset means no drag is under way, so a touch that began outside the box moves nothing
 * however far it slides.
 */
#include "game/puzzle/DraggableObject.h"

#include <string>

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"

using namespace engine;

namespace {
// Appended piece by piece: g++ 12 warns falsely (-Wrestrict) on "..." + std::string&&.
std::string Text(Vec2 v) {
  std::string s = "(";
  s += std::to_string(v.x);
  s += ", ";
  s += std::to_string(v.y);
  s += ")";
  return s;
}
const char* PhaseName(TouchPhase p) {
  switch (p) {
    case TouchPhase::Began:
      return "Began";
    case TouchPhase::Moved:
      return "Moved";
    case TouchPhase::Stationary:
      return "Stationary";
    case TouchPhase::Ended:
      return "Ended";
    case TouchPhase::Canceled:
      return "Canceled";
  }
  // Reached only by a value outside the five phases. Leaving out a default case lets the compiler
  // warn when a phase is added to the enum.
  return "?";
}
}  // namespace

void DraggableObject::Update() {
  if (Input::TouchCount() == 0) return;
  Camera* cam = Camera::Main();
  auto* box = GetComponent<BoxCollider2D>();
  if (!cam || !box) return;
  Touch touch = Input::GetTouch(0);
  Vec3 p = cam->ScreenToWorld(touch.position);
  Rect b = box->Bounds();
  Log::Debug(std::string("DraggableObject ") + PhaseName(touch.phase) + " touch " + Text(touch.position) + " world " +
             Text(p.XY()) + " collider " + Text(b.Center()) + " size " + Text({b.width, b.height}));
  Transform* t = GetTransform();
  switch (touch.phase) {
    case TouchPhase::Began:
      if (box->OverlapPoint(p.XY())) {
        Vec3 at = t->Position();
        // x and y hold the distance from finger to object, but z holds the object's own depth. An
        // object at (10, 20, 3) touched at (8, 15) stores (2, 5, 3); with the finger at (18, 25)
        // it lands on (20, 30, 3), without jumping to the finger.
        offset = Vec3{at.x - p.x, at.y - p.y, at.z};
      } else {
        offset.reset();
      }
      break;
    case TouchPhase::Moved:
      if (offset) t->SetPosition({p.x + offset->x, p.y + offset->y, offset->z});
      break;
    case TouchPhase::Ended:
    case TouchPhase::Canceled:
      offset.reset();
      break;
    case TouchPhase::Stationary:
      break;
  }
}
