#include "paintkit/CanvasInput.h"

#include "engine/Camera.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "paintkit/PaintingCanvas.h"

namespace paintkit {

engine::Vec2 CanvasInput::ScreenToWorld(engine::Vec2 screen) {
  if (engine::Camera* camera = engine::Camera::Main()) return camera->ScreenToWorld(screen).XY();
  // No camera: the engine's default view, centred, with the expand match.
  int w, h;
  engine::Camera::ScreenSize(w, h);
  float ppu = std::min(w / 2208.0f, h / 1242.0f);
  if (ppu <= 0) ppu = 1;
  return {(screen.x - w / 2.0f) / ppu, (h / 2.0f - screen.y) / ppu};
}

PaintingCanvas* CanvasInput::Target() {
  if (!canvas) {
    if (engine::GameObject* go = engine::GameObject::Find("PaintingCanvas")) canvas = go->GetComponent<PaintingCanvas>();
  }
  PaintingCanvas* c = canvas.Get();
  return c && c->IsActiveAndEnabled() ? c : nullptr;
}

void CanvasInput::Update() {
  PaintingCanvas* target = Target();
  if (!target) {
    fingers_.clear();
    ignored_.clear();
    mouseStroke_ = 0;
    return;
  }
  engine::EventSystem* events = engine::EventSystem::Current();
  std::set<int> seen;
  for (const engine::Touch& t : engine::Input::Touches()) {
    seen.insert(t.fingerId);
    auto it = fingers_.find(t.fingerId);
    switch (t.phase) {
      case engine::TouchPhase::Began:
        if (it != fingers_.end()) target->EndStroke(it->second);
        fingers_.erase(t.fingerId);
        ignored_.erase(t.fingerId);
        if (events && events->IsPointerOverGameObject(t.fingerId)) {
          ignored_.insert(t.fingerId);
          break;
        }
        if (int id = target->BeginStroke(ScreenToWorld(t.position))) fingers_[t.fingerId] = id;
        break;
      case engine::TouchPhase::Moved:
      case engine::TouchPhase::Stationary:
        if (it != fingers_.end()) target->MoveStroke(it->second, ScreenToWorld(t.position));
        break;
      case engine::TouchPhase::Ended:
      case engine::TouchPhase::Canceled:
        if (it != fingers_.end()) {
          target->EndStroke(it->second, ScreenToWorld(t.position));
          fingers_.erase(it);
        }
        ignored_.erase(t.fingerId);
        break;
    }
  }
  // A finger that vanished without an end (input reset) ends where it was.
  for (auto it = fingers_.begin(); it != fingers_.end();) {
    if (seen.count(it->first)) {
      ++it;
      continue;
    }
    target->EndStroke(it->second);
    it = fingers_.erase(it);
  }
  std::erase_if(ignored_, [&](int id) { return !seen.count(id); });

  // The mouse counts only while no finger is down (the pointer then follows a finger).
  if (!seen.empty() || !useMouse) {
    if (mouseStroke_) target->EndStroke(mouseStroke_);
    mouseStroke_ = 0;
    return;
  }
  engine::Vec2 mouse = ScreenToWorld(engine::Input::MousePosition());
  if (engine::Input::GetMouseButtonDown(0) && !mouseStroke_) {
    if (!(events && events->IsPointerOverGameObject(-1))) mouseStroke_ = target->BeginStroke(mouse);
  } else if (mouseStroke_ && engine::Input::GetMouseButton(0)) {
    target->MoveStroke(mouseStroke_, mouse);
  }
  if (mouseStroke_ && (engine::Input::GetMouseButtonUp(0) || !engine::Input::GetMouseButton(0))) {
    target->EndStroke(mouseStroke_, mouse);
    mouseStroke_ = 0;
  }
}

void CanvasInput::OnDisable() { EndAll(); }

void CanvasInput::EndAll() {
  if (PaintingCanvas* c = canvas.Get()) {
    for (auto& [finger, stroke] : fingers_) c->EndStroke(stroke);
    if (mouseStroke_) c->EndStroke(mouseStroke_);
  }
  fingers_.clear();
  ignored_.clear();
  mouseStroke_ = 0;
}

}  // namespace paintkit
