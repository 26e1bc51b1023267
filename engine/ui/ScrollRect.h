#pragma once
// A scroll view: dragging inside its box (the viewport, this object's RectTransform) moves
// the content's anchored position by the drag in canvas units; after release the content
// glides on and slows down (inertia), and an Elastic or Clamped view brings it back inside.
// Owned by its GameObject; holds a weak handle to the content RectTransform.
#include "engine/base/Math.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/input/Pointer.h"
#include "engine/ui/EventSystem.h"

namespace engine {

class RectTransform;

enum class MovementType {
  Unrestricted,  // the content may leave the viewport
  Elastic,       // it may be pulled out, and springs back
  Clamped,       // it stays inside
};

class ScrollRect : public Behaviour, public PointerHandler, public DragPolicy {
 public:
  Ref<RectTransform> content;
  bool horizontal = true, vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;  // seconds the spring-back takes, roughly
  bool inertia = true;
  float decelerationRate = 0.135f;  // velocity kept after one second
  Vec2 velocity{};                  // canvas units per second

  Event<ScrollRect> onBeginDrag, onEndDrag;
  // Raised whenever the content moves (by drag, glide or spring).
  Event<ScrollRect> onValueChanged;

  bool Dragging() const { return dragging_; }
  // 0..1 on each axis: where the content stands within its scroll range (0 left / bottom).
  Vec2 NormalizedPosition() const;
  void SetNormalizedPosition(Vec2 position);
  void StopMovement() { velocity = {}; }

  void OnBeginDrag(const PointerEventData& data) override;
  void OnDrag(const PointerEventData& data) override;
  void OnEndDrag(const PointerEventData& data) override;
  void OnPotentialDrag(const PointerEventData&) override { velocity = {}; }

 protected:
  void OnDisable() override;
  void LateUpdate() override;

 private:
  struct Bounds {
    Vec2 min, max;
  };
  RectTransform* Viewport() const;
  Bounds ViewBounds() const;
  Bounds ContentBounds() const;  // in the viewport's space, grown to the view when smaller
  Vec2 Offset(Vec2 delta) const;
  // The content's parent space per screen pixel (y flipped), for drag deltas.
  bool ScreenToContentParent(Vec2 screenPx, Vec2& out) const;
  void SetContentPosition(Vec2 position);

  bool dragging_ = false;
  int dragPointer_ = 0;
  Vec2 pointerStart_{}, contentStart_{};
  Vec2 previousPosition_{};
  bool hasPrevious_ = false;
};

}  // namespace engine
