#pragma once
// Turns the mouse (pointer -1) and every finger into PointerHandler notifications, once a
// frame in its Update (after the Input phase, so this frame's presses and moves are seen).
// The target under a pointer is the topmost UI Graphic that is a raycast target (overlay
// canvases above camera canvases, later in drawing order above earlier), else the topmost
// 2D box collider (by its SpriteRenderer's sorting layer and order, then lower z). Events go
// to the target's object or its nearest ancestor with an enabled handler. Owned by its
// GameObject; it keeps weak handles to the objects each pointer pressed and drags.
#include <map>
#include <vector>

#include "engine/base/Math.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/input/Pointer.h"

namespace engine {

class GameObject;
class Graphic;

// Optional beside a PointerHandler. A handler that does not take drags (a Button) lets a
// drag that begins on it go to the nearest ancestor handler that does (a ScrollRect); the
// press is then cancelled: it gets OnPointerUp and no click.
class DragPolicy {
 public:
  virtual ~DragPolicy() = default;
  virtual bool TakesDrags() const { return true; }
  // At the press, to the handler that would take the drag (a scroll view stops gliding).
  virtual void OnPotentialDrag(const PointerEventData&) {}
};

class EventSystem : public Behaviour {
 public:
  EventSystem();
  ~EventSystem() override;

  // The enabled one switched on last; only it handles pointers. Null when none.
  static EventSystem* Current();

  // How far a press must travel before it becomes a drag, in pixels of the platform's unit
  // (Display::PixelDensity): on a phone's dense screen as far for a finger as elsewhere.
  float dragThreshold = 10;

  // A UI element (raycast-target Graphic) is under that pointer now; -1 is the mouse (or
  // the first finger while fingers are down), other ids are finger ids.
  bool IsPointerOverGameObject(int pointerId = -1) const;
  // The objects of the raycast-target Graphics under the point, topmost first.
  std::vector<GameObject*> RaycastAll(Vec2 screenPx) const;
  static std::vector<Graphic*> RaycastGraphics(Vec2 screenPx);
  // What a press here would hit: the top UI element, else the top 2D collider's object.
  static GameObject* HitTest(Vec2 screenPx);
  // The object (this one or an ancestor) whose handlers get events for a hit; with
  // forDrag, the nearest whose handlers take drags.
  static GameObject* HandlerObject(GameObject* hit, bool forDrag = false);

  // Is this pointer pressed and dragging now.
  bool IsDragging(int pointerId) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  struct Pointer {
    bool down = false;
    bool dragging = false;
    bool eligibleForClick = false;
    Vec2 position, pressPosition, lastPosition;
    Ref<GameObject> pressed;  // got OnPointerDown
    Ref<GameObject> drag;     // takes the drag, when there is one
  };
  void Press(int id, Vec2 position);
  void Move(int id, Vec2 position);
  void Release(int id, Vec2 position, bool canceled);
  void CancelAll();
  PointerEventData MakeData(int id, const Pointer& p, Vec2 delta) const;

  std::map<int, Pointer> pointers_;
};

}  // namespace engine
