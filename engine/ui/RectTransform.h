#pragma once
// The layout box of a UI object, a component beside its Transform: anchors in the parent's
// rect, a pivot, an anchored position and a size delta (canvas units, y up). The root of a UI
// tree is a Canvas, whose rect is the screen in canvas units. Owned by its GameObject; points
// only at its own Transform and, through it, at the parent's RectTransform.
//
// Layout rule: the Transform's local position is the pivot's place in the parent's space
// (origin at the parent's pivot), so world matrices, Transform::Position and position tweens
// all stay meaningful. Setters here move the Transform at once and re-lay the subtree. The
// anchored position is read back from the Transform, so moving the Transform moves the box.
// When a parent's rect changes without a setter (a reparent, a box added or removed),
// children follow on their next query here, and every canvas lays its whole tree out before
// input is handled and before it draws in a frame where the hierarchy changed. Reparenting with worldPositionStays
// keeps the world place (the anchored position follows); without it the anchored layout stays.
#include "engine/base/Math.h"
#include "engine/core/Component.h"
#include "engine/core/Tween.h"

namespace engine {

class GameObject;
class Canvas;

class RectTransform : public Component {
 public:
  // The object's RectTransform, added when missing (UI objects built in a scene builder
  // get theirs here before the builder sets their layout).
  static RectTransform* Of(GameObject* object);

  Vec2 AnchorMin() const { return anchorMin_; }
  Vec2 AnchorMax() const { return anchorMax_; }
  void SetAnchorMin(Vec2 anchor);
  void SetAnchorMax(Vec2 anchor);
  void SetAnchors(Vec2 min, Vec2 max);
  Vec2 Pivot() const { return pivot_; }
  // Keeps the anchored position, so the box moves around the new pivot.
  void SetPivot(Vec2 pivot);
  // Pivot relative to the anchor reference point (the anchors' point under the pivot).
  Vec2 AnchoredPosition() const;
  void SetAnchoredPosition(Vec2 position);
  // Size minus the anchors' extent in the parent.
  Vec2 SizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(Vec2 sizeDelta);
  // Lower-left corner relative to the lower-left anchor; upper-right to the upper-right one.
  Vec2 OffsetMin() const;
  Vec2 OffsetMax() const;
  void SetOffsetMin(Vec2 offset);
  void SetOffsetMax(Vec2 offset);

  // Width and height of the box; SetSize changes the size delta to reach it.
  Vec2 Size() const;
  void SetSize(Vec2 size);
  // The box in its own space: origin at the pivot, before rotation and scale.
  Rect OwnRect() const;
  // The box in the parent's space (where the Transform's local position lives).
  Rect LocalRect() const;
  // The parent's own rect (the canvas rect for a canvas's children); empty at the origin
  // when the parent has no RectTransform.
  Rect ParentRect() const;
  // World corners: lower-left, upper-left, upper-right, lower-right.
  void GetWorldCorners(Vec3 out[4]) const;
  // Axis-aligned world bounds of those corners.
  Rect WorldRect() const;

  // Screen pixels to this box's own space, through the canvas that shows it. False when it
  // is on no canvas.
  bool ScreenPointToLocal(Vec2 screenPx, Vec2& local) const;
  bool ContainsScreenPoint(Vec2 screenPx) const;

  // Brings this box and everything under it in line with their parents now.
  void LayoutSubtree();

 private:
  // Moves the Transform when the anchor reference point changed since it was last laid.
  void Sync() const;
  void SyncUpward() const;  // ancestors first, then this
  Vec2 ComputeReference() const;
  const RectTransform* ParentRectTransform() const;
  void ApplyLayoutChange(Vec2 anchoredPosition);

  Vec2 anchorMin_{0.5f, 0.5f}, anchorMax_{0.5f, 0.5f}, pivot_{0.5f, 0.5f};
  Vec2 sizeDelta_{100, 100};
  // The anchor reference point the Transform was last laid against, and its parent then.
  mutable Vec2 reference_{};
  mutable const Transform* laidParent_ = nullptr;
  mutable bool laid_ = false;
  // The parent's box as last looked up, and the hierarchy version then.
  mutable const RectTransform* parent_ = nullptr;
  mutable uint64_t parentVersion_ = 0;
  mutable bool parentKnown_ = false;
};

// Animate the anchored position or the size delta (Tween::Custom; stops with the object).
Tween TweenAnchorPos(RectTransform* target, Vec2 to, double duration);
Tween TweenSize(RectTransform* target, Vec2 to, double duration);

}  // namespace engine
