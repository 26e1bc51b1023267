#pragma once
// Press, drag and release notifications for what lies under the pointer: UI elements first,
// then 2D box colliders. The EventSystem (UI layer) finds the target and calls these on the
// components of the target's object, or of the nearest ancestor that has a handler.
// Each finger is a pointer of its own (id = finger id); the mouse is pointer -1.
#include "engine/base/Math.h"

namespace engine {

class GameObject;

struct PointerEventData {
  int pointerId = -1;
  Vec2 position;                  // window pixels, origin top-left
  Vec2 pressPosition;             // where the press began
  Vec2 delta;                     // since the previous notification
  Vec3 worldPosition;             // position on the main camera's plane z = 0
  GameObject* pressed = nullptr;  // what received the press
  bool dragging = false;
};

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerDown(const PointerEventData&) {}
  virtual void OnPointerUp(const PointerEventData&) {}
  // Released over the object that got the press.
  virtual void OnPointerClick(const PointerEventData&) {}
  virtual void OnBeginDrag(const PointerEventData&) {}
  virtual void OnDrag(const PointerEventData&) {}
  virtual void OnEndDrag(const PointerEventData&) {}
};

}  // namespace engine
