#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {

Behaviour::~Behaviour() = default;

void Behaviour::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Transform::HierarchyChanged();  // what canvases draw and hit-test
  World* world = World::Current();
  if (!GetGameObject() || !GetGameObject()->ActiveInHierarchy()) return;
  if (enabled)
    world->Activate(this);
  else
    world->Deactivate(this);
}

bool Behaviour::IsActiveAndEnabled() const {
  return enabled_ && !destroying_ && GetGameObject() && GetGameObject()->ActiveInHierarchy();
}

TaskId Behaviour::StartCoroutine(Task task) {
  if (!task.Valid()) return 0;
  if (destroying_ || !GetGameObject() || !GetGameObject()->ActiveInHierarchy()) {
    Log::Warning("A timed sequence cannot start on the inactive object " + Name());
    return 0;
  }
  static TaskId nextId = 0;
  TaskId id = ++nextId;
  Task::Handle h = task.GetHandle();
  tasks_.push_back({id, std::move(task)});
  // The vector may grow while the task runs (it can start others): keep only the handle.
  Task::Begin(h);
  return id;
}

void Behaviour::StopCoroutine(TaskId id) {
  // Destruction waits for the poll pass: the task may be the one running now.
  for (auto& r : tasks_)
    if (r.id == id) r.id = 0;
}

void Behaviour::StopAllCoroutines() {
  for (auto& r : tasks_) r.id = 0;
}

size_t Behaviour::RunningCoroutines() const {
  return static_cast<size_t>(
      std::count_if(tasks_.begin(), tasks_.end(), [](const Running& r) { return r.id != 0 && !r.task.Done(); }));
}

}  // namespace engine
