/*
 * Keeps the Transform of an anchored box in step with its parent's box. Sizes are computed on
 * demand up the parent chain; what is stored is reference_, the anchor point in the parent's space
 * at the last sync. Sync compares it with a fresh one and shifts the Transform by the difference.
 * Setters read the anchored position, change their field and call ApplyLayoutChange, which places
 * the box again and lays out its descendants. World and screen queries first sync every box above.
 */
#include "engine/ui/RectTransform.h"

#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"

namespace engine {

namespace {

Vec2 Mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }

// Descendants follow a changed box; objects without a RectTransform pass it on untouched.
void LayoutTree(Transform* t) {
  for (size_t i = 0; i < t->ChildCount(); ++i) {
    Transform* child = t->GetChild(i);
    if (auto* rt = child->GetGameObject()->GetComponent<RectTransform>())
      rt->LayoutSubtree();
    else
      LayoutTree(child);
  }
}

}  // namespace

RectTransform* RectTransform::Of(GameObject* object) {
  if (!object) return nullptr;
  if (auto* rt = object->GetComponent<RectTransform>()) return rt;
  return object->AddComponent<RectTransform>();
}

const RectTransform* RectTransform::ParentRectTransform() const {
  // Every box query asks this; the answer holds until the hierarchy changes.
  const uint64_t version = Transform::HierarchyVersion();
  // The separate flag lets a null parent be remembered as an answer too.
  if (parentKnown_ && parentVersion_ == version) return parent_;
  const Transform* parent = GetTransform() ? GetTransform()->Parent() : nullptr;
  parent_ = parent ? parent->GetGameObject()->GetComponent<RectTransform>() : nullptr;
  parentVersion_ = version;
  parentKnown_ = true;
  return parent_;
}

Rect RectTransform::ParentRect() const {
  const RectTransform* parent = ParentRectTransform();
  // With no box directly above, the parent area is empty, so anchors add nothing and the size is
  // sizeDelta_ alone.
  return parent ? parent->OwnRect() : Rect{};
}

Vec2 RectTransform::Size() const {
  Rect parent = ParentRect();
  Vec2 span = anchorMax_ - anchorMin_;
  // In a parent 200 wide, anchors 0 to 1 with a sizeDelta of -20 give 180; equal anchors give just
  // the sizeDelta.
  return Mul({parent.width, parent.height}, span) + sizeDelta_;
}

Rect RectTransform::OwnRect() const {
  Vec2 s = Size();
  // The origin is the pivot: a width of 100 with pivot 0.25 spans -25 to 75.
  return {-s.x * pivot_.x, -s.y * pivot_.y, s.x, s.y};
}

Vec2 RectTransform::ComputeReference() const {
  Rect parent = ParentRect();
  // The pivot also picks the point between the anchors. In a parent spanning -100 to 100, anchors
  // 0.25 to 0.75 with pivot 0 give 0.25, so x = -50.
  Vec2 at = anchorMin_ + Mul(anchorMax_ - anchorMin_, pivot_);
  return Vec2{parent.x, parent.y} + Mul({parent.width, parent.height}, at);
}

void RectTransform::Sync() const {
  Transform* t = GetTransform();
  if (!t) return;
  Vec2 reference = ComputeReference();
  const Transform* parent = t->Parent();
  Vec3 p = t->LocalPosition();
  if (!laid_) {
    // The first look adopts where the Transform stands.
    laid_ = true;
    laidParent_ = parent;
    reference_ = reference;
    return;
  }
  if (parent != laidParent_) {
    laidParent_ = parent;
    // Reparented keeping the world place: the Transform moved, so take it as it is. Keeping
    // the local place: keep the anchored layout against the new parent.
    if (t->LastReparentKeptWorld()) {
      reference_ = reference;
      return;
    }
  }
  // Shifting by the difference, rather than setting the position, keeps moves made directly on the
  // Transform. If the reference goes from 100 to 150, a local x of 90 becomes 140 and the anchored
  // x stays -10.
  if (reference != reference_) {
    p.x += reference.x - reference_.x;
    p.y += reference.y - reference_.y;
    t->SetLocalPosition(p);
    reference_ = reference;
  }
}

// World positions depend on all the ancestors, so a shift still pending in one of them must be
// applied first. The chain is gathered upward and synced from the root down.
void RectTransform::SyncUpward() const {
  std::vector<const RectTransform*> chain;
  for (const Transform* t = GetTransform(); t; t = t->Parent())
    if (auto* rt = t->GetGameObject()->GetComponent<RectTransform>()) chain.push_back(rt);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->Sync();
}

void RectTransform::LayoutSubtree() {
  Sync();
  if (Transform* t = GetTransform()) LayoutTree(t);
}

Vec2 RectTransform::AnchoredPosition() const {
  // Without this, a parent resized since the last sync would leave reference_ out of date and the
  // difference wrong.
  Sync();
  Transform* t = GetTransform();
  return t ? t->LocalPosition().XY() - reference_ : Vec2{};
}

void RectTransform::SetAnchoredPosition(Vec2 position) {
  Sync();
  Transform* t = GetTransform();
  if (!t) return;
  Vec3 p = t->LocalPosition();
  t->SetLocalPosition({reference_.x + position.x, reference_.y + position.y, p.z});
}

// After anchors, pivot or size changed: the box keeps its anchored position against the
// new reference point, and the subtree follows the new size.
void RectTransform::ApplyLayoutChange(Vec2 anchoredPosition) {
  Transform* t = GetTransform();
  if (!t) return;
  // Set directly, since the position below is rebuilt from it; otherwise the next Sync would apply
  // the same shift again.
  reference_ = ComputeReference();
  laidParent_ = t->Parent();
  laid_ = true;
  Vec3 p = t->LocalPosition();
  t->SetLocalPosition({reference_.x + anchoredPosition.x, reference_.y + anchoredPosition.y, p.z});
  LayoutTree(t);
}

void RectTransform::SetAnchorMin(Vec2 anchor) { SetAnchors(anchor, anchorMax_); }
void RectTransform::SetAnchorMax(Vec2 anchor) { SetAnchors(anchorMin_, anchor); }

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
  // Read before the anchors change: on a box not laid out yet, this first read fixes its position
  // against the old anchors.
  Vec2 ap = AnchoredPosition();
  anchorMin_ = min;
  anchorMax_ = max;
  ApplyLayoutChange(ap);
}

// The anchored position is that of the pivot, so the box itself moves. With equal anchors and a
// width of 100, going from pivot 0 to 0.5 shifts its left edge by -50.
void RectTransform::SetPivot(Vec2 pivot) {
  Vec2 ap = AnchoredPosition();
  pivot_ = pivot;
  ApplyLayoutChange(ap);
}

void RectTransform::SetSizeDelta(Vec2 sizeDelta) {
  Vec2 ap = AnchoredPosition();
  sizeDelta_ = sizeDelta;
  ApplyLayoutChange(ap);
}

void RectTransform::SetSize(Vec2 size) {
  Rect parent = ParentRect();
  // Size solved for sizeDelta: 150 wanted in a parent 200 wide with anchors 0 to 1 gives -50. A
  // later change of the parent still resizes the box.
  SetSizeDelta(size - Mul({parent.width, parent.height}, anchorMax_ - anchorMin_));
}

// The lower left corner measured from the lower left anchor. With sizeDelta -20, pivot 0.5 and
// anchored position 0 it is 10, and OffsetMax is -10.
Vec2 RectTransform::OffsetMin() const { return AnchoredPosition() - Mul(sizeDelta_, pivot_); }

Vec2 RectTransform::OffsetMax() const { return AnchoredPosition() + Mul(sizeDelta_, Vec2{1, 1} - pivot_); }

void RectTransform::SetOffsetMin(Vec2 offset) {
  Vec2 change = offset - OffsetMin();
  // Moves the lower left corner and leaves the upper right one in place. Going from 10 to 30 in
  // that case moves the position by 10 and takes sizeDelta to -40, so OffsetMax stays 10 - 20 =
  // -10.
  Vec2 ap = AnchoredPosition() + Mul(change, Vec2{1, 1} - pivot_);
  sizeDelta_ -= change;
  ApplyLayoutChange(ap);
}

void RectTransform::SetOffsetMax(Vec2 offset) {
  Vec2 change = offset - OffsetMax();
  // The mirror case: weighting by the pivot keeps OffsetMin unchanged while the box grows.
  Vec2 ap = AnchoredPosition() + Mul(change, pivot_);
  sizeDelta_ += change;
  ApplyLayoutChange(ap);
}

// The box in the parent's space, without the Transform's own rotation or scale.
Rect RectTransform::LocalRect() const {
  Sync();
  Rect own = OwnRect();
  Transform* t = GetTransform();
  Vec2 p = t ? t->LocalPosition().XY() : Vec2{};
  return {p.x + own.x, p.y + own.y, own.width, own.height};
}

void RectTransform::GetWorldCorners(Vec3 out[4]) const {
  SyncUpward();
  Rect r = OwnRect();
  Affine2D m = GetTransform() ? GetTransform()->LocalToWorld() : Affine2D{};
  // Order in the box's own space, y up: lower left, upper left, upper right, lower right.
  out[0] = m.Apply({r.x, r.y, 0});
  out[1] = m.Apply({r.x, r.YMax(), 0});
  out[2] = m.Apply({r.XMax(), r.YMax(), 0});
  out[3] = m.Apply({r.XMax(), r.y, 0});
}

// Upright bounds of the four corners, so a rotated box reports more than its size: a 100 by 100
// square turned 45 degrees gives about 141 by 141.
Rect RectTransform::WorldRect() const {
  Vec3 c[4];
  GetWorldCorners(c);
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const Vec3& p : c) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

bool RectTransform::ScreenPointToLocal(Vec2 screenPx, Vec2& local) const {
  Canvas* canvas = GetComponentInParent<Canvas>(true);
  // Without a canvas above, local is left untouched, so callers must check the result before
  // reading it.
  if (!canvas) return false;
  SyncUpward();
  Vec3 world = canvas->ScreenToWorld(screenPx);
  local = GetTransform()->InverseTransformPoint(world).XY();
  return true;
}

bool RectTransform::ContainsScreenPoint(Vec2 screenPx) const {
  Vec2 local;
  // Tested in the box's own space, so rotation and scale are accounted for.
  return ScreenPointToLocal(screenPx, local) && OwnRect().Contains(local);
}

// ---- tweens ----

namespace {

class AnchorPosProperty : public TweenProperty {
 public:
  explicit AnchorPosProperty(Vec2 to) : to_(to) {}
  // The start is read when the tween begins, not when it is created, so it runs from wherever the
  // box stands then. The cast relies on TweenAnchorPos accepting only a RectTransform.
  void Begin(Object* o) override { from_ = static_cast<RectTransform*>(o)->AnchoredPosition(); }
  void Apply(Object* o, float e, float) override {
    static_cast<RectTransform*>(o)->SetAnchoredPosition({Lerp(from_.x, to_.x, e), Lerp(from_.y, to_.y, e)});
  }

 private:
  Vec2 from_, to_;
};

class SizeDeltaProperty : public TweenProperty {
 public:
  explicit SizeDeltaProperty(Vec2 to) : to_(to) {}
  void Begin(Object* o) override { from_ = static_cast<RectTransform*>(o)->SizeDelta(); }
  void Apply(Object* o, float e, float) override {
    // Going through the setter lays out the descendants again at each step.
    static_cast<RectTransform*>(o)->SetSizeDelta({Lerp(from_.x, to_.x, e), Lerp(from_.y, to_.y, e)});
  }

 private:
  Vec2 from_, to_;
};

}  // namespace

Tween TweenAnchorPos(RectTransform* target, Vec2 to, double duration) {
  if (!target) return {};
  return Tween::Custom(target, std::make_unique<AnchorPosProperty>(to), duration);
}

Tween TweenSize(RectTransform* target, Vec2 to, double duration) {
  if (!target) return {};
  return Tween::Custom(target, std::make_unique<SizeDeltaProperty>(to), duration);
}

}  // namespace engine
