/*
 * Once a frame the current system polls fingers and then the mouse, and feeds each change to
 * Press, Move or Release, which keep one Pointer record per id in pointers_. Press picks the
 * targets by hit test, Move turns travel into a drag, and Release ends the record and decides on
 * the click. Handlers run in the middle of this and may destroy objects or disable the system. So
 * targets are looked up again through weak handles, and records are stored, copied or erased
 * before handlers are called.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <functional>
#include <set>

#include "engine/base/Display.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine {

namespace {

// Key of the mouse in pointers_; the sweep for vanished fingers must skip it, as it is never among
// the touches.
constexpr int kMouse = -1;

// Kept in the order of enabling, so the last entry is the current system and disabling it hands
// over to the one before.
std::vector<EventSystem*>& EnabledSystems() {
  static std::vector<EventSystem*> list;
  return list;
}

// A handler with no DragPolicy beside it counts as taking drags.
bool TakesDrags(PointerHandler* h) {
  auto* policy = dynamic_cast<DragPolicy*>(h);
  return !policy || policy->TakesDrags();
}

// The live, enabled handlers on one object (drag takers only, when asked).
std::vector<PointerHandler*> HandlersOn(GameObject* go, bool forDrag) {
  std::vector<PointerHandler*> out;
  if (!go || go->IsDestroying() || !go->ActiveInHierarchy()) return out;
  for (auto& c : go->Components()) {
    auto* h = dynamic_cast<PointerHandler*>(c.get());
    if (!h || c->IsDestroying()) continue;
    // A handler that is not a Behaviour has no enabled switch, so an active object is enough for
    // it.
    if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->IsActiveAndEnabled()) continue;
    if (forDrag && !TakesDrags(h)) continue;
    out.push_back(h);
  }
  return out;
}

// Handlers are collected first: one may switch another off, which then is skipped.
void Deliver(GameObject* go, bool forDrag, const std::function<void(PointerHandler*)>& call) {
  for (PointerHandler* h : HandlersOn(go, forDrag)) {
    if (go->IsDestroying()) return;
    auto* c = dynamic_cast<Component*>(h);
    if (c && c->IsDestroying()) continue;
    if (auto* b = dynamic_cast<Behaviour*>(h); b && !b->IsActiveAndEnabled()) continue;
    call(h);
  }
}

// Without a main camera this fits a 2208 by 1242 area into the screen, with the origin at the
// centre and y up. On a 1104 by 621 screen ppu is 0.5, so a pixel 100 right of the centre gives x
// = 200.
Vec3 ScreenToWorldPlane(Vec2 screenPx) {
  if (Camera* cam = Camera::Main()) return cam->ScreenToWorld(screenPx);
  int w, h;
  Camera::ScreenSize(w, h);
  float ppu = std::min(w / 2208.0f, h / 1242.0f);
  // A screen of zero size would otherwise divide by zero.
  if (ppu <= 0) ppu = 1;
  return {(screenPx.x - w * 0.5f) / ppu, (h * 0.5f - screenPx.y) / ppu, 0};
}

GameObject* Alive(const Ref<GameObject>& ref) {
  GameObject* go = ref.Get();
  return go && !go->IsDestroying() ? go : nullptr;
}

}  // namespace

EventSystem::EventSystem() = default;

EventSystem::~EventSystem() { std::erase(EnabledSystems(), this); }

EventSystem* EventSystem::Current() { return EnabledSystems().empty() ? nullptr : EnabledSystems().back(); }

void EventSystem::OnEnable() {
  // Removing first keeps the entry unique and moves a system that is enabled again to the end.
  std::erase(EnabledSystems(), this);
  EnabledSystems().push_back(this);
}

void EventSystem::OnDisable() {
  // Pressed objects get their OnPointerUp and running drags their OnEndDrag, but no click follows.
  CancelAll();
  std::erase(EnabledSystems(), this);
}

std::vector<Graphic*> EventSystem::RaycastGraphics(Vec2 screenPx) {
  std::vector<Graphic*> hits;
  for (Canvas* canvas : Canvas::DrawingCanvasesTopFirst()) {
    std::vector<Graphic*> list = canvas->DrawList();
    // The list is in drawing order, so walking it backwards gives the topmost graphic first within
    // each canvas.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      Graphic* g = *it;
      if (g->raycastTarget && g->IsActiveAndEnabled() && g->Raycast(screenPx)) hits.push_back(g);
    }
  }
  return hits;
}

std::vector<GameObject*> EventSystem::RaycastAll(Vec2 screenPx) const {
  std::vector<GameObject*> out;
  for (Graphic* g : RaycastGraphics(screenPx)) out.push_back(g->GetGameObject());
  return out;
}

GameObject* EventSystem::HitTest(Vec2 screenPx) {
  std::vector<Graphic*> ui = RaycastGraphics(screenPx);
  // A UI hit hides the colliders behind it even when no handler sits on it or above it.
  if (!ui.empty()) return ui.front()->GetGameObject();
  Vec3 world = ScreenToWorldPlane(screenPx);
  std::vector<BoxCollider2D*> hits = Physics2D::OverlapPointAll(world.XY());
  if (hits.empty()) return nullptr;
  // Drawn on top first; the physics order (nearer z first) breaks ties.
  auto sortKey = [](BoxCollider2D* c) {
    auto* sr = c->GetComponent<SpriteRenderer>();
    return sr ? std::make_pair(sr->SortingLayerId(), sr->SortingOrder()) : std::make_pair(0, 0);
  };
  // Layer is compared before order: (1, 0) goes ahead of (0, 9). The sort must be stable to keep
  // the physics order among equals.
  std::stable_sort(hits.begin(), hits.end(),
                   [&](BoxCollider2D* a, BoxCollider2D* b) { return sortKey(a) > sortKey(b); });
  return hits.front()->GetGameObject();
}

// The walk starts at the hit object itself, so a plain label inside a button resolves to the
// button. A null hit gives null.
GameObject* EventSystem::HandlerObject(GameObject* hit, bool forDrag) {
  for (Transform* t = hit ? hit->GetTransform() : nullptr; t; t = t->Parent())
    if (!HandlersOn(t->GetGameObject(), forDrag).empty()) return t->GetGameObject();
  return nullptr;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  Vec2 position;
  if (pointerId == kMouse) {
    position = Input::MousePosition();
  } else {
    bool found = false;
    for (const Touch& t : Input::Touches())
      if (t.fingerId == pointerId) {
        position = t.position;
        found = true;
        break;
      }
    if (!found) return false;
  }
  return !RaycastGraphics(position).empty();
}

bool EventSystem::IsDragging(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it != pointers_.end() && it->second.dragging;
}

PointerEventData EventSystem::MakeData(int id, const Pointer& p, Vec2 delta) const {
  PointerEventData d;
  d.pointerId = id;
  d.position = p.position;
  d.pressPosition = p.pressPosition;
  d.delta = delta;
  d.worldPosition = ScreenToWorldPlane(p.position);
  d.pressed = Alive(p.pressed);
  d.dragging = p.dragging;
  return d;
}

void EventSystem::Press(int id, Vec2 position) {
  // A second press without a release closes the first one as canceled, so its objects are not left
  // pressed.
  if (auto it = pointers_.find(id); it != pointers_.end() && it->second.down) Release(id, it->second.position, true);
  Pointer p;
  p.down = true;
  p.position = p.pressPosition = p.lastPosition = position;
  GameObject* hit = HitTest(position);
  // The two searches can end on different objects: a button takes the press while the scroll view
  // around it takes the drag.
  GameObject* pressed = HandlerObject(hit, false);
  GameObject* drag = HandlerObject(hit, true);
  p.pressed = pressed;
  p.drag = drag;
  p.eligibleForClick = pressed != nullptr;
  // Stored before handlers run, so that one which disables this system finds the pointer there to
  // cancel.
  pointers_[id] = p;
  PointerEventData data = MakeData(id, p, {});
  if (pressed) Deliver(pressed, false, [&](PointerHandler* h) { h->OnPointerDown(data); });
  if (GameObject* d = Alive(p.drag))
    Deliver(d, true, [&](PointerHandler* h) {
      if (auto* policy = dynamic_cast<DragPolicy*>(h)) policy->OnPotentialDrag(data);
    });
}

void EventSystem::Move(int id, Vec2 position) {
  auto it = pointers_.find(id);
  if (it == pointers_.end() || !it->second.down) return;
  Pointer& p = it->second;
  // Measured from the last move, while the drag threshold is measured from the press, so small
  // steps add up.
  Vec2 delta = position - p.lastPosition;
  p.position = position;
  if (delta == Vec2{}) return;
  p.lastPosition = position;
  GameObject* drag = Alive(p.drag);
  // With a threshold of 10 and a density of 2 the drag begins at 20 pixels: from (100, 100) to
  // (112, 116) is exactly 20.
  bool begin = !p.dragging && drag && (position - p.pressPosition).Length() >= dragThreshold * Display::PixelDensity();
  GameObject* cancelled = nullptr;
  if (begin) {
    // The drag goes to another handler than the press: the press is off.
    if (GameObject* pressed = Alive(p.pressed); pressed != drag) {
      cancelled = pressed;
      p.pressed = nullptr;
      p.eligibleForClick = false;
    }
    p.dragging = true;
  }
  bool dragging = p.dragging && drag;
  // Built after the press was dropped, so a drag taken by another object reports pressed as null.
  // The frame that begins a drag sends both OnBeginDrag and OnDrag.
  PointerEventData data = MakeData(id, p, delta);
  // From here handlers run; they may disable this system, so `p` is not touched again.
  if (cancelled) Deliver(cancelled, false, [&](PointerHandler* h) { h->OnPointerUp(data); });
  if (begin) Deliver(drag, true, [&](PointerHandler* h) { h->OnBeginDrag(data); });
  if (dragging && Alive(Ref<GameObject>(drag))) Deliver(drag, true, [&](PointerHandler* h) { h->OnDrag(data); });
}

void EventSystem::Release(int id, Vec2 position, bool canceled) {
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return;
  // Copied and erased before handlers run, so a nested CancelAll cannot release the same pointer
  // twice.
  Pointer p = it->second;
  pointers_.erase(it);
  if (!p.down) return;
  p.position = position;
  PointerEventData data = MakeData(id, p, position - p.lastPosition);
  GameObject* pressed = Alive(p.pressed);
  if (pressed) Deliver(pressed, false, [&](PointerHandler* h) { h->OnPointerUp(data); });
  // The target is checked again because OnPointerUp may have destroyed it. The release point must
  // also resolve to the same handler object, so sliding off before letting go gives no click.
  if (!canceled && p.eligibleForClick && (pressed = Alive(p.pressed)) != nullptr &&
      HandlerObject(HitTest(position), false) == pressed)
    Deliver(pressed, false, [&](PointerHandler* h) { h->OnPointerClick(data); });
  // Sent for canceled pointers too, so a handler can rely on it to finish its drag.
  if (p.dragging)
    if (GameObject* drag = Alive(p.drag)) Deliver(drag, true, [&](PointerHandler* h) { h->OnEndDrag(data); });
}

void EventSystem::CancelAll() {
  std::vector<int> ids;
  // Ids are copied because Release erases from the map, and its handlers may remove further
  // entries.
  for (auto& [id, p] : pointers_) ids.push_back(id);
  for (int id : ids)
    if (auto it = pointers_.find(id); it != pointers_.end()) Release(id, it->second.position, true);
  pointers_.clear();
}

void EventSystem::Update() {
  if (Current() != this) return;
  // Layout comes first, so hit tests use boxes that fit the current screen and hierarchy.
  Canvas::UpdateAll();

  std::set<int> seen;
  for (const Touch& t : std::vector<Touch>(Input::Touches())) {
    seen.insert(t.fingerId);
    switch (t.phase) {
      case TouchPhase::Began:
        Press(t.fingerId, t.position);
        break;
      case TouchPhase::Moved:
        Move(t.fingerId, t.position);
        break;
      case TouchPhase::Stationary:
        break;
      case TouchPhase::Ended:
        // The last stretch of travel still counts: it can begin a drag and so call off the press
        // before the release.
        Move(t.fingerId, t.position);
        Release(t.fingerId, t.position, false);
        break;
      case TouchPhase::Canceled:
        Release(t.fingerId, t.position, true);
        break;
    }
    if (Current() != this) return;  // a handler switched us off
  }
  // Fingers that vanished without an end (input was reset) let go without a click.
  std::vector<int> gone;
  for (auto& [id, p] : pointers_)
    if (id != kMouse && !seen.count(id)) gone.push_back(id);
  // If an earlier handler already cleared this id, the lookup makes a blank record, which Release
  // drops because it is not down.
  for (int id : gone) Release(id, pointers_[id].position, true);

  Vec2 mouse = Input::MousePosition();
  if (Input::GetMouseButtonDown(0))
    Press(kMouse, mouse);
  else if (Input::GetMouseButton(0))
    Move(kMouse, mouse);
  if (Current() != this) return;
  // Not an else of the press above: a button that goes down and up within one frame gets both
  // here.
  if (Input::GetMouseButtonUp(0)) {
    Move(kMouse, mouse);
    Release(kMouse, mouse, false);
  } else if (!Input::GetMouseButton(0) && pointers_.count(kMouse)) {
    Release(kMouse, pointers_[kMouse].position, true);
  }
}

}  // namespace engine
