#pragma once
// A named scene object: an active flag, a Transform and the components it owns.
// The World owns every GameObject; hold Ref<GameObject> across frames.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

class GameObject : public Object {
 public:
  ~GameObject() override;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  Transform* GetTransform() { return &transform_; }
  const Transform* GetTransform() const { return &transform_; }

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  // Adds a component. Outside of a scene or template build its Awake and OnEnable run at once;
  // inside one they run when the build ends, after the builder has set its fields.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    Attach(std::move(owned));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    if constexpr (std::is_same_v<T, Transform>) return const_cast<Transform*>(&transform_);
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) out.push_back(t);
    return out;
  }
  // Depth-first, this object first; inactive objects only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* c : transform_.Children())
      if (T* t = c->GetGameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }
  // This object first, then its ancestors.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const {
    for (const Transform* t = &transform_; t; t = t->Parent()) {
      const GameObject* go = t->GetGameObject();
      if (!includeInactive && !go->activeInHierarchy_) continue;
      if (T* c = go->GetComponent<T>()) return c;
    }
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  // The first active object with this name, in creation order; null when none.
  static GameObject* Find(std::string_view name);
  // A slash-separated path of names from the root ("Canvas/Panel/SaveButton").
  std::string HierarchyPath() const;

  bool SurvivesSceneLoad() const { return dontDestroyOnLoad_; }

 private:
  friend class World;
  friend class Transform;
  explicit GameObject(std::string name);
  void Attach(std::unique_ptr<Component> component);
  void RefreshActiveInHierarchy();
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) out.push_back(t);
    for (Transform* c : transform_.Children()) c->GetGameObject()->CollectInChildren(out, includeInactive);
  }

  std::string name_;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool dontDestroyOnLoad_ = false;
  bool dead_ = false;  // notified and detached; freed when the World compacts
};

template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool i) const {
  return gameObject_->GetComponentInChildren<T>(i);
}
template <class T>
T* Component::GetComponentInParent(bool i) const {
  return gameObject_->GetComponentInParent<T>(i);
}

}  // namespace engine
