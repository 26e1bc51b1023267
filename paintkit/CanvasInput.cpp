#include "paintkit/CanvasInput.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "paintkit/PaintingCanvas.h"

namespace paintkit {

engine::Vec2 CanvasInput::ScreenToWorld(engine::Vec2 screen) {
  if (engine::Camera* camera = engine::Camera::Main()) return camera->ScreenToWorld(screen).XY();
  // No camera: the engine's default view, centred, with the expand match.
  int w, h;
  engine::Camera::ScreenSize(w, h);
  const float fw = float(w), fh = float(h);
  float ppu = std::min(fw / 2208.0f, fh / 1242.0f);
  if (ppu <= 0) ppu = 1;
  return {(screen.x - fw / 2.0f) / ppu, (fh / 2.0f - screen.y) / ppu};
}

PaintingCanvas* CanvasInput::Target() {
  if (!canvas) {
    if (engine::GameObject* go = engine::GameObject::Find("PaintingCanvas"))
      canvas = go->GetComponent<PaintingCanvas>();
  }
  PaintingCanvas* c = canvas.Get();
  return c && c->IsActiveAndEnabled() ? c : nullptr;
}

// One pointer's samples of this frame, in order: a press begins a stroke (when `mayBegin`
// allows it), every move continues it and its release ends it there, so moves queued after
// the release never reach it. Only the main mouse button draws; other buttons only move.
void CanvasInput::Follow(PaintingCanvas& target, int& stroke, const std::vector<engine::PointerSample>& samples,
                         const std::function<bool()>& mayBegin) {
  for (const engine::PointerSample& s : samples) {
    engine::Vec2 world = ScreenToWorld(s.position);
    bool main = s.button == 0;
    switch (s.phase) {
      case engine::TouchPhase::Began:
        if (main && !stroke && mayBegin())
          stroke = target.BeginStroke(world);
        else if (stroke)
          target.MoveStroke(stroke, world);
        break;
      case engine::TouchPhase::Ended:
      case engine::TouchPhase::Canceled:
        if (stroke && main) {
          target.EndStroke(stroke, world);
          stroke = 0;
        } else if (stroke) {
          target.MoveStroke(stroke, world);
        }
        break;
      default:
        if (stroke) target.MoveStroke(stroke, world);
        break;
    }
  }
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
    const auto& samples = engine::Input::TouchSamples(t.fingerId);
    if (t.phase == engine::TouchPhase::Began) {
      if (auto it = fingers_.find(t.fingerId); it != fingers_.end()) target->EndStroke(it->second);
      fingers_.erase(t.fingerId);
      ignored_.erase(t.fingerId);
      if (events && events->IsPointerOverGameObject(t.fingerId)) ignored_.insert(t.fingerId);
    }
    if (ignored_.count(t.fingerId)) {
      if (t.phase == engine::TouchPhase::Ended || t.phase == engine::TouchPhase::Canceled) ignored_.erase(t.fingerId);
      continue;
    }
    auto it = fingers_.find(t.fingerId);
    int stroke = it != fingers_.end() ? it->second : 0;
    if (samples.empty()) {
      if (stroke) target->MoveStroke(stroke, ScreenToWorld(t.position));  // standing still
      continue;
    }
    Follow(*target, stroke, samples, [] { return true; });
    if (stroke)
      fingers_[t.fingerId] = stroke;
    else
      fingers_.erase(t.fingerId);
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
  Follow(*target, mouseStroke_, engine::Input::MouseSamples(),
         [events] { return !(events && events->IsPointerOverGameObject(-1)); });
  // Released without a release of its own (input reset): it ends where it was.
  if (mouseStroke_ && !engine::Input::GetMouseButton(0)) {
    target->EndStroke(mouseStroke_);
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
