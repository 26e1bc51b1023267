#pragma once
// Components live on a GameObject, which owns them. A Behaviour is a component with the
// engine's notifications (Awake, OnEnable, Start, Update, LateUpdate, OnDisable, OnDestroy)
// and the timed sequences it started, which stop with it.
#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Task.h"

namespace engine {

class GameObject;
class Transform;

class Component : public Object {
 public:
  GameObject* GetGameObject() const { return gameObject_; }
  Transform* GetTransform() const;
  const std::string& Name() const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;

 protected:
  Component() = default;

 private:
  friend class GameObject;
  friend class World;
  GameObject* gameObject_ = nullptr;
};

using TaskId = uint64_t;

class Behaviour : public Component {
 public:
  ~Behaviour() override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, on an object active in the hierarchy, and not being destroyed.
  bool IsActiveAndEnabled() const;

  // Runs the sequence at once up to its first wait; the engine resumes it once a frame.
  TaskId StartCoroutine(Task task);
  void StopCoroutine(TaskId id);
  void StopAllCoroutines();
  size_t RunningCoroutines() const;

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class World;
  friend class GameObject;
  struct Running {
    TaskId id;
    Task task;
  };
  std::vector<Running> tasks_;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable delivered and OnDisable not yet
  bool destroyNotified_ = false;
};

}  // namespace engine
