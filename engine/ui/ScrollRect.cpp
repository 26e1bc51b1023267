/*
 * Moves a content box behind a fixed view, from pointer drags, a glide after release, a spring
 * back to the edge, or a normalized position set by a caller. Each of these works out a wanted
 * anchored position and hands it to SetContentPosition, which holds locked axes still and raises
 * the change event. Offset is the shared edge test, giving the correction that would close a gap
 * between content and view. A drag must begin before OnDrag or OnEndDrag has any effect, and
 * LateUpdate measures the drag's speed so the glide can start from it.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

float& Axis(Vec2& v, int i) { return i == 0 ? v.x : v.y; }

// Damped spring towards target (critically damped, as in the usual game-maths recipe).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  // The floor keeps omega finite when elasticity is zero. With 0.1 s and a 0.016 s frame, omega is
  // 20 and decay about 0.73, so a content at rest 100 units out moves about 4 units in its first
  // frame.
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * dt;
  float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  float output = target + (change + temp) * decay;
  // True when the step passed or reached the target from either side; landing on it with zero
  // velocity prevents oscillation.
  if ((target - current > 0) == (output > target)) {
    output = target;
    velocity = dt > 0 ? (output - target) / dt : 0;
  }
  return output;
}

// Pulling past the edge moves the content less and less.
float RubberDelta(float overStretch, float viewSize) {
  // The result keeps the sign of overStretch and stays below viewSize: in a 200 unit view, a pull
  // of 100 gives about 43.
  if (viewSize <= 0) return 0;
  return (1 - 1 / (std::fabs(overStretch) * 0.55f / viewSize + 1)) * viewSize * (overStretch < 0 ? -1.0f : 1.0f);
}

}  // namespace

RectTransform* ScrollRect::Viewport() const { return GetGameObject() ? GetComponent<RectTransform>() : nullptr; }

ScrollRect::Bounds ScrollRect::ViewBounds() const {
  RectTransform* vp = Viewport();
  if (!vp) return {};
  Rect r = vp->OwnRect();
  return {{r.x, r.y}, {r.XMax(), r.YMax()}};
}

ScrollRect::Bounds ScrollRect::ContentBounds() const {
  RectTransform* c = content.Get();
  RectTransform* vp = Viewport();
  if (!c || !vp) return {};
  Vec3 corners[4];
  c->GetWorldCorners(corners);
  Affine2D toView = vp->GetTransform()->WorldToLocal();
  Bounds b{toView.Apply(corners[0]).XY(), toView.Apply(corners[0]).XY()};
  // Content may be rotated against the view, so the box is taken over all four corners.
  for (const Vec3& corner : corners) {
    Vec2 p = toView.Apply(corner).XY();
    b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)};
    b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
  }
  // Content smaller than the view scrolls as if it filled it, placed by its pivot.
  Bounds view = ViewBounds();
  Vec2 pivot = c->Pivot();
  for (int i = 0; i < 2; ++i) {
    // With a view 100 high, content 40 high and pivot y 1, the excess of 60 all goes below, so the
    // content rests at the top.
    float excess = (Axis(view.max, i) - Axis(view.min, i)) - (Axis(b.max, i) - Axis(b.min, i));
    if (excess > 0) {
      Axis(b.min, i) -= excess * Axis(pivot, i);
      Axis(b.max, i) += excess * (1 - Axis(pivot, i));
    }
  }
  return b;
}

// Tests the content as if already moved by delta and returns what to add to bring it back.
// ContentBounds is grown to at least the view's size, so an axis has a gap at one edge at most.
Vec2 ScrollRect::Offset(Vec2 delta) const {
  Vec2 offset{};
  if (movementType == MovementType::Unrestricted || !content) return offset;
  Bounds c = ContentBounds(), v = ViewBounds();
  Vec2 min = c.min + delta, max = c.max + delta;
  if (horizontal) {
    if (min.x > v.min.x)
      offset.x = v.min.x - min.x;
    else if (max.x < v.max.x)
      offset.x = v.max.x - max.x;
  }
  if (vertical) {
    if (max.y < v.max.y)
      offset.y = v.max.y - max.y;
    else if (min.y > v.min.y)
      offset.y = v.min.y - min.y;
  }
  return offset;
}

// Uses the parent's space because the content's own space moves with the drag; out is left unset
// on failure.
bool ScrollRect::ScreenToContentParent(Vec2 screenPx, Vec2& out) const {
  RectTransform* c = content.Get();
  if (!c) return false;
  Canvas* canvas = c->GetComponentInParent<Canvas>(true);
  if (!canvas) return false;
  Vec3 world = canvas->ScreenToWorld(screenPx);
  Transform* parent = c->GetTransform()->Parent();
  out = (parent ? parent->InverseTransformPoint(world) : world).XY();
  return true;
}

void ScrollRect::SetContentPosition(Vec2 position) {
  RectTransform* c = content.Get();
  if (!c) return;
  Vec2 now = c->AnchoredPosition();
  if (!horizontal) position.x = now.x;
  if (!vertical) position.y = now.y;
  if (position == now) return;
  c->SetAnchoredPosition(position);
  onValueChanged.Raise(this);
}

void ScrollRect::OnBeginDrag(const PointerEventData& data) {
  RectTransform* c = content.Get();
  // A second pointer can't take over a drag in progress.
  if (dragging_ || !c || !IsActiveAndEnabled()) return;
  if (!ScreenToContentParent(data.position, pointerStart_)) return;
  dragging_ = true;
  dragPointer_ = data.pointerId;
  contentStart_ = c->AnchoredPosition();
  onBeginDrag.Raise(this);
}

void ScrollRect::OnDrag(const PointerEventData& data) {
  RectTransform* c = content.Get();
  if (!dragging_ || data.pointerId != dragPointer_ || !c) return;
  Vec2 local;
  if (!ScreenToContentParent(data.position, local)) return;
  // Counted from the drag's start, not the last event, so the rubber resistance below doesn't
  // build up.
  Vec2 position = contentStart_ + (local - pointerStart_);
  Vec2 offset = Offset(position - c->AnchoredPosition());
  position += offset;
  if (movementType == MovementType::Elastic) {
    Bounds v = ViewBounds();
    // The position is at the edge by now. A pull 100 right of it in a 200 wide view has offset
    // -100, so subtracting about -43 shows the content 43 units out.
    if (offset.x != 0) position.x -= RubberDelta(offset.x, v.max.x - v.min.x);
    if (offset.y != 0) position.y -= RubberDelta(offset.y, v.max.y - v.min.y);
  }
  SetContentPosition(position);
}

void ScrollRect::OnEndDrag(const PointerEventData& data) {
  if (!dragging_ || data.pointerId != dragPointer_) return;
  dragging_ = false;
  onEndDrag.Raise(this);
}

void ScrollRect::OnDisable() {
  // Ends the drag without raising onEndDrag; a later OnEndDrag for it is ignored.
  dragging_ = false;
  velocity = {};
  hasPrevious_ = false;
}

void ScrollRect::LateUpdate() {
  RectTransform* c = content.Get();
  if (!c) return;
  float dt = Time::UnscaledDeltaTime();
  Vec2 position = c->AnchoredPosition();
  Vec2 offset = Offset({});
  if (!dragging_ && dt > 0 && (offset != Vec2{} || velocity != Vec2{})) {
    for (int i = 0; i < 2; ++i) {
      bool axisOn = i == 0 ? horizontal : vertical;
      float& v = Axis(velocity, i);
      if (!axisOn) {
        v = 0;
        continue;
      }
      if (movementType == MovementType::Elastic && Axis(offset, i) != 0) {
        float p = Axis(position, i);
        Axis(position, i) = SmoothDamp(p, p + Axis(offset, i), v, elasticity, dt);
        if (std::fabs(v) < 1) v = 0;
      } else if (inertia) {
        // Raising the rate to dt makes the slowdown the same per second at any frame rate.
        v *= std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
        if (std::fabs(v) < 1) v = 0;
        Axis(position, i) += v * dt;
      } else {
        v = 0;
      }
    }
    // Must run before the content is moved, since the delta is taken from its current position.
    if (movementType == MovementType::Clamped) position += Offset(position - c->AnchoredPosition());
    SetContentPosition(position);
  }
  Vec2 now = c->AnchoredPosition();
  if (dragging_ && inertia && dt > 0 && hasPrevious_) {
    Vec2 fresh = (now - previousPosition_) / dt;
    // Blends in part of each frame's speed, 16% at 0.016 s, so one uneven frame doesn't decide the
    // glide.
    float t = std::min(1.0f, dt * 10);
    velocity = {Lerp(velocity.x, fresh.x, t), Lerp(velocity.y, fresh.y, t)};
  }
  previousPosition_ = now;
  hasPrevious_ = true;
}

Vec2 ScrollRect::NormalizedPosition() const {
  Vec2 out{};
  if (!content) return out;
  Bounds c = ContentBounds(), v = ViewBounds();
  for (int i = 0; i < 2; ++i) {
    float range = (Axis(c.max, i) - Axis(c.min, i)) - (Axis(v.max, i) - Axis(v.min, i));
    // Content 300 wide in a 100 wide view has a range of 200; with its left edge 50 outside, x is
    // 0.25. Content that fits gives 0.
    Axis(out, i) = range > 1e-4f ? (Axis(v.min, i) - Axis(c.min, i)) / range : 0.0f;
  }
  return out;
}

void ScrollRect::SetNormalizedPosition(Vec2 position) {
  RectTransform* c = content.Get();
  if (!c) return;
  Bounds cb = ContentBounds(), v = ViewBounds();
  Vec2 now = c->AnchoredPosition(), target = now;
  Vec2 current = NormalizedPosition();
  for (int i = 0; i < 2; ++i) {
    float range = (Axis(cb.max, i) - Axis(cb.min, i)) - (Axis(v.max, i) - Axis(v.min, i));
    // A higher value moves the content left or down, hence the minus: from 0.25 to 0.75 over a
    // range of 200 is 100 units left. Velocity is kept, so a glide continues from there.
    if (range > 1e-4f) Axis(target, i) -= (Clamp01(Axis(position, i)) - Axis(current, i)) * range;
  }
  SetContentPosition(target);
}

}  // namespace engine
